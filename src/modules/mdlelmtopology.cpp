#include "modules/mdlelmtopology.hpp"

#include <string>

#include "runtime/diagnostics.hpp"
#include "runtime/freeformat_writer.hpp"

namespace varnok {
namespace {

// A stop of the branch walk: the message, then the element number the walk stands at.
[[noreturn]] void stopAtElement(std::string_view log, int16 element, std::string_view text) {
  throw FatalStop(freeFormatLine({log, kReachItem, element}), std::string(text));
}

}  // namespace

void TOPO_(Array1<TopoNode>& TOPO, Array1<Tributary>& TRIB, const Array1<ReachRecord>& HWRCH,
           const Array1<ReachRecord>& RCH, const InputCounts& counts) {
  allocateOrStop(kTopoAllocationStop, [&] {
    TOPO.resize(1, counts.nElem);
    TRIB.resize(1, counts.nHw);
  });
  for (long j = 1; j <= counts.nHw; ++j) {
    const int16 reachId = HWRCH(j).reachId;
    // Above nReach there is no reach to feed: the sum below would run past the reaches read.
    if (reachId < 1 || reachId > counts.nReach) fatalStop(kIllegalHeadwaterReachLog, kIllegalHeadwaterReachStop);
    int first = 1;
    for (int16 r = 1; r < reachId; ++r) first += RCH(r).nElements;
    TRIB(j).first = static_cast<int16>(first);
    TOPO(first).isHeadwaterTop = true;
  }
}

void BUILDTOPOUPSTREAM(Array1<TopoNode>& TOPO, Array1<Tributary>& TRIB, const Array1<ElementRecord>& ELM,
                       int16& elementCursor, int16& branchCounter, const InputCounts& counts) {
  const int16 b = branchCounter;
  int16 e = elementCursor;
  // Branch b is the one fed by headwater b only when the headwaters come in the order in which
  // the walk meets the tops of their branches.
  if (TRIB(b).first != e) fatalStop(kHeadwaterOrderLog, kHeadwaterOrderStop);
  int16 prev = 0;
  int16 n = 0;
  while (true) {
    ++n;
    if (!(ELM(e).xUp > ELM(e).xDown)) stopAtElement(kElementLengthLog, elementCursor, kElementLengthStop);
    // Exact comparison: reaches of one branch must meet at the very location given.
    if (prev > 0 && ELM(prev).xDown != ELM(e).xUp)
      stopAtElement(kContinuityMessage, elementCursor, kContinuityMessage);
    TOPO(e).up = prev;
    if (e >= counts.nElem) break;
    if (ELM(e).xDown == 0.0) {
      // A mainstem ending early would leave the elements after it outside every branch.
      if (b == 1) fatalStop(kMainstemEndLog, kMainstemEndStop);
      break;
    }
    prev = e;
    ++e;
    elementCursor = e;
    if (TOPO(e).isHeadwaterTop) {
      ++branchCounter;
      BUILDTOPOUPSTREAM(TOPO, TRIB, ELM, elementCursor, branchCounter, counts);
      e = elementCursor;
      if (e > counts.nElem) stopAtElement(kLastReachMessage, elementCursor, kLastReachMessage);
      if (TOPO(e).isHeadwaterTop) stopAtElement(kOneTributaryLog, elementCursor, kOneTributaryStop);
    }
  }
  TRIB(b).last = e;
  TRIB(b).count = n;
  elementCursor = static_cast<int16>(e + 1);
}

void BUILDTOPODOWNSTREAM(Array1<TopoNode>& TOPO, const InputCounts& counts) {
  for (int16 i = 1; i <= counts.nElem; ++i)
    if (TOPO(i).up > 0) TOPO(TOPO(i).up).down = i;
  for (int16 i = 1; i <= counts.nElem; ++i)
    if (TOPO(i).down < 1) TOPO(i).down = static_cast<int16>(i + 1);
}

void BUILDELEMENTTOPOLOGY(Array1<TopoNode>& TOPO, Array1<Tributary>& TRIB, const Array1<ElementRecord>& ELM,
                          const InputCounts& counts) {
  int16 elementCursor = 1;
  int16 branchCounter = 1;
  BUILDTOPOUPSTREAM(TOPO, TRIB, ELM, elementCursor, branchCounter, counts);
  // Every headwater must have begun a branch of its own.
  if (branchCounter != counts.nHw) fatalStop(kHeadwaterOrderLog, kHeadwaterOrderStop);
  BUILDTOPODOWNSTREAM(TOPO, counts);
  for (int16 i = 1; i <= counts.nElem; ++i) {
    TopoNode& node = TOPO(i);
    node.receivesTributary = node.up > 0 && i - node.up >= 2;
  }
}

}  // namespace varnok
