// Numeric kinds shared by every unit of the model.
#pragma once

#include <cstdint>

namespace varnok {

// Counts and element numbers are 16-bit signed integers throughout the model.
using int16 = std::int16_t;
using int32 = std::int32_t;

// Several published constants of the formulas are single-precision values used in
// double-precision arithmetic: the float literal widened to double, e.g.
// singlePrecision(0.6931472f) == 0.6931471824645996. Every such constant goes through here.
constexpr double singlePrecision(float value) { return static_cast<double>(value); }

}  // namespace varnok
