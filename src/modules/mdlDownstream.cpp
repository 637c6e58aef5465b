/*
 * Fills the outlet column just past the last element from one of two sources. When the boundary is
 * prescribed, DOWNSTREAM_ must have sized the hourly table first; otherwise the column repeats the
 * last element, so no difference exists across the outlet.
 */
#include "modules/mdlDownstream.hpp"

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
  const QualityRecord q = qualityAtTime(downstreamBoundary, t);
  TE(1, outlet) = q.temperature;
  for (int k = 1; k <= kConstituents; ++k) C(k, outlet) = q.c(k);
}

}  // namespace varnok
