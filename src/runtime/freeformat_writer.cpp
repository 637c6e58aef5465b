#include "runtime/freeformat_writer.hpp"

#include <cstdio>

namespace varnok {

std::string editInteger7(int16 value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%7d", static_cast<int>(value));
  return buffer;
}

std::string editRealG15_7(float value) {
  // Provisional: replaced by the exact general editing.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%15.7G", static_cast<double>(value));
  return buffer;
}

std::string freeFormatLine(std::initializer_list<FreeItem> items) {
  std::string line = " ";
  for (const FreeItem& item : items) {
    switch (item.kind()) {
      case FreeItem::Kind::Text: line += item.text(); break;
      case FreeItem::Kind::Integer: line += editInteger7(item.integer()); break;
      case FreeItem::Kind::Real: line += editRealG15_7(item.real()); break;
    }
  }
  return line;
}

}  // namespace varnok
