/*
 * Feeds reach lines held in memory to the reach reader and compares the resulting 1-based table
 * with the items written. One valid line serves as the base, and each test swaps only the items it
 * is about. Tests that expect success go through readReaches, while those expecting a stop or
 * diagnostic call REACH_ directly because they inspect the reader or the partly filled table
 * afterwards. The rate test runs REACH_, RCHRATESIN and REACHRATES_ in that order on one table,
 * since the rates follow the reach lines in the text and the global values can only fill gaps once
 * those are read.
 */
#include <gtest/gtest.h>


#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "allocation_failure.hpp"
#include "modules/mdlReach.hpp"
#include "modules/mdlrates.hpp"
#include "runtime/diagnostics.hpp"

namespace varnok {
namespace {

using Items = std::vector<std::pair<int, std::string>>;

// One reach line of 33 items; `changes` replaces items by their 1-based position.
std::string reachLine(const Items& changes = {}) {
  // Positions used by the tests: 2 and 3 are labels, 6 the element count, 16 the bottom width, 26
  // and 27 the coverages, 32 and 33 weir height and width. The weir items are both 0, so the
  // unchanged line passes the weir checks.
  std::array<std::string, 33> items = {
      "'Upper end'", "'Below mill'", "Mill", "12.5", "10.0", "5",    "120", "110", "40",   "30",  "36",
      "122",         "15",           "0",    "999", "8.5",  "2",    "1.5", "0.001", "0.035", "0.2", "0.4",
      "0.3",         "0.5",          "1.2",  "0.6", "0.7",  "1.1",  "0.2", "3.5",  "0.8",  "0",   "0"};
  // Positions outside 1 to 33 throw from at() instead of writing past the array; position 0 wraps
  // to a huge index and throws too.
  for (const auto& [position, value] : changes) items.at(position - 1) = value;
  std::string line;
  for (const std::string& item : items) line += item + " ";
  return line + "\n";
}

InputCounts reaches(int16 n) {
  InputCounts counts;
  counts.nReach = n;
  return counts;
}

Array1<ReachRecord> readReaches(const std::string& text, int16 n) {
  FreeFormatReader reader("model.inp", text);
  Array1<ReachRecord> RCH;
  REACH_(reader, reaches(n), RCH);
  return RCH;
}

TEST(Reach, StoresEveryItemOfTheReachLine) {
  const Array1<ReachRecord> RCH = readReaches(reachLine() + reachLine({{3, "Ford"}}), 2);
  ASSERT_EQ(RCH.lower(), 1);
  ASSERT_EQ(RCH.upper(), 3);  // the extra record after the last reach
  const ReachRecord& r = RCH(1);
  EXPECT_EQ(r.downstreamLabel.trimmed(), "Below mill");
  EXPECT_EQ(r.reachLabel.trimmed(), "Mill");
  EXPECT_EQ(r.xUp, 12.5);
  EXPECT_EQ(r.xDown, 10.0);
  EXPECT_EQ(r.nElements, 5);
  // Upper and lower ends are 12.5 and 10.0, so 2.5 * 1000 / 5 elements gives 500.
  EXPECT_EQ(r.elementLength, 500.0);
  EXPECT_EQ(r.reachId, 1);
  EXPECT_EQ(r.elevUp, 120.0);
  EXPECT_EQ(r.elevDown, 110.0);
  // Degrees, minutes and seconds are joined: 40 + 30/60 + 36/3600 = 40.51, and below 122 + 15/60 +
  // 0/3600 = 122.25.
  EXPECT_EQ(r.latitude, 40.51);
  EXPECT_EQ(r.longitude, 122.25);
  EXPECT_EQ(r.bottomWidth, 8.5);
  // The line has no item of its own for this width; item 16 fills both fields.
  EXPECT_EQ(r.weirUpstreamWidth, 8.5);
  EXPECT_EQ(r.sideSlope1, 2.0);
  EXPECT_EQ(r.sideSlope2, 1.5);
  EXPECT_EQ(r.channelSlope, 0.001);
  EXPECT_EQ(r.manningN, 0.035);
  EXPECT_EQ(r.velocityCoeff, 0.2);
  EXPECT_EQ(r.velocityExp, 0.4);
  EXPECT_EQ(r.depthCoeff, 0.3);
  EXPECT_EQ(r.depthExp, 0.5);
  EXPECT_EQ(r.prescribedDispersion, 1.2);
  EXPECT_EQ(r.bottomAlgaeCoverage, 0.6);
  EXPECT_EQ(r.sodCoverage, 0.7);
  EXPECT_EQ(r.prescribedSod, 1.1);
  EXPECT_EQ(r.prescribedCh4Flux, 0.2);
  EXPECT_EQ(r.prescribedNh4Flux, 3.5);
  EXPECT_EQ(r.prescribedSrpFlux, 0.8);
  EXPECT_EQ(r.weirHeight, 0.0);
  EXPECT_EQ(r.weirWidth, 0.0);
  // Filled later by other routines: reaeration and rates keep their defaults.
  EXPECT_EQ(r.prescribedReaeration, 0.0);
  EXPECT_EQ(r.kdeaf, kUnsetReachRate);

  EXPECT_EQ(RCH(2).reachLabel.trimmed(), "Ford");
  EXPECT_EQ(RCH(2).reachId, 2);
  EXPECT_TRUE(RCH(3).reachLabel.isBlank());
  EXPECT_EQ(RCH(3).reachId, 0);
  EXPECT_EQ(RCH(3).vsISS, kUnsetReachRate);
}

TEST(Reach, ElementCountBelowOneGivesOneElementOverTheWholeReach) {
  struct Case {
    const char* count;
    int16 nElements;
    double elementLength;
  } cases[] = {{"0", 1, 2500.0}, {"-3", 1, 2500.0}, {"1", 1, 2500.0}, {"5", 5, 500.0}, {"4", 4, 625.0}};
  for (const Case& c : cases) {
    const Array1<ReachRecord> RCH = readReaches(reachLine({{6, c.count}}), 1);
    EXPECT_EQ(RCH(1).nElements, c.nElements) << c.count;
    EXPECT_EQ(RCH(1).elementLength, c.elementLength) << c.count;
  }
}

TEST(Reach, CoverageNotAboveZeroBecomesTheMinimum) {
  struct Case {
    const char* read;
    // The minimum replaces only values that are not above zero, so 1.0e-9 stays although it is
    // smaller than 1.0e-5. NaN fails every comparison and must land on the minimum as well.
    double stored;
  } cases[] = {{"0", 1.0e-5}, {"-1", 1.0e-5}, {"1.0e-9", 1.0e-9}, {"NaN", 1.0e-5}, {"1", 1.0}};
  for (const Case& c : cases) {
    const Array1<ReachRecord> RCH = readReaches(reachLine({{26, c.read}, {27, c.read}}), 1);
    EXPECT_EQ(RCH(1).bottomAlgaeCoverage, c.stored) << c.read;
    EXPECT_EQ(RCH(1).sodCoverage, c.stored) << c.read;
  }
}

TEST(Reach, LabelsAreCutToThirtyCharacters) {
  const Array1<ReachRecord> RCH = readReaches(
      reachLine({{2, "'Below the old mill weir at Hartley bridge'"}, {3, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"}}), 1);
  // full() compares the whole stored text, so the cut must fall exactly after character 30.
  EXPECT_EQ(RCH(1).downstreamLabel.full(), "Below the old mill weir at Har");
  EXPECT_EQ(RCH(1).reachLabel.full(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
  EXPECT_EQ(RCH(1).xUp, 12.5);  // the long unquoted label did not shift the items after it
}

TEST(Reach, WeirChecksStopAtTheFaultyReach) {
  struct Case {
    const char *height, *width, *bottomWidth;
    // A height or width above zero without the other gives the first message. The upstream width
    // matters only once both are above zero, hence 2 and 3 in the last two rows.
    std::string_view message;
  } cases[] = {{"2", "0", "8.5", kWeirNeedsHeightAndWidth},
               {"0", "3", "8.5", kWeirNeedsHeightAndWidth},
               {"-1", "3", "8.5", kWeirNeedsHeightAndWidth},
               {"2", "3", "0", kWeirNeedsUpstreamWidth},
               {"2", "3", "-4", kWeirNeedsUpstreamWidth}};
  for (const Case& c : cases) {
    // The second reach is faulty; the file ends right after its line, so a stop that waited for
    // the next line would turn into an end-of-file diagnostic.
    const std::string text = reachLine() + reachLine({{32, c.height}, {33, c.width}, {16, c.bottomWidth}});
    FreeFormatReader reader("model.inp", text);
    Array1<ReachRecord> RCH;
    try {
      REACH_(reader, reaches(3), RCH);
      // Reached only when no stop was thrown; without it a missing check would pass silently.
      ADD_FAILURE() << c.height << " " << c.width << " " << c.bottomWidth;
    } catch (const FatalStop& stop) {
      EXPECT_EQ(stop.logLine(), " " + std::string(c.message));
      EXPECT_EQ(stop.stopText(), c.message);
      // The table is declared outside the try block, so the reach stored before the stop can still
      // be examined.
      EXPECT_EQ(RCH(1).reachLabel.trimmed(), "Mill");
    }
  }
}

TEST(Reach, WeirWithHeightWidthAndUpstreamWidthIsAccepted) {
  const Array1<ReachRecord> RCH = readReaches(reachLine({{32, "2"}, {33, "3"}}), 1);
  EXPECT_EQ(RCH(1).weirHeight, 2.0);
  EXPECT_EQ(RCH(1).weirWidth, 3.0);
  EXPECT_EQ(RCH(1).weirUpstreamWidth, 8.5);
}

TEST(Reach, ShortFileIsAnEndOfFileDiagnosticInsideReach) {
  FreeFormatReader reader("model.inp", reachLine());
  Array1<ReachRecord> RCH;
  try {
    REACH_(reader, reaches(2), RCH);
    ADD_FAILURE();
  } catch (const RuntimeDiagnostic& d) {
    EXPECT_EQ(d.number(), kEndOfFile);
    // The trace must still name the routine after the exception has left it. The assertion keeps
    // back() from being called on an empty list.
    ASSERT_FALSE(reader.trace().active().empty());
    EXPECT_STREQ(reader.trace().active().back(), "REACH_");
  }
}

TEST(Reach, TableThatCannotBeAllocatedStops) {
  FreeFormatReader reader("model.inp", "");
  Array1<ReachRecord> RCH;
  // With the extra record the upper bound is 32768, one more than a 16-bit count can hold. The
  // text is empty, so the stop has to come before the first read.
  EXPECT_ALLOCATION_STOP(REACH_(reader, reaches(32767), RCH), kReachAllocationStop);
  EXPECT_EQ(kReachAllocationStop, "Class_Hydraulics:reach_(). dynamic memory allocation failed!");
}

TEST(ReachRates, ReadInTheFileOrderThenUnsetOnesTakeTheGlobalRate) {
  // 24 values: prescribed reaeration, then the rates in the file's order.
  const std::string rates =
      "2.5  1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 0.25\n"
      "-1  -1 0 -99999 ,, 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 /\n";
  FreeFormatReader reader("model.inp", reachLine() + reachLine() + rates);
  Array1<ReachRecord> RCH;
  REACH_(reader, reaches(2), RCH);
  RCHRATESIN(reader, reaches(2), RCH);

  const ReachRecord& r = RCH(1);
  EXPECT_EQ(r.prescribedReaeration, 2.5);
  // Each expected value is the rate's place in the file after the reaeration, so two swapped
  // fields show up as a mismatch.
  const std::pair<double, double> fileOrder[] = {
      {r.vsISS, 1},   {r.khc, 2},    {r.kdcs, 3},   {r.kdc, 4},    {r.khn, 5},      {r.vsOrgN, 6},
      {r.kn, 7},      {r.ki, 8},     {r.vdi, 9},    {r.khp, 10},   {r.vsOrgP, 11},  {r.vsInorgP, 12},
      {r.kga, 13},    {r.krea, 14},  {r.kdea, 15},  {r.vsPhyto, 16}, {r.kgaf, 17},  {r.kreaf, 18},
      {r.kexaf, 19},  {r.kdeaf, 20}, {r.kdt, 21},   {r.vsDetritus, 22}, {r.ffast, 0.25}};
  for (std::size_t k = 0; k < std::size(fileOrder); ++k) EXPECT_EQ(fileOrder[k].first, fileOrder[k].second) << k;

  // Reach 2: -1 and -99999 read, an empty value and the slash leave the default -99999.
  EXPECT_EQ(RCH(2).prescribedReaeration, -1.0);
  EXPECT_EQ(RCH(2).vsISS, -1.0);
  EXPECT_EQ(RCH(2).khc, 0.0);
  EXPECT_EQ(RCH(2).kdcs, kUnsetReachRate);
  // The first comma ends the -99999 and the second encloses an empty value, so kdc is skipped and
  // the 5 goes to khn.
  EXPECT_EQ(RCH(2).kdc, kUnsetReachRate);
  EXPECT_EQ(RCH(2).ffast, kUnsetReachRate);

  RateParams global;
  global.vsISS = 0.5;
  global.khc = 0.7;
  global.kdcs = 0.3;
  global.kdc = 0.9;
  global.ffast = 0.4;
  REACHRATES_(global, reaches(2), RCH);
  EXPECT_EQ(RCH(2).vsISS, 0.5);  // -1 takes the global rate
  EXPECT_EQ(RCH(2).khc, 0.0);    // 0 stays
  EXPECT_EQ(RCH(2).kdcs, 0.3);
  EXPECT_EQ(RCH(2).kdc, 0.9);
  EXPECT_EQ(RCH(2).ffast, 0.4);
  EXPECT_EQ(RCH(2).prescribedReaeration, -1.0);  // not a reach rate: no reaeration prescribed
  // A rate given for the reach wins over the global 0.5.
  EXPECT_EQ(RCH(1).vsISS, 1.0);
}

}  // namespace
}  // namespace varnok
