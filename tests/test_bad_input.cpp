// Catalogue of bad input: every broken model file, control file or path ends in a stop of the
// model with its message, in a run-time diagnostic with its number, file, line and value, or in
// a set-up that completes and then a short simulated day that completes or ends the same way;
// never in a crash, a hang or a read past a table. The set-up runs
// in-process; the control-file cases run the whole program on a folder of their own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "input.hpp"
#include "temporary_folder.hpp"
#include "modules/mdlelmtopology.hpp"
#include "modules/mdlheadwater.hpp"
#include "modules/mdlhydraulics.hpp"
#include "modules/mdllightheat.hpp"
#include "modules/mdlmeteo.hpp"
#include "modules/mdlsystemparams.hpp"
#include "phsolve.hpp"
#include "run.hpp"
#include "short_day.hpp"
#include "runtime/diagnostics.hpp"
#include "runtime/freeformat_writer.hpp"
#include "varnok.hpp"

namespace {

using namespace varnok;
namespace fs = std::filesystem;

constexpr const char* kModelName = "model.inp";

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string example() { return readFile(VARNOK_EXAMPLES_DIR "/clearwater.inp"); }

// The lines of a text, each with its line end.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
  return lines;
}

std::string firstLines(const std::string& text, std::size_t n) {
  std::string out;
  const std::vector<std::string> lines = linesOf(text);
  for (std::size_t i = 0; i < n && i < lines.size(); ++i) out += lines[i];
  return out;
}

// The text with line `number` (1 = first) replaced by `line`.
std::string withLine(const std::string& text, std::size_t number, const std::string& line) {
  std::vector<std::string> lines = linesOf(text);
  lines.at(number - 1) = line + "\n";
  std::string out;
  for (const std::string& l : lines) out += l;
  return out;
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// How a set-up ended.
struct Outcome {
  enum Kind { Complete, Stop, Diagnostic } kind = Complete;
  std::string logLine, stopText;        // a stop
  int number = 0;                       // a diagnostic
  std::string file, value;
  long line = 0;
  std::string innermostRoutine;
  std::string console;
  double dt = 0.0;  // the time step used, when complete
  bool setUpComplete = false;
};

Outcome setUp(const std::string& model, bool simulate = false) {
  std::ostringstream console;
  Run run(console);
  FreeFormatReader input(kModelName, model);
  input.attachTrace(run.trace);
  Outcome o;
  try {
    setUpModel(run, input);
    o.dt = run.systemParams.dt;
    o.setUpComplete = true;
    if (simulate) testing_support::runShortDay(run);
  } catch (const FatalStop& stop) {
    o.kind = Outcome::Stop;
    o.logLine = stop.logLine();
    o.stopText = stop.stopText();
  } catch (const RuntimeDiagnostic& d) {
    o.kind = Outcome::Diagnostic;
    o.number = d.number();
    o.file = d.fileName();
    o.line = d.line();
    o.value = d.value();
    if (!run.trace.active().empty()) o.innermostRoutine = run.trace.active().back();
  }
  o.console = console.str();
  return o;
}

// The set-up and then one short day of the simulation.
Outcome setUpAndSimulate(const std::string& model) { return setUp(model, true); }

// The ending a case must have: a completed set-up, a stop with its two texts, or a diagnostic
// of the model file with its number, line and offending value.
struct Expected {
  Outcome::Kind kind;
  std::string logLine, stopText;
  int number = 0;
  long line = 0;
  std::string value;
};

Expected complete() { return {Outcome::Complete, {}, {}, 0, 0, {}}; }
Expected stop(std::string logLine, std::string_view stopText) {
  return {Outcome::Stop, std::move(logLine), std::string(stopText), 0, 0, {}};
}
Expected stop(std::string_view message, std::string_view stopText) {
  return stop(freeFormatLine({message}), stopText);
}
Expected diagnostic(int number, long line, std::string value = {}) {
  return {Outcome::Diagnostic, {}, {}, number, line, std::move(value)};
}

void expectOutcome(const Outcome& o, const Expected& e, const std::string& name) {
  ASSERT_EQ(o.kind, e.kind) << name << ": stop '" << o.stopText << "', diagnostic " << o.number << " line "
                            << o.line << " value '" << o.value << "'";
  if (e.kind == Outcome::Stop) {
    EXPECT_EQ(o.logLine, e.logLine) << name;
    EXPECT_EQ(o.stopText, e.stopText) << name;
  } else if (e.kind == Outcome::Diagnostic) {
    EXPECT_EQ(o.number, e.number) << name;
    EXPECT_EQ(o.file, kModelName) << name;
    EXPECT_EQ(o.line, e.line) << name;
    EXPECT_EQ(o.value, e.value) << name;
  }
}

struct Case {
  std::string name;
  std::string model;
  Expected expected;
};

void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) expectOutcome(setUpAndSimulate(c.model), c.expected, c.name);
}

// A small model built in parts, so a case can swap one part: one reach of two Manning elements
// from km 10 to 0 fed by one headwater, no sources, the weather of one reach.
struct SmallModel {
  std::string counts = "1 1 2";
  std::string reaches = reachLine("2");
  std::string points = "0\n";
  std::string diffuse = "0\n";
  std::string reachRates = "-1 23*-1\n";
  std::string downstream = "F\n";
  std::string headwaters = headwaterLine("1") + hourlyLines();
  std::string meteo = "24*0.1 shade\n24*20 air\n24*10 dew\n24*1 wind\n24*0.3 cloud\n";

  static std::string reachLine(const std::string& elements) {
    return "'R1' 'End' 'Only reach' 10 0 " + elements +
           " 100 90 45 0 0 122 0 0 0 10 1 1 0.001 0.03 0 0 0 0 -1 0.5 1 0 0 0 0 0 0\n";
  }
  static std::string headwaterLine(const std::string& reach) {
    return reach + " 'Spring' 1.0 100 0 0 0 0 0 0 0.001 0.03 10 1 1 -1\n";
  }
  // Temperature, constituents 1 to 14 and pH of every hour.
  static std::string hourlyLines() {
    std::string lines = "24*15 temperature\n";
    for (const char* v : {"250", "5", "8", "2", "1", "150", "30", "200", "20", "15", "3", "1", "100", "100"})
      lines += "24*" + std::string(v) + " c\n";
    return lines + "24*7.5 pH\n";
  }
  // A point source at km 5 of the mainstem whose 15 quality reads leave every value as it is.
  static std::string pointSource() { return "'P' 1 5 0 0.001 20 0 0\n" + repeated("/\n", 15); }
  static std::string diffuseSource() { return "'D' 1 5 4 0 0.001 20\n" + repeated("/\n", 15); }
  // A headwater whose 16 hourly lines leave every value as it is.
  static std::string shortHeadwater(const std::string& reach) { return headwaterLine(reach) + repeated("/\n", 16); }

  std::string text() const {
    return "'Small model'\n"
           "'One reach' 'one headwater' 'no sources' 'one day'\n"
           "7 15 2024\n"
           "'Pacific' 0.000415 0.0416667 1 'Euler' 'Newton-Raphson'\n" +
           counts + "\n" + reaches +
           "0.47 0.2 0.0088 0.054 0.052 0.174\n"
           "'Bras' 2.0 0.8 'Brunt' 'Brady-Graves-Geyer'\n"
           "10 0.005 1.6 1.0 0.4 1.0\n"
           "'No'\n" +
           points + diffuse + rateBlock() + reachRates + "0\n" + downstream + headwaters + meteo;
  }

  // Records 15 to 26 of the example.
  static std::string rateBlock() {
    const std::vector<std::string> lines = linesOf(example());
    std::string block;
    for (std::size_t i = kFirstRateLine - 1; i < kFirstRateLine - 1 + 12; ++i) block += lines.at(i);
    return block;
  }
  static constexpr std::size_t kFirstRateLine = 48;  // of the example
};

// Lines of the example (four reaches, two headwaters, one point and one diffuse source).
constexpr std::size_t kExampleLines = 119;
constexpr std::size_t kCountsLine = 5;
constexpr std::size_t kFirstReachLine = 6;
constexpr std::size_t kSedimentSwitchLine = 13;
constexpr std::size_t kPointCountLine = 14;
constexpr std::size_t kDiffuseCountLine = 31;
constexpr std::size_t kFirstReachRateLine = 60;
constexpr std::size_t kDownstreamSwitchLine = 65;
constexpr std::size_t kFirstHeadwaterLine = 66;
constexpr std::size_t kFirstMeteoLine = 100;

// The routine that reads line `number` of the example.
const char* readerOfExampleLine(std::size_t number) {
  if (number >= kFirstReachLine && number < kFirstReachLine + 4) return "REACH_";
  if (number >= kFirstReachRateLine && number < kFirstReachRateLine + 4) return "RCHRATESIN";
  if (number >= kFirstHeadwaterLine && number < kFirstMeteoLine) return "HEADWATER_";
  return "INPUT";
}

TEST(BadInput, ExampleSmallModelAndFuzzSeedsComplete) {
  expectOutcome(setUp(example()), complete(), "example");
  expectOutcome(setUp(SmallModel().text()), complete(), "small model");
  // The seeds must reach the end of the set-up, or the fuzzer starts from a stop.
  for (const auto& seed : fs::directory_iterator(VARNOK_EXAMPLES_DIR "/../tests/fuzz/corpus/fuzz_model_setup"))
    expectOutcome(setUp(readFile(seed.path())), complete(), seed.path().filename().string());
}

TEST(BadInput, FileCutAfterEveryLineEndsAtTheEndOfFile) {
  const std::string model = example();
  ASSERT_EQ(linesOf(model).size(), kExampleLines);
  for (std::size_t kept = 0; kept < kExampleLines; ++kept) {
    const Outcome o = setUp(firstLines(model, kept));
    const std::string name = "cut after line " + std::to_string(kept);
    expectOutcome(o, diagnostic(kEndOfFile, static_cast<long>(kept)), name);
    EXPECT_EQ(o.innermostRoutine, readerOfExampleLine(kept + 1)) << name;
    // The set-up messages of the records read before the end are on the console.
    EXPECT_EQ(o.console.find(kSedimentOptionOn) != std::string::npos, kept >= kSedimentSwitchLine) << name;
  }
  // The last line needs no line end.
  expectOutcome(setUp(model.substr(0, model.size() - 1)), complete(), "no final line end");
}

TEST(BadInput, GarbageInEveryItemType) {
  const std::string m = example();
  const std::string hourly = "15.5 14.8787 14.4019 14.1022 14 14.1022 14.4019 14.8787 15.5 16.2235 17 17.7765 18.5";
  const std::vector<Case> cases = {
      // Integers: a count, an element count, a branch number, the daylight-saving hours.
      {"real as a count", withLine(m, kCountsLine, "4.5 2 15"), diagnostic(kUnreadableValue, 5, "4.5")},
      {"count beyond 16 bits", withLine(m, kCountsLine, "4 2 40000"), diagnostic(kUnreadableValue, 5, "40000")},
      {"word as a count", withLine(m, kCountsLine, "four 2 15"), diagnostic(kUnreadableValue, 5, "four")},
      {"quoted count", withLine(m, kCountsLine, "'4' 2 15"), diagnostic(kUnreadableValue, 5, "4")},
      {"byte junk as a count", withLine(m, kCountsLine, std::string("4\x01\xff 2 15")),
       diagnostic(kUnreadableValue, 5, "4\x01\xff")},
      {"element count of a reach",
       withLine(m, kFirstReachLine, "'R1' 'a' 'b' 24 16 3x 300 285 45 30 0 122 40 0 0 20 2 2 0.0008 0.035"),
       diagnostic(kUnreadableValue, 6, "3x")},
      {"branch of a point source", withLine(m, kPointCountLine + 1, "'Millbrook WWTP' one 14.0 0 0.25 20 2 0.6"),
       diagnostic(kUnreadableValue, 15, "one")},
      {"daylight-saving hours", withLine(m, kDownstreamSwitchLine - 1, "1.5"), diagnostic(kUnreadableValue, 64, "1.5")},
      // Reals: the date, a rate, an hourly value, a quoted number.
      {"letters after a real", withLine(m, 3, "7 15 2024x"), diagnostic(kUnreadableValue, 3, "2024x")},
      {"two decimal points", withLine(m, 3, "7 1.5.1 2024"), diagnostic(kUnreadableValue, 3, "1.5.1")},
      {"exponent without mantissa", withLine(m, SmallModel::kFirstRateLine + 1, "1.024 e5 4.57"),
       diagnostic(kUnreadableValue, 49, "e5")},
      {"quoted real", withLine(m, 3, "'7' 15 2024"), diagnostic(kUnreadableValue, 3, "7")},
      {"doubled sign in an hourly value", withLine(m, kFirstHeadwaterLine + 1, "--1" + hourly.substr(4)),
       diagnostic(kUnreadableValue, 67, "--1")},
      // Logicals: only T or F, after an optional period, unquoted.
      {"word as a logical", withLine(m, kDownstreamSwitchLine, "maybe"), diagnostic(kUnreadableValue, 65, "maybe")},
      {"number as a logical", withLine(m, kDownstreamSwitchLine, "0"), diagnostic(kUnreadableValue, 65, "0")},
      {"quoted logical", withLine(m, kDownstreamSwitchLine, "'F'"), diagnostic(kUnreadableValue, 65, "F")},
      {"lower-case .false.", withLine(m, kDownstreamSwitchLine, ".false."), complete()},
      // Texts: any unquoted word is a text; a quote must end the value.
      {"junk words as titles", withLine(m, 2, "#$% 12 3.5 T"), complete()},
      {"characters after a closing quote", withLine(m, 2, "'Clearwater'River 'b' 'c' 'd'"),
       diagnostic(kMalformedRecord, 2, "'Clearwater'River 'b' 'c' 'd'")},
      // Repeat counts.
      {"repeat count of 0", withLine(m, kFirstReachRateLine, "-1 0*-1"), diagnostic(kMalformedRecord, 60, "0*")},
      {"repeat count beyond any record", withLine(m, kFirstReachRateLine, "-1 99999999999*-1"),
       diagnostic(kMalformedRecord, 60, "99999999999*")},
      // Empty values leave the counts at their defaults: no reach.
      {"empty counts", withLine(m, kCountsLine, ", , ,"), stop(kReachCountLog, kReachCountStop)},
      {"slash in the counts", withLine(m, kCountsLine, "/"), stop(kReachCountLog, kReachCountStop)},
      // Values that read but mean nothing.
      {"reach location not a number",
       withLine(m, kFirstReachLine,
                "'R1' 'a' 'b' NaN 16 4 300 285 45 30 0 122 40 0 0 20 2 2 0.0008 0.035 0 0 0 0 -1 0.5 1 0.5 0 0 0 0 0"),
       stop(kHeadwaterReachUnsetLog, kHeadwaterReachUnsetStop)},
      {"time step not a number", withLine(m, 4, "'Pacific' 0.000415 NaN 5 'Runge-Kutta' 'Newton-Raphson'"),
       stop(kTimeStepLog, kTimeStepStop)},
  };
  runCases(cases);
}

TEST(BadInput, CountsThatDisagreeWithTheRecords) {
  const std::string m = example();
  const std::string sources = "1                                        point sources";
  const std::vector<Case> cases = {
      {"elements fewer than the reaches hold", withLine(m, kCountsLine, "4 2 14"),
       stop(kElementSumLog, kElementSumStop)},
      {"elements more than the reaches hold", withLine(m, kCountsLine, "4 2 16"),
       stop(kElementSumLog, kElementSumStop)},
      // The light record is then read as a fifth reach: its sixth item is the element count.
      {"one reach more than written", withLine(m, kCountsLine, "5 2 15"), diagnostic(kUnreadableValue, 10, "0.174")},
      // The fourth reach line is then read as the light record.
      {"one reach fewer than written", withLine(m, kCountsLine, "3 2 11"), diagnostic(kUnreadableValue, 9, "R4")},
      // The first meteorology line is then read as a third headwater's line.
      {"one headwater more than written", withLine(m, kCountsLine, "4 3 15"),
       diagnostic(kUnreadableValue, 100, "0.1")},
      // The second headwater's line is then read as the first shade line.
      {"one headwater fewer than written", withLine(m, kCountsLine, "4 1 15"),
       diagnostic(kUnreadableValue, 83, "Birch Creek spring")},
      // The diffuse count line is read as the name and branch of a second point source.
      {"two point sources, one written", withLine(m, kPointCountLine, "2"),
       diagnostic(kUnreadableValue, 31, "diffuse")},
      {"no point source, one written", withLine(m, kPointCountLine, "0"),
       diagnostic(kUnreadableValue, 15, "Millbrook WWTP")},
      {"no diffuse source, one written", withLine(m, kDiffuseCountLine, "0"),
       diagnostic(kUnreadableValue, 32, "Valley drainage")},
      // Sixteen meteorology lines are read as the downstream boundary; the rest runs short.
      {"downstream boundary announced, not written", withLine(m, kDownstreamSwitchLine, "T"),
       diagnostic(kEndOfFile, kExampleLines)},
  };
  runCases(cases);

  // Downstream lines that are not announced are read as the meteorology; the extra lines at the
  // end are ignored.
  SmallModel s;
  s.downstream = "F\n";
  s.meteo = SmallModel::hourlyLines() + s.meteo;
  expectOutcome(setUp(s.text()), complete(), "downstream boundary written, not announced");
}

TEST(BadInput, NegativeAndHugeCounts) {
  const auto with = [](auto change) {
    SmallModel s;
    change(s);
    return s.text();
  };
  // One reach whose line gives `elements`, in a model that counts `total`.
  const auto oneReach = [&with](int total, const std::string& elements) {
    return with([&](SmallModel& s) {
      s.counts = "1 1 " + std::to_string(total);
      s.reaches = SmallModel::reachLine(elements);
    });
  };
  const std::vector<Case> cases = {
      {"no reach", with([](SmallModel& s) { s.counts = "0 1 2"; }), stop(kReachCountLog, kReachCountStop)},
      {"negative reaches", with([](SmallModel& s) { s.counts = "-3 1 2"; }), stop(kReachCountLog, kReachCountStop)},
      {"no headwater", with([](SmallModel& s) { s.counts = "1 0 2"; }),
       stop(kHeadwaterCountLog, kHeadwaterCountStop)},
      {"most negative headwaters", with([](SmallModel& s) { s.counts = "1 -32768 2"; }),
       stop(kHeadwaterCountLog, kHeadwaterCountStop)},
      {"negative elements", with([](SmallModel& s) { s.counts = "1 1 -5"; }),
       stop(kElementCountLog, kElementCountStop)},
      {"element count 0 of a reach", oneReach(1, "0"), complete()},
      {"negative element count of a reach", oneReach(1, "-3"), complete()},
      {"negative source counts", with([](SmallModel& s) {
         s.points = "-4\n";
         s.diffuse = "-32768\n";
       }),
       complete()},
      // The outlet is element nElem+1, which must still have a 16-bit number.
      {"32766 elements", oneReach(32766, "32766"), complete()},
      {"32767 elements", oneReach(32767, "32767"), stop(kElementLimitLog, kElementLimitStop)},
      {"32767 reaches and elements", with([](SmallModel& s) { s.counts = "32767 1 32767"; }),
       stop(kElementLimitLog, kElementLimitStop)},
      // Every source and headwater is read; the loops over them end after number 32767.
      {"32767 point sources",
       with([](SmallModel& s) { s.points = "32767\n" + repeated(SmallModel::pointSource(), 32767); }), complete()},
      {"32767 diffuse sources",
       with([](SmallModel& s) { s.diffuse = "32767\n" + repeated(SmallModel::diffuseSource(), 32767); }), complete()},
      {"32767 headwaters on one reach", with([](SmallModel& s) {
         s.counts = "1 32767 2";
         s.headwaters = repeated(SmallModel::shortHeadwater("1"), 32767);
       }),
       stop(kHeadwaterOrderLog, kHeadwaterOrderStop)},
      // A huge count with few records reads on into the records that follow.
      {"32767 point sources, one written",
       with([](SmallModel& s) { s.points = "32767\n" + SmallModel::pointSource(); }),
       diagnostic(kUnreadableValue, 29, "1.0")},
      {"32767 headwaters, one written", with([](SmallModel& s) { s.counts = "1 32767 2"; }),
       diagnostic(kUnreadableValue, 45, "0.1")},
  };
  runCases(cases);
}

TEST(BadInput, UnterminatedQuotesEndAtTheirLine) {
  const std::string m = example();
  const long last = static_cast<long>(kExampleLines);
  const std::vector<Case> cases = {
      // A quote must close on its own line, so a forgotten one cannot swallow later records.
      {"title", withLine(m, 2, "'Clearwater River' 'Summer low flow"), diagnostic(kMalformedRecord, 2, "'Summer")},
      // Here the quote closes before "Upper", which then follows it without a separator.
      {"reach label",
       withLine(m, kFirstReachLine, "'R1' 'Upper reach end 'Upper Clearwater' 24 16 4 300 285 45 30 0 122 40 0 0 20"),
       diagnostic(kMalformedRecord, static_cast<long>(kFirstReachLine), "'Upper reach end 'Upper")},
      {"headwater name", withLine(m, kFirstHeadwaterLine, "1 \"Clearwater headwater 2.5 300 0 0 0 0 0 0 0.001"),
       diagnostic(kMalformedRecord, static_cast<long>(kFirstHeadwaterLine), "\"Clearwater")},
      {"label of the last hourly line", withLine(m, kExampleLines, "24*0.2 'cloud cover R4"),
       diagnostic(kMalformedRecord, last, "'cloud cover R4")},
  };
  for (const Case& c : cases) {
    const Outcome o = setUp(c.model);
    ASSERT_EQ(o.kind, Outcome::Diagnostic) << c.name;
    EXPECT_EQ(o.number, kMalformedRecord) << c.name;
    EXPECT_EQ(o.file, kModelName) << c.name;
    EXPECT_EQ(o.line, c.expected.line) << c.name;
    // The value reported begins where the malformed text begins.
    if (!c.expected.value.empty()) {
      EXPECT_EQ(o.value.substr(0, c.expected.value.size()), c.expected.value) << c.name;
    }
  }
}

TEST(BadInput, HeadwaterReachOutsideTheReachTable) {
  const auto feeding = [](const std::string& reach) {
    SmallModel s;
    s.headwaters = SmallModel::headwaterLine(reach) + SmallModel::hourlyLines();
    return s.text();
  };
  const std::vector<Case> cases = {
      {"reach 0", feeding("0"), diagnostic(kIndexOutOfBounds, 0)},
      {"reach nReach+2", feeding("3"), diagnostic(kIndexOutOfBounds, 0)},
      {"negative reach", feeding("-32768"), diagnostic(kIndexOutOfBounds, 0)},
      // The spare record after the last reach was never read.
      {"reach nReach+1", feeding("2"), stop(kHeadwaterReachUnsetLog, kHeadwaterReachUnsetStop)},
  };
  for (const Case& c : cases) {
    const Outcome o = setUp(c.model);
    ASSERT_EQ(o.kind, c.expected.kind) << c.name;
    if (o.kind == Outcome::Diagnostic) {
      EXPECT_EQ(o.number, kIndexOutOfBounds) << c.name;
      EXPECT_EQ(o.innermostRoutine, "HEADWATER_") << c.name;
    } else {
      expectOutcome(o, c.expected, c.name);
    }
  }
}

// Reduced fuzzer inputs: time steps at and beyond the range of a double.
TEST(BadInput, FuzzFindings) {
  // 0.041+667, a real whose exponent 667 is beyond the range of a double, cannot be read as a
  // real (diagnostic 64). A step that reads as infinite or huge is longer than a day, so it
  // counts no halvings of the day (an infinite logarithm never becomes a count) and the step is
  // capped at a quarter day.
  const Outcome overflow =
      setUp(withLine(example(), 4, "'Pacific' 0.000415 0.041+667 5 'Runge-Kutta' 'x'"));
  expectOutcome(overflow, diagnostic(kUnreadableValue, 4, "0.041+667"), "0.041+667");
  for (const char* step : {"Inf", "+Infinity", "1e308"}) {
    const Outcome o = setUp(withLine(example(), 4, std::string("'Pacific' 0.000415 ") + step + " 5 'Runge-Kutta' 'x'"));
    expectOutcome(o, complete(), step);
    EXPECT_EQ(o.dt, 0.25) << step;
  }
}

// A model that sets up also runs: one short day completes, or ends in a stop of the simulation.
TEST(BadInput, ShortDayOfTheSimulation) {
  expectOutcome(setUpAndSimulate(example()), complete(), "example");
  // The seed "network.inp" numbers its hourly values so that misplaced lines show; on its first
  // day that water leaves the pH range of the bisection solver.
  for (const auto& seed : fs::directory_iterator(VARNOK_EXAMPLES_DIR "/../tests/fuzz/corpus/fuzz_model_setup")) {
    const std::string name = seed.path().filename().string();
    expectOutcome(setUpAndSimulate(readFile(seed.path())),
                  name == "network.inp" ? stop(kBadPhGuesses, kBadPhGuesses) : complete(), name);
  }

  const std::string bisection = "'Pacific' 0.000415 0.0416667 1 'Euler' 'Bisection'";
  // Headwater water of pH 14.5 holds a negative inorganic carbon, whose charge balance has no
  // root between pH 3 and 13.
  SmallModel alkaline;
  alkaline.headwaters = SmallModel::headwaterLine("1") + SmallModel::hourlyLines();
  alkaline.headwaters.replace(alkaline.headwaters.find("24*7.5 pH"), 9, "24*14.5 pH");
  SmallModel implausibleAir;
  implausibleAir.meteo = "24*0.1 shade\n24*-2e6 air\n24*10 dew\n24*1 wind\n24*0.3 cloud\n";
  // No water: zero volumes and flows make the derivatives undefined, which pass through the
  // right-hand side without a message under either pH solver; the recorder then finds no
  // CO2-saturation pH for the undefined water.
  SmallModel dry;
  dry.headwaters = "1 'Spring' 0 100 0 0 0 0 0 0 0.001 0.03 10 1 1 -1\n" + SmallModel::hourlyLines();
  runCases({
      {"pH without a root", withLine(alkaline.text(), 4, bisection), stop(kBadPhGuesses, kBadPhGuesses)},
      {"implausible air temperature", implausibleAir.text(), stop(kMeteoInterpolationBlow, kMeteoInterpolationBlow)},
      {"no water, Newton", dry.text(), stop(kMaximumIterationsExceeded, kMaximumIterationsExceeded)},
      {"no water, bisection", withLine(dry.text(), 4, bisection),
       stop(kMaximumIterationsExceeded, kMaximumIterationsExceeded)},
  });
}

// Loops driven by the file: each has a bound, or a stop when it cannot converge.
TEST(BadInput, IterationsDrivenByTheFileEnd) {
  // A headwater channel whose Manning depth underflows to 0 every other pass.
  SmallModel manning;
  manning.headwaters = "1 'Spring' 4.9e-324 100 0 0 0 0 0 0 4.9e-324 1 4.9e-324 0 1e150 -1\n" + SmallModel::hourlyLines();
  expectOutcome(setUp(manning.text()), stop(kManningNoConvergence, kManningNoConvergence), "Manning depth");

  // The branch walk recurses once per tributary nested in its parent: with every element but
  // the last of each branch the top of a tributary, 16383 branches nest in 32765 elements, the
  // deepest nesting the element limit allows. Branch k's top is element k (km 2 to 1, the
  // deepest branch km 1 to 0) and its second element is 2N-k (km 1 to 0).
  constexpr int kBranches = 16383;
  constexpr int kElements = 2 * kBranches - 1;
  SmallModel nested;
  nested.counts = std::to_string(kElements) + " " + std::to_string(kBranches) + " " + std::to_string(kElements);
  nested.reaches.clear();
  for (int r = 1; r <= kElements; ++r) {
    const bool top = r < kBranches;
    nested.reaches += std::string("'R' 'd' 'r' ") + (top ? "2 1" : "1 0") +
                      " 1 100 100 45 0 0 122 0 0 0 10 1 1 0.001 0.03 4*0 -1 0.5 1 6*0\n";
  }
  nested.reachRates = repeated("-1 23*-1\n", kElements);
  nested.headwaters.clear();
  for (int k = 1; k <= kBranches; ++k) nested.headwaters += SmallModel::shortHeadwater(std::to_string(k));
  nested.meteo = repeated("24*0 m\n", 5 * kElements);
  expectOutcome(setUp(nested.text()), complete(), "deepest nesting of tributaries");
}

// A program folder of its own: message.dat and err.log beside the "executable".
class RunFolder {
 public:
  RunFolder() {
    dir_ = testing_support::makeTemporaryFolder("varnok-bad-input-");
  }
  ~RunFolder() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  const fs::path& dir() const { return dir_; }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::string read(const std::string& name) const { return readFile(dir_ / name); }
  bool exists(const std::string& name) const { return fs::exists(dir_ / name); }

  struct Result {
    int status;
    std::string console, errors;
  };
  Result run() const {
    std::ostringstream console, errors;
    const int status = runProgram(dir_.string(), console, errors);
    return {status, console.str(), errors.str()};
  }

 private:
  fs::path dir_;
};

TEST(BadInputRun, ControlFileModelAndResultPaths) {
  struct RunCase {
    const char* name;
    const char* message;  // nullptr: no control file; "{dir}" is the program folder
    const char* model;    // nullptr: no model file written
    int status;
    const char* errors;   // text the standard error stream must hold
    bool logCreated;
    const char* logLine;  // the error log's content
  };
  const std::string valid = SmallModel().text();
  const std::string countError = withLine(valid, kCountsLine, "0 1 2");
  const std::string truncated = firstLines(valid, 24);  // ends before the reach rates
  const RunCase cases[] = {
      {"no control file", nullptr, nullptr, kFileNotFound, "message.dat", false, ""},
      {"control file is a folder", "<folder>", nullptr, kFileNotFound, "message.dat", false, ""},
      {"empty control file", "", nullptr, kEndOfFile, "error 24", true, ""},
      {"one path only", "'{dir}/model.inp'\n", "valid", kEndOfFile, "error 24", true, ""},
      {"unterminated quote", "'{dir}/model.inp' '{dir}/result.out\n", "valid", kMalformedRecord, "error 59", true, ""},
      {"model file missing", "'{dir}/absent.inp' '{dir}/result.out'\n", nullptr, kFileNotFound, "absent.inp", true,
       ""},
      {"model path is a folder", "'{dir}' '{dir}/result.out'\n", nullptr, kFileNotFound, "error 29", true, ""},
      {"model folder missing", "'{dir}/none/model.inp' '{dir}/result.out'\n", nullptr, kFileNotFound, "none/model.inp",
       true, ""},
      {"count error", "'{dir}/model.inp' '{dir}/result.out'\n", "count error", 0, "Number of reach is at least 1!\n",
       true, " * Number of reach is at least 1!\r\n"},
      {"model file cut short", "'{dir}/model.inp' '{dir}/result.out'\n", "truncated", kEndOfFile, "RCHRATESIN", true,
       ""},
      {"valid model", "'{dir}/model.inp' '{dir}/result.out'\n", "valid", 0, "", true, ""},
      {"result folder missing", "'{dir}/model.inp' '{dir}/none/result.out'\n", "valid", kFileNotFound,
       "none/result.out", true, ""},
      {"result path is a folder", "'{dir}/model.inp' '{dir}/sub'\n", "valid", kFileNotFound, "/sub", true, ""},
      {"result file without write permission", "'{dir}/model.inp' '{dir}/locked.out'\n", "valid", kFileNotFound,
       "locked.out", true, ""},
      {"result device full", "'{dir}/model.inp' '/dev/full'\n", "valid", kFileNotFound, "/dev/full", true, ""},
  };
  // A user with the power to write any file is not kept from a read-only one.
  const bool permissionsHold = geteuid() != 0;
  constexpr const char* kEarlierResult = "earlier result\r\n";
  for (const RunCase& c : cases) {
    if (std::string_view(c.name) == "result file without write permission" && !permissionsHold) continue;
    RunFolder folder;
    // A result of an earlier run stays as it was unless the run gets to create its result file.
    folder.write("result.out", kEarlierResult);
    fs::create_directory(folder.dir() / "sub");
    folder.write("locked.out", kEarlierResult);
    fs::permissions(folder.dir() / "locked.out", fs::perms::owner_read);
    if (c.message != nullptr && std::string(c.message) == "<folder>") {
      fs::create_directory(folder.dir() / "message.dat");
    } else if (c.message != nullptr) {
      std::string message = c.message;
      for (std::size_t at; (at = message.find("{dir}")) != std::string::npos;)
        message.replace(at, 5, folder.dir().string());
      folder.write("message.dat", message);
    }
    if (c.model != nullptr) {
      const std::string which = c.model;
      folder.write("model.inp", which == "valid" ? valid : which == "count error" ? countError : truncated);
    }
    const RunFolder::Result r = folder.run();
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.errors;
    if (*c.errors == '\0')
      EXPECT_EQ(r.errors, "") << c.name;
    else
      EXPECT_NE(r.errors.find(c.errors), std::string::npos) << c.name << "\n" << r.errors;
    EXPECT_EQ(folder.exists("err.log"), c.logCreated) << c.name;
    if (c.logCreated) {
      EXPECT_EQ(folder.read("err.log"), c.logLine) << c.name;
    }
    const bool completed = c.status == 0 && *c.errors == '\0';
    if (completed) {
      EXPECT_EQ(folder.read("result.out").rfind(" ** Hydraulics Summary **\r\n", 0), 0u) << c.name;
    } else {
      EXPECT_EQ(folder.read("result.out"), kEarlierResult) << c.name;
    }
    EXPECT_EQ(folder.read("locked.out"), kEarlierResult) << c.name;
    EXPECT_TRUE(fs::is_directory(folder.dir() / "sub")) << c.name;
    EXPECT_FALSE(fs::exists(folder.dir() / "none")) << c.name;
    // Only a run that got through the set-up shows its elapsed time.
    EXPECT_EQ(r.console.find("elapsed time") != std::string::npos, c.status == 0 && *c.errors == '\0') << c.name;
  }
}

}  // namespace
