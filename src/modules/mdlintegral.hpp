// CLASS_INTEGRATION: the simulation engine. The day loop and the Euler update, the
// fourth-order Runge-Kutta and adaptive Cash-Karp steppers, the right-hand side DERIVS with
// the kinetics of every element and the sediment diagenesis, and the recorder of the last day.
#pragma once

#include <ostream>
#include <string_view>

#include "input_counts.hpp"
#include "modules/mdlBoundary.hpp"
#include "modules/mdlIntegralData.hpp"
#include "modules/mdlSolarCalc.hpp"
#include "modules/mdlSrcIn.hpp"
#include "modules/mdlelement.hpp"
#include "modules/mdlelmtopology.hpp"
#include "modules/mdlintegral_steppers.hpp"
#include "modules/mdllightheat.hpp"
#include "modules/mdlmeteo.hpp"
#include "modules/mdloutput.hpp"
#include "modules/mdlrates.hpp"
#include "modules/mdlsystemparams.hpp"
#include "runtime/arrays.hpp"

namespace varnok {

struct Run;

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

// ---------------------------------------------------------------------------------------------
// What one evaluation of the right-hand side writes, sized once at set-up and owned by the run.
// The network, reach, element and rate records are read-only during the simulation. Every
// value here is set by an evaluation before the same evaluation reads it; after the simulation
// the fields hold the values of the last evaluation.
struct EvaluationWork {
  double timeOfDay = 0.0;               // fraction of the day of the evaluation time
  WeatherNow weather;                   // weather of every reach now (INSTANTEOUSMETEO)
  SourceLoads loads;                    // LOAD of every element now (SOURCESCALC)
  Array1<double> JSNT;                  // (nElem) solar radiation at the water surface, cal/(cm2 d) (SOLARCALC)
  TemperatureCorrectedRates corrected;  // the 19 rates at the water temperature (TEMPADJUST)
  Array1<double> totalReaeration;       // (nElem) reaeration at 20 C with the wind term, 1/d (TEMPADJUST)
  Array1<double> DAM;                   // (nElem) deficit ratio of the drop below element i (1..nElem-1)
  Array1<double> DAMHW;                 // (nHw) deficit ratio of the drop below headwater j
  Array1<double> PHS;                   // (nElem) pH of element i
  Array1<double> K1S, K2S;              // (nElem) carbonic-acid dissociation constants, mol/L
  Array1<double> KHS;                   // (nElem) Henry's constant of CO2, mol/(L atm)
  Array1<double> K1SHW, K2SHW, KHSHW;   // (nHw) the same constants of the headwaters
  Array1<double> IAT;                   // (nElem) photosynthetically active radiation at the surface
  double CSOD = 0.0;                    // carbonaceous SOD of the last diagenesis; 0 while it is off
  // Fixed for the run: the sediment-water exchange rates of the heat balance, 1/d.
  Array1<double> waterFromSediment;     // (nElem) 2 a rs cs / (rw cw) / (Hs h) of element i
  double sedimentFromWater = 0.0;       // 2 a / Hs^2
};

// The set-up records the right-hand side reads, all read-only during the simulation.
struct SimulationModel {
  const InputCounts& counts;
  const SystemParams& systemParams;
  const MeteoData& meteo;
  const SiteSolar& siteSolar;
  const Array1<TopoNode>& TOPO;
  const Array1<HourlyBoundary>& HWB;
  const HourlyBoundary& downstreamBoundary;
  const Array1<ElementRecord>& ELM;
  const Array1<ElementRecord>& HW;
  const RateParams& rates;
  const LightHeatParams& lightHeat;
  const SourceData& sources;
};
SimulationModel simulationModel(const Run& run);

// Everything the driver and the steppers own for the simulation, sized once.
struct SimulationWork {
  IntegrationState currentState;  // the simulated state of the run
  Derivatives derivatives;        // DTE, DC, DINB, DIPB of the driver
  Rk4Work rk4;                    // sized only under "Runge-Kutta"
  AdaptiveWork adaptive;          // sized only under "Adaptive step"
  RecorderWork recorder;
};

// ---------------------------------------------------------------------------------------------
// Simulation driver.

// Method line of the console.
inline constexpr std::string_view kIntegratingEuler = "Integrating: Euler method.";
inline constexpr std::string_view kIntegratingRungeKutta = "Integrating: Runge-Kutta 4th Order method.";
inline constexpr std::string_view kIntegratingAdaptive = "Integrating: Adaptive-step method.";
// Text of the day line, followed by the day number.
inline constexpr std::string_view kDayLine = "day";

// Sizes the evaluation work, the state, the derivatives and the work of the recorder and of the
// chosen stepper, and fixes what the evaluations share for the whole run. Called once by
// INTEGRATION before the first evaluation; a failed allocation stops the run.
void prepareSimulation(Run& run);

// Sets the initial state from the headwaters, announces the method and simulates the diurnal
// day nDays times, recording the last day into run.outData.
void INTEGRATION(Run& run);

// ---------------------------------------------------------------------------------------------
// Right-hand side.

// Deficit ratio of a fall of H ft at water temperature T (C): the part of an oxygen or CO2
// deficit that survives the fall.
double damDeficitRatio(double H, double T);

// The derivatives of the integrated values of `state` at time t (days): DTE in C/d, DC rows
// 1..15 in the constituent's unit per day, DC row 16, DINB and DIPB per m2 of bottom-algae area
// per day. Rewrites the boundary values of `state` (headwaters, outlet column) for time t, and
// leaves in `work` and `data` the values of this evaluation. Allocates nothing.
void DERIVS(const SimulationModel& model, IntegrationState& state, double t, Derivatives& derivatives,
            EvaluationWork& work, IntegrationData& data, std::ostream& console);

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

}  // namespace varnok
