/*
 * Checks fixed-length texts: a short value is filled with blanks, a long one is cut at the
 * capacity, and two comparisons match a text against an option, one over all characters and one
 * over the first 20.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/fixed_text.hpp"

namespace varnok {
namespace {

TEST(FixedText, PadsCutsAndComparesOptions) {
  // 25 + 7 = 32 characters go into 30, so the final g and h are lost.
  const Text30 cut(std::string(25, 'a') + "bcdefgh");
  EXPECT_EQ(cut.full(), std::string(25, 'a') + "bcdef");
  EXPECT_EQ(Text30("Owens").full(), "Owens" + std::string(25, ' '));
  EXPECT_TRUE(Text30().isBlank());
  EXPECT_EQ(Path260(std::string(300, 'p')).trimmed().size(), 260u);

  const std::string longName = "Brutsaert long-wave radiation";   // 29 characters
  const std::string sameStart = "Brutsaert long-wave xxx";         // equal on the first 20
  // Trailing blanks on either side do not count, while leading blanks and letter case do. A
  // shorter option is no prefix match: "Newton-Raphso" fails both ways, because the difference at
  // character 14 lies within the first 20.
  struct Case {
    std::string text, option;
    bool exact, first20;
  } cases[] = {
      {"Koberg", "Koberg", true, true},
      {"Koberg    ", "Koberg", true, true},
      {"Koberg", "Koberg   ", true, true},
      {"koberg", "Koberg", false, false},
      {" Koberg", "Koberg", false, false},
      {"Koberg x", "Koberg", false, false},
      {"", "", true, true},
      {"", "None", false, false},
      {longName, sameStart, false, true},
      {longName, longName, true, true},
      {"Newton-Raphson", "Newton-Raphso", false, false},
      {std::string(20, 'a') + "b", std::string(20, 'a'), false, true},
  };
  for (const Case& c : cases) {
    const Text30 text(c.text);
    EXPECT_EQ(text.equalsOption(c.option), c.exact) << "[" << c.text << "] [" << c.option << "]";
    EXPECT_EQ(text.equalsOption20(c.option), c.first20) << "[" << c.text << "] [" << c.option << "]";
  }
}

}  // namespace
}  // namespace varnok
