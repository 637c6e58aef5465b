/*
 * Turns failure data into finished report texts at the moment of throwing, so a handler can print
 * them without further lookup. Model errors carry two separate texts, while run-time failures
 * carry one composed line.
 */
#include "runtime/diagnostics.hpp"

#include "runtime/arrays.hpp"
#include "runtime/freeformat_writer.hpp"

namespace varnok {

std::string_view diagnosticText(int number) {
  switch (number) {
    case kEndOfFile: return "end of file reached before all values were read";
    case kFileNotFound: return "file not found or cannot be opened";
    case kMalformedRecord: return "malformed record";
    case kUnreadableValue: return "value cannot be read as its type";
    case kIndexOutOfBounds: return "array index out of bounds";
    // An unlisted number still yields a usable report.
    default: return "run-time error";
  }
}

void fatalStop(std::string_view message, std::string_view stopText) {
  throw FatalStop(freeFormatLine({message}), std::string(stopText));
}

RuntimeDiagnostic::RuntimeDiagnostic(int number, std::string fileName, long line, std::string value,
                                     std::string detail)
    : number_(number), fileName_(std::move(fileName)), line_(line), value_(std::move(value)) {
  // Built from the members because the string parameters they came from have been moved from;
  // detail is not stored and survives only in this text.
  message_ = "error " + std::to_string(number_) + ": " + std::string(diagnosticText(number_));
  if (!detail.empty()) message_ += " (" + detail + ")";
  if (!fileName_.empty()) message_ += ", file '" + fileName_ + "'";
  if (line_ > 0) message_ += ", line " + std::to_string(line_);
  if (!value_.empty()) message_ += ", value '" + value_ + "'";
}

void throwIndexOutOfBounds(long index, long lower, long upper) {
  throw RuntimeDiagnostic(kIndexOutOfBounds, {}, 0, {},
                          "index " + std::to_string(index) + " outside " + std::to_string(lower) + ".." +
                              std::to_string(upper));
}

}  // namespace varnok
