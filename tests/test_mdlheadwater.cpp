/*
 * Checks how headwaters are read from the input text and how their hourly values are evaluated at
 * a given time. headwaterText writes one headwater as 17 lines, and HeadwaterFixture supplies the
 * reaches, which must be filled before HEADWATER_ runs. HEADWATER_ then fills HWRCH with the
 * inflow channel, HW with an element pointing to it, and HWB with 24 hours of values.
 * InstantFixture continues from there: INSTANTEOUSHEADWATER turns HWB and a time in days into
 * TEHW, CHW and PHHW.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

#include "allocation_failure.hpp"
#include "input_counts.hpp"
#include "modules/mdlheadwater.hpp"
#include "phsolve.hpp"
#include "runtime/freeformat_reader.hpp"

namespace varnok {
namespace {

// Hourly value of line `line` (0 temperature, 1..14 constituents, 15 pH) at hour h, distinct
// for every headwater.
double hourly(int headwater, int line, int h) {
  // pH keeps a natural range because CT computes carbon from it: 7.5 to 8.65 for headwater 1 and
  // 8.0 to 9.15 for headwater 2.
  if (line == 15) return 7.0 + 0.05 * h + 0.5 * headwater;
  return 100.0 * line + h + 1000.0 * headwater;
}

// The headwater line and its 16 hourly lines; the labels end the lines with unquoted words.
std::string headwaterText(int headwater, int reachFed, const std::string& weir = "0 0", double width = 6.0) {
  std::ostringstream text;
  // The label is quoted because it contains blanks. Flow and elevation follow it, then weir height
  // and width, the rating curve, slope, Manning's n, bottom width, two side slopes and dispersion.
  text << reachFed << " 'Upper Fork " << headwater << "' 1.25 " << 300 + headwater << ' ' << weir
       << " 0.3 0.4 0.5 0.6 0.001 0.035 " << width << " 1.5 2.5 -1\n";
  for (int line = 0; line <= 15; ++line) {
    // The stream writes six significant digits by default; a test value that needs more would come
    // back changed.
    for (int h = 0; h < 24; ++h) text << hourly(headwater, line, h) << ' ';
    text << "hourly values of line " << line << '\n';
  }
  return text.str();
}

struct HeadwaterFixture {
  InputCounts counts;
  Array1<ReachRecord> RCH;
  Array1<ElementRecord> HW;
  Array1<ReachRecord> HWRCH;
  Array1<HourlyBoundary> HWB;

  // Reaches 1 (km 25 down, 500 m elements) and 2 (km 10 down, 250 m elements) and the spare
  // record 3 that the reach builder leaves unfilled.
  HeadwaterFixture() {
    counts.nReach = 2;
    RCH.resize(1, 3);
    RCH(1).xUp = 25.0;
    RCH(1).elementLength = 500.0;
    RCH(2).xUp = 10.0;
    RCH(2).elementLength = 250.0;
  }

  FreeFormatReader build(const std::string& text, int16 nHw) {
    // nHw, not the length of the text, decides how many headwaters are read; text after them is
    // left unread.
    counts.nHw = nHw;
    FreeFormatReader reader("model.inp", text);
    HEADWATER_(reader, counts, HW, HWRCH, HWB, RCH);
    return reader;
  }
};

TEST(Headwater, BuildsInflowPathPseudoElementAndHourlyValues) {
  HeadwaterFixture f;
  f.build(headwaterText(1, 1) + headwaterText(2, 2) + "not read\n", 2);
  ASSERT_EQ(f.HWRCH.upper(), 2);
  ASSERT_EQ(f.HW.upper(), 2);
  ASSERT_EQ(f.HWB.upper(), 2);

  const ReachRecord& path = f.HWRCH(2);
  EXPECT_EQ(path.reachLabel.trimmed(), "Upper Fork 2");
  EXPECT_EQ(path.reachId, 2);
  EXPECT_EQ(path.nElements, 1);
  // Taken from reach 2, which this headwater feeds, since the headwater line gives no length.
  EXPECT_EQ(path.elementLength, 250.0);
  EXPECT_EQ(path.elevUp, 302.0);
  // The line has a single elevation, used for both ends.
  EXPECT_EQ(path.elevDown, 302.0);
  EXPECT_EQ(path.weirHeight, 0.0);
  EXPECT_EQ(path.velocityCoeff, 0.3);
  EXPECT_EQ(path.velocityExp, 0.4);
  EXPECT_EQ(path.depthCoeff, 0.5);
  EXPECT_EQ(path.depthExp, 0.6);
  EXPECT_EQ(path.channelSlope, 0.001);
  EXPECT_EQ(path.manningN, 0.035);
  EXPECT_EQ(path.bottomWidth, 6.0);
  // The bottom width also serves as the width upstream of the weir.
  EXPECT_EQ(path.weirUpstreamWidth, 6.0);
  EXPECT_EQ(path.sideSlope1, 1.5);
  EXPECT_EQ(path.sideSlope2, 2.5);
  EXPECT_EQ(path.prescribedDispersion, -1.0);
  // What the headwater line does not give keeps its default.
  EXPECT_TRUE(path.downstreamLabel.isBlank());
  EXPECT_EQ(path.xUp, 0.0);
  EXPECT_EQ(path.latitude, 0.0);
  EXPECT_EQ(path.bottomAlgaeCoverage, 0.0);
  EXPECT_EQ(path.kdeaf, kUnsetReachRate);

  EXPECT_EQ(f.HW(1).xMid, 25.0);
  EXPECT_EQ(f.HWRCH(1).elementLength, 500.0);
  const ElementRecord& top = f.HW(2);
  EXPECT_EQ(top.reach, &f.HWRCH(2));
  EXPECT_EQ(top.flow, 1.25);
  EXPECT_EQ(top.elevation, 302.0);
  // The upstream end of the fed reach, km 10, is stored as the midpoint; the element's own ends
  // stay 0.
  EXPECT_EQ(top.xMid, 10.0);
  EXPECT_EQ(top.xUp, 0.0);

  for (int j = 1; j <= 2; ++j) {
    const HourlyBoundary& b = f.HWB(j);
    ASSERT_EQ(b.HR.lower(), 0);
    ASSERT_EQ(b.HR.upper(), 23);
    for (int h = 0; h < 24; ++h) {
      EXPECT_EQ(b.HR(h).temperature, hourly(j, 0, h));
      for (int k = 1; k <= 14; ++k) EXPECT_EQ(b.HR(h).c(k), hourly(j, k, h)) << k;
      EXPECT_EQ(b.HR(h).pH, hourly(j, 15, h));
      // Inorganic carbon and bottom algae have no input line. The carbon is computed later, for
      // the time asked.
      EXPECT_EQ(b.HR(h).c(kTotalInorganicC), 0.0);
      EXPECT_EQ(b.HR(h).c(kBottomAlgae), 0.0);
    }
  }
}

TEST(Headwater, ChecksStopAfterTheHeadwatersReadsAndBeforeTheNext) {
  struct Case {
    const char* what;
    int reachFed;
    // Weir height and width as written in the line. Both 0 means no weir; one without the other is
    // incomplete.
    std::string weir;
    double width;
    std::string_view log, stop;
  } cases[] = {
      {"reach without location", 2, "0 0", 6.0, kHeadwaterReachUnsetLog, kHeadwaterReachUnsetStop},
      {"spare reach record", 3, "0 0", 6.0, kHeadwaterReachUnsetLog, kHeadwaterReachUnsetStop},
      {"weir height only", 1, "0.5 0", 6.0, kHeadwaterWeirIncomplete, kHeadwaterWeirIncomplete},
      {"weir width only", 1, "0 0.5", 6.0, kHeadwaterWeirIncomplete, kHeadwaterWeirIncomplete},
      {"weir without channel width", 1, "0.5 4", 0.0, kHeadwaterWeirWidthMissing, kHeadwaterWeirWidthMissing},
  };
  for (const Case& c : cases) {
    HeadwaterFixture f;
    // An upstream location of 0 marks a reach as not yet set, which is also the state of spare
    // record 3.
    f.RCH(2).xUp = 0.0;
    FreeFormatReader reader("model.inp", headwaterText(1, c.reachFed, c.weir, c.width) + headwaterText(2, 1));
    f.counts.nHw = 2;
    try {
      HEADWATER_(reader, f.counts, f.HW, f.HWRCH, f.HWB, f.RCH);
      ADD_FAILURE() << c.what;
    } catch (const FatalStop& stop) {
      EXPECT_EQ(stop.logLine(), " " + std::string(c.log)) << c.what;
      EXPECT_EQ(stop.stopText(), c.stop) << c.what;
      // One headwater line and 16 hourly lines make 17: the faulty headwater is read to its end,
      // and the second is not begun.
      EXPECT_EQ(reader.lineNumber(), 17) << c.what;
    }
  }
  EXPECT_EQ(kHeadwaterReachUnsetLog, "reach_() should be called before headwater_()!");
}

TEST(Headwater, WeirWithBothDimensionsAndAWidthIsAccepted) {
  HeadwaterFixture f;
  f.build(headwaterText(1, 1, "0.5 4", 6.0), 1);
  EXPECT_EQ(f.HWRCH(1).weirHeight, 0.5);
  EXPECT_EQ(f.HWRCH(1).weirWidth, 4.0);
}

TEST(Headwater, ReachNumberOutsideTheReachTableIsAnIndexDiagnostic) {
  // RCH runs from 1 to 3, so these lie outside it. Number 3 is inside and leads to the stop for an
  // unset reach instead.
  for (int reachFed : {0, 4, -1}) {
    HeadwaterFixture f;
    try {
      f.build(headwaterText(1, reachFed), 1);
      ADD_FAILURE() << reachFed;
    } catch (const RuntimeDiagnostic& diagnostic) {
      EXPECT_EQ(diagnostic.number(), kIndexOutOfBounds) << reachFed;
    }
  }
}

TEST(Headwater, UnreadableHeadwaterLineNamesTheRoutine) {
  HeadwaterFixture f;
  // Declared before the reader that refers to it, so it is destroyed after it.
  RoutineTrace trace;
  FreeFormatReader reader("model.inp", "one 'Upper Fork' 1.25\n");
  reader.attachTrace(trace);
  f.counts.nHw = 1;
  EXPECT_THROW(HEADWATER_(reader, f.counts, f.HW, f.HWRCH, f.HWB, f.RCH), RuntimeDiagnostic);
  // The routine must still be listed after the exception has left it, or the message could not
  // name it.
  ASSERT_FALSE(trace.active().empty());
  EXPECT_STREQ(trace.active().back(), "HEADWATER_");
}

TEST(Headwater, HoursAreAllocatedAtTheirDefaults) {
  HourlyBoundary boundary;
  ALLOCATEHEADWATERDATA(boundary);
  ASSERT_EQ(boundary.HR.lower(), 0);
  ASSERT_EQ(boundary.HR.upper(), 23);
  for (const QualityRecord& q : boundary.HR) {
    EXPECT_EQ(q.temperature, 0.0);
    EXPECT_EQ(q.pH, 7.0);
    for (int k = 1; k <= kConstituents; ++k) EXPECT_EQ(q.c(k), 0.0);
  }
  // Zero hours is accepted and gives an empty table, not a stop.
  HourlyBoundary none;
  none.nHours = 0;
  ALLOCATEHEADWATERDATA(none);
  EXPECT_TRUE(none.HR.empty());
}

TEST(Headwater, FailedAllocationsStop) {
  HourlyBoundary boundary;
  boundary.nHours = std::numeric_limits<int16>::max();
  EXPECT_ALLOCATION_STOP(ALLOCATEHEADWATERDATA(boundary), kHeadwaterHoursAllocationStop);

  HeadwaterFixture f;
  f.counts.nHw = std::numeric_limits<int16>::max();
  // With no text to read, a read before the allocation would fail in a different way.
  FreeFormatReader reader("model.inp", "");
  EXPECT_ALLOCATION_STOP(HEADWATER_(reader, f.counts, f.HW, f.HWRCH, f.HWB, f.RCH), kHeadwaterAllocationStop);
}

// Headwater values at a time: two headwaters with the tables of headwaterText.
struct InstantFixture : HeadwaterFixture {
  Array1<double> TEHW{1, 2}, PHHW{1, 2};
  // Rows are constituents, columns are headwaters.
  Array2<double> CHW{1, 16, 1, 2};

  InstantFixture() {
    build(headwaterText(1, 1) + headwaterText(2, 2), 2);
    // Marker values, equal to 2.5 + j for headwater j, which show whether the routine touches this
    // row.
    CHW(kBottomAlgae, 1) = 3.5;
    CHW(kBottomAlgae, 2) = 4.5;
  }
  void at(double t) { INSTANTEOUSHEADWATER(counts, HWB, t, TEHW, CHW, PHHW); }
};

TEST(HeadwaterAtTime, FollowsTheHourlyRule) {
  InstantFixture f;
  // Time in days; the value expected from the hourly values of line `line`.
  const struct {
    // Whole days drop out and the fraction times 24 is the hour, so 7.5 days is hour 12. At 6.25 h
    // the temperature of headwater 1 is 1006 + 0.25 * 1 = 1006.25, and at 23.5 h it is 1023 + 0.5
    // * (1000 - 1023) = 1011.5.
    double t;
    std::function<double(int, int)> value;
  } cases[] = {
      {0.0, [](int j, int line) { return hourly(j, line, 0); }},
      {3.0, [](int j, int line) { return hourly(j, line, 0); }},
      {0.5, [](int j, int line) { return hourly(j, line, 12); }},
      {7.5, [](int j, int line) { return hourly(j, line, 12); }},
      {23.0 / 24.0, [](int j, int line) { return hourly(j, line, 23); }},
      // From hour 23 on the value runs toward hour 0 of the same table.
      {23.5 / 24.0, [](int j, int line) { return hourly(j, line, 23) + 0.5 * (hourly(j, line, 0) - hourly(j, line, 23)); }},
      {6.25 / 24.0, [](int j, int line) { return hourly(j, line, 6) + 0.25 * (hourly(j, line, 7) - hourly(j, line, 6)); }},
  };
  for (const auto& c : cases) {
    f.at(c.t);
    for (int j = 1; j <= 2; ++j) {
      EXPECT_EQ(f.TEHW(j), c.value(j, 0)) << c.t;
      for (int k = 1; k <= 14; ++k) EXPECT_EQ(f.CHW(k, j), c.value(j, k)) << c.t << " row " << k;
      EXPECT_EQ(f.PHHW(j), c.value(j, 15)) << c.t;
      // Carbon follows from the values already interpolated to this time. CT is not linear, so
      // interpolating hourly carbon would give another result.
      EXPECT_EQ(f.CHW(kTotalInorganicC, j),
                CT(f.PHHW(j), f.CHW(kAlkalinity, j), f.TEHW(j), f.CHW(kConductivity, j)))
          << c.t;
      EXPECT_EQ(f.CHW(kBottomAlgae, j), 2.5 + j);  // never written
    }
  }
}

TEST(HeadwaterAtTime, InorganicCarbonOfAReferenceWater) {
  InstantFixture f;
  // Equal values in all hours make the result independent of the time, here 0.3 * 24 = 7.2 h.
  for (int h = 0; h < 24; ++h) {
    QualityRecord& q = f.HWB(1).HR(h);
    q.temperature = 20.0;
    q.pH = 7.0;
    q.c(kAlkalinity) = 100.0;
    q.c(kConductivity) = 0.0;
  }
  f.at(0.3);
  // A fixed figure, because the test above compares only with CT itself. The tolerance is half a
  // unit of its last digit.
  EXPECT_NEAR(f.CHW(kTotalInorganicC, 1), 0.0024806, 5e-8);
}

TEST(HeadwaterAtTime, NaNInATablePassesThrough) {
  InstantFixture f;
  f.HWB(1).HR(5).temperature = std::numeric_limits<double>::quiet_NaN();
  // Half past hour 5 uses hours 5 and 6, so the NaN enters the result for headwater 1 without a
  // stop, while headwater 2 gets 2005.5.
  f.at(5.5 / 24.0);
  EXPECT_TRUE(std::isnan(f.TEHW(1)));
  EXPECT_EQ(f.TEHW(2), hourly(2, 0, 5) + 0.5);
}

}  // namespace
}  // namespace varnok
