/*
 * Gives a boundary its water quality at a given time from a repeating table of hourly records,
 * which allocateHours must size and readHourlyQuality fill before qualityAtTime interpolates in
 * it.
 */
#include "modules/mdlBoundary.hpp"


#include "phsolve.hpp"
#include "runtime/diagnostics.hpp"

namespace varnok {

void allocateHours(HourlyBoundary& boundary, std::string_view stopText) {
  allocateOrStop(stopText, [&] { boundary.HR.resize(0, boundary.nHours - 1L, QualityRecord{}); });
}

QualityRecord qualityAtTime(const HourlyBoundary& boundary, double t) {
  // With 24 hours, t = 1.99 gives 0.99 * 24 = 23.76: hour 23, moving toward hour 0 with offset
  // 0.76.
  const HourlyPosition at = hourlyPosition(t, boundary.nHours);
  const QualityRecord& now = boundary.HR(at.hour);
  const QualityRecord& next = boundary.HR(at.nextHour);
  QualityRecord q;
  q.temperature = interpolateHourly(at, now.temperature, next.temperature);
  for (int k = 1; k <= kConstituents; ++k) q.c(k) = interpolateHourly(at, now.c(k), next.c(k));
  q.pH = interpolateHourly(at, now.pH, next.pH);
  // Replaces the value the loop interpolated for this row, which the hourly lines do not supply.
  q.c(kTotalInorganicC) = CT(q.pH, q.c(kAlkalinity), q.temperature, q.c(kConductivity));
  return q;
}

void readHourlyQuality(FreeFormatReader& reader, HourlyBoundary& boundary) {
  Array1<QualityRecord>& HR = boundary.HR;
  readHourlyLine(reader, boundary.nHours, [&HR](long h) -> double& { return HR(h).temperature; });
  for (int k = 1; k <= kAlkalinity; ++k)
    readHourlyLine(reader, boundary.nHours, [&HR, k](long h) -> double& { return HR(h).c(k); });
  readHourlyLine(reader, boundary.nHours, [&HR](long h) -> double& { return HR(h).pH; });
}

}  // namespace varnok
