// Cost of one simulated day: each method on the example and on the long river; the cost as the
// river grows from 120 to 960 elements of the same length (so the same stable step), and as
// the steps per day grow. Each day starts from the initial state and is recorded, as a run of
// one day is; the sizing of the state and work arrays at its start (microseconds) is included.
#include "bench_model.hpp"

namespace {

using varnok::int16;
using varnok::IntegrationMethod;
using varnok::bench::Model;
using varnok::bench::methodArgument;
using varnok::bench::perUnit;

// Days of `method` on `model`; the counters give the accepted steps of the day and the cost
// per element and step.
void simulateDays(benchmark::State& state, Model& model, IntegrationMethod method) {
  for (auto _ : state) {
    state.PauseTiming();
    model.prepare(method, 1);
    state.ResumeTiming();
    varnok::INTEGRATION(model.run);
  }
  // The recorder stores every accepted step of the recorded day.
  const double steps = model.run.outData.NSTEPS;
  state.counters["steps"] = steps;
  state.counters["per_element_step"] = perUnit(steps * static_cast<double>(model.elements()));
}

// Arguments: model (0 the example, 1 the long river), method (0 Euler, 1 Runge-Kutta,
// 2 Adaptive step).
void BM_Day(benchmark::State& state) {
  Model model(varnok::bench::exampleModel(state.range(0) == 0 ? "clearwater.inp" : "long_river.inp"));
  simulateDays(state, model, methodArgument(state.range(1)));
}
BENCHMARK(BM_Day)->ArgNames({"long_river", "method"})->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

// Arguments: elements of the long river, method.
void BM_DayByElements(benchmark::State& state) {
  Model model(varnok::bench::longRiverModel(static_cast<int>(state.range(0))));
  simulateDays(state, model, methodArgument(state.range(1)));
}
BENCHMARK(BM_DayByElements)
    ->ArgNames({"elements", "method"})
    ->ArgsProduct({{120, 240, 480, 960}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

// Arguments: steps per day on the long river, method (Euler or Runge-Kutta: the adaptive
// method chooses its own steps).
void BM_DayBySteps(benchmark::State& state) {
  Model model(varnok::bench::exampleModel("long_river.inp"));
  model.setStepsPerDay(static_cast<int16>(state.range(0)));
  simulateDays(state, model, methodArgument(state.range(1)));
}
BENCHMARK(BM_DayBySteps)
    ->ArgNames({"steps", "method"})
    ->ArgsProduct({{64, 128, 256, 512}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
