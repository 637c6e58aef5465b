// A model input file read and set up in-process, as the program does before it simulates, for
// the benchmarks that time evaluations, days and the result file of a real model.
#pragma once

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "modules/mdlintegral.hpp"
#include "modules/mdloutput.hpp"
#include "run.hpp"
#include "runtime/freeformat_reader.hpp"
#include "varnok.hpp"

namespace varnok::bench {

// A shipped example model by file name.
inline std::string exampleModel(std::string_view name) {
  return std::string(VARNOK_EXAMPLES_DIR) + "/" + std::string(name);
}

// A long river of `elements` 1 km elements, as tools/make_long_river.py writes it: 240 is the
// shipped example, 120, 480 and 960 are kept beside the benchmarks.
inline std::string longRiverModel(int elements) {
  if (elements == 240) return exampleModel("long_river.inp");
  return std::string(VARNOK_BENCH_MODELS_DIR) + "/long_river_" + std::to_string(elements) + ".inp";
}

// The run of one model, set up; its console is kept in memory.
struct Model {
  std::ostringstream console;
  Run run{console};

  explicit Model(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    FreeFormatReader reader(path, text.str());
    reader.attachTrace(run.trace);
    setUpModel(run, reader);
  }

  long elements() const { return run.counts.nElem; }

  // The time step of the simulation, 1/stepsPerDay day (a power of two, as the input makes it).
  void setStepsPerDay(int16 stepsPerDay) {
    run.systemParams.stepsPerDay = stepsPerDay;
    run.systemParams.dt = 1.0 / static_cast<double>(stepsPerDay);
  }

  // Everything a simulation of `days` days under `method` reads of the parameters, and an
  // empty statistics record; the console is emptied.
  void prepare(IntegrationMethod method, int16 days) {
    run.systemParams.integrationMethod = method;
    run.systemParams.nDays = days;
    run.outData = OUTDATA_(run.systemParams.stepsPerDay, run.counts);
    console.str({});
  }

  // Simulates `days` days from the initial state under `method`, recording the last one.
  void simulate(IntegrationMethod method, int16 days) {
    prepare(method, days);
    INTEGRATION(run);
  }
};

inline IntegrationMethod methodArgument(std::int64_t argument) {
  return argument == 0 ? IntegrationMethod::Euler
         : argument == 1 ? IntegrationMethod::RungeKutta
                         : IntegrationMethod::AdaptiveStep;
}

// Seconds per unit of work (an element, an evaluation of one element, a row), as a counter.
inline benchmark::Counter perUnit(double units) {
  return benchmark::Counter(units, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace varnok::bench
