#include <gtest/gtest.h>

#include <limits>

#include "allocation_failure.hpp"
#include "input_counts.hpp"
#include "modules/mdlDownstream.hpp"
#include "phsolve.hpp"

namespace varnok {
namespace {

// A state's temperature and constituent tables for three elements plus the outlet column.
struct OutletFixture {
  InputCounts counts;
  HourlyBoundary boundary;
  Array2<double> TE{1, 2, 1, 4};
  Array2<double> C{1, 16, 1, 4};

  explicit OutletFixture(bool prescribed) {
    counts.nElem = 3;
    counts.downstreamPrescribed = prescribed;
    DOWNSTREAM_(counts, boundary);
    TE(1, 3) = 18.5;
    TE(2, 3) = 17.0;
    TE(2, 4) = -4.0;  // sediment temperature below the outlet: never written
    // A total inorganic carbon unrelated to the element's pH, so a copy shows itself.
    for (int k = 1; k <= 16; ++k) C(k, 3) = 10.0 * k + 0.125;
    C(kTotalInorganicC, 3) = 0.5;
  }
};

TEST(Downstream, BoundaryHoursOnlyWhenPrescribed) {
  OutletFixture given(true);
  ASSERT_EQ(given.boundary.HR.lower(), 0);
  ASSERT_EQ(given.boundary.HR.upper(), 23);
  EXPECT_EQ(given.boundary.HR(23).pH, 7.0);
  EXPECT_TRUE(OutletFixture(false).boundary.HR.empty());
}

TEST(Downstream, WithoutBoundaryTheOutletCopiesTheLastElement) {
  OutletFixture f(false);
  INSTANTEOUSDOWNSTREAMBOUNDARY(f.counts, f.boundary, 0.4, f.TE, f.C);
  EXPECT_EQ(f.TE(1, 4), 18.5);
  EXPECT_EQ(f.TE(2, 4), -4.0);
  for (int k = 1; k <= 16; ++k) EXPECT_EQ(f.C(k, 4), f.C(k, 3)) << k;
}

TEST(Downstream, PrescribedBoundaryFollowsTheHourlyRule) {
  OutletFixture f(true);
  for (int h = 0; h < 24; ++h) {
    QualityRecord& q = f.boundary.HR(h);
    q.temperature = 10.0 + h;
    for (int k = 1; k <= 14; ++k) q.c(k) = 100.0 * k + 4.0 * h;
    q.pH = 7.0 + 0.0625 * h;
  }
  // 23:15: a quarter of the way from hour 23 back to hour 0.
  INSTANTEOUSDOWNSTREAMBOUNDARY(f.counts, f.boundary, 2.0 + 23.25 / 24.0, f.TE, f.C);
  EXPECT_EQ(f.TE(1, 4), 33.0 - 0.25 * 23.0);
  for (int k = 1; k <= 14; ++k) EXPECT_EQ(f.C(k, 4), 100.0 * k + 92.0 - 23.0) << k;
  const double pH = 7.0 + 0.0625 * 23.0 * 0.75;
  EXPECT_EQ(f.C(kTotalInorganicC, 4), CT(pH, f.C(kAlkalinity, 4), f.TE(1, 4), f.C(kConductivity, 4)));
  EXPECT_EQ(f.C(kBottomAlgae, 4), 0.0);
  EXPECT_EQ(f.TE(2, 4), -4.0);
  // The last element is only read.
  EXPECT_EQ(f.C(kTotalInorganicC, 3), 0.5);
}

TEST(Downstream, FailedAllocationStops) {
  InputCounts counts;
  counts.downstreamPrescribed = true;
  HourlyBoundary boundary;
  boundary.nHours = std::numeric_limits<int16>::max();
  EXPECT_ALLOCATION_STOP(DOWNSTREAM_(counts, boundary), kDownstreamAllocationStop);
}

}  // namespace
}  // namespace varnok
