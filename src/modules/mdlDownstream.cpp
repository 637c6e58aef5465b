#include "modules/mdlDownstream.hpp"

#include "phsolve.hpp"

namespace varnok {

void DOWNSTREAM_(const InputCounts& counts, HourlyBoundary& downstreamBoundary) {
  if (!counts.downstreamPrescribed) return;
  allocateHours(downstreamBoundary, kDownstreamAllocationStop);
}

void INSTANTEOUSDOWNSTREAMBOUNDARY(const InputCounts& counts, const HourlyBoundary& downstreamBoundary, double t,
                                   Array2<double>& TE, Array2<double>& C) {
  const long last = counts.nElem;
  const long outlet = last + 1;
  if (!counts.downstreamPrescribed) {
    TE(1, outlet) = TE(1, last);
    for (int k = 1; k <= kConstituents; ++k) C(k, outlet) = C(k, last);
    return;
  }
  const HourlyPosition at = hourlyPosition(t, downstreamBoundary.nHours);
  const QualityRecord& now = downstreamBoundary.HR(at.hour);
  const QualityRecord& next = downstreamBoundary.HR(at.nextHour);
  TE(1, outlet) = interpolateHourly(at, now.temperature, next.temperature);
  for (int k = 1; k <= kConstituents; ++k) C(k, outlet) = interpolateHourly(at, now.c(k), next.c(k));
  const double pH = interpolateHourly(at, now.pH, next.pH);
  C(kTotalInorganicC, outlet) = CT(pH, C(kAlkalinity, outlet), TE(1, outlet), C(kConductivity, outlet));
}

}  // namespace varnok
