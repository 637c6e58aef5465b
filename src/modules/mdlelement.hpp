// CLASS_ELEMENT: the computational element record and the element table ELM.
#pragma once

#include "modules/mdlReach.hpp"
#include "runtime/fixed_text.hpp"

namespace varnok {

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
  double totalReaerationRate = 0.0; // 1/d at 20 C, wind included
  double inflow = 0.0;              // m3/s, point and diffuse source inflows
  double abstraction = 0.0;         // m3/s, positive
  Text30 reaerationLabel{"Internal"};  // label of the reaeration formula used
};

}  // namespace varnok
