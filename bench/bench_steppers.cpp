// Cost of the steppers themselves: one step of each method on a network of 200 elements with a
// right-hand side that costs almost nothing (first-order decay of every integrated value).
#include <benchmark/benchmark.h>

#include "modules/mdlintegral.hpp"

namespace {

using namespace varnok;

constexpr int16 kElements = 200;

// Decay of every integrated value at its own rate, per day.
void decay(double, IntegrationState& s, Derivatives& d) {
  const long n = static_cast<long>(s.INB.size());
  for (long i = 1; i <= n; ++i) {
    for (long k = 1; k <= 16; ++k) d.DC(k, i) = -0.01 * static_cast<double>(k) * s.C(k, i);
    for (long r = 1; r <= 2; ++r) d.DTE(r, i) = -0.05 * s.TE(r, i);
    d.DINB(i) = -0.02 * s.INB(i);
    d.DIPB(i) = -0.03 * s.IPB(i);
  }
}

struct Network {
  InputCounts counts{.nReach = 1, .nHw = 1, .nElem = kElements};
  IntegrationData data;
  IntegrationState y;
  Derivatives k1;
  Network() {
    INITINTEGRATION(counts, data);
    y = INTEGRATION_(counts, data);
    sizeDerivatives(k1, counts);
    for (long i = 1; i <= kElements; ++i) {
      for (long k = 1; k <= 16; ++k) y.C(k, i) = 1.0 + 0.1 * static_cast<double>(k);
      y.TE(1, i) = 20.0;
      y.TE(2, i) = 18.0;
      y.INB(i) = 5.0;
      y.IPB(i) = 0.5;
    }
  }
};

constexpr double kStep = 1.0 / 64;

// The right-hand side alone, to be taken off the steps: Euler makes one evaluation per step,
// Runge-Kutta four, an adaptive step six.
void BM_RightHandSide(benchmark::State& state) {
  Network net;
  for (auto _ : state) {
    decay(0.0, net.y, net.k1);
    benchmark::DoNotOptimize(net.k1.DC(1, 1));
  }
}
BENCHMARK(BM_RightHandSide);

void BM_EulerStep(benchmark::State& state) {
  Network net;
  for (auto _ : state) {
    decay(0.0, net.y, net.k1);
    eulerUpdate(net.y, net.k1, kStep);
    benchmark::DoNotOptimize(net.y.C(1, 1));
  }
}
BENCHMARK(BM_EulerStep);

void BM_RungeKuttaStep(benchmark::State& state) {
  Network net;
  Rk4Work work;
  sizeRk4Work(work, net.counts);
  for (auto _ : state) {
    RK4(net.y, net.k1, 0.0, kStep, work, decay);
    benchmark::DoNotOptimize(net.y.C(1, 1));
  }
}
BENCHMARK(BM_RungeKuttaStep);

// One accepted adaptive step: the slopes at the start, the error scales and one trial.
void BM_AdaptiveStep(benchmark::State& state) {
  Network net;
  AdaptiveWork work;
  sizeAdaptiveWork(work, net.counts);
  work.stepState = net.y;
  double x = 0.0;
  for (auto _ : state) {
    decay(x, work.stepState, work.k1);
    errorScales(work.errorScale, work.stepState, work.k1, kStep);
    double hdid = 0.0, hnext = 0.0;
    RKQS(work.stepState, work.k1, work.errorScale, x, kStep, hdid, hnext, work, decay);
    benchmark::DoNotOptimize(hnext);
  }
}
BENCHMARK(BM_AdaptiveStep);

}  // namespace
