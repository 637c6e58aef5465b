// CLASS_SOLARCALC: the site record and the solar radiation reaching each element's water surface.
#pragma once

#include <string_view>

#include "input_counts.hpp"
#include "modules/mdldate.hpp"
#include "modules/mdlelement.hpp"
#include "modules/mdlmeteo.hpp"
#include "modules/mdlsystemparams.hpp"
#include "nrtype.hpp"
#include "runtime/arrays.hpp"
#include "runtime/fixed_text.hpp"

namespace varnok {

// Clear-sky radiation model: "Bras" selects the Bras model, any other text Ryan-Stolz.
enum class SolarModel { Bras, RyanStolz };

struct SiteSolar {
  double brasTurbidity = 0.0;  // atmospheric turbidity factor of the Bras model
  double ryanStolzAtc = 0.0;   // atmospheric transmission coefficient of the Ryan-Stolz model
  int16 tzOffset = 0;          // hours from universal to local standard time
  int16 daylightSaving = 0;    // hours added to local standard time
  SolarModel solarModel = SolarModel::RyanStolz;
  // Per element, entries 0..nElem; entry 0 is never written.
  Array1<double> FF;     // photoperiod, fraction of a day
  Array1<double> SUNRS;  // sunrise, hours of local clock time
  Array1<double> SUNSS;  // sunset, hours of local clock time
};

inline constexpr std::string_view kSiteSolarAllocationStop = "Class_SolarCalc:sitesolar_ failed. Insufficient Memory!";

// Offset of local standard time from universal time of a time-zone name; 0 (universal time)
// for a name not in the table.
int16 timeZoneOffset(const Text30& timeZone);

// The clear-sky model of an option text.
SolarModel solarModelOf(const Text30& solarModel);

// Sizes the three per-element tables 0..nElem with zeros; an allocation failure stops the run.
void allocateSiteSolarTables(SiteSolar& siteSolar, long nElem);

SiteSolar SITESOLAR_(const Text30& timeZone, const Text30& solarModel, double brasTurbidity, double ryanStolzAtc,
                     int16 daylightSaving, const InputCounts& counts);

// Sunrise, sunset and photoperiod of every element for the simulation date. Element longitudes
// are positive west.
void SUNRISESUNSET(SiteSolar& siteSolar, const Array1<ElementRecord>& ELM, const Date& date,
                   const InputCounts& counts);

// JSNT(i), the solar radiation at the water surface of every element 1..nElem, cal/cm2/d, at
// the time of day (fraction of the day) of the date of `systemParams`; the cloud cover and
// shade are those of each element's reach at this moment. An element at the coordinates of the
// last element computed reuses its solar position, so the elements of a reach share one. Runs
// at every evaluation of the right-hand side: no allocation.
void SOLARCALC(const SiteSolar& siteSolar, const WeatherNow& weather, const Array1<ElementRecord>& ELM,
               const SystemParams& systemParams, double timeOfDay, const InputCounts& counts, Array1<double>& JSNT);

// Where the sun stands for a site at a time of day: elevation in degrees and earth-sun
// distance in AU.
struct SunPosition {
  double elevation = 0.0;
  double distance = 0.0;
};
// Longitude positive west.
SunPosition sunPosition(const Date& date, double latitude, double longitude, double timeOfDay,
                        const SiteSolar& siteSolar);
// Radiation at the water surface, cal/cm2/d, under the sun at `sun`: elevation in m, cloud
// cover and shade as fractions.
double surfaceRadiation(const SunPosition& sun, double elevation, double cloudCover, double shade,
                        const SiteSolar& siteSolar);

// Solar radiation of one element, cal/cm2/d. Longitude positive west, elevation in m, cloud
// cover and shade as fractions, time of day as a fraction of the day.
double SOLARCALCHELPER(const Date& date, double latitude, double longitude, double elevation, double cloudCover,
                       double shade, double timeOfDay, const SiteSolar& siteSolar);

// Relative optical air mass at a solar elevation in degrees.
double opticalAirMass(double solarElevation);

// Clear-sky radiation, W/m2, at a solar elevation in degrees and an earth-sun distance in AU.
double BRASSOLAR(double solarElevation, double earthSunDistance, double turbidity);
// `siteElevation` in m sets the pressure ratio of the air mass.
double RYANSTOLZSOLAR(double solarElevation, double earthSunDistance, double siteElevation, double atc);

}  // namespace varnok
