// CLASS_DATE: the simulation date and the day-of-the-year rule.
#pragma once

#include "nrtype.hpp"

namespace varnok {

struct Date {
  double year = 0.0;       // calendar year as read
  double month = 0.0;      // month 1 to 12 as read
  double day = 0.0;        // day of the month as read
  double dayOfYear = 0.0;  // 1 January = 1
};

// Day of the year. Every year divisible by 4 is a leap year, century years included; a month
// outside 1 to 12 counts no days before it.
double JULCVT(int16 month, int16 day, int16 year);

// The date as read; the day of the year from the values truncated to 16-bit integers.
Date DATE_(double year, double month, double day);

// Truncation toward zero to a 16-bit integer, wrapping like a 16-bit store for values out of
// range; NaN gives 0.
int16 truncateToInt16(double value);

}  // namespace varnok
