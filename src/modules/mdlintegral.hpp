// CLASS_INTEGRATION: the simulation engine. The day loop and the Euler update, the
// fourth-order Runge-Kutta and adaptive Cash-Karp steppers, the right-hand side DERIVS with
// the kinetics of every element and the sediment diagenesis, and the recorder of the last day.
#pragma once

#include <ostream>

#include "input_counts.hpp"
#include "modules/mdlIntegralData.hpp"
#include "modules/mdlelement.hpp"
#include "modules/mdllightheat.hpp"
#include "modules/mdloutput.hpp"
#include "modules/mdlrates.hpp"
#include "modules/mdlsystemparams.hpp"
#include "runtime/arrays.hpp"

namespace varnok {

struct Run;

// ---------------------------------------------------------------------------------------------
// What one evaluation of the right-hand side writes, sized once at set-up and owned by the run.
// The network, reach, element and rate records are read-only during the simulation.
struct EvaluationWork {
  Array1<double> totalReaeration;  // (nElem) reaeration at 20 C with the wind term, 1/d
};

// ---------------------------------------------------------------------------------------------
// Simulation driver.

// Sets the initial state from the headwaters, announces the method and simulates the diurnal
// day nDays times, recording the last day into run.outData.
void INTEGRATION(Run& run);

// ---------------------------------------------------------------------------------------------
// Kinetics of one element, step 18 of an evaluation of the right-hand side.

// What the frame of the evaluation has prepared for element i before its kinetics.
struct ElementKineticsInput {
  double pH = 0.0;                // PHS(i)
  double K1 = 0.0, K2 = 0.0;      // K1S(i), K2S(i): carbonic-acid dissociation constants, mol/L
  double KH = 0.0;                // KHS(i): Henry's constant of CO2, mol/(L atm)
  double solar = 0.0;             // JSNT(i): solar radiation at the water surface, cal/(cm2 d)
  double oxygenSaturation = 0.0;  // OS(i), mgO2/L
};

// Algae, nutrient, oxygen, carbon and pathogen kinetics of element i of `state`, added to the
// mass-flow accumulators of `derivatives` (rows 1..15 of DC as concentration x m3/d; DC row 16,
// DINB, DIPB as amounts per day of the whole element). Writes IAT (photosynthetically active
// radiation at the surface), CSOD (carbonaceous sediment oxygen demand of the diagenesis; left
// as it is when the diagenesis is off) and the element's five sediment fluxes in `data`.
void elementKinetics(long i, const ElementRecord& element, const RateParams& rates, const LightHeatParams& lightHeat,
                     const TemperatureCorrectedRates& corrected, const IntegrationState& state,
                     const ElementKineticsInput& input, double& IAT, double& CSOD, Derivatives& derivatives,
                     IntegrationData& data, std::ostream& console);

// ---------------------------------------------------------------------------------------------
// Sediment diagenesis: steady two-layer bed model under one element. Concentrations mg/L,
// fluxes g/(m2 d), positive from sediment to water. A demand that has not met its 0.1 % test by
// the 500th pass writes "SOD iterations exceeded!" to the console once and is kept as it is.
void SEDCALCNUMNEW(double JPOC, double JPON, double JPOP, double O20, double H, double T, double& SOD,
                   double& JNH4, double& JNO3, double& JCH4, double& JPO4, double NH40, double NO30, double PO40,
                   double CH40, double& CSOD, std::ostream& console);

// Solves a11 x1 + a12 x2 = b1, a21 x1 + a22 x2 = b2 by Cramer's rule (no test of the determinant).
void LIN_SYS(double a11, double a12, double a21, double a22, double b1, double b2, double& x1, double& x2);

// ---------------------------------------------------------------------------------------------
// Recorder of the recorded day.

// Work of the recorder, sized once: the element pH of one call.
struct RecorderWork {
  Array1<double> PHSS;  // (nElem)
};

// Starts the record from the state at the start of the recorded day.
void SAVE_INIT_STEP(const IntegrationState& state, OutData& outData, double dt, const SystemParams& systemParams,
                    const RateParams& rates, const IntegrationData& data, const InputCounts& counts,
                    RecorderWork& work);

// Records the state after one step of length h (days) of the recorded day.
void SAVE_A_STEP(const IntegrationState& state, OutData& outData, double h, const SystemParams& systemParams,
                 const RateParams& rates, const IntegrationData& data, const InputCounts& counts, RecorderWork& work);

}  // namespace varnok

#include "modules/mdlintegral_steppers.hpp"
