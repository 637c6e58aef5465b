// CLASS_INTEGRATION: the simulation engine. The day loop and the Euler update, the
// fourth-order Runge-Kutta and adaptive Cash-Karp steppers, the right-hand side DERIVS with
// the kinetics of every element and the sediment diagenesis, and the recorder of the last day.
#pragma once

#include <cmath>
#include <initializer_list>
#include <ostream>
#include <string_view>

#include "input_counts.hpp"
#include "modules/mdlBoundary.hpp"
#include "modules/mdlIntegralData.hpp"
#include "modules/mdlSolarCalc.hpp"
#include "modules/mdlSrcIn.hpp"
#include "modules/mdlelement.hpp"
#include "modules/mdlelmtopology.hpp"
#include "modules/mdllightheat.hpp"
#include "modules/mdlmeteo.hpp"
#include "modules/mdloutput.hpp"
#include "modules/mdlrates.hpp"
#include "modules/mdlsystemparams.hpp"
#include "nrtype.hpp"
#include "runtime/arrays.hpp"

// =============================================================================================
// The steppers of the simulation engine. They combine states and derivatives and call the
// right-hand side they are given; they know nothing of the model beyond the layout of a state.
// A right-hand side is any callable rhs(double t, IntegrationState& state, Derivatives& slopes)
// that fills `slopes` at (t, state) and may rewrite the boundary values of `state`.
//
// Work states are sized once per run and kept in the work records. Where a stepper starts a
// call with a fresh state, the kept one is reset to zeros instead, which is what a fresh
// INTEGRATION_ gives. A fresh INTEGRATION_ would also zero OS and the sediment fluxes; nothing
// reads those between the start of a call and the next evaluation of the right-hand side,
// which writes them again, so the kept states leave them alone.

namespace varnok {

inline constexpr std::string_view kStepsizeUnderflow = "Stepsize underflow in rkqs!";
inline constexpr std::string_view kTooManyAdaptiveSteps =
    "Adaptive step method needed more than 1000 steps in one day!";

// Euler update of the integrated values of y by dt days with the derivatives d: temperatures
// unclipped; constituents, INB and IPB that are not >= 0 become 1.0e-6 (double precision).
void eulerUpdate(IntegrationState& y, const Derivatives& d, double dt);

// ---------------------------------------------------------------------------------------------
// Pieces shared by the Runge-Kutta steppers.

// What replaces a stage concentration or internal nutrient that is not >= 0 (negative or NaN).
inline constexpr double kStageClip = singlePrecision(1.0e-6f);

// One weighted slope of a stage sum.
struct SlopeTerm {
  double weight;
  const Derivatives* slopes;
};

// out = y + factor x (w1 k1 + w2 k2 + ...), the sum formed left to right, for the integrated
// values of every element in this order: C rows 1..16 (each clipped at once when `clipped`),
// TE rows 1 and 2 (never clipped), INB, IPB, then the clipping of INB and of IPB. out may be y.
// The boundary values of out are left to the next evaluation.
void stageUpdate(IntegrationState& out, const IntegrationState& y, double factor, std::initializer_list<SlopeTerm> terms,
                 bool clipped);

// Stops the run with `text` as the error-log line and the stop text.
[[noreturn]] void stopStepping(std::string_view text);

// ---------------------------------------------------------------------------------------------
// Fourth-order Runge-Kutta step.

// Work of the fourth-order Runge-Kutta step, sized once per run.
struct Rk4Work {
  IntegrationState stageState;
  Derivatives k2, k3, k4;
};
void sizeRk4Work(Rk4Work& work, const InputCounts& counts);

// One classical fourth-order Runge-Kutta step of y from t to t + h, in place; k1 receives the
// slopes at (t, y). Four evaluations: t on y itself, then t + h/2 twice and t + h on the stage
// state. Afterwards y's boundary values are those of time t.
template <class Rhs>
void RK4(IntegrationState& y, Derivatives& k1, double t, double h, Rk4Work& work, Rhs&& rhs) {
  IntegrationState& stageState = work.stageState;
  zeroState(stageState);
  rhs(t, y, k1);
  stageUpdate(stageState, y, h * 0.5, {{1.0, &k1}}, true);
  rhs(t + h * 0.5, stageState, work.k2);
  stageUpdate(stageState, y, h * 0.5, {{1.0, &work.k2}}, true);
  rhs(t + h * 0.5, stageState, work.k3);
  stageUpdate(stageState, y, h, {{1.0, &work.k3}}, true);
  rhs(t + h, stageState, work.k4);
  stageUpdate(y, y, h / 6.0, {{1.0, &k1}, {2.0, &work.k2}, {2.0, &work.k3}, {1.0, &work.k4}}, true);
}

// ---------------------------------------------------------------------------------------------
// Adaptive Cash-Karp method: ODEINT drives a day, RKQS makes one accepted step, RKCK one trial.

// Step control; single-precision constants where the method publishes them so.
inline constexpr int kMaxAdaptiveSteps = 1000;                      // accepted steps per call of ODEINT
inline constexpr double kScaleTiny = singlePrecision(1.0e-30f);     // added to every error scale
inline constexpr double kTolerance = singlePrecision(1.0e-4f);      // divides the error ratio
inline constexpr double kSafety = singlePrecision(0.9f);            // factor of every new step
inline constexpr double kShrinkExponent = -0.25;
inline constexpr double kShrinkLimit = singlePrecision(0.1f);       // a rejected step keeps at least this part
inline constexpr double kGrowExponent = -0.2;
inline constexpr double kGrowLimit = singlePrecision(1.89e-4f);     // at or below: the next step is 5 times the last
inline constexpr double kGrowthFactor = 5.0;

// The Cash-Karp tableau as single-precision values (b42 in double precision): nodes a, stage
// weights b, fifth-order weights c and error weights dc (fifth- less fourth-order weights).
namespace cashkarp {
inline constexpr double a2 = singlePrecision(0.2f), a3 = singlePrecision(0.3f), a4 = singlePrecision(0.6f),
                        a5 = singlePrecision(1.0f), a6 = singlePrecision(0.875f);
inline constexpr double b21 = singlePrecision(0.2f);
inline constexpr double b31 = singlePrecision(0.075f), b32 = singlePrecision(0.225f);
inline constexpr double b41 = singlePrecision(0.3f), b42 = -0.9, b43 = singlePrecision(1.2f);
inline constexpr double b51 = singlePrecision(-0.2037037f), b52 = singlePrecision(2.5f),
                        b53 = singlePrecision(-2.5925925f), b54 = singlePrecision(1.2962962f);
inline constexpr double b61 = singlePrecision(0.029495804f), b62 = singlePrecision(0.341796875f),
                        b63 = singlePrecision(0.04159433f), b64 = singlePrecision(0.4003454f),
                        b65 = singlePrecision(0.061767578125f);
inline constexpr double c1 = singlePrecision(0.0978836f), c3 = singlePrecision(0.40257648f),
                        c4 = singlePrecision(0.21043772f), c6 = singlePrecision(0.2891022f);
inline constexpr double dc1 = singlePrecision(-0.004293777f), dc3 = singlePrecision(0.018668562f),
                        dc4 = singlePrecision(-0.034155026f), dc5 = singlePrecision(-0.019321987f),
                        dc6 = singlePrecision(0.039102197f);
}  // namespace cashkarp

// Work of the adaptive Cash-Karp method, sized once per run.
struct AdaptiveWork {
  IntegrationState stepState, errorScale, trialState, errorEstimate, stageState;
  Derivatives k1, k2, k3, k4, k5, k6;
};
void sizeAdaptiveWork(AdaptiveWork& work, const InputCounts& counts);

// errorEstimate = h x (w1 k1 + w2 k2 + ...) for all 16 rows of C, both rows of TE, INB and IPB
// of every element; no clipping.
void errorEstimateUpdate(IntegrationState& errorEstimate, double h, std::initializer_list<SlopeTerm> terms);

// Error scales |v| + |h x dv| + 1.0e-30 of rows 1..15 of C and rows 1, 2 of TE of every element.
void errorScales(IntegrationState& errorScale, const IntegrationState& y, const Derivatives& dydx, double h);

// The error ratio of a trial over the tolerance: the largest |estimate / scale| over rows 1..15
// of C then rows 1, 2 of TE of every element (bottom algae, INB and IPB never limit the step;
// a NaN quotient never becomes the largest), divided by 1.0e-4. The trial passes when <= 1.
double errorRatio(const IntegrationState& errorEstimate, const IntegrationState& errorScale);

// The step to try after a trial of length h with error ratio e > 1 failed.
inline double shrunkStep(double h, double e) {
  const double hNew = kSafety * h * std::pow(e, kShrinkExponent);
  return hNew > kShrinkLimit * h ? hNew : kShrinkLimit * h;
}

// The step to try after a step of length h passed with error ratio e.
inline double grownStep(double h, double e) {
  return e > kGrowLimit ? kSafety * h * std::pow(e, kGrowExponent) : kGrowthFactor * h;
}

// Copies the integrated values (columns 1..nElem of TE and C, INB, IPB) of `from` into `to`.
void copyIntegratedValues(IntegrationState& to, const IntegrationState& from);

// One Cash-Karp trial of length h from (x, y) with the slopes k1 at its start: the fifth-order
// values into trialState and the error estimate into errorEstimate; y is not changed. Five
// evaluations at x + a_s h on the stage state; stage 2 unclipped, stages 3..6 and the result
// clipped.
template <class Rhs>
void RKCK(const IntegrationState& y, const Derivatives& k1, double x, double h, IntegrationState& trialState,
          IntegrationState& errorEstimate, AdaptiveWork& work, Rhs& rhs) {
  using namespace cashkarp;
  IntegrationState& stageState = work.stageState;
  zeroState(stageState);
  stageUpdate(stageState, y, h, {{b21, &k1}}, false);
  rhs(x + a2 * h, stageState, work.k2);
  stageUpdate(stageState, y, h, {{b31, &k1}, {b32, &work.k2}}, true);
  rhs(x + a3 * h, stageState, work.k3);
  stageUpdate(stageState, y, h, {{b41, &k1}, {b42, &work.k2}, {b43, &work.k3}}, true);
  rhs(x + a4 * h, stageState, work.k4);
  stageUpdate(stageState, y, h, {{b51, &k1}, {b52, &work.k2}, {b53, &work.k3}, {b54, &work.k4}}, true);
  rhs(x + a5 * h, stageState, work.k5);
  stageUpdate(stageState, y, h,
              {{b61, &k1}, {b62, &work.k2}, {b63, &work.k3}, {b64, &work.k4}, {b65, &work.k5}}, true);
  rhs(x + a6 * h, stageState, work.k6);
  stageUpdate(trialState, y, h, {{c1, &k1}, {c3, &work.k3}, {c4, &work.k4}, {c6, &work.k6}}, true);
  errorEstimateUpdate(errorEstimate, h,
                      {{dc1, &k1}, {dc3, &work.k3}, {dc4, &work.k4}, {dc5, &work.k5}, {dc6, &work.k6}});
}

// One accepted step from (x, y) with the slopes k1 at its start, trying htry first and
// shrinking after every failed trial (k1 is not evaluated again). On return x and the
// integrated values of y are advanced, hdid is the step taken and hnext the step to try next;
// y's boundary values keep what the evaluation at the start of the step wrote. A step that no
// longer moves x stops the run ("Stepsize underflow in rkqs!").
template <class Rhs>
void RKQS(IntegrationState& y, const Derivatives& k1, const IntegrationState& errorScale, double& x, double htry,
          double& hdid, double& hnext, AdaptiveWork& work, Rhs& rhs) {
  zeroState(work.trialState);
  zeroState(work.errorEstimate);
  double h = htry;
  double e = 0.0;
  for (;;) {
    RKCK(y, k1, x, h, work.trialState, work.errorEstimate, work, rhs);
    e = errorRatio(work.errorEstimate, errorScale);
    if (e <= 1.0) break;
    h = shrunkStep(h, e);
    if (x + h == x) stopStepping(kStepsizeUnderflow);
  }
  hnext = grownStep(h, e);
  hdid = h;
  x = x + h;
  copyIntegratedValues(y, work.trialState);
}

// Integrates `start` from x1 to x2 with the first trial step h1; when `record` is set, calls
// recorder(const IntegrationState& stepState, double stepTaken) after every accepted step. The
// last step is cut to end at x2; `start` receives the working state when x2 is reached. More
// than 1000 accepted steps stop the run.
template <class Rhs, class Recorder>
void ODEINT(IntegrationState& start, double x1, double x2, double h1, bool record, AdaptiveWork& work, Rhs&& rhs,
            Recorder&& recorder) {
  double x = x1;
  double h = h1;
  zeroState(work.errorScale);
  work.stepState = start;
  for (int step = 1; step <= kMaxAdaptiveSteps; ++step) {
    rhs(x, work.stepState, work.k1);
    errorScales(work.errorScale, work.stepState, work.k1, h);
    if (!(x2 >= x + h)) h = x2 - x;
    double hdid = 0.0;
    double hnext = 0.0;
    RKQS(work.stepState, work.k1, work.errorScale, x, h, hdid, hnext, work, rhs);
    if (record) recorder(static_cast<const IntegrationState&>(work.stepState), hdid);
    if (x - x2 >= 0.0) {
      start = work.stepState;
      return;
    }
    h = hnext;
  }
  stopStepping(kTooManyAdaptiveSteps);
}

}  // namespace varnok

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
// What one evaluation of the right-hand side writes, sized once by prepareSimulation and owned
// by the run.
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
// leaves in `work` and `data` the values of this evaluation. Allocates nothing, but for the
// text of a console message or a stop.
void DERIVS(const SimulationModel& model, IntegrationState& state, double t, Derivatives& derivatives,
            EvaluationWork& work, IntegrationData& data, std::ostream& console);

// ---------------------------------------------------------------------------------------------
// Kinetics of one element, step 9 of an evaluation of the right-hand side (the steps as
// docs/ARCHITECTURE.md numbers them, "One evaluation of DERIVS").

// What the frame of the evaluation has prepared for element i before its kinetics.
struct ElementKineticsInput {
  double pH = 0.0;                // PHS(i)
  double K1 = 0.0, K2 = 0.0;      // K1S(i), K2S(i): carbonic-acid dissociation constants, mol/L
  double KH = 0.0;                // KHS(i): Henry's constant of CO2, mol/(L atm)
  double solar = 0.0;             // JSNT(i): solar radiation at the water surface, cal/(cm2 d)
  double oxygenSaturation = 0.0;  // OS(i), mgO2/L
};

// Algae, nutrient, oxygen, carbon and pathogen kinetics of element i of `state`, into
// `derivatives` as amounts per day of the whole element: added to rows 1..15 of DC (the mass
// flows, concentration x m3/d, that the transport has assigned); assigned to DC row 16, DINB
// and DIPB, which nothing else writes before the final division. Writes IAT
// (photosynthetically active radiation at the surface), CSOD (carbonaceous sediment oxygen
// demand of the diagenesis; left as it is when the diagenesis is off) and the element's five
// sediment fluxes in `data`.
void elementKinetics(long i, const ElementRecord& element, const RateParams& rates, const LightHeatParams& lightHeat,
                     const TemperatureCorrectedRates& corrected, const IntegrationState& state,
                     const ElementKineticsInput& input, double& IAT, double& CSOD, Derivatives& derivatives,
                     IntegrationData& data, std::ostream& console);

// The corrected rates of a run of elements first..last, checked once: entry 0 of each is
// element `first`, read without a further check.
struct CorrectedRateEntries {
  const double *KHCT, *KDCST, *KDCT, *KGAFT, *KDEAFT, *KREAFT, *KEXAFT, *KHNT, *KHPT, *KNT, *KDTT, *KPATHT, *KIT, *KAT, *KGAT, *KDEAT, *KREAT, *VDIT, *KACT;
};
CorrectedRateEntries correctedRateEntries(const TemperatureCorrectedRates& corrected, long first, long last);

// The same kinetics, with element i's corrected rates at entry `at` of `corrected`.
void elementKinetics(long i, const ElementRecord& element, const RateParams& rates, const LightHeatParams& lightHeat,
                     const CorrectedRateEntries& corrected, long at, const IntegrationState& state,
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
