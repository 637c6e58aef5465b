/*
 * Builds an output line by appending edited items to one leading blank, keeping no state between
 * calls. Numbers pass through fixed-width editors, so columns line up without separators. The real
 * editor works on decimal digits: it rounds them once, then chooses the fixed or exponent form
 * from the rounded result.
 */
#include "runtime/freeformat_writer.hpp"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "runtime/field_editing.hpp"

namespace varnok {

std::string editInteger7(int16 value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%7d", static_cast<int>(value));
  return buffer;
}

std::string editRealG15_7(float value) {
  constexpr int kWidth = 15;
  constexpr int kSignificant = 7;
  const double x = static_cast<double>(value);
  std::string field;
  field.reserve(kWidth);
  if (!std::isfinite(x)) {
    appendFieldF(field, x, kWidth, kSignificant);
    return field;
  }
  // Zero must leave here, because the loop below skips leading zeros until it meets another digit.
  if (x == 0.0) return "   0.000000    ";

  // The 7 significant digits of the exact value, rounded half away from zero; the value is
  // then 0.d1...d7 times 10^s.
  char digits[kExactDigitsCapacity + 1];
  int count = 0;
  const int integerDigits = exactFixedDigits(std::fabs(x), kSignificant + 1, digits, count);
  int lead = 0;
  while (digits[lead] == '0') ++lead;
  int s = integerDigits - lead;
  char* const significant = digits + lead;
  // A carry out of the first digit makes the mantissa 1000000 and raises s. The float nearest 1E11
  // is 99999997952: its digits 9999999|7952 round up, s goes from 11 to 12, and the field shows
  // 0.1000000E+12.
  if (roundDigitsHalfAway(significant, kSignificant)) {
    significant[0] = '1';
    ++s;
  }
  const std::string_view mantissa(significant, kSignificant);
  const std::string_view sign = x < 0 ? "-" : "";

  std::string edited;
  edited.reserve(kWidth);
  if (s >= 0 && s <= kSignificant) {
    // F(15-4).(7-s), then 4 blanks.
    edited.append(sign);
    // For 0.5, s is 0 and no mantissa digit precedes the point, so a zero is added.
    if (s == 0) edited += '0';
    edited.append(mantissa.substr(0, static_cast<std::size_t>(s)));
    edited += '.';
    edited.append(mantissa.substr(static_cast<std::size_t>(s)));
    appendFieldA(field, edited, kWidth - 4);
    field.append(4, ' ');
  } else {
    // E15.7: 0.ddddddd, then the exponent letter, its sign and two digits.
    const int e = s < 0 ? -s : s;
    edited.append(sign);
    edited.append("0.");
    edited.append(mantissa);
    edited += 'E';
    edited += s < 0 ? '-' : '+';
    // Two digits suffice: s stays between -44 and 39 for every finite nonzero float.
    edited += static_cast<char>('0' + e / 10);
    edited += static_cast<char>('0' + e % 10);
    appendFieldA(field, edited, kWidth);
  }
  return field;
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
