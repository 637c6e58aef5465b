// CLASS_ELEMENTTOPO: the tree of branches over the numbered elements.
//
// The network is implicit in the numbering: locations are km from the mouth of the element's
// own branch and fall downstream, a tributary's elements are numbered just before the parent
// element it enters (the junction element), and every branch ends at location 0 or at the
// last element. Branch 1 is the mainstem, which begins at element 1; branch j is fed by
// headwater j.
#pragma once

#include <string_view>

#include "input_counts.hpp"
#include "modules/mdlReach.hpp"
#include "modules/mdlelement.hpp"
#include "nrtype.hpp"
#include "runtime/arrays.hpp"

namespace varnok {

struct TopoNode {
  bool receivesTributary = false;  // a tributary ends right above this element
  bool isHeadwaterTop = false;     // first element of a headwater's branch
  int16 up = 0;                    // upstream element on the same branch; 0 at the top
  int16 down = 0;                  // element receiving the outflow; nElem+1 for the last
};

struct Tributary {
  int16 first = 0;  // first element of the branch
  int16 last = 0;   // last element of the branch
  int16 count = 0;  // elements of the branch itself, its tributaries not counted
};

// Stops of the topology. The branch walk's log lines carry kReachItem and the element number.
inline constexpr std::string_view kIllegalHeadwaterReachLog = "Illegal headwater reach ID, when call Topo_().";
inline constexpr std::string_view kIllegalHeadwaterReachStop = "Illegal headwater reach id, when call Topo_()!";
inline constexpr std::string_view kReachItem = " Reach ";
inline constexpr std::string_view kElementLengthLog =
    "Upstream location should be always greater than its downstream";
inline constexpr std::string_view kElementLengthStop =
    "Upstream location should be always greater than its downstream!";
inline constexpr std::string_view kContinuityMessage = "Upstream location should equal downstream of previous reach!";
inline constexpr std::string_view kLastReachMessage = "Last reach should be a mainstem reach!";
inline constexpr std::string_view kOneTributaryLog =
    "No more than one tributary is allowed to enter the same location of mainstem.";
inline constexpr std::string_view kOneTributaryStop =
    "No more than one tributary is allowed to enter the same lcoation of mainstem.";
inline constexpr std::string_view kTopoAllocationStop = "Class_River:AllocateReachArray failed. Insufficient Memory!";
inline constexpr std::string_view kHeadwaterOrderLog =
    "* Headwaters must be listed in the order of their branches, the first feeding reach 1!";
inline constexpr std::string_view kHeadwaterOrderStop =
    "Headwaters must be listed in the order of their branches, the first feeding reach 1!";
inline constexpr std::string_view kMainstemEndLog = "* Only the last mainstem element may end at location 0!";
inline constexpr std::string_view kMainstemEndStop = "Only the last mainstem element may end at location 0!";

// Sizes TOPO (elements 1..nElem) and TRIB (branches 1..nHw) zero-filled, then marks the top
// element of every headwater's branch: the first element of the reach the headwater feeds.
// A headwater reach number outside 1..nReach stops the run.
void TOPO_(Array1<TopoNode>& TOPO, Array1<Tributary>& TRIB, const Array1<ReachRecord>& HWRCH,
           const Array1<ReachRecord>& RCH, const InputCounts& counts);

// Links the elements into branches: the upstream links and branch ends by the branch walk,
// then the downstream links, then the junction flags.
void BUILDELEMENTTOPOLOGY(Array1<TopoNode>& TOPO, Array1<Tributary>& TRIB, const Array1<ElementRecord>& ELM,
                          const InputCounts& counts);

// Walks the branch beginning at elementCursor, recursing into every tributary met; both
// counters are shared by all levels of the walk. On return elementCursor is the element after
// the branch's last one.
void BUILDTOPOUPSTREAM(Array1<TopoNode>& TOPO, Array1<Tributary>& TRIB, const Array1<ElementRecord>& ELM,
                       int16& elementCursor, int16& branchCounter, const InputCounts& counts);

// Derives the downstream links from the upstream ones; an element nobody names as upstream
// drains into the element numbered after it (the junction, or the outlet nElem+1).
void BUILDTOPODOWNSTREAM(Array1<TopoNode>& TOPO, const InputCounts& counts);

}  // namespace varnok
