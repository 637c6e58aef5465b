// CLASS_ELEMENT: the computational element record and the element table ELM.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "input_counts.hpp"
#include "modules/mdlReach.hpp"
#include "runtime/arrays.hpp"
#include "runtime/fixed_text.hpp"

namespace varnok {

// The formula that gave an element its hydraulic reaeration, as the hydraulics summary labels it.
enum class ReaerationLabel {
  Internal,         // "Internal": not yet computed (and the outlet element)
  Specified,        // "Specified": the reach's prescribed rate
  OConnorDobbins,   // "O'Conn"
  Churchill,        // "Church"
  OwensGibbs,       // "Owens"
  TsivoglouNeal,    // "Tsivoglou"
  ThackstonDawson,  // "Thack-Dawson"
  PoolRiffle,       // "Pool-riffle"
  ChannelControl,   // "Channel-control"
  UserSpecified     // "User"
};
// The label texts, in the order of the enum.
inline constexpr std::array<std::string_view, 10> kReaerationLabelTexts = {
    "Internal", "Specified", "O'Conn", "Church", "Owens", "Tsivoglou", "Thack-Dawson", "Pool-riffle",
    "Channel-control", "User"};
constexpr std::string_view reaerationLabelText(ReaerationLabel label) {
  return kReaerationLabelTexts[static_cast<std::size_t>(label)];
}

struct ElementRecord {
  ReachRecord* reach = nullptr;  // owning reach (RCH); for a headwater its HWRCH record
  double flowPerDay = 0.0;          // m3/d
  double dispersionPerDay = 0.0;    // m3/d
  double inflowPerDay = 0.0;        // m3/d
  double abstractionPerDay = 0.0;   // m3/d
  double xUp = 0.0;                 // km, upstream end
  double xDown = 0.0;               // km, downstream end
  double xMid = 0.0;                // km, mid-point
  double topWidth = 0.0;            // m
  double bottomAlgaeArea = 0.0;     // m2
  double surfaceArea = 0.0;         // m2
  double sodArea = 0.0;             // m2
  double elevation = 0.0;           // m, bottom elevation at the mid-point
  double depth = 0.0;               // m
  double crossSectionArea = 0.0;    // m2
  double volume = 0.0;              // m3
  double dropHeight = 0.0;          // m, drop at the downstream end
  double hydraulicRadius = 0.0;     // m
  double flow = 0.0;                // m3/s, outflow
  double velocity = 0.0;            // m/s
  double travelTime = 0.0;          // d from the top of the branch
  double bulkDispersion = 0.0;      // m3/s towards the downstream element
  double reportedDispersion = 0.0;  // m3/s printed in the hydraulics summary
  double latitude = 0.0;            // degrees
  double longitude = 0.0;           // degrees, positive west
  double reaerationRate = 0.0;      // 1/d at 20 C
  double inflow = 0.0;              // m3/s, point and diffuse source inflows
  double abstraction = 0.0;         // m3/s, positive
  ReaerationLabel reaerationLabel = ReaerationLabel::Internal;  // formula of reaerationRate
};

// Stop text when the element table cannot be allocated.
inline constexpr std::string_view kElementAllocationStop = kReachAllocationStop;

// Creates ELM for elements 1..nElem+1 and cuts every reach of RCH (1..nReach) into its
// nElements equal elements, numbered reach by reach from upstream to downstream. Element
// nElem+1 is the outlet: it belongs to the last reach and carries only that reach and its
// downstream location. ELM keeps pointers into RCH, which must not be resized afterwards.
// nElem must equal the sum of the reaches' element counts (checked by the input reader).
void ELEMENT_(const InputCounts& counts, Array1<ReachRecord>& RCH, Array1<ElementRecord>& ELM);

}  // namespace varnok
