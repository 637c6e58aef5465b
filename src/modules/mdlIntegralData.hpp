// CLASS_INTEGRATIONDATA: the simulated state of the network and the arrays that the right-hand
// side shares with the recorder and the report (oxygen saturation, headwater pH, sediment fluxes).
#pragma once

#include <string_view>

#include "input_counts.hpp"
#include "runtime/arrays.hpp"

namespace varnok {

// The values the simulation integrates together with the boundary values that belong to them.
// Integrated: columns 1..nElem of TE and C, INB and IPB. Boundary values, rewritten by every
// evaluation of the right-hand side for its own time: TEHW, CHW rows 1..15 and the outlet column
// nElem+1 of TE and C (the water just below the last element). Assignment copies every value;
// between states of the same shape it allocates nothing.
struct IntegrationState {
  Array1<double> TEHW;  // (nHw) headwater water temperature, C
  Array1<double> INB;   // (nElem) bottom-algae internal nitrogen, mgN/m2 of bottom-algae area
  Array1<double> IPB;   // (nElem) bottom-algae internal phosphorus, mgP/m2 of bottom-algae area
  Array2<double> TE;    // (2, nElem+1) row 1 water, row 2 sediment temperature, C
  Array2<double> C;     // (16, nElem+1) constituents in Constituent order
  Array2<double> CHW;   // (16, nHw) headwater constituents
};

// Time derivatives of the integrated values of a state: the results of one evaluation of the
// right-hand side, and the stage slopes of the steppers. Units per day; row 16 of DC, DINB and
// DIPB per m2 of bottom-algae area.
struct Derivatives {
  Array2<double> DTE;  // (2, nElem)
  Array2<double> DC;   // (16, nElem)
  Array1<double> DINB; // (nElem)
  Array1<double> DIPB; // (nElem)
};

// The module arrays of the integration, written by the right-hand side (and PHHW by the
// headwater lookup) and read by the right-hand side itself, the recorder and the report. Every
// reader finds the values of the most recent evaluation.
struct IntegrationData {
  Array1<double> OS;      // (nElem) dissolved-oxygen saturation, mgO2/L
  Array1<double> OSHW;    // (nHw) dissolved-oxygen saturation of the headwaters, mgO2/L
  Array1<double> PHHW;    // (nHw) headwater pH
  Array1<double> SODPR;   // (nElem) sediment oxygen demand, simulated plus prescribed, gO2/m2/d
  Array1<double> JNH4PR;  // (nElem) sediment ammonium flux, simulated plus prescribed, mgN/m2/d
  Array1<double> JNO3PR;  // (nElem) sediment nitrate flux, simulated, mgN/m2/d
  Array1<double> JCH4PR;  // (nElem) sediment methane flux, simulated plus prescribed, gO2/m2/d
  Array1<double> JSRPPR;  // (nElem) sediment inorganic phosphorus flux, simulated plus prescribed, mgP/m2/d
};

inline constexpr std::string_view kIntegrationAllocationStop =
    "Class_Integration:Integration_ failed. Insufficient Memory!";
inline constexpr std::string_view kInitIntegrationAllocationStop =
    "Class_IntegrationData:initIntegration() failed. Insufficient Memory!";

// A new state sized from nElem and nHw with every value 0 (the outlet column, CHW row 16 and
// TE(2, nElem+1) included). Each call also sizes OS to nElem and sets OS and the five sediment
// fluxes to 0; OSHW and PHHW are not touched. A failed allocation stops the run.
IntegrationState INTEGRATION_(const InputCounts& counts, IntegrationData& data);

// Creates the five sediment-flux arrays (nElem) and OSHW and PHHW (nHw); sets no values beyond
// what the table type gives. A failed allocation stops the run.
void INITINTEGRATION(const InputCounts& counts, IntegrationData& data);

// Sizes a set of derivatives for nElem elements, every value 0.
void sizeDerivatives(Derivatives& derivatives, const InputCounts& counts);

// Sets every derivative to 0 without reallocating.
void zeroDerivatives(Derivatives& derivatives);

// Sets every value of a state to 0 without reallocating: a kept work state then holds what a
// fresh INTEGRATION_ gives.
void zeroState(IntegrationState& state);

}  // namespace varnok
