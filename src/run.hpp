// The run object: every record of one simulation and every module's shared arrays, owned
// together and handed to the routines by reference, so a whole run can be made in-process.
#pragma once

#include <ostream>

#include "modules/mdlsystemparams.hpp"
#include "runtime/diagnostics.hpp"

namespace varnok {

struct Run {
  explicit Run(std::ostream& consoleStream) : console(&consoleStream) {}

  std::ostream* console;  // standard output of the run: banner, progress and elapsed time
  RoutineTrace trace;     // named routines active, for diagnostics

  // Main records of the run.
  SystemParams systemParams;
};

}  // namespace varnok
