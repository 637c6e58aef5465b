// The model input reader and the start-up of the network, on models generated in code and on
// the shipped example.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "allocation_failure.hpp"
#include "input.hpp"
#include "model_fixture.hpp"
#include "modules/mdlReach.hpp"
#include "modules/mdlheadwater.hpp"
#include "modules/mdllightheat.hpp"
#include "run.hpp"
#include "runtime/diagnostics.hpp"
#include "runtime/freeformat_reader.hpp"
#include "varnok.hpp"

namespace varnok {
namespace {

using fixture::meteoValue;
using fixture::ModelSpec;
using fixture::ModelText;
using fixture::modelText;
using fixture::qualityValue;

// A run with its own console; the reader names its file "model.inp".
struct Model {
  std::ostringstream console;
  Run run{console};
  std::unique_ptr<FreeFormatReader> reader;

  explicit Model(const std::string& text) : reader(std::make_unique<FreeFormatReader>("model.inp", text)) {
    reader->attachTrace(run.trace);
  }
  void input() { INPUT(*reader, run); }
  void setUp() { setUpModel(run, *reader); }
};

std::unique_ptr<Model> readModel(const std::string& text) {
  auto m = std::make_unique<Model>(text);
  m->input();
  return m;
}

std::optional<FatalStop> stopOf(const std::string& text) {
  Model m(text);
  try {
    m.input();
  } catch (const FatalStop& stop) {
    return stop;
  }
  return std::nullopt;
}

std::optional<RuntimeDiagnostic> diagnosticOf(Model& m) {
  try {
    m.input();
  } catch (const RuntimeDiagnostic& diagnostic) {
    return diagnostic;
  }
  return std::nullopt;
}

std::string logLine(std::string_view message) { return " " + std::string(message); }

void replaceFirst(std::string& s, const std::string& from, const std::string& to) {
  const std::size_t at = s.find(from);
  ASSERT_NE(at, std::string::npos) << from << " in " << s;
  s.replace(at, from.size(), to);
}

// Every hourly table of the run holds the values the fixture wrote for it.
void expectHourlyTables(const Run& run, int nHw, bool downstream, const std::string& what) {
  const int nReach = run.counts.nReach;
  const Array2<double>* blocks[5] = {&run.meteo.SHADEHH, &run.meteo.TAHH, &run.meteo.TDHH, &run.meteo.UWHH,
                                     &run.meteo.CCHH};
  for (int h = 0; h < 24; ++h) {
    for (int k = 0; k < 5; ++k)
      for (int r = 1; r <= nReach; ++r) ASSERT_EQ((*blocks[k])(h, r), meteoValue(k, r, h)) << what << k << r << h;
    for (int j = 1; j <= nHw; ++j) {
      const QualityRecord& q = run.HWB(j).HR(h);
      ASSERT_EQ(q.temperature, qualityValue(j, 0, h)) << what;
      for (int c = 1; c <= 14; ++c) ASSERT_EQ(q.C[c], qualityValue(j, c, h)) << what;
      ASSERT_EQ(q.C[15], 0.0) << what;
      ASSERT_EQ(q.pH, qualityValue(j, 15, h)) << what;
    }
    if (downstream) {
      const QualityRecord& q = run.downstreamBoundary.HR(h);
      ASSERT_EQ(q.temperature, qualityValue(0, 0, h)) << what;
      for (int c = 1; c <= 14; ++c) ASSERT_EQ(q.C[c], qualityValue(0, c, h)) << what;
      ASSERT_EQ(q.pH, qualityValue(0, 15, h)) << what;
    }
  }
  if (!downstream) {
    EXPECT_TRUE(run.downstreamBoundary.HR.empty()) << what;
  }
}

TEST(Input, ReadsEveryRecordIntoItsPlace) {
  const auto m = readModel(modelText().text());
  const varnok::Run& run = m->run;
  EXPECT_EQ(run.counts.nReach, 3);
  EXPECT_EQ(run.counts.nHw, 2);
  EXPECT_EQ(run.counts.nElem, 5);
  EXPECT_EQ(run.counts.nPoint, 1);
  EXPECT_EQ(run.counts.nDiffuse, 1);
  EXPECT_FALSE(run.counts.downstreamPrescribed);

  EXPECT_EQ(run.systemParams.title4.trimmed(), "Fourth title");
  EXPECT_EQ(run.systemParams.date.year, 2023.0);
  EXPECT_EQ(run.systemParams.date.month, 6.0);
  EXPECT_EQ(run.systemParams.date.day, 21.0);
  EXPECT_EQ(run.systemParams.timeZone.trimmed(), "Pacific");
  EXPECT_EQ(run.systemParams.dtRequested, 0.0625);
  EXPECT_EQ(run.systemParams.nDays, 2);
  EXPECT_EQ(run.systemParams.integrationMethod, IntegrationMethod::Euler);

  EXPECT_EQ(run.RCH.upper(), 4);
  EXPECT_EQ(run.RCH(2).reachLabel.trimmed(), "Reach 2");
  EXPECT_EQ(run.RCH(3).xUp, 10.0);
  EXPECT_EQ(run.RCH(3).elementLength, 5000.0);
  EXPECT_EQ(run.RCH(1).prescribedReaeration, -1.0);
  EXPECT_EQ(run.RCH(3).ffast, -1.0);  // the last of 24 reach-rate items

  EXPECT_EQ(run.lightHeat.keBackground, 0.25);
  EXPECT_FALSE(run.lightHeat.sedimentSimulation);
  EXPECT_EQ(m->console.str(), std::string(kSedimentOptionOff) + "\n \n");

  ASSERT_EQ(run.sources.POINT.size(), 1u);
  EXPECT_EQ(run.sources.POINT(1).name.trimmed(), "Point 1");
  EXPECT_EQ(run.sources.POINT(1).flow, fixture::kPointFlow);
  EXPECT_EQ(run.sources.POINT(1).CMEAN[14], fixture::sourceConstituent(1, 14));
  EXPECT_EQ(run.sources.POINT(1).phMean, 7.2);
  ASSERT_EQ(run.sources.DIFFU.size(), 1u);
  EXPECT_EQ(run.sources.DIFFU(1).flow, fixture::kDiffuseFlow);
  EXPECT_EQ(run.sources.DIFFU(1).C[14], -fixture::sourceConstituent(1, 14));
  EXPECT_EQ(run.sources.DIFFU(1).pH, 7.5);

  // The rate block: first and last items, the text inside record 20, CO2 of record 4.
  EXPECT_EQ(run.rates.vsISS, 0.8);
  EXPECT_EQ(run.rates.gD, 100.0);
  EXPECT_EQ(run.rates.botAlgGrowthModel, BottomAlgaeGrowth::ZeroOrder);
  EXPECT_EQ(run.rates.kdeaf, 0.1);
  EXPECT_EQ(run.rates.pathLightEff, 1.0);
  EXPECT_EQ(run.rates.reaerationModel, ReaerationFormula::OConnorDobbins);
  EXPECT_EQ(run.rates.userReaerationDepthExp, 1.5);
  EXPECT_EQ(run.siteSolar.daylightSaving, 1);
  EXPECT_EQ(run.siteSolar.tzOffset, -8);
  EXPECT_EQ(run.siteSolar.solarModel, SolarModel::Bras);

  EXPECT_EQ(run.HWRCH(2).reachLabel.trimmed(), "Headwater 2");
  EXPECT_EQ(run.HWRCH(2).reachId, 2);
  EXPECT_EQ(run.HW(2).flow, 0.5);
  EXPECT_EQ(run.HW(2).xMid, 6.0);
  expectHourlyTables(run, 2, false, "");
}

// Without point (diffuse) sources the next count (the rate block) follows the count line at
// once; the source module is still built, with its per-element tables.
TEST(Input, SourceCountsOfZeroSkipTheirRecords) {
  const int counts[][2] = {{0, 0}, {0, 2}, {2, 0}, {3, 2}, {-1, -4}};
  for (const auto& [nPoint, nDiffuse] : counts) {
    ModelSpec layout;
    layout.nPoint = nPoint;
    layout.nDiffuse = nDiffuse;
    const auto m = readModel(modelText(layout).text());
    const varnok::Run& run = m->run;
    const std::string what = std::to_string(nPoint) + "/" + std::to_string(nDiffuse);
    EXPECT_EQ(run.counts.nPoint, nPoint) << what;
    EXPECT_EQ(run.counts.nDiffuse, nDiffuse) << what;
    ASSERT_EQ(run.sources.POINT.size(), static_cast<std::size_t>(std::max(nPoint, 0))) << what;
    ASSERT_EQ(run.sources.DIFFU.size(), static_cast<std::size_t>(std::max(nDiffuse, 0))) << what;
    if (nPoint > 0) {
      EXPECT_EQ(run.sources.POINT(nPoint).name.trimmed(), "Point " + std::to_string(nPoint)) << what;
      EXPECT_EQ(run.sources.POINT(nPoint).CMEAN[1], fixture::sourceConstituent(nPoint, 1)) << what;
    }
    if (nDiffuse > 0) {
      EXPECT_EQ(run.sources.DIFFU(nDiffuse).pH, 7.5) << what;
    }
    EXPECT_EQ(run.sources.DIFFHEAT.upper(), 5) << what;
    EXPECT_EQ(run.rates.vsISS, 0.8) << what;
    EXPECT_EQ(run.rates.kpath, 0.8) << what;
    expectHourlyTables(run, 2, false, what);
  }
}

TEST(Input, TitlesAreFourTextsOfThirtyCharacters) {
  struct Case {
    std::string line;
    const char* title[4];
  } cases[] = {
      {"Clearwater summer low flow", {"Clearwater", "summer", "low", "flow"}},
      {"Birch,Creek 'second title' four", {"Birch", "Creek", "second title", "four"}},
      {"'A title that runs well past thirty characters' b c d",
       {"A title that runs well past th", "b", "c", "d"}},
      {"'One' 'Two' /", {"One", "Two", "", ""}},
      {"1 2 3 4 five six", {"1", "2", "3", "4"}},
  };
  for (const Case& c : cases) {
    ModelSpec layout;
    layout.titles = c.line;
    const auto m = readModel(modelText(layout).text());
    const SystemParams& p = m->run.systemParams;
    const Text30* titles[4] = {&p.title1, &p.title2, &p.title3, &p.title4};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(titles[i]->trimmed(), c.title[i]) << c.line << " title " << i + 1;
    EXPECT_EQ(p.date.year, 2023.0) << c.line;
  }
  ModelSpec layout;
  layout.reaches[1].label = "'A reach label longer than thirty characters'";
  EXPECT_EQ(readModel(modelText(layout).text())->run.RCH(2).reachLabel.trimmed(), "A reach label longer than thir");
}

// The label ending an hourly line is one text: unquoted, its first word is read and the rest of
// the line is ignored, so it may hold blanks, commas or a slash.
TEST(Input, LabelOfAnHourlyLineMayHoldBlanks) {
  const std::string labels[] = {"air temperature of reach 1", "hourly, in degrees", "shade / fraction", "x 1 2 3"};
  for (const std::string& label : labels) {
    const ModelSpec layout{.downstreamSwitch = "T", .hourlyLabel = label};
    const auto m = readModel(modelText(layout).text());
    expectHourlyTables(m->run, 2, true, label);
  }
}

TEST(Input, ElementCountBelowOneGivesOneElementAndCountsOneInTheSum) {
  for (const char* count : {"0", "-3"}) {
    ModelSpec layout;
    layout.reaches[1].nElements = count;  // the tributary, km 6 to 0
    const ModelText text = modelText(layout);
    ASSERT_EQ(text.lines[text.countsLine], "3 2 5");
    const auto m = std::make_unique<Model>(text.text());
    m->setUp();
    const varnok::Run& run = m->run;
    EXPECT_EQ(run.RCH(2).nElements, 1) << count;
    EXPECT_EQ(run.RCH(2).elementLength, 6000.0) << count;
    EXPECT_EQ(run.ELM(3).reach, &run.RCH(2)) << count;
    EXPECT_EQ(run.TRIB(2).first, 3) << count;
    EXPECT_EQ(run.TRIB(2).count, 1) << count;

    // The counts as written (2 + 0 + 2 = 4) do not add up to the total.
    layout.counts = "3 2 4";
    const auto stop = stopOf(modelText(layout).text());
    ASSERT_TRUE(stop) << count;
    EXPECT_EQ(stop->logLine(), logLine(kElementSumLog)) << count;
  }
}

TEST(Input, CoverageNotAboveZeroBecomesTheFloor) {
  struct Case {
    const char* read;
    double stored;
  } cases[] = {{"0", 1.0e-5}, {"-1", 1.0e-5}, {"1.0e-9", 1.0e-9}, {"NaN", 1.0e-5}, {"0.7", 0.7}};
  for (const Case& c : cases) {
    ModelSpec layout;
    layout.reaches[2].algaeCoverage = c.read;
    layout.reaches[2].sodCoverage = c.read;
    const auto m = readModel(modelText(layout).text());
    EXPECT_EQ(m->run.RCH(3).bottomAlgaeCoverage, c.stored) << c.read;
    EXPECT_EQ(m->run.RCH(3).sodCoverage, c.stored) << c.read;
    EXPECT_EQ(m->run.RCH(2).sodCoverage, 0.6) << c.read;
  }
}

// A faulty weir stops the run at its reach or headwater, before the next reach line or
// headwater is read: the next one is spoilt here and never reached.
TEST(Input, WeirAndHeadwaterChecksStopAtTheFaultyRecord) {
  struct Case {
    const char* name;
    std::function<void(ModelSpec&)> change;
    std::function<std::size_t(const ModelText&)> spoilt;  // line of the record after the faulty one
    std::string_view log, stop;
  };
  const auto nextReach = [](const ModelText& t) { return t.firstReachLine + 1; };
  const auto nextHeadwater = [](const ModelText& t) { return t.firstHeadwaterLine + 17; };
  const Case cases[] = {
      {"reach height only", [](ModelSpec& s) { s.reaches[0].weirHeight = "2"; }, nextReach,
       kWeirNeedsHeightAndWidth, kWeirNeedsHeightAndWidth},
      {"reach width only", [](ModelSpec& s) { s.reaches[0].weirWidth = "3"; }, nextReach, kWeirNeedsHeightAndWidth,
       kWeirNeedsHeightAndWidth},
      {"reach weir without bottom width",
       [](ModelSpec& s) {
         s.reaches[0].weirHeight = "2";
         s.reaches[0].weirWidth = "3";
         s.reaches[0].bottomWidth = "0";
       },
       nextReach, kWeirNeedsUpstreamWidth, kWeirNeedsUpstreamWidth},
      {"headwater height only", [](ModelSpec& s) { s.headwaters[0].weirHeight = "0.5"; }, nextHeadwater,
       kHeadwaterWeirIncomplete, kHeadwaterWeirIncomplete},
      {"headwater weir without width",
       [](ModelSpec& s) {
         s.headwaters[0].weirHeight = "0.5";
         s.headwaters[0].weirWidth = "4";
         s.headwaters[0].width = "0";
       },
       nextHeadwater, kHeadwaterWeirWidthMissing, kHeadwaterWeirWidthMissing},
      {"headwater feeds the unfilled reach after the last", [](ModelSpec& s) { s.headwaters[0].reach = 4; },
       nextHeadwater, kHeadwaterReachUnsetLog, kHeadwaterReachUnsetStop},
  };
  for (const Case& c : cases) {
    ModelSpec layout;
    c.change(layout);
    ModelText text = modelText(layout);
    text.lines[c.spoilt(text)] = "spoilt";
    const auto stop = stopOf(text.text());
    ASSERT_TRUE(stop) << c.name;
    EXPECT_EQ(stop->logLine(), logLine(c.log)) << c.name;
    EXPECT_EQ(stop->stopText(), c.stop) << c.name;
  }
}

// A headwater naming a reach outside the reach table ends the run with the index diagnostic.
TEST(Input, HeadwaterReachOutsideTheTableGivesDiagnostic408) {
  for (const int reach : {0, -1, 5}) {
    ModelSpec layout;
    layout.headwaters[1].reach = reach;
    Model m(modelText(layout).text());
    const auto diagnostic = diagnosticOf(m);
    ASSERT_TRUE(diagnostic) << reach;
    EXPECT_EQ(diagnostic->number(), kIndexOutOfBounds) << reach;
    EXPECT_STREQ(m.run.trace.active().back(), "HEADWATER_") << reach;
  }
}

// The count checks come right after the counts, in a fixed order; the file here ends there.
TEST(Input, CountChecksStopRightAfterTheCounts) {
  struct Case {
    const char* counts;
    std::string_view log, stop;
  } cases[] = {
      {"0 2 5", kReachCountLog, kReachCountStop},
      {"-1 2 5", kReachCountLog, kReachCountStop},
      {"0 0 0", kReachCountLog, kReachCountStop},
      {"3 0 5", kHeadwaterCountLog, kHeadwaterCountStop},
      {"3 -2 1", kHeadwaterCountLog, kHeadwaterCountStop},
      {"3 2 2", kElementCountLog, kElementCountStop},
      {"3 2 -5", kElementCountLog, kElementCountStop},
  };
  for (const Case& c : cases) {
    ModelSpec layout;
    layout.counts = c.counts;
    const ModelText text = modelText(layout);
    const auto stop = stopOf(text.firstLines(text.countsLine + 1));
    ASSERT_TRUE(stop) << c.counts;
    EXPECT_EQ(stop->logLine(), logLine(c.log)) << c.counts;
    EXPECT_EQ(stop->stopText(), c.stop) << c.counts;
  }
}

// The reaches' element counts (2 + 1 + 2) must add up to the total; the check follows the last
// reach line at once, so the file here ends there.
TEST(Input, ElementSumCheckFollowsTheReaches) {
  for (const char* counts : {"3 2 4", "3 2 3", "3 2 6", "3 2 32766"}) {
    ModelSpec layout;
    layout.counts = counts;
    const ModelText text = modelText(layout);
    const auto stop = stopOf(text.firstLines(text.lightLine));
    ASSERT_TRUE(stop) << counts;
    EXPECT_EQ(stop->logLine(), logLine(kElementSumLog)) << counts;
    EXPECT_EQ(stop->stopText(), kElementSumStop) << counts;
  }
  // With the right total the same cut file ends in the light record instead.
  const ModelText text = modelText();
  Model m(text.firstLines(text.lightLine));
  const auto diagnostic = diagnosticOf(m);
  ASSERT_TRUE(diagnostic);
  EXPECT_EQ(diagnostic->number(), kEndOfFile);
}

TEST(Input, DownstreamSwitchDecidesOnSixteenHourlyLines) {
  struct Case {
    const char* written;
    bool prescribed;
  } cases[] = {{"F", false}, {".FALSE.", false}, {"f", false}, {"T", true}, {".TRUE.", true}, {"t", true}};
  for (const Case& c : cases) {
    ModelSpec layout;
    layout.downstreamSwitch = c.written;
    const ModelText text = modelText(layout);
    EXPECT_EQ(text.firstMeteoLine - text.firstDownstreamLine, c.prescribed ? 16u : 0u);
    const auto m = readModel(text.text());
    EXPECT_EQ(m->run.counts.downstreamPrescribed, c.prescribed) << c.written;
    expectHourlyTables(m->run, 2, c.prescribed, c.written);
  }
}

TEST(Input, LinesAfterTheLastMeteorologyLineAreIgnored) {
  ModelSpec layout;
  layout.trailer = "not a number\n'an unterminated quote\n1 2 3 4";
  const auto m = readModel(modelText(layout).text());
  expectHourlyTables(m->run, 2, false, "");
}

// Files written on other systems or by other tools: CR LF line ends, no line end after the last
// line, tabs or commas between the values.
TEST(Input, LineEndsAndSeparatorsOfEveryKind) {
  const std::string text = modelText().text();
  const auto replaced = [&](char from, const std::string& to) {
    std::string s;
    for (char ch : text) s += ch == from ? to : std::string(1, ch);
    return s;
  };
  const std::string files[] = {replaced('\n', "\r\n"), text.substr(0, text.size() - 1), replaced(' ', "\t"),
                               replaced(' ', ",")};
  for (const std::string& file : files) {
    const auto m = readModel(file);
    EXPECT_EQ(m->run.counts.nElem, 5);
    EXPECT_EQ(m->run.RCH(3).xDown, 0.0);
    EXPECT_EQ(m->run.rates.kpath, 0.8);
    expectHourlyTables(m->run, 2, false, file.substr(0, 40));
  }
}

// A repeat count that runs past the end of its record is cut there: the next record starts
// afresh on its own line.
TEST(Input, RepeatCountEndsWithItsRecord) {
  ModelText text = modelText();
  text.lines[text.reachRateLine] = "-1 30*0.25";
  text.lines[text.firstMeteoLine] = "30*0.5";
  const auto m = readModel(text.text());
  EXPECT_EQ(m->run.RCH(1).ffast, 0.25);
  EXPECT_EQ(m->run.RCH(2).prescribedReaeration, -1.0);
  EXPECT_EQ(m->run.RCH(2).vsISS, -1.0);
  for (int h = 0; h < 24; ++h) EXPECT_EQ(m->run.meteo.SHADEHH(h, 1), 0.5);
  EXPECT_EQ(m->run.meteo.SHADEHH(0, 2), meteoValue(0, 2, 0));
}

// A file that ends inside the meteorology ends the run with diagnostic 24 from INPUT itself,
// after the sediment-option line of the earlier records has gone to the console.
TEST(Input, FileEndingInsideTheMeteorologyGivesEndOfFile) {
  const ModelText text = modelText();
  const std::string whole = text.text();
  const std::string lastLine = text.lines.back();
  const std::size_t cuts[] = {
      text.firstMeteoLine,                     // no meteorology at all
      text.firstMeteoLine + 7,                 // inside the dew-point block
      text.lines.size() - 1,                   // the last cloud-cover line missing
  };
  std::vector<std::string> files;
  for (std::size_t n : cuts) files.push_back(text.firstLines(n));
  files.push_back(whole.substr(0, whole.size() - lastLine.size() - 1) + lastLine.substr(0, 20));  // half a line
  for (const std::string& file : files) {
    Model m(file);
    const auto diagnostic = diagnosticOf(m);
    ASSERT_TRUE(diagnostic) << file.size();
    EXPECT_EQ(diagnostic->number(), kEndOfFile);
    EXPECT_EQ(diagnostic->fileName(), "model.inp");
    EXPECT_EQ(m.console.str(), std::string(kSedimentOptionOff) + "\n \n");
    ASSERT_FALSE(m.run.trace.active().empty());
    EXPECT_STREQ(m.run.trace.active().back(), "INPUT");
    EXPECT_EQ(m.run.counts.nHw, 2);
  }
}

// A value that cannot be read as its type ends the run with diagnostic 64 naming the file, the
// line and the value.
TEST(Input, ValueOfTheWrongTypeGivesDiagnostic64) {
  struct Case {
    std::function<std::size_t(const ModelText&)> line;
    std::string from, to;  // the change made to that line
    std::string value;     // the value reported
    const char* routine;   // innermost active routine
  };
  const Case cases[] = {
      {[](const ModelText& t) { return t.countsLine; }, "3 2 5", "3 two 5", "two", "INPUT"},
      {[](const ModelText& t) { return t.countsLine; }, "3 2 5", "3 2.5 5", "2.5", "INPUT"},
      {[](const ModelText& t) { return t.firstReachLine + 2; }, "45 30 0 122", "45 30 0 W122", "W122", "REACH_"},
      {[](const ModelText& t) { return t.firstReachLine + 1; }, "'Reach 2' 6 0 1", "'Reach 2' 6 0 1.0", "1.0",
       "REACH_"},
      {[](const ModelText& t) { return t.pointCountLine; }, "1 ", "one ", "one", "INPUT"},
      {[](const ModelText& t) { return t.pointCountLine + 1; }, "20 2 0.6", "20 2 noon", "noon", "INPUT"},
      {[](const ModelText& t) { return t.reachRateLine + 1; }, "-1 23*-1", "-1 22*-1 none", "none", "RCHRATESIN"},
      {[](const ModelText& t) { return t.daylightLine; }, "1 ", "1.5 ", "1.5", "INPUT"},
      {[](const ModelText& t) { return t.downstreamSwitchLine; }, "F", "X", "X", "INPUT"},
      {[](const ModelText& t) { return t.firstHeadwaterLine; }, "'Headwater 1' 2", "'Headwater 1' '2'", "2",
       "HEADWATER_"},
      {[](const ModelText& t) { return t.firstHeadwaterLine + 17 + 2; }, "2030 ", "warm ", "warm", "HEADWATER_"},
      {[](const ModelText& t) { return t.firstMeteoLine + 4; }, "11064 ", "calm ", "calm", "INPUT"},
  };
  for (const Case& c : cases) {
    ModelText text = modelText();
    const std::size_t line = c.line(text);
    replaceFirst(text.lines[line], c.from, c.to);
    Model m(text.text());
    const auto diagnostic = diagnosticOf(m);
    ASSERT_TRUE(diagnostic) << c.to;
    EXPECT_EQ(diagnostic->number(), kUnreadableValue) << c.to;
    EXPECT_EQ(diagnostic->fileName(), "model.inp") << c.to;
    EXPECT_EQ(diagnostic->line(), static_cast<long>(line) + 1) << c.to;
    EXPECT_EQ(diagnostic->value(), c.value) << c.to;
    EXPECT_EQ(diagnostic->message(), "error 64: " + std::string(diagnosticText(kUnreadableValue)) +
                                         ", file 'model.inp', line " + std::to_string(line + 1) + ", value '" +
                                         c.value + "'")
        << c.to;
    ASSERT_FALSE(m.run.trace.active().empty()) << c.to;
    EXPECT_STREQ(m.run.trace.active().back(), c.routine) << c.to;
  }
}

// The temporary source tables of a huge count cannot be allocated: the file need not go on.
TEST(Input, SourceTablesThatCannotBeAllocatedStop) {
  for (const bool point : {true, false}) {
    ModelSpec layout;
    layout.nPoint = 0;
    layout.nDiffuse = 0;
    ModelText text = modelText(layout);
    const std::size_t line = point ? text.pointCountLine : text.diffuseCountLine;
    text.lines[line] = "32767";
    Model m(text.firstLines(line + 1));
    EXPECT_ALLOCATION_STOP(m.input(), kSourceTablesStop);
  }
}

// The start-up on generated models: branches, source placement, flows adding up to the outlet,
// sunrise before sunset.
TEST(SetUp, GeneratedModelStartsUp) {
  const int sources[][2] = {{1, 1}, {0, 0}, {2, 3}};
  for (const auto& [nPoint, nDiffuse] : sources) {
    ModelSpec layout;
    layout.nPoint = nPoint;
    layout.nDiffuse = nDiffuse;
    layout.downstreamSwitch = nPoint == 0 ? "T" : "F";
    Model m(modelText(layout).text());
    m.setUp();
    const varnok::Run& run = m.run;
    ASSERT_EQ(run.TRIB.upper(), 2);
    EXPECT_EQ(run.TRIB(1).first, 1);
    EXPECT_EQ(run.TRIB(1).last, 5);
    EXPECT_EQ(run.TRIB(1).count, 4);
    EXPECT_EQ(run.TRIB(2).first, 3);
    EXPECT_EQ(run.TRIB(2).last, 3);
    EXPECT_EQ(run.TOPO(4).up, 2);
    EXPECT_TRUE(run.TOPO(4).receivesTributary);
    // Each diffuse source covers km 18 to 12: half in element 1, half in element 2.
    EXPECT_NEAR(run.ELM(1).inflow, nDiffuse * fixture::kDiffuseFlow / 2, 1e-12);
    EXPECT_NEAR(run.ELM(2).inflow, nPoint * fixture::kPointFlow + nDiffuse * fixture::kDiffuseFlow / 2, 1e-12);
    for (int i = 1; i <= nPoint; ++i) EXPECT_EQ(run.sources.POINT(i).element, 2);
    EXPECT_NEAR(run.ELM(3).flow, 0.5, 1e-12);
    EXPECT_NEAR(run.ELM(5).flow, 2.5 + nPoint * fixture::kPointFlow + nDiffuse * fixture::kDiffuseFlow, 1e-12);
    for (int e = 1; e <= 5; ++e) {
      EXPECT_GT(run.ELM(e).depth, 0.0) << e;
      EXPECT_LT(run.siteSolar.SUNRS(e), run.siteSolar.SUNSS(e)) << e;
    }
  }
}

TEST(SetUp, ExampleModelStartsUp) {
  std::ifstream in(VARNOK_EXAMPLES_DIR "/clearwater.inp", std::ios::binary);
  ASSERT_TRUE(in);
  std::ostringstream text;
  text << in.rdbuf();
  Model m(text.str());
  m.setUp();
  const varnok::Run& run = m.run;
  const int16 nElem = run.counts.nElem;
  EXPECT_EQ(nElem, 15);
  EXPECT_EQ(run.counts.nReach, 4);
  ASSERT_EQ(run.TRIB.upper(), 2);
  EXPECT_EQ(run.TRIB(1).first, 1);
  EXPECT_EQ(run.TRIB(1).last, nElem);
  EXPECT_EQ(run.TRIB(2).first, 5);
  EXPECT_EQ(run.TRIB(2).last, 7);
  EXPECT_EQ(run.TRIB(1).count + run.TRIB(2).count, nElem);
  EXPECT_EQ(m.console.str(), std::string(kSedimentOptionOn) + "\n \n");

  // The outlet carries both headwaters and every source inflow less every abstraction.
  double sum = run.HW(1).flow + run.HW(2).flow;
  for (int e = 1; e <= nElem; ++e) sum += run.ELM(e).inflow - run.ELM(e).abstraction;
  EXPECT_NEAR(run.ELM(nElem).flow, sum, 1e-12);
  EXPECT_NEAR(run.ELM(nElem).flow, 2.5 + 0.6 + 0.25 + 0.15, 1e-12);
  for (int e = 1; e <= nElem; ++e) {
    EXPECT_GT(run.ELM(e).flow, 0.0) << e;
    EXPECT_GT(run.ELM(e).volume, 0.0) << e;
    EXPECT_GT(run.siteSolar.SUNRS(e), 3.0) << e;
    EXPECT_LT(run.siteSolar.SUNRS(e), run.siteSolar.SUNSS(e)) << e;
    EXPECT_LT(run.siteSolar.SUNSS(e), 22.0) << e;
  }
}

}  // namespace
}  // namespace varnok
