// CLASS_INTEGRATION: the simulation engine, in five parts: the driver and the frame of the
// right-hand side (boundaries, carbonate chemistry, heat balance, transport, final division);
// the steppers; the kinetics of one element; the sediment diagenesis; the recorder of the
// recorded day.
#include "modules/mdlintegral.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

#include "modules/mdlDownstream.hpp"
#include "modules/mdlheadwater.hpp"
#include "nrtype.hpp"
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

// The columns of elements 1..n of a per-element table whose rows 1..lastRow are used, checked
// once per evaluation: element at + 1 holds its rows at column(at)[0..lastRow - 1].
template <class T>
struct Columns {
  T* first;
  long rows;
  T* column(long at) const { return first + at * rows; }
};

template <class T>
Columns<T> columnsOf(Array2<T>& table, long lastRow, long n) {
  if (n >= 1) (void)table(lastRow, n);
  return {table.checkedColumns(1, n), table.rows()};
}

template <class T>
Columns<const T> columnsOf(const Array2<T>& table, long lastRow, long n) {
  if (n >= 1) (void)table(lastRow, n);
  return {table.checkedColumns(1, n), table.rows()};
}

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

// The entering concentrations of constituents 1 to kTransported (entry k - 1) from a source
// whose water holds c (entry k - 1).
void enteringConcentrations(const double* c, const Outflow& source, double* entering) {
  for (std::size_t r = 0; r < kTransported; ++r) entering[r] = c[r];
  entering[kDO - 1] = enteringConcentration(kDO, c[kDO - 1], source);
  entering[kTotalInorganicC - 1] = enteringConcentration(kTotalInorganicC, c[kTotalInorganicC - 1], source);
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

// Step 3 of an evaluation: deficit ratios of the drops below every element but the last, and
// below every headwater.
void damRatios(const SimulationModel& model, const IntegrationState& state, EvaluationWork& work) {
  const long n = model.counts.nElem - 1;
  const ElementRecord* elm = model.ELM.checkedRange(1, n);
  const Columns<const double> TE = columnsOf(state.TE, 1, n);
  double* dam = work.DAM.checkedRange(1, n);
  for (long at = 0; at < n; ++at) dam[at] = damDeficitRatio(elm[at].dropHeight * kFeetPerMetre, TE.column(at)[0]);
  for (long j = 1; j <= model.counts.nHw; ++j)
    work.DAMHW(j) = damDeficitRatio(model.HW(j).dropHeight * kFeetPerMetre, state.TEHW(j));
}

// Step 4 of an evaluation: carbonate constants of every headwater, pH and constants of every
// element.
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
  const long n = model.counts.nElem;
  const Columns<const double> TE = columnsOf(state.TE, 1, n);
  const Columns<const double> C = columnsOf(state.C, kBottomAlgae, n);
  double* phs = work.PHS.checkedRange(1, n);
  double* k1s = work.K1S.checkedRange(1, n);
  double* k2s = work.K2S.checkedRange(1, n);
  double* khs = work.KHS.checkedRange(1, n);
  for (long at = 0; at < n; ++at) {
    const double* c = C.column(at);
    const CarbonateConstants k = carbonateConstants(TE.column(at)[0], c[kConductivity - 1]);
    double pH = 0.0;
    if (newtonPh)
      phByNewton(pH, c[kTotalInorganicC - 1], c[kAlkalinity - 1], k);
    else
      phByBisection(pH, c[kTotalInorganicC - 1], c[kAlkalinity - 1], k);
    phs[at] = pH;
    k1s[at] = k.K1;
    k2s[at] = k.K2;
    khs[at] = k.KH;
  }
}

// Step 6 of an evaluation, first part: the heat carried by the water and by dispersion,
// 10^6 cal/d, into DTE(1, i).
void heatTransport(const SimulationModel& model, const IntegrationState& state, const EvaluationWork& work,
                   Derivatives& d) {
  const double rho = model.lightHeat.rhoWater;
  const double cp = model.lightHeat.cpWater;
  const Array2<double>& TE = state.TE;
  const long n = model.counts.nElem;
  const TopoNode* topo = model.TOPO.checkedRange(1, n);
  const ElementRecord* elm = model.ELM.checkedRange(1, n);
  const QualityRecord* loads = work.loads.LOAD.checkedRange(1, n);
  const Columns<const double> TEi = columnsOf(TE, 1, n);
  const Columns<double> DTE = columnsOf(d.DTE, 1, n);
  long j = 0;
  for (long at = 0; at < n; ++at) {
    const long i = at + 1;
    const TopoNode& node = topo[at];
    const ElementRecord& e = elm[at];
    const double Ti = TEi.column(at)[0];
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
    F = F + e.inflowPerDay * loads[at].temperature * rho * cp;
    F = F - e.abstractionPerDay * Ti * rho * cp;
    F = F + (TE(1, node.down) - Ti) * e.dispersionPerDay * rho * cp;
    DTE.column(at)[0] = F;
  }
}

// Step 6 of an evaluation, the rest: surface heat exchange, the division to C/d, the
// sediment-water exchange.
void surfaceAndSedimentHeat(const SimulationModel& model, const IntegrationState& state, const EvaluationWork& work,
                            Derivatives& d) {
  const LightHeatParams& lh = model.lightHeat;
  const long n = model.counts.nElem;
  const ElementRecord* elm = model.ELM.checkedRange(1, n);
  const Columns<const double> TE = columnsOf(state.TE, 2, n);
  const Columns<double> DTE = columnsOf(d.DTE, 2, n);
  const double* jsnt = work.JSNT.checkedRange(1, n);
  const double* waterFromSediment = work.waterFromSediment.checkedRange(1, n);
  for (long at = 0; at < n; ++at) {
    const ElementRecord& e = elm[at];
    const ReachWeather& w = work.weather.ofElement(at + 1);
    double Je = 0.0, Jc = 0.0, Jbr = 0.0, Jan = 0.0;
    HEATBALANCE(Je, Jc, Jbr, Jan, lh, TE.column(at)[0], w.airTemp, w.dewPointTemp, w.cloudCover, w.windSpeed,
                e.surfaceArea);
    const double J = jsnt[at] + Jan - Jbr - Jc - Je;
    double& dte = DTE.column(at)[0];
    dte = dte + J * e.surfaceArea / kSurfaceFluxToHeatFlow;
  }
  for (long at = 0; at < n; ++at) {
    double& dte = DTE.column(at)[0];
    dte = dte / elm[at].volume / lh.rhoWater / lh.cpWater;
  }
  for (long at = 0; at < n; ++at) {
    const double Tw = TE.column(at)[0];
    const double Ts = TE.column(at)[1];
    double* dte = DTE.column(at);
    dte[0] = dte[0] + waterFromSediment[at] * (Ts - Tw);
    dte[1] = work.sedimentFromWater * (Tw - Ts);
  }
}

// Step 7 of an evaluation, second part: oxygen saturation of every element and headwater.
void oxygenSaturation(const SimulationModel& model, const IntegrationState& state, IntegrationData& data) {
  const long n = model.counts.nElem;
  const ElementRecord* elm = model.ELM.checkedRange(1, n);
  const Columns<const double> TE = columnsOf(state.TE, 1, n);
  double* os = data.OS.checkedRange(1, n);
  for (long at = 0; at < n; ++at) os[at] = OXSAT(TE.column(at)[0], elm[at].elevation);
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

// Step 8 of an evaluation: advection, sources, abstraction and dispersion of constituents 1 to
// 15, as mass flows (concentration x m3/d) into DC.
void transport(const SimulationModel& model, const IntegrationState& state, const EvaluationWork& work,
               const IntegrationData& data, Derivatives& d) {
  const Array2<double>& C = state.C;
  const long n = model.counts.nElem;
  const TopoNode* topo = model.TOPO.checkedRange(1, n);
  const ElementRecord* elm = model.ELM.checkedRange(1, n);
  const QualityRecord* loads = work.loads.LOAD.checkedRange(1, n);
  const Columns<const double> Ci = columnsOf(C, kTransported, n);
  const Columns<double> DC = columnsOf(d.DC, kTransported, n);
  long j = 0;
  for (long at = 0; at < n; ++at) {
    const long i = at + 1;
    const TopoNode& node = topo[at];
    const ElementRecord& e = elm[at];
    const QualityRecord& load = loads[at];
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
    const double* ci = Ci.column(at);
    const double* cu = top ? &state.CHW(1, j) : &C(1, u);
    const double* ct = junction ? &C(1, t) : cu;
    const double* cd = &C(1, down);
    const double* cLoad = &load.C[1];
    double* dc = DC.column(at);
    // The loops below run over plain values without a branch per constituent, so that the
    // compiler may do several constituents at once (each with the same operations).
    double inFirst[kTransported];
    enteringConcentrations(cu, first, inFirst);
    if (junction) {
      double inSecond[kTransported];
      enteringConcentrations(ct, second, inSecond);
      for (std::size_t r = 0; r < kTransported; ++r) {
        double s = first.flow * inFirst[r];
        s = s + first.dispersion * (cu[r] - ci[r]);
        s = s + second.flow * inSecond[r];
        s = s + second.dispersion * (ct[r] - ci[r]);
        dc[r] = withOwnTerms(s, e, ci[r], cLoad[r], cd[r]);
      }
    } else {
      for (std::size_t r = 0; r < kTransported; ++r) {
        double s = first.flow * inFirst[r];
        s = s + first.dispersion * (cu[r] - ci[r]);
        dc[r] = withOwnTerms(s, e, ci[r], cLoad[r], cd[r]);
      }
    }
  }
}

// Step 10 of an evaluation: mass flows to rates of concentration.
void finalDivision(const SimulationModel& model, Derivatives& d) {
  const long n = model.counts.nElem;
  const ElementRecord* elm = model.ELM.checkedRange(1, n);
  const Columns<double> DC = columnsOf(d.DC, kBottomAlgae, n);
  double* dinb = d.DINB.checkedRange(1, n);
  double* dipb = d.DIPB.checkedRange(1, n);
  for (long at = 0; at < n; ++at) {
    const ElementRecord& e = elm[at];
    double* dc = DC.column(at);
    for (std::size_t r = 0; r < kTransported; ++r) dc[r] = dc[r] / e.volume;
    dc[kBottomAlgae - 1] = dc[kBottomAlgae - 1] / e.bottomAlgaeArea;
    dinb[at] = dinb[at] / e.bottomAlgaeArea;
    dipb[at] = dipb[at] / e.bottomAlgaeArea;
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
    shareTemperatureFactors(work.corrected, run.rates);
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
  // The steps are numbered as in docs/ARCHITECTURE.md ("One evaluation of DERIVS"); each is
  // finished for all elements before the next begins.
  // 1. Time of day. No derivative needs zeroing first: each one is assigned below before
  // anything adds to it (DTE by the heat transport and the sediment exchange, DC rows 1 to 15
  // by the transport, row 16, DINB and DIPB by the kinetics).
  work.timeOfDay = t - std::trunc(t);
  // 2. Weather, headwaters and the outlet column at t.
  INSTANTEOUSMETEO(counts, t, model.meteo, work.weather);
  INSTANTEOUSHEADWATER(counts, model.HWB, t, state.TEHW, state.CHW, data.PHHW);
  INSTANTEOUSDOWNSTREAMBOUNDARY(counts, model.downstreamBoundary, t, state.TE, state.C);
  // 3. Deficit ratios of the drops.
  damRatios(model, state, work);
  // 4. Carbonate constants and pH.
  carbonateChemistry(model, state, model.systemParams.phMethod == PhMethod::NewtonRaphson, work);
  // 5. Source loads and solar radiation at t.
  SOURCESCALC(t, model.ELM, model.sources, counts, work.loads);
  SOLARCALC(model.siteSolar, work.weather, model.ELM, model.systemParams, work.timeOfDay, counts, work.JSNT);
  // 6. Heat balance of water and sediment.
  heatTransport(model, state, work, derivatives);
  surfaceAndSedimentHeat(model, state, work, derivatives);
  // 7. Rates at the water temperature, oxygen saturation.
  TEMPADJUST(model.rates, counts, model.ELM, state.TE, work.weather, work.corrected, work.totalReaeration);
  oxygenSaturation(model, state, data);
  // 8. Transport.
  transport(model, state, work, data, derivatives);
  // The tables of elements 1..nElem are checked once here and read entry by entry below.
  const long n = counts.nElem;
  const CorrectedRateEntries corrected = correctedRateEntries(work.corrected, 1, n);
  const ElementRecord* elm = model.ELM.checkedRange(1, n);
  const double* phs = work.PHS.checkedRange(1, n);
  const double* k1s = work.K1S.checkedRange(1, n);
  const double* k2s = work.K2S.checkedRange(1, n);
  const double* khs = work.KHS.checkedRange(1, n);
  const double* jsnt = work.JSNT.checkedRange(1, n);
  const double* os = data.OS.checkedRange(1, n);
  double* iat = work.IAT.checkedRange(1, n);
  // 9. The kinetics of every element.
  for (long at = 0; at < n; ++at) {
    ElementKineticsInput input;
    input.pH = phs[at];
    input.K1 = k1s[at];
    input.K2 = k2s[at];
    input.KH = khs[at];
    input.solar = jsnt[at];
    input.oxygenSaturation = os[at];
    elementKinetics(at + 1, elm[at], model.rates, model.lightHeat, corrected, at, state, input, iat[at], work.CSOD,
                    derivatives, data, console);
  }
  // 10. Division by the volume and the bottom-algae area.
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

  // State, module arrays and every work array, once.
  prepareSimulation(run);
  SimulationWork& sim = run.simulation;
  IntegrationState& y = sim.currentState;
  IntegrationData& data = run.integration;

  // Headwaters at time 0.
  double t = 0.0;
  INSTANTEOUSHEADWATER(counts, run.HWB, t, y.TEHW, y.CHW, data.PHHW);

  // Every element starts at the values of the last branch top met at or before it.
  const bool firstOrderAlgae = run.rates.botAlgGrowthModel == BottomAlgaeGrowth::FirstOrder;
  long j = 0;
  for (long i = 1; i <= counts.nElem; ++i) {
    if (run.TOPO(i).isHeadwaterTop) ++j;
    y.TE(1, i) = y.TEHW(j);
    y.TE(2, i) = y.TEHW(j);
    for (int k = 1; k <= kTransported; ++k) y.C(k, i) = y.CHW(k, j);
    if (firstOrderAlgae) y.C(kBottomAlgae, i) = kInitialFirstOrderBottomAlgae;
  }

  // The method line.
  const IntegrationMethod method = sp.integrationMethod;
  const std::string_view announcement = method == IntegrationMethod::Euler        ? kIntegratingEuler
                                        : method == IntegrationMethod::RungeKutta ? kIntegratingRungeKutta
                                                                                  : kIntegratingAdaptive;
  console << freeFormatLine({announcement}) << '\n';

  // Without a day to simulate nothing is recorded: outData keeps the zeros of OUTDATA_.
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

  // The same day nDays times; the last one is recorded. The count runs wider than the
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

// =============================================================================================
// The Euler update, the stage arithmetic of the Runge-Kutta steppers and the sizing of their
// work states.

namespace varnok {
namespace {

// What replaces a constituent or internal nutrient that an Euler step leaves not >= 0.
constexpr double kEulerClip = 1.0e-6;

long elementCount(const IntegrationState& state) { return static_cast<long>(state.INB.size()); }

// Where the integrated values (or their slopes) of element 1 start. The tables are stored
// column by column, so element e (from 0) starts at C[16 e], TE[2 e], INB[e], IPB[e], its rows
// one after the other. Built only for states with at least one element.
template <class T>
struct Values {
  T* C;
  T* TE;
  T* INB;
  T* IPB;
};

template <class State>
auto valuesOf(State& s) {
  using T = std::remove_reference_t<decltype(s.C(1, 1))>;
  return Values<T>{&s.C(1, 1), &s.TE(1, 1), &s.INB(1), &s.IPB(1)};
}

Values<const double> valuesOf(const Derivatives& d) {
  return Values<const double>{&d.DC(1, 1), &d.DTE(1, 1), &d.DINB(1), &d.DIPB(1)};
}

// The sets of slopes of one stage sum, with their weights; at most five sets.
struct StageSlopes {
  int count = 0;
  double weight[5] = {};
  Values<const double> slopes[5] = {};
};

StageSlopes stageSlopes(std::initializer_list<SlopeTerm> terms) {
  StageSlopes k;
  for (const SlopeTerm& term : terms) {
    k.weight[k.count] = term.weight;
    k.slopes[k.count] = valuesOf(*term.slopes);
    ++k.count;
  }
  return k;
}

// w1 k1 + w2 k2 + ... + wN kN, left to right, of value j of the table `table` of the slopes.
template <int N>
inline double slopeSum(const StageSlopes& k, const double* Values<const double>::*table, long j) {
  double sum = k.weight[0] * (k.slopes[0].*table)[j];
  for (int s = 1; s < N; ++s) sum = sum + k.weight[s] * (k.slopes[s].*table)[j];
  return sum;
}

// Calls body.template operator()<N>() with N the number of sets of slopes, so that the stage
// sums unroll.
template <class Body>
void withTermCount(const StageSlopes& k, Body&& body) {
  switch (k.count) {
    case 1: body.template operator()<1>(); break;
    case 2: body.template operator()<2>(); break;
    case 3: body.template operator()<3>(); break;
    case 4: body.template operator()<4>(); break;
    default: body.template operator()<5>(); break;
  }
}

using V = Values<const double>;

template <int N, bool Clipped>
void stageUpdateOf(Values<double> out, Values<const double> y, double factor, const StageSlopes& k, long n) {
  for (long e = 0; e < n; ++e) {
    for (long j = 16 * e; j < 16 * e + 16; ++j) {
      out.C[j] = y.C[j] + factor * slopeSum<N>(k, &V::C, j);
      if (Clipped && !(out.C[j] >= 0.0)) out.C[j] = kStageClip;
    }
    for (long j = 2 * e; j < 2 * e + 2; ++j) out.TE[j] = y.TE[j] + factor * slopeSum<N>(k, &V::TE, j);
    out.INB[e] = y.INB[e] + factor * slopeSum<N>(k, &V::INB, e);
    out.IPB[e] = y.IPB[e] + factor * slopeSum<N>(k, &V::IPB, e);
    if (Clipped && !(out.INB[e] >= 0.0)) out.INB[e] = kStageClip;
    if (Clipped && !(out.IPB[e] >= 0.0)) out.IPB[e] = kStageClip;
  }
}

template <int N>
void errorEstimateOf(Values<double> out, double h, const StageSlopes& k, long n) {
  for (long e = 0; e < n; ++e) {
    for (long j = 16 * e; j < 16 * e + 16; ++j) out.C[j] = h * slopeSum<N>(k, &V::C, j);
    for (long j = 2 * e; j < 2 * e + 2; ++j) out.TE[j] = h * slopeSum<N>(k, &V::TE, j);
    out.INB[e] = h * slopeSum<N>(k, &V::INB, e);
    out.IPB[e] = h * slopeSum<N>(k, &V::IPB, e);
  }
}

}  // namespace

void eulerUpdate(IntegrationState& state, const Derivatives& d, double dt) {
  const long n = elementCount(state);
  if (n == 0) return;
  const Values<double> y = valuesOf(state);
  const Values<const double> dy = valuesOf(d);
  for (long e = 0; e < n; ++e) {
    for (long j = 2 * e; j < 2 * e + 2; ++j) y.TE[j] = y.TE[j] + dy.TE[j] * dt;
    for (long j = 16 * e; j < 16 * e + 16; ++j) {
      y.C[j] = y.C[j] + dy.C[j] * dt;
      if (!(y.C[j] >= 0.0)) y.C[j] = kEulerClip;
    }
    y.INB[e] = y.INB[e] + dt * dy.INB[e];
    y.IPB[e] = y.IPB[e] + dt * dy.IPB[e];
    if (!(y.INB[e] >= 0.0)) y.INB[e] = kEulerClip;
    if (!(y.IPB[e] >= 0.0)) y.IPB[e] = kEulerClip;
  }
}

void stageUpdate(IntegrationState& out, const IntegrationState& y, double factor, std::initializer_list<SlopeTerm> terms,
                 bool clipped) {
  const long n = elementCount(y);
  if (n == 0) return;
  const StageSlopes k = stageSlopes(terms);
  withTermCount(k, [&]<int N>() {
    if (clipped)
      stageUpdateOf<N, true>(valuesOf(out), valuesOf(y), factor, k, n);
    else
      stageUpdateOf<N, false>(valuesOf(out), valuesOf(y), factor, k, n);
  });
}

void errorEstimateUpdate(IntegrationState& errorEstimate, double h, std::initializer_list<SlopeTerm> terms) {
  const long n = elementCount(errorEstimate);
  if (n == 0) return;
  const StageSlopes k = stageSlopes(terms);
  withTermCount(k, [&]<int N>() { errorEstimateOf<N>(valuesOf(errorEstimate), h, k, n); });
}

void errorScales(IntegrationState& errorScale, const IntegrationState& state, const Derivatives& d, double h) {
  const long n = elementCount(state);
  if (n == 0) return;
  const Values<double> scale = valuesOf(errorScale);
  const Values<const double> y = valuesOf(state);
  const Values<const double> dy = valuesOf(d);
  for (long e = 0; e < n; ++e) {
    for (long j = 16 * e; j < 16 * e + 15; ++j)
      scale.C[j] = std::fabs(y.C[j]) + std::fabs(h * dy.C[j]) + kScaleTiny;
    for (long j = 2 * e; j < 2 * e + 2; ++j)
      scale.TE[j] = std::fabs(y.TE[j]) + std::fabs(h * dy.TE[j]) + kScaleTiny;
  }
}

double errorRatio(const IntegrationState& errorEstimate, const IntegrationState& errorScale) {
  const long n = elementCount(errorEstimate);
  double largest = 0.0;
  if (n == 0) return largest / kTolerance;
  const Values<const double> err = valuesOf(errorEstimate);
  const Values<const double> scale = valuesOf(errorScale);
  for (long e = 0; e < n; ++e) {
    for (long j = 16 * e; j < 16 * e + 15; ++j) {
      const double quotient = std::fabs(err.C[j] / scale.C[j]);
      if (quotient > largest) largest = quotient;
    }
    for (long j = 2 * e; j < 2 * e + 2; ++j) {
      const double quotient = std::fabs(err.TE[j] / scale.TE[j]);
      if (quotient > largest) largest = quotient;
    }
  }
  return largest / kTolerance;
}

void copyIntegratedValues(IntegrationState& to, const IntegrationState& from) {
  const long n = elementCount(from);
  if (n == 0) return;
  const Values<const double> source = valuesOf(from);
  const Values<double> target = valuesOf(to);
  std::copy_n(source.C, 16 * n, target.C);
  std::copy_n(source.TE, 2 * n, target.TE);
  std::copy_n(source.INB, n, target.INB);
  std::copy_n(source.IPB, n, target.IPB);
}

void stopStepping(std::string_view text) { throw FatalStop(freeFormatLine({text}), std::string(text)); }

void sizeRk4Work(Rk4Work& work, const InputCounts& counts) {
  // Set-up only: the module arrays that INTEGRATION_ also sizes are not the run's here.
  IntegrationData scratch;
  work.stageState = INTEGRATION_(counts, scratch);
  sizeDerivatives(work.k2, counts);
  sizeDerivatives(work.k3, counts);
  sizeDerivatives(work.k4, counts);
}

void sizeAdaptiveWork(AdaptiveWork& work, const InputCounts& counts) {
  IntegrationData scratch;
  for (IntegrationState* state :
       {&work.stepState, &work.errorScale, &work.trialState, &work.errorEstimate, &work.stageState})
    *state = INTEGRATION_(counts, scratch);
  for (Derivatives* slopes : {&work.k1, &work.k2, &work.k3, &work.k4, &work.k5, &work.k6})
    sizeDerivatives(*slopes, counts);
}

}  // namespace varnok

// =============================================================================================
// Kinetics of one element: algae, nutrients, oxygen, carbon and pathogens.
//
// Every term is a mass flow of the whole element (concentration x m3/d, bottom algae and its
// internal nutrients as amounts per day); the right-hand side divides by the volume (bottom-algae
// area) once all elements are done. Terms are accumulated one after the other in the order of
// the balances, each product formed left to right, so that results are reproducible to the bit.

namespace varnok {

namespace {

inline bool zeroOrderBottomAlgaeGrowth(const RateParams& rates) {
  return rates.botAlgGrowthModel == BottomAlgaeGrowth::ZeroOrder;
}
inline bool sedimentDiagenesisOn(const LightHeatParams& lightHeat) { return lightHeat.sedimentSimulation; }

constexpr double kEuler = 2.718281828459045;             // e, peak of the Steele light curve
constexpr double kFastCbodHalfSaturation = 0.1;          // mg O2/L, fast CBOD feeding denitrification
constexpr double kOxygenGrowthOnNitrate = 138.0;         // mol O2 released per 106 mol C fixed on nitrate
constexpr double kOxygenGrowthOnAmmonium = 107.0;        //   and on ammonium
constexpr double kMilligramsPerGram = 1000.0;            // sediment fluxes g/(m2 d) <-> mg/(m2 d)
constexpr double kHoursPerDay = 24.0;
constexpr double kMgCaCO3PerEquivalent = 50000.0;        // alkalinity eq/L -> mg CaCO3/L

// The least of three limitation factors; an undefined factor makes the result undefined.
double smaller(double a, double b) { return (a < b || std::isnan(a)) ? a : b; }
double min3(double a, double b, double c) { return smaller(smaller(a, b), c); }

// Depth-averaged light limitation of phytoplankton growth; attenuation = exp(-ke H).
double phytoplanktonLightLimitation(LightModel model, double I0, double KL, double ke, double H, double attenuation) {
  if (KL == 0.0) return 1.0;
  const double keH = ke * H;
  switch (model) {
    case LightModel::Smith: {
      const double t = I0 / KL;
      const double u = t * attenuation;
      return std::log((t + std::sqrt(1.0 + t * t)) / (u + std::sqrt(1.0 + u * u))) / keH;
    }
    case LightModel::Steele: {
      const double t = I0 / KL;
      return kEuler * (std::exp(-t * attenuation) - std::exp(-t)) / keH;
    }
    default:
      return std::log((KL + I0) / (KL + I0 * attenuation)) / keH;
  }
}

// Light limitation of bottom-algae growth from the radiation Ib reaching the bottom.
double bottomAlgaeLightLimitation(LightModel model, double Ib, double KL) {
  switch (model) {
    case LightModel::Smith: {
      const double sumOfSquares = Ib * Ib + KL * KL;
      return sumOfSquares == 0.0 ? 1.0 : Ib / std::sqrt(sumOfSquares);
    }
    case LightModel::Steele:
      return KL > 0.0 ? (Ib / KL) * std::exp(1.0 - Ib / KL) : 1.0;
    default:
      return KL + Ib > 0.0 ? Ib / (KL + Ib) : 1.0;
  }
}

// Droop limitation by the cell quota q against the subsistence quota q0.
double quotaLimitation(double q0, double q) { return q > 0.0 ? 1.0 - std::min(std::max(q0 / q, 0.0), 1.0) : 0.0; }

// Uptake of a nutrient by the bottom algae, mg/d: the internal-quota factor held within 0 and 1
// times the external saturation external / saturationDenominator (half-saturation plus the
// external concentration), for the whole element's bottom algae.
double bottomAlgaeUptake(double rhoMax, double kq, double q0, double q, double external,
                         double saturationDenominator, double Ab, double B) {
  const double internal = std::min(std::max(kq / (kq - q0 + q), 0.0), 1.0);
  return rhoMax * internal * external / saturationDenominator * Ab * B;
}

// Fraction of the algal nitrogen demand taken as ammonium, for a preference constant kh.
double ammoniumPreference(double NH4, double NO3, double kh) {
  return NH4 * NO3 / ((kh + NH4) * (kh + NO3)) + kh * NH4 / ((NH4 + NO3) * (kh + NO3));
}

}  // namespace

CorrectedRateEntries correctedRateEntries(const TemperatureCorrectedRates& c, long first, long last) {
  return {c.KHCT.checkedRange(first, last),
          c.KDCST.checkedRange(first, last),
          c.KDCT.checkedRange(first, last),
          c.KGAFT.checkedRange(first, last),
          c.KDEAFT.checkedRange(first, last),
          c.KREAFT.checkedRange(first, last),
          c.KEXAFT.checkedRange(first, last),
          c.KHNT.checkedRange(first, last),
          c.KHPT.checkedRange(first, last),
          c.KNT.checkedRange(first, last),
          c.KDTT.checkedRange(first, last),
          c.KPATHT.checkedRange(first, last),
          c.KIT.checkedRange(first, last),
          c.KAT.checkedRange(first, last),
          c.KGAT.checkedRange(first, last),
          c.KDEAT.checkedRange(first, last),
          c.KREAT.checkedRange(first, last),
          c.VDIT.checkedRange(first, last),
          c.KACT.checkedRange(first, last)};
}

void elementKinetics(long i, const ElementRecord& element, const RateParams& rates, const LightHeatParams& lightHeat,
                     const TemperatureCorrectedRates& corrected, const IntegrationState& state,
                     const ElementKineticsInput& input, double& IAT, double& CSOD, Derivatives& derivatives,
                     IntegrationData& data, std::ostream& console) {
  elementKinetics(i, element, rates, lightHeat, correctedRateEntries(corrected, i, i), 0, state, input, IAT, CSOD,
                  derivatives, data, console);
}

void elementKinetics(long i, const ElementRecord& element, const RateParams& rates, const LightHeatParams& lightHeat,
                     const CorrectedRateEntries& corrected, long at, const IntegrationState& state,
                     const ElementKineticsInput& input, double& IAT, double& CSOD, Derivatives& derivatives,
                     IntegrationData& data, std::ostream& console) {
  const ReachRecord& r = *element.reach;
  // Constituent k of element i is entry k - 1 of its column; the accesses of its first and
  // last rows check the column once for the plain reads and writes below.
  (void)state.C(kBottomAlgae, i);
  (void)derivatives.DC(kBottomAlgae, i);
  const double* c = &state.C(1, i);
  double* dc = &derivatives.DC(1, i);
  const double C2 = c[1], C3 = c[2], C4 = c[3], C5 = c[4];
  const double C6 = c[5], C7 = c[6], C8 = c[7], C9 = c[8];
  const double C10 = c[9], C12 = c[11], C13 = c[12];
  const double C15 = c[14];
  const double Ap = c[10];
  const double B = c[15];
  const double T = state.TE(1, i);
  const double V = element.volume, H = element.depth, Ab = element.bottomAlgaeArea, As = element.sodArea;
  const double J = input.solar;

  // Carbonate fractions: free CO2 (alpha0) and bicarbonate (alpha1) of the inorganic carbon.
  const double h = std::pow(10.0, -input.pH);
  const double D = h * h + input.K1 * h + input.K1 * input.K2;
  const double alpha0 = h * h / D;
  const double alpha1 = input.K1 * h / D;
  const double Cav = (alpha0 + alpha1) * C15;  // inorganic carbon available to algae, mol/L

  IAT = lightHeat.parFraction * J;

  double fCbod = 0.0, fNitr = 0.0, fDenitr = 0.0, fRp = 0.0, fRb = 0.0;
  SETOXYGENINHIBENHANCE(rates, C3, fCbod, fNitr, fDenitr, fRp, fRb);
  const double ke = LIGHTEXTINCTION(lightHeat, C12, C2, Ap);
  const double attenuation = std::exp(-ke * H);  // share of the surface light reaching the bottom

  // Phytoplankton, mg chlorophyll a per day.
  const double N = C7 + C8;
  const double P = C10;
  const double phiN = rates.ksnPhyto + N > 0.0 ? N / (rates.ksnPhyto + N) : 0.0;
  const double phiP = rates.kspPhyto + P > 0.0 ? P / (rates.kspPhyto + P) : 0.0;
  const double phiC = Cav / (rates.kscPhyto + Cav);
  const double phiPhyto = min3(phiN, phiP, phiC);
  const double phiLightPhyto =
      phytoplanktonLightLimitation(rates.phytoLightModel, IAT, rates.kLightPhyto, ke, H, attenuation);

  const double Gp = phiPhyto * phiLightPhyto * corrected.KGAT[at] * V * Ap;
  const double Rp = fRp * corrected.KREAT[at] * V * Ap;
  const double Dp = corrected.KDEAT[at] * V * Ap;
  const double Sp = r.vsPhyto * As * Ap;
  double& dcPhyto = dc[10];
  dcPhyto = dcPhyto + (Gp - Rp - Dp - Sp);  // the net rate of the phytoplankton, added to its transport

  // Bottom algae, g dry weight per day; quotas in mg N (P) per g dry weight.
  const double qN = B > 0.0 ? state.INB(i) / B : rates.rna / rates.rda;
  const double qP = B > 0.0 ? state.IPB(i) / B : rates.rpa / rates.rda;
  const double phiNb = quotaLimitation(rates.q0N, qN);
  const double phiPb = quotaLimitation(rates.q0P, qP);
  const double phiCb = Cav / (rates.kscBotAlg + Cav);
  const double phiBottom = min3(phiNb, phiPb, phiCb);
  const double Ib = IAT * attenuation;
  const double phiLightBottom = bottomAlgaeLightLimitation(rates.botAlgLightModel, Ib, rates.kLightBotAlg);

  const double Gb = zeroOrderBottomAlgaeGrowth(rates)
                        ? phiBottom * phiLightBottom * corrected.KGAFT[at] * Ab
                        : phiBottom * phiLightBottom * corrected.KGAFT[at] * Ab * B * (1.0 - B / rates.botAlgCapacity);
  const double Rb = fRb * corrected.KREAFT[at] * Ab * B;
  const double Eb = corrected.KEXAFT[at] * Ab * B;
  const double Db = corrected.KDEAFT[at] * Ab * B;
  dc[15] = Gb - Rb - Db;  // excretion releases nutrients, not dry weight

  const double nitrogenSaturation = rates.ksnBotAlg + C7 + C8;
  const double phosphorusSaturation = rates.kspBotAlg + C10;
  const double UN = nitrogenSaturation > 0.0 ? bottomAlgaeUptake(rates.rhoMaxN, rates.kqN, rates.q0N, qN, C7 + C8,
                                                                 nitrogenSaturation, Ab, B)
                                             : 0.0;
  const double UP = phosphorusSaturation > 0.0
                        ? bottomAlgaeUptake(rates.rhoMaxP, rates.kqP, rates.q0P, qP, C10, phosphorusSaturation, Ab, B)
                        : 0.0;
  const double NEb = qN * Eb, NDb = qN * Db, PEb = qP * Eb, PDb = qP * Db;
  derivatives.DINB(i) = UN - NEb - NDb;
  derivatives.DIPB(i) = UP - PEb - PDb;

  // Phytoplankton take ammonium only when both forms are present; bottom algae facing
  // ammonium alone take it all.
  const double Pap = C7 * C8 > 0.0 ? ammoniumPreference(C7, C8, rates.khnxPhyto) : 0.0;
  const double Pab = C7 + C8 > 0.0 ? ammoniumPreference(C7, C8, rates.khnxBotAlg) : 0.0;

  // Deposition onto the bottom: organic carbon as O2 equivalents, nitrogen and phosphorus in g/(m2 d).
  const double JPOC = rates.roc * rates.rca * r.vsPhyto * Ap + rates.roc * r.vsDetritus * C12 / rates.rdc;
  const double JPON = (rates.rna * r.vsPhyto * Ap + r.vsOrgN * C6) / kMilligramsPerGram;
  const double JPOP = (rates.rpa * r.vsPhyto * Ap + r.vsOrgP * C9 + r.vsInorgP * C10) / kMilligramsPerGram +
                      r.vsISS * rates.kpi * C2 / (1.0 + rates.kpi * C2) * C10 / kMilligramsPerGram;

  double SOD = 0.0, JNH4 = 0.0, JNO3 = 0.0, JCH4 = 0.0, JPO4 = 0.0;
  if (sedimentDiagenesisOn(lightHeat)) {
    SEDCALCNUMNEW(JPOC, JPON, JPOP, C3, H, T, SOD, JNH4, JNO3, JCH4, JPO4, C7 / kMilligramsPerGram,
                  C8 / kMilligramsPerGram, C10 / kMilligramsPerGram, C5, CSOD, console);
  }

  // Fluxes from the bottom, simulated plus prescribed. The simulated phosphate flux falls as
  // the water holds more oxygen, by k / (k + O2). Where there is no simulated flux to reduce
  // and that factor would be 0 / 0 (k = 0 in water without oxygen), only the prescribed flux
  // is left.
  const double k = rates.sedPO2Const;
  const double sodPr = SOD + r.prescribedSod;
  const double jnh4Pr = r.prescribedNh4Flux + kMilligramsPerGram * JNH4;
  const double jno3Pr = kMilligramsPerGram * JNO3;
  const double jch4Pr = JCH4 + r.prescribedCh4Flux;
  const double reducibleSrp = kMilligramsPerGram * JPO4 * k;  // mg P/(m2 d) times the oxygen constant
  const double oxygenTerm = k + C3;
  const double jsrpPr = (reducibleSrp == 0.0 && oxygenTerm == 0.0) ? r.prescribedSrpFlux
                                                                   : r.prescribedSrpFlux + reducibleSrp / oxygenTerm;
  data.SODPR(i) = sodPr;
  data.JNH4PR(i) = jnh4Pr;
  data.JNO3PR(i) = jno3Pr;
  data.JCH4PR(i) = jch4Pr;
  data.JSRPPR(i) = jsrpPr;

  // Process rates of the water column.
  const double Dd = corrected.KDTT[at] * V * C12;
  const double Sd = r.vsDetritus * As * C12;
  const double Hn = corrected.KHNT[at] * V * C6;
  const double Sn = r.vsOrgN * As * C6;
  const double Nit = fNitr * corrected.KNT[at] * V * C7;
  const double Den = C5 / (kFastCbodHalfSaturation + C5) * fDenitr * corrected.KIT[at] * V * C8;
  const double Hp = corrected.KHPT[at] * V * C9;
  const double Sop = r.vsOrgP * As * C9;
  const double Hc = corrected.KHCT[at] * V * C4;
  const double Os = fCbod * corrected.KDCST[at] * V * C4;
  const double Of = fCbod * corrected.KDCT[at] * V * C5;

  double& dcDetritus = dc[11];
  dcDetritus = dcDetritus - Dd - Sd + rates.rda * Dp + Db;

  double& dcOrgN = dc[5];
  dcOrgN = dcOrgN + rates.rna * Dp + NDb - Hn - Sn;

  double& dcNH4 = dc[6];
  dcNH4 = dcNH4 + Hn - Nit + rates.rna * Rp - Pap * rates.rna * Gp - Pab * UN + jnh4Pr * As + NEb;

  double& dcNO3 = dc[7];
  dcNO3 = dcNO3 + Nit - Den - (1.0 - Pap) * rates.rna * Gp - (1.0 - Pab) * UN + jno3Pr * As -
          corrected.VDIT[at] * As * C8;

  double& dcOrgP = dc[8];
  dcOrgP = dcOrgP + rates.rpa * Dp + PDb - Hp - Sop;

  double& dcInorgP = dc[9];
  dcInorgP = dcInorgP + Hp + rates.rpa * Rp - rates.rpa * Gp - UP + jsrpPr * As - r.vsInorgP * As * C10 +
             PEb - r.vsISS * As * rates.kpi * C2 / (1.0 + rates.kpi * C2) * C10;

  const double carbonOxygen = rates.roc / rates.rdc;  // g O2 per g dry weight
  double& dcSlowCbod = dc[3];
  dcSlowCbod = dcSlowCbod + carbonOxygen * Dd * (1.0 - r.ffast) - Hc - Os;

  double& dcFastCbod = dc[4];
  dcFastCbod = dcFastCbod + carbonOxygen * Dd * r.ffast + Hc - Of + jch4Pr * As - rates.cbodDenitr * Den;

  double& dcISS = dc[1];
  dcISS = dcISS - r.vsISS * As * C2;

  double& dcOxygen = dc[2];
  dcOxygen = dcOxygen + corrected.KAT[at] * V * (input.oxygenSaturation - C3) - Os - Of - rates.ron * Nit -
             rates.roa * Rp + rates.roa * Gp * Pap +
             rates.roa * Gp * (1.0 - Pap) * kOxygenGrowthOnNitrate / kOxygenGrowthOnAmmonium - carbonOxygen * Rb +
             carbonOxygen * Gb * Pab + carbonOxygen * Gb * (1.0 - Pab) * kOxygenGrowthOnNitrate / kOxygenGrowthOnAmmonium -
             sodPr * As;

  double& dcAlkalinity = dc[13];
  dcAlkalinity = dcAlkalinity - rates.alkPhytoNH4 * Gp * Pap * kMgCaCO3PerEquivalent +
                 rates.alkPhytoNO3 * Gp * (1.0 - Pap) * kMgCaCO3PerEquivalent +
                 rates.alkPhytoNH4 * Rp * kMgCaCO3PerEquivalent - rates.alkP * UP * kMgCaCO3PerEquivalent -
                 rates.alkN * UN * Pab * kMgCaCO3PerEquivalent + rates.alkN * UN * (1.0 - Pab) * kMgCaCO3PerEquivalent -
                 rates.alkNitr * Nit * kMgCaCO3PerEquivalent + rates.alkDenitr * Den * kMgCaCO3PerEquivalent +
                 rates.alkN * Hn * kMgCaCO3PerEquivalent + rates.alkP * Hp * kMgCaCO3PerEquivalent;

  double& dcInorgC = dc[14];
  dcInorgC = dcInorgC - rates.ticPhyto * Gp + rates.ticPhyto * Rp + rates.ticCbod * Of + rates.ticCbod * Os -
             rates.ticBotAlg * Gb + rates.ticBotAlg * Rb + rates.ticCbod * CSOD * As +
             corrected.KACT[at] * V * (input.KH * rates.pCO2 - alpha0 * C15);

  // Pathogens: decay, light mortality from the hourly surface radiation averaged over the depth,
  // and settling.
  const double lightMortality = rates.pathLightEff * (J / kHoursPerDay) * (1.0 - attenuation) / (ke * H);
  double& dcPathogen = dc[12];
  dcPathogen = dcPathogen - (corrected.KPATHT[at] + lightMortality) * V * C13 - rates.vsPathogen * As * C13;
}

}  // namespace varnok

// =============================================================================================
// Sediment diagenesis under one element: a steady two-layer bed (aerobic surface layer 1,
// anaerobic layer 2 of 0.1 m) in equilibrium with the current deposition. Nothing is carried
// from one call to the next.

namespace varnok {
namespace {

constexpr std::string_view kSodIterationsExceeded = "SOD iterations exceeded!";

// Pass of the oxygen-demand iteration at which a demand that has not met the 0.1 % test is
// reported and kept, so that a run never hangs in the bed model.
constexpr int kSodPassLimit = 500;

// Three reactivity classes of the settled organic matter: fractions of the deposition, diagenesis
// rates at 20 C (1/d; class 3 is inert and only buried) and their temperature coefficients.
constexpr double FPOC[3] = {0.65, 0.2, 1.0 - 0.65 - 0.2};
constexpr double FPON[3] = {0.65, 0.25, 1.0 - 0.65 - 0.25};
constexpr double FPOP[3] = {0.65, 0.2, 1.0 - 0.65 - 0.2};
constexpr double KDIAPOC[3] = {0.035, 0.0018, 0.0};
constexpr double KDIAPON[3] = {0.035, 0.0018, 0.0};
constexpr double KDIAPOP[3] = {0.035, 0.0018, 0.0};
constexpr double THTAPOC[3] = {1.1, 1.15, 1.17};
constexpr double THTAPON[3] = {1.1, 1.15, 1.17};
constexpr double THTAPOP[3] = {1.1, 1.15, 1.17};
static_assert(THTAPON[0] == THTAPOC[0] && THTAPON[1] == THTAPOC[1] && THTAPON[2] == THTAPOC[2] &&
              THTAPOP[0] == THTAPOC[0] && THTAPOP[1] == THTAPOC[1] && THTAPOP[2] == THTAPOC[2]);

constexpr double kLayer2Thickness = 0.1;                       // m
constexpr double kLayer2Burial = 0.00005;                      // 1/d, loss of organic matter from layer 2
constexpr double w2 = 5e-06;                                   // m/d, burial velocity of the dissolved substances
constexpr double fdN = 2.0 / 3.0;                              // dissolved fraction of ammonium in both layers
constexpr double kNitrificationKappa2 = 0.017161000000000003;  // 0.131^2, (m/d)^2 at 20 C
constexpr double kNitrificationNh4HalfSaturation = 0.728;      // mg N/L
constexpr double kNitrificationO2HalfSaturation = 0.74;        // mg O2/L
constexpr double kO2PerNitrified = 4.571428571428571;          // g O2 per g N nitrified
constexpr double kO2PerDenitrified = 2.8571428571428568;       // g O2 equivalents per g N denitrified
constexpr double kDenitrificationKappa1Squared = 0.1 * 0.1;    // (m/d)^2 at 20 C, layer 1
constexpr double kDenitrificationKappa2 = 0.25;                // m/d at 20 C, layer 2
constexpr double kMethaneKappa2 = 0.7 * 0.7;                   // (m/d)^2 at 20 C
// Layer 2 holds phosphate with partition coefficient 20: dissolved 1/11 = 1/(1 + 0.5 x 20).
constexpr double kPhosphateLayer2Particulate = 10.0 / 11.0;

// The smaller of two values; a NaN in either comes through instead of being hidden.
double minOrNaN(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return a + b;
  return b < a ? b : a;
}

}  // namespace

void SEDCALCNUMNEW(double JPOC, double JPON, double JPOP, double O20, double H, double T, double& SOD, double& JNH4,
                   double& JNO3, double& JCH4, double& JPO4, double NH40, double NO30, double PO40, double CH40,
                   double& CSOD, std::ostream& console) {
  const double dT = T - 20.0;

  // The three classes share their temperature coefficients across carbon, nitrogen and
  // phosphorus, so each class power is taken once.
  double thetaPower[3];
  for (int j = 0; j < 3; ++j) thetaPower[j] = std::pow(THTAPOC[j], dT);

  // Deposition by class, then the steady layer-2 concentration of each class, g/m3.
  double JPOCj[3], JPONj[3], JPOPj[3];
  double POC2[3], PON2[3], POP2[3];
  for (int j = 0; j < 3; ++j) {
    JPOCj[j] = JPOC * FPOC[j];
    JPONj[j] = JPON * FPON[j];
    JPOPj[j] = JPOP * FPOP[j];
  }
  for (int j = 0; j < 3; ++j) {
    POC2[j] = (JPOCj[j] / kLayer2Thickness) / (KDIAPOC[j] * thetaPower[j] + kLayer2Burial);
    PON2[j] = (JPONj[j] / kLayer2Thickness) / (KDIAPON[j] * thetaPower[j] + kLayer2Burial);
    POP2[j] = (JPOPj[j] / kLayer2Thickness) / (KDIAPOP[j] * thetaPower[j] + kLayer2Burial);
  }

  // Diagenesis fluxes: carbon as oxygen equivalents g O2/(m2 d), nitrogen g N, phosphorus g P.
  double JC = 0.0, JN = 0.0, JP = 0.0;
  for (int j = 0; j < 3; ++j) {
    JC = JC + KDIAPOC[j] * thetaPower[j] * POC2[j] * kLayer2Thickness;
    JN = JN + KDIAPON[j] * thetaPower[j] * PON2[j] * kLayer2Thickness;
    JP = JP + KDIAPOP[j] * thetaPower[j] * POP2[j] * kLayer2Thickness;
  }

  const double w12 = 0.00012 * std::pow(1.117, dT) / 0.05;  // particle mixing, m/d
  const double power108 = std::pow(1.08, dT);
  const double KL12 = 0.001 * power108 / 0.05;  // diffusion between the layers, m/d
  const double SOD0 = 1.714 * JN + JC;
  const double CH4sat = 100.0 * (1.0 + H / 10.0) * std::pow(1.024, 20.0 - T);  // g O2/m3

  // No oxygen (or oxygen not a number), or nothing settling: the bed passes its diagenesis on.
  if (!(O20 >= 0.001) || JC + JN <= singlePrecision(0.0001f)) {
    SOD = 0.0;
    JNH4 = JN;
    JNO3 = 0.0;
    JCH4 = minOrNaN(std::sqrt(2.0 * KL12 * CH4sat * JC), JC);
    JPO4 = JP;
    CSOD = 0.0;
    return;
  }

  const double nitrificationKappa2 = kNitrificationKappa2 * std::pow(1.123, dT);
  const double denitrificationKappa1Squared = kDenitrificationKappa1Squared * power108;
  const double kappa2 = kDenitrificationKappa2 * power108;
  const double methaneKappa2 = kMethaneKappa2 * std::pow(1.079, dT / 2.0);

  // Damped fixed point on the demand: the surface mass-transfer velocity s = SOD / O20 sets the
  // layer-1 reactions, whose oxygen uptake is the new demand.
  double SODold = SOD0;
  double s = 0.0;
  double NH41 = 0.0, NO31 = 0.0, CH41 = 0.0;
  double csod = 0.0, SODnew = 0.0;
  for (int n = 1;; ++n) {
    s = SODold / O20;
    const double NIT = nitrificationKappa2 / s * kNitrificationNh4HalfSaturation /
                       (kNitrificationNh4HalfSaturation + NH41) * O20 / (kNitrificationO2HalfSaturation + O20);

    double NH4T1 = 0.0, NH4T2 = 0.0;  // total ammonium of layers 1 and 2
    LIN_SYS(-fdN * KL12 - w2 - fdN * NIT - fdN * s - (1.0 - fdN) * w12, fdN * KL12 + (1.0 - fdN) * w12,
            fdN * KL12 + w2 + (1.0 - fdN) * w12, -fdN * KL12 - w2 - (1.0 - fdN) * w12, -s * NH40, -JN, NH4T1, NH4T2);
    NH41 = fdN * NH4T1;
    const double NSOD = kO2PerNitrified * NIT * NH41;

    const double kappa1s = denitrificationKappa1Squared / s;
    double NO32 = 0.0;
    LIN_SYS(-KL12 - w2 - kappa1s - s, KL12, KL12 + w2, -KL12 - w2 - kappa2, -s * NO30 - NIT * NH41, 0.0, NO31, NO32);
    const double D1 = kappa1s * NO31;
    const double D2 = kappa2 * NO32;

    // Carbon left for methane after denitrification has used its share.
    double JCc = JC - (kO2PerDenitrified * D1 + kO2PerDenitrified * D2);
    if (!(JCc >= 0.0)) JCc = 0.0;
    const double CSODmax = minOrNaN(std::sqrt(2.0 * KL12 * CH4sat * JCc), JCc);

    const double kc = methaneKappa2 / s;
    CH41 = (CH40 * s + CSODmax) / (s + kc);
    csod = kc * CH41;

    SODnew = (SODold + NSOD + csod) / 2.0;
    // An undefined test result (NaN) ends the iteration like a met test.
    if (!(std::fabs(SODnew - SODold) / SODnew * 100.0 > 0.1)) break;
    if (n >= kSodPassLimit) {
      console << freeFormatLine({kSodIterationsExceeded}) << "\n";
      break;
    }
    SODold = SODnew;
  }
  SOD = SODnew;
  CSOD = csod;

  // Phosphate with the transfer velocity of the last pass; sorption in layer 1 rises with oxygen.
  const double pi1 = O20 <= 2.0 ? 20.0 * std::pow(20.0, O20 / 2.0) : 400.0;
  const double fd1 = 1.0 / (1.0 + 0.5 * pi1);
  double PO4T1 = 0.0, PO4T2 = 0.0;
  LIN_SYS(-fd1 * KL12 - w2 - fd1 * s - (1.0 - fd1) * w12, KL12 / 11.0 + kPhosphateLayer2Particulate * w12,
          fd1 * KL12 + w2 + (1.0 - fd1) * w12, -KL12 / 11.0 - w2 - kPhosphateLayer2Particulate * w12, -s * PO40, -JP,
          PO4T1, PO4T2);
  const double PO41 = fd1 * PO4T1;

  JNH4 = s * (NH41 - NH40);
  JPO4 = s * (PO41 - PO40);
  JNO3 = s * (NO31 - NO30);
  JCH4 = s * (CH41 - CH40);
}

void LIN_SYS(double a11, double a12, double a21, double a22, double b1, double b2, double& x1, double& x2) {
  const double d = a11 * a22 - a12 * a21;
  x1 = (b1 * a22 - a12 * b2) / d;
  x2 = (a11 * b2 - a21 * b1) / d;
}

}  // namespace varnok

// =============================================================================================
// Recorder of the recorded day: statistics and diurnal series of the last simulated day.

namespace varnok {
namespace {

// Bracket of the CO2-saturation pH search.
constexpr double kSaturationPhLow = 4.0;
constexpr double kSaturationPhHigh = 12.0;

// Total nitrogen and total phosphorus of the water in column col of c (ugN/L, ugP/L).
double totalNitrogen(const Array2<double>& c, long col, const RateParams& rates) {
  return c(6, col) + c(7, col) + c(8, col) + rates.rna * c(11, col);
}
double totalPhosphorus(const Array2<double>& c, long col, const RateParams& rates) {
  return c(9, col) + c(10, col) + rates.rpa * c(11, col);
}

// pH at which a water of this alkalinity holds the free CO2 of the atmosphere.
double saturationPh(double T, double alk, double cond, const RateParams& rates) {
  double K1 = 0.0, K2 = 0.0, Kw = 0.0, KH = 0.0;
  CHEMRATES(T, K1, K2, Kw, KH, cond);
  double pHs = 0.0;
  MODFP2(kSaturationPhLow, kSaturationPhHigh, pHs, KH * rates.pCO2, T, alk, cond);
  return pHs;
}

// A NaN replaces the minimum; an equal value leaves it.
void updateMinimum(double& minimum, double v) {
  if (!(v >= minimum)) minimum = v;
}
// Only a greater value replaces the maximum; an equal value or a NaN leaves it.
void updateMaximum(double& maximum, double v) {
  if (v > maximum) maximum = v;
}
void updateMinMax(double& minimum, double& maximum, double v) {
  updateMinimum(minimum, v);
  updateMaximum(maximum, v);
}

// The statistics of one kind of water, the elements or the headwaters, one column each.
struct WaterStatistics {
  Array1<double>&TMN, &TMX, &TAV, &OSAV, &PHSAV;
  Array2<double>&CMN, &CMX, &CAV;
  Array1<double>&PHMN, &PHMX, &PHAV, &NH3MN, &NH3MX, &NH3AV, &TPMN, &TPMX, &TPAV, &TNMN, &TNMX, &TNAV;
};
WaterStatistics elementStatistics(OutData& o) {
  return {o.TEMN,  o.TEMX,  o.TEAV,  o.OSAV,  o.PHSAV, o.CMN,  o.CMX,  o.CAV,  o.PHMN, o.PHMX, o.PHAV,
          o.NH3MN, o.NH3MX, o.NH3AV, o.TPMN,  o.TPMX,  o.TPAV, o.TNMN, o.TNMX, o.TNAV};
}
WaterStatistics headwaterStatistics(OutData& o) {
  return {o.TEHWMN,  o.TEHWMX,  o.TEHWAV,  o.OSHWAV, o.PHHWSAV, o.CHWMN,  o.CHWMX,  o.CHWAV,  o.PHHWMN, o.PHHWMX,
          o.PHHWAV,  o.NH3HWMN, o.NH3HWMX, o.NH3HWAV, o.TPHWMN, o.TPHWMX, o.TPHWAV, o.TNHWMN, o.TNHWMX, o.TNHWAV};
}

// The start of the day: extremes take the values, integrals start at 0 (CAV keeps the zeros of
// the record's construction).
void startStatistics(WaterStatistics& s, long col, double T, const Array2<double>& C, double pH,
                     const RateParams& rates) {
  s.TMN(col) = s.TMX(col) = T;
  s.TAV(col) = 0.0;
  s.OSAV(col) = 0.0;
  s.PHSAV(col) = 0.0;
  for (long k = 1; k <= 16; ++k) s.CMN(k, col) = s.CMX(k, col) = C(k, col);
  s.PHAV(col) = 0.0;
  s.PHMN(col) = s.PHMX(col) = pH;
  s.NH3AV(col) = 0.0;
  s.NH3MN(col) = s.NH3MX(col) = unionisedAmmonia(C(7, col), pH, T);
  s.TPAV(col) = 0.0;
  s.TPMN(col) = s.TPMX(col) = totalPhosphorus(C, col, rates);
  s.TNAV(col) = 0.0;
  s.TNMN(col) = s.TNMX(col) = totalNitrogen(C, col, rates);
}

// One step of length h: the values after the step enter the extremes and, weighted by h, the
// integrals.
void recordStatistics(WaterStatistics& s, long col, double T, double OS, double pHs, const Array2<double>& C,
                      double pH, double h, const RateParams& rates) {
  updateMinMax(s.TMN(col), s.TMX(col), T);
  s.TAV(col) += T * h;
  s.OSAV(col) += OS * h;
  s.PHSAV(col) += pHs * h;
  for (long k = 1; k <= 16; ++k) {
    updateMinMax(s.CMN(k, col), s.CMX(k, col), C(k, col));
    s.CAV(k, col) += C(k, col) * h;
  }
  updateMinMax(s.PHMN(col), s.PHMX(col), pH);
  s.PHAV(col) += pH * h;
  const double NH3 = unionisedAmmonia(C(7, col), pH, T);
  updateMinMax(s.NH3MN(col), s.NH3MX(col), NH3);
  s.NH3AV(col) += NH3 * h;
  const double TP = totalPhosphorus(C, col, rates);
  s.TPAV(col) += TP * h;
  updateMinMax(s.TPMN(col), s.TPMX(col), TP);
  const double TN = totalNitrogen(C, col, rates);
  s.TNAV(col) += TN * h;
  updateMinMax(s.TNMN(col), s.TNMX(col), TN);
}

// The series holds the start of the day and every recorded step. The adaptive method may take
// more steps than stepsPerDay; the series then doubles its room, keeping what it holds.
void makeRoomForStep(OutData& outData, long step) {
  if (step <= outData.TDY.upper()) return;
  long upper = outData.TDY.upper();
  while (upper < step) upper = 2 * (upper + 1) - 1;
  allocateOrStop(kOutDataAllocationStop, [&] {
    outData.TDY.extendUpper(upper, 0.0);
    outData.PHPR.extendColumns(upper, 0.0);
    outData.NINBPR.extendColumns(upper, 0.0);
    outData.NIPBPR.extendColumns(upper, 0.0);
    outData.CPR.extendLayers(upper, 0.0);
    outData.TEPR.extendLayers(upper, 0.0);
  });
}

// Series point `step` of every element. Without bottom algae (constituent 16 not above 0) the
// quotas are the stoichiometric ones the kinetics use.
void storeSeriesPoint(const IntegrationState& state, OutData& outData, long step, const RateParams& rates,
                      const InputCounts& counts, const RecorderWork& work) {
  for (long i = 1; i <= counts.nElem; ++i) {
    outData.TEPR(1, i, step) = state.TE(1, i);
    outData.TEPR(2, i, step) = state.TE(2, i);
    for (long k = 1; k <= 16; ++k) outData.CPR(k, i, step) = state.C(k, i);
    outData.PHPR(i, step) = work.PHSS(i);
  }
  for (long i = 1; i <= counts.nElem; ++i) {
    const double algae = state.C(16, i);
    outData.NINBPR(i, step) = algae > 0.0 ? state.INB(i) / algae : rates.rna / rates.rda;
    outData.NIPBPR(i, step) = algae > 0.0 ? state.IPB(i) / algae : rates.rpa / rates.rda;
  }
}

}  // namespace

void SAVE_INIT_STEP(const IntegrationState& state, OutData& outData, double dt, const SystemParams& systemParams,
                    const RateParams& rates, const IntegrationData& data, const InputCounts& counts,
                    RecorderWork& work) {
  (void)dt;
  outData.TDY(0) = 0.0;
  const Array2<double>& C = state.C;
  WaterStatistics elements = elementStatistics(outData);
  for (long i = 1; i <= counts.nElem; ++i) {
    const double T = state.TE(1, i);
    const double pH = solvedPh(systemParams.phMethod, C(15, i), T, C(14, i), C(1, i));
    work.PHSS(i) = pH;
    startStatistics(elements, i, T, C, pH, rates);
  }
  WaterStatistics headwaters = headwaterStatistics(outData);
  for (long j = 1; j <= counts.nHw; ++j) startStatistics(headwaters, j, state.TEHW(j), state.CHW, data.PHHW(j), rates);
  outData.NSTEPS = 0;
  storeSeriesPoint(state, outData, 0, rates, counts, work);
}

void SAVE_A_STEP(const IntegrationState& state, OutData& outData, double h, const SystemParams& systemParams,
                 const RateParams& rates, const IntegrationData& data, const InputCounts& counts, RecorderWork& work) {
  // Element by element the CO2-saturation pH is solved before the pH; the saturation pH of the
  // headwaters follows. Both can stop the run (the saturation search after too many
  // iterations, the pH bisection on bad guesses), and this order decides which stop a run that
  // meets both ends in.
  const Array2<double>& C = state.C;
  WaterStatistics elements = elementStatistics(outData);
  for (long i = 1; i <= counts.nElem; ++i) {
    const double T = state.TE(1, i);
    const double pHs = saturationPh(T, C(14, i), C(1, i), rates);
    const double pH = solvedPh(systemParams.phMethod, C(15, i), T, C(14, i), C(1, i));
    work.PHSS(i) = pH;
    recordStatistics(elements, i, T, data.OS(i), pHs, C, pH, h, rates);
  }
  const Array2<double>& CHW = state.CHW;
  WaterStatistics headwaters = headwaterStatistics(outData);
  for (long j = 1; j <= counts.nHw; ++j) {
    const double T = state.TEHW(j);
    const double pHs = saturationPh(T, CHW(14, j), CHW(1, j), rates);
    recordStatistics(headwaters, j, T, data.OSHW(j), pHs, CHW, data.PHHW(j), h, rates);
  }
  outData.NSTEPS = static_cast<int16>(outData.NSTEPS + 1);
  const long step = outData.NSTEPS;
  makeRoomForStep(outData, step);
  outData.TDY(step) = outData.TDY(step - 1) + h;
  storeSeriesPoint(state, outData, step, rates, counts, work);
}

}  // namespace varnok
