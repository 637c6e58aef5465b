// CLASS_METEO: the hourly weather of the repeating day for every reach.
#pragma once

#include <string_view>

#include "input_counts.hpp"
#include "modules/mdlelement.hpp"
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

// The weather tables are built before any reach exists.
inline constexpr std::string_view kMeteoNoReach = "reach number must be greater than 0";
// Stop text when the five tables cannot be allocated.
inline constexpr std::string_view kMeteoAllocationStop = "ERROR: Class_Meteo:AllocateMeteoDataArray.Allocation Failed";
// An interpolated weather value below kMeteoFloor: the tables hold garbage.
inline constexpr std::string_view kMeteoInterpolationBlow = "meteology data interpolate blow!";
inline constexpr double kMeteoFloor = -1.0e6;

// A new record with 24 hours and the five tables for reaches 1..nReach, every value 0; the
// input reader fills the tables.
MeteoData METEODATA_(const InputCounts& counts);

// The weather of one reach at one moment.
struct ReachWeather {
  double shade = 0.0;         // fraction of the solar radiation blocked
  double airTemp = 0.0;       // C
  double dewPointTemp = 0.0;  // C
  double windSpeed = 0.0;     // m/s
  double cloudCover = 0.0;    // fraction
};

// The weather of every reach at the time of the latest evaluation of the right-hand side, and
// the reach whose weather each element takes. Sized once at set-up.
struct WeatherNow {
  Array1<ReachWeather> reach;  // reaches 1..nReach
  Array1<int16> elementReach;  // elements 1..nElem: the reach of the element
  const ReachWeather& ofElement(long i) const { return reach(elementReach(i)); }
};

// Sizes the weather for reaches 1..nReach and gives every element its reach: reach 1 begins at
// element 1, reach r + 1 at the first element of reach r plus the element count of the reach
// record that element belongs to.
void sizeWeatherNow(WeatherNow& weather, const InputCounts& counts, const Array1<ElementRecord>& ELM);

// Writes the weather of every reach at time t (days): air and dew-point temperature, wind
// speed and cloud cover interpolated between the bracketing hours, shade of the current hour.
// An implausible value stops the run; the reaches before it keep their new weather.
void INSTANTEOUSMETEO(const InputCounts& counts, double t, const MeteoData& meteo, WeatherNow& weather);

}  // namespace varnok
