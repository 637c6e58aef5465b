#include "modules/mdlelement.hpp"


#include "runtime/diagnostics.hpp"

namespace varnok {

void ELEMENT_(const InputCounts& counts, Array1<ReachRecord>& RCH, Array1<ElementRecord>& ELM) {
  allocateOrStop(kElementAllocationStop, [&] { ELM.resize(1, counts.nElem + 1L, ElementRecord{}); });

  long first = 1;  // first element of the current reach
  for (long r = 1; r <= counts.nReach; ++r) {
    ReachRecord& reach = RCH(r);
    const long n = reach.nElements;
    const double dz = (reach.elevDown - reach.elevUp) / static_cast<double>(n);  // m per element
    const double dx = (reach.xUp - reach.xDown) / static_cast<double>(n);        // km per element

    ElementRecord& top = ELM(first);
    top.elevation = reach.elevUp + 0.5 * dz;
    top.xMid = reach.xUp - 0.5 * dx;
    top.xUp = reach.xUp;
    top.xDown = reach.xUp - dx;
    top.latitude = reach.latitude;
    top.longitude = reach.longitude;
    top.reach = &reach;

    // Each further element is stepped from the one above it, so within a reach the upstream
    // end of an element equals the downstream end of the element before it exactly.
    for (long i = first + 1; i <= first + n - 1; ++i) {
      const ElementRecord& above = ELM(i - 1);
      ElementRecord& element = ELM(i);
      element.elevation = above.elevation + dz;
      element.xMid = above.xMid - dx;
      element.xUp = above.xUp - dx;
      element.xDown = above.xDown - dx;
      element.latitude = above.latitude;
      element.longitude = above.longitude;
      element.reach = &reach;
    }
    // The reach ends where the input says, whatever the rounding of the steps.
    ELM(first + n - 1).xDown = reach.xDown;
    first += n;
  }

  ReachRecord& lastReach = RCH(counts.nReach);
  ElementRecord& outlet = ELM(counts.nElem + 1L);
  outlet.reach = &lastReach;
  outlet.xMid = lastReach.xDown;
}

}  // namespace varnok
