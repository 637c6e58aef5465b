// CLASS_ELEMENTTOPO: the tree of branches over the numbered elements.
#pragma once

#include "nrtype.hpp"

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

}  // namespace varnok
