// CLASS_INPUT: the reader of the positional model input file.
#pragma once

#include <string_view>

#include "runtime/freeformat_reader.hpp"

namespace varnok {

struct Run;

// Count checks made right after the counts are read.
inline constexpr std::string_view kReachCountLog = "* Number of reach is at least 1!";
inline constexpr std::string_view kReachCountStop = "Number of reach is at least 1!";
inline constexpr std::string_view kHeadwaterCountLog = "* Number of headwater is at least 1!";
inline constexpr std::string_view kHeadwaterCountStop = "Number of headwater is at least 1!";
inline constexpr std::string_view kElementCountLog = "* Total elements should be no less than total reaches!";
inline constexpr std::string_view kElementCountStop = "Total elements should be no less than total reaches!";
// Element nElem+1 is the outlet, and every element number, the outlet's among them, is a 16-bit
// integer.
inline constexpr std::string_view kElementLimitLog = "* Total elements should be no more than 32766!";
inline constexpr std::string_view kElementLimitStop = "Total elements should be no more than 32766!";
// The element table relies on the reaches' element counts adding up to the total.
inline constexpr std::string_view kElementSumLog = "* Total elements should equal the sum of the reach elements!";
inline constexpr std::string_view kElementSumStop = "Total elements should equal the sum of the reach elements!";
// The temporary source tables cannot be allocated.
inline constexpr std::string_view kSourceTablesStop =
    "Class_ReadFile:ReadInputfile. dynamic memory allocation failed!";

// Reads the whole model input file in one pass into the run's records, through the builders
// of the other modules, in file order.
void INPUT(FreeFormatReader& reader, Run& run);

}  // namespace varnok
