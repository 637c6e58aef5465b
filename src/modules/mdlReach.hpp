// CLASS_REACH: the reach record and the reach table RCH.
#pragma once

#include <string_view>

#include "input_counts.hpp"
#include "nrtype.hpp"
#include "runtime/arrays.hpp"
#include "runtime/fixed_text.hpp"
#include "runtime/freeformat_reader.hpp"

namespace varnok {

// Marks a reach rate that takes the global rate (so does any other negative value or NaN).
inline constexpr double kUnsetReachRate = -99999.0;

struct ReachRecord {
  Text30 downstreamLabel;            // first stored label of the reach
  Text30 reachLabel;                 // label in the result file; for a headwater its name
  int16 nElements = 0;               // number of elements, at least 1
  double elementLength = 0.0;        // length of each element, m
  int16 reachId = 0;                 // position in RCH; for a headwater the reach it feeds
  double bottomWidth = 0.0;          // m
  double weirUpstreamWidth = 0.0;    // channel width upstream of a weir, m (= bottomWidth)
  double weirHeight = 0.0;           // m (0: no weir)
  double weirWidth = 0.0;            // m
  double velocityCoeff = 0.0, velocityExp = 0.0;  // U = velocityCoeff * Q^velocityExp
  double depthCoeff = 0.0, depthExp = 0.0;        // H = depthCoeff * Q^depthExp
  double sideSlope1 = 0.0, sideSlope2 = 0.0;      // horizontal per vertical
  double channelSlope = 0.0;         // bottom slope, m/m
  double manningN = 0.0;             // Manning roughness
  double prescribedReaeration = 0.0; // 1/d at 20 C; prescribed when >= 0
  double prescribedDispersion = 0.0; // m2/s; prescribed when >= 0
  double elevUp = 0.0, elevDown = 0.0;  // bottom elevations, m
  double latitude = 0.0;             // decimal degrees
  double longitude = 0.0;            // decimal degrees, positive west
  double xUp = 0.0, xDown = 0.0;     // km from the mouth of the branch
  double bottomAlgaeCoverage = 0.0;  // fraction of the bottom, above 0
  double sodCoverage = 0.0;          // fraction of the bottom, above 0
  double prescribedSod = 0.0;        // gO2/m2/d
  double prescribedCh4Flux = 0.0;    // gO2/m2/d
  double prescribedNh4Flux = 0.0;    // mgN/m2/d
  double prescribedSrpFlux = 0.0;    // mgP/m2/d
  // The 23 reach-specific rates; a value that is not zero or positive takes the global rate.
  double vsISS = kUnsetReachRate, khc = kUnsetReachRate, kdcs = kUnsetReachRate, kdc = kUnsetReachRate,
         khn = kUnsetReachRate, vsOrgN = kUnsetReachRate, kn = kUnsetReachRate, ki = kUnsetReachRate,
         vdi = kUnsetReachRate, khp = kUnsetReachRate, vsOrgP = kUnsetReachRate, vsInorgP = kUnsetReachRate,
         vsPhyto = kUnsetReachRate, kdt = kUnsetReachRate, vsDetritus = kUnsetReachRate,
         ffast = kUnsetReachRate, kga = kUnsetReachRate, kgaf = kUnsetReachRate, krea = kUnsetReachRate,
         kdea = kUnsetReachRate, kreaf = kUnsetReachRate, kexaf = kUnsetReachRate, kdeaf = kUnsetReachRate;
};

// A bottom-algae or SOD coverage read that is not above 0 becomes this fraction, so the
// bottom areas derived from it never vanish.
inline constexpr double kMinimumCoverage = 1.0e-5;

// Stops of the reach table (error-log message and stop text are the same for the weirs).
inline constexpr std::string_view kWeirNeedsHeightAndWidth =
    "To include a weir, both height and width of reach must be greater than zero.";
inline constexpr std::string_view kWeirNeedsUpstreamWidth =
    "If a weir is used, the width of the reach upstream on the weir must be entered.";
inline constexpr std::string_view kReachAllocationStop = "Class_Hydraulics:reach_(). dynamic memory allocation failed!";

// The weir of a reach, or of a headwater's inflow path: height and width are given together,
// and a weir needs the channel width upstream of it. Stops with `incomplete` or `widthMissing`
// (error-log message and stop text alike).
void checkWeir(const ReachRecord& reach, std::string_view incomplete, std::string_view widthMissing);

// Creates RCH for reaches 1 to nReach + 1, all at their defaults (the last one is never read),
// and reads one reach line per reach: labels, locations, element count, elevations, position,
// channel geometry, rating curves, coverages, prescribed sediment fluxes and weir. Each reach
// is completed and its weir checked before the next line is read.
void REACH_(FreeFormatReader& reader, const InputCounts& counts, Array1<ReachRecord>& RCH);

// Reads one line per reach: the prescribed reaeration and the 23 reach rates, in the file's
// order (which is not the order of the fields).
void RCHRATESIN(FreeFormatReader& reader, const InputCounts& counts, Array1<ReachRecord>& RCH);

}  // namespace varnok
