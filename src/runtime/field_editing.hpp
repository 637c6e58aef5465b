// Fixed-field records of the result file: heading lines, dash lines and table rows are built
// field by field, left to right, with no separator between the fields:
//
//   FieldRecord row;
//   row.clear().A(reach.reachLabel, 25).F(element.xDown, 12, 5).I(count, 4);
//   result.writeRecord(row.str());
//
// A record ends with its last field: fields not written leave no trailing blanks.
//
// Field codes:
// - A w: a text of length L >= w gives its leftmost w characters, a shorter one w - L blanks
//   and then the text; an empty text gives w blanks. A fixed text counts with all its
//   characters, so a 30-character name stands left-aligned and cut in an A25 field and after
//   5 blanks in an A35 field, while a short literal stands right-aligned.
// - F w.d: the value rounded to d decimals, right-aligned, a minus sign before a negative
//   result; the 0 before the decimal point only when the field has room for it (F6.5 of 1/24
//   is ".04167"). Half-way cases go away from zero, judged on the exact binary value of the
//   double (2.675 is stored below the half-way point and gives 2.67 in F4.2; 0.125 gives .13
//   in F3.2). A negative value keeps its minus sign when it rounds to zero, as does a
//   negative zero: -0.001 and -0.0 both give " -0.00" in F6.2, "-.00" in F4.2. NaN is
//   "NaN"; an infinity is "Infinity" or "-Infinity", or "Inf" or "-Inf" when the field is
//   too narrow for the long form; right-aligned.
// - I w: the decimal integer, right-aligned, a minus sign when negative.
// Any value whose edited form needs more than w columns fills the field with w asterisks.
// Fields are at most kMaxFieldWidth columns wide; d is below w.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/fixed_text.hpp"

namespace varnok {

inline constexpr int kMaxFieldWidth = 100;

// The single fields, appended to a record under construction.
void appendFieldA(std::string& record, std::string_view text, int w);
void appendFieldF(std::string& record, double value, int w, int d);
void appendFieldI(std::string& record, long value, int w);

class FieldRecord {
 public:
  FieldRecord() { buffer_.reserve(512); }

  // Starts a new record; the buffer keeps its capacity, so a warmed-up record allocates no
  // more.
  FieldRecord& clear() {
    buffer_.clear();
    return *this;
  }
  FieldRecord& A(std::string_view text, int w) {
    appendFieldA(buffer_, text, w);
    return *this;
  }
  // A fixed text takes part with all its N characters, trailing blanks included.
  template <std::size_t N>
  FieldRecord& A(const FixedText<N>& text, int w) {
    return A(text.full(), w);
  }
  FieldRecord& F(double value, int w, int d) {
    appendFieldF(buffer_, value, w, d);
    return *this;
  }
  FieldRecord& I(long value, int w) {
    appendFieldI(buffer_, value, w);
    return *this;
  }

  std::string_view str() const { return buffer_; }
  std::size_t size() const { return buffer_.size(); }

 private:
  std::string buffer_;
};

// Exact decimal rounding, shared with the free-format real editing.
//
// Writes the exact decimal expansion of a finite, non-negative `magnitude` into `digits` as
// its integer digits followed by at least `minFraction` fraction digits, without a point, and
// returns the number of integer digits; `count` receives the number of digits written. The
// buffer must hold kExactDigitsCapacity characters; the magnitude must be below 1e100 and
// `minFraction` at most kMaxFieldWidth.
inline constexpr std::size_t kExactDigitsCapacity = 1600;
int exactFixedDigits(double magnitude, int minFraction, char* digits, int& count);

// Rounds the decimal digits digits[0..keep) half away from zero by the digits from
// digits[keep] on, which the caller has written exactly. Returns true when the rounding
// carries out of the first digit (all of them were nines and became zeros: a 1 belongs in
// front).
bool roundDigitsHalfAway(char* digits, int keep);

}  // namespace varnok
