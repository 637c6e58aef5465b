/*
 * Checks how tables of point and diffuse sources become source records, how those records add flow
 * to the elements of a small branched network, and what mixed load each element gets at a given
 * time. SourcedNetwork owns all the state of one test: a test fills the tables, build() turns them
 * into records, place() spreads the records over the elements, and loadAt() evaluates the daily
 * cycles and mixes them. The steps depend on each other in that order, so a table value set after
 * build() has no effect. Bad locations are expected to end in a stop, which is caught and compared
 * by its log line and its stop text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "modules/mdlSrcIn.hpp"
#include "network_fixture.hpp"
#include "phsolve.hpp"
#include "runtime/diagnostics.hpp"

namespace varnok {
namespace {

using fixture::makeNetwork;
using fixture::mainstemWithOneTributary;
using fixture::Network;

// One row of the point source tables. The two flow values are kept apart because a first value
// above zero overrides the second and is stored as a negative flow.
struct PointInput {
  int16 branch;
  double x;
  double abstraction;  // first flow value of the input
  double flow;         // second flow value
};

// One row of the diffuse source tables. Locations count down towards the downstream end, so a
// valid source has xUp greater than xDown.
struct DiffuseInput {
  int16 branch;
  double xUp, xDown;
  double abstraction, flow;
  double temperature;
};

// A network with its topology and the input tables of its sources; every constituent and
// cycle value not set by a test is 0.
struct SourcedNetwork {
  // The members follow the data: topology and element flows, input tables, source records with the
  // diffuse sums, and the mixed loads per element.
  Network net;
  SourceInputTables tables;
  SourceData sources;
  SourceLoads loads;

  // Sources are numbered from 1 in the order of the lists, and that number is the row a test uses
  // to set further values. Tables are allocated just for the kinds of source that occur, so rows
  // of an absent kind must not be touched.
  SourcedNetwork(Network network, std::initializer_list<PointInput> points,
                 std::initializer_list<DiffuseInput> diffuse = {})
      : net(std::move(network)) {
    net.build();
    net.counts.nPoint = static_cast<int16>(points.size());
    net.counts.nDiffuse = static_cast<int16>(diffuse.size());
    if (net.counts.nPoint > 0) allocatePointTables(tables, net.counts.nPoint);
    if (net.counts.nDiffuse > 0) allocateDiffuseTables(tables, net.counts.nDiffuse);
    int16 i = 1;
    for (const PointInput& p : points) {
      tables.PTNAME(i) = Text30("outfall " + std::to_string(i));
      tables.PTHWID(i) = p.branch;
      tables.XPTT(i) = p.x;
      tables.QPTTA(i) = p.abstraction;
      tables.QPTT(i) = p.flow;
      ++i;
    }
    i = 1;
    for (const DiffuseInput& d : diffuse) {
      tables.DIFFNAME(i) = Text30("runoff " + std::to_string(i));
      tables.DIFFHWID(i) = d.branch;
      tables.XDUP(i) = d.xUp;
      tables.XDDN(i) = d.xDown;
      tables.QDIFA(i) = d.abstraction;
      tables.QDIF(i) = d.flow;
      tables.TEDIF(i) = d.temperature;
      ++i;
    }
  }

  // Call this after the last change to the tables, since placement and loads read the records and
  // not the tables.
  void build() { SOURCE_(tables, sources, net.counts); }
  // Both calls add to the inflow and abstraction of the elements, so a second place() counts the
  // flows twice.
  void place() {
    ALLOCATEPOINTFLOW(net.ELM, net.TOPO, net.TRIB, sources, net.counts);
    ALLOCATEDIFFFLOW(net.ELM, net.TOPO, net.TRIB, sources, net.counts);
  }
  void buildAndPlace() {
    build();
    place();
  }
  // Needs placed sources. The result refers into loads, so a later call overwrites what an earlier
  // reference shows; read the values before asking for another time.
  const QualityRecord& loadAt(double t, int16 element) {
    if (loads.LOAD.empty()) sizeSourceLoads(loads, net.counts);
    SOURCESCALC(t, net.ELM, sources, net.counts, loads);
    return loads.LOAD(element);
  }
};

using fixture::Stop;

// Building runs inside the guarded call too, so a stop raised there would be caught and compared
// like one from placement.
Stop placeExpectingStop(SourcedNetwork& s) {
  return fixture::stopOf([&] { s.buildAndPlace(); });
}

// ---- Source records

TEST(SourceRecords, FirstFlowValueAboveZeroIsAnAbstraction) {
  struct Case {
    double first, second, flow;
  } cases[] = {{2, 5, -2}, {-1, 5, 5}, {0, 5, 5}, {0, -3, -3}, {1e-9, 5, -1e-9}};
  // With {2, 5} the 2 wins and gives -2, while the 5 is dropped. A first value of 0 or -1 leaves
  // the second as it stands, even when that is negative, as in {0, -3}.
  for (const Case& c : cases) {
    SourcedNetwork s(mainstemWithOneTributary(), {{1, 5, c.first, c.second}}, {{1, 9, 5, c.first, c.second, 10}});
    s.build();
    EXPECT_EQ(s.sources.POINT(1).flow, c.flow) << c.first << " " << c.second;
    EXPECT_EQ(s.sources.DIFFU(1).flow, c.flow) << c.first << " " << c.second;
  }
}

TEST(SourceRecords, PointSourceCopiesItsValuesAsTheyStand) {
  // The values go into row 2 while row 1 keeps its zeros, so a mix-up of rows shows. Scaling by k
  // does the same for a mix-up of constituents.
  SourcedNetwork s(mainstemWithOneTributary(), {{1, 5, 0, 1}, {2, 3, 0, 2}});
  for (int k = 1; k <= 14; ++k) {
    s.tables.CPTTMEAN(2, k) = 10.0 * k;
    s.tables.CPTTAMP(2, k) = k;
    s.tables.CPTTMAXTIME(2, k) = 0.01 * k;
  }
  s.tables.TEPTTMEAN(2) = 20;
  s.tables.TEPTTAMP(2) = 3;
  s.tables.TEPTTMAXTIME(2) = 0.6;
  s.tables.PHPTTMEAN(2) = 7.5;
  s.tables.PHPTTAMP(2) = 0.2;
  s.tables.PHPTTMAXTIME(2) = 0.4;
  s.build();
  const PointSource& p = s.sources.POINT(2);
  EXPECT_EQ(p.name.trimmed(), "outfall 2");
  EXPECT_EQ(p.branch, 2);
  EXPECT_EQ(p.x, 3.0);
  EXPECT_EQ(p.flow, 2.0);
  EXPECT_EQ(p.tempMean, 20.0);
  EXPECT_EQ(p.tempAmplitude, 3.0);
  EXPECT_EQ(p.tempMaxTime, 0.6);
  for (int k = 1; k <= 14; ++k) {
    EXPECT_EQ(p.CMEAN[k], 10.0 * k);
    EXPECT_EQ(p.CAMP[k], k);
    EXPECT_EQ(p.CMAXTIME[k], 0.01 * k);
  }
  EXPECT_EQ(p.phMean, 7.5);
  EXPECT_EQ(p.phAmplitude, 0.2);
  EXPECT_EQ(p.phMaxTime, 0.4);
  // Elements are numbered from 1, so 0 marks a source that has not been placed yet.
  EXPECT_EQ(p.element, 0);
  // No default alkalinity for a point source record: its cycles are evaluated in time.
  EXPECT_EQ(s.sources.POINT(1).CMEAN[14], 0.0);
}

TEST(SourceRecords, DiffuseSourceGetsDefaultAlkalinityAndPhAndItsInorganicCarbon) {
  SourcedNetwork s(mainstemWithOneTributary(), {}, {{1, 9, 5, 0, 1, 15}, {2, 5, 1, 0, 1, 12}});
  s.tables.CDIF(1, 1) = 300;  // conductivity, alkalinity and pH left 0
  s.tables.CDIF(2, 1) = 250;
  s.tables.CDIF(2, 3) = 8;
  s.tables.CDIF(2, 14) = 80;
  s.tables.PHIND(2) = 7.8;
  s.build();
  const DiffuseSource& d1 = s.sources.DIFFU(1);
  EXPECT_EQ(d1.name.trimmed(), "runoff 1");
  EXPECT_EQ(d1.C[14], 100.0);
  EXPECT_EQ(d1.pH, 7.0);
  // The inorganic carbon is derived after the defaults are in: pH 7 and alkalinity 100 enter here,
  // not the zeros of the table.
  EXPECT_EQ(d1.C[15], CT(7.0, 100.0, 15.0, 300.0));
  const DiffuseSource& d2 = s.sources.DIFFU(2);
  EXPECT_EQ(d2.branch, 2);
  EXPECT_EQ(d2.xUp, 5.0);
  EXPECT_EQ(d2.xDown, 1.0);
  EXPECT_EQ(d2.temperature, 12.0);
  EXPECT_EQ(d2.C[3], 8.0);
  EXPECT_EQ(d2.C[14], 80.0);
  EXPECT_EQ(d2.pH, 7.8);
  EXPECT_EQ(d2.C[15], CT(7.8, 80.0, 12.0, 250.0));
}

TEST(SourceRecords, WithoutSourcesTheSumsAreZeroAndNoInflowChanges) {
  SourcedNetwork s(mainstemWithOneTributary(), {});
  // Wrong in both size and content, so the run has to resize the sums to the 8 elements and clear
  // them even when there is no source to spread.
  s.sources.DIFFHEAT.resize(1, 3, 9.0);  // left from an earlier build
  s.buildAndPlace();
  EXPECT_TRUE(s.sources.POINT.empty());
  EXPECT_TRUE(s.sources.DIFFU.empty());
  ASSERT_EQ(s.sources.DIFFHEAT.size(), 8u);
  for (int16 e = 1; e <= 8; ++e) {
    EXPECT_EQ(s.sources.DIFFHEAT(e), 0.0);
    for (int k = 1; k <= 16; ++k) EXPECT_EQ(s.sources.DIFFLOAD(k, e), 0.0);
    EXPECT_EQ(s.net.ELM(e).inflow, 0.0);
    EXPECT_EQ(s.net.ELM(e).abstraction, 0.0);
  }
}

// ---- Placement

TEST(PointPlacement, SourceGoesToTheElementOfItsBranchHoldingItsLocation) {
  // Mainstem elements 1-3 (10/8/6/4 km) and 6-8 (4 to 0); tributary 4-5 (6/3/0 km).
  struct Case {
    int16 branch;
    double x;
    int16 element;
  } cases[] = {
      {1, 10, 1}, {1, 9, 1}, {1, 8, 2},  {1, 5, 3},  {1, 4, 6},  // the junction boundary skips the tributary
      {1, 1, 8},  {1, 0, 8}, {2, 6, 4},  {2, 3, 5},  {2, 0, 5},  {2, 4.5, 4},
  };
  // A location on a boundary belongs to the element below it: km 8 ends element 1 and starts
  // element 2, and goes to 2. At km 0 nothing lies below, so the last element of the branch takes
  // it.
  for (const Case& c : cases) {
    SourcedNetwork s(mainstemWithOneTributary(), {{c.branch, c.x, 0, 1.5}});
    s.buildAndPlace();
    EXPECT_EQ(s.sources.POINT(1).element, c.element) << c.branch << " " << c.x;
    for (int16 e = 1; e <= 8; ++e)
      EXPECT_EQ(s.net.ELM(e).inflow, e == c.element ? 1.5 : 0.0) << c.branch << " " << c.x << " " << e;
  }
}

TEST(PointPlacement, FlowsAndAbstractionsAddUpPerElement) {
  // Three sources share element 1. The third has an abstraction of 2, so its 5 is ignored and the
  // inflow is 1.0 + 1.5 + 0.25 = 2.75. The fourth ends up with a flow of 0.
  SourcedNetwork s(mainstemWithOneTributary(), {{1, 9, 0, 1.5}, {1, 8.5, 0, 0.25}, {1, 9.5, 2, 5}, {2, 1, -1, 0}});
  s.net.ELM(1).inflow = 1.0;  // placement adds, it never resets
  s.buildAndPlace();
  EXPECT_EQ(s.net.ELM(1).inflow, 2.75);
  EXPECT_EQ(s.net.ELM(1).abstraction, 2.0);
  // A source without flow is still given its element.
  EXPECT_EQ(s.sources.POINT(4).element, 5);
  EXPECT_EQ(s.net.ELM(5).inflow, 0.0);
  EXPECT_EQ(s.net.ELM(5).abstraction, 0.0);
}

TEST(PointPlacement, SourceOutsideItsBranchStops) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const char* range = " Point source #      2 location out of range of its tributary.";
  const char* rangeStop = "Point source location out of range of its tributary.";
  struct Case {
    int16 branch;
    double x;
    const char* logLine;
    const char* stopText;
  } cases[] = {
      {1, 10.5, range, rangeStop},
      {1, -0.1, range, rangeStop},
      {2, 7, range, rangeStop},
      {1, nan, range, rangeStop},
      {0, 5, " Point source #      2 branch out of range.", "Point source #      2 branch out of range."},
      {3, 5, " Point source #      2 branch out of range.", "Point source #      2 branch out of range."},
  };
  // The first source is valid and the second is at fault, so the number 2 in the messages proves
  // that the failing source is the one reported. A location that is not a number must fail the
  // range check too, although every ordered comparison with it is false.
  for (const Case& c : cases) {
    SourcedNetwork s(mainstemWithOneTributary(), {{1, 5, 0, 1}, {c.branch, c.x, 0, 1}});
    const Stop stop = placeExpectingStop(s);
    EXPECT_EQ(stop.logLine, c.logLine) << c.branch << " " << c.x;
    EXPECT_EQ(stop.stopText, c.stopText) << c.branch << " " << c.x;
  }
}

TEST(DiffusePlacement, FlowIsSpreadInProportionToTheOverlap) {
  // Elements 12-9, 9-6 and 6-3 km; 3 m3/s over km 10 to 4.
  SourcedNetwork s(makeNetwork({{12, 3, 3}}, {1}), {}, {{1, 10, 4, 0, 3, 18}});
  // Concentration k for constituent k makes each expected load simply Q times k.
  for (int k = 1; k <= 14; ++k) s.tables.CDIF(1, k) = k;
  s.tables.PHIND(1) = 7.5;
  s.buildAndPlace();
  // The source is 6 km long and overlaps the elements by 1, 3 and 2 km, so they get 3 * 1/6, 3 *
  // 3/6 and 3 * 2/6.
  const double expected[] = {0.5, 1.5, 1.0};
  const double cT = s.sources.DIFFU(1).C[15];
  for (int16 e = 1; e <= 3; ++e) {
    const double Q = expected[e - 1];
    EXPECT_DOUBLE_EQ(s.net.ELM(e).inflow, Q) << e;
    EXPECT_EQ(s.net.ELM(e).abstraction, 0.0);
    // The sums hold flow times value. They are not yet divided by the inflow of the element, which
    // happens when the loads are mixed.
    EXPECT_DOUBLE_EQ(s.sources.DIFFHEAT(e), Q * 18.0) << e;
    for (int k = 1; k <= 14; ++k) EXPECT_DOUBLE_EQ(s.sources.DIFFLOAD(k, e), Q * k) << e << " " << k;
    EXPECT_DOUBLE_EQ(s.sources.DIFFLOAD(15, e), Q * cT) << e;
    EXPECT_EQ(s.sources.DIFFLOAD(16, e), 0.0);
  }
}

TEST(DiffusePlacement, SpreadingFollowsTheBranchAcrossAJunction) {
  // 5 m3/s over km 7 to 2 of the mainstem: elements 2 (1 km), 3 (2 km), 6 (4/3 km), 7 (2/3 km).
  SourcedNetwork s(mainstemWithOneTributary(), {}, {{1, 7, 2, 0, 5, 10}, {2, 2, 1, 0, 0.5, 10}});
  s.buildAndPlace();
  // The first source brings 1 m3/s per km, so its shares equal the overlap lengths. Elements 4 and
  // 5 lie between 3 and 6 in number but belong to the tributary, and get water from the second
  // source alone.
  const double expected[] = {0, 1, 2, 0, 0.5, 4.0 / 3.0, 2.0 / 3.0, 0};
  for (int16 e = 1; e <= 8; ++e) EXPECT_NEAR(s.net.ELM(e).inflow, expected[e - 1], 1e-12) << e;
  // A source inside one element gives it all its flow.
  EXPECT_EQ(s.sources.DIFFHEAT(5), 5.0);
}

TEST(DiffusePlacement, DiffuseAbstractionTakesWaterButNoLoad) {
  // Each source covers both tributary elements evenly. The first takes 6 and the second 3, its
  // flow of 1 being overridden, so each element loses 3 + 1.5 = 4.5, stored as a positive
  // abstraction.
  SourcedNetwork s(mainstemWithOneTributary(), {}, {{2, 6, 0, 0, -6, 10}, {2, 6, 0, 3, 1, 10}});
  s.buildAndPlace();
  EXPECT_DOUBLE_EQ(s.net.ELM(4).abstraction, 4.5);
  EXPECT_DOUBLE_EQ(s.net.ELM(5).abstraction, 4.5);
  for (int16 e = 1; e <= 8; ++e) {
    EXPECT_EQ(s.net.ELM(e).inflow, 0.0);
    EXPECT_EQ(s.sources.DIFFHEAT(e), 0.0);
    EXPECT_EQ(s.sources.DIFFLOAD(1, e), 0.0);
  }
}

TEST(DiffusePlacement, PlacingAgainClearsTheSumsButAddsToTheFlows) {
  SourcedNetwork s(mainstemWithOneTributary(), {}, {{1, 10, 8, 0, 2, 10}});
  s.buildAndPlace();
  // The heat is 2 * 10 = 20 again, but the inflow grows to 2 + 2 = 4. Whoever places again must
  // reset the element flows first.
  ALLOCATEDIFFFLOW(s.net.ELM, s.net.TOPO, s.net.TRIB, s.sources, s.net.counts);
  EXPECT_EQ(s.sources.DIFFHEAT(1), 20.0);
  EXPECT_EQ(s.net.ELM(1).inflow, 4.0);
}

TEST(DiffusePlacement, SourceOutsideItsBranchOrReversedStops) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const char* range = " diffuse source #       1 location is out of range.";
  const char* rangeStop = "Diffuse source location is out of range.";
  // The log line starts with a space that the stop text lacks, hence the + 1 in the cases below.
  const char* reversed = " diffuse source #       1 upstream location must be greater than downstream.";
  const char* branch = " diffuse source #       1 branch out of range.";
  struct Case {
    DiffuseInput source;
    const char* logLine;
    const char* stopText;
  } cases[] = {
      {{1, 10.5, 5, 0, 1, 10}, range, rangeStop},
      {{1, 5, -1, 0, 1, 10}, range, rangeStop},
      {{2, 7, 1, 0, 1, 10}, range, rangeStop},
      {{1, 5, 5, 0, 1, 10}, reversed, reversed + 1},
      {{1, 4, 5, 0, 1, 10}, reversed, reversed + 1},
      // The range check comes first: reversed and outside, or not a number, is out of range.
      {{1, 11, 12, 0, 1, 10}, range, rangeStop},
      {{1, -2, -1, 0, 1, 10}, range, rangeStop},
      {{1, kNaN, 5, 0, 1, 10}, range, rangeStop},
      {{1, 5, kNaN, 0, 1, 10}, range, rangeStop},
      {{0, 5, 4, 0, 1, 10}, branch, branch + 1},
      {{3, 5, 4, 0, 1, 10}, branch, branch + 1},
  };
  // Equal ends count as reversed, because such a source has no length to spread its flow over.
  for (const Case& c : cases) {
    SourcedNetwork s(mainstemWithOneTributary(), {}, {c.source});
    const Stop stop = placeExpectingStop(s);
    EXPECT_EQ(stop.logLine, c.logLine) << c.source.branch << " " << c.source.xUp << " " << c.source.xDown;
    EXPECT_EQ(stop.stopText, c.stopText) << c.source.branch << " " << c.source.xUp << " " << c.source.xDown;
  }
}

// ---- Loads

TEST(SourceLoads, DailyCycleUsesTheFifteenDigitConstant) {
  // The arguments are the time in days, the mean, the amplitude and the time of the maximum. At
  // the maximum the cosine is exactly 1, so the comparison can be exact.
  EXPECT_EQ(SINDAY(0.6, 20, 5, 0.6), 25.0);
  EXPECT_NEAR(SINDAY(0.1, 20, 5, 0.6), 15.0, 1e-12);
  EXPECT_NEAR(SINDAY(1.6, 20, 5, 0.6), 25.0, 1e-12);
  // A quarter day past the maximum: the constant stands 6e-15 below 2 pi.
  EXPECT_NEAR(SINDAY(0.25, 0, 1, 0), 1.6155445744325867e-15, 1e-28);
}

TEST(SourceLoads, PointTemperatureFollowsItsDailyCycle) {
  SourcedNetwork s(mainstemWithOneTributary(), {{1, 5, 0, 2}});
  s.tables.TEPTTMEAN(1) = 20;
  s.tables.TEPTTAMP(1) = 5;
  s.tables.TEPTTMAXTIME(1) = 0.6;
  s.buildAndPlace();
  // The source is the sole inflow of element 3, so mixing returns its own temperature: 20 + 5 at
  // the maximum, and 20 - 5 half a day away.
  EXPECT_EQ(s.loadAt(0.6, 3).temperature, 25.0);
  EXPECT_NEAR(s.loadAt(0.1, 3).temperature, 15.0, 1e-12);
  EXPECT_NEAR(s.loadAt(1.6, 3).temperature, 25.0, 1e-12);
}

TEST(SourceLoads, EveryConstituentFollowsItsOwnCycleAndNegativeValuesBecomeZero) {
  SourcedNetwork s(mainstemWithOneTributary(), {{1, 5, 0, 1}});
  for (int k = 1; k <= 14; ++k) {
    s.tables.CPTTMEAN(1, k) = 10.0 * k;
    s.tables.CPTTAMP(1, k) = k;
    s.tables.CPTTMAXTIME(1, k) = 0.25;
  }
  s.tables.CPTTMEAN(1, 3) = -1;  // dissolved oxygen below 0 all day
  // Even the maximum, -1 + 0.5 = -0.5, lies below zero.
  s.tables.CPTTAMP(1, 3) = 0.5;
  s.tables.TEPTTMEAN(1) = 2;
  s.tables.TEPTTAMP(1) = 5;
  s.tables.TEPTTMAXTIME(1) = 0.25;
  s.buildAndPlace();
  // The cycles peak together at this time, so constituent k stands at 10k + k = 11k.
  const QualityRecord& at = s.loadAt(0.25, 3);
  for (int k = 1; k <= 14; ++k) EXPECT_EQ(at.C[k], k == 3 ? 0.0 : 11.0 * k) << k;
  EXPECT_EQ(at.temperature, 7.0);
  // The carbon follows the cycled values of this moment: alkalinity 11 * 14 = 154, temperature 2 +
  // 5 = 7 and 11 for constituent 1. The pH is 7 because its mean was left at 0.
  EXPECT_EQ(at.C[15], CT(7.0, 154.0, 7.0, 11.0));
  EXPECT_EQ(at.C[16], 0.0);
  EXPECT_EQ(at.pH, 7.0);
  // Half a day later the temperature cycle is at -3.
  EXPECT_EQ(s.loadAt(0.75, 3).temperature, 0.0);
}

TEST(SourceLoads, AlkalinityOfZeroBecomesOneHundred) {
  // A negative alkalinity also ends at 100 and not at 0, so the default covers it as well as a
  // plain zero.
  for (double mean : {0.0, -5.0}) {
    SourcedNetwork s(mainstemWithOneTributary(), {{1, 5, 0, 1}});
    s.tables.CPTTMEAN(1, 14) = mean;
    s.tables.CPTTMEAN(1, 1) = 200;
    s.tables.TEPTTMEAN(1) = 15;
    s.buildAndPlace();
    const QualityRecord& at = s.loadAt(0.3, 3);
    EXPECT_EQ(at.C[14], 100.0) << mean;
    EXPECT_EQ(at.C[15], CT(7.0, 100.0, 15.0, 200.0)) << mean;
  }
}

TEST(SourceLoads, PhIsClippedAndAMeanOfZeroMeansNeutral) {
  struct Case {
    double mean, amplitude, t, pH;
  } cases[] = {
      {0, 3, 0.0, 7.0},        {0, 3, 0.5, 7.0},  // the mean of 0 wins over the cycle
      {15, 1, 0.0, 13.99},     {15, 1, 0.5, 13.99},
      {0.5, 1, 0.5, 0.01},     {0.5, 1, 0.0, 1.5},
      {7.2, 0, 0.3, 7.2},
      // The thresholds are single precision: 13.9899999 lies above 13.99f, 0.0099999999 above 0.01f.
      {13.9899999, 0, 0.0, 13.99}, {0.0099999999, 0, 0.0, 0.0099999999},
  };
  // The pH maximum is at time 0, so t = 0 adds the amplitude and t = 0.5 subtracts it. A mean of
  // 0.5 with amplitude 1 gives 1.5, then -0.5, which is raised to 0.01.
  for (const Case& c : cases) {
    SourcedNetwork s(mainstemWithOneTributary(), {{1, 5, 0, 1}});
    s.tables.PHPTTMEAN(1) = c.mean;
    s.tables.PHPTTAMP(1) = c.amplitude;
    s.tables.CPTTMEAN(1, 14) = 120;
    s.tables.CPTTMEAN(1, 1) = 300;
    s.tables.TEPTTMEAN(1) = 18;
    s.buildAndPlace();
    // The clipped pH is checked through the inorganic carbon computed from it.
    EXPECT_EQ(s.loadAt(c.t, 3).C[15], CT(c.pH, 120.0, 18.0, 300.0)) << c.mean << " " << c.t;
  }
}

TEST(SourceLoads, PointAndDiffuseInflowsMixByFlow) {
  // Element 7 (km 2.667 to 1.333): a point inflow of 1 m3/s at 10 C and 3 m3/s spread over it.
  const double top = 4.0 - 4.0 / 3.0;
  const double bottom = 4.0 - 8.0 / 3.0;
  // The diffuse source has the same ends as element 7, so all of its 3 m3/s stays there and the
  // total is 4.
  SourcedNetwork s(mainstemWithOneTributary(), {{1, 2, 0, 1}}, {{1, top, bottom, 0, 3, 20}});
  s.tables.TEPTTMEAN(1) = 10;
  s.tables.CPTTMEAN(1, 1) = 100;
  s.tables.CDIF(1, 1) = 200;
  s.buildAndPlace();
  ASSERT_DOUBLE_EQ(s.net.ELM(7).inflow, 4.0);
  const QualityRecord& at = s.loadAt(0.4, 7);
  // Weighted by flow: (1 * 10 + 3 * 20) / 4 = 17.5, and likewise (1 * 100 + 3 * 200) / 4 = 175.
  EXPECT_DOUBLE_EQ(at.temperature, 17.5);
  EXPECT_DOUBLE_EQ(at.C[1], 175.0);
  EXPECT_DOUBLE_EQ(at.C[14], 100.0);
  // Carbon is computed for each inflow at its own temperature and then mixed. Computing it from
  // the mixed temperature would be a different calculation, as CT need not be linear.
  const double cT = (CT(7.0, 100.0, 10.0, 100.0) + 3.0 * CT(7.0, 100.0, 20.0, 200.0)) / 4.0;
  EXPECT_DOUBLE_EQ(at.C[15], cT);
}

TEST(SourceLoads, ElementsWithoutInflowHaveZeroLoadAndAbstractionsChangeNothing) {
  // In order: an inflow and an abstraction in element 1, an abstraction in element 5, and a source
  // with zero flow in element 2.
  SourcedNetwork s(mainstemWithOneTributary(), {{1, 9, 0, 2}, {1, 9, 1.5, 0}, {2, 3, 0.5, 0}, {1, 7, 0, 0}});
  s.tables.TEPTTMEAN(1) = 12;
  // The 30 degrees would show in element 1 if an abstraction took part in the mixing.
  for (int i = 2; i <= 4; ++i) s.tables.TEPTTMEAN(i) = 30;
  s.buildAndPlace();
  // Sized here and not through loadAt(), because the records are given old values before the first
  // calculation.
  sizeSourceLoads(s.loads, s.net.counts);
  for (int16 e = 1; e <= 8; ++e) EXPECT_EQ(s.loads.LOAD(e).pH, 7.0);
  for (QualityRecord& load : s.loads.LOAD) load.C[16] = 5;  // left from an earlier call
  s.net.ELM(8).inflow = -1;  // a clipped inflow
  // The negative inflow in element 8 must be treated like none, giving a zero load and no division
  // by -1.
  SOURCESCALC(0.2, s.net.ELM, s.sources, s.net.counts, s.loads);
  EXPECT_EQ(s.loads.LOAD(1).temperature, 12.0);
  EXPECT_EQ(s.loads.LOAD(1).C[16], 5.0);  // never written where there is inflow
  for (int16 e = 2; e <= 8; ++e) {
    const QualityRecord& load = s.loads.LOAD(e);
    EXPECT_EQ(load.temperature, 0.0) << e;
    for (int k = 1; k <= 16; ++k) EXPECT_EQ(load.C[k], 0.0) << e << " " << k;
    EXPECT_EQ(load.pH, 7.0);
  }
  // Clipping the inflows is a separate step from computing the loads. It raises the -1 to 0 and
  // leaves positive inflows and the abstractions alone.
  zeroNonPositiveInflows(s.net.ELM, s.net.counts);
  EXPECT_EQ(s.net.ELM(8).inflow, 0.0);
  EXPECT_EQ(s.net.ELM(1).inflow, 2.0);
  EXPECT_EQ(s.net.ELM(5).abstraction, 0.5);
}

}  // namespace
}  // namespace varnok
