// The simulation driver and the frame of the right-hand side: boundaries, carbonate chemistry,
// heat balance, transport and the final division. The kinetics of one element, the sediment
// diagenesis, the recorder and the steppers live in the other mdlintegral_ units.
#include "modules/mdlintegral.hpp"

#include <cmath>
#include <new>
#include <string>

#include "modules/mdlDownstream.hpp"
#include "modules/mdlheadwater.hpp"
#include "phsolve.hpp"
#include "run.hpp"
#include "runtime/diagnostics.hpp"
#include "runtime/freeformat_writer.hpp"

namespace varnok {
namespace {

// Feet per metre, and the coefficients of the deficit ratio of a fall, single precision.
constexpr double kFeetPerMetre = singlePrecision(3.281f);
constexpr double kDamCoefficient = singlePrecision(0.1305f);
constexpr double kDamHeightCoefficient = singlePrecision(0.034f);
constexpr double kDamTemperatureCoefficient = singlePrecision(0.046f);

// Surface fluxes in cal/(cm2 d) over an area in m2, in the 10^6 cal/d of the heat flow.
constexpr double kSurfaceFluxToHeatFlow = 100.0;

// Initial bottom algae of every element under first-order growth, g D/m2.
constexpr double kInitialFirstOrderBottomAlgae = 1.0;

// The constituents carried by the water; bottom algae (16) stays on the bottom.
constexpr int kTransported = kTotalInorganicC;

// The water leaving one source of inflow (a headwater or an element) toward the element below:
// what the transport needs to give each constituent its entering concentration.
struct Outflow {
  double flow;                // m3/d
  double dispersion;          // m3/d, bulk exchange with the receiving element
  double damRatio;            // deficit ratio of the drop below the source
  double oxygenSaturation;    // mgO2/L
  double freeCo2Fraction;     // a0, share of the inorganic carbon that is free CO2
  double co2Saturation;       // KH x pCO2, mol/L
};

Outflow outflowOf(double flow, double dispersion, double damRatio, double oxygenSaturation, double pH, double K1,
                  double K2, double KH, double pCO2) {
  const double h = std::pow(10.0, -pH);
  const double a0 = h * h / (h * h + K1 * h + K1 * K2);
  return {flow, dispersion, damRatio, oxygenSaturation, a0, KH * pCO2};
}

// Concentration of constituent k entering the element below a source whose water holds c.
// Oxygen and free CO2 move toward saturation over the drop; everything else passes unchanged.
double enteringConcentration(int k, double c, const Outflow& source) {
  if (k == kDO) {
    const double S = source.oxygenSaturation;
    return S - source.damRatio * (S - c);
  }
  if (k == kTotalInorganicC) {
    const double a0 = source.freeCo2Fraction;
    const double S = source.co2Saturation;
    return (1.0 - a0) * c + S - source.damRatio * (S - a0 * c);
  }
  return c;
}

Outflow headwaterOutflow(const SimulationModel& model, const EvaluationWork& work, const IntegrationData& data,
                         long j) {
  const ElementRecord& hw = model.HW(j);
  return outflowOf(hw.flowPerDay, hw.dispersionPerDay, work.DAMHW(j), data.OSHW(j), data.PHHW(j), work.K1SHW(j),
                   work.K2SHW(j), work.KHSHW(j), model.rates.pCO2);
}

Outflow elementOutflow(const SimulationModel& model, const EvaluationWork& work, const IntegrationData& data,
                       long x) {
  const ElementRecord& e = model.ELM(x);
  return outflowOf(e.flowPerDay, e.dispersionPerDay, work.DAM(x), data.OS(x), work.PHS(x), work.K1S(x), work.K2S(x),
                   work.KHS(x), model.rates.pCO2);
}

// Step 6: deficit ratios of the drops below every element but the last, and below every
// headwater.
void damRatios(const SimulationModel& model, const IntegrationState& state, EvaluationWork& work) {
  for (long i = 1; i <= model.counts.nElem - 1; ++i)
    work.DAM(i) = damDeficitRatio(model.ELM(i).dropHeight * kFeetPerMetre, state.TE(1, i));
  for (long j = 1; j <= model.counts.nHw; ++j)
    work.DAMHW(j) = damDeficitRatio(model.HW(j).dropHeight * kFeetPerMetre, state.TEHW(j));
}

// Steps 7 and 8: carbonate constants of every headwater, pH and constants of every element.
void carbonateChemistry(const SimulationModel& model, const IntegrationState& state, bool newtonPh,
                        EvaluationWork& work) {
  for (long j = 1; j <= model.counts.nHw; ++j) {
    double K1 = 0.0, K2 = 0.0, Kw = 0.0, KH = 0.0;
    CHEMRATES(state.TEHW(j), K1, K2, Kw, KH, state.CHW(kConductivity, j));
    work.K1SHW(j) = K1;
    work.K2SHW(j) = K2;
    work.KHSHW(j) = KH;
  }
  // The constants of an element serve its pH solution and its own constants alike.
  for (long i = 1; i <= model.counts.nElem; ++i) {
    const CarbonateConstants k = carbonateConstants(state.TE(1, i), state.C(kConductivity, i));
    double pH = 0.0;
    if (newtonPh)
      phByNewton(pH, state.C(kTotalInorganicC, i), state.C(kAlkalinity, i), k);
    else
      phByBisection(pH, state.C(kTotalInorganicC, i), state.C(kAlkalinity, i), k);
    work.PHS(i) = pH;
    work.K1S(i) = k.K1;
    work.K2S(i) = k.K2;
    work.KHS(i) = k.KH;
  }
}

// Step 11: the heat carried by the water and by dispersion, 10^6 cal/d, into DTE(1, i).
void heatTransport(const SimulationModel& model, const IntegrationState& state, const EvaluationWork& work,
                   Derivatives& d) {
  const double rho = model.lightHeat.rhoWater;
  const double cp = model.lightHeat.cpWater;
  const Array2<double>& TE = state.TE;
  long j = 0;
  for (long i = 1; i <= model.counts.nElem; ++i) {
    const TopoNode& node = model.TOPO(i);
    const ElementRecord& e = model.ELM(i);
    const double Ti = TE(1, i);
    double F;
    if (node.isHeadwaterTop) {
      ++j;
      const ElementRecord& hw = model.HW(j);
      const double Th = state.TEHW(j);
      F = hw.flowPerDay * Th * rho * cp;
      F = F + (Th - Ti) * hw.dispersionPerDay * rho * cp;
    } else {
      const long u = node.up;
      const ElementRecord& up = model.ELM(u);
      F = up.flowPerDay * TE(1, u) * rho * cp;
      F = F + (TE(1, u) - Ti) * up.dispersionPerDay * rho * cp;
      if (node.receivesTributary) {
        const long s = i - 1;
        const ElementRecord& trib = model.ELM(s);
        F = F + trib.flowPerDay * TE(1, s) * rho * cp;
        F = F + (TE(1, s) - Ti) * trib.dispersionPerDay * rho * cp;
      }
    }
    F = F - e.flowPerDay * Ti * rho * cp;
    F = F + e.inflowPerDay * work.loads.LOAD(i).temperature * rho * cp;
    F = F - e.abstractionPerDay * Ti * rho * cp;
    F = F + (TE(1, node.down) - Ti) * e.dispersionPerDay * rho * cp;
    d.DTE(1, i) = F;
  }
}

// Steps 12 to 14: surface heat exchange, the division to C/d, the sediment-water exchange.
void surfaceAndSedimentHeat(const SimulationModel& model, const IntegrationState& state, const EvaluationWork& work,
                            Derivatives& d) {
  const LightHeatParams& lh = model.lightHeat;
  for (long i = 1; i <= model.counts.nElem; ++i) {
    const ElementRecord& e = model.ELM(i);
    const ReachWeather& w = work.weather.ofElement(i);
    double Je = 0.0, Jc = 0.0, Jbr = 0.0, Jan = 0.0;
    HEATBALANCE(Je, Jc, Jbr, Jan, lh, state.TE(1, i), w.airTemp, w.dewPointTemp, w.cloudCover, w.windSpeed,
                e.surfaceArea);
    const double J = work.JSNT(i) + Jan - Jbr - Jc - Je;
    d.DTE(1, i) = d.DTE(1, i) + J * e.surfaceArea / kSurfaceFluxToHeatFlow;
  }
  for (long i = 1; i <= model.counts.nElem; ++i)
    d.DTE(1, i) = d.DTE(1, i) / model.ELM(i).volume / lh.rhoWater / lh.cpWater;
  for (long i = 1; i <= model.counts.nElem; ++i) {
    const double Tw = state.TE(1, i);
    const double Ts = state.TE(2, i);
    d.DTE(1, i) = d.DTE(1, i) + work.waterFromSediment(i) * (Ts - Tw);
    d.DTE(2, i) = work.sedimentFromWater * (Tw - Ts);
  }
}

// Step 16: oxygen saturation of every element and headwater.
void oxygenSaturation(const SimulationModel& model, const IntegrationState& state, IntegrationData& data) {
  for (long i = 1; i <= model.counts.nElem; ++i) data.OS(i) = OXSAT(state.TE(1, i), model.ELM(i).elevation);
  for (long j = 1; j <= model.counts.nHw; ++j) data.OSHW(j) = OXSAT(state.TEHW(j), model.HW(j).elevation);
}

// The terms of element i's own water, added after its inflow terms: outflow, sources,
// abstraction and the dispersive exchange with the element below.
double withOwnTerms(double s, const ElementRecord& e, double ci, double loadC, double cDown) {
  s = s - e.flowPerDay * ci;
  s = s + e.inflowPerDay * loadC;
  s = s - e.abstractionPerDay * ci;
  return s + e.dispersionPerDay * (cDown - ci);
}

// Step 17: advection, sources, abstraction and dispersion of constituents 1 to 15, as mass
// flows (concentration x m3/d) into DC.
void transport(const SimulationModel& model, const IntegrationState& state, const EvaluationWork& work,
               const IntegrationData& data, Derivatives& d) {
  const Array2<double>& C = state.C;
  long j = 0;
  for (long i = 1; i <= model.counts.nElem; ++i) {
    const TopoNode& node = model.TOPO(i);
    const ElementRecord& e = model.ELM(i);
    const QualityRecord& load = work.loads.LOAD(i);
    const long down = node.down;
    const bool top = node.isHeadwaterTop;
    const bool junction = !top && node.receivesTributary;
    if (top) ++j;
    const long u = top ? 0 : node.up;
    const long t = i - 1;
    // The water entering element i: from its headwater, or from the element above it and, at a
    // junction, from the last element of the tributary.
    const Outflow first = top ? headwaterOutflow(model, work, data, j) : elementOutflow(model, work, data, u);
    const Outflow second = junction ? elementOutflow(model, work, data, t) : first;
    // Constituent k of a column is entry k - 1 of its contiguous values.
    const double* ci = &C(1, i);
    const double* cu = top ? &state.CHW(1, j) : &C(1, u);
    const double* ct = junction ? &C(1, t) : cu;
    const double* cd = &C(1, down);
    const double* cLoad = &load.C[1];
    double* dc = &d.DC(1, i);
    for (int k = 1; k <= kTransported; ++k) {
      const std::size_t r = static_cast<std::size_t>(k - 1);
      double s = first.flow * enteringConcentration(k, cu[r], first);
      s = s + first.dispersion * (cu[r] - ci[r]);
      if (junction) {
        s = s + second.flow * enteringConcentration(k, ct[r], second);
        s = s + second.dispersion * (ct[r] - ci[r]);
      }
      dc[r] = withOwnTerms(s, e, ci[r], cLoad[r], cd[r]);
    }
  }
}

// Step 19: mass flows to rates of concentration.
void finalDivision(const SimulationModel& model, Derivatives& d) {
  for (long i = 1; i <= model.counts.nElem; ++i) {
    const ElementRecord& e = model.ELM(i);
    for (int k = 1; k <= kTransported; ++k) d.DC(k, i) = d.DC(k, i) / e.volume;
    d.DC(kBottomAlgae, i) = d.DC(kBottomAlgae, i) / e.bottomAlgaeArea;
    d.DINB(i) = d.DINB(i) / e.bottomAlgaeArea;
    d.DIPB(i) = d.DIPB(i) / e.bottomAlgaeArea;
  }
}

void sizeEvaluationWork(EvaluationWork& work, const Run& run) {
  const InputCounts& counts = run.counts;
  const long n = counts.nElem;
  const long h = counts.nHw;
  allocateOrStop(kIntegrationAllocationStop, [&] {
    sizeWeatherNow(work.weather, counts, run.ELM);
    sizeSourceLoads(work.loads, counts);
    work.JSNT.resize(1, n, 0.0);
    sizeTemperatureCorrectedRates(work.corrected, counts.nElem);
    for (Array1<double>* a : {&work.totalReaeration, &work.DAM, &work.PHS, &work.K1S, &work.K2S, &work.KHS,
                              &work.IAT, &work.waterFromSediment})
      a->resize(1, n, 0.0);
    for (Array1<double>* a : {&work.DAMHW, &work.K1SHW, &work.K2SHW, &work.KHSHW}) a->resize(1, h, 0.0);
  });
  work.CSOD = 0.0;

  // The sediment-water exchange rates depend on set-up values only.
  const LightHeatParams& lh = run.lightHeat;
  const double alpha = lh.sedThermalDiffusivity;
  const double Hs = lh.sedThermalThickness;
  const double waterFactor = 2.0 * alpha * lh.rhoSediment * lh.cpSediment / (lh.rhoWater * lh.cpWater);
  for (long i = 1; i <= n; ++i) {
    const ElementRecord& e = run.ELM(i);
    const double depth = e.volume / e.surfaceArea;  // mean depth, m
    work.waterFromSediment(i) = waterFactor / (Hs * depth);
  }
  work.sedimentFromWater = 2.0 * alpha / (Hs * Hs);
}

}  // namespace

double damDeficitRatio(double H, double T) {
  return 1.0 / (1.0 + kDamCoefficient * H * (1.0 - kDamHeightCoefficient * H) * (1.0 + kDamTemperatureCoefficient * T));
}

SimulationModel simulationModel(const Run& run) {
  return {run.counts, run.systemParams, run.meteo,   run.siteSolar, run.TOPO,     run.HWB,
          run.downstreamBoundary, run.ELM, run.HW, run.rates, run.lightHeat, run.sources};
}

void DERIVS(const SimulationModel& model, IntegrationState& state, double t, Derivatives& derivatives,
            EvaluationWork& work, IntegrationData& data, std::ostream& console) {
  const InputCounts& counts = model.counts;
  // 1.-2.
  zeroDerivatives(derivatives);
  work.timeOfDay = t - std::trunc(t);
  // 3.-5. Weather, headwaters and the outlet column at t.
  INSTANTEOUSMETEO(counts, t, model.meteo, work.weather);
  INSTANTEOUSHEADWATER(counts, model.HWB, t, state.TEHW, state.CHW, data.PHHW);
  INSTANTEOUSDOWNSTREAMBOUNDARY(counts, model.downstreamBoundary, t, state.TE, state.C);
  // 6.-8.
  damRatios(model, state, work);
  carbonateChemistry(model, state, model.systemParams.phMethod == PhMethod::NewtonRaphson, work);
  // 9.-10. Source loads and solar radiation at t.
  SOURCESCALC(t, model.ELM, model.sources, counts, work.loads);
  SOLARCALC(model.siteSolar, work.weather, model.ELM, model.systemParams, work.timeOfDay, counts, work.JSNT);
  // 11.-14. Heat balance of water and sediment.
  heatTransport(model, state, work, derivatives);
  surfaceAndSedimentHeat(model, state, work, derivatives);
  // 15.-16. Rates at the water temperature, oxygen saturation.
  TEMPADJUST(model.rates, counts, model.ELM, state.TE, work.weather, work.corrected, work.totalReaeration);
  oxygenSaturation(model, state, data);
  // 17.-18. Transport, then the kinetics of every element.
  transport(model, state, work, data, derivatives);
  for (long i = 1; i <= counts.nElem; ++i) {
    ElementKineticsInput input;
    input.pH = work.PHS(i);
    input.K1 = work.K1S(i);
    input.K2 = work.K2S(i);
    input.KH = work.KHS(i);
    input.solar = work.JSNT(i);
    input.oxygenSaturation = data.OS(i);
    elementKinetics(i, model.ELM(i), model.rates, model.lightHeat, work.corrected, state, input, work.IAT(i),
                    work.CSOD, derivatives, data, console);
  }
  // 19.
  finalDivision(model, derivatives);
}

void prepareSimulation(Run& run) {
  const InputCounts& counts = run.counts;
  SimulationWork& sim = run.simulation;
  // The module arrays and the state first, so that a lack of memory stops with their texts.
  INITINTEGRATION(counts, run.integration);
  sim.currentState = INTEGRATION_(counts, run.integration);
  sizeEvaluationWork(run.evaluation, run);
  zeroNonPositiveInflows(run.ELM, counts);
  sizeDerivatives(sim.derivatives, counts);
  allocateOrStop(kIntegrationAllocationStop, [&] { sim.recorder.PHSS.resize(1, counts.nElem, 0.0); });
  if (run.systemParams.integrationMethod == IntegrationMethod::RungeKutta) sizeRk4Work(sim.rk4, counts);
  if (run.systemParams.integrationMethod == IntegrationMethod::AdaptiveStep) sizeAdaptiveWork(sim.adaptive, counts);
}

void INTEGRATION(Run& run) {
  RoutineScope scope(run.trace, "INTEGRATION");
  const InputCounts& counts = run.counts;
  const SystemParams& sp = run.systemParams;
  std::ostream& console = *run.console;

  // 1. State, module arrays and every work array, once.
  prepareSimulation(run);
  SimulationWork& sim = run.simulation;
  IntegrationState& y = sim.currentState;
  IntegrationData& data = run.integration;

  // 2. Headwaters at time 0.
  double t = 0.0;
  INSTANTEOUSHEADWATER(counts, run.HWB, t, y.TEHW, y.CHW, data.PHHW);

  // 3. Every element starts at the values of the last branch top met at or before it.
  const bool firstOrderAlgae = run.rates.botAlgGrowthModel == BottomAlgaeGrowth::FirstOrder;
  long j = 0;
  for (long i = 1; i <= counts.nElem; ++i) {
    if (run.TOPO(i).isHeadwaterTop) ++j;
    y.TE(1, i) = y.TEHW(j);
    y.TE(2, i) = y.TEHW(j);
    for (int k = 1; k <= kTransported; ++k) y.C(k, i) = y.CHW(k, j);
    if (firstOrderAlgae) y.C(kBottomAlgae, i) = kInitialFirstOrderBottomAlgae;
  }

  // 4.
  const IntegrationMethod method = sp.integrationMethod;
  const std::string_view announcement = method == IntegrationMethod::Euler        ? kIntegratingEuler
                                        : method == IntegrationMethod::RungeKutta ? kIntegratingRungeKutta
                                                                                  : kIntegratingAdaptive;
  console << freeFormatLine({announcement}) << '\n';

  // 5.
  if (sp.nDays < 1) return;

  const SimulationModel model = simulationModel(run);
  EvaluationWork& work = run.evaluation;
  auto rhs = [&](double at, IntegrationState& state, Derivatives& slopes) {
    DERIVS(model, state, at, slopes, work, data, console);
  };
  auto recordStep = [&](const IntegrationState& state, double h) {
    SAVE_A_STEP(state, run.outData, h, sp, run.rates, data, counts, sim.recorder);
  };
  const double dt = sp.dt;

  // 6. The same day nDays times; the last one is recorded. The count runs wider than the
  // 16-bit day number so that a run of 32767 days ends.
  for (int day = 1; day <= sp.nDays; ++day) {
    const auto d = static_cast<int16>(day);
    const bool lastDay = d >= sp.nDays;
    if (lastDay) SAVE_INIT_STEP(y, run.outData, dt, sp, run.rates, data, counts, sim.recorder);
    console << freeFormatLine({kDayLine, d}) << '\n';
    switch (method) {
      case IntegrationMethod::Euler:
        for (int16 s = 1; s <= sp.stepsPerDay; ++s) {
          rhs(t, y, sim.derivatives);
          eulerUpdate(y, sim.derivatives, dt);
          t = t + dt;
          if (lastDay) recordStep(y, dt);
        }
        break;
      case IntegrationMethod::RungeKutta:
        for (int16 s = 1; s <= sp.stepsPerDay; ++s) {
          RK4(y, sim.derivatives, t, dt, sim.rk4, rhs);
          t = t + dt;
          if (lastDay) recordStep(y, dt);
        }
        break;
      case IntegrationMethod::AdaptiveStep:
        ODEINT(y, 0.0, 1.0, dt, lastDay, sim.adaptive, rhs, recordStep);
        break;
    }
  }
}

}  // namespace varnok
