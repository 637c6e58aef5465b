// CLASS_METEO: the hourly weather of the repeating day for every reach.
#pragma once

#include "nrtype.hpp"
#include "runtime/arrays.hpp"

namespace varnok {

struct MeteoData {
  // Tables indexed (hour 0..nHours-1, reach 1..nReach).
  Array2<double> SHADEHH;  // shade, fraction of the solar radiation blocked
  Array2<double> TAHH;     // air temperature, C
  Array2<double> TDHH;     // dew-point temperature, C
  Array2<double> UWHH;     // wind speed, m/s
  Array2<double> CCHH;     // cloud cover, fraction
  int16 nHours = 24;
};

}  // namespace varnok
