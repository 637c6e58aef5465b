/*
 * Computes sunrise, sunset and the sun's position from astronomical series. A calendar date
 * becomes a Julian day, then a time t in Julian centuries, and the orbital routines take that t
 * and build on one another up to declination and equation of time. SUNRISE and SUNSET solve for
 * the moment of the event, while SOLARPOSITION works forward from a given clock time. The public
 * entry points take longitude positive east and flip it, since the formulas inside count it
 * positive west. Series angles are in degrees; the hour-angle routines return radians.
 */
#include "modules/mdlSolarPosition.hpp"

#include <cmath>

namespace varnok {
namespace {

double sinDeg(double degrees) { return std::sin(DEGTORAD(degrees)); }
double cosDeg(double degrees) { return std::cos(DEGTORAD(degrees)); }

// Latitudes nearer the poles make the hour-angle formula degenerate (cos latitude -> 0).
double clipLatitude(double latitude, double bound) {
  if (latitude > bound) return bound;
  if (latitude < -bound) return -bound;
  return latitude;
}

// Angles and times are brought into their period by repeated steps of one period. Beyond this
// magnitude (a date tens of millennia away, an absurd longitude or an infinity) the steps would
// take ages or never end, since x - period == x; such a value is reduced in one go first.
double reduceIfHuge(double x, double period) {
  constexpr double kStepLimit = 1.0e7;
  // Up to the limit, the stepping loops need at most about 27,800 steps of 360. An infinity turns
  // into NaN here, which fails the loop conditions and so ends them at once.
  return std::fabs(x) <= kStepLimit ? x : std::fmod(x, period);
}

// Sunrise or sunset, by its hour-angle routine, in minutes after 0 h UT: a first estimate at 0 h UT
// of the date, then one refinement at the estimated moment.
double sunEventUtc(double julianDay, double latitude, double lonWest, double (*hourAngleOf)(double, double)) {
  const auto eventMinutes = [&](double t) {
    const double eqTime = CALCEQUATIONOFTIME(t);
    const double declination = CALCSUNDECLINATION(t);
    const double hourAngle = RADTODEG(hourAngleOf(latitude, declination));
    // The earth turns one degree in 4 minutes, and solar noon lies at 720 minus the equation of
    // time, shifted by longitude. At 75 degrees west with an hour angle of 90 and no equation of
    // time, sunrise is 720 + 4 * (75 - 90) = 660, or 11:00 UT. Sunset, with -90, is 1380, or
    // 23:00.
    return 720.0 + 4.0 * (lonWest - hourAngle) - eqTime;
  };
  const double t = CALCTIMEJULIANCENT(julianDay);
  const double estimate = eventMinutes(t);
  // The estimate in minutes is turned into days and added to the Julian day, so that declination
  // and equation of time are taken at the event instead of at midnight.
  const double refined = CALCTIMEJULIANCENT(CALCJDFROMJULIANCENT(t) + estimate / 1440.0);
  return eventMinutes(refined);
}

}  // namespace

double DEGTORAD(double degrees) { return kSolarPi * degrees / 180.0; }
double RADTODEG(double radians) { return 180.0 * radians / kSolarPi; }

double CALCJD(double year, double month, double day) {
  // January and February count as months 13 and 14 of the year before, which puts the leap day at
  // the end of the counted year.
  if (month <= 2.0) {
    year -= 1.0;
    month += 12.0;
  }
  const double a = std::floor(year / 100.0);
  // Gregorian century correction. For 1 January 2000 the year becomes 1999, so a = 19 and b = 2 -
  // 19 + 4 = -13, and the sum below is 2451544.5. The half marks midnight, as Julian days begin at
  // noon.
  const double b = 2.0 - a + std::floor(a / 4.0);
  return std::floor(365.25 * (year + 4716.0)) + std::floor(30.6001 * (month + 1.0)) + day + b - 1524.5;
}

// Zero is noon on 1 January 2000, and one unit is 36525 days. CALCJDFROMJULIANCENT is the exact
// inverse in form, so the two constants must stay equal in both.
double CALCTIMEJULIANCENT(double julianDay) { return (julianDay - 2451545.0) / 36525.0; }

double CALCJDFROMJULIANCENT(double t) { return t * 36525.0 + 2451545.0; }

double CALCGEOMMEANLONGSUN(double t) {
  double l0 = 280.46646 + t * (36000.76983 + 0.0003032 * t);
  // The huge-value reduction must come before the loops, and fmod keeps the sign, so the second
  // loop is still needed for negative angles.
  l0 = reduceIfHuge(l0, 360.0);
  while (l0 > 360.0) l0 -= 360.0;
  while (l0 < 0.0) l0 += 360.0;
  return l0;
}

// Left unreduced, in degrees: the routines here pass it, or sums containing it, to sines and
// cosines, where whole turns do not matter.
double CALCGEOMMEANANOMALYSUN(double t) { return 357.52911 + t * (35999.05029 - 0.0001537 * t); }

double CALCECCENTRICITYEARTHORBIT(double t) { return 0.016708634 - t * (0.000042037 + 0.0000001267 * t); }

double CALCSUNEQOFCENTER(double t) {
  const double m = CALCGEOMMEANANOMALYSUN(t);
  return sinDeg(m) * (1.914602 - t * (0.004817 + 0.000014 * t)) + sinDeg(2.0 * m) * (0.019993 - 0.000101 * t) +
         sinDeg(3.0 * m) * 0.000289;
}

double CALCSUNTRUELONG(double t) { return CALCGEOMMEANLONGSUN(t) + CALCSUNEQOFCENTER(t); }

double CALCSUNTRUEANOMALY(double t) { return CALCGEOMMEANANOMALYSUN(t) + CALCSUNEQOFCENTER(t); }

double CALCSUNAPPARENTLONG(double t) {
  const double omega = 125.04 - 1934.136 * t;  // longitude of the moon's ascending node
  return CALCSUNTRUELONG(t) - 0.00569 - 0.00478 * sinDeg(omega);
}

double CALCMEANOBLIQUITYOFECLIPTIC(double t) {
  const double seconds = 21.448 - t * (46.815 + t * (0.00059 - t * 0.001813));
  // Degrees, minutes and seconds are combined here: at t = 0 this is 23 degrees 26 minutes 21.448
  // seconds, about 23.4393.
  return 23.0 + (26.0 + seconds / 60.0) / 60.0;
}

double CALCOBLIQUITYCORRECTION(double t) {
  const double omega = 125.04 - 1934.136 * t;
  return CALCMEANOBLIQUITYOFECLIPTIC(t) + 0.00256 * cosDeg(omega);
}

double CALCSUNDECLINATION(double t) {
  const double sint = sinDeg(CALCOBLIQUITYCORRECTION(t)) * sinDeg(CALCSUNAPPARENTLONG(t));
  return RADTODEG(std::asin(sint));
}

double CALCSUNRADVECTOR(double t) {
  const double v = CALCSUNTRUEANOMALY(t);
  const double e = CALCECCENTRICITYEARTHORBIT(t);
  // Distance on an ellipse: with e near 0.0167 it runs from about 0.983 at v = 0 to about 1.017 at
  // v = 180.
  return 1.000001018 * (1.0 - e * e) / (1.0 + e * cosDeg(v));
}

double CALCEQUATIONOFTIME(double t) {
  const double epsilon = CALCOBLIQUITYCORRECTION(t);
  const double l0 = CALCGEOMMEANLONGSUN(t);
  const double e = CALCECCENTRICITYEARTHORBIT(t);
  const double m = CALCGEOMMEANANOMALYSUN(t);
  // The series below uses the squared tangent of half the obliquity, so y is squared before its
  // first use.
  double y = std::tan(DEGTORAD(epsilon) / 2.0);
  y *= y;
  const double sin2l0 = sinDeg(2.0 * l0);
  const double sinm = sinDeg(m);
  const double cos2l0 = cosDeg(2.0 * l0);
  const double sin4l0 = sinDeg(4.0 * l0);
  const double sin2m = sinDeg(2.0 * m);
  const double eqTime =
      y * sin2l0 - 2.0 * e * sinm + 4.0 * e * y * sinm * cos2l0 - 0.5 * y * y * sin4l0 - 1.25 * e * e * sin2m;
  // The series yields radians; these become degrees and then minutes of time at 4 per degree.
  return RADTODEG(eqTime) * 4.0;
}

double CALCHOURANGLESUNRISE(double latitude, double declination) {
  const double latRad = DEGTORAD(latitude);
  const double sdRad = DEGTORAD(declination);
  // The zenith angle of 90.833 instead of 90 allows for refraction and the radius of the solar
  // disk. The division by the cosine of latitude is why callers clip the latitude first.
  double cosH = std::cos(DEGTORAD(90.833)) / (std::cos(latRad) * std::cos(sdRad)) - std::tan(latRad) * std::tan(sdRad);
  // Beyond -1 the sun stays up all day, beyond 1 below the horizon; NaN is left to propagate.
  if (cosH < -1.0) cosH = -1.0;
  // At -1 the angle is 180 degrees and the events fall about a day apart; at 1 it is 0 and both
  // fall near solar noon, leaving a day length of about 0.
  if (cosH > 1.0) cosH = 1.0;
  return std::acos(cosH);
}

double CALCHOURANGLESUNSET(double latitude, double declination) {
  // Sunset mirrors sunrise about solar noon; the sign alone tells sunEventUtc which event it
  // solves.
  return -CALCHOURANGLESUNRISE(latitude, declination);
}

double CALCSUNRISEUTC(double julianDay, double latitude, double lonWest) {
  return sunEventUtc(julianDay, latitude, lonWest, CALCHOURANGLESUNRISE);
}

double CALCSUNSETUTC(double julianDay, double latitude, double lonWest) {
  return sunEventUtc(julianDay, latitude, lonWest, CALCHOURANGLESUNSET);
}

double SUNRISE(double latitude, double longitude, double year, double month, double day, int16 tz, int16 dst) {
  const double lonWest = -longitude;
  const double lat = clipLatitude(latitude, 89.8);
  const double utcMinutes = CALCSUNRISEUTC(CALCJD(year, month, day), lat, lonWest);
  // Continuing 660 minutes UT with tz -5 and no daylight saving: (660 - 300) / 1440 = 0.25, or
  // 6:00. The result is not wrapped, so it can fall below 0 or above 1.
  return (utcMinutes + 60.0 * tz + 60.0 * dst) / 1440.0;
}

double SUNSET(double latitude, double longitude, double year, double month, double day, int16 tz, int16 dst) {
  const double lonWest = -longitude;
  // This bound passes through singlePrecision, unlike the one in SUNRISE, so unifying them could
  // alter results next to the poles.
  const double lat = clipLatitude(latitude, singlePrecision(89.8f));
  const double utcMinutes = CALCSUNSETUTC(CALCJD(year, month, day), lat, lonWest);
  return (utcMinutes + 60.0 * tz + 60.0 * dst) / 1440.0;
}

double refractionCorrection(double exoElevation) {
  if (exoElevation > 85.0) return 0.0;
  const double te = std::tan(DEGTORAD(exoElevation));
  double arcSeconds;
  // The reciprocal tangent forms grow without limit towards the horizon, so a polynomial takes
  // over between -0.575 and 5 degrees. At 0 it gives 1735 arc seconds, about 0.48 degrees.
  if (exoElevation > 5.0) {
    arcSeconds = singlePrecision(58.1f) / te - singlePrecision(0.07f) / (te * te * te) +
                 singlePrecision(0.000086f) / (te * te * te * te * te);
  } else if (exoElevation > singlePrecision(-0.575f)) {
    arcSeconds = 1735.0 + exoElevation * (singlePrecision(-518.2f) +
                                          exoElevation * (singlePrecision(103.4f) +
                                                          exoElevation * (singlePrecision(-12.79f) +
                                                                          exoElevation * singlePrecision(0.711f))));
  } else {
    arcSeconds = singlePrecision(-20.774f) / te;
  }
  return arcSeconds / 3600.0;
}

void SOLARPOSITION(double latitude, double longitude, double year, double month, double day, int16 hour,
                   int16 minute, double second, int16 tz, int16 dst, double& azimuth, double& elevation,
                   double& r) {
  const double lat = clipLatitude(latitude, singlePrecision(89.8f));
  const double lonWest = -longitude;

  // Hours outside 0 to 24 are fine, since they simply move the Julian day: 20 h with dst 1 and tz
  // -5 gives 24, the start of the next day.
  const double utcHours = (hour - dst - tz) + minute / 60.0 + second / 3600.0;
  const double t = CALCTIMEJULIANCENT(CALCJD(year, month, day) + utcHours / 24.0);
  r = CALCSUNRADVECTOR(t);
  const double declination = CALCSUNDECLINATION(t);
  const double eqTime = CALCEQUATIONOFTIME(t);

  // True solar time, minutes.
  double solarMinutes = 60.0 * (hour - dst) + minute + second / 60.0 + eqTime - 4.0 * lonWest - 60.0 * tz;
  // Whole days are removed from above only. A negative remainder is handled through the hour
  // angle: -100 minutes gives -205 degrees, and adding 360 makes it 155.
  solarMinutes = reduceIfHuge(solarMinutes, 1440.0);
  while (solarMinutes > 1440.0) solarMinutes -= 1440.0;
  // Solar noon, 720 minutes, maps to 0; morning is negative and afternoon positive.
  double hourAngle = solarMinutes / 4.0 - 180.0;
  if (hourAngle < -180.0) hourAngle += 360.0;

  double cosZenith = sinDeg(lat) * sinDeg(declination) + cosDeg(lat) * cosDeg(declination) * cosDeg(hourAngle);
  // Rounding can push the cosine slightly past 1, where acos would return NaN.
  if (cosZenith > 1.0) cosZenith = 1.0;
  if (cosZenith < -1.0) cosZenith = -1.0;
  const double zenith = RADTODEG(std::acos(cosZenith));

  const double azDenom = cosDeg(lat) * sinDeg(zenith);
  double az;
  // The denominator vanishes with the sun overhead or straight below, so the quotient is formed
  // only when it is large enough.
  if (std::fabs(azDenom) > singlePrecision(0.001f)) {
    double azRad = (sinDeg(lat) * cosDeg(zenith) - sinDeg(declination)) / azDenom;
    if (std::fabs(azRad) > 1.0) azRad = azRad < 0.0 ? -1.0 : 1.0;
    az = 180.0 - RADTODEG(std::acos(azRad));
    // The arc cosine cannot tell east from west, so the hour angle decides: a morning azimuth of
    // 60 becomes -60 in the afternoon and then 300.
    if (hourAngle > 0.0) az = -az;
    if (az < 0.0) az += 360.0;
  } else {
    // Sun at or next to the zenith: the azimuth is undefined.
    az = lat > 0.0 ? 180.0 : 0.0;
  }

  const double correction = refractionCorrection(90.0 - zenith);
  // Refraction lifts the apparent sun, so the correction reduces the zenith angle. The azimuth
  // above uses the uncorrected one.
  elevation = 90.0 - (zenith - correction);
  azimuth = az;
}

}  // namespace varnok
