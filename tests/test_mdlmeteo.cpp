/*
 * Checks the hourly weather tables kept per reach and their conversion into the weather at one
 * moment. A fixture lays three elements over two reaches, fills the tables with formulas of hour
 * and reach, and sizes the current weather; its at() then interpolates for a time given in days.
 * The tests read the result back by reach, or through the reach of an element, and compare it with
 * the table cells. A missing reach, a failed allocation and an implausible interpolated value have
 * to end in a FatalStop.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "allocation_failure.hpp"
#include "input_counts.hpp"
#include "modules/mdlelement.hpp"
#include "modules/mdlmeteo.hpp"

namespace varnok {
namespace {

// Two reaches of 2 and 1 elements, and a meteo record whose hourly values differ per table,
// reach and hour.
struct WeatherFixture {
  InputCounts counts;
  Array1<ReachRecord> RCH{1, 3};
  Array1<ElementRecord> ELM;
  MeteoData meteo;
  WeatherNow weather;

  WeatherFixture() {
    counts.nReach = 2;
    counts.nElem = 3;
    RCH(1).xUp = 8.0;
    RCH(1).xDown = 4.0;
    RCH(1).nElements = 2;
    RCH(2).xUp = 4.0;
    RCH(2).nElements = 1;
    // The order matters: the elements are cut from the reaches first, the tables are sized by
    // counts before the loops fill them, and the current weather comes last because it takes the
    // finished elements.
    ELEMENT_(counts, RCH, ELM);
    meteo = METEODATA_(counts);
    for (long r = 1; r <= 2; ++r)
      for (long h = 0; h < 24; ++h) {
        meteo.SHADEHH(h, r) = 0.01 * h + 0.5 * r;
        meteo.TAHH(h, r) = 10.0 + h + 100.0 * r;
        meteo.TDHH(h, r) = 5.0 + 0.5 * h + 100.0 * r;
        meteo.UWHH(h, r) = 0.25 * h + 10.0 * r;
        // The hourly step 0.0078125 is 1/128, exact in binary, so the mean of two neighbouring
        // hours can be compared without a tolerance.
        meteo.CCHH(h, r) = 0.5 - 0.0078125 * h + r;
      }
    sizeWeatherNow(weather, counts, ELM);
  }
  void at(double t) { INSTANTEOUSMETEO(counts, t, meteo, weather); }
};

TEST(Meteo, NewRecordHasZeroTablesForEveryReach) {
  InputCounts counts;
  counts.nReach = 3;
  const MeteoData meteo = METEODATA_(counts);
  EXPECT_EQ(meteo.nHours, 24);
  for (const Array2<double>* table : {&meteo.SHADEHH, &meteo.TAHH, &meteo.TDHH, &meteo.UWHH, &meteo.CCHH}) {
    ASSERT_EQ(table->rowLower(), 0);
    ASSERT_EQ(table->rowUpper(), 23);
    ASSERT_EQ(table->colLower(), 1);
    ASSERT_EQ(table->colUpper(), 3);
    EXPECT_EQ((*table)(23, 3), 0.0);
  }
}

TEST(Meteo, NoReachStops) {
  InputCounts counts;
  try {
    METEODATA_(counts);
    ADD_FAILURE();
  } catch (const FatalStop& stop) {
    EXPECT_EQ(stop.logLine(), " reach number must be greater than 0");
    EXPECT_EQ(stop.stopText(), kMeteoNoReach);
  }
}

TEST(Meteo, FailedAllocationStops) {
  InputCounts counts;
  // 32767 reaches pass the check for at least one reach, so the stop seen here is the one for
  // allocation.
  counts.nReach = std::numeric_limits<int16>::max();
  EXPECT_ALLOCATION_STOP(METEODATA_(counts), kMeteoAllocationStop);
}

TEST(MeteoAtTime, EveryElementTakesTheWeatherOfItsReach) {
  WeatherFixture f;
  EXPECT_EQ(f.weather.elementReach(1), 1);
  EXPECT_EQ(f.weather.elementReach(2), 1);
  EXPECT_EQ(f.weather.elementReach(3), 2);
  f.at(0.25);
  // A quarter of a day is hour 6 and element 3 lies on reach 2: 10 + 6 + 200 = 216.
  EXPECT_EQ(f.weather.ofElement(3).airTemp, f.meteo.TAHH(6, 2));
}

TEST(MeteoAtTime, WholeHoursGiveTheHourlyValues) {
  WeatherFixture f;
  // Whole days are dropped, and 0.75 x 24 = 18.
  f.at(2.75);  // 18:00
  for (long r = 1; r <= 2; ++r) {
    const ReachWeather& reach = f.weather.reach(r);
    EXPECT_EQ(reach.airTemp, f.meteo.TAHH(18, r)) << r;
    EXPECT_EQ(reach.dewPointTemp, f.meteo.TDHH(18, r)) << r;
    EXPECT_EQ(reach.windSpeed, f.meteo.UWHH(18, r)) << r;
    EXPECT_EQ(reach.cloudCover, f.meteo.CCHH(18, r)) << r;
    EXPECT_EQ(reach.shade, f.meteo.SHADEHH(18, r)) << r;
  }
}

TEST(MeteoAtTime, LastHourRunsTowardMidnightWhileShadeHoldsTheCurrentHour) {
  WeatherFixture f;
  f.at(0.99);  // 23:45:36, 0.76 of the way from hour 23 to hour 0
  // The reference is kept across the second at(), so the later checks also need the reach record
  // to be updated in place.
  const ReachWeather& reach = f.weather.reach(2);
  EXPECT_NEAR(reach.airTemp, 233.0 + 0.76 * (210.0 - 233.0), 1e-12);
  EXPECT_NEAR(reach.windSpeed, 25.75 + 0.76 * (20.0 - 25.75), 1e-12);
  EXPECT_EQ(reach.shade, f.meteo.SHADEHH(23, 2));
  f.at(12.5 / 24.0);  // 12:30
  EXPECT_EQ(reach.dewPointTemp, 0.5 * (f.meteo.TDHH(12, 2) + f.meteo.TDHH(13, 2)));
  EXPECT_EQ(reach.cloudCover, 0.5 * (f.meteo.CCHH(12, 2) + f.meteo.CCHH(13, 2)));
  EXPECT_EQ(reach.shade, f.meteo.SHADEHH(12, 2));
}

TEST(MeteoAtTime, ReachWithAllZeroTablesGetsZeroWeather) {
  WeatherFixture f;
  f.meteo = METEODATA_(f.counts);
  // The stale 9.0 shows that a reach without weather is overwritten with zeros and not skipped.
  f.weather.reach(1).airTemp = f.weather.reach(1).shade = 9.0;
  f.at(0.3);
  const ReachWeather& reach = f.weather.reach(1);
  for (double value : {reach.airTemp, reach.dewPointTemp, reach.windSpeed, reach.cloudCover, reach.shade})
    EXPECT_EQ(value, 0.0);
}

// The limit applies to the interpolated value, not to the table cells, and is strict: from -2e6
// toward 0, a quarter of the hour gives -1.5e6 and stops, while half of it gives exactly -1e6 and
// passes. Shade is not held to the limit, and NaN passes too.
TEST(MeteoAtTime, ImplausibleValueStopsUnlessInterpolationLiftsIt) {
  using Table = Array2<double> MeteoData::*;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Values of reach 2 at hours 6 and 7, and the hours past 6:00.
  const struct {
    Table table;
    double atHour6, atHour7, offset;
    bool stops;
  } cases[] = {
      {&MeteoData::TAHH, -2.0e6, 0.0, 0.25, true},
      {&MeteoData::TAHH, -2.0e6, 0.0, 0.5, false},  // lifted to exactly -1e6
      {&MeteoData::TAHH, -2.0e6, 2.0e6, 0.5, false},
      {&MeteoData::TDHH, 0.0, -2.0e6, 0.75, true},
      {&MeteoData::UWHH, -2.0e6, -2.0e6, 0.5, true},
      {&MeteoData::CCHH, -2.0e6, 0.0, 0.0, true},
      {&MeteoData::SHADEHH, -2.0e6, -2.0e6, 0.5, false},
      {&MeteoData::TAHH, nan, 0.0, 0.5, false},
  };
  for (const auto& c : cases) {
    WeatherFixture f;
    (f.meteo.*c.table)(6, 2) = c.atHour6;
    (f.meteo.*c.table)(7, 2) = c.atHour7;
    const double t = (6.0 + c.offset) / 24.0;
    try {
      f.at(t);
      EXPECT_FALSE(c.stops) << c.atHour6 << " " << c.atHour7 << " " << c.offset;
    } catch (const FatalStop& stop) {
      EXPECT_TRUE(c.stops) << c.atHour6 << " " << c.atHour7 << " " << c.offset;
      EXPECT_EQ(stop.logLine(), " meteology data interpolate blow!");
      EXPECT_EQ(stop.stopText(), kMeteoInterpolationBlow);
      // Reach 1 was written before reach 2 stopped the run.
      EXPECT_EQ(f.weather.reach(1).shade, f.meteo.SHADEHH(6, 1));
    }
  }
}

}  // namespace
}  // namespace varnok
