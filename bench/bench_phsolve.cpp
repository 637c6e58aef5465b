// Cost of the per-element carbonate work of one right-hand-side evaluation.
#include <benchmark/benchmark.h>

#include "phsolve.hpp"

namespace {

// pH is declared outside the loop, so what the solver leaves in it feeds the CT call of the next
// iteration.
void BM_PhNewtonAndConstants(benchmark::State& state) {
  double pH = 7.5;
  double K1, K2, Kw, KH;
  for (auto _ : state) {
    const double cT = varnok::CT(pH, 100.0, 18.0, 250.0);
    varnok::PHSOLNEWTON(pH, cT, 18.0, 100.0, 250.0);
    varnok::CHEMRATES(18.0, K1, K2, Kw, KH, 250.0);
    benchmark::DoNotOptimize(pH);
    benchmark::DoNotOptimize(K1);
  }
}
BENCHMARK(BM_PhNewtonAndConstants);

void BM_PhBisection(benchmark::State& state) {
  double pH = 7.5;
  for (auto _ : state) {
    // The total carbon is a fixed argument here, so no CT call is part of the timed work.
    varnok::PHSOLBISECT(pH, 0.0024806, 18.0, 100.0, 250.0);
    benchmark::DoNotOptimize(pH);
  }
}
BENCHMARK(BM_PhBisection);

}  // namespace
