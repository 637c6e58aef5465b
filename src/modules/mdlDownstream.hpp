// CLASS_DOWNSTREAM: the water below the last element, given as hourly values or taken from the
// last element.
#pragma once

#include <string_view>

#include "input_counts.hpp"
#include "modules/mdlBoundary.hpp"
#include "runtime/arrays.hpp"

namespace varnok {

// Stop text when the hours of the downstream boundary cannot be allocated.
inline constexpr std::string_view kDownstreamAllocationStop =
    "VARNOK ERROR: Class_Headwater(Downstream_) Insufficient memory for dyanmic allocation";

// Sizes the 24 hours of the downstream boundary at the QualityRecord defaults when the input
// prescribes it; otherwise leaves it unallocated.
void DOWNSTREAM_(const InputCounts& counts, HourlyBoundary& downstreamBoundary);

// Writes the outlet column nElem+1 of the state at time t (days): the water temperature
// TE(1, nElem+1) and the 16 constituents C(1..16, nElem+1). Without a prescribed boundary they
// are copies of the last element's column nElem; with one they are the hourly values, the
// total inorganic carbon following from the interpolated pH, alkalinity, temperature and
// conductivity. TE is (2, nElem+1) and C is (16, nElem+1); TE(2, nElem+1) is not touched.
void INSTANTEOUSDOWNSTREAMBOUNDARY(const InputCounts& counts, const HourlyBoundary& downstreamBoundary, double t,
                                   Array2<double>& TE, Array2<double>& C);

}  // namespace varnok
