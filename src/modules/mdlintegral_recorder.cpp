// Recorder of the recorded day: statistics and diurnal series of the last simulated day.
#include "modules/mdlintegral.hpp"
#include "phsolve.hpp"
#include "runtime/diagnostics.hpp"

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
  // The CO2-saturation pH is solved before the pH, element by element, then headwater by
  // headwater, so a search that fails stops the run at the same place as the step order says.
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
