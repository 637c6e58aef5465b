// Recorder of the recorded day: statistics and diurnal series of the last simulated day.
#include <cmath>

#include "modules/mdlintegral.hpp"
#include "phsolve.hpp"

namespace varnok {
namespace {

// Ammonium-ammonia equilibrium: pKa = 0.09018 + 2729.92 / (T + 273.15), T in C.
constexpr double kAmmoniaPkaConstant = 0.09018;
constexpr double kAmmoniaPkaSlope = 2729.92;
constexpr double kKelvinOffset = 273.15;
// Bracket of the CO2-saturation pH search.
constexpr double kSaturationPhLow = 4.0;
constexpr double kSaturationPhHigh = 12.0;

// The pH method of the run: "Newton-Raphson" selects the Newton solver, any other text bisection.
bool usesNewtonRaphson(const SystemParams& systemParams) { return systemParams.phMethod.equalsOption("Newton-Raphson"); }

// pH of a water from its inorganic carbon, alkalinity and conductivity.
double solvedPh(bool newton, double cT, double T, double alk, double cond) {
  double pH = 0.0;
  if (newton) PHSOLNEWTON(pH, cT, T, alk, cond);
  else PHSOLBISECT(pH, cT, T, alk, cond);
  return pH;
}

// Un-ionised ammonia, ugN/L, of ammonium nitrogen NH4 (ugN/L) at pH and temperature T (C).
double unionisedAmmonia(double NH4, double pH, double T) {
  const double Ka = std::pow(10.0, -kAmmoniaPkaConstant - kAmmoniaPkaSlope / (T + kKelvinOffset));
  return NH4 / (std::pow(10.0, -pH) / Ka + 1);
}

// Total nitrogen and total phosphorus of a water with constituent column c (ugN/L, ugP/L).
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

// The series holds the start of the day and every recorded step. The adaptive method may take
// more steps than stepsPerDay; the series then doubles its room, keeping what it holds.
void makeRoomForStep(OutData& outData, long step) {
  if (step <= outData.TDY.upper()) return;
  long upper = outData.TDY.upper();
  while (upper < step) upper = 2 * (upper + 1) - 1;
  outData.TDY.extendUpper(upper, 0.0);
  outData.PHPR.extendColumns(upper, 0.0);
  outData.NINBPR.extendColumns(upper, 0.0);
  outData.NIPBPR.extendColumns(upper, 0.0);
  outData.CPR.extendLayers(upper, 0.0);
  outData.TEPR.extendLayers(upper, 0.0);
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
  const bool newton = usesNewtonRaphson(systemParams);
  const Array2<double>& C = state.C;
  outData.TDY(0) = 0.0;
  for (long i = 1; i <= counts.nElem; ++i) {
    const double T = state.TE(1, i);
    outData.TEMN(i) = outData.TEMX(i) = T;
    outData.TEAV(i) = 0.0;
    outData.OSAV(i) = 0.0;
    outData.PHSAV(i) = 0.0;
    for (long k = 1; k <= 16; ++k) outData.CMN(k, i) = outData.CMX(k, i) = C(k, i);
    const double pH = solvedPh(newton, C(15, i), T, C(14, i), C(1, i));
    outData.PHAV(i) = 0.0;
    outData.PHMN(i) = outData.PHMX(i) = pH;
    work.PHSS(i) = pH;
    outData.NH3AV(i) = 0.0;
    outData.NH3MN(i) = outData.NH3MX(i) = unionisedAmmonia(C(7, i), pH, T);
    outData.TPAV(i) = 0.0;
    outData.TPMN(i) = outData.TPMX(i) = totalPhosphorus(C, i, rates);
    outData.TNAV(i) = 0.0;
    outData.TNMN(i) = outData.TNMX(i) = totalNitrogen(C, i, rates);
  }
  const Array2<double>& CHW = state.CHW;
  for (long j = 1; j <= counts.nHw; ++j) {
    const double T = state.TEHW(j);
    outData.TEHWMN(j) = outData.TEHWMX(j) = T;
    outData.TEHWAV(j) = 0.0;
    outData.OSHWAV(j) = 0.0;
    outData.PHHWSAV(j) = 0.0;
    for (long k = 1; k <= 16; ++k) outData.CHWMN(k, j) = outData.CHWMX(k, j) = CHW(k, j);
    const double pH = data.PHHW(j);
    outData.PHHWAV(j) = 0.0;
    outData.PHHWMN(j) = outData.PHHWMX(j) = pH;
    outData.NH3HWAV(j) = 0.0;
    outData.NH3HWMN(j) = outData.NH3HWMX(j) = unionisedAmmonia(CHW(7, j), pH, T);
    outData.TPHWAV(j) = 0.0;
    outData.TPHWMN(j) = outData.TPHWMX(j) = totalPhosphorus(CHW, j, rates);
    outData.TNHWAV(j) = 0.0;
    outData.TNHWMN(j) = outData.TNHWMX(j) = totalNitrogen(CHW, j, rates);
  }
  outData.NSTEPS = 0;
  storeSeriesPoint(state, outData, 0, rates, counts, work);
}

void SAVE_A_STEP(const IntegrationState& state, OutData& outData, double h, const SystemParams& systemParams,
                 const RateParams& rates, const IntegrationData& data, const InputCounts& counts, RecorderWork& work) {
  const bool newton = usesNewtonRaphson(systemParams);
  const Array2<double>& C = state.C;
  for (long i = 1; i <= counts.nElem; ++i) {
    const double T = state.TE(1, i);
    updateMinMax(outData.TEMN(i), outData.TEMX(i), T);
    outData.TEAV(i) += T * h;
    outData.OSAV(i) += data.OS(i) * h;
    outData.PHSAV(i) += saturationPh(T, C(14, i), C(1, i), rates) * h;
    for (long k = 1; k <= 16; ++k) {
      updateMinMax(outData.CMN(k, i), outData.CMX(k, i), C(k, i));
      outData.CAV(k, i) += C(k, i) * h;
    }
    const double pH = solvedPh(newton, C(15, i), T, C(14, i), C(1, i));
    work.PHSS(i) = pH;
    updateMinMax(outData.PHMN(i), outData.PHMX(i), pH);
    outData.PHAV(i) += pH * h;
    const double NH3 = unionisedAmmonia(C(7, i), pH, T);
    updateMinMax(outData.NH3MN(i), outData.NH3MX(i), NH3);
    outData.NH3AV(i) += NH3 * h;
    const double TP = totalPhosphorus(C, i, rates);
    outData.TPAV(i) += TP * h;
    updateMinMax(outData.TPMN(i), outData.TPMX(i), TP);
    const double TN = totalNitrogen(C, i, rates);
    outData.TNAV(i) += TN * h;
    updateMinMax(outData.TNMN(i), outData.TNMX(i), TN);
  }
  const Array2<double>& CHW = state.CHW;
  for (long j = 1; j <= counts.nHw; ++j) {
    const double T = state.TEHW(j);
    updateMinMax(outData.TEHWMN(j), outData.TEHWMX(j), T);
    outData.TEHWAV(j) += T * h;
    outData.OSHWAV(j) += data.OSHW(j) * h;
    outData.PHHWSAV(j) += saturationPh(T, CHW(14, j), CHW(1, j), rates) * h;
    for (long k = 1; k <= 16; ++k) {
      updateMinMax(outData.CHWMN(k, j), outData.CHWMX(k, j), CHW(k, j));
      outData.CHWAV(k, j) += CHW(k, j) * h;
    }
    const double pH = data.PHHW(j);
    updateMinMax(outData.PHHWMN(j), outData.PHHWMX(j), pH);
    outData.PHHWAV(j) += pH * h;
    const double NH3 = unionisedAmmonia(CHW(7, j), pH, T);
    updateMinMax(outData.NH3HWMN(j), outData.NH3HWMX(j), NH3);
    outData.NH3HWAV(j) += NH3 * h;
    const double TP = totalPhosphorus(CHW, j, rates);
    outData.TPHWAV(j) += TP * h;
    updateMinMax(outData.TPHWMN(j), outData.TPHWMX(j), TP);
    const double TN = totalNitrogen(CHW, j, rates);
    outData.TNHWAV(j) += TN * h;
    updateMinMax(outData.TNHWMN(j), outData.TNHWMX(j), TN);
  }
  outData.NSTEPS = static_cast<int16>(outData.NSTEPS + 1);
  const long step = outData.NSTEPS;
  makeRoomForStep(outData, step);
  outData.TDY(step) = outData.TDY(step - 1) + h;
  storeSeriesPoint(state, outData, step, rates, counts, work);
}

}  // namespace varnok
