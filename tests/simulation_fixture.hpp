// A run set up in-process from a generated model text, with boundaries that hold still, for the
// tests of the simulation engine.
#pragma once

#include <sstream>
#include <string>

#include "model_fixture.hpp"
#include "modules/mdlintegral.hpp"
#include "modules/mdloutput.hpp"
#include "run.hpp"
#include "runtime/freeformat_reader.hpp"
#include "varnok.hpp"

namespace varnok::fixture {

// A run set up from a model text, with the statistics record built as the run driver builds it.
struct Simulation {
  std::ostringstream console;
  Run run{console};

  explicit Simulation(const std::string& text) {
    FreeFormatReader reader("model.inp", text);
    reader.attachTrace(run.trace);
    setUpModel(run, reader);
    run.outData = OUTDATA_(run.systemParams.stepsPerDay, run.counts);
    console.str("");
  }
  explicit Simulation(const ModelSpec& layout = {}) : Simulation(modelText(layout).text()) {}

  IntegrationState& state() { return run.simulation.currentState; }
  const Derivatives& derivatives() const { return run.simulation.derivatives; }
  // One evaluation of the right-hand side at time t on the current state.
  void evaluate(double t) {
    DERIVS(simulationModel(run), run.simulation.currentState, t, run.simulation.derivatives, run.evaluation,
           run.integration, console);
  }
  void setSteps(int16 stepsPerDay) {
    run.systemParams.stepsPerDay = stepsPerDay;
    run.systemParams.dt = 1.0 / stepsPerDay;
  }
};

// One reach from xUp to xDown km cut into nElements elements, fed by one headwater of 2 m3/s,
// without sources.
inline ModelSpec singleReach(double xUp, double xDown, const std::string& nElements) {
  ModelSpec layout;
  layout.reaches = {reach(xUp, xDown, nElements)};
  layout.headwaters = {headwater(1, 2.0, 120)};
  layout.nPoint = 0;
  layout.nDiffuse = 0;
  return layout;
}

// Takes the dispersive exchange out of every element and headwater: pure advection.
inline void withoutDispersion(Run& run) {
  for (long j = 1; j <= run.counts.nHw; ++j) run.HW(j).dispersionPerDay = 0.0;
  for (long i = 1; i <= run.counts.nElem; ++i) run.ELM(i).dispersionPerDay = 0.0;
}

// Constituents 1..14 of the steady headwaters, at [1]..[14]: a plausible river water.
inline constexpr double kSteadyQuality[] = {0, 300, 10, 8, 2, 2, 100, 50, 100, 20, 10, 5, 1, 100, 100};

// Weather and headwaters that hold still over the day, with plausible values: the generated
// model numbers its hourly values so that misplaced lines show, which no river would carry.
inline void steadyBoundaries(Run& run, double waterTemperature = 20.0) {
  for (long r = 1; r <= run.counts.nReach; ++r)
    for (long h = 0; h < 24; ++h) {
      run.meteo.SHADEHH(h, r) = 0.1;
      run.meteo.TAHH(h, r) = 18.0;
      run.meteo.TDHH(h, r) = 10.0;
      run.meteo.UWHH(h, r) = 2.0;
      run.meteo.CCHH(h, r) = 0.3;
    }
  for (long j = 1; j <= run.counts.nHw; ++j)
    for (QualityRecord& hour : run.HWB(j).HR) {
      hour.temperature = waterTemperature;
      for (int k = 1; k <= 14; ++k) hour.C[static_cast<std::size_t>(k)] = kSteadyQuality[k];
      hour.pH = 7.5;
    }
}

// Pathogens decay at kpath whatever the temperature and nothing else removes them.
inline void firstOrderPathogens(RateParams& rates, double kpath) {
  rates.kpath = kpath;
  rates.kpathTheta = 1.0;
  rates.vsPathogen = 0.0;
  rates.pathLightEff = 0.0;
}

}  // namespace varnok::fixture
