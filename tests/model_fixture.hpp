// A complete, valid model input file generated in code, so that each test changes one thing of
// it: the reaches, the headwaters, the source counts, the downstream switch, single lines.
//
// Default network: reach 1 (km 20 to 10, two elements) and reach 3 (km 10 to 0, two elements)
// form the mainstem; reach 2 (km 6 to 0, one element) is a tributary entering at element 4.
// Headwater 1 feeds reach 1, headwater 2 reach 2. Every hourly value is a distinct whole
// number (qualityValue, meteoValue), so a line read in the wrong place shows.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace varnok::fixture {

struct ReachSpec {
  double xUp = 0, xDown = 0;  // km
  std::string nElements;  // as written, so that a count below 1 can be given
  std::string weirHeight = "0", weirWidth = "0", bottomWidth = "12";
  std::string algaeCoverage = "0.5", sodCoverage = "0.6";
  std::string label;  // reach label as written; empty: 'Reach r'
};

inline ReachSpec reach(double xUp, double xDown, const std::string& nElements) {
  ReachSpec r;
  r.xUp = xUp;
  r.xDown = xDown;
  r.nElements = nElements;
  return r;
}

struct HeadwaterSpec {
  int reach = 1;          // reach fed
  double flow = 0;        // m3/s
  double elevation = 0;   // m
  std::string weirHeight = "0", weirWidth = "0", width = "8";
};

inline HeadwaterSpec headwater(int reach, double flow, double elevation) {
  HeadwaterSpec h;
  h.reach = reach;
  h.flow = flow;
  h.elevation = elevation;
  return h;
}

struct ModelSpec {
  std::string titles = "'First title' 'Second title' 'Third title' 'Fourth title'";
  std::vector<ReachSpec> reaches = {reach(20, 10, "2"), reach(6, 0, "1"), reach(10, 0, "2")};
  std::vector<HeadwaterSpec> headwaters = {headwater(1, 2.0, 120), headwater(2, 0.5, 106)};
  std::string counts{};  // record 5 as written; empty: the counts of the lists above
  int nPoint = 1, nDiffuse = 1;
  std::string downstreamSwitch = "F";  // record 29; a T (after an optional period) adds the 16 lines
  std::string hourlyLabel = "'hourly values'";  // label ending every hourly line
  std::string trailer{};  // lines after the last meteorology line
};

// Hour h of quality row q (0 temperature, 1..14 the constituents, 15 pH) of boundary b:
// headwater b, or 0 for the downstream boundary.
inline double qualityValue(int b, int q, int h) { return 1000.0 * b + 30.0 * q + h; }
// Hour h of meteorology block k (0 shade, 1 air temperature, 2 dew point, 3 wind, 4 cloud) of
// reach r.
inline double meteoValue(int k, int r, int h) { return 10000.0 + 1000.0 * k + 30.0 * r + h; }
// Constituent j (1..14) of point source i; the diffuse source i has its negative.
inline double sourceConstituent(int i, int j) { return 100.0 * i + j; }

inline constexpr double kPointFlow = 0.1;    // m3/s each, on branch 1 at km 15
inline constexpr double kDiffuseFlow = 0.2;  // m3/s each, on branch 1 from km 18 to 12

struct ModelText {
  std::vector<std::string> lines;
  // Index (0-based) of the first line of each part of the file.
  std::size_t countsLine = 0, firstReachLine = 0, lightLine = 0, sedimentSwitchLine = 0, pointCountLine = 0,
              diffuseCountLine = 0, rateLine = 0, reachRateLine = 0, daylightLine = 0, downstreamSwitchLine = 0,
              firstHeadwaterLine = 0, firstDownstreamLine = 0, firstMeteoLine = 0;

  // The first n lines, each ended by a line feed.
  std::string firstLines(std::size_t n) const {
    std::string s;
    for (std::size_t i = 0; i < n && i < lines.size(); ++i) s += lines[i] + "\n";
    return s;
  }
  std::string text() const { return firstLines(lines.size()); }
};

namespace detail {

inline std::string number(double v) {
  std::string s = std::to_string(v);
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s;
}

inline std::string hourlyLine(double (*value)(int, int, int), int a, int b, const std::string& label) {
  std::string line;
  for (int h = 0; h < 24; ++h) line += number(value(a, b, h)) + " ";
  return line + label;
}

inline void qualityLines(std::vector<std::string>& out, int boundary, const std::string& label) {
  for (int q = 0; q <= 15; ++q) out.push_back(hourlyLine(qualityValue, boundary, q, label));
}

inline bool switchIsTrue(const std::string& s) {
  const std::size_t at = s.find_first_not_of(" .");
  return at != std::string::npos && (s[at] == 'T' || s[at] == 't');
}

}  // namespace detail

inline ModelText modelText(const ModelSpec& layout = {}) {
  using detail::number;
  ModelText m;
  std::vector<std::string>& L = m.lines;
  const std::size_t nReach = layout.reaches.size();
  int nElem = 0;
  for (const ReachSpec& r : layout.reaches) nElem += std::stoi(r.nElements) < 1 ? 1 : std::stoi(r.nElements);

  L.push_back("'Generated test model'");
  L.push_back(layout.titles);
  L.push_back("6 21 2023                 month, day, year");
  L.push_back("'Pacific' 0.0004 0.0625 2 'Euler' 'Newton-Raphson'");
  m.countsLine = L.size();
  L.push_back(layout.counts.empty() ? std::to_string(nReach) + " " + std::to_string(layout.headwaters.size()) + " " +
                                        std::to_string(nElem)
                                  : layout.counts);

  m.firstReachLine = L.size();
  for (std::size_t i = 0; i < nReach; ++i) {
    const ReachSpec& r = layout.reaches[i];
    const std::string n = std::to_string(i + 1);
    const std::string label = r.label.empty() ? "'Reach " + n + "'" : r.label;
    L.push_back("'R" + n + "' 'Below reach " + n + "' " + label + " " + number(r.xUp) + " " + number(r.xDown) + " " +
                r.nElements + " " + number(100 + r.xUp) + " " + number(100 + r.xDown) + " 45 30 0 122 0 0 0 " +
                r.bottomWidth + " 2 2 0.001 0.035 0 0 0 0 -1 " + r.algaeCoverage + " " + r.sodCoverage +
                " 0 0 0 0 " + r.weirHeight + " " + r.weirWidth);
  }

  m.lightLine = L.size();
  L.push_back("0.47 0.25 0.0088 0.054 0.052 0.174");
  L.push_back("'Bras' 2.1 0.8 'Brunt' 'Brady-Graves-Geyer'");
  L.push_back("12 0.0045 1.6 1.0 0.4 1.0");
  m.sedimentSwitchLine = L.size();
  L.push_back("'No'");

  m.pointCountLine = L.size();
  L.push_back(std::to_string(layout.nPoint) + "                 point sources");
  for (int i = 1; i <= layout.nPoint; ++i) {
    L.push_back("'Point " + std::to_string(i) + "' 1 15 0 " + number(kPointFlow) + " 20 2 0.6");
    for (int j = 1; j <= 14; ++j) L.push_back(number(sourceConstituent(i, j)) + " 0 0.5");
    L.push_back("7.2 0.1 0.6");
  }
  m.diffuseCountLine = L.size();
  L.push_back(std::to_string(layout.nDiffuse) + "                 diffuse sources");
  for (int i = 1; i <= layout.nDiffuse; ++i) {
    L.push_back("'Diffuse " + std::to_string(i) + "' 1 18 12 0 " + number(kDiffuseFlow) + " 16");
    for (int j = 1; j <= 14; ++j) L.push_back(number(-sourceConstituent(i, j)));
    L.push_back("7.5");
  }

  m.rateLine = L.size();
  L.push_back("0.8 40 7.2 1 100 1");
  L.push_back("1.024 2.69 4.57");
  L.push_back("0.6 0.6 0.6 0.6 0.6 0.2 1.047 0.1 1.047 0.4 1.047 0.2 1.07 0.05");
  L.push_back("0.9 1.07 0.1 1.07 0.1 1.07 0.2 1.07 0.05 0.1 0.5 0.05");
  L.push_back("2.2 1.07 0.1 1.07 0.1 1.07 15 2 1.3E-5 57.6");
  L.push_back("25 0.15 'Zero-order' 50 1.07 0.1 1.07 0.05 1.07 0.1 1000");
  L.push_back("1.07 300 100 1.3E-5 50 25 0.23 1.07 0.5 1");
  L.push_back("0.72 0.1 72 5 0.9 0.13");
  L.push_back("0.8 1.07 1 1");
  L.push_back("'Exponential' 'Exponential' 'Exponential' 'Exponential' 'Exponential' 'Smith' 'Smith'");
  L.push_back("'O''Connor-Dobbins' 'None'");
  L.push_back("3.93 0.5 1.5");
  m.reachRateLine = L.size();
  for (std::size_t i = 0; i < nReach; ++i) L.push_back("-1 23*-1");

  m.daylightLine = L.size();
  L.push_back("1                 daylight saving");
  m.downstreamSwitchLine = L.size();
  L.push_back(layout.downstreamSwitch);

  m.firstHeadwaterLine = L.size();
  for (std::size_t j = 0; j < layout.headwaters.size(); ++j) {
    const HeadwaterSpec& h = layout.headwaters[j];
    L.push_back(std::to_string(h.reach) + " 'Headwater " + std::to_string(j + 1) + "' " + number(h.flow) + " " +
                number(h.elevation) + " " + h.weirHeight + " " + h.weirWidth + " 0 0 0 0 0.001 0.035 " + h.width +
                " 2 2 -1");
    detail::qualityLines(L, static_cast<int>(j + 1), layout.hourlyLabel);
  }
  m.firstDownstreamLine = L.size();
  if (detail::switchIsTrue(layout.downstreamSwitch)) detail::qualityLines(L, 0, layout.hourlyLabel);

  m.firstMeteoLine = L.size();
  for (int k = 0; k < 5; ++k)
    for (std::size_t r = 1; r <= nReach; ++r)
      L.push_back(detail::hourlyLine(meteoValue, k, static_cast<int>(r), layout.hourlyLabel));

  if (!layout.trailer.empty()) L.push_back(layout.trailer);
  return m;
}

}  // namespace varnok::fixture
