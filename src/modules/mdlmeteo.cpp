/*
 * Builds the hourly weather tables and turns them into the weather of each reach at one moment.
 * METEODATA_ allocates the tables, whose values are zero until they are filled, and sizeWeatherNow
 * must have sized the WeatherNow before INSTANTEOUSMETEO writes into it. The element-to-reach map
 * is made once, while the reach weather is overwritten at each call.
 */
#include "modules/mdlmeteo.hpp"


#include "modules/mdlBoundary.hpp"
#include "runtime/diagnostics.hpp"

namespace varnok {
namespace {

double interpolateColumn(const Array2<double>& table, const HourlyPosition& at, long reach) {
  return interpolateHourly(at, table(at.hour, reach), table(at.nextHour, reach));
}

}  // namespace

MeteoData METEODATA_(const InputCounts& counts) {
  if (counts.nReach < 1) fatalStop(kMeteoNoReach, kMeteoNoReach);
  MeteoData meteo;
  const long lastHour = meteo.nHours - 1L;
  allocateOrStop(kMeteoAllocationStop, [&] {
    for (Array2<double>* table : {&meteo.SHADEHH, &meteo.TAHH, &meteo.TDHH, &meteo.UWHH, &meteo.CCHH})
      table->resize(0, lastHour, 1, counts.nReach, 0.0);
  });
  return meteo;
}

void sizeWeatherNow(WeatherNow& weather, const InputCounts& counts, const Array1<ElementRecord>& ELM) {
  weather.reach.resize(1, counts.nReach);
  weather.elementReach.resize(1, counts.nElem, 0);
  long first = 1;  // first element of reach r
  // With reaches of 3 and 2 elements, elements 1 to 3 take reach 1, first moves to 4, and elements
  // 4 and 5 take reach 2. Elements beyond the last reach keep 0, which is no valid reach index.
  for (int16 r = 1; r <= counts.nReach && first <= counts.nElem; ++r) {
    const long n = ELM(first).reach->nElements;
    for (long e = first; e < first + n && e <= counts.nElem; ++e) weather.elementReach(e) = r;
    first += n;
  }
}

void INSTANTEOUSMETEO(const InputCounts& counts, double t, const MeteoData& meteo, WeatherNow& weather) {
  // The position depends on t alone, so it is found once and shared by all reaches.
  const HourlyPosition at = hourlyPosition(t, meteo.nHours);
  for (long r = 1; r <= counts.nReach; ++r) {
    ReachWeather& now = weather.reach(r);
    now.airTemp = interpolateColumn(meteo.TAHH, at, r);
    now.dewPointTemp = interpolateColumn(meteo.TDHH, at, r);
    now.windSpeed = interpolateColumn(meteo.UWHH, at, r);
    now.cloudCover = interpolateColumn(meteo.CCHH, at, r);
    // Shade steps at every whole hour.
    now.shade = meteo.SHADEHH(at.hour, r);
    // A NaN passes; shade is not tested.
    if (now.airTemp < kMeteoFloor || now.dewPointTemp < kMeteoFloor || now.windSpeed < kMeteoFloor ||
        now.cloudCover < kMeteoFloor)
      fatalStop(kMeteoInterpolationBlow, kMeteoInterpolationBlow);
  }
}

}  // namespace varnok
