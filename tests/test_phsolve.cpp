/*
 * Pins total inorganic carbon for one fixed water to within 5e-8.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "phsolve.hpp"

namespace varnok {
namespace {

TEST(Carbonate, TotalInorganicCarbonOfAReferenceWater) {
  EXPECT_NEAR(CT(7.0, 100.0, 20.0, 0.0), 0.0024806, 5e-8);
}

}  // namespace
}  // namespace varnok
