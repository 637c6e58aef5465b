// CLASS_SYSTEMPARAMS: the run-wide parameters of one simulation.
#pragma once

#include <string_view>

#include "modules/mdldate.hpp"
#include "nrtype.hpp"
#include "runtime/fixed_text.hpp"

namespace varnok {

// Integration method of the simulation, from its option text: "Euler" (any other text),
// "Runge-Kutta" or "Adaptive step".
enum class IntegrationMethod { Euler, RungeKutta, AdaptiveStep };
// pH solver, from its option text: "Newton-Raphson" (any other text) or "Bisection".
enum class PhMethod { NewtonRaphson, Bisection };

// The option texts of the methods, as the record holds them.
constexpr std::string_view integrationMethodName(IntegrationMethod method) {
  switch (method) {
    case IntegrationMethod::RungeKutta: return "Runge-Kutta";
    case IntegrationMethod::AdaptiveStep: return "Adaptive step";
    case IntegrationMethod::Euler: break;
  }
  return "Euler";
}
constexpr std::string_view phMethodName(PhMethod method) {
  return method == PhMethod::Bisection ? "Bisection" : "Newton-Raphson";
}

struct SystemParams {
  Text30 title1, title2, title3, title4;  // titles of input record 2; not printed
  Text30 timeZone;                        // time-zone name of input record 4
  double dtRequested = 0.0;               // time step as read, days
  Date date;                              // simulation date
  double dt = 0.0;                        // time step used, days: a power of two, at most 0.25
  int16 nDays = 0;                        // number of times the diurnal day is simulated
  int16 stepsPerDay = 0;                  // 1/dt
  IntegrationMethod integrationMethod = IntegrationMethod::Euler;
  PhMethod phMethod = PhMethod::NewtonRaphson;
};

// Input records 2 to 4 as SYSTEMPARAMS_ takes them.
struct SystemParamsInputs {
  Text30 title1, title2, title3, title4;
  double year = 0.0, month = 0.0, day = 0.0;
  Text30 timeZone;
  double dtRequested = 0.0;     // days
  double simulationDays = 0.0;  // days
  Text30 integrationMethod, phMethod;  // option texts
};

// Stops of the time-step and simulation-length checks.
inline constexpr std::string_view kTimeStepLog = "* Time step must be at least 1/16384 day!";
inline constexpr std::string_view kTimeStepStop = "Time step must be at least 1/16384 day!";
inline constexpr std::string_view kLengthLog = "* Simulation length must be less than 32768 days!";
inline constexpr std::string_view kLengthStop = "Simulation length must be less than 32768 days!";

// Builds the record from input records 2 to 4; the requested step becomes the largest power
// of two of a day not above it, capped at 0.25 day. A step that is not a number, not positive
// or below 2^-14 day, and a length of 32768 days or more, stop the run.
// The method texts become their enums here.
SystemParams SYSTEMPARAMS_(const SystemParamsInputs& in);

}  // namespace varnok
