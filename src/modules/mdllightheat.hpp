// CLASS_LIGHTHEAT: the run's light-extinction and heat-exchange parameters, the light
// extinction of a water and the surface heat fluxes of an element.
#pragma once

#include <ostream>
#include <string_view>

#include "nrtype.hpp"
#include "runtime/fixed_text.hpp"

namespace varnok {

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
  Text30 longwaveModel{"Brunt"};                 // atmospheric emissivity: "Brunt", "Koberg" or "Brutsaert"
  Text30 windFunction{"Brady-Graves-Geyer"};     // evaporation wind function: also "Adams 1", "Adams 2"
  Text30 sedimentSimulation{"Yes"};              // "Yes" runs the sediment diagenesis, "No" does not
};

// Console lines announcing the sediment diagenesis switch.
inline constexpr std::string_view kSedimentOptionOn = " Sediment simulation option: On";
inline constexpr std::string_view kSedimentOptionOff = " Sediment simulation option: Off";

// Builds the record from input records 7 to 10 and prints the sediment-option line followed
// by a line holding one blank. Densities, specific heats and the sediment thickness that are
// not positive take their defaults; the diffusivity takes its default only when it is exactly
// zero. The thickness is stored in m, the diffusivity in m2/d.
LightHeatParams LIGHT_(double parFraction, double keBackground, double keLinearChl, double keNonlinearChl,
                       double keISS, double keDetritus, const Text30& longwaveModel, const Text30& windFunction,
                       double rhoWater, double rhoSediment, double cpWater, double cpSediment,
                       double diffusivityCm2PerS, double thicknessCm, const Text30& sedimentOption,
                       std::ostream& console);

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
