// CLASS_RATES: the kinetic-rate record of the water-quality model, the reach rates that take
// its global values, and the per-element temperature correction and oxygen attenuation that
// the right-hand side applies.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "input_counts.hpp"
#include "modules/mdlReach.hpp"
#include "modules/mdlelement.hpp"
#include "modules/mdlmeteo.hpp"
#include "nrtype.hpp"
#include "runtime/arrays.hpp"
#include "runtime/fixed_text.hpp"

namespace varnok {

// Oxygen attenuation of a process (enhancement of CBOD oxidation, nitrification and
// respiration; inhibition of denitrification), with its code.
enum class OxygenAttenuation : int16 {
  HalfSaturation = 1,  // "Half saturation": o / (K + o)
  Exponential = 2,     // any other text: 1 - exp(-K o)
  SecondOrder = 3      // "2nd order": o^2 / (K + o^2)
};

// Light model of phytoplankton and bottom-algae growth, with its code.
enum class LightModel : int16 {
  HalfSaturation = 1,  // any other text
  Smith = 2,           // "Smith"
  Steele = 3           // "Steele"
};

// Bottom-algae growth: "First-order", any other text zero-order.
enum class BottomAlgaeGrowth { ZeroOrder, FirstOrder };

// Hydraulic reaeration formula; the eight named ones, and the internal choice by depth and
// velocity for any other name.
enum class ReaerationFormula {
  OConnorDobbins,
  Churchill,
  OwensGibbs,
  ThackstonDawson,
  TsivoglouNeal,
  UsgsPoolRiffle,
  UsgsChannelControl,
  UserSpecified,
  Internal
};
// The option texts of the formulas, in the order of the enum.
inline constexpr std::array<std::string_view, 9> kReaerationFormulaNames = {
    "O'Connor-Dobbins",  "Churchill",             "Owens-Gibbs",    "Thackston-Dawson", "Tsivoglou-Neal",
    "USGS(pool-riffle)", "USGS(channel-control)", "User specified", "Internal"};
constexpr std::string_view reaerationFormulaName(ReaerationFormula formula) {
  return kReaerationFormulaNames[static_cast<std::size_t>(formula)];
}
// The formula of an option text: exact, trailing blanks ignored; any other text is Internal.
ReaerationFormula reaerationFormulaOf(const Text30& text);

// Wind contribution to the reaeration: "Banks-Herrera" or "Wanninkhof"; "None", like any other
// text, adds no wind term, and the report names "None" apart ("No wind").
enum class WindReaeration { None, BanksHerrera, Wanninkhof, Unnamed };

// Default temperature coefficients and oxygen ratios, single precision as published.
inline constexpr double kDefaultTheta = singlePrecision(1.05f);
inline constexpr double kDefaultGrowthTheta = singlePrecision(1.066f);  // kga, kgaf
inline constexpr double kDefaultPathogenTheta = singlePrecision(1.07f);
inline constexpr double kDefaultReaerationTheta = singlePrecision(1.024f);
inline constexpr double kDefaultRoc = singlePrecision(2.67f);  // g O2 / g C
inline constexpr double kDefaultRon = singlePrecision(4.57f);  // g O2 / g N
inline constexpr double kDefaultAmmoniumPreference = 15.0;     // ug N/L

// Stoichiometric masses that replace an input that is zero or negative.
inline constexpr double kDefaultGC = 40.0;
inline constexpr double kDefaultGN = singlePrecision(7.2f);
inline constexpr double kDefaultGP = 1.0;
inline constexpr double kDefaultGD = 100.0;
inline constexpr double kDefaultGA = 1.0;

// Every rate, temperature coefficient, half-saturation, settling velocity, stoichiometric
// ratio and formula choice of the kinetics. "mg A" is milligrams of chlorophyll a, "g D" grams
// of dry weight; rates are 1/d and settling velocities m/d unless noted.
struct RateParams {
  double gA = 0.0;                     // stoichiometric mass of chlorophyll a
  double gD = 0.0;                     // stoichiometric mass of dry weight
  double vsISS = 0.0;                  // settling of inorganic suspended solids
  double rdc = 0.0;                    // g D / g C
  double rna = 0.0;                    // mg N / mg A
  double rpa = 0.0;                    // mg P / mg A
  double rda = 0.0;                    // g D / mg A
  double rca = 0.0;                    // g C / mg A
  double roc = kDefaultRoc;            // g O2 / g C oxidised
  double ron = kDefaultRon;            // g O2 / mg N nitrified once built (g O2 / g N as read)
  double roa = 0.0;                    // g O2 / mg A
  double kaTheta = kDefaultReaerationTheta;
  ReaerationFormula reaerationModel = ReaerationFormula::Internal;  // hydraulic reaeration formula
  Text30 windReaerationModel;          // wind reaeration text as read; the report prints it
  WindReaeration windReaeration = WindReaeration::Unnamed;  // the formula that text names
  double userReaerationCoeff = 0.0;    // coefficient of the "User specified" formula
  double userReaerationVelocityExp = 0.0;
  double userReaerationDepthExp = 0.0;
  OxygenAttenuation o2ModelCbod = OxygenAttenuation::Exponential;
  OxygenAttenuation o2ModelNitr = OxygenAttenuation::Exponential;
  OxygenAttenuation o2ModelDenitr = OxygenAttenuation::Exponential;
  OxygenAttenuation o2ModelPhytoResp = OxygenAttenuation::Exponential;
  OxygenAttenuation o2ModelBotAlgResp = OxygenAttenuation::Exponential;
  LightModel phytoLightModel = LightModel::HalfSaturation;
  double o2ParamCbod = 0.0;            // mg O2/L; (mg O2/L)^2 for 2nd order, L/mg O2 for exponential
  double o2ParamNitr = 0.0;
  double o2ParamDenitr = 0.0;
  double o2ParamPhytoResp = 0.0;
  double o2ParamBotAlgResp = 0.0;
  double khc = 0.0, khcTheta = kDefaultTheta;      // slow CBOD hydrolysis
  double kdcs = 0.0, kdcsTheta = kDefaultTheta;    // slow CBOD oxidation
  double kdc = 0.0, kdcTheta = kDefaultTheta;      // fast CBOD oxidation
  double khn = 0.0, khnTheta = kDefaultTheta;      // organic N hydrolysis
  double vsOrgN = 0.0;
  double kn = 0.0, knTheta = kDefaultTheta;        // nitrification
  double ki = 0.0, kiTheta = kDefaultTheta;        // denitrification in the water
  double vdi = 0.0, vdiTheta = kDefaultTheta;      // sediment denitrification transfer, m/d
  double khp = 0.0, khpTheta = kDefaultTheta;      // organic P hydrolysis
  double vsOrgP = 0.0;
  double vsInorgP = 0.0;
  double kpi = 0.0;                    // P sorption on inorganic solids, L/mg
  double sedPO2Const = 0.0;            // k of k/(k + o) on the sediment phosphate flux, mg O2/L
  double kga = 0.0, kgaTheta = kDefaultGrowthTheta;  // phytoplankton maximum growth
  double krea = 0.0, kreaTheta = kDefaultTheta;    // phytoplankton respiration
  double kdea = 0.0, kdeaTheta = kDefaultTheta;    // phytoplankton death
  double ksnPhyto = 0.0;               // ug N/L
  double kspPhyto = 0.0;               // ug P/L
  double kscPhyto = 0.0;               // mol/L
  double kLightPhyto = 0.0;            // cal/(cm2 d)
  double khnxPhyto = kDefaultAmmoniumPreference;   // ug N/L
  double vsPhyto = 0.0;
  double kgaf = 0.0, kgafTheta = kDefaultGrowthTheta;  // bottom-algae growth: 1/d, or g D/(m2 d) zero-order
  double kreaf = 0.0, kreafTheta = kDefaultTheta;  // bottom-algae respiration
  double kdeaf = 0.0, kdeafTheta = kDefaultTheta;  // bottom-algae death
  double ksnBotAlg = 0.0;              // ug N/L
  double kspBotAlg = 0.0;              // ug P/L
  double kscBotAlg = 0.0;              // mol/L
  double botAlgCapacity = 0.0;         // g D/m2, first-order growth
  double kexaf = 0.0, kexafTheta = kDefaultTheta;  // bottom-algae excretion
  LightModel botAlgLightModel = LightModel::HalfSaturation;
  double kLightBotAlg = 0.0;           // cal/(cm2 d)
  double khnxBotAlg = kDefaultAmmoniumPreference;  // ug N/L
  BottomAlgaeGrowth botAlgGrowthModel = BottomAlgaeGrowth::ZeroOrder;
  double kdt = 0.0, kdtTheta = kDefaultTheta;      // detritus dissolution
  double ffast = 0.0;                  // fraction of dissolved detritus going to fast CBOD
  double vsDetritus = 0.0;
  double q0N = 0.0;                    // N subsistence quota, mg N/g D
  double q0P = 0.0;                    // P subsistence quota, mg P/g D
  double rhoMaxN = 0.0;                // maximum N uptake, mg N/(g D d)
  double rhoMaxP = 0.0;                // maximum P uptake, mg P/(g D d)
  double kqN = 0.0;                    // internal N half-saturation, mg N/g D
  double kqP = 0.0;                    // internal P half-saturation, mg P/g D
  double kpath = 0.0, kpathTheta = kDefaultPathogenTheta;  // pathogen decay
  double vsPathogen = 0.0;
  double pathLightEff = 0.0;           // 1/d per cal/(cm2 h) of surface radiation
  double pCO2 = 0.0;                   // atmospheric CO2 partial pressure, atm
  double alkPhytoNH4 = 0.0;            // alkalinity per phytoplankton growth on NH4 and respiration
  double alkPhytoNO3 = 0.0;            // alkalinity per phytoplankton growth on NO3
  double alkN = 0.0;                   // alkalinity per N taken up or released
  double alkP = 0.0;                   // alkalinity per P taken up or released
  double alkDenitr = 0.0;              // alkalinity per N denitrified
  double cbodDenitr = 0.0;             // fast CBOD per N denitrified, g O2/mg N
  double alkNitr = 0.0;                // alkalinity per N nitrified
  double ticPhyto = 0.0;               // inorganic carbon per phytoplankton growth or respiration
  double ticCbod = 0.0;                // inorganic carbon per CBOD oxidised
  double ticBotAlg = 0.0;              // inorganic carbon per bottom-algae growth or respiration
};

// The rate block of the model input file (records 15 to 26) and the atmospheric CO2 partial
// pressure, as RATES_ takes them: the reader fills them by name. Option texts as read.
struct RateInputs {
  double gC = 0.0, gN = 0.0, gP = 0.0, gD = 0.0, gA = 0.0, vsISS = 0.0, kaTheta = 0.0, roc = 0.0, ron = 0.0,
      o2ParamCbod = 0.0, o2ParamNitr = 0.0, o2ParamDenitr = 0.0, o2ParamPhytoResp = 0.0,
      o2ParamBotAlgResp = 0.0, khc = 0.0, khcTheta = 0.0, kdcs = 0.0, kdcsTheta = 0.0, kdc = 0.0,
      kdcTheta = 0.0, khn = 0.0, khnTheta = 0.0, vsOrgN = 0.0, kn = 0.0, knTheta = 0.0, ki = 0.0,
      kiTheta = 0.0, vdi = 0.0, vdiTheta = 0.0, khp = 0.0, khpTheta = 0.0, vsOrgP = 0.0, vsInorgP = 0.0,
      sedPO2Const = 0.0, kpi = 0.0, kga = 0.0, kgaTheta = 0.0, krea = 0.0, kreaTheta = 0.0, kdea = 0.0,
      kdeaTheta = 0.0, ksnPhyto = 0.0, kspPhyto = 0.0, kscPhyto = 0.0, kLightPhyto = 0.0, khnxPhyto = 0.0,
      vsPhyto = 0.0;
  Text30 botAlgGrowthModel;
  double kgaf = 0.0, kgafTheta = 0.0, kreaf = 0.0, kreafTheta = 0.0, kexaf = 0.0, kexafTheta = 0.0,
      kdeaf = 0.0, botAlgCapacity = 0.0, kdeafTheta = 0.0, ksnBotAlg = 0.0, kspBotAlg = 0.0, kscBotAlg = 0.0,
      kLightBotAlg = 0.0, khnxBotAlg = 0.0, kdt = 0.0, kdtTheta = 0.0, ffast = 0.0, vsDetritus = 0.0,
      q0N = 0.0, q0P = 0.0, rhoMaxN = 0.0, rhoMaxP = 0.0, kqN = 0.0, kqP = 0.0, kpath = 0.0, kpathTheta = 0.0,
      vsPathogen = 0.0, pathLightEff = 0.0, pCO2 = 0.0;
  Text30 o2ModelCbod, o2ModelNitr, o2ModelDenitr, o2ModelPhytoResp, o2ModelBotAlgResp, phytoLightModel,
      botAlgLightModel, reaerationModel, windReaerationModel;
  double userReaerationCoeff = 0.0, userReaerationVelocityExp = 0.0, userReaerationDepthExp = 0.0;
};

// Builds the rate record from the rate inputs: defaults where the input leaves a value out of
// range, option texts turned into their enums, per-chlorophyll inputs turned into per-dry-weight
// values, and the derived ratios.
RateParams RATES_(const RateInputs& in);

// Gives every reach rate of reaches 1 to nReach that is not zero or positive (the unset
// -99999, any other negative value, NaN) the global rate of the same name.
void REACHRATES_(const RateParams& rates, const InputCounts& counts, Array1<ReachRecord>& RCH);

// The rates of every element corrected to its water temperature, one value per element
// 1..nElem, in the order the kinetics receive them. Work arrays of the right-hand side.
struct TemperatureCorrectedRates {
  Array1<double> KHCT;    // slow CBOD hydrolysis, 1/d
  Array1<double> KDCST;   // slow CBOD oxidation, 1/d
  Array1<double> KDCT;    // fast CBOD oxidation, 1/d
  Array1<double> KGAFT;   // bottom-algae maximum growth, 1/d or g D/(m2 d)
  Array1<double> KDEAFT;  // bottom-algae death, 1/d
  Array1<double> KREAFT;  // bottom-algae respiration, 1/d
  Array1<double> KEXAFT;  // bottom-algae excretion, 1/d
  Array1<double> KHNT;    // organic N hydrolysis, 1/d
  Array1<double> KHPT;    // organic P hydrolysis, 1/d
  Array1<double> KNT;     // nitrification, 1/d
  Array1<double> KDTT;    // detritus dissolution, 1/d
  Array1<double> KPATHT;  // pathogen decay (global rate), 1/d
  Array1<double> KIT;     // denitrification in the water, 1/d
  Array1<double> KAT;     // oxygen reaeration at the water temperature, 1/d
  Array1<double> KGAT;    // phytoplankton maximum growth, 1/d
  Array1<double> KDEAT;   // phytoplankton death, 1/d
  Array1<double> KREAT;   // phytoplankton respiration, 1/d
  Array1<double> VDIT;    // sediment denitrification transfer velocity, m/d
  Array1<double> KACT;    // CO2 exchange with the atmosphere, 1/d

  // The 18 temperature coefficients, in the order of the rates above (KACT takes the factor
  // of KAT), grouped by value: rate r takes the factor theta^(T - 20) of slot thetaSlot[r],
  // and slot s is computed with the theta of rate slotTheta[s]. Rates whose thetas are equal
  // share one power per element. The default gives every rate its own slot.
  static constexpr std::size_t kThetas = 18;
  std::array<int16, kThetas> thetaSlot = identityThetaSlots();
  std::array<int16, kThetas> slotTheta = identityThetaSlots();
  int16 nThetaSlots = static_cast<int16>(kThetas);

  static constexpr std::array<int16, kThetas> identityThetaSlots() {
    std::array<int16, kThetas> slots{};
    for (std::size_t r = 0; r < kThetas; ++r) slots[r] = static_cast<int16>(r);
    return slots;
  }
};

// Sizes the 19 arrays for elements 1..nElem (set-up, not per evaluation).
void sizeTemperatureCorrectedRates(TemperatureCorrectedRates& corrected, int16 nElem);

// Groups the temperature coefficients of `rates` by value (set-up, once the rate record is
// final; again whenever a theta changes).
void shareTemperatureFactors(TemperatureCorrectedRates& corrected, const RateParams& rates);

// For every element 1..nElem: the kinetic rates of its reach at the water temperature TE(1, i),
// its total reaeration at 20 C with the wind of its reach now (totalReaeration(i), 1/d), and
// the oxygen reaeration and CO2 exchange at the water temperature. No allocation.
void TEMPADJUST(const RateParams& rates, const InputCounts& counts, const Array1<ElementRecord>& ELM,
                const Array2<double>& TE, const WeatherNow& weather, TemperatureCorrectedRates& corrected,
                Array1<double>& totalReaeration);

// The five oxygen factors of the kinetics for the dissolved oxygen o (mg/L, used as it comes):
// enhancement of CBOD oxidation, of nitrification, inhibition of denitrification, enhancement
// of phytoplankton and of bottom-algae respiration.
void SETOXYGENINHIBENHANCE(const RateParams& rates, const double& o, double& fCbod, double& fNitr,
                           double& fDenitr, double& fRp, double& fRb);

}  // namespace varnok
