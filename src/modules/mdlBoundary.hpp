// Water-quality records of the boundaries: one water quality, and the 24 hourly qualities of
// the repeating day of a headwater or of the downstream end.
#pragma once

#include <array>

#include "nrtype.hpp"
#include "runtime/arrays.hpp"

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

}  // namespace varnok
