#include "runtime/field_editing.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>

namespace varnok {
namespace {

void appendRightAligned(std::string& record, std::string_view text, int w) {
  record.append(static_cast<std::size_t>(w) - text.size(), ' ');
  record.append(text);
}

void appendAsterisks(std::string& record, int w) { record.append(static_cast<std::size_t>(w), '*'); }

// The spelling of a NaN or an infinity, right-aligned; the short form when the long one does
// not fit, asterisks when neither does.
void appendNonFinite(std::string& record, double value, int w) {
  std::string_view longForm = "NaN", shortForm = "NaN";
  if (std::isinf(value)) {
    longForm = value > 0 ? "Infinity" : "-Infinity";
    shortForm = value > 0 ? "Inf" : "-Inf";
  }
  if (static_cast<int>(longForm.size()) <= w) appendRightAligned(record, longForm, w);
  else if (static_cast<int>(shortForm.size()) <= w) appendRightAligned(record, shortForm, w);
  else appendAsterisks(record, w);
}

// 10^n for 0 <= n <= 22, each exact; the same numbers std::pow(10, n) gives.
constexpr std::array<double, 23> kPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// 10^-n for 0 <= n <= 22, each the correctly rounded double.
constexpr std::array<double, 23> kNegativePowersOfTen = {
    1e-0,  1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,  1e-8,  1e-9,  1e-10, 1e-11,
    1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22};

// The thresholds of the F editing. Wider fields than the table are never used in the result
// file; they take the power function.
double powerOfTen(int n) {
  return n < static_cast<int>(kPowersOfTen.size()) ? kPowersOfTen[static_cast<std::size_t>(n)] : std::pow(10.0, n);
}
// Any threshold between the true 10^-n and half of 10^-(n-1) gives the same field: a value
// below it rounds to zero at n - 1 decimals either way.
double tenToTheMinus(int n) {
  return n < static_cast<int>(kNegativePowersOfTen.size()) ? kNegativePowersOfTen[static_cast<std::size_t>(n)]
                                                           : std::pow(10.0, -n);
}

// The number f of binary fraction digits of a finite, positive, normal x = m * 2^-f with m
// odd (0 or less for an integer). x is half-way between two numbers of d decimals exactly when
// f = d + 1: x * 10^d = m * 5^d / 2^(f - d) then has the fraction 1/2.
int binaryFractionDigits(double x) {
  int binaryExponent = 0;
  const double significand = std::frexp(x, &binaryExponent);  // in [0.5, 1)
  const auto bits = static_cast<std::uint64_t>(std::ldexp(significand, 53));
  return 53 - binaryExponent - std::countr_zero(bits);
}

// The digits of x rounded to d decimals, correctly (the nearest number of d decimals, which is
// the rounding away from zero when x is not half-way), as integer digits then d fraction
// digits; returns the number of integer digits. x is below 10^kMaxFieldWidth.
int correctlyRoundedDigits(double x, int d, char* digits) {
  char text[2 * kMaxFieldWidth + 8];
  const auto result = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, d);
  int integerDigits = 0;
  int count = 0;
  for (const char* c = text; c < result.ptr; ++c) {
    if (*c == '.') {
      integerDigits = count;
      continue;
    }
    digits[count++] = *c;
  }
  return d == 0 ? count : integerDigits;
}

}  // namespace

int exactFixedDigits(double magnitude, int minFraction, char* digits, int& count) {
  // A double m * 2^(E - 53) with a 53-bit m has at most 53 - E fraction digits, so printing
  // that many shows the exact value and nothing is rounded.
  int binaryExponent = 0;
  std::frexp(magnitude, &binaryExponent);
  int fraction = 53 - binaryExponent;
  if (fraction < minFraction) fraction = minFraction;
  char text[kExactDigitsCapacity];
  int n = std::snprintf(text, sizeof text, "%.*f", fraction, magnitude);
  if (n > static_cast<int>(sizeof text) - 1) n = static_cast<int>(sizeof text) - 1;
  // Integer digits, the locale's decimal point, fraction digits.
  int integerDigits = 0;
  count = 0;
  bool inFraction = false;
  for (int i = 0; i < n; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits[count++] = c;
      if (!inFraction) ++integerDigits;
    } else {
      inFraction = true;
    }
  }
  return integerDigits;
}

bool roundDigitsHalfAway(char* digits, int keep) {
  if (digits[keep] < '5') return false;
  for (int i = keep - 1; i >= 0; --i) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

void appendFieldA(std::string& record, std::string_view text, int w) {
  if (w <= 0) return;
  const auto width = static_cast<std::size_t>(w);
  if (text.size() >= width) record.append(text.substr(0, width));
  else appendRightAligned(record, text, w);
}

void appendFieldI(std::string& record, long value, int w) {
  if (w <= 0) return;
  char text[24];
  const auto result = std::to_chars(text, text + sizeof text, value);
  const std::string_view edited(text, static_cast<std::size_t>(result.ptr - text));
  if (static_cast<int>(edited.size()) > w) appendAsterisks(record, w);
  else appendRightAligned(record, edited, w);
}

void appendFieldF(std::string& record, double value, int w, int d) {
  if (w <= 0) return;
  if (w > kMaxFieldWidth || d < 0 || d >= w) {
    appendAsterisks(record, w);
    return;
  }
  if (!std::isfinite(value)) {
    appendNonFinite(record, value, w);
    return;
  }
  const double magnitude = std::fabs(value);
  // w integer digits or more never fit beside the decimal point.
  if (magnitude >= powerOfTen(w)) {
    appendAsterisks(record, w);
    return;
  }
  // The rounded digits: integer digits, then d fraction digits.
  char digits[kExactDigitsCapacity + 1];
  int integerDigits = 0;
  int count = 0;
  if (magnitude < tenToTheMinus(d + 1)) {
    // Far below half a unit of the last decimal: rounds to zero.
    integerDigits = 1;
    std::memset(digits, '0', static_cast<std::size_t>(d + 1));
  } else if (binaryFractionDigits(magnitude) == d + 1) {
    // Possibly half-way at d decimals (the exact expansion ends in a 5 at decimal d + 1):
    // round the exact digits away from zero.
    integerDigits = exactFixedDigits(magnitude, d + 1, digits, count);
    if (roundDigitsHalfAway(digits, integerDigits + d)) {
      std::memmove(digits + 1, digits, static_cast<std::size_t>(integerDigits + d));
      digits[0] = '1';
      ++integerDigits;
    }
  } else {
    // Never half-way: the correctly rounded conversion is the rounding away from zero.
    integerDigits = correctlyRoundedDigits(magnitude, d, digits);
  }
  int first = 0;  // leading zeros of the integer part are not written
  while (first < integerDigits && digits[first] == '0') ++first;
  // A negative value keeps its sign even when its digits round to zero.
  const bool negative = std::signbit(value);
  const int shown = integerDigits - first;
  const int needed = (negative ? 1 : 0) + shown + 1 + d;
  if (needed > w) {
    appendAsterisks(record, w);
    return;
  }
  const bool leadingZero = shown == 0 && needed < w;
  record.append(static_cast<std::size_t>(w - needed - (leadingZero ? 1 : 0)), ' ');
  if (negative) record += '-';
  if (leadingZero) record += '0';
  record.append(digits + first, static_cast<std::size_t>(shown));
  record += '.';
  record.append(digits + integerDigits, static_cast<std::size_t>(d));
}

}  // namespace varnok
