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

void INSTANTEOUSMETEO(const InputCounts& counts, double t, const MeteoData& meteo, Array1<ElementRecord>& ELM) {
  const HourlyPosition at = hourlyPosition(t, meteo.nHours);
  long first = 1;  // first element of reach r
  for (long r = 1; r <= counts.nReach; ++r) {
    ReachRecord& reach = *ELM(first).reach;
    reach.airTemp = interpolateColumn(meteo.TAHH, at, r);
    reach.dewPointTemp = interpolateColumn(meteo.TDHH, at, r);
    reach.windSpeed = interpolateColumn(meteo.UWHH, at, r);
    reach.cloudCover = interpolateColumn(meteo.CCHH, at, r);
    // Shade steps at every whole hour.
    reach.shade = meteo.SHADEHH(at.hour, r);
    // A NaN passes; shade is not tested.
    if (reach.airTemp < kMeteoFloor || reach.dewPointTemp < kMeteoFloor || reach.windSpeed < kMeteoFloor ||
        reach.cloudCover < kMeteoFloor)
      fatalStop(kMeteoInterpolationBlow, kMeteoInterpolationBlow);
    first += reach.nElements;
  }
}

}  // namespace varnok
