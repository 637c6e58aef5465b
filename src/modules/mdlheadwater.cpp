#include "modules/mdlheadwater.hpp"

#include <new>
#include <string>

#include "phsolve.hpp"
#include "runtime/diagnostics.hpp"
#include "runtime/fixed_text.hpp"
#include "runtime/freeformat_writer.hpp"

namespace varnok {
namespace {

[[noreturn]] void stop(std::string_view log, std::string_view text) {
  throw FatalStop(freeFormatLine({log}), std::string(text));
}

}  // namespace

void ALLOCATEHEADWATERDATA(HourlyBoundary& boundary) { allocateHours(boundary, kHeadwaterHoursAllocationStop); }

void HEADWATER_(FreeFormatReader& reader, const InputCounts& counts, Array1<ElementRecord>& HW,
                Array1<ReachRecord>& HWRCH, Array1<HourlyBoundary>& HWB, const Array1<ReachRecord>& RCH) {
  RoutineScope scope(reader.trace(), "HEADWATER_");
  try {
    HWRCH.resize(1, counts.nHw, ReachRecord{});
    HW.resize(1, counts.nHw, ElementRecord{});
    HWB.resize(1, counts.nHw, HourlyBoundary{});
  } catch (const std::bad_alloc&) {
    stop(kInsufficientMemory, kHeadwaterAllocationStop);
  }

  for (long j = 1; j <= counts.nHw; ++j) {
    ReachRecord& path = HWRCH(j);
    ElementRecord& headwater = HW(j);
    ALLOCATEHEADWATERDATA(HWB(j));

    int16 reachFed = 0;
    Text30 name;
    double flow = 0.0, elevation = 0.0, width = 0.0;
    reader.read(reachFed, name, flow, elevation, path.weirHeight, path.weirWidth, path.velocityCoeff,
                path.velocityExp, path.depthCoeff, path.depthExp, path.channelSlope, path.manningN, width,
                path.sideSlope1, path.sideSlope2, path.prescribedDispersion);
    readHourlyQuality(reader, HWB(j));

    // A reach number outside RCH is the index diagnostic.
    const ReachRecord& fed = RCH(reachFed);
    path.reachLabel = name;
    path.reachId = reachFed;
    path.nElements = 1;
    path.elementLength = fed.elementLength;
    path.elevUp = elevation;
    path.elevDown = elevation;
    path.bottomWidth = width;
    path.weirUpstreamWidth = width;
    headwater.flow = flow;
    headwater.elevation = elevation;

    // A reach that was never read (the spare record nReach+1 among them) has no location.
    if (!(fed.xUp > 0.0)) stop(kHeadwaterReachUnsetLog, kHeadwaterReachUnsetStop);
    // The headwater sits at the top of the reach it feeds.
    headwater.xMid = fed.xUp;

    const bool hasHeight = path.weirHeight > 0.0;
    const bool hasWidth = path.weirWidth > 0.0;
    if (hasHeight != hasWidth) stop(kHeadwaterWeirIncomplete, kHeadwaterWeirIncomplete);
    if (hasHeight && hasWidth && !(path.weirUpstreamWidth > 0.0))
      stop(kHeadwaterWeirWidthMissing, kHeadwaterWeirWidthMissing);

    headwater.reach = &path;
  }
}

void INSTANTEOUSHEADWATER(const InputCounts& counts, const Array1<HourlyBoundary>& HWB, double t,
                          Array1<double>& TEHW, Array2<double>& CHW, Array1<double>& PHHW) {
  for (long j = 1; j <= counts.nHw; ++j) {
    const HourlyBoundary& boundary = HWB(j);
    const HourlyPosition at = hourlyPosition(t, boundary.nHours);
    const QualityRecord& now = boundary.HR(at.hour);
    const QualityRecord& next = boundary.HR(at.nextHour);
    TEHW(j) = interpolateHourly(at, now.temperature, next.temperature);
    for (int k = 1; k <= kAlkalinity; ++k) CHW(k, j) = interpolateHourly(at, now.c(k), next.c(k));
    PHHW(j) = interpolateHourly(at, now.pH, next.pH);
    CHW(kTotalInorganicC, j) = CT(PHHW(j), CHW(kAlkalinity, j), TEHW(j), CHW(kConductivity, j));
  }
}

}  // namespace varnok
