#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "input_counts.hpp"
#include "modules/mdlSolarCalc.hpp"
#include "modules/mdlSolarPosition.hpp"
#include "allocation_failure.hpp"
#include "runtime/diagnostics.hpp"

namespace varnok {
namespace {

constexpr double kWattsPerCalorieFlux = 0.48415231481481474;

// Three elements on three reaches, 2024-06-20, US Eastern time with daylight saving:
// 1 New York (40.7128 N, 74.0060 W), 2 at 80 N 60 W (polar day), 3 at 80 S 60 W (polar night).
// Longitudes stored positive west.
struct Network {
  InputCounts counts;
  Array1<ReachRecord> RCH{1, 3};
  Array1<ElementRecord> ELM{1, 4};
  SystemParams systemParams;
  SiteSolar site;
  WeatherNow weather;  // element i on reach i
  Array1<double> JSNT{1, 3};

  explicit Network(const char* model = "Bras") {
    counts.nReach = 3;
    counts.nElem = 3;
    const double lat[] = {40.7128, 80.0, -80.0};
    const double lonWest[] = {74.0060, 60.0, 60.0};
    for (int16 i = 1; i <= 3; ++i) {
      ELM(i).reach = &RCH(i);
      ELM(i).latitude = RCH(i).latitude = lat[i - 1];
      ELM(i).longitude = RCH(i).longitude = lonWest[i - 1];
      ELM(i).elevation = 10.0;
    }
    systemParams.date = DATE_(2024, 6, 20);
    site = SITESOLAR_(Text30("Eastern"), Text30(model), 2.0, 0.8, 1, counts);
    weather.reach.resize(1, 3);
    weather.elementReach.resize(1, 3);
    for (int16 i = 1; i <= 3; ++i) weather.elementReach(i) = i;
  }
  void solarAt(double timeOfDay) { SOLARCALC(site, weather, ELM, systemParams, timeOfDay, counts, JSNT); }
};

// Solar elevation and earth-sun distance as the element routine sees them at a time of day.
struct Sun {
  double a, r;
};
Sun sunAt(double lat, double lonWest, const Date& date, double timeOfDay, const SiteSolar& site) {
  const double h = 24.0 * timeOfDay;
  const auto hour = static_cast<int16>(h);
  const auto minute = static_cast<int16>(60.0 * (h - hour));
  double az = 0, a = 0, r = 0;
  SOLARPOSITION(lat, -lonWest, date.year, date.month, date.day, hour, minute, 60.0 * (60.0 * (h - hour) - minute),
                site.tzOffset, site.daylightSaving, az, a, r);
  return {a, r};
}

TEST(SiteSolar, TimeZoneNamesGiveStandardOffsets) {
  struct Case {
    const char* name;
    int offset;
  } cases[] = {
      {"Atlantic", -4}, {"Eastern", -5},  {"Central", -6},         {"Mountain", -7},
      {"Pacific", -8},  {"Alaska", -9},   {"Hawaii-Aleutian", -10}, {"Samoa", -11},
      {"Eastern   ", -5}, {"eastern", 0}, {"  Eastern", 0},        {"Eastern Standard", 0},
      {"UTC", 0},       {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(timeZoneOffset(Text30(c.name)), c.offset) << '"' << c.name << '"';
}

TEST(SiteSolar, BuilderSizesTablesAndKeepsArgumentsAsGiven) {
  InputCounts counts;
  counts.nElem = 5;
  const SiteSolar site = SITESOLAR_(Text30("Pacific"), Text30("Ryan-Stolz"), 3.5, 0.76, 1, counts);
  EXPECT_EQ(site.tzOffset, -8);
  EXPECT_EQ(site.daylightSaving, 1);
  EXPECT_EQ(site.brasTurbidity, 3.5);
  EXPECT_EQ(site.ryanStolzAtc, 0.76);
  EXPECT_EQ(site.solarModel, SolarModel::RyanStolz);
  for (const Array1<double>* table : {&site.FF, &site.SUNRS, &site.SUNSS}) {
    EXPECT_EQ(table->lower(), 0);
    EXPECT_EQ(table->upper(), 5);
    for (double v : *table) EXPECT_EQ(v, 0.0);
  }
}

TEST(SiteSolar, FailedAllocationStopsWithInsufficientMemory) {
  SiteSolar site;
  EXPECT_ALLOCATION_STOP(allocateSiteSolarTables(site, 32767), kSiteSolarAllocationStop);
  EXPECT_EQ(kSiteSolarAllocationStop, "Class_SolarCalc:sitesolar_ failed. Insufficient Memory!");
}

TEST(SunriseSunset, ElementTimesMatchPublishedTables) {
  Network net;
  SUNRISESUNSET(net.site, net.ELM, net.systemParams.date, net.counts);
  // New York, 20 June 2024, from published solar tables: sunrise 05:25, sunset 20:31 EDT.
  EXPECT_NEAR(net.site.SUNRS(1), 5.0 + 25.0 / 60.0, 1.0 / 60.0);
  EXPECT_NEAR(net.site.SUNSS(1), 20.0 + 31.0 / 60.0, 1.0 / 60.0);
  EXPECT_NEAR(net.site.FF(1), (net.site.SUNSS(1) - net.site.SUNRS(1)) / 24.0, 1e-12);
  EXPECT_EQ(net.site.SUNRS(1),
            24.0 * SUNRISE(40.7128, -74.0060, 2024, 6, 20, net.site.tzOffset, net.site.daylightSaving));
  // Entry 0 belongs to no element.
  EXPECT_EQ(net.site.FF(0), 0.0);
  EXPECT_EQ(net.site.SUNRS(0), 0.0);
  EXPECT_EQ(net.site.SUNSS(0), 0.0);
}

TEST(SunriseSunset, PolarDayAndNightGiveDefinedTimes) {
  Network net;
  SUNRISESUNSET(net.site, net.ELM, net.systemParams.date, net.counts);
  // 60 W under daylight time -4 h: local solar midnight falls at about 00:00.
  EXPECT_NEAR(net.site.SUNRS(2), 0.0, 0.25);
  EXPECT_NEAR(net.site.SUNSS(2), 24.0, 0.25);
  EXPECT_NEAR(net.site.FF(2), 1.0, 1.0 / 1440.0);
  // Polar night: sunrise and sunset both at solar noon.
  EXPECT_NEAR(net.site.SUNRS(3), 12.0, 0.25);
  EXPECT_EQ(net.site.SUNSS(3), net.site.SUNRS(3));
  EXPECT_EQ(net.site.FF(3), 0.0);
}

TEST(SolarCalc, PolarDayIsLitAroundTheClockAndPolarNightDark) {
  Network net;
  SUNRISESUNSET(net.site, net.ELM, net.systemParams.date, net.counts);
  for (double t : {0.0, 0.125, 0.25, 0.5, 0.75, 0.99}) {
    net.solarAt(t);
    EXPECT_GT(net.JSNT(2), 0.0) << t;
    EXPECT_EQ(net.JSNT(3), 0.0) << t;
    EXPECT_FALSE(std::isnan(net.JSNT(1))) << t;
  }
  net.solarAt(0.125);  // 03:00 EDT in New York: night
  EXPECT_EQ(net.JSNT(1), 0.0);
  net.solarAt(0.5625);  // 13:30 EDT
  EXPECT_GT(net.JSNT(1), 0.0);
}

TEST(SolarCalc, RadiationIsComputedWithinAMarginOfDaylight) {
  Network net;
  // A daylight window set around the early afternoon, when the sun is well up in New York.
  net.site.SUNRS(1) = 24.0 * 0.55;
  net.site.SUNSS(1) = 24.0 * 0.6;
  const double margin = singlePrecision(0.01f);
  const double firstLit = net.site.SUNRS(1) / 24.0 - margin;
  const double lastLit = net.site.SUNSS(1) / 24.0 + margin;
  for (double t : {firstLit, lastLit}) {
    net.JSNT(1) = -1.0;
    net.solarAt(t);
    EXPECT_GT(net.JSNT(1), 0.0) << t;
    EXPECT_EQ(net.JSNT(1), SOLARCALCHELPER(net.systemParams.date, 40.7128, 74.0060, 10.0, 0.0, 0.0, t, net.site));
  }
  for (double t : {std::nextafter(firstLit, 0.0), std::nextafter(lastLit, 1.0)}) {
    net.JSNT(1) = -1.0;
    net.solarAt(t);
    EXPECT_EQ(net.JSNT(1), 0.0) << t;
  }
}

TEST(SolarCalc, AnUndefinedSunriseSunsetOrTimeCountsAsNight) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Network net;
  SUNRISESUNSET(net.site, net.ELM, net.systemParams.date, net.counts);
  const double noon = 0.5625;  // 13:30 EDT, New York in full sun
  net.site.SUNRS(1) = nan;
  net.site.SUNSS(2) = nan;
  net.JSNT(1) = net.JSNT(2) = -1.0;
  net.solarAt(noon);
  EXPECT_EQ(net.JSNT(1), 0.0);
  EXPECT_EQ(net.JSNT(2), 0.0);
  SUNRISESUNSET(net.site, net.ELM, net.systemParams.date, net.counts);
  net.JSNT(1) = -1.0;
  net.solarAt(nan);
  EXPECT_EQ(net.JSNT(1), 0.0);
}

TEST(SolarCalc, CloudAndShadeComeFromEachElementsReach) {
  Network net;
  SUNRISESUNSET(net.site, net.ELM, net.systemParams.date, net.counts);
  // Element 3 moved beside element 1 on a reach of its own, cloudier and shaded, higher up.
  net.ELM(3).latitude = 40.7128;
  net.ELM(3).longitude = 74.0060;
  net.ELM(3).elevation = 1500.0;
  net.site.SUNRS(3) = net.site.SUNRS(1);
  net.site.SUNSS(3) = net.site.SUNSS(1);
  net.weather.reach(1).cloudCover = 0.2;
  net.weather.reach(1).shade = 0.1;
  net.weather.reach(3).cloudCover = 0.6;
  net.weather.reach(3).shade = 0.3;
  const double t = 0.5625;
  net.solarAt(t);
  const Date& d = net.systemParams.date;
  EXPECT_EQ(net.JSNT(1), SOLARCALCHELPER(d, 40.7128, 74.0060, 10.0, 0.2, 0.1, t, net.site));
  EXPECT_EQ(net.JSNT(3), SOLARCALCHELPER(d, 40.7128, 74.0060, 1500.0, 0.6, 0.3, t, net.site));
  EXPECT_LT(net.JSNT(3), net.JSNT(1));
}

TEST(SolarCalc, ElementsAtTheSameCoordinatesShareThePositionExactly) {
  Network net;
  SUNRISESUNSET(net.site, net.ELM, net.systemParams.date, net.counts);
  // Element 2 moved to New York beside element 1, element 3 just off it: 1 and 2 share one
  // position, 3 gets its own.
  for (int16 i : {2, 3}) {
    net.ELM(i).latitude = 40.7128;
    net.ELM(i).longitude = 74.0060;
    net.site.SUNRS(i) = net.site.SUNRS(1);
    net.site.SUNSS(i) = net.site.SUNSS(1);
  }
  net.ELM(3).longitude = std::nextafter(74.0060, 80.0);
  net.ELM(2).elevation = 900.0;
  net.weather.reach(2).cloudCover = 0.4;
  const double t = 0.6;
  net.solarAt(t);
  const Date& d = net.systemParams.date;
  EXPECT_EQ(net.JSNT(2), SOLARCALCHELPER(d, 40.7128, 74.0060, 900.0, 0.4, 0.0, t, net.site));
  EXPECT_EQ(net.JSNT(3), SOLARCALCHELPER(d, 40.7128, net.ELM(3).longitude, 10.0, 0.0, 0.0, t, net.site));
}

TEST(ClearSky, ModelsMatchHandComputedValues) {
  EXPECT_NEAR(opticalAirMass(90.0), 0.999493932591203, 1e-13);
  EXPECT_NEAR(opticalAirMass(30.0), 1.99276434562089, 1e-13);
  EXPECT_NEAR(opticalAirMass(5.0), 10.3230803262749, 1e-12);
  // 1367/r^2 sin a exp(-n (0.128 - 0.054 log10 m) m)
  EXPECT_NEAR(BRASSOLAR(30.0, 1.0, 2.0), 437.697248361156, 1e-10);
  EXPECT_NEAR(BRASSOLAR(30.0, 0.983, 3.0), 362.480317393126, 1e-10);
  // 1367 sin a / r^2 atc^(p m), p = ((288 - 0.0065 z)/288)^5.256
  EXPECT_NEAR(RYANSTOLZSOLAR(30.0, 1.0, 0.0, 0.8), 438.14685656893, 1e-10);
  EXPECT_NEAR(RYANSTOLZSOLAR(30.0, 1.0167, 1500.0, 0.8), 456.258320506945, 1e-10);
  EXPECT_EQ(RYANSTOLZSOLAR(-5.0, 1.0, 0.0, 0.8), 0.0);
}

// New York at 13:30 EDT on 20 June 2024: h = 13.5 splits exactly into 13 h 30 min 0 s.
constexpr double kAfternoon = 0.5625;

TEST(SolarCalcHelper, ReflectionAndCloudByCloudClass) {
  struct Case {
    double cloud, coeff, exponent;
  } cases[] = {
      {0.0, 1.18, -0.77},   {0.05, 1.18, -0.77}, {0.0999, 1.18, -0.77}, {0.1, 2.2, -0.97},
      {0.3, 2.2, -0.97},    {0.4999, 2.2, -0.97}, {0.5, 0.95, -0.75},   {0.7, 0.95, -0.75},
      {0.8999, 0.95, -0.75}, {0.9, 0.35, -0.45},  {1.0, 0.35, -0.45},
  };
  for (const char* model : {"Bras", "Ryan-Stolz"}) {
    Network net(model);
    const Date& d = net.systemParams.date;
    const Sun sun = sunAt(40.7128, 74.0060, d, kAfternoon, net.site);
    ASSERT_GT(sun.a, 60.0);
    const double clearSky = (std::string_view(model) == "Bras" ? BRASSOLAR(sun.a, sun.r, 2.0)
                                                               : RYANSTOLZSOLAR(sun.a, sun.r, 10.0, 0.8)) /
                            kWattsPerCalorieFlux;
    for (const Case& c : cases) {
      const double rs = c.coeff * std::pow(sun.a, c.exponent);
      const double expected = clearSky * (1.0 - 0.65 * (c.cloud * c.cloud)) * (1.0 - rs);
      EXPECT_NEAR(SOLARCALCHELPER(d, 40.7128, 74.0060, 10.0, c.cloud, 0.0, kAfternoon, net.site), expected, 1e-9)
          << model << " cloud " << c.cloud;
    }
    // Full cloud cover leaves 35 percent of the clear sky before reflection.
    const double overcast = SOLARCALCHELPER(d, 40.7128, 74.0060, 10.0, 1.0, 0.0, kAfternoon, net.site);
    EXPECT_NEAR(overcast / (clearSky * (1.0 - 0.35 * std::pow(sun.a, -0.45))), 0.35, 1e-12) << model;
  }
}

// The cloud factor is 1 - 0.65 C^2 with C^2 formed first: at these cloud covers (0.65 C) C
// rounds to another double, and the radiation must match the factor to the last bit.
TEST(SolarCalcHelper, CloudFactorSquaresTheCoverFirst) {
  Network net;
  const Date& d = net.systemParams.date;
  const Sun sun = sunAt(40.7128, 74.0060, d, kAfternoon, net.site);
  const double clearSky = BRASSOLAR(sun.a, sun.r, 2.0) / kWattsPerCalorieFlux;
  for (double cloud : {0.135, 0.21, 0.413, 0.521, 0.607, 0.702}) {
    ASSERT_NE(1.0 - 0.65 * cloud * cloud, 1.0 - 0.65 * (cloud * cloud)) << cloud;
    const double rs = cloud < 0.1   ? 1.18 * std::pow(sun.a, -0.77)
                      : cloud < 0.5 ? 2.2 * std::pow(sun.a, -0.97)
                      : cloud < 0.9 ? 0.95 * std::pow(sun.a, -0.75)
                                    : 0.35 * std::pow(sun.a, -0.45);
    const double expected = (1.0 - 0.0) * clearSky * (1.0 - 0.65 * (cloud * cloud)) * (1.0 - rs);
    EXPECT_EQ(SOLARCALCHELPER(d, 40.7128, 74.0060, 10.0, cloud, 0.0, kAfternoon, net.site), expected) << cloud;
  }
}

TEST(SolarCalcHelper, ShadeScalesAndFullShadeBlocks) {
  Network net;
  const Date& d = net.systemParams.date;
  const double open = SOLARCALCHELPER(d, 40.7128, 74.0060, 10.0, 0.3, 0.0, kAfternoon, net.site);
  ASSERT_GT(open, 0.0);
  EXPECT_NEAR(SOLARCALCHELPER(d, 40.7128, 74.0060, 10.0, 0.3, 0.4, kAfternoon, net.site), 0.6 * open, 1e-9);
  EXPECT_EQ(SOLARCALCHELPER(d, 40.7128, 74.0060, 10.0, 0.3, 1.0, kAfternoon, net.site), 0.0);
}

TEST(SolarCalcHelper, LowAndSetSunGiveNoRadiation) {
  Network net;
  const Date& d = net.systemParams.date;
  // Six minutes after sunrise the sun is a fraction of a degree up: a clear sky reflects all of
  // it (Rs clamped to 1), an overcast one not.
  const double rise = SUNRISE(40.7128, -74.0060, 2024, 6, 20, net.site.tzOffset, net.site.daylightSaving);
  const double t = rise + 6.0 / 1440.0;
  const Sun sun = sunAt(40.7128, 74.0060, d, t, net.site);
  ASSERT_GT(sun.a, 0.0);
  ASSERT_LT(sun.a, 1.0);
  EXPECT_EQ(SOLARCALCHELPER(d, 40.7128, 74.0060, 10.0, 0.0, 0.0, t, net.site), 0.0);
  EXPECT_GT(SOLARCALCHELPER(d, 40.7128, 74.0060, 10.0, 0.95, 0.0, t, net.site), 0.0);
  // Before sunrise (within the daylight margin) and at night, whatever the cloud.
  for (double before : {rise - 0.01, 0.1})
    for (double cloud : {0.0, 0.3, 0.95})
      EXPECT_EQ(SOLARCALCHELPER(d, 40.7128, 74.0060, 10.0, cloud, 0.0, before, net.site), 0.0) << before;
}

TEST(SolarCalcHelper, OnlyBrasSpelledExactlySelectsTheBrasModel) {
  Network net;
  const Date& d = net.systemParams.date;
  const auto radiation = [&](const char* model) {
    net.site.solarModel = solarModelOf(Text30(model));
    return SOLARCALCHELPER(d, 40.7128, 74.0060, 10.0, 0.2, 0.0, kAfternoon, net.site);
  };
  const double bras = radiation("Bras");
  const double ryanStolz = radiation("Ryan-Stolz");
  EXPECT_NE(bras, ryanStolz);
  EXPECT_EQ(radiation("Bras    "), bras);
  for (const char* other : {"bras", " Bras", "BRAS", "Brass", ""}) EXPECT_EQ(radiation(other), ryanStolz) << other;
  // Same position, cloud, shade and reflection: the two differ by the clear-sky ratio alone.
  const Sun sun = sunAt(40.7128, 74.0060, d, kAfternoon, net.site);
  EXPECT_NEAR(bras / ryanStolz, BRASSOLAR(sun.a, sun.r, 2.0) / RYANSTOLZSOLAR(sun.a, sun.r, 10.0, 0.8), 1e-12);
}

}  // namespace
}  // namespace varnok
