// The run driver: one simulation from the control file beside the executable to the result
// file, with the stop and diagnostic handling of the whole program.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "runtime/fixed_text.hpp"
#include "runtime/freeformat_reader.hpp"

namespace varnok {

struct Run;

inline constexpr std::string_view kProgramName = "VARNOK";

// The result path names the model input file, the control file or the error log.
inline constexpr std::string_view kResultFileClashLog =
    "* The result file must not be the model input file, message.dat or err.log!";
inline constexpr std::string_view kResultFileClashStop =
    "The result file must not be the model input file, message.dat or err.log!";

// Longest path of the control file, the error log, the model input file and the result file.
// A longer one is refused, never cut: a cut path names another file.
inline constexpr std::size_t kLongestPath = 260;
inline constexpr std::string_view kPathTooLong = "path longer than 260 characters";
inline constexpr std::string_view kPathHoldsNul = "path holding a NUL character";

// The folder of the running executable without its trailing separator: the whole path of the
// executable up to its last separator. Empty when the path cannot be had or holds no separator.
std::string GETEXEDIRECTORY();

// Reads the model input file and builds the network and everything the start-up computes:
// elements, branches, sunrise and sunset, source placement, reach rates, hydraulics,
// dispersion and reaeration.
void setUpModel(Run& run, FreeFormatReader& input);

// Runs one simulation with the control file and error log in the folder `exeDir`. Returns the process exit status: 0 after a normal end or a stop, the diagnostic
// number after a run-time failure (the shell sees it modulo 256: 408 as 152).
int runProgram(const std::string& exeDir, std::ostream& console, std::ostream& errors);

}  // namespace varnok
