// Fuzzes the whole set-up of a run: the input bytes are the model input file, read and turned
// into the network, the sources and the start-up hydraulics in-process. The only allowed ends
// are a completed set-up, a stop of the model's own or a run-time diagnostic; anything else
// (another exception, a crash, a sanitizer report, a leak, a hang) is a finding.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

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
  } catch (const varnok::FatalStop&) {
  } catch (const varnok::RuntimeDiagnostic&) {
  }
  return 0;
}
