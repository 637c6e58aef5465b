// CLASS_SOLARPOSITION: the sun's position for a site and a moment (after Meeus, Astronomical
// Algorithms, in the form of the NOAA solar calculator). Pure functions, no state.
//
// Angles are degrees; latitude is positive north. The longitude argument of SUNRISE, SUNSET and
// SOLARPOSITION is positive EAST; the internal formulas count longitude positive west (lonWest).
// tz is the offset of local standard time from universal time in whole hours (-5 for a zone
// five hours behind), dst the daylight-saving correction in whole hours.
// T is the time in Julian centuries from J2000.0.
#pragma once

#include "nrtype.hpp"

namespace varnok {

// The 15-digit pi of the angle conversions.
inline constexpr double kSolarPi = 3.14159265358979;

double DEGTORAD(double degrees);
double RADTODEG(double radians);

// Julian day at 0 h universal time of a calendar date (Gregorian calendar).
double CALCJD(double year, double month, double day);
double CALCTIMEJULIANCENT(double julianDay);
double CALCJDFROMJULIANCENT(double t);

double CALCGEOMMEANLONGSUN(double t);         // degrees, 0..360
double CALCGEOMMEANANOMALYSUN(double t);      // degrees
double CALCECCENTRICITYEARTHORBIT(double t);  // unitless
double CALCSUNEQOFCENTER(double t);           // degrees
double CALCSUNTRUELONG(double t);             // degrees
double CALCSUNTRUEANOMALY(double t);          // degrees
double CALCSUNAPPARENTLONG(double t);         // degrees
double CALCMEANOBLIQUITYOFECLIPTIC(double t); // degrees
double CALCOBLIQUITYCORRECTION(double t);     // degrees
double CALCSUNDECLINATION(double t);          // degrees
double CALCSUNRADVECTOR(double t);            // earth-sun distance, AU
double CALCEQUATIONOFTIME(double t);          // minutes

// Hour angle of the sun at rise (positive) and set (negative), radians, for the zenith of
// 90.833 degrees that allows for refraction and the solar disc. Where the sun does not set
// (polar day) the angle is pi, where it does not rise (polar night) 0.
double CALCHOURANGLESUNRISE(double latitude, double declination);
double CALCHOURANGLESUNSET(double latitude, double declination);

// Minutes after 0 h universal time of the Julian day `julianDay` (taken at 0 h UT).
double CALCSUNRISEUTC(double julianDay, double latitude, double lonWest);
double CALCSUNSETUTC(double julianDay, double latitude, double lonWest);

// Local clock time of sunrise and of sunset, fraction of the day. Without a sunset the sun
// rises and sets at local solar midnight (a day of length 1); without a sunrise both fall at
// solar noon (a day of length 0).
double SUNRISE(double latitude, double longitude, double year, double month, double day, int16 tz, int16 dst);
double SUNSET(double latitude, double longitude, double year, double month, double day, int16 tz, int16 dst);

// Lift of the sun by atmospheric refraction, degrees, at a geometric elevation in degrees.
double refractionCorrection(double exoElevation);

// Sun's azimuth (degrees clockwise from north, 0..360), refraction-corrected elevation above the
// horizon (degrees) and earth-sun distance (AU) at a local clock time.
void SOLARPOSITION(double latitude, double longitude, double year, double month, double day, int16 hour,
                   int16 minute, double second, int16 tz, int16 dst, double& azimuth, double& elevation,
                   double& r);

}  // namespace varnok
