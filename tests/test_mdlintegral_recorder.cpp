// Recorder of the recorded day: the minimum, maximum and integral rules, the derived pH,
// ammonia, total nitrogen and phosphorus, CO2-saturation pH, bottom-algae quotas and the
// diurnal series, on states built in code.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "modules/mdlIntegralData.hpp"
#include "modules/mdlintegral.hpp"
#include "modules/mdloutput.hpp"
#include "allocation_failure.hpp"
#include "phsolve.hpp"

namespace varnok {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Two elements and one headwater, each a water of pH 7 with 100 mgCaCO3/L alkalinity at
// 20 C; a time step of 1/32 day.
struct Recorder {
  InputCounts counts;
  IntegrationData data;
  IntegrationState state;
  OutData out;
  SystemParams systemParams;
  RateParams rates;
  RecorderWork work;

  Recorder() {
    counts.nElem = 2;
    counts.nHw = 1;
    INITINTEGRATION(counts, data);
    state = INTEGRATION_(counts, data);
    out = OUTDATA_(32, counts);
    work.PHSS.resize(1, counts.nElem);
    rates.rna = 7.2;
    rates.rpa = 1.0;
    rates.rda = 100.0;
    rates.pCO2 = 347e-6;
    const double cT = CT(7.0, 100.0, 20.0, 0.0);
    for (long i = 1; i <= counts.nElem; ++i) {
      state.TE(1, i) = 20.0;
      state.TE(2, i) = 18.0;
      state.C(14, i) = 100.0;
      state.C(15, i) = cT;
      data.OS(i) = 9.0;
    }
    state.TEHW(1) = 20.0;
    state.CHW(14, 1) = 100.0;
    data.PHHW(1) = 7.5;
    data.OSHW(1) = 8.0;
  }
  void init() { SAVE_INIT_STEP(state, out, 1.0 / 32, systemParams, rates, data, counts, work); }
  void step(double h = 1.0 / 32) { SAVE_A_STEP(state, out, h, systemParams, rates, data, counts, work); }
};

TEST(Recorder, ValueHeldThroughTheDayAveragesToItself) {
  Recorder r;
  r.init();
  for (int s = 1; s <= 32; ++s) r.step();
  EXPECT_EQ(r.out.NSTEPS, 32);
  for (int s = 0; s <= 32; ++s) EXPECT_EQ(r.out.TDY(s), s / 32.0) << s;
  EXPECT_EQ(r.out.TEAV(1), 20.0);
  EXPECT_EQ(r.out.TEHWAV(1), 20.0);
  EXPECT_EQ(r.out.OSAV(2), 9.0);
  EXPECT_EQ(r.out.OSHWAV(1), 8.0);
  EXPECT_EQ(r.out.PHHWAV(1), 7.5);
  EXPECT_EQ(r.out.CAV(14, 1), 100.0);
  EXPECT_EQ(r.out.TEPR(2, 1, 32), 18.0);
}

TEST(Recorder, StartOfDayEntersExtremesAndSeriesButNoIntegral) {
  Recorder r;
  r.state.C(3, 1) = 8.0;
  r.init();
  EXPECT_EQ(r.out.CMN(3, 1), 8.0);
  EXPECT_EQ(r.out.CMX(3, 1), 8.0);
  EXPECT_EQ(r.out.CPR(3, 1, 0), 8.0);
  EXPECT_EQ(r.out.TEMN(1), 20.0);
  for (double v : {r.out.CAV(3, 1), r.out.TEAV(1), r.out.OSAV(1), r.out.PHSAV(1), r.out.PHAV(1), r.out.OSHWAV(1),
                   r.out.PHHWSAV(1), r.out.TEHWAV(1)})
    EXPECT_EQ(v, 0.0);
  EXPECT_EQ(r.out.NSTEPS, 0);
  EXPECT_EQ(r.out.TDY(0), 0.0);
  // One step of 0.25 day weighs its value after the step only.
  r.state.C(3, 1) = 6.0;
  r.step(0.25);
  EXPECT_EQ(r.out.CAV(3, 1), 1.5);
  EXPECT_EQ(r.out.CMN(3, 1), 6.0);
  EXPECT_EQ(r.out.CMX(3, 1), 8.0);
  EXPECT_EQ(r.out.TDY(1), 0.25);
}

TEST(Recorder, EqualValuesAndNaNAgainstMinimumAndMaximum) {
  struct Case {
    const char* name;
    double start, after;
    double minimum, maximum;
  };
  const Case cases[] = {
      {"lower", 5.0, 3.0, 3.0, 5.0},
      {"higher", 5.0, 7.0, 5.0, 7.0},
      {"NaN replaces the minimum only", 5.0, kNaN, kNaN, 5.0},
      // -0 equals +0: neither extreme takes it, so both keep the sign of the start.
      {"equal", 0.0, -0.0, 0.0, 0.0},
      // Nothing compares with a NaN minimum, so the next value replaces it.
      {"after a NaN start", kNaN, 4.0, 4.0, kNaN},
  };
  const auto same = [](double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
  };
  for (const Case& c : cases) {
    Recorder r;
    r.state.C(5, 2) = c.start;
    r.state.CHW(5, 1) = c.start;
    r.init();
    r.state.C(5, 2) = c.after;
    r.state.CHW(5, 1) = c.after;
    r.step();
    for (const auto& [mn, mx] : {std::pair{r.out.CMN(5, 2), r.out.CMX(5, 2)},
                                 std::pair{r.out.CHWMN(5, 1), r.out.CHWMX(5, 1)}}) {
      EXPECT_TRUE(same(mn, c.minimum)) << c.name << ": minimum " << mn;
      EXPECT_TRUE(same(mx, c.maximum)) << c.name << ": maximum " << mx;
    }
  }
}

TEST(Recorder, DerivedQuantities) {
  Recorder r;
  r.state.C(6, 1) = 100.0;  // organic N
  r.state.C(7, 1) = 50.0;   // ammonium
  r.state.C(8, 1) = 200.0;  // nitrate
  r.state.C(9, 1) = 10.0;   // organic P
  r.state.C(10, 1) = 20.0;  // inorganic P
  r.state.C(11, 1) = 5.0;   // phytoplankton
  r.state.CHW(7, 1) = 50.0;
  r.init();
  r.step(0.5);
  // TN = 100 + 50 + 200 + 7.2 x 5, TP = 10 + 20 + 1 x 5.
  EXPECT_EQ(r.out.TNMN(1), 386.0);
  EXPECT_EQ(r.out.TNAV(1), 193.0);
  EXPECT_EQ(r.out.TPMX(1), 35.0);
  EXPECT_EQ(r.out.TPAV(1), 17.5);
  // Newton from pH 7 on a water of pH 7 settles after one step.
  EXPECT_NEAR(r.out.PHMN(1), 7.0, 1e-9);
  EXPECT_EQ(r.out.PHPR(1, 1), r.out.PHMN(1));
  // At pH 7 and 20 C the un-ionised fraction is 0.003942 (to four figures).
  EXPECT_NEAR(r.out.NH3MX(1) / 50.0, 0.003942, 5e-7);
  // The headwater takes its boundary pH 7.5: pKa(20 C) = 0.09018 + 2729.92 / 293.15.
  const double pKa = 0.09018 + 2729.92 / 293.15;
  EXPECT_NEAR(r.out.NH3HWMN(1), 50.0 / (std::pow(10.0, pKa - 7.5) + 1.0), 1e-12);
  // CO2-saturation pH: the pH holding the atmosphere's free CO2, weighted by the step.
  double K1, K2, Kw, KH, pHs;
  CHEMRATES(20.0, K1, K2, Kw, KH, 0.0);
  MODFP2(4.0, 12.0, pHs, KH * 347e-6, 20.0, 100.0, 0.0);
  EXPECT_EQ(r.out.PHSAV(1), pHs * 0.5);
  EXPECT_EQ(r.out.PHHWSAV(1), pHs * 0.5);
  EXPECT_GT(pHs, 8.0);
}

TEST(Recorder, PhMethodOtherThanNewtonBisects) {
  {
    const char* method = "Bisection";
    Recorder r;
    r.systemParams.phMethod = PhMethod::Bisection;
    r.init();
    EXPECT_EQ(r.out.PHMN(1), 7.000244140625) << method;  // the 13th midpoint of 3..13
    EXPECT_EQ(r.out.PHPR(2, 0), 7.000244140625) << method;
  }
}

TEST(Recorder, BottomAlgaeQuotas) {
  Recorder r;
  r.state.C(16, 1) = 2.0;
  r.state.INB(1) = 10.0;
  r.state.IPB(1) = 1.0;
  r.init();  // element 2 has no bottom algae: the stoichiometric quotas
  EXPECT_EQ(r.out.NINBPR(1, 0), 5.0);
  EXPECT_EQ(r.out.NIPBPR(1, 0), 0.5);
  EXPECT_EQ(r.out.NINBPR(2, 0), 7.2 / 100.0);
  EXPECT_EQ(r.out.NIPBPR(2, 0), 1.0 / 100.0);
  r.state.C(16, 1) = -1.0;
  r.step();
  EXPECT_EQ(r.out.NINBPR(1, 1), 7.2 / 100.0);
}

TEST(Recorder, SeriesGrowsForMoreStepsThanTheDayHas) {
  Recorder r;
  r.init();
  for (int s = 1; s <= 100; ++s) {
    r.state.C(3, 1) = s;
    r.step(1.0 / 128);
  }
  EXPECT_EQ(r.out.NSTEPS, 100);
  EXPECT_GE(r.out.TDY.upper(), 100);
  for (int s : {1, 32, 33, 100}) {
    EXPECT_EQ(r.out.CPR(3, 1, s), s) << s;
    EXPECT_EQ(r.out.TDY(s), s / 128.0) << s;
    EXPECT_EQ(r.out.TEPR(1, 2, s), 20.0) << s;
    EXPECT_EQ(r.out.PHPR(1, s), r.out.PHPR(1, 0)) << s;
  }
}

TEST(OutData, BuiltEmptyWithStepSlotsZeroToStepsPerDay) {
  InputCounts counts;
  counts.nElem = 3;
  counts.nHw = 2;
  const OutData out = OUTDATA_(32, counts);
  EXPECT_EQ(out.NSTEPS, 0);
  EXPECT_EQ(out.TDY.lower(), 0);
  EXPECT_EQ(out.TDY.upper(), 32);
  EXPECT_EQ(out.CPR.upper(3), 32);
  EXPECT_EQ(out.TEPR.upper(1), 2);
  EXPECT_EQ(out.PHPR.colUpper(), 32);
  EXPECT_EQ(out.CHWAV.colUpper(), 2);
  EXPECT_EQ(out.CAV.rowUpper(), 16);
  EXPECT_EQ(out.CPR(16, 3, 32), 0.0);
  EXPECT_EQ(out.NIPBPR(3, 0), 0.0);
  counts.nElem = -1;
  EXPECT_TRUE(OUTDATA_(4, counts).TEAV.empty());
  counts.nElem = 1000;
  EXPECT_ALLOCATION_STOP(OUTDATA_(32, counts), kOutDataAllocationStop);
}

}  // namespace
}  // namespace varnok
