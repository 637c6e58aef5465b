/*
 * Reads the reach table in two passes and completes each record with derived values. REACH_ must
 * run first, because it creates the table that RCHRATESIN then extends with rates. Values are
 * matched to fields by position alone, so the order of the arguments is the input format.
 */
#include "modules/mdlReach.hpp"


#include "runtime/diagnostics.hpp"

namespace varnok {
namespace {

// Decimal degrees from degrees, minutes and seconds.
double decimalDegrees(double degrees, double minutes, double seconds) {
  // For example, 40 degrees 30 minutes 36 seconds gives 40 + (30 + 0.6) / 60 = 40.51.
  return degrees + (minutes + seconds / 60.0) / 60.0;
}

// A NaN fails the comparison too and so becomes the minimum.
double coverageAboveZero(double fraction) { return fraction > 0.0 ? fraction : kMinimumCoverage; }

}  // namespace

void checkWeir(const ReachRecord& reach, std::string_view incomplete, std::string_view widthMissing) {
  const bool hasHeight = reach.weirHeight > 0.0;
  const bool hasWidth = reach.weirWidth > 0.0;
  // The flags differ when exactly one dimension is given. Both at zero means no weir and passes.
  if (hasHeight != hasWidth) fatalStop(incomplete);
  if (hasHeight && hasWidth && !(reach.weirUpstreamWidth > 0.0)) fatalStop(widthMissing);
}

void REACH_(FreeFormatReader& reader, const InputCounts& counts, Array1<ReachRecord>& RCH) {
  RoutineScope scope(reader.trace(), "REACH_");
  allocateOrStop(kReachAllocationStop, [&] { RCH.resize(1, static_cast<long>(counts.nReach) + 1); });

  for (int16 r = 1; r <= counts.nReach; ++r) {
    ReachRecord& reach = RCH(r);
    Text30 unusedLabel;
    double unusedValue = 0.0;
    double latDeg = 0.0, latMin = 0.0, latSec = 0.0;
    double lonDeg = 0.0, lonMin = 0.0, lonSec = 0.0;
    // The two unused variables keep the later values in step with their columns; dropping one
    // would shift all that follow.
    reader.read(unusedLabel, reach.downstreamLabel, reach.reachLabel, reach.xUp, reach.xDown, reach.nElements,
                reach.elevUp, reach.elevDown, latDeg, latMin, latSec, lonDeg, lonMin, lonSec, unusedValue,
                reach.bottomWidth, reach.sideSlope1, reach.sideSlope2, reach.channelSlope, reach.manningN,
                reach.velocityCoeff, reach.velocityExp, reach.depthCoeff, reach.depthExp,
                reach.prescribedDispersion, reach.bottomAlgaeCoverage, reach.sodCoverage, reach.prescribedSod,
                reach.prescribedCh4Flux, reach.prescribedNh4Flux, reach.prescribedSrpFlux, reach.weirHeight,
                reach.weirWidth);

    reach.reachId = r;
    // Raised to 1 before the division below, which a count of 0 would break.
    if (reach.nElements < 1) reach.nElements = 1;
    // A reach from km 12 to km 10 with 4 elements gets 2 / 4 * 1000 = 500 m each.
    reach.elementLength = (reach.xUp - reach.xDown) / reach.nElements * 1000.0;  // km to m
    reach.latitude = decimalDegrees(latDeg, latMin, latSec);
    reach.longitude = decimalDegrees(lonDeg, lonMin, lonSec);
    // Must be set before checkWeir, which tests this width.
    reach.weirUpstreamWidth = reach.bottomWidth;
    reach.bottomAlgaeCoverage = coverageAboveZero(reach.bottomAlgaeCoverage);
    reach.sodCoverage = coverageAboveZero(reach.sodCoverage);
    checkWeir(reach, kWeirNeedsHeightAndWidth, kWeirNeedsUpstreamWidth);
  }
}

void RCHRATESIN(FreeFormatReader& reader, const InputCounts& counts, Array1<ReachRecord>& RCH) {
  RoutineScope scope(reader.trace(), "RCHRATESIN");
  for (int16 r = 1; r <= counts.nReach; ++r) {
    ReachRecord& reach = RCH(r);
    reader.read(reach.prescribedReaeration, reach.vsISS, reach.khc, reach.kdcs, reach.kdc, reach.khn, reach.vsOrgN,
                reach.kn, reach.ki, reach.vdi, reach.khp, reach.vsOrgP, reach.vsInorgP, reach.kga, reach.krea,
                reach.kdea, reach.vsPhyto, reach.kgaf, reach.kreaf, reach.kexaf, reach.kdeaf, reach.kdt,
                reach.vsDetritus, reach.ffast);
  }
}

}  // namespace varnok
