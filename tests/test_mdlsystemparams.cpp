/*
 * Checks how model inputs become system parameters, and the calendar arithmetic behind their date.
 * A helper fills a complete input record, so each test varies only the time step, run length or
 * method names and inspects the returned parameters. Rejected values must surface as a FatalStop
 * whose log line is the stop text behind a " * " prefix. The date tests also call the date
 * functions directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "modules/mdldate.hpp"
#include "modules/mdlsystemparams.hpp"
#include "runtime/diagnostics.hpp"

namespace varnok {
namespace {

SystemParams build(double dt, double days = 1.0, const char* method = "Euler", const char* ph = "Newton-Raphson") {
  SystemParamsInputs in;
  in.title1 = Text30("a");
  in.title2 = Text30("b");
  in.title3 = Text30("c");
  in.title4 = Text30("d");
  in.year = 2024;
  in.month = 7;
  in.day = 15;
  in.timeZone = Text30("Pacific");
  in.dtRequested = dt;
  in.simulationDays = days;
  in.integrationMethod = Text30(method);
  in.phMethod = Text30(ph);
  return SYSTEMPARAMS_(in);
}

TEST(SystemParams, TimeStepIsLargestPowerOfTwoNotAboveRequestCappedAtQuarterDay) {
  struct Case {
    double requested, dt;
    int stepsPerDay;
  } cases[] = {
      {0.25, 0.25, 4},          {0.5, 0.25, 4},        {3.0, 0.25, 4},           {0.125, 0.125, 8},
      {0.2, 0.125, 8},          {1.0 / 24, 0.03125, 32}, {0.01, 0.0078125, 128},  {1.0 / 16384, 1.0 / 16384, 16384},
      {0.0625, 0.0625, 16},     {0.0624999, 0.03125, 32},
  };
  // For 1/24 = 0.041667 the neighbouring powers are 1/32 and 1/16, so the step becomes 0.03125
  // with 32 steps a day. Powers of two are exact in binary, which is why plain equality works
  // here.
  for (const Case& c : cases) {
    const SystemParams sp = build(c.requested);
    EXPECT_EQ(sp.dt, c.dt) << c.requested;
    EXPECT_EQ(sp.stepsPerDay, c.stepsPerDay) << c.requested;
    EXPECT_EQ(sp.dtRequested, c.requested);
  }
}

TEST(SystemParams, TimeStepOutsideTheSupportedRangeStops) {
  // 1/32768 is half the smallest accepted step. NaN compares false with everything, so a bare "dt
  // < minimum" test would let it through.
  for (double bad : {0.0, -0.1, 1.0 / 32768, std::numeric_limits<double>::quiet_NaN()}) {
    try {
      build(bad);
      ADD_FAILURE() << bad;
    } catch (const FatalStop& stop) {
      EXPECT_EQ(stop.logLine(), " * Time step must be at least 1/16384 day!");
      EXPECT_EQ(stop.stopText(), "Time step must be at least 1/16384 day!");
    }
  }
}

TEST(SystemParams, SimulationLengthTruncatesAndIsBounded) {
  // The fraction of a day is dropped before the limit matters: 32767.9 still gives 32767, while
  // 32768.0 stops.
  EXPECT_EQ(build(0.125, 2.9).nDays, 2);
  EXPECT_EQ(build(0.125, 0.5).nDays, 0);
  EXPECT_EQ(build(0.125, 32767.9).nDays, 32767);
  for (double bad : {32768.0, 1e9, std::numeric_limits<double>::quiet_NaN()}) {
    try {
      build(0.125, bad);
      ADD_FAILURE() << bad;
    } catch (const FatalStop& stop) {
      EXPECT_EQ(stop.logLine(), " * Simulation length must be less than 32768 days!");
      EXPECT_EQ(stop.stopText(), "Simulation length must be less than 32768 days!");
    }
  }
}

TEST(SystemParams, MethodNamesAreExactWithTrailingBlanksIgnored) {
  struct Case {
    const char *integration, *expected;
  } integration[] = {{"Runge-Kutta", "Runge-Kutta"}, {"Adaptive step  ", "Adaptive step"},
                     {"runge-kutta", "Euler"},       {"", "Euler"},
                     {" Runge-Kutta", "Euler"},      {"Euler", "Euler"}};
  // Unknown names fall back to Euler without an error; case and leading blanks count, trailing
  // blanks do not.
  for (const Case& c : integration)
    EXPECT_EQ(integrationMethodName(build(0.125, 1, c.integration).integrationMethod), c.expected) << c.integration;
  EXPECT_EQ(phMethodName(build(0.125, 1, "Euler", "Bisection").phMethod), "Bisection");
  EXPECT_EQ(phMethodName(build(0.125, 1, "Euler", "bisection").phMethod), "Newton-Raphson");
  EXPECT_EQ(phMethodName(build(0.125, 1, "Euler", "").phMethod), "Newton-Raphson");
}

TEST(SystemParams, KeepsTitlesTimeZoneAndDate) {
  const SystemParams sp = build(0.125);
  EXPECT_EQ(sp.title1.trimmed(), "a");
  EXPECT_EQ(sp.title4.trimmed(), "d");
  EXPECT_EQ(sp.timeZone.trimmed(), "Pacific");
  EXPECT_EQ(sp.date.year, 2024);
  EXPECT_EQ(sp.date.month, 7);
  EXPECT_EQ(sp.date.day, 15);
  // 2024 is a leap year: 182 days through June plus 15.
  EXPECT_EQ(sp.date.dayOfYear, 197);
}

TEST(Date, DayOfYearRule) {
  struct Case {
    double year, month, day, dayOfYear;
  } cases[] = {
      {2023, 1, 1, 1},     {2024, 2, 29, 60},   {2024, 3, 1, 61},    {1900, 3, 1, 61},  {2100, 3, 1, 61},
      {2023, 3, 1, 60},    {2023, 12, 31, 365}, {2024, 12, 31, 366}, {2023, 13, 5, 5},  {2023, 0, 5, 5},
      {2023.9, 2.7, 3.9, 34},
  };
  // Every fourth year counts as leap, 1900 and 2100 included: 31 + 29 + 1 = 61. Months 0 and 13
  // add no preceding days. Fractions are cut for the day count, 31 + 3 = 34, yet the month is
  // stored as given, 2.7.
  for (const Case& c : cases) {
    const Date d = DATE_(c.year, c.month, c.day);
    EXPECT_EQ(d.dayOfYear, c.dayOfYear) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(d.month, c.month);
  }
  // Arguments here run month, day, year, unlike DATE_.
  EXPECT_EQ(JULCVT(2, 29, 2024), 60.0);
}

}  // namespace
}  // namespace varnok
