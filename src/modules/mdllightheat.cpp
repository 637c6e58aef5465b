#include "modules/mdllightheat.hpp"

#include <cmath>

#include "model_constants.hpp"
#include "runtime/freeformat_writer.hpp"

namespace varnok {
namespace {

// Defaults of the sediment heat constants that the input leaves unset.
constexpr double kDefaultThicknessCm = 10.0;
constexpr double kDefaultDiffusivityCm2PerS = singlePrecision(0.005f);
constexpr double kDefaultRhoSediment = singlePrecision(1.6f);
constexpr double kDefaultCpSediment = singlePrecision(0.4f);

// Exponent of the non-linear self-shading of phytoplankton.
constexpr double kTwoThirds = singlePrecision(0.6666667f);

// Stefan-Boltzmann constant in cal/(cm2 d K4) and the emissivity of the water surface.
constexpr double kStefanBoltzmann = 1.17e-7;
constexpr double kWaterEmissivity = 0.97;
// Stefan-Boltzmann constant times the water emissivity, for the back radiation.
constexpr double kBackRadiation = 1.1349e-7;
// Bowen's coefficient, mmHg per degC: conduction per unit of the evaporation wind function.
constexpr double kBowen = 0.47;
constexpr double kMmHgToMillibar = 1.333224;
// Koberg's coefficient is capped here; the test is made against the single-precision figure.
constexpr double kKobergCapTest = singlePrecision(0.735f);
constexpr double kKobergCap = 0.735;
constexpr double kSquareMetresPerAcre = 4046.8564224;
constexpr double kMetresPerMile = 1609.344;
// Wind speed measured at 7 m taken down to 2 m: (2/7)^0.15.
constexpr double kWind7mTo2m = 0.8286856021693197;

// Saturation vapour pressure of water at T degC, mmHg.
double vapourPressure(double T) { return 4.596 * std::exp(17.27 * T / (237.3 + T)); }

double fourthPower(double x) {
  const double square = x * x;
  return square * square;
}

// Virtual temperature, degF, of air at T degC holding vapour at pressure e mmHg.
double virtualTemperatureF(double T, double e) { return (1.8 * T + 32.0) / (1.0 - 0.378 * e / 760.0); }

// Wind function of evaporation, cal/(cm2 d mmHg).
double windFunctionValue(WindFunction model, double Tw, double Tair, double es, double ea, double wind,
                         double area) {
  if (model == WindFunction::BradyGravesGeyer) return 19.0 + 0.95 * (wind * wind);
  // The Adams functions are worked in miles per hour, acres and degF; with the leading 0.1313
  // they give W/m2 per mmHg, brought to cal/(cm2 d mmHg).
  const bool adams1 = model == WindFunction::Adams1;
  if (!adams1 && model != WindFunction::Adams2) return 0.0;

  const double windMph = wind * 3600.0 / kMetresPerMile * kWind7mTo2m;
  const double acres = area / kSquareMetresPerAcre;
  // Free convection only while the air over the surface is lighter than the air above it.
  double dTv = virtualTemperatureF(Tw, es) - virtualTemperatureF(Tair, ea);
  if (dTv < 0.0) dTv = 0.0;
  const double convection = 22.4 * std::cbrt(dTv);
  const double forced = adams1 ? 24.2 * std::pow(acres, -0.05) * windMph : 17.0 * windMph;
  const double sum = adams1 ? convection * convection + forced * forced : forced * forced + convection * convection;
  return 0.1313 * std::sqrt(sum) / kWattsPerCalorieFlux;
}

// Atmospheric emissivity from the air's vapour pressure ea (mmHg).
double atmosphericEmissivity(LongwaveModel model, double Tair, double ea, double cloud) {
  if (model == LongwaveModel::Brunt) return 0.6 + 0.031 * std::sqrt(ea);
  if (model == LongwaveModel::Koberg) {
    double a = AA(Tair, 1.0 - kCloudFactor * (cloud * cloud));
    if (a > kKobergCapTest) a = kKobergCap;
    return a + 0.0263 * std::sqrt(kMmHgToMillibar * ea);
  }
  if (model == LongwaveModel::Brutsaert)
    return 1.24 * std::pow(kMmHgToMillibar * ea / (Tair + kKelvin), 1.0 / 7.0);
  return 0.0;
}

LongwaveModel longwaveModelOf(const Text30& text) {
  if (text.equalsOption20("Brunt")) return LongwaveModel::Brunt;
  if (text.equalsOption20("Koberg")) return LongwaveModel::Koberg;
  if (text.equalsOption20("Brutsaert")) return LongwaveModel::Brutsaert;
  return LongwaveModel::Unknown;
}

WindFunction windFunctionOf(const Text30& text) {
  if (text.equalsOption20("Brady-Graves-Geyer")) return WindFunction::BradyGravesGeyer;
  if (text.equalsOption20("Adams 1")) return WindFunction::Adams1;
  if (text.equalsOption20("Adams 2")) return WindFunction::Adams2;
  return WindFunction::Unknown;
}

}  // namespace

LightHeatParams LIGHT_(const LightHeatInputs& in, std::ostream& console) {
  LightHeatParams p;
  p.parFraction = in.parFraction;
  p.keBackground = in.keBackground;
  p.keLinearChl = in.keLinearChl;
  p.keNonlinearChl = in.keNonlinearChl;
  p.keISS = in.keISS;
  p.keDetritus = in.keDetritus;
  p.longwaveModel = longwaveModelOf(in.longwaveModel);
  p.longwaveCloudTerm = !in.longwaveModel.equalsOption("Koberg");
  p.windFunction = windFunctionOf(in.windFunction);

  p.sedimentSimulation = in.sedimentSimulation.equalsOption("Yes");
  console << (p.sedimentSimulation ? kSedimentOptionOn : kSedimentOptionOff) << "\n";
  console << freeFormatLine({}) << "\n";

  const double thicknessCm = in.sedThermalThickness;
  const double diffusivityCm2PerS = in.sedThermalDiffusivity;
  const double rhoSediment = in.rhoSediment, rhoWater = in.rhoWater, cpSediment = in.cpSediment,
               cpWater = in.cpWater;

  // A negative diffusivity is kept as given: only an unset (zero) one takes the default.
  const double thickness = thicknessCm > 0.0 ? thicknessCm : kDefaultThicknessCm;
  const double diffusivity = diffusivityCm2PerS == 0.0 ? kDefaultDiffusivityCm2PerS : diffusivityCm2PerS;
  p.rhoSediment = rhoSediment > 0.0 ? rhoSediment : kDefaultRhoSediment;
  p.rhoWater = rhoWater > 0.0 ? rhoWater : 1.0;
  p.cpSediment = cpSediment > 0.0 ? cpSediment : kDefaultCpSediment;
  p.cpWater = cpWater > 0.0 ? cpWater : 1.0;
  p.sedThermalThickness = thickness / 100.0;
  p.sedThermalDiffusivity = diffusivity * kSecondsPerDay / 10000.0;
  return p;
}

double LIGHTEXTINCTION(const LightHeatParams& params, double detritus, double ISS, double phyto) {
  return params.keBackground + params.keLinearChl * phyto + params.keNonlinearChl * std::pow(phyto, kTwoThirds) +
         params.keISS * ISS + params.keDetritus * detritus;
}

void HEATBALANCE(double& Je, double& Jc, double& Jbr, double& Jan, const LightHeatParams& params, double Tw,
                 double Tair, double Tdew, double cloud, double wind, double area) {
  const double es = vapourPressure(Tw);
  const double ea = vapourPressure(Tdew);
  const double f = windFunctionValue(params.windFunction, Tw, Tair, es, ea, wind, area);
  Je = f * (es - ea);

  const double emissivity = atmosphericEmissivity(params.longwaveModel, Tair, ea, cloud);
  Jan = kStefanBoltzmann * fourthPower(Tair + kKelvin) * emissivity * kWaterEmissivity;
  if (params.longwaveCloudTerm) Jan = Jan * (1.0 + 0.17 * (cloud * cloud));

  Jc = kBowen * f * (Tw - Tair);
  Jbr = kBackRadiation * fourthPower(Tw + kKelvin);
}

double AA(double Tair, double c) {
  const double c2 = c * c;
  const double c3 = c * c * c;
  const double q0 = 1.43052757 - 3.43402413 * c + 5.65909609 * c2 - 3.25272249 * c3;
  const double q1 = -0.02586655 + 0.13397992 * c - 0.2204455 * c2 + 0.12796842 * c3;
  const double q2 = 0.0001106 - 0.00073087 * c + 0.00121134 * c2 - 0.00076437 * c3;
  return q0 + q1 * Tair + q2 * (Tair * Tair);
}

}  // namespace varnok
