/*
 * Derives the day of the year from a date held as doubles: DATE_ keeps the values as read and
 * passes truncated copies to JULCVT.
 */
#include "modules/mdldate.hpp"

#include <cmath>
#include <cstdint>

namespace varnok {

int16 truncateToInt16(double value) {
  if (!std::isfinite(value)) return 0;
  const double t = std::trunc(value);
  if (t >= 2147483648.0 || t < -2147483648.0) return 0;
  // Keeps the low 16 bits, so 40000 becomes -25536.
  return static_cast<int16>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(t))));
}

double JULCVT(int16 month, int16 day, int16 year) {
  static constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const bool leap = year % 4 == 0;
  int before = 0;
  if (month >= 1 && month <= 12) {
    before = kDaysBefore[month - 1];
    // 1 March of a leap year is 59 + 1 + 1 = 61.
    if (leap && month >= 3) before += 1;
  }
  return static_cast<double>(before + day);
}

Date DATE_(double year, double month, double day) {
  Date date;
  date.year = year;
  date.month = month;
  date.day = day;
  date.dayOfYear = JULCVT(truncateToInt16(month), truncateToInt16(day), truncateToInt16(year));
  return date;
}

}  // namespace varnok
