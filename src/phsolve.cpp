#include "phsolve.hpp"

#include <cmath>

#include "model_constants.hpp"
#include "runtime/diagnostics.hpp"

namespace varnok {
namespace {

constexpr double kLn10 = 2.302585092994046;
// The derivative of the Newton step carries ln 10 to fewer digits.
constexpr double kLn10Newton = 2.302585093;
// mgCaCO3/L per eq/L.
constexpr double kAlkalinityPerEquivalent = 50000.0;
// Ionic strength per umhos/cm of specific conductance.
constexpr double kIonicStrengthPerConductance = 1.6e-5;

constexpr int kNewtonSteps = 13;
constexpr double kNewtonTolerance = 0.001;
constexpr double kBisectLow = 3.0;
constexpr double kBisectHigh = 13.0;
constexpr int kBisectPasses = 13;
constexpr int kFalsePositionIterations = 100;
constexpr double kFalsePositionTolerance = 1e-7;  // change of pH between passes

using Equilibrium = CarbonateConstants;

double log10Of(double x) { return std::log(x) / kLn10; }

// The constants depend on temperature and conductivity only, so a solver works them out once
// per solution; every residual then sees exactly the values of a fresh evaluation.
Equilibrium equilibrium(double T, double cond) {
  const double Ta = T + kKelvin;
  const double Ta2 = Ta * Ta;
  const double logTa = log10Of(Ta);
  const double logK1 = -356.3094 - 0.06091964 * Ta + 21834.37 / Ta + 126.8339 * logTa - 1684915.0 / Ta2;
  const double logK2 = -107.8871 - 0.03252849 * Ta + 5151.79 / Ta + 38.92561 * logTa - 563713.9 / Ta2;
  const double logKw = 6.0875 - 0.01706 * Ta - 4470.99 / Ta;
  const double logKH = -14.0184 + 2385.73 / Ta + 0.0152642 * Ta;

  // Activity coefficients of mono- and divalent ions by the Debye-Hueckel limiting law.
  const double rootMu = std::sqrt(kIonicStrengthPerConductance * cond);
  const double g1 = std::pow(10.0, -0.5 * rootMu);
  const double g2 = std::pow(10.0, -2.0 * rootMu);

  Equilibrium e;
  e.K1 = std::pow(10.0, logK1) / (g1 * g1);
  e.K2 = std::pow(10.0, logK2) / g2;
  e.Kw = std::pow(10.0, logKw) / (g1 * g1);
  e.KH = std::pow(10.0, logKH);
  return e;
}

double hydrogen(double pH) { return std::pow(10.0, -pH); }

// Carbonate speciation at hydrogen activity H: D is the common denominator of the fractions.
struct Fractions {
  double D, alpha0, alpha1, alpha2;
};

Fractions fractions(double H, const Equilibrium& e) {
  Fractions a;
  a.D = H * H + e.K1 * H + e.K1 * e.K2;
  a.alpha0 = H * H / a.D;
  a.alpha1 = e.K1 * H / a.D;
  a.alpha2 = e.K1 * e.K2 / a.D;
  return a;
}

// Carbonate plus hydroxide less hydrogen, less the alkalinity, eq/L.
double chargeBalance(double H, double cT, double alkEq, const Equilibrium& e) {
  const Fractions a = fractions(H, e);
  return (a.alpha1 + 2.0 * a.alpha2) * cT - alkEq + e.Kw / H - H;
}

double freeCo2Balance(double H, double co2, double alkEq, const Equilibrium& e) {
  const Fractions a = fractions(H, e);
  return (a.alpha1 + 2.0 * a.alpha2) * co2 / a.alpha0 - alkEq + e.Kw / H - H;
}

}  // namespace

void CHEMRATES(double T, double& K1, double& K2, double& Kw, double& KH, double cond) {
  const Equilibrium e = equilibrium(T, cond);
  K1 = e.K1;
  K2 = e.K2;
  Kw = e.Kw;
  KH = e.KH;
}

double CT(double pH, double alk, double T, double cond) {
  const Equilibrium e = equilibrium(T, cond);
  const double H = hydrogen(pH);
  const Fractions a = fractions(H, e);
  return (alk / kAlkalinityPerEquivalent + H - e.Kw / H) / (a.alpha1 + 2.0 * a.alpha2);
}

double F(double pH, double cT, double T, double alkEq, double cond) {
  return chargeBalance(hydrogen(pH), cT, alkEq, equilibrium(T, cond));
}

double F2(double pH, double co2, double T, double alkEq, double cond) {
  return freeCo2Balance(hydrogen(pH), co2, alkEq, equilibrium(T, cond));
}

CarbonateConstants carbonateConstants(double T, double cond) { return equilibrium(T, cond); }

void PHSOLNEWTON(double& pH, double cT, double T, double alk, double cond) {
  phByNewton(pH, cT, alk, equilibrium(T, cond));
}

void phByNewton(double& pH, double cT, double alk, const CarbonateConstants& e) {
  const double alkEq = alk / kAlkalinityPerEquivalent;
  pH = 7.0;
  for (int step = 1; step <= kNewtonSteps; ++step) {
    const double H = hydrogen(pH);
    const double f = chargeBalance(H, cT, alkEq, e);
    const double D = fractions(H, e).D;
    const double dfdpH =
        kLn10Newton * (cT * e.K1 * H * (H * H + 4.0 * e.K2 * H + e.K1 * e.K2) / (D * D) + e.Kw / H + H);
    const double pHNew = pH - f / dfdpH;
    const bool settled = std::fabs((pH - pHNew) / pHNew) < kNewtonTolerance;
    pH = pHNew;
    if (settled) return;
  }
}

void PHSOLBISECT(double& pH, double cT, double T, double alk, double cond) {
  phByBisection(pH, cT, alk, equilibrium(T, cond));
}

void phByBisection(double& pH, double cT, double alk, const CarbonateConstants& e) {
  const double alkEq = alk / kAlkalinityPerEquivalent;
  double lo = kBisectLow;
  double hi = kBisectHigh;
  double fl = chargeBalance(hydrogen(lo), cT, alkEq, e);
  const double fu = chargeBalance(hydrogen(hi), cT, alkEq, e);
  // A residual that is not a number fails this test and the halving goes on regardless.
  if (fl * fu >= 0.0) fatalStop(kBadPhGuesses);
  for (int pass = 1; pass <= kBisectPasses; ++pass) {
    const double m = (lo + hi) * 0.5;
    pH = m;
    const double fm = chargeBalance(hydrogen(m), cT, alkEq, e);
    const double product = fl * fm;
    if (product < 0.0) {
      hi = m;
    } else if (product > 0.0) {
      lo = m;
      fl = fm;
    } else if (product == 0.0) {
      return;
    }
  }
}

void MODFP2(double xl, double xu, double& xr, double co2, double T, double alk, double cond) {
  const Equilibrium e = equilibrium(T, cond);
  const double alkEq = alk / kAlkalinityPerEquivalent;
  double fl = freeCo2Balance(hydrogen(xl), co2, alkEq, e);
  double fu = freeCo2Balance(hydrogen(xu), co2, alkEq, e);
  xr = (xl + xu) * 0.5;
  double ea = 100.0;
  int iterations = 0;
  // Passes in a row that kept the same end; from the second on, that end's residual is halved
  // so the other end moves.
  int il = 0;
  int iu = 0;
  for (;;) {
    if (iterations > kFalsePositionIterations) fatalStop(kMaximumIterationsExceeded);
    if (ea < kFalsePositionTolerance) return;
    const double xrOld = xr;
    xr = xu - fu * (xl - xu) / (fl - fu);
    const double fr = freeCo2Balance(hydrogen(xr), co2, alkEq, e);
    ++iterations;
    ea = std::fabs(xr - xrOld);
    const double product = fl * fr;
    if (product < 0.0) {
      // The new end's residual is the one just computed at xr.
      xu = xr;
      fu = fr;
      iu = 0;
      ++il;
      if (il >= 2) fl = fl / 2.0;
    } else if (product > 0.0) {
      xl = xr;
      fl = fr;
      il = 0;
      ++iu;
      if (iu >= 2) fu = fu / 2.0;
    } else if (product == 0.0) {
      ea = 0.0;
    }
  }
}

double OXSAT(double T, double elevation) {
  const double Ta = T + kKelvin;
  const double Ta2 = Ta * Ta;
  const double Ta3 = Ta2 * Ta;
  const double Ta4 = Ta2 * Ta2;
  const double lnDOsat = -139.34411 + 157570.1 / Ta - 66423080.0 / Ta2 + 1.2438e10 / Ta3 - 8.621949e11 / Ta4;
  // Saturation falls with the air pressure of the site.
  return std::exp(lnDOsat) * (1.0 - 0.0001148 * elevation);
}

}  // namespace varnok
