// Regression of the result files: every example model under each of the three integration methods
// is run fresh and its result file must equal, character for character, the one kept in
// tests/regression (same program, same bits). The RegressionReview cases below check the kept
// files themselves: named values read from them must agree with hand calculations from the
// model's inputs, so a kept file regenerated with a fault in those values fails here although a
// fresh run matches it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "example_models.hpp"

namespace {

using namespace varnok::testing;

const fs::path kRegressionDir = fs::path(VARNOK_EXAMPLES_DIR).parent_path() / "tests" / "regression";

// "Runge-Kutta" -> "runge-kutta", "Adaptive step" -> "adaptive-step".
std::string methodSlug(const std::string& method) {
  std::string slug;
  for (char c : method) slug += c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return slug;
}

fs::path keptFile(const std::string& model, const std::string& method) {
  return kRegressionDir / (model + "." + methodSlug(method) + ".out");
}

struct RegressionCase {
  std::string model;  // stem of the examples file
  std::string method;
};

void PrintTo(const RegressionCase& c, std::ostream* os) { *os << c.model << " under " << c.method; }

std::vector<RegressionCase> regressionCases() {
  std::vector<RegressionCase> cases;
  for (const char* model : {"clearwater", "single_reach", "network", "long_river"})
    for (const char* method : kMethods) cases.push_back({model, method});
  return cases;
}

class Regression : public ::testing::TestWithParam<RegressionCase> {};

TEST_P(Regression, AFreshRunWritesTheKeptResultFile) {
  const RegressionCase& c = GetParam();
  ASSERT_TRUE(fs::exists(keptFile(c.model, c.method))) << keptFile(c.model, c.method);
  const std::string kept = readFile(keptFile(c.model, c.method));
  const ExampleResult fresh = runExample(c.model + ".inp", c.method);
  ASSERT_TRUE(fresh.methodFound);
  ASSERT_EQ(fresh.run.status, 0) << fresh.run.err;
  ASSERT_EQ(fresh.errLog, "");
  if (fresh.result == kept) return;
  // Report the first line that differs rather than two files of megabytes.
  std::size_t at = 0;
  while (at < kept.size() && at < fresh.result.size() && kept[at] == fresh.result[at]) ++at;
  const std::size_t lineStart = kept.rfind('\n', at == 0 ? 0 : at - 1);
  const std::size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
  const auto lineOf = [&](const std::string& s) { return s.substr(from, s.find('\r', from) - from); };
  const std::size_t lineNumber = static_cast<std::size_t>(std::count(kept.begin(), kept.begin() + from, '\n')) + 1;
  ADD_FAILURE() << "the result file differs from " << keptFile(c.model, c.method) << " at line " << lineNumber
                << " (kept " << kept.size() << " bytes, fresh " << fresh.result.size() << ")\n kept:  "
                << lineOf(kept) << "\n fresh: " << lineOf(fresh.result)
                << "\nA wanted change is regenerated with tools/update_regression.sh and reviewed.";
}

std::string caseName(const ::testing::TestParamInfo<RegressionCase>& info) {
  std::string name = info.param.model + "_" + methodSlug(info.param.method);
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Examples, Regression, ::testing::ValuesIn(regressionCases()), caseName);

// ---------------------------------------------------------------------------------------------
// Reading the kept files: sections by title, rows after the dash line, fixed-width fields.

struct SectionLayout {
  const char* title;
  int nameBegin, nameWidth;    // the reach or headwater name field
  int numbersBegin, numberWidth;  // the first numeric field and the width of every numeric field
};

const SectionLayout kHydraulics{"** Hydraulics Summary **", 6, 25, 31, 12};
const SectionLayout kSources{"** Source Summary **", 14, 15, 44, 12};
const SectionLayout kTemperature{"** Temperature Summary **", 6, 25, 31, 10};
const SectionLayout kQuality{"** Water Quality Summary **", 6, 15, 21, 13};
const SectionLayout kMinQuality{"** Min Water Quality Summary **", 6, 15, 21, 13};
const SectionLayout kMaxQuality{"** Max Water Quality Summary **", 6, 15, 21, 13};
const SectionLayout kSediment{"** Sediment Flux Summary **", 6, 15, 21, 13};
const SectionLayout kDiurnal{"** Diurnal Ouput **", 0, 0, 0, 13};

std::string trimmed(const std::string& s) {
  const std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

class KeptResult {
 public:
  KeptResult(const std::string& model, const std::string& method) : name_(model + "." + methodSlug(method)) {
    const std::string text = readFile(keptFile(model, method));
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t end = text.find("\r\n", at);
      lines_.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
      at = end == std::string::npos ? text.size() : end + 2;
    }
  }

  // The rows of a section: the lines after its dash line up to the empty line of the next section.
  std::vector<std::string> rows(const SectionLayout& s) const {
    std::size_t i = 0;
    while (i < lines_.size() && lines_[i] != std::string(" ") + s.title) ++i;
    while (i < lines_.size() && lines_[i].rfind("---", 0) != 0) ++i;
    std::vector<std::string> out;
    for (++i; i < lines_.size() && lines_[i] != " "; ++i) out.push_back(lines_[i]);
    return out;
  }

  // Numeric field `column` (0 = the first after the name part) of a row.
  static double number(const SectionLayout& s, const std::string& row, int column) {
    const std::size_t begin = static_cast<std::size_t>(s.numbersBegin + column * s.numberWidth);
    return std::stod(row.substr(begin, static_cast<std::size_t>(s.numberWidth)));
  }

  // The row whose name field is `name` and whose first number is `x`; the `nth` such row (0 =
  // first; the Source Summary repeats every element once per hour).
  std::string row(const SectionLayout& s, const std::string& name, double x, int nth = 0) const {
    for (const std::string& r : rows(s)) {
      if (static_cast<int>(r.size()) < s.numbersBegin + s.numberWidth) continue;
      if (trimmed(r.substr(static_cast<std::size_t>(s.nameBegin), static_cast<std::size_t>(s.nameWidth))) != name) continue;
      if (std::abs(number(s, r, 0) - x) > 1e-6) continue;
      if (nth-- == 0) return r;
    }
    ADD_FAILURE() << name_ << ": no row '" << name << "' at " << x << " in " << s.title;
    return {};
  }

  double value(const SectionLayout& s, const std::string& name, double x, int column, int nth = 0) const {
    const std::string r = row(s, name, x, nth);
    return r.empty() ? std::nan("") : number(s, r, column);
  }

  // Row k of element e's block in the Diurnal section (nSteps + 1 rows per element).
  double diurnal(int element, int step, int column) const {
    const std::vector<std::string> r = rows(kDiurnal);
    return number(kDiurnal, r.at(static_cast<std::size_t>((element - 1) * (diurnalSteps() + 1) + step)), column);
  }
  int diurnalSteps() const {
    std::size_t i = 0;
    while (i < lines_.size() && lines_[i] != std::string(" ") + kDiurnal.title) ++i;
    return std::stoi(lines_.at(i + 3));
  }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::vector<std::string> lines_;
};

// A printed value agrees with a hand value when they differ by no more than half a unit of the
// last printed decimal (plus a little for the rounding of the hand value itself).
void expectPrinted(double printed, double hand, int decimals, const std::string& what) {
  EXPECT_NEAR(printed, hand, 0.5 * std::pow(10.0, -decimals) + 1e-9 * std::abs(hand)) << what;
}

// The drop column of a hydraulics element row, after the 35-column reaeration-formula cell.
double dropHeight(const std::string& row) { return std::stod(row.substr(186, 12)); }

// Depth of a trapezoidal Manning channel, found by bisection of Q = A R^(2/3) S^(1/2) / n: a hand
// solution of the channel equation, independent of the program's fixed-point iteration.
struct Channel {
  double depth, area, topWidth, velocity;
};
Channel manningChannel(double q, double n, double b0, double s1, double s2, double slope) {
  const auto discharge = [&](double h) {
    const double area = (b0 + 0.5 * (s1 + s2) * h) * h;
    const double perimeter = b0 + h * (std::sqrt(s1 * s1 + 1.0) + std::sqrt(s2 * s2 + 1.0));
    return area * std::pow(area / perimeter, 2.0 / 3.0) * std::sqrt(slope) / n;
  };
  double lo = 0.0, hi = 50.0;
  for (int i = 0; i < 200; ++i) (discharge(0.5 * (lo + hi)) < q ? lo : hi) = 0.5 * (lo + hi);
  const double h = 0.5 * (lo + hi);
  const double area = (b0 + 0.5 * (s1 + s2) * h) * h;
  return {h, area, b0 + (s1 + s2) * h, q / area};
}

// Point-source daily cycle: mean + amplitude cos(2 pi (t - time of maximum)), t in days.
double cycle(double t, double mean, double amplitude, double maxTime) {
  return mean + amplitude * std::cos(6.28318530717958 * (t - maxTime));
}

// An hourly boundary table interpolated linearly at time t (days), hour 23 running to hour 0.
double hourly(const std::vector<double>& table, double t) {
  const double d = (t - std::floor(t)) * 24.0;
  const int h = static_cast<int>(std::floor(d));
  return table[static_cast<std::size_t>(h)] + (d - h) * (table[static_cast<std::size_t>((h + 1) % 24)] - table[static_cast<std::size_t>(h)]);
}

// The recorded day's mean, minimum and maximum of an hourly boundary sampled every dt (days), as the
// recorder sees a headwater under a fixed step: the samples s dt, s = 0 .. 1/dt - 1, each weighted dt.
struct DayStatistics {
  double mean = 0.0, minimum = 1e300, maximum = -1e300;
};
DayStatistics sampledDay(const std::vector<double>& table, double dt) {
  DayStatistics d;
  const int steps = static_cast<int>(std::lround(1.0 / dt));
  for (int s = 0; s < steps; ++s) {
    const double v = hourly(table, s * dt);
    d.mean += v * dt;
    d.minimum = std::min(d.minimum, v);
    d.maximum = std::max(d.maximum, v);
  }
  return d;
}

// Stoichiometry of every example (record 15: gC 40, gN 7.2, gP 1, gD 100, gA 1; record 16: roc 2.69).
constexpr double kRna = 7.2, kRpa = 1.0, kRda = 100.0 / 1000.0, kRca = 40.0 / 1000.0, kRoc = 2.69;
constexpr double kRoa = kRca * kRoc;

constexpr std::array<const char*, 2> kFixedStepMethods = {"Euler", "Runge-Kutta"};

// ---------------------------------------------------------------------------------------------
// Section 1, hydraulics.

TEST(RegressionReview, SingleReachManningHydraulics) {
  // Willow Brook: Q 0.8 m3/s, n 0.04, bottom 6 m, side slopes 1.5, slope 0.002, 1 km elements.
  const Channel c = manningChannel(0.8, 0.04, 6.0, 1.5, 1.5, 0.002);
  for (const char* method : kMethods) {
    const KeptResult kept("single_reach", method);
    const std::string r = kept.row(kHydraulics, "Willow Brook", 5.0);
    expectPrinted(KeptResult::number(kHydraulics, r, 1), 0.8, 5, "Q");
    expectPrinted(KeptResult::number(kHydraulics, r, 3), c.depth, 5, "depth");        // 0.27768
    expectPrinted(KeptResult::number(kHydraulics, r, 4), c.topWidth, 5, "top width");  // 6.83305
    expectPrinted(KeptResult::number(kHydraulics, r, 5), c.area, 5, "area");           // 1.78176
    expectPrinted(KeptResult::number(kHydraulics, r, 6), c.velocity, 5, "velocity");   // 0.44899
    // Travel time of the first element: volume / flow = A * 1000 m / 0.8 / 86400 d.
    expectPrinted(KeptResult::number(kHydraulics, r, 7), c.area * 1000.0 / 0.8 / 86400.0, 5, "travel time");
    // Physical dispersion 0.011 U^2 B0^2 / (H sqrt(9.81 H S)) = 3.9 m2/s is below the numerical
    // U dx / 2 = 224 m2/s, so the reported E' is U dx/2 * A / dx = Q / 2.
    expectPrinted(KeptResult::number(kHydraulics, r, 2), 0.4, 5, "E'");
    // O'Connor-Dobbins, no wind term: 3.93 U^0.5 / H^1.5 = 17.99647 1/d.
    expectPrinted(KeptResult::number(kHydraulics, r, 9), 3.93 * std::sqrt(c.velocity) / std::pow(c.depth, 1.5), 5, "ka");
    // The last element: travel time six times the first.
    expectPrinted(kept.value(kHydraulics, "Willow Brook", 0.0, 7), 6.0 * c.area * 1000.0 / 0.8 / 86400.0, 5, "travel time at the mouth");
  }
}

TEST(RegressionReview, NetworkWeirRatingCurveAndFlowBalance) {
  const KeptResult kept("network", "Euler");
  // Alder weir pool: Q 3.9 (3.0 headwater + 0.9 Fern Creek), weir 1.8 m high, 15 m wide, bottom 18 m.
  const double hWeir = std::pow(3.9 / (1.83 * 15.0), 2.0 / 3.0) + 1.8;  // 2.07228 m
  const std::string pool = kept.row(kHydraulics, "Alder weir pool", 28.0);
  expectPrinted(KeptResult::number(kHydraulics, pool, 1), 3.9, 5, "weir pool Q");
  expectPrinted(KeptResult::number(kHydraulics, pool, 3), hWeir, 5, "weir depth");
  expectPrinted(KeptResult::number(kHydraulics, pool, 4), 18.0, 5, "weir top width = bottom width");
  expectPrinted(KeptResult::number(kHydraulics, pool, 5), hWeir * 18.0, 5, "weir area");
  expectPrinted(KeptResult::number(kHydraulics, pool, 6), 3.9 / (hWeir * 18.0), 5, "weir velocity");
  // Drop over the weir: (elevDown 244 + H) - (elevUp 243 of Middle Alder + its Manning depth at
  // Q 3.9, n 0.035, bottom 14, side slopes 2, slope 0.00135); its dispersion is zeroed.
  const Channel middle = manningChannel(3.9, 0.035, 14.0, 2.0, 2.0, 0.00135);
  expectPrinted(kept.value(kHydraulics, "Middle Alder", 24.0, 3), middle.depth, 5, "Middle Alder depth");
  expectPrinted(dropHeight(kept.row(kHydraulics, "Alder weir pool", 26.0)), (244.0 + hWeir) - (243.0 + middle.depth), 5, "weir drop");
  expectPrinted(kept.value(kHydraulics, "Alder weir pool", 26.0, 2), 0.0, 5, "no dispersion over the weir");
  // Fern Creek is a rating curve at Q 0.9: U = 0.42 Q^0.35, H = 0.38 Q^0.42, A = Q/U, width A/H.
  const double u = 0.42 * std::pow(0.9, 0.35), h = 0.38 * std::pow(0.9, 0.42);
  const std::string fern = kept.row(kHydraulics, "Fern Creek", 6.0);
  expectPrinted(KeptResult::number(kHydraulics, fern, 6), u, 5, "rating-curve velocity");  // 0.40479
  expectPrinted(KeptResult::number(kHydraulics, fern, 3), h, 5, "rating-curve depth");     // 0.36355
  expectPrinted(KeptResult::number(kHydraulics, fern, 5), 0.9 / u, 5, "rating-curve area");
  expectPrinted(KeptResult::number(kHydraulics, fern, 4), 0.9 / u / h, 5, "rating-curve top width");
  // Flow balance: the treatment plant (0.25 at km 23) joins Middle Alder 24-22; Lower Alder 18-15
  // takes Middle Alder (4.15) and Cedar Creek (1.2 + 0.15 cooling water + 0.4 Moss Brook) and 1 km of
  // the 14 km groundwater inflow of 0.8; 12-9 adds 3 km of it and loses the 0.6 intake at km 12.
  expectPrinted(kept.value(kHydraulics, "Middle Alder", 22.0, 1), 3.9 + 0.25, 5, "Q below the plant");
  expectPrinted(kept.value(kHydraulics, "Lower Cedar", 0.0, 1), 1.2 + 0.15 + 0.4, 5, "Q of Cedar Creek");
  const double q15 = 4.15 + 1.75 + 0.8 / 14.0;
  expectPrinted(kept.value(kHydraulics, "Lower Alder", 15.0, 1), q15, 5, "Q below the confluence");
  expectPrinted(kept.value(kHydraulics, "Lower Alder", 9.0, 1), q15 + 0.8 * 3.0 / 14.0 + 0.8 * 3.0 / 14.0 - 0.6, 5, "Q below the intake");
  expectPrinted(kept.value(kHydraulics, "Lower Alder", 0.0, 1), 3.0 + 0.9 + 0.25 + 1.75 + 0.8 - 0.6, 5, "Q at the mouth");
  // Last Middle Alder element: 2 km elements, 3 km below, so E' = Q dx / (2 dx') = 4.15 * 2 / 5.
  expectPrinted(kept.value(kHydraulics, "Middle Alder", 18.0, 2), 4.15 * 2.0 / 5.0, 5, "E' before longer elements");
  // Moss Brook has a measured reaeration of 12 1/d, which no wind term changes.
  expectPrinted(kept.value(kHydraulics, "Moss Brook", 2.0, 9), 12.0, 5, "specified reaeration");
  EXPECT_NE(kept.row(kHydraulics, "Moss Brook", 2.0).find("Specified/Banks-Herrera"), std::string::npos);
}

TEST(RegressionReview, ReaerationWithTheWindOfTheLastEvaluation) {
  // Upper Alder (Manning, Q 3, n 0.04, bottom 12, side slopes 2, slope 0.0015) is shallower than
  // 0.61 m, so "Internal" takes Owens: 5.32 U^0.67 / H^1.85 (single-precision constants) = 15.924.
  // The Banks-Herrera wind term KL / H is that of the last evaluation of the day: Euler's last
  // step starts at 23:15 (wind 1.64 + 0.25 (1.3 - 1.64) = 1.555 m/s), Runge-Kutta's last stage
  // ends at midnight (1.3 m/s); Uw = 1.0549583 w, KL = 0.728 Uw^0.5 - 0.317 Uw + 0.0372 Uw^2.
  const Channel c = manningChannel(3.0, 0.04, 12.0, 2.0, 2.0, 0.0015);
  const double owens = static_cast<double>(5.32f) * std::pow(c.velocity, static_cast<double>(0.67f)) /
                       std::pow(c.depth, static_cast<double>(1.85f));
  const auto withWind = [&](double wind) {
    const double uw = static_cast<double>(1.0549583f) * wind;
    const double kl = static_cast<double>(0.728f) * std::sqrt(uw) - static_cast<double>(0.317f) * uw +
                      static_cast<double>(0.0372f) * uw * uw;
    return kl / c.depth + owens;
  };
  expectPrinted(KeptResult("network", "Euler").value(kHydraulics, "Upper Alder", 38.0, 9), withWind(1.555), 5, "Euler");  // 17.09051
  expectPrinted(KeptResult("network", "Runge-Kutta").value(kHydraulics, "Upper Alder", 38.0, 9), withWind(1.3), 5, "Runge-Kutta");  // 17.03420
}

TEST(RegressionReview, ClearwaterWeirAndRatingCurve) {
  const KeptResult kept("clearwater", "Runge-Kutta");
  // Millbrook weir pool: Q 2.5 + 0.6 Birch Creek = 3.1, weir 1.2 m high and 24 m wide.
  const double hWeir = std::pow(3.1 / (1.83 * 24.0), 2.0 / 3.0) + 1.2;  // 1.37079 m
  expectPrinted(kept.value(kHydraulics, "Middle Clearwater", 14.0, 3), hWeir, 5, "weir depth");
  // Lower Clearwater is a rating curve: 0.25 Q^0.4 and 0.4 Q^0.45 at Q 3.35 + 0.05 diffuse = 3.4.
  const double u = 0.25 * std::pow(3.4, 0.4), h = 0.4 * std::pow(3.4, 0.45);
  expectPrinted(kept.value(kHydraulics, "Lower Clearwater", 6.0, 6), u, 5, "rating-curve velocity");
  expectPrinted(kept.value(kHydraulics, "Lower Clearwater", 6.0, 3), h, 5, "rating-curve depth");
  // Drop at the weir: (272 + weir-pool depth at Q 3.35) - (272 + rating-curve depth at 3.4).
  const double hPool = std::pow(3.35 / (1.83 * 24.0), 2.0 / 3.0) + 1.2;
  expectPrinted(dropHeight(kept.row(kHydraulics, "Middle Clearwater", 8.0)), hPool - h, 5, "weir drop");
}

TEST(RegressionReview, LongRiverManningAndTravelTime) {
  // Broadwater: Q 30, n 0.033, bottom 40 m, side slopes 2, slope 0.0003, 1 km elements.
  const Channel c = manningChannel(30.0, 0.033, 40.0, 2.0, 2.0, 0.0003);
  const KeptResult kept("long_river", "Runge-Kutta");
  const std::string r = kept.row(kHydraulics, "Broadwater 1", 239.0);
  expectPrinted(KeptResult::number(kHydraulics, r, 3), c.depth, 5, "depth");
  expectPrinted(KeptResult::number(kHydraulics, r, 6), c.velocity, 5, "velocity");
  // 20 elements of the first reach: 20 * A * 1000 / 30 / 86400 days to km 220.
  expectPrinted(kept.value(kHydraulics, "Broadwater 1", 220.0, 7), 20.0 * c.area * 1000.0 / 30.0 / 86400.0, 5, "travel time");
}

// ---------------------------------------------------------------------------------------------
// Section 2, sources: the daily cycles of the point sources at whole hours.

TEST(RegressionReview, NetworkPointSourceCyclesAndDiffuseInflow) {
  const KeptResult kept("network", "Adaptive step");
  for (int hour : {0, 6, 13}) {
    const double t = hour / 24.0;
    // Alder Falls WWTP alone in Middle Alder 24-22: temperature 19 +- 1.5 (max 0.7 d),
    // conductivity 650 +- 50 (0.6 d), ISS 8 +- 2 (0.5 d), ammonium 8000 +- 2000 (0.45 d).
    const std::string plant = kept.row(kSources, "Middle Alder", 24.0, hour);
    const std::string at = " at hour " + std::to_string(hour);
    expectPrinted(KeptResult::number(kSources, plant, 3), 0.25, 4, "plant inflow" + at);
    expectPrinted(KeptResult::number(kSources, plant, 4), cycle(t, 19.0, 1.5, 0.7), 4, "plant temperature" + at);
    expectPrinted(KeptResult::number(kSources, plant, 5), cycle(t, 650.0, 50.0, 0.6), 4, "plant conductivity" + at);
    expectPrinted(KeptResult::number(kSources, plant, 6), cycle(t, 8.0, 2.0, 0.5), 4, "plant ISS" + at);
    expectPrinted(KeptResult::number(kSources, plant, 11), cycle(t, 8000.0, 2000.0, 0.45), 4, "plant ammonium" + at);
    // Cedar Mill cooling water in Upper Cedar 10-8: 26 +- 3 (0.6 d), conductivity 350 constant.
    const std::string mill = kept.row(kSources, "Upper Cedar", 10.0, hour);
    expectPrinted(KeptResult::number(kSources, mill, 4), cycle(t, 26.0, 3.0, 0.6), 4, "cooling-water temperature" + at);
    expectPrinted(KeptResult::number(kSources, mill, 5), 350.0, 4, "cooling-water conductivity" + at);
    // Lower Alder 12-9: the irrigation intake takes 0.6, 3/14 of the groundwater 0.8 comes in at
    // 11 C and 300 umhos; the intake changes no inflow quality.
    const std::string intake = kept.row(kSources, "Lower Alder", 12.0, hour);
    expectPrinted(KeptResult::number(kSources, intake, 2), 0.6, 4, "abstraction" + at);
    expectPrinted(KeptResult::number(kSources, intake, 3), 0.8 * 3.0 / 14.0, 4, "diffuse inflow" + at);
    expectPrinted(KeptResult::number(kSources, intake, 4), 11.0, 4, "groundwater temperature" + at);
    expectPrinted(KeptResult::number(kSources, intake, 5), 300.0, 4, "groundwater conductivity" + at);
    // An element without inflow: quality and pH 0.
    expectPrinted(kept.value(kSources, "Fern Creek", 6.0, 4, hour), 0.0, 4, "no inflow, temperature 0" + at);
    expectPrinted(kept.value(kSources, "Fern Creek", 6.0, 19, hour), 0.0, 4, "no inflow, pH 0" + at);
  }
}

TEST(RegressionReview, SourceSummaryTimeColumn) {
  // The time of each hour block, h/24 in F6.5, stands on the first row of the block.
  const KeptResult kept("clearwater", "Euler");
  const std::vector<std::string> rows = kept.rows(kSources);
  ASSERT_EQ(rows.size(), 24u * 15u);  // 15 elements every hour
  EXPECT_EQ(rows[0].substr(0, 6), ".00000");
  EXPECT_EQ(rows[15].substr(0, 6), ".04167");
  EXPECT_EQ(rows[23 * 15].substr(0, 6), ".95833");
  EXPECT_EQ(rows[1].substr(0, 8), std::string(8, ' '));
  // Millbrook WWTP (2000 +- 200 ugN/L organic N, max 0.6 d) at 18:00 in Middle Clearwater 14-12.
  expectPrinted(kept.value(kSources, "Middle Clearwat", 14.0, 10, 18), cycle(0.75, 2000.0, 200.0, 0.6), 4, "organic N");
  expectPrinted(kept.value(kSources, "Middle Clearwat", 14.0, 4, 18), cycle(0.75, 20.0, 2.0, 0.6), 4, "temperature");
}

// ---------------------------------------------------------------------------------------------
// Section 3, temperature: a headwater row is its boundary's day as the recorder samples it.

TEST(RegressionReview, HeadwaterTemperatureIsTheBoundarysDay) {
  struct Headwater {
    const char* model;
    const char* name;
    double dt;  // the time step used (a power of two)
    std::vector<double> temperature;
  };
  const std::vector<Headwater> headwaters = {
      {"single_reach", "Willow Brook spring", 1.0 / 64.0,  // mean 14, min 12.50625, max 15.49375
       {13.25, 12.94, 12.7, 12.55, 12.5, 12.55, 12.7, 12.94, 13.25, 13.61, 14, 14.39, 14.75, 15.06, 15.3, 15.45, 15.5, 15.45, 15.3, 15.06, 14.75, 14.39, 14, 13.61}},
      {"network", "Alder River headwater", 1.0 / 32.0,  // mean 14.5, min 12.715 (3:45), max 16.285
       {13.6, 13.23, 12.94, 12.76, 12.7, 12.76, 12.94, 13.23, 13.6, 14.03, 14.5, 14.97, 15.4, 15.77, 16.06, 16.24, 16.3, 16.24, 16.06, 15.77, 15.4, 14.97, 14.5, 14.03}},
      {"clearwater", "Clearwater headwater", 1.0 / 32.0,  // step 0.0416667 requested, 1/32 used
       {15.5, 14.8787, 14.4019, 14.1022, 14, 14.1022, 14.4019, 14.8787, 15.5, 16.2235, 17, 17.7765, 18.5, 19.1213, 19.5981, 19.8978, 20, 19.8978, 19.5981, 19.1213, 18.5, 17.7765, 17, 16.2235}},
      {"long_river", "Broadwater headwater", 1.0 / 64.0,
       {21.61, 21.25, 20.94, 20.7, 20.55, 20.5, 20.55, 20.7, 20.94, 21.25, 21.61, 22, 22.39, 22.75, 23.06, 23.3, 23.45, 23.5, 23.45, 23.3, 23.06, 22.75, 22.39, 22}},
  };
  for (const Headwater& hw : headwaters)
    for (const char* method : kFixedStepMethods) {
      const KeptResult kept(hw.model, method);
      const DayStatistics day = sampledDay(hw.temperature, hw.dt);
      const std::string r = kept.rows(kTemperature).at(0);
      ASSERT_EQ(trimmed(r.substr(6, 25)), hw.name) << kept.name();
      expectPrinted(KeptResult::number(kTemperature, r, 1), day.mean, 4, kept.name() + " mean");
      expectPrinted(KeptResult::number(kTemperature, r, 2), day.minimum, 4, kept.name() + " minimum");
      expectPrinted(KeptResult::number(kTemperature, r, 3), day.maximum, 4, kept.name() + " maximum");
    }
}

TEST(RegressionReview, TerminusRowsRepeatTheLastElement) {
  // Terminus rows of sections 3 to 6: location 0 (the outlet's xMid is the last reach's xDown, 0;
  // a tributary shows 0) and the values of the element above it.
  for (const SectionLayout* s : {&kTemperature, &kQuality, &kMinQuality, &kMaxQuality})
    for (const char* model : {"single_reach", "network", "clearwater", "long_river"}) {
      const KeptResult kept(model, "Adaptive step");
      const std::vector<std::string> rows = kept.rows(*s);
      int terminus = 0;
      for (std::size_t i = 1; i < rows.size(); ++i) {
        if (trimmed(rows[i].substr(static_cast<std::size_t>(s->nameBegin), static_cast<std::size_t>(s->nameWidth))) != "Terminus") continue;
        ++terminus;
        const std::size_t valuesBegin = static_cast<std::size_t>(s->numbersBegin + s->numberWidth);
        EXPECT_EQ(rows[i].substr(valuesBegin), rows[i - 1].substr(valuesBegin)) << kept.name() << " " << s->title << " row " << i;
        EXPECT_EQ(KeptResult::number(*s, rows[i], 0), 0.0);
      }
      EXPECT_EQ(terminus, std::string(model) == "network" ? 4 : std::string(model) == "clearwater" ? 2 : 1) << kept.name();
    }
}

// ---------------------------------------------------------------------------------------------
// Sections 4 to 6, water quality: conservative conductivity and the derived columns.

TEST(RegressionReview, ConductivityIsConservative) {
  for (const char* method : kMethods) {
    // Willow Brook: a spring of 220 umhos and no sources, so every element holds 220 all day.
    const KeptResult single("single_reach", method);
    for (const SectionLayout* s : {&kQuality, &kMinQuality, &kMaxQuality})
      for (double x : {5.5, 2.5, 0.5}) expectPrinted(single.value(*s, "Willow Brook", x, 1), 220.0, 6, single.name() + " " + s->title);
    for (int step : {0, single.diurnalSteps()}) expectPrinted(single.diurnal(6, step, 3), 220.0, 4, single.name() + " diurnal");

    // Cedar Creek: 1.2 m3/s at 210 umhos, then 0.15 of cooling water at 350 (constant), then Moss
    // Brook 0.4 at 120; pure advection (E' is the numerical dispersion, so none is passed on).
    const KeptResult network("network", method);
    const double upper = (1.2 * 210.0 + 0.15 * 350.0) / 1.35;    // 225.555556
    const double lower = (1.35 * upper + 0.4 * 120.0) / 1.75;   // 201.428571
    for (const SectionLayout* s : {&kQuality, &kMinQuality, &kMaxQuality}) {
      expectPrinted(network.value(*s, "Cedar Creek hea", 12.0, 1), 210.0, 6, network.name() + " headwater");
      expectPrinted(network.value(*s, "Upper Cedar", 7.0, 1), upper, 6, network.name() + " below the cooling water");
      expectPrinted(network.value(*s, "Lower Cedar", 1.0, 1), lower, 6, network.name() + " below Moss Brook");
      expectPrinted(network.value(*s, "Moss Brook", 1.0, 1), 120.0, 6, network.name() + " Moss Brook");
    }
    // Broadwater above the Riverton plant (km 180.5): the headwater's 480 umhos.
    const KeptResult river("long_river", method);
    expectPrinted(river.value(kQuality, "Broadwater 2", 210.5, 1), 480.0, 6, river.name());
  }
}

TEST(RegressionReview, HeadwaterQualityAndDerivedColumns) {
  // Cedar Creek headwater, constant boundary: ISS 5, CBOD 1.6 + 0.8, org N 140, NH4 25, NO3 200,
  // org P 18, inorg P 10, phytoplankton 2.5, detritus 1.2, pathogens 80, alkalinity 90; pH 7.68 at
  // night to 7.92 by day (symmetric, mean 7.8).
  const double c2 = 5, c4 = 1.6, c5 = 0.8, c6 = 140, c7 = 25, c8 = 200, c9 = 18, c10 = 10, c11 = 2.5, c12 = 1.2;
  for (const char* method : kFixedStepMethods) {
    const KeptResult kept("network", method);
    for (const SectionLayout* s : {&kQuality, &kMinQuality, &kMaxQuality}) {
      const std::string r = kept.row(*s, "Cedar Creek hea", 12.0);
      const std::string what = kept.name() + " " + s->title;
      expectPrinted(KeptResult::number(*s, r, 2), c2, 6, what + " ISS");
      expectPrinted(KeptResult::number(*s, r, 7), c7, 6, what + " NH4");
      expectPrinted(KeptResult::number(*s, r, 14), 90.0, 6, what + " alkalinity");
      expectPrinted(KeptResult::number(*s, r, 17), (kRca / kRda) * c12 + ((c4 + c5) / kRoc + c11 * kRca), 6, what + " TOC");  // 1.472193
      expectPrinted(KeptResult::number(*s, r, 18), c6 + c7 + c8 + kRna * c11, 6, what + " TN");                             // 383
      expectPrinted(KeptResult::number(*s, r, 19), c9 + c10 + kRpa * c11, 6, what + " TP");                                 // 30.5
      expectPrinted(KeptResult::number(*s, r, 20), (c6 + c7) + kRna * c11, 6, what + " TKN");                              // 183
      expectPrinted(KeptResult::number(*s, r, 21), (kRda * c11 + c2) + c12, 6, what + " TSS");                             // 6.45
      expectPrinted(KeptResult::number(*s, r, 22), ((c4 + c5) + kRoa * c11) + ((kRoc * kRca) / kRda) * c12, 6, what + " CBODu");  // 3.9602
    }
    expectPrinted(kept.value(kQuality, "Cedar Creek hea", 12.0, 15), 7.8, 6, "mean pH");
    expectPrinted(kept.value(kMinQuality, "Cedar Creek hea", 12.0, 15), 7.68, 6, "minimum pH");
    expectPrinted(kept.value(kMaxQuality, "Cedar Creek hea", 12.0, 15), 7.92, 6, "maximum pH");
  }
}

// ---------------------------------------------------------------------------------------------
// Section 7, sediment fluxes.

TEST(RegressionReview, SedimentFluxes) {
  for (const char* method : kMethods) {
    // Willow Brook: sediment diagenesis off and no prescribed fluxes: every flux is 0.
    const KeptResult single("single_reach", method);
    const std::vector<std::string> rows = single.rows(kSediment);
    ASSERT_EQ(rows.size(), 6u);
    for (const std::string& r : rows)
      for (int column = 1; column <= 9; ++column) expectPrinted(KeptResult::number(kSediment, r, column), 0.0, 6, single.name());
    // Clearwater: the prescribed fluxes of each reach stand in the "SODspec" to "JSRPspec" columns (Middle
    // Clearwater SOD 0.8, NH4 5, SRP 1; Lower Clearwater SOD 1.0; Upper Clearwater SOD 0.5).
    const KeptResult clear("clearwater", method);
    expectPrinted(clear.value(kSediment, "Middle Clearwat", 13.0, 6), 0.8, 6, clear.name());
    expectPrinted(clear.value(kSediment, "Middle Clearwat", 13.0, 7), 0.0, 6, clear.name());
    expectPrinted(clear.value(kSediment, "Middle Clearwat", 13.0, 8), 5.0, 6, clear.name());
    expectPrinted(clear.value(kSediment, "Middle Clearwat", 13.0, 9), 1.0, 6, clear.name());
    expectPrinted(clear.value(kSediment, "Lower Clearwate", 1.0, 6), 1.0, 6, clear.name());
    expectPrinted(clear.value(kSediment, "Upper Clearwate", 23.0, 6), 0.5, 6, clear.name());
  }
}

// ---------------------------------------------------------------------------------------------
// Section 8, diurnal series.

TEST(RegressionReview, DiurnalTimeColumnAndDerivedColumns) {
  struct Fixed {
    const char* model;
    int steps;  // 1 / time step used
    int elements;
  };
  for (const Fixed& f : {Fixed{"single_reach", 64, 6}, Fixed{"network", 32, 30}, Fixed{"clearwater", 32, 15}, Fixed{"long_river", 64, 240}})
    for (const char* method : kFixedStepMethods) {
      const KeptResult kept(f.model, method);
      ASSERT_EQ(kept.diurnalSteps(), f.steps) << kept.name();
      ASSERT_EQ(kept.rows(kDiurnal).size(), static_cast<std::size_t>(f.elements * (f.steps + 1))) << kept.name();
      // Row k of every element is at k * 24 / steps hours.
      for (int e : {1, f.elements})
        for (int k : {0, 1, f.steps / 2, f.steps}) expectPrinted(kept.diurnal(e, k, 0), k * 24.0 / f.steps, 4, kept.name() + " time");
    }
  // The adaptive steps of a recorded day still run from 0 to 24 hours.
  for (const char* model : {"single_reach", "network", "clearwater", "long_river"}) {
    const KeptResult kept(model, "Adaptive step");
    expectPrinted(kept.diurnal(1, 0, 0), 0.0, 4, kept.name());
    expectPrinted(kept.diurnal(1, kept.diurnalSteps(), 0), 24.0, 4, kept.name());
  }
  // Derived columns from the printed state (each printed to 4 decimals), element 17 (Upper Cedar,
  // second element) of the network at noon: TSS = (phyto rda + ISS) + detritus, TP = (phyto rpa +
  // org P) + inorg P, TN = ((phyto rna + org N) + NH4) + NO3.
  const KeptResult kept("network", "Runge-Kutta");
  const auto c = [&](int column) { return kept.diurnal(17, 16, column); };
  EXPECT_NEAR(c(19), (c(13) * kRda + c(4)) + c(14), 2e-4) << "TSS";
  EXPECT_NEAR(c(20), (c(13) * kRpa + c(11)) + c(12), 2e-4) << "TP";
  EXPECT_NEAR(c(21), ((c(13) * kRna + c(8)) + c(9)) + c(10), 5e-4) << "TN";
  expectPrinted(c(3), (1.2 * 210.0 + 0.15 * 350.0) / 1.35, 4, "conductivity below the cooling water");
}

}  // namespace
