/*
 * Turns the headwater input into element and reach records of the same types the network uses, so
 * that the hydraulics can run its ordinary element routines over HW. HEADWATER_ borrows geometry
 * from the reaches, which must be read first, and fills the hourly tables. INSTANTEOUSHEADWATER
 * then evaluates those tables at a given time.
 */
#include "modules/mdlheadwater.hpp"


#include "runtime/diagnostics.hpp"
#include "runtime/fixed_text.hpp"

namespace varnok {
void ALLOCATEHEADWATERDATA(HourlyBoundary& boundary) { allocateHours(boundary, kHeadwaterHoursAllocationStop); }

void HEADWATER_(FreeFormatReader& reader, const InputCounts& counts, Array1<ElementRecord>& HW,
                Array1<ReachRecord>& HWRCH, Array1<HourlyBoundary>& HWB, const Array1<ReachRecord>& RCH) {
  RoutineScope scope(reader.trace(), "HEADWATER_");
  allocateOrStop(kHeadwaterAllocationStop, [&] {
    HWRCH.resize(1, counts.nHw, ReachRecord{});
    HW.resize(1, counts.nHw, ElementRecord{});
    HWB.resize(1, counts.nHw, HourlyBoundary{});
  });

  for (long j = 1; j <= counts.nHw; ++j) {
    ReachRecord& path = HWRCH(j);
    ElementRecord& headwater = HW(j);
    ALLOCATEHEADWATERDATA(HWB(j));

    int16 reachFed = 0;
    Text30 name;
    double flow = 0.0, elevation = 0.0, width = 0.0;
    // The hydraulics later picks weir, rating curve or Manning from these values. A dispersion of
    // 0 or more counts as prescribed, so 0 means no dispersion and a negative entry asks for a
    // computed one.
    reader.read(reachFed, name, flow, elevation, path.weirHeight, path.weirWidth, path.velocityCoeff,
                path.velocityExp, path.depthCoeff, path.depthExp, path.channelSlope, path.manningN, width,
                path.sideSlope1, path.sideSlope2, path.prescribedDispersion);
    readHourlyQuality(reader, HWB(j));

    // A reach number outside RCH is the index diagnostic.
    const ReachRecord& fed = RCH(reachFed);
    path.reachLabel = name;
    path.reachId = reachFed;
    path.nElements = 1;
    // Dispersion below the headwater is divided by this length, so it must come from the fed
    // reach.
    path.elementLength = fed.elementLength;
    path.elevUp = elevation;
    path.elevDown = elevation;
    path.bottomWidth = width;
    path.weirUpstreamWidth = width;
    headwater.flow = flow;
    headwater.elevation = elevation;

    // A reach that was never read (the spare record nReach+1 among them) has no location.
    if (!(fed.xUp > 0.0)) fatalStop(kHeadwaterReachUnsetLog, kHeadwaterReachUnsetStop);
    // The headwater sits at the top of the reach it feeds.
    headwater.xMid = fed.xUp;

    checkWeir(path, kHeadwaterWeirIncomplete, kHeadwaterWeirWidthMissing);

    // A slope back-calculated for the headwater is stored through this pointer, in its own record
    // and not in the fed reach.
    headwater.reach = &path;
  }
}

void INSTANTEOUSHEADWATER(const InputCounts& counts, const Array1<HourlyBoundary>& HWB, double t,
                          Array1<double>& TEHW, Array2<double>& CHW, Array1<double>& PHHW) {
  for (long j = 1; j <= counts.nHw; ++j) {
    const QualityRecord q = qualityAtTime(HWB(j), t);
    TEHW(j) = q.temperature;
    for (int k = 1; k <= kTotalInorganicC; ++k) CHW(k, j) = q.c(k);
    PHHW(j) = q.pH;
  }
}

}  // namespace varnok
