// Verification of the simulation as a whole, on small models generated in code, against what a
// water-quality modeller checks first: the mass of a conservative constituent closes over the
// network, first-order decay follows the exact solution of the discrete scheme, the three
// methods agree as the step shrinks, and a shaded pond settles at its equilibrium temperature.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "model_fixture.hpp"
#include "modules/mdlintegral.hpp"
#include "modules/mdllightheat.hpp"
#include "run.hpp"
#include "simulation_fixture.hpp"

namespace varnok {
namespace {

using fixture::firstOrderPathogens;
using fixture::kSteadyQuality;
using fixture::ModelSpec;
using fixture::modelText;
using fixture::Simulation;
using fixture::steadyBoundaries;
using fixture::withoutDispersion;

constexpr double kSecondsPerDay = 86400.0;

// A figure for the test record, in scientific notation.
std::string scientific(double v) {
  std::ostringstream s;
  s << std::scientific << std::setprecision(2) << v;
  return s.str();
}

// ---- Mass balance of conductivity

// Conductivity of the water below the outlet, umhos.
constexpr double kOutletConductivity = 250.0;
// Daily cycle of the conductivity of the point inflow: mean, amplitude (umhos), time of the
// maximum (d).
constexpr double kInflowConductivity = 400.0, kInflowAmplitude = 60.0, kInflowMaxTime = 0.3;
// Conductivity of the diffuse inflow, umhos.
constexpr double kDiffuseConductivity = 500.0;

// The default network (a tributary joins the mainstem at element 4) with a point inflow at km
// 15 whose conductivity follows a daily cycle, a point abstraction at km 5, a diffuse inflow
// from km 18 to 12 and a prescribed downstream boundary; every source carries plausible water.
std::string massBalanceModel() {
  using fixture::detail::number;
  ModelSpec layout;
  layout.nPoint = 2;
  layout.downstreamSwitch = "T";
  fixture::ModelText text = modelText(layout);
  std::vector<std::string>& L = text.lines;
  for (std::size_t i = 0; i < L.size(); ++i) {
    if (L[i].rfind("'Point 1' ", 0) == 0)
      for (std::size_t k = 1; k <= 14; ++k)
        L[i + k] = k == 1 ? number(kInflowConductivity) + " " + number(kInflowAmplitude) + " " + number(kInflowMaxTime)
                          : number(kSteadyQuality[k]) + " 0 0.5";
    if (L[i].rfind("'Point 2' 1 15 0 0.1", 0) == 0) L[i].replace(0, 20, "'Point 2' 1 5 0.05 0");
    if (L[i].rfind("'Diffuse 1' ", 0) == 0)
      for (std::size_t k = 1; k <= 14; ++k) L[i + k] = number(k == 1 ? kDiffuseConductivity : kSteadyQuality[k]);
  }
  return text.text();
}

// Conductivity carried across the boundaries of the network at one evaluation, umhos x m3/d,
// worked out from the model's inputs: what the headwaters and the sources bring in, what the
// abstractions and the outflow take out, and the dispersive exchange with the headwaters and
// with the water below the outlet. Between the elements everything cancels.
struct BoundaryFlows {
  double in = 0.0, out = 0.0, exchange = 0.0;
};

BoundaryFlows boundaryFlows(const Run& run, const IntegrationState& y, double t) {
  BoundaryFlows f;
  const long n = run.counts.nElem;
  long j = 0;
  for (long i = 1; i <= n; ++i) {
    if (run.TOPO(i).isHeadwaterTop) {
      ++j;
      f.in += run.HW(j).flowPerDay * kSteadyQuality[kConductivity];
      f.exchange += run.HW(j).dispersionPerDay * (kSteadyQuality[kConductivity] - y.C(kConductivity, i));
    }
    f.out += run.ELM(i).abstractionPerDay * y.C(kConductivity, i);
  }
  const double cycle = kInflowConductivity + kInflowAmplitude * std::cos(6.28318530717958 * (t - kInflowMaxTime));
  f.in += fixture::kPointFlow * kSecondsPerDay * std::max(0.0, cycle);
  f.in += fixture::kDiffuseFlow * kSecondsPerDay * kDiffuseConductivity;
  f.out += run.ELM(n).flowPerDay * y.C(kConductivity, n);
  f.exchange += run.ELM(n).dispersionPerDay * (kOutletConductivity - y.C(kConductivity, n));
  return f;
}

// Conductivity held in the network, umhos x m3.
double storedConductivity(const Run& run, const IntegrationState& y) {
  double s = 0.0;
  for (long i = 1; i <= run.counts.nElem; ++i) s += run.ELM(i).volume * y.C(kConductivity, i);
  return s;
}

TEST(MassBalance, ConductivityClosesOverTheNetworkOnASteadyDay) {
  // Each step of Euler changes the stored conductivity by dt x (what crosses the boundaries at
  // the start of the step); a Runge-Kutta step by h/6 x (k1 + 2 k2 + 2 k3 + k4) of the same
  // boundary flows at its four stages. Summed over a day, the change of storage equals
  // the weighted boundary flows to rounding; after enough days the day repeats itself, so what
  // came in equals what went out.
  for (IntegrationMethod method : {IntegrationMethod::Euler, IntegrationMethod::RungeKutta}) {
    SCOPED_TRACE(integrationMethodName(method));
    Simulation sim(massBalanceModel());
    varnok::Run& run = sim.run;
    steadyBoundaries(run);
    for (QualityRecord& hour : run.downstreamBoundary.HR) {
      hour.temperature = 20.0;
      for (int k = 1; k <= 14; ++k) hour.C[static_cast<std::size_t>(k)] = kSteadyQuality[k];
      hour.C[kConductivity] = kOutletConductivity;
      hour.pH = 7.5;
    }
    const long n = run.counts.nElem;
    ASSERT_EQ(run.sources.POINT(1).CAMP[kConductivity], kInflowAmplitude);
    ASSERT_EQ(run.sources.POINT(1).CMEAN[kConductivity], kInflowConductivity);
    ASSERT_EQ(run.sources.POINT(1).CMAXTIME[kConductivity], kInflowMaxTime);
    ASSERT_EQ(run.sources.POINT(1).flow, fixture::kPointFlow);
    ASSERT_LT(run.sources.POINT(2).flow, 0.0);
    ASSERT_EQ(run.sources.DIFFU(1).flow, fixture::kDiffuseFlow);
    ASSERT_EQ(run.sources.DIFFU(1).C[kConductivity], kDiffuseConductivity);
    // Channels this short and this fast carry no dispersion beyond the numerical one; give every
    // element and headwater a bulk exchange of a fifth of its flow, so that the exchange with the
    // headwaters and with the water below the outlet takes part in the balance.
    for (long i = 1; i <= n; ++i) run.ELM(i).dispersionPerDay = 0.2 * run.ELM(i).flowPerDay;
    for (long j = 1; j <= run.counts.nHw; ++j) run.HW(j).dispersionPerDay = 0.2 * run.HW(j).flowPerDay;
    ASSERT_GT(run.ELM(n).dispersionPerDay, 0.0);
    ASSERT_TRUE(run.TOPO(4).receivesTributary);
    run.systemParams.integrationMethod = method;
    run.systemParams.nDays = 0;
    INTEGRATION(run);  // the initial state from the headwaters; the days are stepped below

    IntegrationState& y = sim.state();
    const double dt = run.systemParams.dt;
    const int16 steps = run.systemParams.stepsPerDay;
    const SimulationModel model = simulationModel(run);
    BoundaryFlows day;
    auto add = [&](double weight, const BoundaryFlows& f) {
      day.in += weight * f.in;
      day.out += weight * f.out;
      day.exchange += weight * f.exchange;
    };
    const double stageWeight[] = {1.0, 2.0, 2.0, 1.0};
    int stage = 0;
    auto rhs = [&](double t, IntegrationState& state, Derivatives& slopes) {
      DERIVS(model, state, t, slopes, run.evaluation, run.integration, sim.console);
      add(dt / 6.0 * stageWeight[stage % 4], boundaryFlows(run, state, t));
      ++stage;
    };
    double worstDiscreteError = 0.0, firstDayChange = 0.0, steadyError = 0.0;
    const int days = 10;
    for (int d = 0; d < days; ++d) {
      day = {};
      const double before = storedConductivity(run, y);
      for (int s = 0; s < steps; ++s) {
        const double t = d + s * dt;
        if (method == IntegrationMethod::Euler) {
          sim.evaluate(t);
          add(dt, boundaryFlows(run, y, t));
          eulerUpdate(y, sim.derivatives(), dt);
        } else {
          RK4(y, run.simulation.derivatives, t, dt, run.simulation.rk4, rhs);
        }
      }
      const double change = storedConductivity(run, y) - before;
      if (d == 0) firstDayChange = change / day.in;
      worstDiscreteError = std::max(worstDiscreteError, std::fabs(change - (day.in - day.out + day.exchange)) / day.in);
      steadyError = std::fabs(day.in + day.exchange - day.out) / day.in;
    }
    // The first day starts from headwater water everywhere: the storage does change.
    EXPECT_GT(std::fabs(firstDayChange), 1e-3);
    EXPECT_LT(worstDiscreteError, 1e-12);
    EXPECT_LT(steadyError, 1e-9);
    RecordProperty(std::string(integrationMethodName(method)) + " discrete error", scientific(worstDiscreteError));
    RecordProperty(std::string(integrationMethodName(method)) + " steady-day error", scientific(steadyError));
  }
}

// ---- First-order decay along a chain of reactors

// Lower-triangular Toeplitz matrices of order n as their first columns: P[m] multiplies the
// m-fold shift to the next element downstream. They commute, and their product is a truncated
// convolution.
using Toeplitz = std::vector<double>;

Toeplitz product(const Toeplitz& a, const Toeplitz& b) {
  Toeplitz p(a.size(), 0.0);
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t m = 0; i + m < a.size(); ++m) p[i + m] += a[i] * b[m];
  return p;
}

Toeplitz power(Toeplitz a, int n) {
  Toeplitz p(a.size(), 0.0);
  p[0] = 1.0;
  for (; n > 0; n >>= 1) {
    if (n & 1) p = product(p, a);
    a = product(a, a);
  }
  return p;
}

// Binomial coefficient, exact in doubles for the small arguments here.
double binomial(int n, int m) {
  double b = 1.0;
  for (int r = 1; r <= m; ++r) b = b * (n - m + r) / r;
  return b;
}

TEST(DecayChain, PathogensFollowTheExactSolutionOfTheDiscreteScheme) {
  // Five equal elements without dispersion below a headwater of steady quality; pathogens decay
  // at k. With q = Q/V, element i obeys C_i' = q (C_{i-1} - C_i) - k C_i, C_0 the headwater,
  // whose steady state is C*_i = C_0 r^i with r = q / (q + k). The deviation D = C - C* of the
  // whole chain moves by one matrix per step, A = -(q + k) I + q S with S the shift downstream:
  // Euler by I + dt A, so after n steps D_i = sum_m binom(n, m) a^(n-m) b^m D_{i-m}(0) with
  // a = 1 - dt (q + k), b = dt q; the fourth-order Runge-Kutta step by the Taylor polynomial
  // I + dt A + (dt A)^2/2 + (dt A)^3/6 + (dt A)^4/24, raised to the n-th power.
  for (IntegrationMethod method : {IntegrationMethod::Euler, IntegrationMethod::RungeKutta}) {
    SCOPED_TRACE(integrationMethodName(method));
    Simulation sim(fixture::singleReach(20, 0, "5"));
    varnok::Run& run = sim.run;
    steadyBoundaries(run);
    run.systemParams.integrationMethod = method;
    withoutDispersion(run);
    const int nElem = 5;
    for (long i = 1; i <= nElem; ++i) {
      ASSERT_EQ(run.ELM(i).flowPerDay, run.HW(1).flowPerDay);
      ASSERT_EQ(run.ELM(i).volume, run.ELM(1).volume);
    }
    const double q = run.ELM(1).flowPerDay / run.ELM(1).volume;  // 1/d
    const double k = 1.3;                                         // 1/d
    firstOrderPathogens(run.rates, k);
    // One recorded day of 64 steps: the diurnal series holds the chain after every step.
    sim.setSteps(64);
    run.systemParams.nDays = 1;
    const double dt = run.systemParams.dt;
    ASSERT_LT(dt * (q + k), 1.0);
    INTEGRATION(run);
    const OutData& record = run.outData;
    ASSERT_EQ(record.NSTEPS, 64);

    const double c0 = kSteadyQuality[kPathogen];
    const double r = q / (q + k);
    std::vector<double> steady(nElem + 1), start(nElem + 1);
    for (int i = 1; i <= nElem; ++i) {
      steady[i] = c0 * std::pow(r, i);
      start[i] = c0 - steady[i];  // every element starts at the headwater's water
    }
    // The matrix of one Runge-Kutta step.
    Toeplitz R(nElem, 0.0);
    {
      Toeplitz hA(nElem, 0.0), term(nElem, 0.0);
      hA[0] = -dt * (q + k);
      hA[1] = dt * q;
      term[0] = 1.0;
      for (int p = 0; p <= 4; ++p) {
        for (int m = 0; m < nElem; ++m) R[m] += term[m];
        term = product(term, hA);
        for (double& v : term) v /= p + 1;
      }
    }
    const double a = 1.0 - dt * (q + k), b = dt * q;
    double worst = 0.0;
    for (int n = 0; n <= record.NSTEPS; ++n) {
      Toeplitz stepsMatrix(nElem, 0.0);
      if (method == IntegrationMethod::Euler)
        for (int m = 0; m < nElem && m <= n; ++m) stepsMatrix[m] = binomial(n, m) * std::pow(a, n - m) * std::pow(b, m);
      else
        stepsMatrix = power(R, n);
      for (int i = 1; i <= nElem; ++i) {
        double deviation = 0.0;
        for (int m = 0; m < i; ++m) deviation += stepsMatrix[m] * start[i - m];
        const double expected = steady[i] + deviation;
        const double actual = record.CPR(kPathogen, i, n);
        EXPECT_NEAR(actual, expected, 1e-12 * expected) << "element " << i << " step " << n;
        worst = std::max(worst, std::fabs(actual - expected) / expected);
      }
    }
    // Over the day the chain goes from the headwater's water to close to its steady state.
    EXPECT_NEAR(record.CPR(kPathogen, nElem, 0), c0, 0.0);
    EXPECT_NEAR(record.CPR(kPathogen, nElem, 64), steady[nElem], 1e-2 * steady[nElem]);
    EXPECT_LT(steady[nElem], 0.6 * c0);
    RecordProperty(std::string(integrationMethodName(method)) + " relative error", scientific(worst));
  }
}

// ---- The three methods

// The integrated values of every element at the end of the simulation: water and sediment
// temperature, the 16 constituents, the internal nitrogen and phosphorus of the bottom algae,
// row by row (each row over the elements).
using EndState = std::vector<std::vector<double>>;

// The default network without sources, under steady weather and headwaters (the sun still goes
// round), simulated for `days` days with `method` at `stepsPerDay` steps (the first trial step of
// the adaptive method).
EndState endState(IntegrationMethod method, int16 stepsPerDay, int16 days) {
  ModelSpec layout;
  layout.nPoint = 0;
  layout.nDiffuse = 0;
  Simulation sim(layout);
  varnok::Run& run = sim.run;
  steadyBoundaries(run);
  run.rates.botAlgGrowthModel = BottomAlgaeGrowth::FirstOrder;
  run.systemParams.integrationMethod = method;
  sim.setSteps(stepsPerDay);
  run.systemParams.nDays = days;
  INTEGRATION(run);
  const IntegrationState& y = sim.state();
  const long n = run.counts.nElem;
  EndState rows;
  auto row = [&](auto value) {
    std::vector<double> r;
    for (long i = 1; i <= n; ++i) r.push_back(value(i));
    rows.push_back(r);
  };
  for (long t = 1; t <= 2; ++t) row([&](long i) { return y.TE(t, i); });
  for (long k = 1; k <= 16; ++k) row([&](long i) { return y.C(k, i); });
  row([&](long i) { return y.INB(i); });
  row([&](long i) { return y.IPB(i); });
  return rows;
}

// The largest difference of two end states, each row measured against the largest magnitude
// of that row in `reference`.
double difference(const EndState& a, const EndState& reference) {
  double worst = 0.0;
  for (std::size_t r = 0; r < reference.size(); ++r) {
    double scale = 0.0;
    for (double v : reference[r]) scale = std::max(scale, std::fabs(v));
    if (scale == 0.0) continue;
    for (std::size_t i = 0; i < reference[r].size(); ++i)
      worst = std::max(worst, std::fabs(a[r][i] - reference[r][i]) / scale);
  }
  return worst;
}

TEST(Methods, ConvergeToTheSameStateAsTheStepShrinks) {
  // Four days from the headwaters' water under a steady sky: the end states of Euler and of the
  // fourth-order Runge-Kutta method approach the state of a Runge-Kutta run at 1024 steps a
  // day, Euler at first order (halving the step halves the difference), Runge-Kutta faster (the
  // sun's rise and set bend the right-hand side, so the full fourth order is not reached); the
  // adaptive method lands within its tolerance whatever its first trial step.
  const int16 days = 4;
  const EndState reference = endState(IntegrationMethod::RungeKutta, 1024, days);
  const int16 steps[] = {32, 64, 128, 256};
  double euler[4], rungeKutta[4];
  for (int s = 0; s < 4; ++s) {
    euler[s] = difference(endState(IntegrationMethod::Euler, steps[s], days), reference);
    rungeKutta[s] = difference(endState(IntegrationMethod::RungeKutta, steps[s], days), reference);
    RecordProperty("Euler at " + std::to_string(steps[s]), scientific(euler[s]));
    RecordProperty("Runge-Kutta at " + std::to_string(steps[s]), scientific(rungeKutta[s]));
    EXPECT_LT(rungeKutta[s], euler[s] / 10.0) << steps[s];
  }
  for (int s = 1; s < 4; ++s) {
    EXPECT_GT(euler[s - 1] / euler[s], 1.8) << steps[s];
    EXPECT_LT(euler[s - 1] / euler[s], 2.3) << steps[s];
    EXPECT_GT(rungeKutta[s - 1] / rungeKutta[s], 4.0) << steps[s];
  }
  EXPECT_LT(euler[3], 5e-3);
  EXPECT_LT(rungeKutta[3], 1e-5);
  for (int16 firstStep : {4, 64}) {
    const double adaptive = difference(endState(IntegrationMethod::AdaptiveStep, firstStep, days), reference);
    RecordProperty("Adaptive step from " + std::to_string(firstStep), scientific(adaptive));
    EXPECT_LT(adaptive, 1e-4) << firstStep;
  }
}

// ---- Equilibrium temperature

// Weather of the pond, constant over the day.
constexpr double kAirTemperature = 24.0, kDewPoint = 12.0, kWind = 3.0, kCloud = 0.4;  // C, C, m/s, fraction

// Net heat flux into the water surface without the sun, cal/(cm2 d): atmospheric long-wave
// radiation in; back radiation, conduction and evaporation out.
double netSurfaceFlux(const LightHeatParams& params, double Tw, double area) {
  double Je = 0.0, Jc = 0.0, Jbr = 0.0, Jan = 0.0;
  HEATBALANCE(Je, Jc, Jbr, Jan, params, Tw, kAirTemperature, kDewPoint, kCloud, kWind, area);
  return Jan - Jbr - Jc - Je;
}

// The water temperature at which the net flux vanishes, by bisection between -20 and 50 C (the
// flux falls as the water warms: back radiation, conduction and evaporation all grow).
double equilibriumTemperature(const LightHeatParams& params, double area) {
  double cold = -20.0, warm = 50.0;
  EXPECT_GT(netSurfaceFlux(params, cold, area), 0.0);
  EXPECT_LT(netSurfaceFlux(params, warm, area), 0.0);
  while (warm - cold > 1e-13 * std::fabs(warm)) {
    const double middle = 0.5 * (cold + warm);
    if (middle == cold || middle == warm) break;
    (netSurfaceFlux(params, middle, area) > 0.0 ? cold : warm) = middle;
  }
  return 0.5 * (cold + warm);
}

TEST(EquilibriumTemperature, AShadedPondSettlesWhereItsSurfaceHeatBalanceIsZero) {
  // One element under full shade, with the flow through it and every exchange with its
  // headwater taken away: a pond that only exchanges heat with the air and its sediment. From
  // the headwater's 2 C it warms to the temperature at which long-wave radiation in equals back
  // radiation, conduction and evaporation out, and its sediment follows it there.
  for (IntegrationMethod method :
       {IntegrationMethod::Euler, IntegrationMethod::RungeKutta, IntegrationMethod::AdaptiveStep}) {
    SCOPED_TRACE(integrationMethodName(method));
    Simulation sim(fixture::singleReach(12, 10, "1"));
    varnok::Run& run = sim.run;
    steadyBoundaries(run, 2.0);
    for (long h = 0; h < 24; ++h) {
      run.meteo.SHADEHH(h, 1) = 1.0;
      run.meteo.TAHH(h, 1) = kAirTemperature;
      run.meteo.TDHH(h, 1) = kDewPoint;
      run.meteo.UWHH(h, 1) = kWind;
      run.meteo.CCHH(h, 1) = kCloud;
    }
    ElementRecord& pond = run.ELM(1);
    pond.flowPerDay = pond.dispersionPerDay = 0.0;
    run.HW(1).flowPerDay = run.HW(1).dispersionPerDay = 0.0;
    run.systemParams.integrationMethod = method;
    run.systemParams.nDays = 30;
    INTEGRATION(run);

    const double Teq = equilibriumTemperature(run.lightHeat, pond.surfaceArea);
    EXPECT_GT(Teq, 2.0 + 10.0);  // far from where the pond started
    EXPECT_EQ(run.evaluation.JSNT(1), 0.0);
    const double water = sim.state().TE(1, 1), sediment = sim.state().TE(2, 1);
    EXPECT_NEAR(water, Teq, 1e-9);
    EXPECT_NEAR(sediment, Teq, 1e-9);
    RecordProperty(std::string(integrationMethodName(method)) + " equilibrium C", std::to_string(Teq));
    RecordProperty(std::string(integrationMethodName(method)) + " water error C", scientific(water - Teq));
    RecordProperty(std::string(integrationMethodName(method)) + " sediment error C", scientific(sediment - Teq));
  }
}

}  // namespace
}  // namespace varnok
