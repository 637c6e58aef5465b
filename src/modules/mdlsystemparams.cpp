#include "modules/mdlsystemparams.hpp"

#include <cmath>

#include "runtime/diagnostics.hpp"

namespace varnok {
namespace {

// Single-precision value of ln 2 used to count the halvings of the day.
constexpr double kLn2 = singlePrecision(0.6931472f);
// The smallest time step the 16-bit step count can hold: 2^-14 day.
constexpr double kSmallestStep = 1.0 / 16384.0;

}  // namespace

SystemParams SYSTEMPARAMS_(const SystemParamsInputs& in) {
  SystemParams sp;
  sp.title1 = in.title1;
  sp.title2 = in.title2;
  sp.title3 = in.title3;
  sp.title4 = in.title4;
  sp.timeZone = in.timeZone;
  sp.date = DATE_(in.year, in.month, in.day);
  const double simulationDays = in.simulationDays;
  const double dtRequested = in.dtRequested;

  // A length that truncates to 32768 days or more does not fit the 16-bit day count; a length
  // that is not a number stops the same way.
  if (!(std::trunc(simulationDays) < 32768.0)) fatalStop(kLengthLog, kLengthStop);
  sp.nDays = std::trunc(simulationDays) < -32768.0 ? int16{-32768} : truncateToInt16(simulationDays);
  sp.dtRequested = dtRequested;

  if (!(dtRequested >= kSmallestStep)) fatalStop(kTimeStepLog, kTimeStepStop);
  // Every step of a day or more ends at the 0.25 cap below; counting no doublings for them keeps
  // an infinite step countable.
  const int n = static_cast<int>(std::fmin(0.0, std::trunc(std::log(dtRequested) / kLn2)));
  // A single-precision power of two; exact for every n the step range allows.
  double d = static_cast<double>(std::ldexp(1.0f, n));
  if (d > dtRequested) d *= 0.5;
  if (d > 0.25) d = 0.25;
  sp.dt = d;
  sp.stepsPerDay = static_cast<int16>(std::trunc(1.0 / sp.dt));

  if (in.integrationMethod.equalsOption(integrationMethodName(IntegrationMethod::AdaptiveStep)))
    sp.integrationMethod = IntegrationMethod::AdaptiveStep;
  else if (in.integrationMethod.equalsOption(integrationMethodName(IntegrationMethod::RungeKutta)))
    sp.integrationMethod = IntegrationMethod::RungeKutta;
  else
    sp.integrationMethod = IntegrationMethod::Euler;
  sp.phMethod = in.phMethod.equalsOption(phMethodName(PhMethod::Bisection)) ? PhMethod::Bisection
                                                                            : PhMethod::NewtonRaphson;
  return sp;
}

}  // namespace varnok
