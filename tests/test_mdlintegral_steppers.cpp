#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "modules/mdlintegral.hpp"
#include "runtime/freeformat_writer.hpp"

namespace varnok {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The single-precision 1.0e-6 in double precision: what the Runge-Kutta stages clip to.
constexpr double kSingleMicro = 9.999999974752427e-7;

// A network of one element and one headwater: TE and C have the element column and the outlet
// column 2.
struct OneElement {
  InputCounts counts{.nReach = 1, .nHw = 1, .nElem = 1};
  IntegrationData data;
  IntegrationState y;
  Derivatives k1;
  Rk4Work rk4;
  AdaptiveWork adaptive;
  OneElement() {
    INITINTEGRATION(counts, data);
    y = INTEGRATION_(counts, data);
    sizeDerivatives(k1, counts);
    sizeRk4Work(rk4, counts);
    sizeAdaptiveWork(adaptive, counts);
  }
};

// One evaluation as the right-hand side saw it.
struct Evaluation {
  double t;
  const IntegrationState* state;
  double C1, INB, IPB, TE1;  // C(1,1), INB(1), IPB(1), TE(1,1) as given
};

// A right-hand side built from per-value slope functions, keeping a log of its evaluations and
// writing its time into the boundary values (TEHW(1), C(1,2)) as the model's does.
struct LoggingRhs {
  std::function<void(double, const IntegrationState&, Derivatives&)> slopes;
  std::vector<Evaluation> log;
  void operator()(double t, IntegrationState& s, Derivatives& d) {
    log.push_back({t, &s, s.C(1, 1), s.INB(1), s.IPB(1), s.TE(1, 1)});
    s.TEHW(1) = t;
    s.C(1, 2) = t;
    zeroDerivatives(d);
    slopes(t, s, d);
  }
};

void noRecord(const IntegrationState&, double) {}

// ---------------------------------------------------------------------------------------------
// Order of accuracy on problems with known solutions.

enum class Method { Euler, RungeKutta };

struct Problem {
  const char* name;
  double initial;
  double exact;  // at t = 1
  bool onTemperature;  // TE(1,1), else C(1,1)
  double (*slope)(double t, double v);
};

const Problem kDecay{"decay y' = -y", 1.0, std::exp(-1.0), false, [](double, double v) { return -v; }};
const Problem kCosine{"y' = cos t", 0.0, std::sin(1.0), true, [](double t, double) { return std::cos(t); }};

double& valueOf(IntegrationState& s, const Problem& p) { return p.onTemperature ? s.TE(1, 1) : s.C(1, 1); }

double integrateFixed(const Problem& p, Method method, int steps) {
  OneElement f;
  valueOf(f.y, p) = p.initial;
  auto rhs = [&p](double t, IntegrationState& s, Derivatives& d) {
    (p.onTemperature ? d.DTE(1, 1) : d.DC(1, 1)) = p.slope(t, valueOf(s, p));
  };
  const double h = 1.0 / steps;
  double t = 0.0;
  for (int n = 0; n < steps; ++n) {
    if (method == Method::Euler) {
      rhs(t, f.y, f.k1);
      eulerUpdate(f.y, f.k1, h);
    } else {
      RK4(f.y, f.k1, t, h, f.rk4, rhs);
    }
    t = t + h;
  }
  return valueOf(f.y, p) - p.exact;
}

TEST(Steppers, ErrorFallsWithTheOrderOfTheMethodAsTheStepHalves) {
  struct Case {
    Method method;
    const Problem* problem;
    double lowest, highest;  // bounds of the error ratio per halving
  };
  for (const Case& c : {Case{Method::Euler, &kDecay, 1.8, 2.2}, Case{Method::Euler, &kCosine, 1.8, 2.2},
                        Case{Method::RungeKutta, &kDecay, 14.0, 17.0}, Case{Method::RungeKutta, &kCosine, 14.0, 17.0}}) {
    SCOPED_TRACE(std::string(c.problem->name) + (c.method == Method::Euler ? " Euler" : " Runge-Kutta"));
    double previous = integrateFixed(*c.problem, c.method, 8);
    for (int steps : {16, 32, 64}) {
      const double error = integrateFixed(*c.problem, c.method, steps);
      EXPECT_GT(previous / error, c.lowest) << steps;
      EXPECT_LT(previous / error, c.highest) << steps;
      previous = error;
    }
  }
  // The adaptive method holds both problems to its tolerance over the day.
  for (const Problem* p : {&kDecay, &kCosine}) {
    OneElement f;
    valueOf(f.y, *p) = p->initial;
    auto rhs = [p](double t, IntegrationState& s, Derivatives& d) {
      (p->onTemperature ? d.DTE(1, 1) : d.DC(1, 1)) = p->slope(t, valueOf(s, *p));
    };
    ODEINT(f.y, 0.0, 1.0, 0.25, false, f.adaptive, rhs, noRecord);
    EXPECT_NEAR(valueOf(f.y, *p), p->exact, 1.0e-5) << p->name;
  }
}

// ---------------------------------------------------------------------------------------------
// Single steps against a hand computation of the formulas, to the last bit.

// Linear test system: every integrated value v has slope -rate x v + t, each value its own rate.
// The start values are small beside the change of one step, so that the last bits of a stage
// sum show in the result.
double rateOfC(long k) { return 0.37 * static_cast<double>(k); }
double rateOfTE(long r) { return 0.3 * static_cast<double>(r); }
constexpr double kRateINB = 0.2, kRateIPB = 0.4;

void linearSlopes(double t, const IntegrationState& s, Derivatives& d) {
  for (long k = 1; k <= 16; ++k) d.DC(k, 1) = -rateOfC(k) * s.C(k, 1) + t;
  for (long r = 1; r <= 2; ++r) d.DTE(r, 1) = -rateOfTE(r) * s.TE(r, 1) + t;
  d.DINB(1) = -kRateINB * s.INB(1) + t;
  d.DIPB(1) = -kRateIPB * s.IPB(1) + t;
}

void setLinearStart(IntegrationState& y) {
  for (long k = 1; k <= 16; ++k) y.C(k, 1) = 0.001 * static_cast<double>(k - 1);
  y.TE(1, 1) = 0.0;
  y.TE(2, 1) = 0.0031;
  y.INB(1) = 0.0;
  y.IPB(1) = 0.0017;
}

// Calls check(value after the step, rate, start value) for every integrated value.
template <class Check>
void forEachLinearValue(const IntegrationState& after, const IntegrationState& before, Check check) {
  for (long k = 1; k <= 16; ++k) check(after.C(k, 1), rateOfC(k), before.C(k, 1));
  for (long r = 1; r <= 2; ++r) check(after.TE(r, 1), rateOfTE(r), before.TE(r, 1));
  check(after.INB(1), kRateINB, before.INB(1));
  check(after.IPB(1), kRateIPB, before.IPB(1));
}

TEST(Steppers, OneStepOfEachMethodMatchesTheFormulasToTheLastBit) {
  const double t = 0.3, h = 0.0123;
  auto f = [](double rate, double v, double time) { return -rate * v + time; };
  {
    OneElement e;
    setLinearStart(e.y);
    const IntegrationState before = e.y;
    linearSlopes(t, e.y, e.k1);
    eulerUpdate(e.y, e.k1, h);
    forEachLinearValue(e.y, before, [&](double got, double rate, double v) {
      EXPECT_EQ(got, v + f(rate, v, t) * h);
    });
  }
  {
    OneElement e;
    setLinearStart(e.y);
    const IntegrationState before = e.y;
    RK4(e.y, e.k1, t, h, e.rk4, linearSlopes);
    forEachLinearValue(e.y, before, [&](double got, double rate, double v) {
      const double k1 = f(rate, v, t);
      const double k2 = f(rate, v + (h * 0.5) * k1, t + h * 0.5);
      const double k3 = f(rate, v + (h * 0.5) * k2, t + h * 0.5);
      const double k4 = f(rate, v + h * k3, t + h);
      EXPECT_EQ(got, v + (h / 6.0) * (k1 + 2.0 * k2 + 2.0 * k3 + k4));
    });
  }
  {
    // One adaptive step that ends the interval: the fifth-order solution of the tableau.
    OneElement e;
    setLinearStart(e.y);
    const IntegrationState before = e.y;
    std::vector<double> taken;
    ODEINT(e.y, t, t + h, h, true, e.adaptive, linearSlopes,
           [&](const IntegrationState&, double step) { taken.push_back(step); });
    ASSERT_EQ(taken, std::vector<double>{h});
    // The tableau as the table gives it, single-precision values widened (b42 in double).
    forEachLinearValue(e.y, before, [&](double got, double rate, double v) {
      const double k1 = f(rate, v, t);
      const double k2 = f(rate, v + h * (double(0.2f) * k1), t + double(0.2f) * h);
      const double k3 = f(rate, v + h * (double(0.075f) * k1 + double(0.225f) * k2), t + double(0.3f) * h);
      const double k4 =
          f(rate, v + h * (double(0.3f) * k1 + -0.9 * k2 + double(1.2f) * k3), t + double(0.6f) * h);
      const double k5 = f(rate,
                          v + h * (double(-0.2037037f) * k1 + double(2.5f) * k2 + double(-2.5925925f) * k3 +
                                   double(1.2962962f) * k4),
                          t + 1.0 * h);
      const double k6 = f(rate,
                          v + h * (double(0.029495804f) * k1 + double(0.341796875f) * k2 +
                                   double(0.04159433f) * k3 + double(0.4003454f) * k4 +
                                   double(0.061767578125f) * k5),
                          t + 0.875 * h);
      EXPECT_EQ(got, v + h * (double(0.0978836f) * k1 + double(0.40257648f) * k3 + double(0.21043772f) * k4 +
                              double(0.2891022f) * k6));
    });
  }
}

// ---------------------------------------------------------------------------------------------
// Evaluation counts and times, clipping, boundary values.

TEST(Steppers, EvaluationTimesAndCountsPerStep) {
  const double t = 0.75, h = 0.125;
  {
    OneElement e;
    LoggingRhs rhs{[](double, const IntegrationState&, Derivatives&) {}, {}};
    RK4(e.y, e.k1, t, h, e.rk4, rhs);
    ASSERT_EQ(rhs.log.size(), 4u);
    const double expected[] = {t, t + h * 0.5, t + h * 0.5, t + h};
    for (int s = 0; s < 4; ++s) EXPECT_EQ(rhs.log[s].t, expected[s]) << s;
    EXPECT_EQ(rhs.log[0].state, &e.y);  // the first stage is evaluated on y itself
    for (int s = 1; s < 4; ++s) EXPECT_EQ(rhs.log[s].state, &e.rk4.stageState) << s;
    // y's boundary values are those its own evaluation wrote, at t.
    EXPECT_EQ(e.y.TEHW(1), t);
    EXPECT_EQ(e.y.C(1, 2), t);
  }
  {
    OneElement e;
    LoggingRhs rhs{[](double, const IntegrationState&, Derivatives&) {}, {}};
    ODEINT(e.y, t, t + h, h, false, e.adaptive, rhs, noRecord);
    ASSERT_EQ(rhs.log.size(), 6u);  // k1 and one trial of five stages
    const double expected[] = {t,
                               t + double(0.2f) * h,
                               t + double(0.3f) * h,
                               t + double(0.6f) * h,
                               t + 1.0 * h,
                               t + 0.875 * h};
    for (int s = 0; s < 6; ++s) EXPECT_EQ(rhs.log[s].t, expected[s]) << s;
    EXPECT_EQ(rhs.log[0].state, &e.adaptive.stepState);
    for (int s = 1; s < 6; ++s) EXPECT_EQ(rhs.log[s].state, &e.adaptive.stageState) << s;
    EXPECT_EQ(e.y.TEHW(1), t);  // the start state takes the boundary values of the step's start
  }
}

// A steep fall of C(1,1), INB, IPB and TE(1,1) from small starting values: every stage lands
// below 0.
void steepFall(double, const IntegrationState&, Derivatives& d) {
  d.DC(1, 1) = -1000.0;
  d.DINB(1) = -1000.0;
  d.DIPB(1) = -1000.0;
  d.DTE(1, 1) = -1000.0;
}

void setSmallStart(IntegrationState& y) {
  y.C(1, 1) = 1.0;
  y.INB(1) = 1.0;
  y.IPB(1) = 1.0;
  y.TE(1, 1) = 1.0;
}

TEST(Steppers, NegativeStageValuesEnterTheNextEvaluationClipped) {
  const double h = 0.0625;
  struct Seen {
    bool clipped;  // C, INB and IPB arrive as the clip value; else below 0 as formed
  };
  {
    OneElement e;
    setSmallStart(e.y);
    LoggingRhs rhs{steepFall, {}};
    RK4(e.y, e.k1, 0.0, h, e.rk4, rhs);
    ASSERT_EQ(rhs.log.size(), 4u);
    for (int s = 1; s < 4; ++s) {
      SCOPED_TRACE(s + 1);
      EXPECT_EQ(rhs.log[s].C1, kSingleMicro);
      EXPECT_EQ(rhs.log[s].INB, kSingleMicro);
      EXPECT_EQ(rhs.log[s].IPB, kSingleMicro);
      EXPECT_LT(rhs.log[s].TE1, 0.0);  // temperatures are never clipped
    }
    EXPECT_EQ(e.y.C(1, 1), kSingleMicro);
    EXPECT_EQ(e.y.INB(1), kSingleMicro);
    EXPECT_EQ(e.y.IPB(1), kSingleMicro);
    EXPECT_EQ(e.y.TE(1, 1), 1.0 + (h / 6.0) * (-1000.0 + 2.0 * -1000.0 + 2.0 * -1000.0 + -1000.0));
  }
  {
    OneElement e;
    setSmallStart(e.y);
    LoggingRhs rhs{steepFall, {}};
    ODEINT(e.y, 0.0, h, h, false, e.adaptive, rhs, noRecord);
    ASSERT_EQ(rhs.log.size(), 6u);
    const Seen seen[] = {{false}, {true}, {true}, {true}, {true}};  // stages 2..6
    for (int s = 0; s < 5; ++s) {
      SCOPED_TRACE(s + 2);
      const Evaluation& ev = rhs.log[s + 1];
      if (seen[s].clipped) {
        EXPECT_EQ(ev.C1, kSingleMicro);
        EXPECT_EQ(ev.INB, kSingleMicro);
        EXPECT_EQ(ev.IPB, kSingleMicro);
      } else {
        EXPECT_EQ(ev.C1, 1.0 + h * (double(0.2f) * -1000.0));
        EXPECT_EQ(ev.INB, ev.C1);
        EXPECT_EQ(ev.IPB, ev.C1);
      }
      EXPECT_LT(ev.TE1, 0.0);
    }
    EXPECT_EQ(e.y.C(1, 1), kSingleMicro);
    EXPECT_EQ(e.y.INB(1), kSingleMicro);
    EXPECT_EQ(e.y.IPB(1), kSingleMicro);
    EXPECT_LT(e.y.TE(1, 1), 0.0);
  }
}

TEST(Steppers, EulerClipsToTheDoublePrecisionValue) {
  struct Case {
    double start, slope, expected;
  };
  const double dt = 0.25;
  for (const Case& c : {Case{1.0, -8.0, 1.0e-6}, Case{1.0, kNaN, 1.0e-6}, Case{1.0, -4.0, 0.0},
                        Case{-1.0, 0.0, 1.0e-6}, Case{2.0, 1.0, 2.25}}) {
    SCOPED_TRACE(testing::Message() << c.start << " " << c.slope);
    OneElement e;
    e.y.C(16, 1) = e.y.INB(1) = e.y.IPB(1) = e.y.TE(2, 1) = c.start;
    e.k1.DC(16, 1) = e.k1.DINB(1) = e.k1.DIPB(1) = e.k1.DTE(2, 1) = c.slope;
    eulerUpdate(e.y, e.k1, dt);
    EXPECT_EQ(e.y.C(16, 1), c.expected);
    EXPECT_EQ(e.y.INB(1), c.expected);
    EXPECT_EQ(e.y.IPB(1), c.expected);
    const double temperature = c.start + c.slope * dt;  // never clipped
    if (std::isnan(temperature))
      EXPECT_TRUE(std::isnan(e.y.TE(2, 1)));
    else
      EXPECT_EQ(e.y.TE(2, 1), temperature);
  }
}

// ---------------------------------------------------------------------------------------------
// Step control of the adaptive method.

TEST(AdaptiveStep, StepsThatPassWithATinyErrorGrowFivefoldUntilCutAtTheEndOfTheDay) {
  OneElement e;
  e.y.C(1, 1) = 1.0;
  LoggingRhs rhs{[](double, const IntegrationState& s, Derivatives& d) { d.DC(1, 1) = -0.01 * s.C(1, 1); }, {}};
  std::vector<double> taken;
  ODEINT(e.y, 0.0, 1.0, 1.0 / 64, true, e.adaptive, rhs,
         [&](const IntegrationState& s, double step) {
           EXPECT_EQ(&s, &e.adaptive.stepState);
           taken.push_back(step);
         });
  EXPECT_EQ(taken, (std::vector<double>{1.0 / 64, 5.0 / 64, 25.0 / 64, 33.0 / 64}));
  EXPECT_EQ(rhs.log.size(), 4u * 6u);  // every step passed at its first trial
  // The weights, held in single precision, add up to 1 only within about 1e-8.
  EXPECT_NEAR(e.y.C(1, 1), std::exp(-0.01), 1.0e-9);
  EXPECT_EQ(e.y.TEHW(1), 31.0 / 64);  // boundary values of the last step's start
}

// A right-hand side whose only slope is `k6` on C(1,1) at stage 6 of the first `kickedTrials`
// trials: with C(1,1) = v and a first trial of length h the error ratio of that trial is
// |h x (dc6 x k6) / v| / 1.0e-4.
struct StageSixKick {
  const AdaptiveWork* work;
  double k6;
  int kickedTrials = 1;
  int stage = 0, trials = 0;
  std::vector<double> stageTwoTimes{};
  void operator()(double t, IntegrationState& s, Derivatives& d) {
    zeroDerivatives(d);
    if (&s == &work->stepState) {
      stage = 1;
      return;
    }
    stage = stage == 6 ? 2 : stage + 1;
    if (stage == 2) stageTwoTimes.push_back(t);
    if (stage == 6 && ++trials <= kickedTrials) d.DC(1, 1) = k6;
  }
};

constexpr double kFirstTrial = 0.125;

double firstTrialRatio(double v) {
  return std::fabs(kFirstTrial * (double(0.039102197f) * 1.0) / v) / double(1.0e-4f);
}

// The start value of C(1,1) that puts the first trial's error ratio at exactly `ratio`
// (searched ulp by ulp around the quotient).
double valueForRatio(double ratio) {
  double v = kFirstTrial * double(0.039102197f) / (double(1.0e-4f) * ratio);
  for (int n = 0; n < 1000 && firstTrialRatio(v) != ratio; ++n)
    v = std::nextafter(v, firstTrialRatio(v) > ratio ? 1.0e300 : 0.0);
  return v;
}

// The largest start value of C(1,1) below valueForRatio(ratio) whose ratio exceeds `ratio`.
double valueJustAbove(double ratio) {
  double v = valueForRatio(ratio);
  while (!(firstTrialRatio(v) > ratio)) v = std::nextafter(v, 0.0);
  return v;
}

TEST(AdaptiveStep, ErrorRatioDecidesAcceptanceAndTheNextTrialStep) {
  struct Case {
    const char* name;
    double v;           // C(1,1) at the start
    bool accepted;      // at the first trial
    double nextLength;  // the next trial: the retry, or the first trial of the next step
  };
  const double h = kFirstTrial;
  const double one = valueForRatio(1.0);
  const double aboveOne = valueJustAbove(1.0);
  const double growLimit = valueForRatio(double(1.89e-4f));
  const double aboveGrowLimit = valueJustAbove(double(1.89e-4f));
  ASSERT_EQ(firstTrialRatio(one), 1.0);
  ASSERT_GT(firstTrialRatio(aboveOne), 1.0);
  ASSERT_EQ(firstTrialRatio(growLimit), double(1.89e-4f));
  ASSERT_GT(firstTrialRatio(aboveGrowLimit), double(1.89e-4f));
  const Case cases[] = {
      {"e = 1 passes", one, true, double(0.9f) * h * std::pow(1.0, -0.2)},
      {"e just above 1 shrinks", aboveOne, false, double(0.9f) * h * std::pow(firstTrialRatio(aboveOne), -0.25)},
      {"e = 1e5 shrinks to a tenth", valueForRatio(1.0e5), false, double(0.1f) * h},
      {"e = 1.89e-4 grows fivefold", growLimit, true, 5.0 * h},
      {"e above 1.89e-4 grows by the rule", aboveGrowLimit, true,
       double(0.9f) * h * std::pow(firstTrialRatio(aboveGrowLimit), -0.2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OneElement e;
    e.y.C(1, 1) = c.v;
    StageSixKick rhs{&e.adaptive, 1.0};
    std::vector<double> taken;
    ODEINT(e.y, 0.0, 1.0, h, true, e.adaptive, rhs,
           [&](const IntegrationState&, double step) { taken.push_back(step); });
    ASSERT_GE(rhs.stageTwoTimes.size(), 2u);
    ASSERT_FALSE(taken.empty());
    const double nextStart = c.accepted ? h : 0.0;
    EXPECT_EQ(rhs.stageTwoTimes[1], nextStart + double(0.2f) * c.nextLength);
    if (c.accepted) {
      EXPECT_EQ(taken[0], h);
    }
  }
}

TEST(AdaptiveStep, ErrorRatioLeavesOutBottomAlgaeAndInternalNutrientsAndNaN) {
  OneElement e;
  IntegrationState estimate = e.y, scale = e.y;
  for (long k = 1; k <= 16; ++k) scale.C(k, 1) = 1.0;
  scale.TE(1, 1) = scale.TE(2, 1) = 1.0;
  estimate.C(16, 1) = 1.0;  // bottom algae
  estimate.INB(1) = estimate.IPB(1) = 1.0;
  estimate.C(3, 1) = kNaN;
  estimate.C(1, 2) = 1.0;  // outlet column
  EXPECT_EQ(errorRatio(estimate, scale), 0.0);
  estimate.TE(2, 1) = -2.0e-4;
  estimate.C(15, 1) = 1.0e-4;
  EXPECT_EQ(errorRatio(estimate, scale), 2.0e-4 / double(1.0e-4f));
}

template <class Rhs>
FatalStop stopOfDay(OneElement& e, double x1, double x2, double h1, Rhs&& rhs, int& recorded) {
  try {
    ODEINT(e.y, x1, x2, h1, true, e.adaptive, rhs, [&](const IntegrationState&, double) { ++recorded; });
  } catch (const FatalStop& stop) {
    return stop;
  }
  ADD_FAILURE() << "the day ended without a stop";
  return FatalStop("", "");
}

TEST(AdaptiveStep, ADayOfMoreThanAThousandStepsStopsTheRun) {
  OneElement e;
  e.y.TE(1, 1) = 20.0;
  // A fast relaxation of the water temperature holds the step near the stability limit.
  auto stiff = [](double, IntegrationState& s, Derivatives& d) { d.DTE(1, 1) = -1.0e5 * s.TE(1, 1); };
  int recorded = 0;
  const FatalStop stop = stopOfDay(e, 0.0, 1.0, 0.25, stiff, recorded);
  EXPECT_EQ(stop.logLine(), freeFormatLine({"Adaptive step method needed more than 1000 steps in one day!"}));
  EXPECT_EQ(stop.stopText(), "Adaptive step method needed more than 1000 steps in one day!");
  EXPECT_EQ(recorded, 1000);
  EXPECT_EQ(e.y.TE(1, 1), 20.0);  // the caller's state is untouched
}

TEST(AdaptiveStep, AStepThatNoLongerMovesTheTimeStopsTheRun) {
  OneElement e;
  e.y.C(1, 1) = 1.0;
  StageSixKick kickEveryTrial{&e.adaptive, 1.0e300, 1000000};
  int recorded = 0;
  const FatalStop stop = stopOfDay(e, 1.0, 2.0, 0.25, kickEveryTrial, recorded);
  EXPECT_EQ(stop.logLine(), freeFormatLine({"Stepsize underflow in rkqs!"}));
  EXPECT_EQ(stop.stopText(), "Stepsize underflow in rkqs!");
  EXPECT_EQ(recorded, 0);
  EXPECT_EQ(e.y.C(1, 1), 1.0);
}

TEST(Steppers, KeptWorkStatesAreResetAndNeverReallocated) {
  OneElement e;
  setLinearStart(e.y);
  const double* stage = &e.rk4.stageState.C(1, 1);
  const double* step = &e.adaptive.stepState.C(1, 1);
  const double* trial = &e.adaptive.trialState.TE(1, 1);
  const double* start = &e.y.C(1, 1);
  // A right-hand side that leaves the stage state's boundary values alone sees the zeros of a
  // fresh state at every call, whatever an earlier call left there.
  std::vector<double> seenOutlet;
  auto rhs = [&](double t, IntegrationState& s, Derivatives& d) {
    linearSlopes(t, s, d);
    if (&s == &e.rk4.stageState) {
      seenOutlet.push_back(s.TE(2, 2));
      s.TE(2, 2) = 99.0;
    }
  };
  for (int n = 0; n < 3; ++n) RK4(e.y, e.k1, 0.25 * n, 0.25, e.rk4, rhs);
  EXPECT_EQ(seenOutlet, (std::vector<double>{0, 99, 99, 0, 99, 99, 0, 99, 99}));
  ODEINT(e.y, 0.0, 1.0, 0.25, false, e.adaptive, linearSlopes, noRecord);
  ODEINT(e.y, 0.0, 1.0, 0.25, false, e.adaptive, linearSlopes, noRecord);
  EXPECT_EQ(&e.rk4.stageState.C(1, 1), stage);
  EXPECT_EQ(&e.adaptive.stepState.C(1, 1), step);
  EXPECT_EQ(&e.adaptive.trialState.TE(1, 1), trial);
  EXPECT_EQ(&e.y.C(1, 1), start);
}

}  // namespace
}  // namespace varnok
