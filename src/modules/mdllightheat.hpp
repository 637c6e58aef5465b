// CLASS_LIGHTHEAT: the run's light-extinction and heat-exchange parameters, the light
// extinction of a water and the surface heat fluxes of an element.
#pragma once

#include <ostream>
#include <string_view>

#include "nrtype.hpp"
#include "runtime/fixed_text.hpp"

namespace varnok {

// Atmospheric emissivity model, chosen on the first 20 characters of its option text: "Brunt",
// "Koberg", "Brutsaert"; any other text gives no atmospheric long-wave radiation.
enum class LongwaveModel { Brunt, Koberg, Brutsaert, Unknown };
// Wind function of evaporation and conduction, chosen on the first 20 characters of its option
// text: "Brady-Graves-Geyer", "Adams 1", "Adams 2"; any other text gives neither.
enum class WindFunction { BradyGravesGeyer, Adams1, Adams2, Unknown };

struct LightHeatParams {
  double parFraction = singlePrecision(0.47f);   // photosynthetically active share of surface solar radiation
  double keBackground = singlePrecision(0.01f);  // 1/m
  double keLinearChl = 0.0;                      // 1/m per ug chlorophyll a/L
  double keNonlinearChl = 0.0;                   // 1/m per (ug chlorophyll a/L)^(2/3)
  double keISS = 0.0;                            // 1/m per mg dry weight/L of inorganic suspended solids
  double keDetritus = 0.0;                       // 1/m per mg dry weight/L of detritus
  double rhoWater = 1.0;                         // g/cm3
  double cpWater = 1.0;                          // cal/(g degC)
  double rhoSediment = 1.0;                      // g/cm3
  double cpSediment = 1.0;                       // cal/(g degC)
  double sedThermalDiffusivity = 0.03024;        // m2/d (read in cm2/s)
  double sedThermalThickness = 0.1;              // m (read in cm)
  LongwaveModel longwaveModel = LongwaveModel::Brunt;
  // The cloud term of the long-wave radiation, dropped only when the whole 30-character model
  // text is "Koberg", whose coefficient already holds the cloud cover.
  bool longwaveCloudTerm = true;
  WindFunction windFunction = WindFunction::BradyGravesGeyer;
  bool sedimentSimulation = true;                // option "Yes": the sediment diagenesis runs
};

// Input records 7 to 10 as LIGHT_ takes them.
struct LightHeatInputs {
  double parFraction = 0.0, keBackground = 0.0, keLinearChl = 0.0, keNonlinearChl = 0.0, keISS = 0.0,
         keDetritus = 0.0;
  Text30 longwaveModel, windFunction;  // option texts
  double rhoWater = 0.0, rhoSediment = 0.0, cpWater = 0.0, cpSediment = 0.0;
  double sedThermalDiffusivity = 0.0;  // cm2/s
  double sedThermalThickness = 0.0;    // cm
  Text30 sedimentSimulation;           // option text, "Yes" or anything else
};

// Console lines announcing the sediment diagenesis switch.
inline constexpr std::string_view kSedimentOptionOn = " Sediment simulation option: On";
inline constexpr std::string_view kSedimentOptionOff = " Sediment simulation option: Off";

// Builds the record from input records 7 to 10 and prints the sediment-option line followed
// by a line holding one blank. Densities, specific heats and the sediment thickness that are
// not positive take their defaults; the diffusivity takes its default only when it is exactly
// zero. The thickness is stored in m, the diffusivity in m2/d.
LightHeatParams LIGHT_(const LightHeatInputs& in, std::ostream& console);

// Light-extinction coefficient of a water, 1/m, from its detritus and inorganic suspended
// solids (mg dry weight/L) and its phytoplankton (ug chlorophyll a/L).
double LIGHTEXTINCTION(const LightHeatParams& params, double detritus, double ISS, double phyto);

// Surface heat fluxes of an element, cal/(cm2 d): evaporation Je, conduction and convection
// Jc and back radiation Jbr are losses of the water, atmospheric long-wave radiation Jan a
// gain. Tw, Tair, Tdew in degC; cloud cover as a fraction; wind in m/s; surface area in m2.
// An unknown wind function gives no evaporation and no conduction, an unknown long-wave model
// no atmospheric radiation.
void HEATBALANCE(double& Je, double& Jc, double& Jbr, double& Jan, const LightHeatParams& params, double Tw,
                 double Tair, double Tdew, double cloud, double wind, double area);

// Koberg's emissivity coefficient for air temperature Tair (degC) and cloud factor c.
double AA(double Tair, double c);

}  // namespace varnok
