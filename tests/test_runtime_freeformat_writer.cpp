/*
 * Checks output text character by character at two levels: one float edited into a 15-column
 * field, then texts, 16-bit integers and floats joined into a line. The joining puts no separator
 * between items, so the blanks seen inside a line come from the texts themselves or from the
 * padding of the number fields.
 */
#include <gtest/gtest.h>

#include <limits>

#include "runtime/freeformat_writer.hpp"

namespace varnok {
namespace {

TEST(FreeFormatWriter, RealsInTheGeneralFifteenColumnField) {
  // Zero and magnitudes from 0.1 up to below 10^7 are written without an exponent, with 7
  // significant digits and four blanks at the end where the exponent would stand: 123.4567 has
  // three integer digits, leaving four decimals. Other finite values take the exponent form with a
  // mantissa starting at 0.1. Negative zero loses its sign here, unlike in the F fields.
  struct Case {
    float value;
    const char* expected;
  } cases[] = {
      {1.0f, "   1.000000    "},
      {0.5f, "  0.5000000    "},
      {-0.5f, " -0.5000000    "},
      {123.4567f, "   123.4567    "},
      {-2.5f, "  -2.500000    "},
      {3.14159274f, "   3.141593    "},
      {0.1234f, "  0.1234000    "},  // an elapsed time in seconds
      {0.1f, "  0.1000000    "},
      {1234567.0f, "   1234567.    "},
      {9999999.0f, "   9999999.    "},
      {99.99999f, "   99.99999    "},     // stored as 99.9999923..., 7 digits before 100
      {9.999999f, "   9.999999    "},
      {0.099999994f, "  0.9999999E-01"},  // stored as 0.0999999940..., below 0.1 at 7 digits
      {0.0099999998f, "  0.1000000E-01"},  // stored as 0.00999999977..., rounds up a decade
      {0.0f, "   0.000000    "},
      {-0.0f, "   0.000000    "},
      {1.0e7f, "  0.1000000E+08"},
      {-1.0e7f, " -0.1000000E+08"},
      {12345678.0f, "  0.1234568E+08"},
      {10000005.0f, "  0.1000001E+08"},  // an exact half-way case goes away from zero
      {0.09f, "  0.9000000E-01"},
      {0.0001f, "  0.1000000E-03"},
      {1.0e-10f, "  0.1000000E-09"},
      {std::numeric_limits<float>::max(), "  0.3402823E+39"},
      {std::numeric_limits<float>::denorm_min(), "  0.1401298E-44"},
      {std::numeric_limits<float>::quiet_NaN(), "            NaN"},
      {std::numeric_limits<float>::infinity(), "       Infinity"},
      {-std::numeric_limits<float>::infinity(), "      -Infinity"},
  };
  for (const Case& c : cases) EXPECT_EQ(editRealG15_7(c.value), c.expected) << c.value;
}

TEST(FreeFormatWriter, LinesStartWithOneBlankAndJoinTheirItems) {
  // The leading blank belongs to the line and not to an item, so it is there even with no items.
  EXPECT_EQ(freeFormatLine({}), " ");
  EXPECT_EQ(freeFormatLine({"** Hydraulics Summary **"}), " ** Hydraulics Summary **");
  // An int16 is right-aligned in 7 columns: six blanks and the 3. The six characters of -32768
  // therefore still leave one blank, which follows the line's own.
  EXPECT_EQ(freeFormatLine({"day", int16{3}}), " day      3");
  EXPECT_EQ(freeFormatLine({int16{32}}), "      32");
  EXPECT_EQ(freeFormatLine({int16{-32768}}), "  -32768");
  // The five blanks before "seconds" are the four that end the float field plus the one that
  // starts the text.
  EXPECT_EQ(freeFormatLine({"elapsed time: ", 0.1234f, " seconds"}), " elapsed time:   0.1234000     seconds");
  const std::string element = "12";
  EXPECT_EQ(freeFormatLine({"* Element ", std::string_view(element), " x", 2.5f}), " * Element 12 x   2.500000    ");
}

}  // namespace
}  // namespace varnok
