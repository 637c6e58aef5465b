// Counts of the model read from the input file, read in place by every module.
#pragma once

#include "nrtype.hpp"

namespace varnok {

struct InputCounts {
  int16 nReach = 0;                   // reaches
  int16 nHw = 1;                      // headwaters, also the number of branches
  int16 nElem = 0;                    // computational elements
  int16 nPoint = 0;                   // point sources
  int16 nDiffuse = 0;                 // diffuse sources
  bool downstreamPrescribed = false;  // the downstream boundary is given as hourly values
};

}  // namespace varnok
