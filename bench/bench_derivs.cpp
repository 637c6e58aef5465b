// Cost of one evaluation of the right-hand side per element of the shipped example (clearwater)
// and of the long river, with the sediment diagenesis off and on; and, for the shipped example
// only, beside it the cost of only the library calls (pow, exp, log, cbrt, sqrt and the
// trigonometric functions) that its evaluations make, replayed on the same argument values. The
// ratio of the two is the price of everything else: the arithmetic, the table accesses and the
// control flow of the model. Goal: at most 2 with the sediment off.
//
// The library calls are seen by defining them in this program: the model's calls resolve to
// these definitions, which forward to the C library and, while a recording is on, note the
// function and its arguments. The forwarding costs the evaluation a few nanoseconds per call,
// which only makes the measured ratio larger.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <chrono>
#include <cmath>
#include <sstream>
#include <vector>

#include "bench_model.hpp"

namespace {

enum class Fn { Pow, Exp, Log, Sin, Cos, Tan, Asin, Acos, Cbrt, Sqrt, Sincos };

struct Call {
  Fn fn;
  double a, b;
};

using Unary = double (*)(double);
using Binary = double (*)(double, double);
using SinCos = void (*)(double, double*, double*);

template <class F>
F libraryFunction(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// The C library's functions, and the recording of the calls the model makes.
struct Library {
  Binary pow = libraryFunction<Binary>("pow");
  Unary exp = libraryFunction<Unary>("exp");
  Unary log = libraryFunction<Unary>("log");
  Unary sin = libraryFunction<Unary>("sin");
  Unary cos = libraryFunction<Unary>("cos");
  Unary tan = libraryFunction<Unary>("tan");
  Unary asin = libraryFunction<Unary>("asin");
  Unary acos = libraryFunction<Unary>("acos");
  Unary cbrt = libraryFunction<Unary>("cbrt");
  Unary sqrt = libraryFunction<Unary>("sqrt");
  SinCos sincos = libraryFunction<SinCos>("sincos");
  bool recording = false;
  std::vector<Call> calls;

  void note(Fn fn, double a, double b = 0.0) {
    if (recording) calls.push_back({fn, a, b});
  }
};

// Resolved once, before main, so that a forwarded call costs one test and one indirect call.
Library lib;

}  // namespace

// Each forwards to the C library, noting the call while a recording is on.
#define VARNOK_FORWARD_UNARY(name, tag) \
  double name(double x) noexcept {      \
    lib.note(Fn::tag, x);               \
    return lib.name(x);                 \
  }

extern "C" {
double pow(double x, double y) noexcept {
  lib.note(Fn::Pow, x, y);
  return lib.pow(x, y);
}
VARNOK_FORWARD_UNARY(exp, Exp)
VARNOK_FORWARD_UNARY(log, Log)
VARNOK_FORWARD_UNARY(sin, Sin)
VARNOK_FORWARD_UNARY(cos, Cos)
VARNOK_FORWARD_UNARY(tan, Tan)
VARNOK_FORWARD_UNARY(asin, Asin)
VARNOK_FORWARD_UNARY(acos, Acos)
VARNOK_FORWARD_UNARY(cbrt, Cbrt)
VARNOK_FORWARD_UNARY(sqrt, Sqrt)
void sincos(double x, double* s, double* c) noexcept {
  lib.note(Fn::Sincos, x);
  lib.sincos(x, s, c);
}
}

namespace {

// The example set up and simulated for one day under the Euler method, so that the state is
// one the model reaches; the evaluations then walk through the times of the next day's steps.
struct Example {
  varnok::bench::Model model;
  varnok::Run& run = model.run;
  std::ostringstream& console = model.console;
  varnok::IntegrationState state;
  std::vector<double> times;
  std::size_t next = 0;

  explicit Example(bool sediment, std::string_view name = "clearwater.inp")
      : model(varnok::bench::exampleModel(name)) {
    run.lightHeat.sedimentSimulation = sediment;
    model.simulate(varnok::IntegrationMethod::Euler, 1);
    state = run.simulation.currentState;
    for (int s = 0; s < run.systemParams.stepsPerDay; ++s) times.push_back(1.0 + s * run.systemParams.dt);
  }

  long elements() const { return run.counts.nElem; }
  std::size_t evaluationsPerDay() const { return times.size(); }

  void evaluate() {
    varnok::DERIVS(varnok::simulationModel(run), state, times[next], run.simulation.derivatives, run.evaluation,
                   run.integration, console);
    next = next + 1 == times.size() ? 0 : next + 1;
  }

  // The library calls of the evaluations of one whole day of steps.
  std::vector<Call> recordDay() {
    lib.calls.clear();
    lib.calls.reserve(1 << 20);
    next = 0;
    lib.recording = true;
    for (std::size_t s = 0; s < times.size(); ++s) evaluate();
    lib.recording = false;
    return lib.calls;
  }
};

double replay(const std::vector<Call>& calls) {
  double sum = 0.0;
  for (const Call& c : calls) {
    switch (c.fn) {
      case Fn::Pow: sum += lib.pow(c.a, c.b); break;
      case Fn::Exp: sum += lib.exp(c.a); break;
      case Fn::Log: sum += lib.log(c.a); break;
      case Fn::Sin: sum += lib.sin(c.a); break;
      case Fn::Cos: sum += lib.cos(c.a); break;
      case Fn::Tan: sum += lib.tan(c.a); break;
      case Fn::Asin: sum += lib.asin(c.a); break;
      case Fn::Acos: sum += lib.acos(c.a); break;
      case Fn::Cbrt: sum += lib.cbrt(c.a); break;
      case Fn::Sqrt: sum += lib.sqrt(c.a); break;
      case Fn::Sincos: {
        double s = 0.0, k = 0.0;
        lib.sincos(c.a, &s, &k);
        sum += s + k;
        break;
      }
    }
  }
  return sum;
}

// Second argument: 0 the example, 1 the long river (240 elements).
void BM_Derivs(benchmark::State& state) {
  Example example(state.range(0) != 0, state.range(1) == 0 ? "clearwater.inp" : "long_river.inp");
  for (auto _ : state) {
    example.evaluate();
    benchmark::DoNotOptimize(example.run.simulation.derivatives.DC(3, 1));
  }
  state.counters["per_element"] = varnok::bench::perUnit(static_cast<double>(example.elements()));
}
BENCHMARK(BM_Derivs)->ArgNames({"sediment", "long_river"})->ArgsProduct({{0, 1}, {0, 1}});

// The recorded calls of one day's evaluations, replayed; per evaluation and element.
void BM_LibraryCalls(benchmark::State& state) {
  Example example(state.range(0) != 0);
  const std::vector<Call> calls = example.recordDay();
  for (auto _ : state) benchmark::DoNotOptimize(replay(calls));
  const double evaluations = static_cast<double>(example.evaluationsPerDay());
  state.counters["per_element"] = varnok::bench::perUnit(static_cast<double>(example.elements()) * evaluations);
  state.counters["calls_per_element"] =
      static_cast<double>(calls.size()) / evaluations / static_cast<double>(example.elements());
}
BENCHMARK(BM_LibraryCalls)->ArgName("sediment")->Arg(0)->Arg(1);

// A day of evaluations and the replay of their library calls, timed side by side: the ratio of
// the evaluation to its library calls.
void BM_EvaluationOverLibraryCalls(benchmark::State& state) {
  Example example(state.range(0) != 0);
  const std::vector<Call> calls = example.recordDay();
  using Clock = std::chrono::steady_clock;
  Clock::duration evaluating{}, calling{};
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    for (std::size_t s = 0; s < example.evaluationsPerDay(); ++s) example.evaluate();
    const Clock::time_point t1 = Clock::now();
    benchmark::DoNotOptimize(replay(calls));
    const Clock::time_point t2 = Clock::now();
    evaluating += t1 - t0;
    calling += t2 - t1;
  }
  state.counters["ratio"] = std::chrono::duration<double>(evaluating).count() /
                            std::chrono::duration<double>(calling).count();
}
BENCHMARK(BM_EvaluationOverLibraryCalls)->ArgName("sediment")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
