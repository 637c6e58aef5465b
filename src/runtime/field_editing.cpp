#include "runtime/field_editing.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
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
  if (magnitude >= std::pow(10.0, w)) {
    appendAsterisks(record, w);
    return;
  }
  // The rounded digits: integer digits, then d fraction digits.
  char digits[kExactDigitsCapacity + 1];
  int integerDigits = 0;
  int count = 0;
  if (magnitude < std::pow(10.0, -(d + 1))) {
    // Far below half a unit of the last decimal: rounds to zero.
    integerDigits = 1;
    std::memset(digits, '0', static_cast<std::size_t>(d + 1));
  } else {
    integerDigits = exactFixedDigits(magnitude, d + 1, digits, count);
    if (roundDigitsHalfAway(digits, integerDigits + d)) {
      std::memmove(digits + 1, digits, static_cast<std::size_t>(integerDigits + d));
      digits[0] = '1';
      ++integerDigits;
    }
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
