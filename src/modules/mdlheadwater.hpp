// CLASS_HEADWATER: the headwaters that start the branches, their hourly water qualities and the
// headwater values at a time.
#pragma once

#include <string_view>

#include "input_counts.hpp"
#include "modules/mdlBoundary.hpp"
#include "modules/mdlReach.hpp"
#include "modules/mdlelement.hpp"
#include "runtime/arrays.hpp"
#include "runtime/freeformat_reader.hpp"

namespace varnok {

// The reach a headwater feeds has no upstream location yet.
inline constexpr std::string_view kHeadwaterReachUnsetLog = "reach_() should be called before headwater_()!";
inline constexpr std::string_view kHeadwaterReachUnsetStop = "reach_() should be called before headwater_()";
// Only one of weir height and weir width is given.
inline constexpr std::string_view kHeadwaterWeirIncomplete =
    "To include a weir, both height and width of Headwater must be greater than zero.";
// A weir without a channel width.
inline constexpr std::string_view kHeadwaterWeirWidthMissing =
    "If a weir is used, the width of the Headwater on the weir must be entered.";
// Stop texts of failed allocations: the three headwater tables, and the hours of one headwater.
inline constexpr std::string_view kHeadwaterAllocationStop =
    "Class_Hydraulics:Headwater_(). dynamic memory allocation failed!";
inline constexpr std::string_view kHeadwaterHoursAllocationStop =
    "ERROR: Class_Headwater(HeadwaterBoundary_) Insufficient memory for dyanmic allocation";

// Sizes the 24 hours of one headwater's boundary at the QualityRecord defaults.
void ALLOCATEHEADWATERDATA(HourlyBoundary& boundary);

// Creates HWRCH, HW and HWB for headwaters 1..nHw and reads the headwaters from the model input
// file: per headwater one line (reach fed, name, flow, elevation and inflow-path hydraulics),
// then its 16 hourly lines. HW(j).reach points into HWRCH(j), which must not be resized
// afterwards. RCH (1..nReach+1) must already hold the reaches.
void HEADWATER_(FreeFormatReader& reader, const InputCounts& counts, Array1<ElementRecord>& HW,
                Array1<ReachRecord>& HWRCH, Array1<HourlyBoundary>& HWB, const Array1<ReachRecord>& RCH);

// Temperature TEHW(j) (C), constituents CHW(1..15, j) and pH PHHW(j) of every headwater at time
// t (days). Constituent 15, the total inorganic carbon, follows from the interpolated pH,
// alkalinity, temperature and conductivity; CHW(16, j) is not touched. CHW is (16, nHw).
void INSTANTEOUSHEADWATER(const InputCounts& counts, const Array1<HourlyBoundary>& HWB, double t,
                          Array1<double>& TEHW, Array2<double>& CHW, Array1<double>& PHHW);

}  // namespace varnok
