#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "modules/mdlSolarPosition.hpp"

namespace varnok {
namespace {

constexpr double kMinute = 1.0 / 1440.0;  // day

struct Position {
  double azimuth = 0.0, elevation = 0.0, r = 0.0;
};

Position position(double lat, double lonEast, double y, double m, double d, int hour, int minute, double second,
                  int tz, int dst) {
  Position p;
  SOLARPOSITION(lat, lonEast, y, m, d, static_cast<int16>(hour), static_cast<int16>(minute), second,
                static_cast<int16>(tz), static_cast<int16>(dst), p.azimuth, p.elevation, p.r);
  return p;
}

// Splits a local clock time (fraction of the day) into the hour, minute and second SOLARPOSITION takes.
Position positionAtFraction(double lat, double lonEast, double y, double m, double d, double fraction, int tz,
                            int dst) {
  const double h = 24.0 * fraction;
  const int hour = static_cast<int>(h);
  const int minute = static_cast<int>(60.0 * (h - hour));
  return position(lat, lonEast, y, m, d, hour, minute, 60.0 * (60.0 * (h - hour) - minute), tz, dst);
}

TEST(SolarPosition, JulianDayOfCalendarDates) {
  // Worked examples of Meeus, Astronomical Algorithms, chapter 7.
  EXPECT_EQ(CALCJD(2000, 1, 1.5), 2451545.0);
  EXPECT_EQ(CALCJD(1987, 1, 27.0), 2446822.5);
  EXPECT_EQ(CALCJD(1988, 6, 19.5), 2447332.0);
  EXPECT_NEAR(CALCJD(1957, 10, 4.81), 2436116.31, 1e-9);
  EXPECT_EQ(CALCTIMEJULIANCENT(2451545.0), 0.0);
  EXPECT_EQ(CALCJDFROMJULIANCENT(1.0), 2451545.0 + 36525.0);
}

TEST(SolarPosition, SunCoordinatesMatchMeeusWorkedExample) {
  // Meeus, example 25.a: 1992 October 13.0.
  const double t = CALCTIMEJULIANCENT(CALCJD(1992, 10, 13));
  EXPECT_NEAR(t, -0.072183436, 1e-9);
  EXPECT_NEAR(CALCGEOMMEANLONGSUN(t), 201.80720, 1e-5);
  EXPECT_NEAR(CALCGEOMMEANANOMALYSUN(t), -2241.00603, 1e-5);
  EXPECT_NEAR(CALCECCENTRICITYEARTHORBIT(t), 0.016711668, 1e-9);
  EXPECT_NEAR(CALCSUNEQOFCENTER(t), -1.89732, 1e-5);
  EXPECT_NEAR(CALCSUNTRUELONG(t), 199.90988, 1e-5);
  EXPECT_NEAR(CALCSUNTRUEANOMALY(t), -2242.90335, 1e-5);
  EXPECT_NEAR(CALCSUNRADVECTOR(t), 0.99766, 1e-5);
  EXPECT_NEAR(CALCSUNAPPARENTLONG(t), 199.90895, 1e-5);
  EXPECT_NEAR(CALCMEANOBLIQUITYOFECLIPTIC(t), 23.44023, 1e-5);
  EXPECT_NEAR(CALCOBLIQUITYCORRECTION(t), 23.43999, 1e-5);
  EXPECT_NEAR(CALCSUNDECLINATION(t), -7.78507, 1e-5);
  // Meeus, example 28.b: 13 min 42.7 s.
  EXPECT_NEAR(CALCEQUATIONOFTIME(t), 13.0 + 42.7 / 60.0, 0.01);
}

TEST(SolarPosition, MeanLongitudeIsBroughtIntoOneTurn) {
  for (double t : {-3.0, -0.5, 0.0, 0.24, 1.0, 5.0}) {
    const double l0 = CALCGEOMMEANLONGSUN(t);
    EXPECT_GE(l0, 0.0) << t;
    EXPECT_LE(l0, 360.0) << t;
  }
  // Out of all reason, but the reduction still ends.
  EXPECT_TRUE(std::isfinite(CALCGEOMMEANLONGSUN(1e12)));
  EXPECT_TRUE(std::isnan(CALCGEOMMEANLONGSUN(std::numeric_limits<double>::infinity())));
}

TEST(SolarPosition, ConversionsUseFifteenDigitPi) {
  EXPECT_EQ(kSolarPi, 3.14159265358979);
  EXPECT_EQ(DEGTORAD(180.0), 3.14159265358979);
  EXPECT_EQ(RADTODEG(3.14159265358979), 180.0);
  EXPECT_EQ(DEGTORAD(90.0), 3.14159265358979 * 90.0 / 180.0);
}

TEST(SolarPosition, SunriseAndSunsetMatchPublishedTables) {
  // Local clock times rounded to the minute, from published solar tables.
  struct Case {
    const char* place;
    double lat, lonEast, y, m, d;
    int tz, dst;
    int riseH, riseM, setH, setM;
  } cases[] = {
      {"London, March equinox", 51.5074, -0.1278, 2024, 3, 20, 0, 0, 6, 2, 18, 14},
      {"London, June solstice (BST)", 51.5074, -0.1278, 2024, 6, 20, 0, 1, 4, 43, 21, 21},
      {"London, December solstice", 51.5074, -0.1278, 2024, 12, 21, 0, 0, 8, 4, 15, 53},
      {"New York, June solstice (EDT)", 40.7128, -74.0060, 2024, 6, 20, -5, 1, 5, 25, 20, 31},
      {"New York, December solstice", 40.7128, -74.0060, 2024, 12, 21, -5, 0, 7, 17, 16, 32},
  };
  for (const Case& c : cases) {
    const auto tz = static_cast<int16>(c.tz), dst = static_cast<int16>(c.dst);
    const double rise = SUNRISE(c.lat, c.lonEast, c.y, c.m, c.d, tz, dst);
    const double set = SUNSET(c.lat, c.lonEast, c.y, c.m, c.d, tz, dst);
    EXPECT_NEAR(rise, (60 * c.riseH + c.riseM) * kMinute, kMinute) << c.place;
    EXPECT_NEAR(set, (60 * c.setH + c.setM) * kMinute, kMinute) << c.place;
  }
}

TEST(SolarPosition, EquatorOnEquinoxHasRiseNearSixAndSetNearEighteen) {
  const double rise = SUNRISE(0, 0, 2024, 3, 20, 0, 0);
  const double set = SUNSET(0, 0, 2024, 3, 20, 0, 0);
  // Offset from 0.25 and 0.75 by the equation of time (-7.5 minutes that day) and the
  // 0.833-degree zenith allowance (3.3 minutes at each end).
  EXPECT_NEAR(rise, 0.25 + (7.5 - 3.3) * kMinute, 0.5 * kMinute);
  EXPECT_NEAR(set, 0.75 + (7.5 + 3.3) * kMinute, 0.5 * kMinute);
  EXPECT_NEAR(set - rise, 0.5 + 2 * 0.833 / 360.0, 0.2 * kMinute);
}

TEST(SolarPosition, WithoutSunriseOrSunsetTheHourAngleIsClamped) {
  // Polar day: the sun stays up; polar night: it stays down.
  EXPECT_EQ(CALCHOURANGLESUNRISE(80.0, 23.44), std::acos(-1.0));
  EXPECT_EQ(CALCHOURANGLESUNSET(80.0, 23.44), -std::acos(-1.0));
  EXPECT_EQ(CALCHOURANGLESUNRISE(80.0, -23.44), 0.0);
  EXPECT_TRUE(std::isnan(CALCHOURANGLESUNRISE(std::numeric_limits<double>::quiet_NaN(), 10.0)));

  for (double lat : {80.0, -80.0, 89.8, 90.0, -90.0}) {
    const double summer = lat > 0 ? 6 : 12;  // month of the solstice of the local summer
    const double winter = lat > 0 ? 12 : 6;
    // Polar day: rise and set at local solar midnight, a day of length 1.
    const double dayRise = SUNRISE(lat, 0, 2024, summer, 21, 0, 0);
    const double daySet = SUNSET(lat, 0, 2024, summer, 21, 0, 0);
    EXPECT_NEAR(dayRise, 0.0, 15 * kMinute) << lat;
    EXPECT_NEAR(daySet, 1.0, 15 * kMinute) << lat;
    EXPECT_NEAR(daySet - dayRise, 1.0, kMinute) << lat;
    // Polar night: both at solar noon, a day of length 0.
    const double nightRise = SUNRISE(lat, 0, 2024, winter, 21, 0, 0);
    const double nightSet = SUNSET(lat, 0, 2024, winter, 21, 0, 0);
    EXPECT_NEAR(nightRise, 0.5, 15 * kMinute) << lat;
    EXPECT_NEAR(nightSet - nightRise, 0.0, 1e-9) << lat;
  }
}

TEST(SolarPosition, LatitudesBeyondTheClipBoundAreTheBound) {
  const double sp = singlePrecision(89.8f);
  EXPECT_EQ(SUNRISE(90, 10, 2024, 3, 25, 0, 0), SUNRISE(89.8, 10, 2024, 3, 25, 0, 0));
  EXPECT_EQ(SUNRISE(-95, 10, 2024, 3, 25, 0, 0), SUNRISE(-89.8, 10, 2024, 3, 25, 0, 0));
  EXPECT_EQ(SUNSET(90, 10, 2024, 3, 25, 0, 0), SUNSET(sp, 10, 2024, 3, 25, 0, 0));
  EXPECT_EQ(SUNSET(-95, 10, 2024, 3, 25, 0, 0), SUNSET(-sp, 10, 2024, 3, 25, 0, 0));
  const Position pole = position(90, 10, 2024, 6, 1, 9, 30, 0, 0, 0);
  const Position bound = position(sp, 10, 2024, 6, 1, 9, 30, 0, 0, 0);
  EXPECT_EQ(pole.elevation, bound.elevation);
  EXPECT_EQ(pole.azimuth, bound.azimuth);
  const Position south = position(-95, 10, 2024, 6, 1, 9, 30, 0, 0, 0);
  const Position southBound = position(-sp, 10, 2024, 6, 1, 9, 30, 0, 0, 0);
  EXPECT_EQ(south.elevation, southBound.elevation);
}

TEST(SolarPosition, DaylightSavingShiftsTheClockByOneHour) {
  const double rise0 = SUNRISE(40, -105, 2024, 7, 4, -7, 0), rise1 = SUNRISE(40, -105, 2024, 7, 4, -7, 1);
  const double set0 = SUNSET(40, -105, 2024, 7, 4, -7, 0), set1 = SUNSET(40, -105, 2024, 7, 4, -7, 1);
  EXPECT_NEAR(rise1 - rise0, 1.0 / 24.0, 1e-12);
  EXPECT_NEAR(set1 - set0, 1.0 / 24.0, 1e-12);
  // 14:20 daylight time is 13:20 standard time.
  const Position summer = position(40, -105, 2024, 7, 4, 14, 20, 5.5, -7, 1);
  const Position standard = position(40, -105, 2024, 7, 4, 13, 20, 5.5, -7, 0);
  EXPECT_EQ(summer.elevation, standard.elevation);
  EXPECT_EQ(summer.azimuth, standard.azimuth);
  EXPECT_EQ(summer.r, standard.r);
}

TEST(SolarPosition, ElevationAtSunriseIsTheRefractedHorizonAllowance) {
  // At the computed sunrise and sunset the geometric elevation is -0.833 degrees.
  const double expected = -0.833 + refractionCorrection(-0.833);
  const double rise = SUNRISE(40, -105, 2024, 6, 21, -7, 0);
  const double set = SUNSET(40, -105, 2024, 6, 21, -7, 0);
  const Position atRise = positionAtFraction(40, -105, 2024, 6, 21, rise, -7, 0);
  const Position atSet = positionAtFraction(40, -105, 2024, 6, 21, set, -7, 0);
  EXPECT_NEAR(atRise.elevation, expected, 0.01);
  EXPECT_NEAR(atSet.elevation, expected, 0.01);
  // June sunrise in the north-east, sunset in the north-west.
  EXPECT_GT(atRise.azimuth, 45.0);
  EXPECT_LT(atRise.azimuth, 90.0);
  EXPECT_GT(atSet.azimuth, 270.0);
  EXPECT_LT(atSet.azimuth, 315.0);
  EXPECT_NEAR(atRise.r, 1.0163, 1e-4);  // near aphelion
}

TEST(SolarPosition, NoonSunStandsInTheMeridian) {
  // Solar noon at 105 W, standard time -7: 12:00 less the equation of time.
  const double t = CALCTIMEJULIANCENT(CALCJD(2024, 6, 21) + 19.0 / 24.0);
  const double declination = CALCSUNDECLINATION(t);
  const double noon = (720.0 - CALCEQUATIONOFTIME(t)) * kMinute;
  const Position p = positionAtFraction(40, -105, 2024, 6, 21, noon, -7, 0);
  const double altitude = 90.0 - 40.0 + declination;
  EXPECT_NEAR(p.elevation, altitude + refractionCorrection(altitude), 1e-3);
  EXPECT_NEAR(p.azimuth, 180.0, 0.05);
  // Southern site at the same moment: the noon sun stands in the north.
  const Position south = positionAtFraction(-40, -105, 2024, 6, 21, noon, -7, 0);
  EXPECT_NEAR(std::fmod(south.azimuth + 180.0, 360.0), 180.0, 0.05);
  EXPECT_NEAR(south.elevation, 90.0 - 40.0 - declination + refractionCorrection(90.0 - 40.0 - declination), 1e-3);
}

TEST(SolarPosition, SunOverheadHasAzimuthByHemisphere) {
  // The sub-solar point at 12:00 UT: latitude = declination, hour angle 0.
  for (double month : {6.0, 12.0}) {
    const double t = CALCTIMEJULIANCENT(CALCJD(2024, month, 21) + 0.5);
    const double lat = CALCSUNDECLINATION(t);
    const double lonEast = -CALCEQUATIONOFTIME(t) / 4.0;
    const Position p = position(lat, lonEast, 2024, month, 21, 12, 0, 0.0, 0, 0);
    EXPECT_NEAR(p.elevation, 90.0, 1e-4) << month;
    EXPECT_EQ(p.azimuth, lat > 0 ? 180.0 : 0.0) << month;
  }
}

TEST(SolarPosition, RefractionCorrectionByElevationBand) {
  struct Case {
    double elevation, correction;
  } cases[] = {
      {90.0, 0.0},
      {85.5, 0.0},
      {85.0, 0.00141195676152586},  // 58.1/te - 0.07/te^3 + 0.000086/te^5 arc seconds
      {30.0, 0.0278527108925109},
      {10.0, 0.0881215169955835},
      {5.0001, 0.160090234581541},
      {5.0, 0.159618054909839},  // 1735 - 518.2 a + 103.4 a^2 - 12.79 a^3 + 0.711 a^4
      {2.0, 0.283682217333052},
      {0.0, 1735.0 / 3600.0},
      {-0.5, 0.561553664994944},
      {-0.575, 0.574986750821157},  // -0.575 as a double lies above the single-precision bound
      {-0.6, 0.551027325897862},    // -20.774/te
      {-1.0, 0.330594909037035},
  };
  for (const Case& c : cases) EXPECT_NEAR(refractionCorrection(c.elevation), c.correction, 1e-13) << c.elevation;
}

TEST(SolarPosition, AbsurdInputsEndWithoutHanging) {
  // Stepping an infinite solar time or a mean longitude of a far date into its period by whole
  // periods would never end.
  double az = 0, el = 0, r = 0;
  SOLARPOSITION(40, std::numeric_limits<double>::infinity(), 2024, 6, 21, 12, 0, 0.0, 0, 0, az, el, r);
  EXPECT_TRUE(std::isnan(el));
  SOLARPOSITION(40, 0, 1e12, 6, 21, 12, 0, 0.0, 0, 0, az, el, r);
  EXPECT_GE(el, -90.0);
  EXPECT_LE(el, 90.5);
}

}  // namespace
}  // namespace varnok
