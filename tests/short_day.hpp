// One short simulated day of a model that has been set up, with the work capped so that any
// model, however large or odd, runs in well under a second: at most kShortDayElements elements,
// the model's own time step when the day has at most 64 steps and 1/64 day otherwise (coarser
// steps would make real rivers unstable under Euler), Euler or Runge-Kutta (an adaptive run,
// whose step count the model decides, takes the Euler method). The outcomes are those of a run: it completes, or it
// ends in a stop of the model or in a run-time diagnostic.
#pragma once

#include "modules/mdlintegral.hpp"
#include "modules/mdloutput.hpp"
#include "run.hpp"

namespace varnok::testing_support {

inline constexpr int16 kShortDayElements = 64;
inline constexpr int16 kShortDaySteps = 64;

// Runs the day and returns true, or returns false without running when the model has too
// many elements.
inline bool runShortDay(Run& run) {
  if (run.counts.nElem > kShortDayElements) return false;
  SystemParams& sp = run.systemParams;
  sp.nDays = 1;
  if (sp.stepsPerDay > kShortDaySteps || sp.stepsPerDay < 1) {
    sp.stepsPerDay = kShortDaySteps;
    sp.dt = 1.0 / kShortDaySteps;
  }
  if (sp.integrationMethod == IntegrationMethod::AdaptiveStep) sp.integrationMethod = IntegrationMethod::Euler;
  run.outData = OUTDATA_(sp.stepsPerDay, run.counts);
  INTEGRATION(run);
  return true;
}

}  // namespace varnok::testing_support
