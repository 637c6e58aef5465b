#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "phsolve.hpp"
#include "runtime/diagnostics.hpp"

namespace varnok {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Water {
  double cT, T, alk, cond;
};

// A water of pH 7, 100 mgCaCO3/L alkalinity at 20 C, and its total inorganic carbon.
Water referenceWater() { return {CT(7.0, 100.0, 20.0, 0.0), 20.0, 100.0, 0.0}; }

// A moderate, a soft cold, a hard warm and an acid water.
constexpr Water kWaters[] = {{0.002, 25.0, 120.0, 400.0}, {0.0005, 5.0, 20.0, 50.0}, {0.004, 30.0, 250.0, 1500.0},
                             {0.0001, 20.0, -10.0, 0.0}};

double pK(double k) { return -std::log10(k); }

double newtonPh(const Water& w) {
  double pH = 0.0;
  PHSOLNEWTON(pH, w.cT, w.T, w.alk, w.cond);
  return pH;
}

double bisectPh(const Water& w) {
  double pH = 0.0;
  PHSOLBISECT(pH, w.cT, w.T, w.alk, w.cond);
  return pH;
}

// Newton iteration written out from the public residual, so the equilibrium constants are
// evaluated afresh at every step; the solver must give the same bits.
struct NewtonTrace {
  double pH;
  int steps;
  bool settled;
};

NewtonTrace newtonFromResidual(const Water& w, int maxSteps) {
  double K1, K2, Kw, KH;
  CHEMRATES(w.T, K1, K2, Kw, KH, w.cond);
  NewtonTrace r{7.0, 0, false};
  while (r.steps < maxSteps && !r.settled) {
    const double H = std::pow(10.0, -r.pH);
    const double D = H * H + K1 * H + K1 * K2;
    const double slope = 2.302585093 * (w.cT * K1 * H * (H * H + 4.0 * K2 * H + K1 * K2) / (D * D) + Kw / H + H);
    const double next = r.pH - F(r.pH, w.cT, w.T, w.alk / 50000.0, w.cond) / slope;
    r.settled = std::fabs((r.pH - next) / next) < 0.001;
    r.pH = next;
    ++r.steps;
  }
  return r;
}

double bisectFromResidual(const Water& w) {
  const double alkEq = w.alk / 50000.0;
  double lo = 3.0, hi = 13.0, fl = F(lo, w.cT, w.T, alkEq, w.cond), m = 0.0;
  for (int pass = 0; pass < 13; ++pass) {
    m = (lo + hi) * 0.5;
    const double fm = F(m, w.cT, w.T, alkEq, w.cond);
    if (fl * fm < 0.0) {
      hi = m;
    } else if (fl * fm > 0.0) {
      lo = m;
      fl = fm;
    } else if (fl * fm == 0.0) {
      break;
    }
  }
  return m;
}

// A carbon-free water whose charge balance vanishes to the last bit at pH: the alkalinity is
// moved ulp by ulp from its exact value until the residual is exactly 0.
Water exactRootWater(double pH, double T) {
  double K1, K2, Kw, KH;
  CHEMRATES(T, K1, K2, Kw, KH, 0.0);
  const double H = std::pow(10.0, -pH);
  const double seed = (Kw / H - H) * 50000.0;
  for (double direction : {1.0, -1.0}) {
    double alk = seed;
    for (int i = 0; i < 4096; ++i, alk = std::nextafter(alk, direction * INFINITY)) {
      if (F(pH, 0.0, T, alk / 50000.0, 0.0) == 0.0) return {0.0, T, alk, 0.0};
    }
  }
  ADD_FAILURE() << "no water with an exact root at pH " << pH;
  return {0.0, T, seed, 0.0};
}

template <typename Call>
void expectStop(Call call, std::string_view message) {
  try {
    call();
    ADD_FAILURE() << "no stop";
  } catch (const FatalStop& stop) {
    EXPECT_EQ(stop.logLine(), " " + std::string(message));
    EXPECT_EQ(stop.stopText(), message);
  }
}

TEST(EquilibriumConstants, PublishedValuesAt25C) {
  double K1, K2, Kw, KH;
  CHEMRATES(25.0, K1, K2, Kw, KH, 0.0);
  EXPECT_NEAR(pK(K1), 6.352, 5e-4);
  EXPECT_NEAR(pK(K2), 10.329, 5e-4);
  EXPECT_NEAR(pK(Kw), 13.995, 5e-4);
  EXPECT_NEAR(pK(KH), 1.466, 5e-4);
}

TEST(EquilibriumConstants, ConductivityRaisesTheIonConstantsButNotHenrys) {
  double K1, K2, Kw, KH, K1c, K2c, Kwc, KHc;
  CHEMRATES(15.0, K1, K2, Kw, KH, 0.0);
  CHEMRATES(15.0, K1c, K2c, Kwc, KHc, 1000.0);
  const double rootMu = std::sqrt(1.6e-5 * 1000.0);
  EXPECT_NEAR(K1c / K1, std::pow(10.0, rootMu), 1e-12);
  EXPECT_NEAR(Kwc / Kw, std::pow(10.0, rootMu), 1e-12);
  EXPECT_NEAR(K2c / K2, std::pow(10.0, 2.0 * rootMu), 1e-12);
  EXPECT_EQ(KHc, KH);
}

TEST(EquilibriumConstants, NegativeConductivityPropagatesNotANumber) {
  double K1, K2, Kw, KH;
  CHEMRATES(20.0, K1, K2, Kw, KH, -1.0);
  EXPECT_TRUE(std::isnan(K1) && std::isnan(K2) && std::isnan(Kw));
  EXPECT_FALSE(std::isnan(KH));
  EXPECT_TRUE(std::isnan(newtonPh({0.002, 20.0, 100.0, -1.0})));
}

TEST(Carbonate, TotalInorganicCarbonOfTheReferenceWater) {
  EXPECT_NEAR(CT(7.0, 100.0, 20.0, 0.0), 0.0024806, 5e-8);
}

TEST(Carbonate, ResidualsVanishAtThePhOfTheWater) {
  for (double pH : {5.5, 7.0, 8.3, 10.0}) {
    const double cT = CT(pH, 80.0, 12.0, 300.0);
    EXPECT_NEAR(F(pH, cT, 12.0, 80.0 / 50000.0, 300.0), 0.0, 1e-15) << pH;
    // The free CO2 of that water carries the same charge balance.
    double K1, K2, Kw, KH;
    CHEMRATES(12.0, K1, K2, Kw, KH, 300.0);
    const double H = std::pow(10.0, -pH);
    const double co2 = cT * H * H / (H * H + K1 * H + K1 * K2);
    EXPECT_NEAR(F2(pH, co2, 12.0, 80.0 / 50000.0, 300.0), 0.0, 1e-15) << pH;
  }
}

TEST(Newton, ReferenceWaterGivesSevenAfterOneStep) {
  const Water w = referenceWater();
  const NewtonTrace trace = newtonFromResidual(w, 13);
  EXPECT_EQ(trace.steps, 1);
  const double pH = newtonPh(w);
  EXPECT_NEAR(pH, 7.0, 1e-12);
  EXPECT_EQ(pH, trace.pH);
}

TEST(Newton, MatchesStepByStepEvaluationBitForBit) {
  for (const Water& w : kWaters) EXPECT_EQ(newtonPh(w), newtonFromResidual(w, 13).pH) << w.cT << " " << w.alk;
}

TEST(Newton, GivesUpAfterThirteenStepsWithoutMessage) {
  // An acid water whose iteration from pH 7 needs more than 13 steps to settle.
  const Water w{0.01, 20.0, -100.0, 0.0};
  const NewtonTrace thirteen = newtonFromResidual(w, 13);
  ASSERT_FALSE(thirteen.settled);
  const double pH = newtonPh(w);
  EXPECT_EQ(pH, thirteen.pH);
  EXPECT_NE(pH, newtonFromResidual(w, 14).pH);
}

TEST(Bisection, ReferenceWaterGivesItsThirteenthMidpoint) {
  EXPECT_EQ(bisectPh(referenceWater()), 7.000244140625);
}

TEST(Bisection, MatchesStepByStepEvaluationBitForBit) {
  for (const Water& w : kWaters) {
    const double pH = bisectPh(w);
    EXPECT_EQ(pH, bisectFromResidual(w)) << w.cT << " " << w.alk;
    // Always a midpoint of the halving of 3..13, on the grid of 10/2^13.
    const double k = (pH - 3.0) / (10.0 / 8192.0);
    EXPECT_EQ(k, std::floor(k));
  }
}

TEST(Bisection, ExactRootAtTheFirstMidpointEndsThere) {
  // At pH 8 the residual can be exactly 0 only where Kw/H is as small as H: near -23 C.
  Water w = exactRootWater(8.0, -23.0);
  EXPECT_EQ(bisectPh(w), 8.0);
  // The next alkalinity whose residual at 8 is not exactly 0 runs the halving to its end.
  while (F(8.0, w.cT, w.T, w.alk / 50000.0, w.cond) == 0.0) w.alk = std::nextafter(w.alk, INFINITY);
  const double pH = bisectPh(w);
  EXPECT_NE(pH, 8.0);
  EXPECT_NEAR(pH, 8.0, 10.0 / 8192.0);
}

TEST(Bisection, NoSignChangeBetweenThreeAndThirteenStops) {
  auto solve = [](Water w) { return [w] { bisectPh(w); }; };
  // Alkalinity beyond what hydroxide can balance at pH 13.
  expectStop(solve({0.0, 20.0, 10000.0, 0.0}), kBadPhGuesses);
  // A root exactly at the lower end counts as no sign change.
  expectStop(solve(exactRootWater(3.0, 20.0)), kBadPhGuesses);
}

TEST(Bisection, NotANumberDoesNotStop) {
  EXPECT_EQ(bisectPh({kNaN, 20.0, 100.0, 0.0}), 8.0);
}

TEST(FalsePosition, FindsThePhOfAWaterHoldingTheGivenCo2) {
  const double T = 20.0, alk = 100.0, cond = 50.0, pH = 7.5;
  double K1, K2, Kw, KH;
  CHEMRATES(T, K1, K2, Kw, KH, cond);
  const double H = std::pow(10.0, -pH);
  const double co2 = CT(pH, alk, T, cond) * H * H / (H * H + K1 * H + K1 * K2);
  double xr = 0.0;
  MODFP2(4.0, 12.0, xr, co2, T, alk, cond);
  EXPECT_NEAR(xr, pH, 1e-7);
  // The bounds are not tested: from two ends above the root the steps still reach it.
  MODFP2(9.0, 12.0, xr, co2, T, alk, cond);
  EXPECT_NEAR(xr, pH, 1e-7);
}

TEST(FalsePosition, SettlesForWatersInBalanceWithTheAir) {
  // Without the halving of a retained end these take more than 100 iterations.
  const double pCO2 = 0.000347;  // atm
  for (double alk : {1.0, 10.0, 100.0, 1000.0}) {
    for (double T : {0.0, 20.0, 35.0}) {
      double K1, K2, Kw, KH;
      CHEMRATES(T, K1, K2, Kw, KH, 200.0);
      double xr = 0.0;
      MODFP2(4.0, 12.0, xr, KH * pCO2, T, alk, 200.0);
      const double H = std::pow(10.0, -xr);
      const double heldCo2 = CT(xr, alk, T, 200.0) * H * H / (H * H + K1 * H + K1 * K2);
      EXPECT_NEAR(heldCo2 / (KH * pCO2), 1.0, 1e-6) << alk << " " << T;
    }
  }
}

TEST(FalsePosition, NoConvergenceWithinAHundredIterationsStops) {
  expectStop(
      [] {
        double xr = 0.0;
        MODFP2(4.0, 12.0, xr, kNaN, 20.0, 100.0, 0.0);
      },
      kMaximumIterationsExceeded);
}

TEST(OxygenSaturation, At20CAtSeaLevelAndAt1000m) {
  EXPECT_NEAR(OXSAT(20.0, 0.0), 9.0924, 5e-5);
  EXPECT_NEAR(OXSAT(20.0, 1000.0), 8.0486, 5e-5);
}

}  // namespace
}  // namespace varnok
