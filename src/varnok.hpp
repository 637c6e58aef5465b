// The run driver: one simulation from the control file beside the executable to the result
// file, with the stop and diagnostic handling of the whole program.
#pragma once

#include <ostream>
#include <string>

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

// The folder of the running executable without its trailing separator, blank-padded to its
// length: the first 260 characters of the executable's path up to their last separator, so a
// folder of 260 characters or more is cut back to an ancestor. All blanks when the path cannot
// be had or holds no separator.
Path260 GETEXEDIRECTORY();

// Reads the model input file and builds the network and everything the start-up computes:
// elements, branches, sunrise and sunset, source placement, reach rates, hydraulics,
// dispersion and reaeration.
void setUpModel(Run& run, FreeFormatReader& input);

// Runs one simulation with the control file and error log in `exeDir` (trailing blanks
// ignored). Returns the process exit status: 0 after a normal end or a stop, the diagnostic
// number after a run-time failure (the shell sees it modulo 256: 408 as 152).
int runProgram(const Path260& exeDir, std::ostream& console, std::ostream& errors);

}  // namespace varnok
