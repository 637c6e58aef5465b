/*
 * Checks how elements are linked and grouped into branches from the reaches and the list of
 * reaches that headwaters feed. makeNetwork takes each reach as upstream km, downstream km and
 * element count, then the fed reaches; build() fills TOPO and TRIB or stops. Elements are numbered
 * through the reaches in input order, so a tributary's numbers interrupt those of the branch it
 * enters. Tests compare the links and branch records, or both texts of the stop.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "modules/mdlelmtopology.hpp"
#include "network_fixture.hpp"
#include "runtime/diagnostics.hpp"

namespace varnok {
namespace {

using fixture::makeNetwork;
using fixture::Network;
using fixture::ReachSpan;


using fixture::Stop;

Stop buildExpectingStop(Network& net) {
  return fixture::stopOf([&] { net.build(); });
}

// Element i is compared with entry i - 1 of up and down. An up of 0 means nothing lies above, and
// the last element's down is nElem + 1. Junctions are given as element numbers, and an element not
// listed must not be flagged.
void expectLinks(const Network& net, const std::vector<int16>& up, const std::vector<int16>& down,
                 const std::vector<int16>& junctions) {
  // A wrong table size leaves this helper before up is indexed; the calling test still goes on,
  // because ASSERT returns only from the function it stands in.
  ASSERT_EQ(net.TOPO.size(), up.size());
  for (int16 i = 1; i <= net.counts.nElem; ++i) {
    const TopoNode& node = net.TOPO(i);
    EXPECT_EQ(node.up, up[i - 1]) << "element " << i;
    EXPECT_EQ(node.down, down[i - 1]) << "element " << i;
    bool junction = false;
    for (int16 k : junctions) junction = junction || k == i;
    EXPECT_EQ(node.receivesTributary, junction) << "element " << i;
  }
}

// The count covers the branch's own elements, so it is below last - first + 1 when tributary
// numbers lie between.
void expectBranch(const Tributary& trib, int16 first, int16 last, int16 count) {
  EXPECT_EQ(trib.first, first);
  EXPECT_EQ(trib.last, last);
  EXPECT_EQ(trib.count, count);
}

using fixture::mainstemWithOneTributary;

TEST(Topology, MainstemWithOneTributary) {
  Network net = mainstemWithOneTributary();
  net.build();
  // Tributary 4-5 enters element 6. The upstream link of 6 is 3, its neighbour on the mainstem;
  // the tributary shows only in the downstream link of 5 and in the junction flag.
  expectLinks(net, {0, 1, 2, 0, 4, 3, 6, 7}, {2, 3, 6, 5, 6, 7, 8, 9}, {6});
  ASSERT_EQ(net.TRIB.size(), 2u);
  expectBranch(net.TRIB(1), 1, 8, 6);
  expectBranch(net.TRIB(2), 4, 5, 2);
  for (int16 i = 1; i <= 8; ++i) EXPECT_EQ(net.TOPO(i).isHeadwaterTop, i == 1 || i == 4) << i;
}

TEST(Topology, SingleBranchEndsAtTheLastElementWhateverItsLocation) {
  // Two reaches of one branch; the branch ends 3 km above the mouth.
  Network net = makeNetwork({{12, 8, 2}, {8, 3, 3}}, {1});
  net.build();
  // Element 5 links down to 6, the outlet, although it ends at km 3 and not at 0.
  expectLinks(net, {0, 1, 2, 3, 4}, {2, 3, 4, 5, 6}, {});
  expectBranch(net.TRIB(1), 1, 5, 5);
}

TEST(Topology, TributaryOfATributaryNumberedAmongItsParentsElements) {
  // Mainstem 1-2 and 7-8; tributary 3-4 and 6, entering element 7; its own tributary 5,
  // entering element 6.
  Network net = makeNetwork({{20, 10, 2}, {8, 4, 2}, {3, 0, 1}, {4, 0, 1}, {10, 0, 2}}, {1, 2, 3});
  net.build();
  // Element 6 starts at km 4, where element 4 ended, so its upstream link skips 5. In the same way
  // 7 starts at km 10 and links back to 2.
  expectLinks(net, {0, 1, 0, 3, 0, 4, 2, 7}, {2, 7, 4, 6, 6, 7, 8, 9}, {6, 7});
  expectBranch(net.TRIB(1), 1, 8, 4);
  expectBranch(net.TRIB(2), 3, 6, 3);
  expectBranch(net.TRIB(3), 5, 5, 1);
}

TEST(Topology, EveryCheckStopsWithItsMessage) {
  // The next double above 4: locations must match exactly, with no tolerance.
  const double justAbove4 = std::nextafter(4.0, 5.0);
  struct Case {
    const char* what;
    Network net;
    // The number closing some log lines counts elements: after 3 elements in reach 1, the first of
    // reach 2 is reported as 4. The stop text carries no number.
    const char* logLine;
    const char* stopText;
  } cases[] = {
      {"headwater reach 0", makeNetwork({{10, 0, 2}}, {0}), " Illegal headwater reach ID, when call Topo_().",
       "Illegal headwater reach id, when call Topo_()!"},
      {"headwater reach beyond the last", makeNetwork({{10, 0, 2}}, {2}),
       " Illegal headwater reach ID, when call Topo_().", "Illegal headwater reach id, when call Topo_()!"},
      {"element of no length", makeNetwork({{10, 4, 3}, {4, 4, 1}}, {1}),
       " Upstream location should be always greater than its downstream Reach       4",
       "Upstream location should be always greater than its downstream!"},
      {"element running upstream", makeNetwork({{10, 12, 1}}, {1}),
       " Upstream location should be always greater than its downstream Reach       1",
       "Upstream location should be always greater than its downstream!"},
      {"gap between reaches of a branch", makeNetwork({{10, 4, 3}, {justAbove4, 0, 2}}, {1}),
       " Upstream location should equal downstream of previous reach! Reach       4",
       "Upstream location should equal downstream of previous reach!"},
      {"gap across a junction", makeNetwork({{10, 4, 3}, {6, 0, 2}, {justAbove4, 0, 3}}, {1, 2}),
       " Upstream location should equal downstream of previous reach! Reach       6",
       "Upstream location should equal downstream of previous reach!"},
      {"tributary running to the last element", makeNetwork({{10, 4, 3}, {6, 0, 2}}, {1, 2}),
       " Last reach should be a mainstem reach! Reach       6", "Last reach should be a mainstem reach!"},
      {"two tributaries entering one element", makeNetwork({{10, 4, 2}, {5, 0, 1}, {3, 0, 1}, {4, 0, 1}}, {1, 2, 3}),
       " No more than one tributary is allowed to enter the same location of mainstem. Reach       4",
       "No more than one tributary is allowed to enter the same lcoation of mainstem."},
      {"mainstem ending at 0 before the last element", makeNetwork({{10, 0, 2}, {5, 0, 1}}, {1}),
       " * Only the last mainstem element may end at location 0!",
       "Only the last mainstem element may end at location 0!"},
  };
  // Taken by non-const reference because build() changes the network, which each case owns.
  for (Case& c : cases) {
    const Stop stop = buildExpectingStop(c.net);
    EXPECT_EQ(stop.logLine, c.logLine) << c.what;
    EXPECT_EQ(stop.stopText, c.stopText) << c.what;
  }
}

TEST(Topology, HeadwatersOutOfBranchOrderStop) {
  const char* log = " * Headwaters must be listed in the order of their branches, the first feeding reach 1!";
  const char* text = "Headwaters must be listed in the order of their branches, the first feeding reach 1!";
  // The reaches of the nested tributary test, where the order {1, 2, 3} is accepted.
  const std::initializer_list<ReachSpan> nested = {{20, 10, 2}, {8, 4, 2}, {3, 0, 1}, {4, 0, 1}, {10, 0, 2}};
  struct Case {
    const char* what;
    Network net;
  } cases[] = {
      {"tributary's headwater first", makeNetwork({{10, 4, 3}, {6, 0, 2}, {4, 0, 3}}, {2, 1})},
      {"only headwater feeds a tributary", makeNetwork({{10, 4, 3}, {6, 0, 2}, {4, 0, 3}}, {2})},
      {"inner tributary listed before its parent", makeNetwork(nested, {1, 3, 2})},
      {"two headwaters feed one reach", makeNetwork({{10, 4, 3}, {6, 0, 2}, {4, 0, 3}}, {1, 2, 2})},
      {"a headwater more than branches", makeNetwork({{10, 4, 3}, {6, 0, 2}, {4, 0, 3}}, {1, 2, 1})},
  };
  for (Case& c : cases) {
    const Stop stop = buildExpectingStop(c.net);
    EXPECT_EQ(stop.logLine, log) << c.what;
    EXPECT_EQ(stop.stopText, text) << c.what;
  }
}

TEST(Topology, TopologyTablesStartZeroFilled) {
  Network net = mainstemWithOneTributary();
  // Both tables start with the wrong size and non-zero content, so anything kept from before would
  // show.
  net.TOPO.resize(1, 3, TopoNode{true, true, 7, 7});
  net.TRIB.resize(1, 1, Tributary{9, 9, 9});
  // Called alone, TOPO_ sizes the tables and sets where each branch starts; the links, last
  // elements and counts are still 0 and come from a later step of build().
  TOPO_(net.TOPO, net.TRIB, net.HWRCH, net.RCH, net.counts);
  ASSERT_EQ(net.TOPO.size(), 8u);
  for (const TopoNode& node : net.TOPO) {
    EXPECT_FALSE(node.receivesTributary);
    EXPECT_EQ(node.up, 0);
    EXPECT_EQ(node.down, 0);
  }
  expectBranch(net.TRIB(1), 1, 0, 0);
  expectBranch(net.TRIB(2), 4, 0, 0);
}

}  // namespace
}  // namespace varnok
