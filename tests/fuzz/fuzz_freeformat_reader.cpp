// Fuzzes the free-format record reader: the first byte of the input chooses the item types of
// the reads, the rest is the file. Every outcome must be values or a diagnostic.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "runtime/diagnostics.hpp"
#include "runtime/freeformat_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const unsigned pattern = data[0];
  varnok::FreeFormatReader reader("fuzz.inp", std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  varnok::int16 i = 0;
  double r = 0.0;
  varnok::Text30 t;
  varnok::Path260 p;
  bool l = false;
  try {
    for (int record = 0; record < 64; ++record) {
      std::vector<varnok::ReadTarget> targets;
      const unsigned count = 1 + ((pattern >> (record % 8)) & 7u) * 3;
      for (unsigned k = 0; k < count; ++k) {
        switch ((pattern + record + k) % 5) {
          case 0: targets.emplace_back(i); break;
          case 1: targets.emplace_back(r); break;
          case 2: targets.emplace_back(t); break;
          case 3: targets.emplace_back(p); break;
          default: targets.emplace_back(l); break;
        }
      }
      reader.read(std::span<const varnok::ReadTarget>(targets));
    }
  } catch (const varnok::RuntimeDiagnostic&) {
  }
  return 0;
}
