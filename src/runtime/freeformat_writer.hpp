// Free-format output lines: the lines of "err.log", the console's method, day and
// elapsed-time lines, and the result file's section titles and step count.
// A line starts with one blank; texts stand as they are; a 16-bit integer takes 7 columns
// (I7); a single-precision real takes a 15-column general field with 7 significant digits
// (G15.7). The real is rounded to 7 significant digits, half away from zero on its exact
// value; when the rounded magnitude is 0.1 or more and below 10^7 it has s digits before the
// point (0 <= s <= 7) and takes the fixed form F11.(7-s) followed by 4 blanks
// ("  0.5000000    ", "   123.4567    ", "   9999999.    "); otherwise the exponent form
// 0.ddddddd with a signed two-digit exponent ("  0.9000000E-01", "  0.1000000E+08"). So 0.1
// less half a unit of the 8th decimal is the lowest magnitude of the fixed form: 0.0999999940
// (a float) is "  0.9999999E-01". Zero, of either sign, is "   0.000000    "; NaN and the
// infinities stand right-aligned ("       Infinity").
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "nrtype.hpp"

namespace varnok {

// One item of a free-format line. Only the three kinds the model writes are accepted; a double
// must be converted to float on purpose, since the line shows single precision.
class FreeItem {
 public:
  enum class Kind { Text, Integer, Real };
  FreeItem(std::string_view text) : kind_(Kind::Text), text_(text) {}  // NOLINT
  FreeItem(const char* text) : kind_(Kind::Text), text_(text) {}       // NOLINT
  FreeItem(const std::string& text) : kind_(Kind::Text), text_(text) {}  // NOLINT
  FreeItem(int16 value) : kind_(Kind::Integer), integer_(value) {}    // NOLINT
  FreeItem(float value) : kind_(Kind::Real), real_(value) {}          // NOLINT
  FreeItem(double) = delete;
  FreeItem(int) = delete;

  Kind kind() const { return kind_; }
  std::string_view text() const { return text_; }
  int16 integer() const { return integer_; }
  float real() const { return real_; }

 private:
  Kind kind_;
  std::string_view text_;
  int16 integer_ = 0;
  float real_ = 0.0f;
};

// A 16-bit integer edited as I7.
std::string editInteger7(int16 value);

// A single-precision real edited as G15.7.
std::string editRealG15_7(float value);

// The whole line without its line end: one blank, then the items.
std::string freeFormatLine(std::initializer_list<FreeItem> items);

}  // namespace varnok
