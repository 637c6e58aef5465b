#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "runtime/field_editing.hpp"

namespace varnok {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::string editF(double value, int w, int d) {
  std::string field;
  appendFieldF(field, value, w, d);
  return field;
}

TEST(FieldEditing, RealFields) {
  struct Case {
    double value;
    int w, d;
    const char* expected;
  } cases[] = {
      // The leading zero only when the field has room for it.
      {1.0 / 24, 6, 5, ".04167"},
      {1.0 / 24, 7, 5, "0.04167"},
      {-1.0 / 24, 7, 5, "-.04167"},
      {-1.0 / 24, 8, 5, "-0.04167"},
      {-1.0 / 24, 6, 5, "******"},
      {0.0, 6, 5, ".00000"},
      {23.0 / 24, 6, 5, ".95833"},
      {12.3456, 10, 4, "   12.3456"},
      {-3.14159, 12, 5, "    -3.14159"},
      {0.3, 2, 0, "0."},
      {2.5, 2, 0, "3."},
      // Widest values that fit, and the first that do not.
      {999999.99999, 12, 5, "999999.99999"},
      {9999999.0, 12, 5, "************"},
      {10000000.0, 12, 5, "************"},
      {999999.0, 13, 6, "999999.000000"},
      {1000000.0, 13, 6, "*************"},
      {-99999.5, 13, 6, "-99999.500000"},
      {-100000.0, 13, 6, "*************"},
      {12345678.0, 13, 4, "12345678.0000"},
      {123456789.0, 13, 4, "*************"},
      {-1234567.0, 13, 4, "-1234567.0000"},
      {-12345678.0, 13, 4, "*************"},
      {1e300, 12, 5, "************"},
      {-DBL_MAX, 12, 5, "************"},
      // Half-way cases away from zero, on the exact binary value.
      {0.125, 3, 2, ".13"},
      {-0.125, 5, 2, "-0.13"},
      {0.03125, 6, 4, "0.0313"},
      {-0.03125, 7, 4, "-0.0313"},
      {2.675, 4, 2, "2.67"},        // stored as 2.67499999...
      {1.005, 4, 2, "1.00"},        // stored as 1.00499999...
      {-0.005, 5, 2, "-0.01"},      // stored as -0.00500000000000000010...
      {5e-6, 6, 5, ".00001"},       // stored just above the half
      {0.0000049999, 6, 5, ".00000"},
      // Rounding that carries into a new integer digit.
      {9.9999996, 6, 3, "10.000"},
      {99.9996, 7, 3, "100.000"},
      {0.99996, 6, 4, "1.0000"},
      {9.96, 3, 1, "***"},
      {-9.96, 5, 1, "-10.0"},
      // A negative value keeps its sign when it rounds to zero, and so does a negative zero;
      // the sign takes the place of the leading zero in a narrow field.
      {-0.001, 6, 2, " -0.00"},
      {-0.0, 6, 2, " -0.00"},
      {-0.004999, 5, 2, "-0.00"},
      {-0.004999, 4, 2, "-.00"},
      {-0.004999, 3, 2, "***"},
      {-1e-300, 6, 2, " -0.00"},
      {0.0, 6, 2, "  0.00"},
      {4.9e-324, 6, 2, "  0.00"},
      // NaN and infinities, right-aligned, the short form where the long one does not fit.
      {kNaN, 12, 5, "         NaN"},
      {kNaN, 3, 1, "NaN"},
      {kNaN, 2, 1, "**"},
      {kInf, 12, 5, "    Infinity"},
      {-kInf, 12, 5, "   -Infinity"},
      {kInf, 8, 2, "Infinity"},
      {-kInf, 8, 2, "    -Inf"},
      {kInf, 4, 1, " Inf"},
      {kInf, 3, 1, "Inf"},
      {-kInf, 3, 1, "***"},
  };
  for (const Case& c : cases) EXPECT_EQ(editF(c.value, c.w, c.d), c.expected) << "F" << c.w << "." << c.d << " of " << c.value;
}

// Away from exact half-way points the rounding must agree with the C library's correctly
// rounded conversion, the sign of a negative value that rounds to zero included; the leading
// zero follows the field rules.
TEST(FieldEditing, RealFieldsAgreeWithCorrectlyRoundedConversion) {
  std::mt19937_64 generator(20240715);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> exponent(-9, 9);
  std::uniform_int_distribution<int> decimals(0, 9);
  for (int i = 0; i < 20000; ++i) {
    const double value = mantissa(generator) * std::pow(10.0, exponent(generator));
    const int d = decimals(generator);
    char reference[64];
    std::snprintf(reference, sizeof reference, "%.*f", d, value);
    std::string want = reference;
    if (d == 0) want += '.';
    const int w = static_cast<int>(want.size());
    ASSERT_EQ(editF(value, w, d), want) << value << " F" << w << "." << d;
    if (want.find("0.") == 0 || want.find("-0.") == 0) {
      std::string narrow = want;
      narrow.erase(narrow.find("0."), 1);
      ASSERT_EQ(editF(value, w - 1, d), narrow) << value << " F" << w - 1 << "." << d;
    } else {
      ASSERT_EQ(editF(value, w - 1, d), std::string(static_cast<std::size_t>(w - 1), '*')) << value;
    }
  }
}

// F w.d written from the exact decimal expansion of the double, rounded half away from zero
// digit by digit: the reference for the editing, which takes a faster way to the same digits.
std::string exactReferenceF(double value, int w, int d) {
  std::vector<char> text(1300);
  std::snprintf(text.data(), text.size(), "%.1100f", std::fabs(value));  // every digit of the value
  std::string expansion = text.data();
  const std::size_t point = expansion.find('.');
  std::string kept = expansion.substr(0, point) + expansion.substr(point + 1, static_cast<std::size_t>(d));
  if (expansion[point + 1 + static_cast<std::size_t>(d)] >= '5') {
    std::size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    if (i == 0) kept.insert(kept.begin(), '1');
    else ++kept[i - 1];
  }
  std::string integerPart = kept.substr(0, kept.size() - static_cast<std::size_t>(d));
  integerPart.erase(0, std::min(integerPart.find_first_not_of('0'), integerPart.size()));
  const std::string sign = std::signbit(value) ? "-" : "";
  const std::string fraction = "." + kept.substr(kept.size() - static_cast<std::size_t>(d));
  const auto width = static_cast<std::size_t>(w);
  std::string edited = sign + (integerPart.empty() ? "0" : integerPart) + fraction;
  if (edited.size() > width && integerPart.empty()) edited = sign + fraction;
  if (edited.size() > width) return std::string(width, '*');
  return std::string(width - edited.size(), ' ') + edited;
}

// The editing agrees with the exact reference on every kind of value: exact half-way points
// at d decimals (an odd multiple of 2^-(d+1)) and the doubles next to them, values one binary
// digit either side of a tie, decimal-looking values ending in 5, random values from 1e-30 to
// 1e30 of either sign, zeros; under every field of the result file and d from 0 to 12.
TEST(FieldEditing, RealFieldsAgreeWithTheExactExpansion) {
  std::mt19937_64 generator(20250112);
  std::uniform_real_distribution<double> unit(1.0, 10.0);
  std::uniform_int_distribution<int> decade(-30, 30);
  std::uniform_int_distribution<std::uint64_t> odd(0, (std::uint64_t{1} << 40) - 1);
  std::uniform_int_distribution<int> shift(-3, 3);
  std::uniform_int_distribution<int> anyD(0, 12);
  std::uniform_int_distribution<int> extraWidth(1, 20);
  struct Field {
    int w, d;
  };
  const std::vector<Field> reportFields = {{6, 5}, {10, 4}, {12, 4}, {12, 5}, {13, 4}, {13, 6}, {15, 7}};
  long ties = 0;
  for (int i = 0; i < 200000; ++i) {
    Field field = reportFields[static_cast<std::size_t>(i) % reportFields.size()];
    if (i % 2 == 1) {
      field.d = anyD(generator);
      field.w = field.d + extraWidth(generator);
    }
    const int d = field.d;
    double value = 0.0;
    switch (i % 5) {
      case 0:  // an exact tie at d decimals, or one binary digit either side of it
      case 1: {
        const int f = d + 1 + (i % 5 == 1 ? shift(generator) : 0);
        const auto m = static_cast<double>(2 * (odd(generator) >> (generator() % 40)) + 1);
        value = std::ldexp(m, -f);
        break;
      }
      case 2: {  // a decimal-looking value with a 5 at decimal d + 1
        const double scale = std::pow(10.0, d + 1);
        value = (std::floor(unit(generator) * std::pow(10.0, generator() % 8)) * 10 + 5) / scale;
        break;
      }
      default:
        value = unit(generator) * std::pow(10.0, decade(generator));
    }
    switch (generator() % 4) {
      case 0: value = std::nextafter(value, 0.0); break;
      case 1: value = std::nextafter(value, kInf); break;
      default: break;
    }
    if (generator() % 2) value = -value;
    if (i % 1000 == 0) value = i % 2000 == 0 ? 0.0 : -0.0;
    if (i % 5 == 0 && std::ldexp(std::fabs(value), d + 1) == std::floor(std::ldexp(std::fabs(value), d + 1))) ++ties;
    ASSERT_EQ(editF(value, field.w, d), exactReferenceF(value, field.w, d))
        << std::hexfloat << value << " F" << field.w << "." << d;
  }
  EXPECT_GT(ties, 15000);  // the half-way points were there
}

TEST(FieldEditing, TextAndIntegerFields) {
  struct TextCase {
    std::string_view text;
    int w;
    const char* expected;
  } texts[] = {
      {"Main  ", 6, "Main  "}, {"", 6, "      "}, {" ", 6, "      "}, {"", 3, "   "},
      {"#", 1, "#"},           {"Trib", 12, "        Trib"},           {"abcdef", 3, "abc"},
  };
  for (const TextCase& c : texts) {
    std::string field;
    appendFieldA(field, c.text, c.w);
    EXPECT_EQ(field, c.expected) << "A" << c.w << " of [" << c.text << "]";
  }
  struct IntegerCase {
    long value;
    int w;
    const char* expected;
  } integers[] = {
      {1, 2, " 1"}, {10, 2, "10"}, {99, 2, "99"}, {100, 2, "**"}, {-12, 4, " -12"},
      {-100, 3, "***"}, {32, 7, "     32"}, {0, 1, "0"}, {-32768, 7, " -32768"},
  };
  for (const IntegerCase& c : integers) {
    std::string field;
    appendFieldI(field, c.value, c.w);
    EXPECT_EQ(field, c.expected) << "I" << c.w << " of " << c.value;
  }
}

TEST(FieldEditing, FixedTextsTakePartWithAllTheirCharacters) {
  FieldRecord row;
  row.A(Text30("Clear Creek"), 25);
  EXPECT_EQ(row.str(), "Clear Creek" + std::string(14, ' '));
  row.clear().A(Text30("Owens/No wind"), 35);
  EXPECT_EQ(row.str(), std::string(5, ' ') + "Owens/No wind" + std::string(17, ' '));
}

TEST(FieldEditing, RecordsChainFieldsAndEndWithTheLastOne) {
  FieldRecord row;
  row.A("#", 1).I(1, 2).A("", 3).A(Text30("Upper"), 15).F(1.0 / 24, 6, 5).F(-2.5, 12, 4);
  EXPECT_EQ(row.str(), "# 1   Upper          .04167     -2.5000");
  row.clear().A("#", 1).I(100, 2).A("", 3);
  EXPECT_EQ(row.str(), "#**   ");
  row.clear().F(0.0, 6, 5).A("", 2).A("Main  ", 6);
  EXPECT_EQ(row.str(), ".00000  Main  ");

  // A warmed-up record reuses its buffer.
  const char* buffer = row.str().data();
  for (int i = 0; i < 100; ++i) {
    row.clear();
    for (int k = 0; k < 26; ++k) row.F(i * 1.5 + k, 13, 4);
  }
  EXPECT_EQ(row.size(), 26u * 13u);
  EXPECT_EQ(row.str().data(), buffer);
}

}  // namespace
}  // namespace varnok
