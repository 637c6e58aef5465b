#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "modules/mdlintegral.hpp"
#include "nrtype.hpp"

namespace varnok {
namespace {

struct BedInput {
  double JPOC, JPON, JPOP, O20, H, T, NH40, NO30, PO40, CH40;
};

struct BedOutput {
  double SOD, JNH4, JNO3, JCH4, JPO4, CSOD;
};

BedOutput runBed(const BedInput& in, std::string& console) {
  std::ostringstream out;
  BedOutput r{-1, -1, -1, -1, -1, -1};
  SEDCALCNUMNEW(in.JPOC, in.JPON, in.JPOP, in.O20, in.H, in.T, r.SOD, r.JNH4, r.JNO3, r.JCH4, r.JPO4, in.NH40, in.NO30,
                in.PO40, in.CH40, r.CSOD, out);
  console = out.str();
  return r;
}

void expectSameBits(const BedOutput& actual, const BedOutput& expected) {
  EXPECT_EQ(actual.SOD, expected.SOD);
  EXPECT_EQ(actual.JNH4, expected.JNH4);
  EXPECT_EQ(actual.JNO3, expected.JNO3);
  EXPECT_EQ(actual.JCH4, expected.JCH4);
  EXPECT_EQ(actual.JPO4, expected.JPO4);
  EXPECT_EQ(actual.CSOD, expected.CSOD);
}

// ---------------------------------------------------------------------------------------------
// Step-by-step evaluation of the bed model, written from the model's formulas one after the
// other, keeping what the balances below need.

struct Solution2 {
  double x1, x2;
};

Solution2 cramer(double a11, double a12, double a21, double a22, double b1, double b2) {
  const double d = a11 * a22 - a12 * a21;
  return {(b1 * a22 - a12 * b2) / d, (a11 * b2 - a21 * b1) / d};
}

// Exchange velocities between the layers, m/d.
struct Exchange {
  double w12, KL12;
};

Exchange exchangeAt(double T) {
  return {0.00012 * std::pow(1.117, T - 20) / 0.05, 0.001 * std::pow(1.08, T - 20) / 0.05};
}

struct Reference {
  BedOutput out{};
  int passes = 0;
  bool converged = false;
  bool earlyExit = false;
  // Diagenesis and the terms of the balances of the last pass.
  double JC = 0, JN = 0, JP = 0;
  double NIT = 0, NH41 = 0, NH4T2 = 0, NSOD = 0;
  double NO31 = 0, NO32 = 0, D1 = 0, D2 = 0;
  double s = 0, CSODmax = 0;
  double PO4T2 = 0;
};

// Flux of one reactivity class: rate x layer-2 concentration x 0.1 m.
double classFlux(double deposition, double fraction, double rate20, double theta, double T) {
  const double rate = rate20 * std::pow(theta, T - 20);
  const double layer2 = (deposition * fraction / 0.1) / (rate + 0.00005);
  return rate * layer2 * 0.1;
}

double diagenesis(double deposition, double f1, double f2, double T) {
  return 0.0 + classFlux(deposition, f1, 0.035, 1.1, T) + classFlux(deposition, f2, 0.0018, 1.15, T) +
         classFlux(deposition, 1 - f1 - f2, 0.0, 1.17, T);
}

Reference reference(const BedInput& in, Exchange ex) {
  Reference r;
  const double T = in.T, O20 = in.O20, w12 = ex.w12, KL12 = ex.KL12, w2 = 5e-06;
  r.JC = diagenesis(in.JPOC, 0.65, 0.2, T);
  r.JN = diagenesis(in.JPON, 0.65, 0.25, T);
  r.JP = diagenesis(in.JPOP, 0.65, 0.2, T);
  const double CH4sat = 100 * (1 + in.H / 10) * std::pow(1.024, 20 - T);

  if (O20 < 0.001 || std::isnan(O20) || r.JC + r.JN <= double(0.0001f)) {
    r.earlyExit = true;
    r.out = {0, r.JN, 0, std::min(std::sqrt(2 * KL12 * CH4sat * r.JC), r.JC), r.JP, 0};
    return r;
  }

  const double fdN = 2.0 / 3.0;
  double SODold = 1.714 * r.JN + r.JC;
  double CH41 = 0;
  for (;;) {
    const double s = SODold / O20;
    r.s = s;
    r.NIT = 0.017161000000000003 * std::pow(1.123, T - 20) / s * 0.728 / (0.728 + r.NH41) * O20 / (0.74 + O20);
    const Solution2 nh4 =
        cramer(-fdN * KL12 - w2 - fdN * r.NIT - fdN * s - (1 - fdN) * w12, fdN * KL12 + (1 - fdN) * w12,
               fdN * KL12 + w2 + (1 - fdN) * w12, -fdN * KL12 - w2 - (1 - fdN) * w12, -s * in.NH40, -r.JN);
    r.NH41 = fdN * nh4.x1;
    r.NH4T2 = nh4.x2;
    r.NSOD = 4.571428571428571 * r.NIT * r.NH41;

    const double k1s = 0.1 * 0.1 * std::pow(1.08, T - 20) / s;
    const double k2 = 0.25 * std::pow(1.08, T - 20);
    const Solution2 no3 =
        cramer(-KL12 - w2 - k1s - s, KL12, KL12 + w2, -KL12 - w2 - k2, -s * in.NO30 - r.NIT * r.NH41, 0);
    r.NO31 = no3.x1;
    r.NO32 = no3.x2;
    r.D1 = k1s * r.NO31;
    r.D2 = k2 * r.NO32;

    double JCc = r.JC - (2.8571428571428568 * r.D1 + 2.8571428571428568 * r.D2);
    if (JCc < 0) JCc = 0;
    r.CSODmax = std::min(std::sqrt(2 * KL12 * CH4sat * JCc), JCc);
    const double kc = 0.7 * 0.7 * std::pow(1.079, (T - 20) / 2) / s;
    CH41 = (in.CH40 * s + r.CSODmax) / (s + kc);
    r.out.CSOD = kc * CH41;

    const double SODnew = (SODold + r.NSOD + r.out.CSOD) / 2;
    r.out.SOD = SODnew;
    ++r.passes;
    const double change = std::fabs(SODnew - SODold) / SODnew * 100;
    if (change <= 0.1 || std::isnan(change)) {
      r.converged = true;
      break;
    }
    if (r.passes == 500) break;
    SODold = SODnew;
  }

  const double pi1 = O20 <= 2 ? 20 * std::pow(20.0, O20 / 2) : 400;
  const double fd1 = 1 / (1 + 0.5 * pi1);
  const Solution2 po4 =
      cramer(-fd1 * KL12 - w2 - fd1 * r.s - (1 - fd1) * w12, KL12 / 11 + (10.0 / 11.0) * w12,
             fd1 * KL12 + w2 + (1 - fd1) * w12, -KL12 / 11 - w2 - (10.0 / 11.0) * w12, -r.s * in.PO40, -r.JP);
  r.PO4T2 = po4.x2;
  const double PO41 = fd1 * po4.x1;
  r.out.JNH4 = r.s * (r.NH41 - in.NH40);
  r.out.JPO4 = r.s * (PO41 - in.PO40);
  r.out.JNO3 = r.s * (r.NO31 - in.NO30);
  r.out.JCH4 = r.s * (CH41 - in.CH40);
  return r;
}

Reference reference(const BedInput& in) { return reference(in, exchangeAt(in.T)); }

// What the layers receive leaves them: ammonium from diagenesis as flux, nitrification and
// burial; nitrified nitrogen as nitrate flux, denitrification and burial; methane either
// oxidised in layer 1 or released; phosphate as flux or burial.
void expectBalancesHold(const Reference& r) {
  const double w2 = 5e-06;
  auto close = [](double a, double b) { return std::fabs(a - b) <= 1e-10 * std::max(std::fabs(a), std::fabs(b)); };
  EXPECT_TRUE(close(r.JN, r.out.JNH4 + r.NIT * r.NH41 + w2 * r.NH4T2)) << "ammonium";
  EXPECT_TRUE(close(r.NIT * r.NH41, r.out.JNO3 + r.D1 + r.D2 + w2 * r.NO32)) << "nitrate";
  EXPECT_TRUE(close(r.CSODmax, r.out.CSOD + r.out.JCH4)) << "methane";
  EXPECT_TRUE(close(r.JP, r.out.JPO4 + w2 * r.PO4T2)) << "phosphate";
}

// ---------------------------------------------------------------------------------------------

TEST(LinSys, SolvesByCramersRule) {
  struct Case {
    double a11, a12, a21, a22, b1, b2, x1, x2;
  } cases[] = {
      {2, 1, 1, 3, 5, 10, 1, 3},
      {-3, 1, 1, -2, -1, -3, 1, 2},  // the sign pattern of the bed's two-layer balances
      {4, 0, 0, 0.5, 2, 0.25, 0.5, 0.5},
  };
  for (const Case& c : cases) {
    double x1 = 0, x2 = 0;
    LIN_SYS(c.a11, c.a12, c.a21, c.a22, c.b1, c.b2, x1, x2);
    EXPECT_EQ(x1, c.x1);
    EXPECT_EQ(x2, c.x2);
  }
}

TEST(LinSys, DoesNotGuardASingularSystem) {
  double x1 = 0, x2 = 0;
  LIN_SYS(1, 2, 2, 4, 1, 1, x1, x2);
  EXPECT_EQ(x1, std::numeric_limits<double>::infinity());
  EXPECT_EQ(x2, -std::numeric_limits<double>::infinity());
}

TEST(Sediment, EarlyExitsPassTheDiagenesisOn) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // At 20 C: JC = JPOC (0.65 x 0.035 / 0.03505 + 0.2 x 0.0018 / 0.00185), about 0.8437 JPOC; with
  // JPOC = 1e-4 / 0.8437 the diagenesis lies between the single- and double-precision 0.0001.
  const double perUnitDeposition = diagenesis(1.0, 0.65, 0.2, 20);
  EXPECT_NEAR(perUnitDeposition, 0.65 * 0.035 / 0.03505 + 0.2 * 0.0018 / 0.00185, 1e-15);
  struct Case {
    const char* what;
    BedInput in;
  } cases[] = {
      {"no oxygen", {10, 1, 0.1, 0.0005, 0, 20, 0.1, 0.5, 0.02, 1}},
      {"no oxygen, deep", {10, 1, 0.1, 0.0005, 10, 12, 0.1, 0.5, 0.02, 1}},
      {"oxygen not a number", {10, 1, 0.1, nan, 2, 20, 0.1, 0.5, 0.02, 1}},
      {"no deposition", {0, 0, 0, 8, 1, 15, 0.1, 0.5, 0.02, 1}},
      {"diagenesis below the single-precision 0.0001", {0.9999999e-4 / perUnitDeposition, 0, 1, 8, 1, 20, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Reference r = reference(c.in);
    ASSERT_TRUE(r.earlyExit);
    std::string console;
    const BedOutput out = runBed(c.in, console);
    expectSameBits(out, r.out);
    EXPECT_EQ(out.SOD, 0.0);
    EXPECT_EQ(out.JNO3, 0.0);
    EXPECT_EQ(out.CSOD, 0.0);
    EXPECT_EQ(out.JNH4, r.JN);
    EXPECT_EQ(out.JPO4, r.JP);
    EXPECT_TRUE(console.empty());
  }

  // At 20 C without depth the methane saturation is 100 and KL12 0.02 m/d: methane leaves at
  // most at sqrt(2 x 0.02 x 100 x JC), here well below JC.
  std::string console;
  const BedOutput out = runBed(cases[0].in, console);
  const double JC = diagenesis(10, 0.65, 0.2, 20);
  EXPECT_EQ(out.JCH4, std::sqrt(2 * 0.02 * 100 * JC));
  EXPECT_LT(out.JCH4, JC);
  EXPECT_NEAR(out.JNH4, 1 * (0.65 * 0.035 / 0.03505 + 0.25 * 0.0018 / 0.00185), 1e-15);

  // Nothing deposited: every flux is zero.
  const BedOutput none = runBed(cases[3].in, console);
  expectSameBits(none, {0, 0, 0, 0, 0, 0});
}

TEST(Sediment, DiagenesisJustAboveTheSinglePrecisionLimitIterates) {
  // 0.99999999e-4 exceeds the single-precision 0.0001 (9.99999975e-05) but not the double one.
  const double JPOC = 0.99999999e-4 / diagenesis(1.0, 0.65, 0.2, 20);
  const BedInput in{JPOC, 0, 0, 8, 1, 20, 0.01, 0.1, 0.01, 0};
  const Reference r = reference(in);
  ASSERT_FALSE(r.earlyExit);
  std::string console;
  const BedOutput out = runBed(in, console);
  expectSameBits(out, r.out);
  EXPECT_GT(out.SOD, 0.0);
}

struct BedCase {
  const char* what;
  BedInput in;
};

// Beds whose demand converges without a message.
const BedCase kConvergingBeds[] = {
    {"temperate river", {1.0, 0.1, 0.01, 8, 2, 15, 0.05, 0.5, 0.02, 1}},
    {"warm, low oxygen (layer-1 sorption below its maximum)", {2.0, 0.25, 0.03, 1.5, 1, 25, 0.3, 0.2, 0.05, 2}},
    {"oxygen exactly 2", {0.5, 0.05, 0.005, 2, 3, 18, 0.02, 1, 0.01, 0.5}},
    {"cold and shallow, nitrate taken from the water", {0.3, 0.04, 0.004, 11, 0.3, 4, 0.01, 2, 0.005, 0}},
    {"no nitrogen settling", {1.5, 0, 0.02, 6, 1, 22, 0, 0, 0.01, 0}},
    {"heavy deposition, methane at its cap", {20, 2, 0.2, 6, 1, 20, 0.5, 1, 0.05, 0.5}},
};

TEST(Sediment, ConvergedDemandMatchesAStepByStepEvaluation) {
  for (const BedCase& c : kConvergingBeds) {
    SCOPED_TRACE(c.what);
    const Reference r = reference(c.in);
    ASSERT_FALSE(r.earlyExit);
    ASSERT_TRUE(r.converged);
    std::string console;
    const BedOutput out = runBed(c.in, console);
    expectSameBits(out, r.out);
    EXPECT_TRUE(console.empty());
    expectBalancesHold(r);
    // At convergence the demand is the oxygen the layer-1 reactions take, to 0.1 %.
    EXPECT_LE(std::fabs(r.NSOD + r.out.CSOD - out.SOD), 0.001 * out.SOD);
    EXPECT_GT(out.SOD, 0.0);
  }
}

TEST(Sediment, AtTwentyDegreesTheExchangeVelocitiesAreTheirBaseValues) {
  // Every temperature power is 1: particle mixing 0.00012 / 0.05 = 0.0024 m/d and diffusion
  // 0.001 / 0.05 = 0.02 m/d enter the balances as those figures.
  const BedInput in{1.0, 0.1, 0.01, 1.0, 2, 20, 0.05, 0.5, 0.02, 1};
  const Reference r = reference(in, {0.0024, 0.02});
  ASSERT_TRUE(r.converged);
  std::string console;
  expectSameBits(runBed(in, console), r.out);
}

TEST(Sediment, OscillatingDemandIsCappedAtPass500WithOneMessage) {
  // Nitrate-rich water: in one pass denitrification takes all the carbon, in the next it does
  // not, and the demand flips between two values for ever.
  const BedInput in{0.3, 0.0001, 0.00001, 8, 0.05, 30, 0.001, 12, 0.2, 0};
  const Reference r = reference(in);
  ASSERT_FALSE(r.converged);
  ASSERT_EQ(r.passes, 500);
  std::string console;
  const BedOutput out = runBed(in, console);
  EXPECT_EQ(console, " SOD iterations exceeded!\n");
  expectSameBits(out, r.out);
  expectBalancesHold(r);
}

// ---------------------------------------------------------------------------------------------
// Checks of the outputs alone: the mass balances of the bed and a case solved by hand.

// The methane cap 2 KL12 CH4sat, g O2/(m2 d): layer 2 turns JCc g O2/(m2 d) of carbon into
// min(sqrt(cap x JCc), JCc) of methane, all of it while JCc is at most the cap.
double methaneCap(const BedInput& in) {
  return 2 * exchangeAt(in.T).KL12 * 100 * (1 + in.H / 10) * std::pow(1.024, 20 - in.T);
}

TEST(Sediment, FluxesKeepTheBalancesOfTheBed) {
  // At steady state what decays in layer 2 leaves the bed but for what is buried: nitrogen as
  // ammonium or nitrate flux or denitrified, phosphorus as phosphate flux. The methane is either
  // oxidised in layer 1 (CSOD) or released (JCH4): their sum is what layer 2 gave off, from which
  // the carbon left after denitrification follows, and from that the nitrogen denitrified at
  // 20/7 g O2 per g N. The demand is the oxygen of the nitrification, 32/7 g O2 per g N, and of
  // the methane oxidised, to the 0.1 % at which the iteration stops. Burial takes below 0.2 % of
  // the nitrogen in these cases and up to 4 % of the phosphorus, most of which is sorbed.
  for (const BedCase& c : kConvergingBeds) {
    SCOPED_TRACE(c.what);
    std::string console;
    const BedOutput out = runBed(c.in, console);
    const double JC = diagenesis(c.in.JPOC, 0.65, 0.2, c.in.T);
    const double JN = diagenesis(c.in.JPON, 0.65, 0.25, c.in.T);
    const double JP = diagenesis(c.in.JPOP, 0.65, 0.2, c.in.T);
    const double methane = out.CSOD + out.JCH4;
    ASSERT_GT(methane, 0.0);
    const double cap = methaneCap(c.in);
    const double carbonLeft = methane <= cap ? methane : methane * methane / cap;
    const double denitrified = (JC - carbonLeft) / (20.0 / 7.0);
    // The size of the nitrogen fluxes, with a floor of 1e-9 g N/(m2 d) where there are none.
    const double nitrogenOut = std::fabs(out.JNH4) + std::fabs(out.JNO3) + std::fabs(denitrified) + 1e-9;
    EXPECT_NEAR(out.JNH4 + out.JNO3 + denitrified, JN, 0.002 * nitrogenOut) << "nitrogen";
    EXPECT_NEAR(out.JPO4, JP, 0.04 * JP) << "phosphorus";
    EXPECT_NEAR(32.0 / 7.0 * (JN - out.JNH4) + out.CSOD, out.SOD, 0.002 * out.SOD) << "oxygen";
  }
}

TEST(Sediment, CarbonAloneGivesTheDemandOfItsClosedForm) {
  // No nitrogen in the deposition or the water, no methane in the water: layer 2 gives off
  // CSODmax = min(sqrt(2 KL12 CH4sat JC), JC), and layer 1 oxidises it at kappa^2 / s against the
  // transfer s = SOD / O20 to the water, so SOD = CSODmax kappa^2 / (kappa^2 + s^2): a cubic in
  // SOD with one positive root. Near the root a damped pass multiplies the error by (1 + g') / 2,
  // where g' = -2 s^2 / (kappa^2 + s^2) is the slope of the right-hand side: by less than 1/2 in
  // size, so the error it leaves is at most its move, and the iteration, which stops at a move of
  // 0.1 %, ends within 0.1 % of the root.
  const BedInput cases[] = {
      {0.5, 0, 0, 8, 1, 20, 0, 0, 0, 0},  // below the methane cap
      {20, 0, 0, 8, 1, 20, 0, 0, 0, 0},   // at the cap
      {3, 0, 0, 2, 4, 12, 0, 0, 0, 0},    // cool, low oxygen, deeper, below the cap
  };
  for (const BedInput& in : cases) {
    SCOPED_TRACE(in.JPOC);
    const double JC = diagenesis(in.JPOC, 0.65, 0.2, in.T);
    const double CSODmax = std::min(std::sqrt(methaneCap(in) * JC), JC);
    // With s = SOD / O20: SOD ((kappa O20)^2 + SOD^2) = CSODmax (kappa O20)^2, the root by bisection.
    const double kO = 0.7 * 0.7 * std::pow(1.079, (in.T - 20) / 2) * in.O20 * in.O20;  // (kappa O20)^2
    double low = 0, high = CSODmax;
    for (int i = 0; i < 200; ++i) {
      const double mid = (low + high) / 2;
      if (mid * (kO + mid * mid) < CSODmax * kO)
        low = mid;
      else
        high = mid;
    }
    std::string console;
    const BedOutput out = runBed(in, console);
    EXPECT_NEAR(out.SOD, low, 0.001 * low);
    EXPECT_NEAR(out.CSOD + out.JCH4, CSODmax, 1e-12 * CSODmax);
    EXPECT_EQ(out.JNH4, 0.0);
    EXPECT_EQ(out.JNO3, 0.0);
    EXPECT_TRUE(console.empty());
  }
}

}  // namespace
}  // namespace varnok
