/*
 * Turns sun position, cloud and shade into the solar radiation entering each element's water.
 * SITESOLAR_ builds the site record, SUNRISESUNSET fills its day tables, and SOLARCALC reads them
 * to skip elements in the dark. For the others, sunPosition supplies elevation and distance, and
 * surfaceRadiation applies the chosen clear-sky model and its reductions. The tables belong to one
 * date and must be refilled when it changes.
 */
#include "modules/mdlSolarCalc.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <utility>

#include "model_constants.hpp"
#include "modules/mdlSolarPosition.hpp"
#include "runtime/diagnostics.hpp"

namespace varnok {
namespace {

// North American zone names and their standard-time offsets, compared in this order.
constexpr std::array<std::pair<std::string_view, int16>, 8> kTimeZones{{
    {"Atlantic", -4},
    {"Eastern", -5},
    {"Central", -6},
    {"Mountain", -7},
    {"Pacific", -8},
    {"Alaska", -9},
    {"Hawaii-Aleutian", -10},
    {"Samoa", -11},
}};

// Radiation is computed from this long before sunrise until as long after sunset, days.
constexpr double kDaylightMargin = singlePrecision(0.01f);

// Fraction of the incoming radiation reflected by the water surface, by cloud cover and solar
// elevation (degrees).
double surfaceReflection(double cloudCover, double solarElevation) {
  // Leaves before the power laws, which give infinity at 0 and NaN for a negative elevation.
  if (solarElevation <= 0.0) return 0.0;
  double rs;
  if (cloudCover < 0.1)
    rs = 1.18 * std::pow(solarElevation, -0.77);
  else if (cloudCover < 0.5)
    rs = 2.2 * std::pow(solarElevation, -0.97);
  else if (cloudCover < 0.9)
    rs = 0.95 * std::pow(solarElevation, -0.75);
  else
    rs = 0.35 * std::pow(solarElevation, -0.45);
  if (rs < 0.0) rs = 0.0;
  // The power laws exceed 1 when the sun is very low: under a clear sky at 1 degree the result is
  // 1.18, cut to 1, so no light enters.
  if (rs > 1.0) rs = 1.0;
  return rs;
}

}  // namespace

int16 timeZoneOffset(const Text30& timeZone) {
  for (const auto& [name, offset] : kTimeZones)
    if (timeZone.equalsOption(name)) return offset;
  // An unknown name is not an error; the run continues on universal time.
  return 0;
}

SolarModel solarModelOf(const Text30& solarModel) {
  return solarModel.equalsOption("Bras") ? SolarModel::Bras : SolarModel::RyanStolz;
}

void allocateSiteSolarTables(SiteSolar& siteSolar, long nElem) {
  allocateOrStop(kSiteSolarAllocationStop, [&] {
    siteSolar.FF.resize(0, nElem);
    siteSolar.SUNRS.resize(0, nElem);
    siteSolar.SUNSS.resize(0, nElem);
  });
}

// The record is not ready for SOLARCALC until SUNRISESUNSET has filled the tables. While they hold
// zeros, the daylight test passes just within the margin around midnight.
SiteSolar SITESOLAR_(const Text30& timeZone, const Text30& solarModel, double brasTurbidity, double ryanStolzAtc,
                     int16 daylightSaving, const InputCounts& counts) {
  SiteSolar site;
  allocateSiteSolarTables(site, counts.nElem);
  site.tzOffset = timeZoneOffset(timeZone);
  site.solarModel = solarModelOf(solarModel);
  site.brasTurbidity = brasTurbidity;
  site.ryanStolzAtc = ryanStolzAtc;
  site.daylightSaving = daylightSaving;
  return site;
}

void SUNRISESUNSET(SiteSolar& siteSolar, const Array1<ElementRecord>& ELM, const Date& date,
                   const InputCounts& counts) {
  for (int16 i = 1; i <= counts.nElem; ++i) {
    const ElementRecord& e = ELM(i);
    // Element longitudes are positive west while SUNRISE and SUNSET take them positive east, hence
    // the minus sign.
    const double rise = SUNRISE(e.latitude, -e.longitude, date.year, date.month, date.day, siteSolar.tzOffset,
                                siteSolar.daylightSaving);
    const double set = SUNSET(e.latitude, -e.longitude, date.year, date.month, date.day, siteSolar.tzOffset,
                              siteSolar.daylightSaving);
    // The events are fractions of a day: a rise of 0.25 and a set of 0.75 give a photoperiod of
    // 0.5 and stored hours of 6 and 18. SOLARCALC divides those hours by 24 again.
    siteSolar.FF(i) = set - rise;
    siteSolar.SUNRS(i) = 24.0 * rise;
    siteSolar.SUNSS(i) = 24.0 * set;
  }
}

void SOLARCALC(const SiteSolar& siteSolar, const WeatherNow& weather, const Array1<ElementRecord>& ELM,
               const SystemParams& systemParams, double timeOfDay, const InputCounts& counts, Array1<double>& JSNT) {
  const double t = timeOfDay;
  // The position of the last element computed, reused by the next one at the same coordinates.
  bool havePosition = false;
  // Coordinates are compared as bit patterns, so even NaN coordinates match themselves and reuse
  // the position. A mismatch costs no more than a recomputation.
  std::uint64_t latitudeBits = 0, longitudeBits = 0;
  SunPosition sun;
  for (int16 i = 1; i <= counts.nElem; ++i) {
    // Written as the test for daylight, so that a sunrise, a sunset or a time that is not a
    // number counts as night.
    if (!(t >= siteSolar.SUNRS(i) / 24.0 - kDaylightMargin && t <= siteSolar.SUNSS(i) / 24.0 + kDaylightMargin)) {
      // Written explicitly, because the array would otherwise keep the radiation of an earlier
      // call.
      JSNT(i) = 0.0;
      continue;
    }
    const ElementRecord& e = ELM(i);
    const std::uint64_t lat = std::bit_cast<std::uint64_t>(e.latitude);
    const std::uint64_t lon = std::bit_cast<std::uint64_t>(e.longitude);
    // A single position is remembered, so the saving depends on elements with equal coordinates
    // being adjacent. Date, time and site are fixed during the call, which leaves the coordinates
    // as the whole key.
    if (!havePosition || lat != latitudeBits || lon != longitudeBits) {
      sun = sunPosition(systemParams.date, e.latitude, e.longitude, t, siteSolar);
      havePosition = true;
      latitudeBits = lat;
      longitudeBits = lon;
    }
    const ReachWeather& w = weather.ofElement(i);
    // Elevation, cloud and shade can differ between elements that share a sun position, so this
    // part is not cached.
    JSNT(i) = surfaceRadiation(sun, e.elevation, w.cloudCover, w.shade, siteSolar);
  }
}

SunPosition sunPosition(const Date& date, double latitude, double longitude, double timeOfDay,
                        const SiteSolar& siteSolar) {
  // Splits the day fraction into clock parts: 0.53 gives 12.72 h, so hour 12, then 43.2 min, so
  // minute 43, and the remaining 12 s.
  const double h = 24.0 * timeOfDay;
  const int16 hour = truncateToInt16(h);
  const int16 minute = truncateToInt16(60.0 * (h - hour));
  const double second = 60.0 * (60.0 * (h - hour) - minute);

  double azimuth = 0.0;
  SunPosition sun;
  SOLARPOSITION(latitude, -longitude, date.year, date.month, date.day, hour, minute, second, siteSolar.tzOffset,
                siteSolar.daylightSaving, azimuth, sun.elevation, sun.distance);
  return sun;
}

double surfaceRadiation(const SunPosition& sun, double elevation, double cloudCover, double shade,
                        const SiteSolar& siteSolar) {
  const double a = sun.elevation;
  const double r = sun.distance;
  double clearSky = 0.0;
  // The daylight margin lets calls through with the sun still below the horizon. Clear-sky
  // radiation then stays 0, and the air mass formula is not reached with an elevation it cannot
  // take.
  if (a > 0.0) {
    const double wattsPerM2 = siteSolar.solarModel == SolarModel::Bras
                                  ? BRASSOLAR(a, r, siteSolar.brasTurbidity)
                                  : RYANSTOLZSOLAR(a, r, elevation, siteSolar.ryanStolzAtc);
    clearSky = wattsPerM2 / kWattsPerCalorieFlux;
  }
  const double rs = surfaceReflection(cloudCover, a);
  // The losses multiply as independent fractions. Cloud cover enters squared, so half cover causes
  // a quarter of the reduction of a full overcast.
  return (1.0 - shade) * clearSky * (1.0 - kCloudFactor * (cloudCover * cloudCover)) * (1.0 - rs);
}

double SOLARCALCHELPER(const Date& date, double latitude, double longitude, double elevation, double cloudCover,
                       double shade, double timeOfDay, const SiteSolar& siteSolar) {
  return surfaceRadiation(sunPosition(date, latitude, longitude, timeOfDay, siteSolar), elevation, cloudCover, shade,
                          siteSolar);
}

double opticalAirMass(double solarElevation) {
  // The power term keeps the result finite at the horizon: about 36.5 at 0 degrees against about 1
  // at 90. Elevations below -3.885 make the base negative and yield NaN.
  return 1.0 / (std::sin(DEGTORAD(solarElevation)) + 0.15 * std::pow(solarElevation + 3.885, -1.253));
}

double BRASSOLAR(double solarElevation, double earthSunDistance, double turbidity) {
  const double m = opticalAirMass(solarElevation);
  // Dividing by the natural logarithm of 10 converts to a base-10 logarithm.
  const double log10m = std::log(m) / 2.302585093;
  return kSolarConstant / (earthSunDistance * earthSunDistance) * std::sin(DEGTORAD(solarElevation)) *
         std::exp(-turbidity * (0.128 - 0.054 * log10m) * m);
}

double RYANSTOLZSOLAR(double solarElevation, double earthSunDistance, double siteElevation, double atc) {
  const double sinA = std::sin(DEGTORAD(solarElevation));
  if (sinA < 0.0) return 0.0;
  const double m = opticalAirMass(solarElevation);
  // Thinner air at altitude shortens the optical path: at 1000 m the ratio is (281.5 / 288)^5.256,
  // about 0.89. A transmission coefficient below 1 is then raised to a smaller power, and more
  // radiation arrives.
  const double pressureRatio = std::pow((288.0 - 0.0065 * siteElevation) / 288.0, 5.256);
  return kSolarConstant * sinA / (earthSunDistance * earthSunDistance) * std::pow(atc, pressureRatio * m);
}

}  // namespace varnok
