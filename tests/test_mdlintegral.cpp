// The simulation driver and the frame of the right-hand side, on models generated in code:
// transport through a junction, reactors in series, the dam ratio, the sediment-water heat
// exchange, clipping under the Euler method, the day loop and the initial state.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "allocation_failure.hpp"
#include "model_fixture.hpp"
#include "modules/mdlSrcIn.hpp"
#include "modules/mdlintegral.hpp"
#include "modules/mdloutput.hpp"
#include "phsolve.hpp"
#include "run.hpp"
#include "runtime/freeformat_reader.hpp"
#include "simulation_fixture.hpp"
#include "varnok.hpp"

namespace varnok {
namespace {

using fixture::firstOrderPathogens;
using fixture::ModelSpec;
using fixture::modelText;
using fixture::Simulation;
using fixture::steadyBoundaries;

// ---- Transport

TEST(Transport, ConductivityIsConservedThroughAJunctionWithASourceAndAnAbstraction) {
  // The default network (a tributary joins the mainstem at element 4) with a point inflow at
  // km 15 and an abstraction at km 5 of the mainstem, and a diffuse inflow from km 18 to 12.
  ModelSpec layout;
  layout.nPoint = 2;
  fixture::ModelText text = modelText(layout);
  for (std::string& line : text.lines)
    if (line.rfind("'Point 2' 1 15 0 0.1", 0) == 0) line.replace(0, 20, "'Point 2' 1 5 0.05 0");
  Simulation sim(text.text());
  varnok::Run& run = sim.run;
  steadyBoundaries(run);
  prepareSimulation(run);
  IntegrationState& y = sim.state();
  const long n = run.counts.nElem;
  for (long i = 1; i <= n; ++i) {
    y.TE(1, i) = y.TE(2, i) = 20.0;
    for (int k = 1; k <= 15; ++k) y.C(k, i) = 1.0 + k;
    y.C(kConductivity, i) = 200.0 + 25.0 * static_cast<double>(i);
  }
  ASSERT_GT(run.ELM(2).inflowPerDay, 0.0);
  ASSERT_GT(run.ELM(4).abstractionPerDay + run.ELM(5).abstractionPerDay, 0.0);
  ASSERT_TRUE(run.TOPO(4).receivesTributary);
  sim.evaluate(0.3);

  // What enters and leaves the network: the headwaters, the sources and abstractions, the
  // outflow of the last element (whose exchange with the outlet is zero without a prescribed
  // downstream boundary). Everything between elements cancels.
  double boundary = 0.0, scale = 0.0;
  auto add = [&](double term) {
    boundary += term;
    scale += std::fabs(term);
  };
  long j = 0;
  for (long i = 1; i <= n; ++i) {
    const ElementRecord& e = run.ELM(i);
    if (run.TOPO(i).isHeadwaterTop) {
      ++j;
      const ElementRecord& hw = run.HW(j);
      add(hw.flowPerDay * y.CHW(kConductivity, j));
      add(hw.dispersionPerDay * (y.CHW(kConductivity, j) - y.C(kConductivity, i)));
    }
    add(e.inflowPerDay * run.evaluation.loads.LOAD(i).C[kConductivity]);
    add(-e.abstractionPerDay * y.C(kConductivity, i));
  }
  add(-run.ELM(n).flowPerDay * y.C(kConductivity, n));
  double total = 0.0;
  for (long i = 1; i <= n; ++i) total += sim.derivatives().DC(kConductivity, i) * run.ELM(i).volume;
  EXPECT_NEAR(total, boundary, 1e-12 * scale);
  EXPECT_EQ(y.C(kConductivity, n + 1), y.C(kConductivity, n));
  EXPECT_NE(run.evaluation.loads.LOAD(1).C[kConductivity], 0.0);
}

TEST(Transport, ReactorsInSeriesReachTheirExactSteadyStateUnderEuler) {
  // Five equal elements without dispersion: at steady state C_n = C_0 / (1 + k tau)^n.
  Simulation sim(fixture::singleReach(20, 0, "5"));
  varnok::Run& run = sim.run;
  steadyBoundaries(run);
  fixture::withoutDispersion(run);
  for (long i = 1; i <= 5; ++i) {
    ASSERT_EQ(run.ELM(i).flowPerDay, run.HW(1).flowPerDay);
    ASSERT_EQ(run.ELM(i).volume, run.ELM(1).volume);
  }
  const double tau = run.ELM(1).volume / run.ELM(1).flowPerDay;  // d
  const double k = 1.0 / tau;
  firstOrderPathogens(run.rates, k);
  // A step of at most a quarter of the time constant tau / 2, a power of two of a day.
  int16 steps = 4;
  while (1.0 / steps > tau / 8.0) steps = static_cast<int16>(2 * steps);
  sim.setSteps(steps);
  run.systemParams.nDays = static_cast<int16>(std::ceil(400.0 / steps));
  INTEGRATION(run);
  const double c0 = 100.0;
  double expected = c0;
  for (long i = 1; i <= 5; ++i) {
    expected = expected / (1.0 + k * tau);
    EXPECT_NEAR(sim.state().C(kPathogen, i), expected, 1e-9 * expected) << i;
  }
}

// ---- Dam ratio, sediment heat

TEST(DamRatio, OneMetreAtTwentyDegreesKeepsAboutFiftyEightPercentOfTheDeficit) {
  Simulation sim;
  varnok::Run& run = sim.run;
  steadyBoundaries(run);
  run.ELM(1).dropHeight = 1.0;
  run.ELM(2).dropHeight = 0.0;
  prepareSimulation(run);
  sim.state().TE(1, 1) = 20.0;
  sim.evaluate(0.5);
  const double H = static_cast<double>(3.281f);
  const double expected = 1.0 / (1.0 + static_cast<double>(0.1305f) * H * (1.0 - static_cast<double>(0.034f) * H) *
                                           (1.0 + static_cast<double>(0.046f) * 20.0));
  EXPECT_EQ(run.evaluation.DAM(1), expected);
  EXPECT_NEAR(run.evaluation.DAM(1), 0.5779, 5e-5);
  EXPECT_EQ(run.evaluation.DAM(2), 1.0);
}

TEST(CarbonateChemistry, EveryElementGetsThePhAndConstantsOfItsOwnWater) {
  for (PhMethod method : {PhMethod::NewtonRaphson, PhMethod::Bisection}) {
    Simulation sim;
    varnok::Run& run = sim.run;
    steadyBoundaries(run);
    run.systemParams.phMethod = method;
    prepareSimulation(run);
    IntegrationState& y = sim.state();
    for (long i = 1; i <= run.counts.nElem; ++i) {
      const double di = static_cast<double>(i);
      y.TE(1, i) = 10.0 + di;
      y.C(kConductivity, i) = 100.0 * di;
      y.C(kAlkalinity, i) = 80.0 + di;
      y.C(kTotalInorganicC, i) = 0.002 + 1e-4 * di;
    }
    sim.evaluate(0.25);
    for (long i = 1; i <= run.counts.nElem; ++i) {
      double pH = 0.0, K1 = 0.0, K2 = 0.0, Kw = 0.0, KH = 0.0;
      if (method == PhMethod::NewtonRaphson)
        PHSOLNEWTON(pH, y.C(kTotalInorganicC, i), y.TE(1, i), y.C(kAlkalinity, i), y.C(kConductivity, i));
      else
        PHSOLBISECT(pH, y.C(kTotalInorganicC, i), y.TE(1, i), y.C(kAlkalinity, i), y.C(kConductivity, i));
      CHEMRATES(y.TE(1, i), K1, K2, Kw, KH, y.C(kConductivity, i));
      EXPECT_EQ(run.evaluation.PHS(i), pH) << i;
      EXPECT_EQ(run.evaluation.K1S(i), K1) << i;
      EXPECT_EQ(run.evaluation.K2S(i), K2) << i;
      EXPECT_EQ(run.evaluation.KHS(i), KH) << i;
    }
    for (long j = 1; j <= run.counts.nHw; ++j) {
      double K1 = 0.0, K2 = 0.0, Kw = 0.0, KH = 0.0;
      CHEMRATES(y.TEHW(j), K1, K2, Kw, KH, y.CHW(kConductivity, j));
      EXPECT_EQ(run.evaluation.K1SHW(j), K1) << j;
      EXPECT_EQ(run.evaluation.KHSHW(j), KH) << j;
    }
  }
}

TEST(SedimentHeat, EqualTemperaturesExchangeNothingAndADifferenceDrivesBoth) {
  Simulation sim;
  varnok::Run& run = sim.run;
  steadyBoundaries(run);
  prepareSimulation(run);
  IntegrationState& y = sim.state();
  const long n = run.counts.nElem;
  for (long i = 1; i <= n; ++i) y.TE(1, i) = y.TE(2, i) = 15.0 + static_cast<double>(i);
  sim.evaluate(0.5);
  std::vector<double> waterRate(static_cast<std::size_t>(n + 1));
  for (long i = 1; i <= n; ++i) {
    EXPECT_EQ(sim.derivatives().DTE(2, i), 0.0) << i;
    waterRate[static_cast<std::size_t>(i)] = sim.derivatives().DTE(1, i);
  }

  // The sediment of element 3 one degree warmer: only element 3's rates change.
  y.TE(2, 3) = y.TE(1, 3) + 1.0;
  sim.evaluate(0.5);
  const LightHeatParams& lh = run.lightHeat;
  const double alpha = lh.sedThermalDiffusivity, Hs = lh.sedThermalThickness;
  const double depth = run.ELM(3).volume / run.ELM(3).surfaceArea;
  EXPECT_EQ(sim.derivatives().DTE(2, 3), 2.0 * alpha / (Hs * Hs) * -1.0);
  EXPECT_NEAR(sim.derivatives().DTE(1, 3) - waterRate[3],
              2.0 * alpha * lh.rhoSediment * lh.cpSediment / (lh.rhoWater * lh.cpWater) / (Hs * depth), 1e-9);
  for (long i : {1L, 2L, 4L, 5L}) EXPECT_EQ(sim.derivatives().DTE(1, i), waterRate[static_cast<std::size_t>(i)]) << i;
}

// ---- Driver

TEST(Driver, ElementsStartAtTheLastBranchTopMetAndNoDayRunsForZeroDays) {
  // Elements 1-2 (reach 1, headwater 1), 3 (the tributary, headwater 2), 4-5 below the junction.
  Simulation sim;
  varnok::Run& run = sim.run;
  run.systemParams.nDays = 0;
  run.rates.botAlgGrowthModel = BottomAlgaeGrowth::FirstOrder;
  const OutData before = run.outData;
  INTEGRATION(run);
  EXPECT_EQ(sim.console.str(), " Integrating: Euler method.\n");
  const IntegrationState& y = sim.state();
  const long expectedHeadwater[] = {0, 1, 1, 2, 2, 2};
  for (long i = 1; i <= 5; ++i) {
    const long j = expectedHeadwater[i];
    EXPECT_EQ(y.TE(1, i), y.TEHW(j)) << i;
    EXPECT_EQ(y.TE(2, i), y.TEHW(j)) << i;
    for (int k = 1; k <= 15; ++k) EXPECT_EQ(y.C(k, i), y.CHW(k, j)) << i << " " << k;
    EXPECT_EQ(y.C(kBottomAlgae, i), 1.0) << i;
    EXPECT_EQ(y.INB(i), 0.0);
    EXPECT_EQ(y.IPB(i), 0.0);
  }
  // Hour 0 of the headwaters, total inorganic carbon from their pH.
  EXPECT_EQ(y.TEHW(2), fixture::qualityValue(2, 0, 0));
  EXPECT_EQ(run.integration.PHHW(2), fixture::qualityValue(2, 15, 0));
  EXPECT_EQ(y.C(kTotalInorganicC, 6), 0.0);  // the outlet column is left to the evaluations
  EXPECT_EQ(run.outData.NSTEPS, before.NSTEPS);
}

TEST(Driver, DayLinesCountTheDaysAndTheClockRunsOnAcrossThem) {
  // Every boundary but the point sources repeats with the time of day. The daily cosine of a
  // point source is taken of the time itself, and its day constant is not exactly 2 pi, so the
  // same time of day on another day gives loads that differ in the last digits: the loads that
  // the last evaluation of a run leaves behind tell on which day's clock it was made.
  // Under Euler and Runge-Kutta the clock runs on, day d from d - 1 to d: the last evaluation is
  // at the start of the last step, d - 1/32, under Euler and at its end, d, under Runge-Kutta.
  // The adaptive method integrates every day from 0 to 1: its last evaluation, a stage of the
  // last step, lies in [0, 1) on every day.
  const struct {
    IntegrationMethod method;
    const char* announcement;
  } methods[] = {{IntegrationMethod::Euler, " Integrating: Euler method.\n"},
                 {IntegrationMethod::RungeKutta, " Integrating: Runge-Kutta 4th Order method.\n"},
                 {IntegrationMethod::AdaptiveStep, " Integrating: Adaptive-step method.\n"}};
  for (const auto& [method, announcement] : methods) {
    for (int days = 1; days <= 3; ++days) {
      SCOPED_TRACE(std::string(integrationMethodName(method)) + ", " + std::to_string(days) + " days");
      ModelSpec layout = fixture::singleReach(20, 0, "5");
      layout.nPoint = 1;  // at km 15, its temperature 20 +- 2 C, warmest at 0.6 d
      Simulation sim(layout);
      varnok::Run& run = sim.run;
      steadyBoundaries(run);
      PointSource& point = run.sources.POINT(1);
      for (int k = 1; k <= 14; ++k) point.CMEAN[static_cast<std::size_t>(k)] = fixture::kSteadyQuality[k];
      sim.setSteps(32);
      run.systemParams.integrationMethod = method;
      run.systemParams.nDays = static_cast<int16>(days);
      INTEGRATION(run);
      const char* dayLines[] = {" day      1\n", " day      2\n", " day      3\n"};
      std::string lines = announcement;
      for (int d = 0; d < days; ++d) lines += dayLines[d];
      EXPECT_EQ(sim.console.str(), lines);

      const double timeOfDay = run.evaluation.timeOfDay;
      double last = 0.0;        // the time of the last evaluation
      double otherClock = 0.0;  // the same time of day on the clock the method does not use
      switch (method) {
        case IntegrationMethod::Euler:
          last = days - 1.0 / 32.0;
          otherClock = last - (days - 1);
          EXPECT_EQ(timeOfDay, 0.96875);
          break;
        case IntegrationMethod::RungeKutta:
          last = days;
          otherClock = 1.0;
          EXPECT_EQ(timeOfDay, 0.0);
          break;
        case IntegrationMethod::AdaptiveStep:
          last = timeOfDay;
          otherClock = last + (days - 1);
          EXPECT_GT(timeOfDay, 0.0);
          break;
      }
      SourceLoads expected, other;
      sizeSourceLoads(expected, run.counts);
      sizeSourceLoads(other, run.counts);
      SOURCESCALC(last, run.ELM, run.sources, run.counts, expected);
      SOURCESCALC(otherClock, run.ELM, run.sources, run.counts, other);
      bool told = false;  // whether the two clocks give other loads anywhere
      for (long i = 1; i <= run.counts.nElem; ++i) {
        const QualityRecord& now = run.evaluation.loads.LOAD(i);
        EXPECT_EQ(now.temperature, expected.LOAD(i).temperature) << i;
        told = told || other.LOAD(i).temperature != expected.LOAD(i).temperature;
      }
      if (days > 1) {
        EXPECT_TRUE(told) << "the loads do not tell the days apart";
      }
    }
  }
}

TEST(Driver, LackOfMemoryStopsFirstInTheModuleArrays) {
  Simulation sim(fixture::singleReach(20, 0, "32"));
  // Every table of 32 reals or more fails: the first one the simulation makes is a flux array.
  try {
    const testing_support::FailLargeAllocations failing(32 * sizeof(double));
    prepareSimulation(sim.run);
    ADD_FAILURE() << "no stop";
  } catch (const FatalStop& stop) {
    EXPECT_EQ(stop.logLine(), freeFormatLine({kInsufficientMemory}));
    EXPECT_EQ(stop.stopText(), kInitIntegrationAllocationStop);
  }
}

// A console that keeps its last line and fails once more than `limit` lines are written, so
// that a day loop that does not end fails instead of hanging.
class LineLimitedConsole : private std::streambuf {
 public:
  explicit LineLimitedConsole(long limit) : stream_(this), limit_(limit) { stream_.exceptions(std::ios::badbit); }
  std::ostream& stream() { return stream_; }
  long lines() const { return lines_; }
  const std::string& lastLine() const { return last_; }

 private:
  int overflow(int c) override {
    if (c == '\n') {
      if (++lines_ > limit_) throw std::runtime_error("more lines than the run writes");
      last_ = current_;
      current_.clear();
    } else {
      current_ += static_cast<char>(c);
    }
    return c;
  }
  std::ostream stream_;
  long limit_;
  long lines_ = 0;
  std::string current_, last_;
};

TEST(Driver, TheLongestRunEndsAfterItsLastDay) {
  Simulation sim(fixture::singleReach(20, 0, "1"));
  varnok::Run& run = sim.run;
  steadyBoundaries(run);
  sim.setSteps(4);
  run.systemParams.nDays = 32767;
  LineLimitedConsole console(1 + 32767);
  run.console = &console.stream();
  INTEGRATION(run);
  EXPECT_EQ(console.lines(), 1 + 32767);
  EXPECT_EQ(console.lastLine(), " day  32767");
}

TEST(Driver, EulerClipsNegativeAndUndefinedConstituentsButNotTemperatures) {
  Simulation sim;
  varnok::Run& run = sim.run;
  steadyBoundaries(run, -4.0);
  for (long r = 1; r <= run.counts.nReach; ++r)
    for (long h = 0; h < 24; ++h) run.meteo.TAHH(h, r) = run.meteo.TDHH(h, r) = -30.0;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (QualityRecord& hour : run.HWB(1).HR) {
    hour.C[kPhytoplankton] = nan;
    hour.C[kConductivity] = 1e-3;
  }
  // An abstraction far beyond what the water brings takes the conductivity of element 1 below
  // zero at every step.
  run.ELM(1).abstractionPerDay = 1e12;
  // The day's Euler steps on the real right-hand side, without the recorder: water this far from
  // any real river has no CO2-saturation pH for the recorder to find.
  sim.setSteps(4);
  run.systemParams.nDays = 0;
  INTEGRATION(run);  // initial state only
  IntegrationState& y = sim.state();
  for (int step = 0; step < 4; ++step) {
    sim.evaluate(step / 4.0);
    eulerUpdate(y, sim.derivatives(), run.systemParams.dt);
  }
  EXPECT_EQ(y.C(kPhytoplankton, 1), 1.0e-6);
  EXPECT_EQ(y.C(kConductivity, 1), 1.0e-6);
  EXPECT_LT(y.TE(1, 3), 0.0);
  EXPECT_FALSE(std::isnan(y.TE(1, 1)));
}

// ---- The shipped example

std::string exampleText() {
  std::ifstream file(std::string(VARNOK_EXAMPLES_DIR) + "/clearwater.inp", std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(Example, NoEvaluationOrStepAllocatesOnceSetUp) {
  for (IntegrationMethod method :
       {IntegrationMethod::Euler, IntegrationMethod::RungeKutta, IntegrationMethod::AdaptiveStep}) {
    Simulation sim(exampleText());
    varnok::Run& run = sim.run;
    run.systemParams.integrationMethod = method;
    run.lightHeat.sedimentSimulation = true;
    run.systemParams.nDays = 1;
    INTEGRATION(run);
    SimulationWork& w = run.simulation;
    const SimulationModel model = simulationModel(run);
    auto rhs = [&](double t, IntegrationState& state, Derivatives& slopes) {
      DERIVS(model, state, t, slopes, run.evaluation, run.integration, sim.console);
    };
    int steps = 0;
    auto countSteps = [&](const IntegrationState&, double) { ++steps; };
    const double dt = run.systemParams.dt;
    try {
      const testing_support::FailLargeAllocations noAllocation(1);
      rhs(1.5, w.currentState, w.derivatives);
      switch (method) {
        case IntegrationMethod::Euler:
          eulerUpdate(w.currentState, w.derivatives, dt);
          break;
        case IntegrationMethod::RungeKutta:
          RK4(w.currentState, w.derivatives, 1.5, dt, w.rk4, rhs);
          break;
        case IntegrationMethod::AdaptiveStep:
          ODEINT(w.currentState, 0.0, 1.0, dt, true, w.adaptive, rhs, countSteps);
          break;
      }
    } catch (const std::bad_alloc&) {
      ADD_FAILURE() << integrationMethodName(method) << " allocated";
    }
    if (method == IntegrationMethod::AdaptiveStep) {
      EXPECT_GT(steps, 0);
    }
  }
}

TEST(Example, EulerDaysRunWithoutAMessageAndLeaveNoUndefinedValue) {
  for (bool sediment : {false, true}) {
    Simulation sim(exampleText());
    varnok::Run& run = sim.run;
    run.systemParams.integrationMethod = IntegrationMethod::Euler;
    run.lightHeat.sedimentSimulation = sediment;
    ASSERT_GE(run.systemParams.nDays, 1);
    INTEGRATION(run);
    const std::string console = sim.console.str();
    EXPECT_EQ(console.find("SOD"), std::string::npos) << sediment;
    EXPECT_NE(console.find(" day"), std::string::npos) << sediment;
    const IntegrationState& y = sim.state();
    for (long i = 1; i <= run.counts.nElem; ++i) {
      for (long r = 1; r <= 2; ++r) EXPECT_FALSE(std::isnan(y.TE(r, i))) << sediment << " " << i;
      for (long k = 1; k <= 16; ++k) EXPECT_FALSE(std::isnan(y.C(k, i))) << sediment << " " << i << " " << k;
      EXPECT_FALSE(std::isnan(y.INB(i)));
      EXPECT_FALSE(std::isnan(y.IPB(i)));
    }
  }
}

}  // namespace
}  // namespace varnok
