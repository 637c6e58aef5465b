// Fuzzes the whole set-up of a run and one short simulated day: the input bytes are the model
// input file, read and turned into the network, the sources and the start-up hydraulics
// in-process, then simulated for four steps (short_day.hpp caps the work). The only allowed ends
// are a completed day, a stop of the model's own or a run-time diagnostic; anything else
// (another exception, a crash, a sanitizer report, a leak, a hang) is a finding. Values that are
// not numbers may flow through the day, as they do in the model.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "../short_day.hpp"
#include "run.hpp"
#include "runtime/diagnostics.hpp"
#include "runtime/freeformat_reader.hpp"
#include "varnok.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::ostringstream console;
  varnok::Run run(console);
  varnok::FreeFormatReader input("fuzz.inp", std::string(reinterpret_cast<const char*>(data), size));
  input.attachTrace(run.trace);
  try {
    varnok::setUpModel(run, input);
    varnok::testing_support::runShortDay(run);
  } catch (const varnok::FatalStop&) {
  } catch (const varnok::RuntimeDiagnostic&) {
  }
  return 0;
}
