#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "runtime/diagnostics.hpp"
#include "runtime/freeformat_reader.hpp"

namespace varnok {
namespace {

// One case: the file text, the targets of the consecutive reads and what they hold afterwards.
// Target letters: I int16 (starts at -1), R double (starts at -1), T Text30 (starts "unset"),
// P Path260 (starts "unset"), L bool starting false, l bool starting true; '|' starts the next
// read. Expected values are written as C literals (R compares bit for bit, NaN with NaN), texts
// without their trailing blanks, logicals as T or F. A case with a diagnostic number expects
// the reads to fail with that number on that line, naming that value.
struct ReaderCase {
  ReaderCase(std::string in, std::string t, std::vector<std::string> want)
      : input(std::move(in)), targets(std::move(t)), expected(std::move(want)) {}
  ReaderCase(std::string in, std::string t, int number, long atLine, std::string offending)
      : input(std::move(in)), targets(std::move(t)), diagnostic(number), line(atLine), value(std::move(offending)) {}
  std::string input;
  std::string targets;
  std::vector<std::string> expected;
  int diagnostic = 0;
  long line = 0;
  std::string value;
};

const std::string kLongText = std::string(25, 'a') + std::string(10, 'b');
const std::string kLongPath = std::string(250, 'p') + std::string(20, 'q');

const ReaderCase kCases[] = {
    // Separators: blank, comma, tab, line end; CR LF line ends.
    {"1 2,3\t4\n", "IIII", {"1", "2", "3", "4"}},
    {"1\r\n2\r\n", "II", {"1", "2"}},
    {"  1 ,  2  ,3", "III", {"1", "2", "3"}},
    {"1\n\n   \n2", "II", {"1", "2"}},
    {"1,2,\n3", "III", {"1", "2", "3"}},
    // Empty values leave their targets unchanged.
    {"1,,3", "III", {"1", "-1", "3"}},
    {"1, ,3", "III", {"1", "-1", "3"}},
    {",2", "II", {"-1", "2"}},
    {",,5", "III", {"-1", "-1", "5"}},
    {"1,\n,3", "III", {"1", "-1", "3"}},
    // A comma opening a line after a value is only its separator.
    {"1\n,2 3", "III", {"1", "2", "3"}},
    {"1.5,,'x',,T", "RTTlL", {"1.5", "unset", "x", "T", "T"}},
    // A slash ends the record.
    {"1/ 5\n", "III", {"1", "-1", "-1"}},
    {"1,2/3", "III", {"1", "2", "-1"}},
    {"/\n7", "I|I", {"-1", "7"}},
    {"ab/cd", "TT", {"ab", "unset"}},
    {"'a/b' c", "TT", {"a/b", "c"}},
    // Each read starts on a new line and ignores the rest of the last line used.
    {"1 2 3\n4\n", "I|I", {"1", "4"}},
    {"1\n2 3\n4", "II|I", {"1", "2", "4"}},
    // Repeats.
    {"3*7", "III", {"7", "7", "7"}},
    {"2*1.5 4", "RRR", {"1.5", "1.5", "4"}},
    {"2* 9", "III", {"-1", "-1", "9"}},
    {"2*,9", "III", {"-1", "-1", "9"}},
    {"1 2*\n4", "IIII", {"1", "-1", "-1", "4"}},
    {"3*'ab c'", "TTT", {"ab c", "ab c", "ab c"}},
    {"5*2\n8", "II|I", {"2", "2", "8"}},
    {"2*/", "III", {"-1", "-1", "-1"}},
    // Texts: quoted with ' or ", doubled quotes, unquoted up to a blank, comma or slash.
    {"'it''s' \"say \"\"hi\"\"\"", "TT", {"it's", "say \"hi\""}},
    {"'say \"x\"' \"don't\" don't", "TTT", {"say \"x\"", "don't", "don't"}},
    {"'' x", "TT", {"", "x"}},
    {"abc,def\tghi jkl", "TTT", {"abc", "def", "ghi"}},
    {"'a, b'", "T", {"a, b"}},
    {kLongText + " '" + kLongText + "'", "TT", {kLongText.substr(0, 30), kLongText.substr(0, 30)}},
    {"'" + kLongPath + "' \"C:\\My Models\\run 1.inp\"", "PP", {kLongPath.substr(0, 260), "C:\\My Models\\run 1.inp"}},
    {"12 3.5 T", "TTT", {"12", "3.5", "T"}},
    // Integers: 16 bit.
    {"32767 -32768 +5 007", "IIII", {"32767", "-32768", "5", "7"}},
    {"32768", "I", kUnreadableValue, 1, "32768"},
    {"-32769", "I", kUnreadableValue, 1, "-32769"},
    {"1.0", "I", kUnreadableValue, 1, "1.0"},
    {"'5'", "I", kUnreadableValue, 1, "5"},
    {"12a", "I", kUnreadableValue, 1, "12a"},
    {"-", "I", kUnreadableValue, 1, "-"},
    // Reals.
    {"1 1. .5 -2.5E+01 1.5D-3 +3 1.0+5 2.5e-2", "RRRRRRRR", {"1", "1", "0.5", "-25", "0.0015", "3", "1e5", "0.025"}},
    {"1.0-2 1q2 -.5d0 0e400 7E0", "RRRRR", {"0.01", "100", "-0.5", "0", "7"}},
    {"NaN inf -Infinity +INF -nan", "RRRRR", {"nan", "inf", "-inf", "inf", "nan"}},
    {"1e-400 -1e-400 4.9e-324", "RRR", {"0", "-0", "4.9e-324"}},
    {"0.1 1.7976931348623157e308", "RR", {"0.1", "1.7976931348623157e308"}},
    {"1e400", "R", kUnreadableValue, 1, "1e400"},
    {"abc", "R", kUnreadableValue, 1, "abc"},
    {"1.2.3", "R", kUnreadableValue, 1, "1.2.3"},
    {".", "R", kUnreadableValue, 1, "."},
    {"1e", "R", kUnreadableValue, 1, "1e"},
    {"E5", "R", kUnreadableValue, 1, "E5"},
    {"--1", "R", kUnreadableValue, 1, "--1"},
    {"1.5x", "R", kUnreadableValue, 1, "1.5x"},
    {"\"2.5\"", "R", kUnreadableValue, 1, "2.5"},
    // Logicals.
    {"T .TRUE. t .t TRUE", "LLLLL", {"T", "T", "T", "T", "T"}},
    {"F .false. f .F", "llll", {"F", "F", "F", "F"}},
    {"X", "L", kUnreadableValue, 1, "X"},
    {".", "L", kUnreadableValue, 1, "."},
    {"'T'", "L", kUnreadableValue, 1, "T"},
    // End of file before the last item.
    {"1 2", "III", kEndOfFile, 1, ""},
    {"1\n2\n", "III", kEndOfFile, 2, ""},
    {"1\n", "I|I", kEndOfFile, 1, ""},
    {"", "T", kEndOfFile, 0, ""},
    // Malformed records.
    {"'abc\n'def'", "T", kMalformedRecord, 1, "'abc"},
    {"x 'ab'c", "TT", kMalformedRecord, 1, "'ab'c"},
    {"0*5", "I", kMalformedRecord, 1, "0*"},
    {"1\n2\n00*", "I|I|I", kMalformedRecord, 3, "00*"},
    // The offending value's line.
    {"1\n2\nx", "III", kUnreadableValue, 3, "x"},
    {"1\r\n'a' 3*q\r\n", "I|TI", kUnreadableValue, 2, "q"},
};

// Storage of one target of every kind, kept alive while the reads run.
struct Targets {
  std::deque<int16> integers;
  std::deque<double> reals;
  std::deque<Text30> texts;
  std::deque<Path260> paths;
  std::deque<bool> logicals;
  std::vector<std::vector<ReadTarget>> reads{1};
  std::vector<std::pair<char, std::size_t>> order;  // kind and index of every target in file order

  explicit Targets(const std::string& letters) {
    for (char c : letters) {
      std::vector<ReadTarget>& read = reads.back();
      switch (c) {
        case '|': reads.emplace_back(); continue;
        case 'I': read.emplace_back(integers.emplace_back(int16{-1})); order.emplace_back('I', integers.size() - 1); break;
        case 'R': read.emplace_back(reals.emplace_back(-1.0)); order.emplace_back('R', reals.size() - 1); break;
        case 'T': read.emplace_back(texts.emplace_back("unset")); order.emplace_back('T', texts.size() - 1); break;
        case 'P': read.emplace_back(paths.emplace_back("unset")); order.emplace_back('P', paths.size() - 1); break;
        case 'L':
        case 'l':
          read.emplace_back(logicals.emplace_back(c == 'l'));
          order.emplace_back('L', logicals.size() - 1);
          break;
        default: ADD_FAILURE() << "target letter " << c;
      }
    }
  }

  void expect(std::size_t k, const std::string& want, const std::string& where) const {
    const auto [kind, i] = order[k];
    switch (kind) {
      case 'I': EXPECT_EQ(integers[i], std::stoi(want)) << where; break;
      case 'R': {
        const double w = std::strtod(want.c_str(), nullptr);
        if (std::isnan(w)) {
          EXPECT_TRUE(std::isnan(reals[i])) << where;
        } else {
          EXPECT_EQ(reals[i], w) << where;
          EXPECT_EQ(std::signbit(reals[i]), std::signbit(w)) << where;
        }
        break;
      }
      case 'T': EXPECT_EQ(texts[i].trimmed(), want) << where; break;
      case 'P': EXPECT_EQ(paths[i].trimmed(), want) << where; break;
      case 'L': EXPECT_EQ(logicals[i] ? "T" : "F", want) << where; break;
    }
  }
};

TEST(FreeFormatReader, TableOfRecords) {
  for (const ReaderCase& c : kCases) {
    const std::string where = "input [" + c.input + "] targets " + c.targets;
    Targets targets(c.targets);
    FreeFormatReader reader("model.inp", c.input);
    if (c.diagnostic != 0) {
      try {
        for (const auto& read : targets.reads) reader.read(read);
        ADD_FAILURE() << where << ": no diagnostic";
      } catch (const RuntimeDiagnostic& d) {
        EXPECT_EQ(d.number(), c.diagnostic) << where;
        EXPECT_EQ(d.fileName(), "model.inp") << where;
        EXPECT_EQ(d.line(), c.line) << where;
        EXPECT_EQ(d.value(), c.value) << where;
      }
      continue;
    }
    try {
      for (const auto& read : targets.reads) reader.read(read);
    } catch (const RuntimeDiagnostic& d) {
      ADD_FAILURE() << where << ": " << d.message();
      continue;
    }
    ASSERT_EQ(targets.order.size(), c.expected.size()) << where;
    for (std::size_t k = 0; k < c.expected.size(); ++k) targets.expect(k, c.expected[k], where + " item " + std::to_string(k + 1));
  }
}

TEST(FreeFormatReader, ReadsNamedTargetsAndSurvivesAMove) {
  FreeFormatReader first("run.inp", "'Main stem' 12 .5 .T. ignored\n3\n");
  int16 n = 0;
  double x = 0.0;
  Text30 name;
  bool flag = false;
  first.read(name, n, x, flag);
  EXPECT_EQ(name.trimmed(), "Main stem");
  EXPECT_EQ(n, 12);
  EXPECT_EQ(x, 0.5);
  EXPECT_TRUE(flag);
  EXPECT_EQ(first.lineNumber(), 1);

  FreeFormatReader moved(std::move(first));
  moved.read(n);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(moved.lineNumber(), 2);
  EXPECT_THROW(moved.read(n), RuntimeDiagnostic);
}

}  // namespace
}  // namespace varnok
