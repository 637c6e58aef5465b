#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "modules/mdlhydraulics.hpp"
#include "runtime/diagnostics.hpp"

namespace varnok {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Figures worked out by hand in another order of operations agree to rounding.
void expectClose(double actual, double expected) { EXPECT_NEAR(actual, expected, std::fabs(expected) * 1e-13); }

// Flow (m3/s) that Manning's equation gives for a trapezoidal channel at depth H.
double manningFlow(double H, double n, double B0, double s1, double s2, double S) {
  const double A = (B0 + 0.5 * (s1 + s2) * H) * H;
  const double P = B0 + H * (std::sqrt(s1 * s1 + 1) + std::sqrt(s2 * s2 + 1));
  return A * std::pow(A / P, 2.0 / 3.0) * std::sqrt(S) / n;
}

ReachRecord manningReach(double B0, double n, double S, double length = 1000.0) {
  ReachRecord r;
  r.nElements = 1;
  r.bottomWidth = r.weirUpstreamWidth = B0;
  r.manningN = n;
  r.channelSlope = S;
  r.elementLength = length;
  r.prescribedDispersion = -1.0;
  r.prescribedReaeration = -1.0;
  r.bottomAlgaeCoverage = r.sodCoverage = 1.0;
  return r;
}

// Items 1..n of one reach, with the given flow.
Array1<ElementRecord> itemsOf(ReachRecord& r, double flow, int n = 1) {
  Array1<ElementRecord> items(1, n + 1);
  for (ElementRecord& e : items) {
    e.reach = &r;
    e.flow = flow;
  }
  return items;
}

void expectStop(const auto& call, const std::string& logLine, std::string_view stopText) {
  try {
    call();
    ADD_FAILURE() << "no stop";
  } catch (const FatalStop& stop) {
    EXPECT_EQ(stop.logLine(), logLine);
    EXPECT_EQ(stop.stopText(), stopText);
  }
}

// ---------------------------------------------------------------------------------------------
// Manning depth

TEST(DepthManning, DepthSatisfiesManningsEquation) {
  struct Case {
    double Q, n, B0, s1, s2, S, depth;
  } cases[] = {
      {5.0, 0.03, 10.0, 0.0, 0.0, 0.001, 0.6723117269482328},    // rectangular
      {2.5, 0.035, 4.0, 1.0, 2.0, 0.0005, 0.9352108033876639},  // unequal side slopes
  };
  for (const Case& c : cases) {
    const double H = DEPTHMANNING(c.Q, c.n, c.B0, c.s1, c.s2, c.S);
    EXPECT_DOUBLE_EQ(H, c.depth);
    // Iteration stops at a 0.001 % change: the equation holds to about that.
    EXPECT_NEAR(manningFlow(H, c.n, c.B0, c.s1, c.s2, c.S), c.Q, c.Q * 2e-5);
  }
}

TEST(DepthManning, ZeroFlowEndsAtDepthZero) { EXPECT_EQ(DEPTHMANNING(0.0, 0.03, 10.0, 1.0, 1.0, 0.001), 0.0); }

// Flow, width and slope at the smallest double with a huge side slope: the second pass
// underflows to depth 0, the third is the first again, and so on forever.
TEST(DepthManning, DepthThatNeverConvergesStops) {
  constexpr double kTiny = std::numeric_limits<double>::denorm_min();
  expectStop([] { DEPTHMANNING(kTiny, 1.0, kTiny, 0.0, 1.0e150, kTiny); }, " * Manning depth iteration does not converge!",
             kManningNoConvergence);
  // Extreme inputs that do converge need few passes.
  EXPECT_GT(DEPTHMANNING(kTiny, 1.0, kTiny, 0.0, 1.0e5, kTiny), 0.0);
  EXPECT_GT(DEPTHMANNING(1.0e300, 1.0, 1.0e-300, 1.0e150, 0.0, 1.0e-300), 0.0);
}

// ---------------------------------------------------------------------------------------------
// Hydraulic options

TEST(CalcHydraulics, WeirPoolIsRectangularAboveTheCrest) {
  ReachRecord r = manningReach(4.0, 0.0, 0.0, 500.0);
  r.weirHeight = 1.0;
  r.weirWidth = 3.0;
  r.bottomAlgaeCoverage = 0.5;
  r.sodCoverage = 0.25;
  Array1<ElementRecord> items = itemsOf(r, 2.0);
  CALCHYDRAULICS(1, items);
  const ElementRecord& e = items(1);
  EXPECT_DOUBLE_EQ(e.depth, 1.5100801629770533);  // (2 / 5.49)^(2/3) + 1
  EXPECT_DOUBLE_EQ(e.crossSectionArea, 6.040320651908213);
  EXPECT_DOUBLE_EQ(e.velocity, 0.33110824991851634);
  EXPECT_EQ(e.topWidth, 4.0);
  EXPECT_DOUBLE_EQ(e.hydraulicRadius, 0.8604248865338094);  // P = 2H + B0
  EXPECT_DOUBLE_EQ(e.surfaceArea, 2000.0);
  EXPECT_DOUBLE_EQ(e.bottomAlgaeArea, 1000.0);
  EXPECT_DOUBLE_EQ(e.sodArea, 500.0);
  EXPECT_DOUBLE_EQ(e.volume, 6.040320651908213 * 500.0);
  // Only the item after the computed ones is left alone.
  EXPECT_EQ(items(2).depth, 0.0);
}

TEST(CalcHydraulics, LowWeirStillUsesTheWeirFormula) {
  ReachRecord r = manningReach(4.0, 0.03, 0.001);
  r.weirHeight = 0.005;
  r.weirWidth = 3.0;
  Array1<ElementRecord> items = itemsOf(r, 2.0);
  CALCHYDRAULICS(1, items);
  EXPECT_DOUBLE_EQ(items(1).depth, 0.5100801629770533 + 0.005);
}

TEST(CalcHydraulics, RatingCurveTakesPrecedenceOverManning) {
  ReachRecord r = manningReach(0.0, 0.03, 0.001);  // no width: the perimeter is 2H alone
  r.velocityCoeff = 0.5;
  r.velocityExp = 0.4;
  r.depthCoeff = 0.3;
  r.depthExp = 0.6;
  Array1<ElementRecord> items = itemsOf(r, 2.0);
  CALCHYDRAULICS(1, items);
  const ElementRecord& e = items(1);
  EXPECT_DOUBLE_EQ(e.velocity, 0.6597539553864471);  // 0.5 * 2^0.4
  EXPECT_DOUBLE_EQ(e.depth, 0.4547149699531194);     // 0.3 * 2^0.6
  EXPECT_DOUBLE_EQ(e.crossSectionArea, 3.0314331330207964);
  EXPECT_DOUBLE_EQ(e.topWidth, 6.666666666666668);
  EXPECT_DOUBLE_EQ(e.hydraulicRadius, 3.333333333333334);
}

TEST(CalcHydraulics, ManningTrapezoid) {
  ReachRecord r = manningReach(4.0, 0.035, 0.0005, 200.0);
  r.sideSlope1 = 1.0;
  r.sideSlope2 = 2.0;
  Array1<ElementRecord> items = itemsOf(r, 2.5);
  CALCHYDRAULICS(1, items);
  const ElementRecord& e = items(1);
  const double H = 0.9352108033876639;
  EXPECT_DOUBLE_EQ(e.depth, H);
  EXPECT_DOUBLE_EQ(e.crossSectionArea, (4.0 + 1.5 * H) * H);
  EXPECT_DOUBLE_EQ(e.topWidth, 4.0 + 3.0 * H);
  EXPECT_DOUBLE_EQ(e.velocity, 2.5 / e.crossSectionArea);
  EXPECT_DOUBLE_EQ(e.hydraulicRadius, e.crossSectionArea / (4.0 + H * (std::sqrt(2.0) + std::sqrt(5.0))));
  EXPECT_DOUBLE_EQ(e.volume, e.crossSectionArea * 200.0);
}

TEST(CalcHydraulics, ZeroFlowInManningChannelGivesUndefinedVelocityWithoutStop) {
  ReachRecord r = manningReach(10.0, 0.03, 0.001);
  Array1<ElementRecord> items = itemsOf(r, 0.0);
  CALCHYDRAULICS(1, items);
  EXPECT_EQ(items(1).depth, 0.0);
  EXPECT_EQ(items(1).crossSectionArea, 0.0);
  EXPECT_TRUE(std::isnan(items(1).velocity));
}

TEST(CalcHydraulics, WeirWithoutBottomWidthStops) {
  ReachRecord r = manningReach(0.0, 0.03, 0.001);
  r.weirHeight = 1.0;
  r.weirWidth = 3.0;
  Array1<ElementRecord> items = itemsOf(r, 2.0);
  expectStop([&] { CALCHYDRAULICS(1, items); }, " Reaches with weirs must have a width entered!", kWeirNeedsWidth);
}

TEST(CalcHydraulics, ManningChannelWithMissingOrInvalidInputStops) {
  struct Case {
    double n, B0, s1, s2, S;
  } cases[] = {{0.0, 10, 0, 0, 0.001},  {0.03, 0.0, 0, 0, 0.001}, {0.03, 10, -1, 0, 0.001},
               {0.03, 10, 0, -1, 0.001}, {0.03, 10, 0, 0, 0.0},    {0.03, 10, 0, 0, kNaN},
               {kNaN, 10, 0, 0, 0.001}};
  for (const Case& c : cases) {
    ReachRecord r = manningReach(c.B0, c.n, c.S);
    r.sideSlope1 = c.s1;
    r.sideSlope2 = c.s2;
    // A weir with only a height is no weir here, nor a rating curve with one coefficient.
    r.weirHeight = 1.0;
    r.velocityCoeff = 1.0;
    Array1<ElementRecord> items = itemsOf(r, 2.0);
    expectStop([&] { CALCHYDRAULICS(1, items); }, " * Insufficient hydraulic inputs to proceed!",
               kInsufficientHydraulicInputs);
  }
}

// ---------------------------------------------------------------------------------------------
// Dispersion: E is the channel's longitudinal dispersion, En = U dx / 2 the scheme's own.

struct DispersionItem {
  ReachRecord reach;
  Array1<ElementRecord> items;
  Array1<TopoNode> topo{1, 1};
};

// One headwater-form item with velocity 0.4 m/s, depth 2 m, area 10 m2, radius 1.25 m and
// element length 100 m, so En = 20 m2/s.
void setItem(DispersionItem& d) {
  d.items = itemsOf(d.reach, 4.0);
  ElementRecord& e = d.items(1);
  e.velocity = 0.4;
  e.depth = 2.0;
  e.crossSectionArea = 10.0;
  e.hydraulicRadius = 1.25;
}

TEST(Dispersion, PhysicalVersusNumericalDispersion) {
  struct Case {
    double prescribed, slope, n, bulk, reported;
  } cases[] = {
      {50.0, 0.0, 0.0, 3.0, 3.0},   // E - En = 30 m2/s passed on and reported
      {20.0, 0.0, 0.0, 0.0, 0.0},   // E = En: nothing
      {5.0, 0.0, 0.0, 0.0, 2.0},    // En > E: nothing passed, En reported
      {0.0, 0.001, 0.03, 0.0, 2.0}, // prescribed 0 wins over the formula
      {-1.0, 0.0, 0.0, 0.0, 2.0},   // nothing to compute E from: E = 0
  };
  for (const Case& c : cases) {
    DispersionItem d;
    d.reach = manningReach(10.0, c.n, c.slope, 100.0);
    d.reach.prescribedDispersion = c.prescribed;
    setItem(d);
    CALCDISPERSIONCOEFF(1, d.items, d.topo, true);
    EXPECT_DOUBLE_EQ(d.items(1).bulkDispersion, c.bulk) << c.prescribed;
    EXPECT_DOUBLE_EQ(d.items(1).reportedDispersion, c.reported) << c.prescribed;
  }
}

TEST(Dispersion, ChannelFormulaFromSlope) {
  DispersionItem d;
  d.reach = manningReach(40.0, 0.0, 0.0001, 10.0);  // short elements: En = 2 m2/s
  setItem(d);
  CALCDISPERSIONCOEFF(1, d.items, d.topo, true);
  // E = 0.011 * 0.16 * 1600 / (2 * sqrt(9.81 * 2 * 0.0001)) = 31.788...
  const double E = 2.816 / (2.0 * std::sqrt(0.001962));
  EXPECT_NEAR(E, 31.788, 1e-3);
  expectClose(d.items(1).bulkDispersion, (E - 2.0) * 10.0 / 10.0);
  EXPECT_DOUBLE_EQ(d.items(1).reportedDispersion, d.items(1).bulkDispersion);
}

TEST(Dispersion, SlopeBackCalculatedFromManningIsStoredForTheWholeReach) {
  ReachRecord r = manningReach(40.0, 0.03, 0.0, 10.0);
  Array1<ElementRecord> items = itemsOf(r, 4.0, 2);
  for (int i = 1; i <= 2; ++i) {
    items(i).velocity = i == 1 ? 0.4 : 0.8;
    items(i).depth = 2.0;
    items(i).crossSectionArea = 10.0;
    items(i).hydraulicRadius = 1.25;
  }
  Array1<TopoNode> topo(1, 2);
  topo(1).down = 2;
  topo(2).down = 3;
  CALCDISPERSIONCOEFF(2, items, topo, false);
  // (0.03 * 0.4 / 1.25^(2/3))^2 from the first element; 2/3 in single precision.
  const double slope = std::pow(0.012 / std::pow(1.25, 0.6666666865348816), 2.0);
  EXPECT_NEAR(slope, 1.0694e-4, 1e-8);
  expectClose(r.channelSlope, slope);
  const double E2 = 0.011 * 0.64 * 1600.0 / (2.0 * std::sqrt(9.81 * 2.0 * slope));
  expectClose(items(2).bulkDispersion, (E2 - 4.0) * 10.0 / 10.0);
}

TEST(Dispersion, ElementFormAveragesTheLengthWithTheDownstreamReach) {
  ReachRecord upper = manningReach(10.0, 0.0, 0.0, 100.0);
  ReachRecord lower = manningReach(10.0, 0.0, 0.0, 300.0);
  upper.prescribedDispersion = 50.0;
  Array1<ElementRecord> items = itemsOf(upper, 4.0, 1);
  items(2).reach = &lower;
  items(1).velocity = 0.4;
  items(1).crossSectionArea = 10.0;
  Array1<TopoNode> topo(1, 1);
  topo(1).down = 2;
  CALCDISPERSIONCOEFF(1, items, topo, false);
  EXPECT_DOUBLE_EQ(items(1).bulkDispersion, 30.0 * 10.0 / 200.0);
  // The headwater form uses the item's own length.
  CALCDISPERSIONCOEFF(1, items, topo, true);
  EXPECT_DOUBLE_EQ(items(1).bulkDispersion, 30.0 * 10.0 / 100.0);
}

// ---------------------------------------------------------------------------------------------
// Reaeration

// One element with U 0.5 m/s, H 0.5 m, Q 1 m3/s, area 2 m2, top width 4 m, radius 0.4 m on a
// reach of slope 0.002, unless a case changes them.
struct ReaerationCase {
  const char* model;
  double U, H, Q;
  double rate;
  const char* label;
};

TEST(Reaeration, FormulasAndThresholds) {
  const double sp061 = singlePrecision(0.61f), sp345 = singlePrecision(3.45f), sp556 = singlePrecision(0.556f);
  const ReaerationCase cases[] = {
      {"Internal", 0.5, 0.5, 1.0, 12.053884988252562, "Owens"},         // single-precision constants
      {"Owens-Gibbs", 0.5, 0.5, 1.0, 12.0538845395473, "Owens"},        // double-precision constants
      {"Internal", 1.0, sp061, 1.0, 11.47417958337995, "Church"},        // 0.61 is not in the Owens range
      {"Internal", 1.0, sp345, 1.0, 0.635425421175006, "Church"},        // H = 3.45 U^2.5 is Churchill
      {"Internal", 1.0, std::nextafter(sp345, 9.0), 1.0, 0.6132872078735478, "O'Conn"},
      {"O'Connor-Dobbins", 0.5, 2.0, 1.0, 0.9825, "O'Conn"},
      {"Churchill", 0.5, 0.5, 1.0, 7.996732734704442, "Church"},
      {"Tsivoglou-Neal", 0.5, 0.5, 0.4246905211535287, 15.307833600000002, "Tsivoglou"},  // c = 0.054
      {"Tsivoglou-Neal", 0.5, 0.5, 0.4246905211535286, 31.182624, "Tsivoglou"},           // c = 0.11
      {"Thackston-Dawson", 0.5, 0.5, 1.0, 2.756910103710992, "Thack-Dawson"},
      {"USGS(pool-riffle)", 0.5, 0.5, sp556, 16.823489780997864, "Pool-riffle"},
      {"USGS(pool-riffle)", 0.5, 0.5, 0.5, 16.380977056702314, "Pool-riffle"},
      {"USGS(channel-control)", 0.5, 0.5, sp556, 16.057116695475873, "Channel-control"},
      {"USGS(channel-control)", 0.5, 0.5, 0.5, 12.934399199455708, "Channel-control"},
      {"User specified  ", 0.5, 0.5, 1.0, 3.9585237323186826, "User"},  // 3 U^0.8 / H^1.2
  };
  for (const ReaerationCase& c : cases) {
    ReachRecord r = manningReach(4.0, 0.03, 0.002);
    Array1<ElementRecord> elm = itemsOf(r, c.Q);
    ElementRecord& e = elm(1);
    e.velocity = c.U;
    e.depth = c.H;
    e.crossSectionArea = 2.0;
    e.topWidth = 4.0;
    e.hydraulicRadius = 0.4;
    InputCounts counts;
    counts.nElem = 1;
    CALCREAERATIONCOEFF(counts, elm, reaerationFormulaOf(Text30(c.model)), 3.0, 0.8, 1.2);
    EXPECT_DOUBLE_EQ(e.reaerationRate, c.rate) << c.model << " H " << c.H << " Q " << c.Q;
    EXPECT_EQ(reaerationLabelText(e.reaerationLabel), c.label) << c.model;
    // The downstream boundary element is not computed.
    EXPECT_EQ(elm(2).reaerationLabel, ReaerationLabel::Internal);
    EXPECT_EQ(elm(2).reaerationRate, 0.0);
  }
  // The high-flow USGS fits begin at the single-precision 0.556, just below the decimal value.
  EXPECT_LT(sp556, 0.556);
}

TEST(Reaeration, SlopeModelsStopOnAZeroSlopeUnlessTheRateIsPrescribed) {
  for (const char* model : {"Tsivoglou-Neal", "Thackston-Dawson", "USGS(pool-riffle)", "USGS(channel-control)"}) {
    ReachRecord r = manningReach(4.0, 0.03, 0.0);
    Array1<ElementRecord> elm = itemsOf(r, 1.0, 2);
    InputCounts counts;
    counts.nElem = 2;
    expectStop([&] { CALCREAERATIONCOEFF(counts, elm, reaerationFormulaOf(Text30(model)), 0.0, 0.0, 0.0); },
               std::string(" *") + model + " model requires a non-zero channel slope for segments",
               "kai requires a non-zero channel slope for segment ");
    r.prescribedReaeration = 0.0;
    CALCREAERATIONCOEFF(counts, elm, reaerationFormulaOf(Text30(model)), 0.0, 0.0, 0.0);
    for (int i = 1; i <= 2; ++i) {
      EXPECT_EQ(elm(i).reaerationRate, 0.0);
      EXPECT_EQ(elm(i).reaerationLabel, ReaerationLabel::Specified);
    }
  }
}

TEST(Reaeration, ModelsWithoutSlopeAcceptAZeroSlope) {
  ReachRecord r = manningReach(4.0, 0.03, 0.0);
  Array1<ElementRecord> elm = itemsOf(r, 1.0);
  elm(1).velocity = 0.5;
  elm(1).depth = 0.5;
  InputCounts counts;
  counts.nElem = 1;
  CALCREAERATIONCOEFF(counts, elm, ReaerationFormula::Churchill, 0.0, 0.0, 0.0);
  EXPECT_DOUBLE_EQ(elm(1).reaerationRate, 7.996732734704442);
}

// ---------------------------------------------------------------------------------------------
// Start-up driver on a small network built in code:
//   reach A, elements 1-2 (weir, no slope, Manning n) -> junction element 4
//   reach B, element 3 (rating curve, a tributary fed by headwater 2) -> junction element 4
//   reach C, elements 4-5 (Manning trapezoid, prescribed dispersion) -> outlet element 6

struct Network {
  Array1<ReachRecord> RCH{1, 3};
  Array1<ReachRecord> HWRCH{1, 2};
  Array1<ElementRecord> ELM{1, 6};
  Array1<ElementRecord> HW{1, 2};
  Array1<TopoNode> TOPO{1, 5};
  Array1<Tributary> TRIB{1, 2};
  InputCounts counts;

  Network() {
    counts.nReach = 3;
    counts.nHw = 2;
    counts.nElem = 5;
    ReachRecord& A = RCH(1);
    A = manningReach(10.0, 0.03, 0.0, 1000.0);
    A.nElements = 2;
    A.weirHeight = 1.2;
    A.weirWidth = 6.0;
    A.elevUp = 100.0;
    A.elevDown = 98.0;
    ReachRecord& B = RCH(2);
    B = manningReach(5.0, 0.0, 0.0, 500.0);
    B.velocityCoeff = 0.2;
    B.velocityExp = 0.5;
    B.depthCoeff = 0.4;
    B.depthExp = 0.5;
    B.elevUp = 99.0;
    B.elevDown = 97.8;  // below the junction: no drop
    ReachRecord& C = RCH(3);
    C = manningReach(12.0, 0.03, 0.001, 800.0);
    C.nElements = 2;
    C.sideSlope1 = C.sideSlope2 = 1.0;
    C.prescribedDispersion = 300.0;
    C.elevUp = 98.0;
    C.elevDown = 96.0;

    // Headwater 1 lies 0.5 m above reach A, but its water surface is below the weir pool.
    HWRCH(1) = manningReach(10.0, 0.03, 0.001, 1000.0);
    HWRCH(1).elevUp = HWRCH(1).elevDown = 100.5;
    HW(1).elevation = 100.5;
    HW(1).flow = 4.0;
    // Headwater 2 lies level with reach B.
    HWRCH(2) = manningReach(5.0, 0.04, 0.002, 500.0);
    HWRCH(2).prescribedDispersion = 5.0;
    HWRCH(2).elevUp = HWRCH(2).elevDown = 99.0;
    HW(2).elevation = 99.0;
    HW(2).flow = 1.0;
    HW(2).dropHeight = 7.0;
    for (int k = 1; k <= 2; ++k) HW(k).reach = &HWRCH(k);

    const int reachOf[] = {0, 1, 1, 2, 3, 3, 3};
    for (int i = 1; i <= 6; ++i) ELM(i).reach = &RCH(reachOf[i]);
    ELM(1).inflow = 0.5;
    ELM(1).abstraction = 0.1;
    ELM(3).inflow = -0.2;  // abstraction sources outweigh the inflows
    ELM(4).inflow = 0.3;

    const int16 up[] = {0, 0, 1, 0, 2, 4};
    const int16 down[] = {0, 2, 4, 4, 5, 6};
    for (int i = 1; i <= 5; ++i) {
      TOPO(i).up = up[i];
      TOPO(i).down = down[i];
    }
    TOPO(1).isHeadwaterTop = TOPO(3).isHeadwaterTop = true;
    TOPO(4).receivesTributary = true;
    TRIB(1) = {1, 5, 4};
    TRIB(2) = {3, 3, 1};
  }

  void run(const char* model = "Internal") {
    CALCHYDRULICS_DISPERSION_REARATION(counts, ELM, HW, TOPO, TRIB, reaerationFormulaOf(Text30(model)), 0.0, 0.0, 0.0);
  }
};

// A drop at the downstream end of an item, across which nothing disperses.
void expectDrop(const ElementRecord& e, double drop) {
  EXPECT_DOUBLE_EQ(e.dropHeight, drop);
  EXPECT_EQ(e.bulkDispersion, 0.0);
  EXPECT_EQ(e.reportedDispersion, 0.0);
  EXPECT_EQ(e.dispersionPerDay, 0.0);
}

TEST(SteadyHydraulics, FlowBalanceWithJunctionAndNegativeInflow) {
  Network net;
  net.run();
  const double flow[] = {0, 4.4, 4.4, 0.8, 5.5, 5.5};
  for (int i = 1; i <= 5; ++i) {
    EXPECT_DOUBLE_EQ(net.ELM(i).flow, flow[i]) << i;
    EXPECT_DOUBLE_EQ(net.ELM(i).flowPerDay, flow[i] * 86400.0) << i;
  }
  // The net outflow of the sources of element 3 is kept in its flow but not shown as inflow.
  EXPECT_EQ(net.ELM(3).inflow, 0.0);
  EXPECT_EQ(net.ELM(3).inflowPerDay, 0.0);
  EXPECT_DOUBLE_EQ(net.ELM(1).inflowPerDay, 43200.0);
  EXPECT_DOUBLE_EQ(net.ELM(1).abstractionPerDay, 8640.0);
  EXPECT_DOUBLE_EQ(net.HW(2).flowPerDay, 86400.0);
  // The headwater's flow is its own; the boundary element gets nothing.
  EXPECT_EQ(net.HW(1).flow, 4.0);
  EXPECT_EQ(net.ELM(6).depth, 0.0);
}

TEST(SteadyHydraulics, TravelTimeContinuesAlongTheMainStem) {
  Network net;
  net.run();
  EXPECT_DOUBLE_EQ(net.ELM(1).travelTime, 0.04586338811549413);
  EXPECT_DOUBLE_EQ(net.ELM(2).travelTime, 0.09172677623098827);
  EXPECT_DOUBLE_EQ(net.ELM(3).travelTime, net.ELM(3).volume / 0.8 / 86400.0);
  EXPECT_DOUBLE_EQ(net.ELM(4).travelTime, 0.1046593722010735);
}

TEST(SteadyHydraulics, WeirAtReachEndIsADropWithoutDispersion) {
  Network net;
  net.run();
  // Both weir elements: depth (4.4 / 10.98)^(2/3) + 1.2; the junction element 0.6092 m.
  EXPECT_DOUBLE_EQ(net.ELM(1).depth, 1.7435425625986252);
  EXPECT_DOUBLE_EQ(net.ELM(4).depth, 0.6092330876003029);
  expectDrop(net.ELM(2), 1.134309474998318);
  // Element 1 is not a reach end; the weir reach without slope got one from Manning's n.
  EXPECT_EQ(net.ELM(1).dropHeight, 0.0);
  EXPECT_GT(net.ELM(1).reportedDispersion, 0.0);
  EXPECT_DOUBLE_EQ(net.RCH(1).channelSlope, 4.070022504898488e-05);
  // The tributary's end lies below the junction: no drop, its reported dispersion En Ac / dx'
  // with dx' = (500 + 800) / 2 stays.
  EXPECT_EQ(net.ELM(3).dropHeight, 0.0);
  EXPECT_DOUBLE_EQ(net.ELM(3).reportedDispersion, 0.3076923076923077);
}

TEST(SteadyHydraulics, LastElementPassesDispersionOnlyToAGivenBoundary) {
  for (bool prescribed : {false, true}) {
    Network net;
    net.counts.downstreamPrescribed = prescribed;
    net.run();
    const double passed = 0.1307357523364879;  // (300 - En) Ac / 800
    EXPECT_DOUBLE_EQ(net.ELM(5).reportedDispersion, passed);
    EXPECT_DOUBLE_EQ(net.ELM(5).bulkDispersion, prescribed ? passed : 0.0);
    EXPECT_DOUBLE_EQ(net.ELM(5).dispersionPerDay, prescribed ? passed * 86400.0 : 0.0);
    EXPECT_EQ(net.ELM(5).dropHeight, 0.0);
  }
}

TEST(SteadyHydraulics, HeadwaterDrops) {
  Network net;
  net.run();
  // Headwater 1 lies above its reach: no dispersion, and a drop that is negative, so 0.
  EXPECT_DOUBLE_EQ(net.HW(1).depth, 0.5844015317494018);
  expectDrop(net.HW(1), 0.0);
  // Headwater 2 is level: drop 0, dispersion kept (prescribed 5 m2/s below En).
  EXPECT_EQ(net.HW(2).dropHeight, 0.0);
  EXPECT_GT(net.HW(2).reportedDispersion, 0.0);
  EXPECT_EQ(net.HW(2).bulkDispersion, 0.0);
}

TEST(SteadyHydraulics, ReaerationAfterDispersionSeesTheStoredSlope) {
  Network net;
  // The rating-curve tributary has neither slope nor Manning's n.
  expectStop([&] { net.run("Tsivoglou-Neal"); },
             " *Tsivoglou-Neal model requires a non-zero channel slope for segments", kSlopeModelStop);
  Network fixed;
  fixed.RCH(2).manningN = 0.02;
  fixed.run("Tsivoglou-Neal");
  EXPECT_GT(fixed.RCH(2).channelSlope, 0.0);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(fixed.ELM(i).reaerationLabel, ReaerationLabel::TsivoglouNeal) << i;
  // 0.8 m3/s is above the 15 cfs of the escape coefficient.
  EXPECT_DOUBLE_EQ(fixed.ELM(3).reaerationRate,
                   0.054 * 86400.0 * fixed.RCH(2).channelSlope * fixed.ELM(3).velocity * 3.281);
  EXPECT_EQ(fixed.ELM(6).reaerationLabel, ReaerationLabel::Internal);
}

// A single reach of two elements ending at the outlet, with no downstream boundary given.
struct OneReachCase {
  double weirHeight, elevUp, elevDown;
  double drop;  // expected; -1: the depth of the last element plus the bed rise
  bool zeroed;
};

TEST(SteadyHydraulics, LastReachComparedWithTheOutlet) {
  const OneReachCase cases[] = {
      {0.0, 100.0, 99.0, 0.25, false},   // falling bed: no drop, the preset value stays
      {0.005, 50.0, 50.0, 0.25, false},  // weir of 5 mm: weir depth but no drop
      {0.0, 90.0, 95.0, -1.0, true},     // bed rising 5 m to the outlet
      {0.5, 100.0, 99.0, 0.0, true},     // weir: drop (99 + H) - 100 < 0, floored
  };
  for (const OneReachCase& c : cases) {
    Array1<ReachRecord> RCH(1, 1);
    Array1<ReachRecord> HWRCH(1, 1);
    RCH(1) = manningReach(10.0, 0.03, 0.001, 20.0);
    RCH(1).nElements = 2;
    RCH(1).prescribedDispersion = 50.0;
    RCH(1).weirHeight = c.weirHeight;
    RCH(1).weirWidth = c.weirHeight > 0.0 ? 5.0 : 0.0;
    RCH(1).elevUp = c.elevUp;
    RCH(1).elevDown = c.elevDown;
    HWRCH(1) = manningReach(10.0, 0.03, 0.001, 20.0);
    HWRCH(1).elevUp = HWRCH(1).elevDown = c.elevUp;
    Array1<ElementRecord> ELM = itemsOf(RCH(1), 0.0, 2);
    Array1<ElementRecord> HW = itemsOf(HWRCH(1), 2.0, 1);
    HW(1).elevation = c.elevUp;
    ELM(2).dropHeight = 0.25;
    Array1<TopoNode> TOPO(1, 2);
    TOPO(1) = {false, true, 0, 2};
    TOPO(2) = {false, false, 1, 3};
    Array1<Tributary> TRIB(1, 1, Tributary{1, 2, 2});
    InputCounts counts;
    counts.nReach = 1;
    counts.nElem = 2;
    counts.downstreamPrescribed = true;
    CALCHYDRULICS_DISPERSION_REARATION(counts, ELM, HW, TOPO, TRIB, ReaerationFormula::Internal, 0.0, 0.0, 0.0);
    const ElementRecord& last = ELM(2);
    const double drop = c.drop < 0.0 ? 5.0 + last.depth : c.drop;
    EXPECT_NEAR(last.dropHeight, drop, 1e-12) << c.weirHeight << " " << c.elevUp;
    EXPECT_EQ(last.bulkDispersion == 0.0, c.zeroed) << c.weirHeight << " " << c.elevUp;
    EXPECT_EQ(last.reportedDispersion == 0.0, c.zeroed) << c.weirHeight << " " << c.elevUp;
    EXPECT_GT(ELM(1).bulkDispersion, 0.0);
  }
}

}  // namespace
}  // namespace varnok
