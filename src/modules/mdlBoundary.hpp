// Water-quality records of the boundaries: one water quality, and the 24 hourly qualities of
// the repeating day of a headwater or of the downstream end.
#pragma once

#include <array>
#include <cmath>
#include <span>
#include <string_view>
#include <vector>

#include "nrtype.hpp"
#include "runtime/arrays.hpp"
#include "runtime/fixed_text.hpp"
#include "runtime/freeformat_reader.hpp"

namespace varnok {

// Rows of every constituent array.
enum Constituent : int {
  kConductivity = 1,      // umhos
  kISS = 2,               // inorganic suspended solids, mg dry weight/L
  kDO = 3,                // dissolved oxygen, mgO2/L
  kSlowCBOD = 4,          // mgO2/L
  kFastCBOD = 5,          // mgO2/L
  kOrganicN = 6,          // ugN/L
  kAmmonium = 7,          // ugN/L
  kNitrate = 8,           // ugN/L
  kOrganicP = 9,          // ugP/L
  kInorganicP = 10,       // ugP/L
  kPhytoplankton = 11,    // ug chlorophyll a/L
  kDetritus = 12,         // mg dry weight/L
  kPathogen = 13,         // cfu/100 mL
  kAlkalinity = 14,       // mgCaCO3/L
  kTotalInorganicC = 15,  // mol/L
  kBottomAlgae = 16,      // g dry weight/m2 of bottom-algae area
  kConstituents = 16
};

// Place of constituent row k (k >= 0) in the row arrays of the records.
constexpr std::size_t rowIndex(int k) { return static_cast<std::size_t>(k); }

struct QualityRecord {
  double temperature = 0.0;  // C
  // Constituents 1 to 16 at C[1]..C[16]; C[0] is not used.
  std::array<double, kConstituents + 1> C{};
  double pH = 7.0;

  double& c(int row) {
    if (row < 1 || row > kConstituents) throwIndexOutOfBounds(row, 1, kConstituents);
    return C[static_cast<std::size_t>(row)];
  }
  double c(int row) const {
    if (row < 1 || row > kConstituents) throwIndexOutOfBounds(row, 1, kConstituents);
    return C[static_cast<std::size_t>(row)];
  }
};

struct HourlyBoundary {
  int16 nHours = 24;
  Array1<QualityRecord> HR;  // hours 0 to nHours - 1 once allocated
};

// Where a time falls in the repeating day of nHours hourly values. Only the fraction of the
// day counts, so the same table serves every simulated day.
struct HourlyPosition {
  long hour;      // the hour at or before the time
  long nextHour;  // the hour the value moves toward: from the last hour on, hour 0
  double offset;  // hours past `hour`, 0 <= offset < 1
};

// t in days.
inline HourlyPosition hourlyPosition(double t, int16 nHours) {
  const double d = (t - std::trunc(t)) * static_cast<double>(nHours);
  const long last = nHours - 1;
  if (d < static_cast<double>(last)) {
    const long hour = static_cast<long>(std::trunc(d));
    return {hour, hour + 1, d - static_cast<double>(hour)};
  }
  return {last, 0, d - static_cast<double>(last)};
}

// Linear between the two bracketing hourly values; a NaN in either passes into the result.
inline double interpolateHourly(const HourlyPosition& at, double valueAtHour, double valueAtNext) {
  return valueAtHour + at.offset * (valueAtNext - valueAtHour);
}

// The water quality of a boundary at time t (days): temperature, constituents 1 to 16 and pH
// interpolated between the bracketing hours, then constituent 15, the total inorganic carbon,
// from the interpolated pH, alkalinity, temperature and conductivity. Allocates nothing.
QualityRecord qualityAtTime(const HourlyBoundary& boundary, double t);

// Sizes the hours 0..nHours-1 of a boundary at the QualityRecord defaults (no hours when
// nHours is below 1). A failed allocation stops the run with `stopText`.
void allocateHours(HourlyBoundary& boundary, std::string_view stopText);

// One hourly line of the model input file: the values of hours 0, 1, ..., nHours-1, then a
// label that is read and not used. `hourTarget(h)` is the place of hour h.
template <class HourTarget>
void readHourlyLine(FreeFormatReader& reader, int16 nHours, HourTarget hourTarget) {
  std::vector<ReadTarget> targets;
  targets.reserve(static_cast<std::size_t>(nHours > 0 ? nHours : 0) + 1);
  for (long h = 0; h < nHours; ++h) targets.emplace_back(hourTarget(h));
  Text30 label;
  targets.emplace_back(label);
  reader.read(std::span<const ReadTarget>(targets));
}

// The 16 hourly lines of a boundary's water quality: temperature, constituents 1 to 14 in
// Constituent order, pH. Constituents 15 and 16 are not read.
void readHourlyQuality(FreeFormatReader& reader, HourlyBoundary& boundary);

}  // namespace varnok
