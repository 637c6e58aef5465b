/*
 * Checks ELEMENT_, which cuts reaches into elements of equal length and gives each its ends,
 * midpoint, elevation and reach. The Network constructor turns a list of layouts into RCH and a
 * total element count and calls ELEMENT_ at once, so a test describes reaches and then reads ELM.
 * Elements are numbered downstream through the reaches in list order, and record nElem + 1 is the
 * outlet.
 */
#include <gtest/gtest.h>

#include <limits>

#include "allocation_failure.hpp"
#include "input_counts.hpp"
#include "modules/mdlelement.hpp"

namespace varnok {
namespace {

struct ReachLayout {
  double xUp, xDown;
  int16 nElements;
  double elevUp = 0.0, elevDown = 0.0;
};

// RCH as the reach builder leaves it: reaches 1..nReach and the spare record nReach+1.
struct Network {
  InputCounts counts;
  Array1<ReachRecord> RCH;
  Array1<ElementRecord> ELM;

  explicit Network(std::initializer_list<ReachLayout> reaches) {
    counts.nReach = static_cast<int16>(reaches.size());
    RCH.resize(1, counts.nReach + 1L);
    long r = 1;
    for (const ReachLayout& layout : reaches) {
      ReachRecord& reach = RCH(r);
      reach.reachId = static_cast<int16>(r);
      reach.xUp = layout.xUp;
      reach.xDown = layout.xDown;
      reach.nElements = layout.nElements;
      reach.elevUp = layout.elevUp;
      reach.elevDown = layout.elevDown;
      // Reach 1 lies at 41 and 121, reach 2 at 42 and 122, so an element that took another reach's
      // location fails the comparison.
      reach.latitude = 40.0 + static_cast<double>(r);
      reach.longitude = 120.0 + static_cast<double>(r);
      counts.nElem = static_cast<int16>(counts.nElem + layout.nElements);
      ++r;
    }
    // Needs the finished sum in nElem and a filled RCH. The elements point into RCH, which must
    // not be resized afterwards.
    ELEMENT_(counts, RCH, ELM);
  }
};

TEST(Element, CutsAReachIntoEqualElementsFromUpstream) {
  Network net({{10.0, 7.0, 3, 100.0, 94.0}});
  ASSERT_EQ(net.ELM.lower(), 1);
  ASSERT_EQ(net.ELM.upper(), 4);
  // 3 km in 3 elements gives steps of 1 km, and the fall of 6 m gives 2 m per element. Elevations
  // hold at the midpoints: 100 - 1 = 99 for the first.
  const struct {
    double xUp, xMid, xDown, elevation;
  } expected[] = {{10, 9.5, 9, 99}, {9, 8.5, 8, 97}, {8, 7.5, 7, 95}};
  for (long i = 1; i <= 3; ++i) {
    const ElementRecord& e = net.ELM(i);
    EXPECT_EQ(e.xUp, expected[i - 1].xUp) << i;
    EXPECT_EQ(e.xMid, expected[i - 1].xMid) << i;
    EXPECT_EQ(e.xDown, expected[i - 1].xDown) << i;
    EXPECT_EQ(e.elevation, expected[i - 1].elevation) << i;
    EXPECT_EQ(e.reach, &net.RCH(1)) << i;
    EXPECT_EQ(e.latitude, 41.0);
    EXPECT_EQ(e.longitude, 121.0);
  }
}

TEST(Element, OneElementReachSpansTheWholeReach) {
  Network net({{12.5, 10.0, 1, 50.0, 48.0}});
  const ElementRecord& e = net.ELM(1);
  EXPECT_EQ(e.xUp, 12.5);
  EXPECT_EQ(e.xDown, 10.0);
  EXPECT_EQ(e.xMid, 11.25);
  EXPECT_EQ(e.elevation, 49.0);
}

TEST(Element, ReachEndsAsReadWhateverTheRoundingOfTheSteps) {
  // Stepping 1.0 km down by a third of 0.3 km three times gives 0.7000000000000001.
  Network net({{1.0, 0.7, 3}, {0.7, 0.2, 7}});
  EXPECT_EQ(net.ELM(3).xDown, 0.7);
  EXPECT_EQ(net.ELM(10).xDown, 0.2);
  EXPECT_EQ(net.ELM(4).xUp, 0.7);  // the lower reach starts at its own upstream end as read
  for (long i = 2; i <= 10; ++i) {
    if (i == 4) continue;
    // Neighbours must share the very same double, since building the topology stops on a gap of
    // one rounding step.
    EXPECT_EQ(net.ELM(i).xUp, net.ELM(i - 1).xDown) << i;
  }
}

TEST(Element, ElementsBelongToTheirReachesAndTheOutletToTheLastReach) {
  Network net({{10.0, 6.0, 2, 20.0, 18.0}, {6.0, 1.5, 3, 18.0, 12.0}});
  for (long i = 1; i <= 2; ++i) EXPECT_EQ(net.ELM(i).reach, &net.RCH(1)) << i;
  for (long i = 3; i <= 5; ++i) {
    EXPECT_EQ(net.ELM(i).reach, &net.RCH(2)) << i;
    EXPECT_EQ(net.ELM(i).latitude, 42.0) << i;
  }
  // 4.5 km in 3 elements gives 1.5 km each, so the first midpoint is 6 - 0.75 = 5.25.
  EXPECT_EQ(net.ELM(3).xMid, 5.25);
  EXPECT_EQ(net.ELM(3).elevation, 17.0);

  // The outlet carries only its reach and location; it gets no hydraulics.
  const ElementRecord& outlet = net.ELM(6);
  EXPECT_EQ(outlet.reach, &net.RCH(2));
  EXPECT_EQ(outlet.xMid, 1.5);
  EXPECT_EQ(outlet.xUp, 0.0);
  EXPECT_EQ(outlet.elevation, 0.0);
  EXPECT_EQ(outlet.latitude, 0.0);
  for (long i = 1; i <= 6; ++i) EXPECT_EQ(net.ELM(i).reaerationLabel, ReaerationLabel::Internal) << i;
}

TEST(Element, FailedAllocationStops) {
  InputCounts counts;
  counts.nReach = 1;
  counts.nElem = std::numeric_limits<int16>::max();
  Array1<ReachRecord> RCH(1, 2);
  Array1<ElementRecord> ELM;
  EXPECT_ALLOCATION_STOP(ELEMENT_(counts, RCH, ELM), kElementAllocationStop);
}

}  // namespace
}  // namespace varnok
