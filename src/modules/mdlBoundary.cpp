#include "modules/mdlBoundary.hpp"

#include <new>
#include <string>

#include "runtime/diagnostics.hpp"
#include "runtime/freeformat_writer.hpp"

namespace varnok {

void allocateHours(HourlyBoundary& boundary, std::string_view stopText) {
  try {
    boundary.HR.resize(0, boundary.nHours - 1L, QualityRecord{});
  } catch (const std::bad_alloc&) {
    throw FatalStop(freeFormatLine({kInsufficientMemory}), std::string(stopText));
  }
}

void readHourlyQuality(FreeFormatReader& reader, HourlyBoundary& boundary) {
  Array1<QualityRecord>& HR = boundary.HR;
  readHourlyLine(reader, boundary.nHours, [&HR](long h) -> double& { return HR(h).temperature; });
  for (int k = 1; k <= kAlkalinity; ++k)
    readHourlyLine(reader, boundary.nHours, [&HR, k](long h) -> double& { return HR(h).c(k); });
  readHourlyLine(reader, boundary.nHours, [&HR](long h) -> double& { return HR(h).pH; });
}

}  // namespace varnok
