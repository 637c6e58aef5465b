/*
 * Turns the rate inputs into the global rate record and corrects those rates for temperature, wind
 * and oxygen. RATES_ builds the record first, since REACHRATES_ copies its finished values into
 * the reaches and shareTemperatureFactors groups its final temperature coefficients. The work
 * arrays must be sized before TEMPADJUST runs; it then reads the reach rates, the slot tables and
 * the weather, and overwrites the corrected rates of each element. SETOXYGENINHIBENHANCE is
 * independent of those arrays and needs just the record and one oxygen value.
 */
#include "modules/mdlrates.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace varnok {
namespace {

// Zero, negative and NaN inputs all take the fallback, because NaN > 0.0 is false. It suits
// quantities for which zero is meaningless, such as a temperature coefficient or a divisor, but
// not a rate whose zero switches a process off.
double positiveOr(double value, double fallback) { return value > 0.0 ? value : fallback; }

// A blank or misspelt text ends up as Exponential without any message. The choice also decides how
// the matching o2Param value is read, since k is a divisor term in two formulas and an exponent
// factor in the third.
OxygenAttenuation oxygenCode(const Text30& text) {
  if (text.equalsOption("Half saturation")) return OxygenAttenuation::HalfSaturation;
  if (text.equalsOption("2nd order")) return OxygenAttenuation::SecondOrder;
  return OxygenAttenuation::Exponential;
}

// The fallback here is HalfSaturation, unlike that of oxygenCode, so the half-saturation text
// needs no test of its own.
LightModel lightCode(const Text30& text) {
  if (text.equalsOption("Smith")) return LightModel::Smith;
  if (text.equalsOption("Steele")) return LightModel::Steele;
  return LightModel::HalfSaturation;
}

WindReaeration windReaerationOf(const Text30& text) {
  if (text.equalsOption("Banks-Herrera")) return WindReaeration::BanksHerrera;
  if (text.equalsOption("Wanninkhof")) return WindReaeration::Wanninkhof;
  if (text.equalsOption("None")) return WindReaeration::None;
  return WindReaeration::Unnamed;
}

// Stoichiometry of the carbonate balance. Algal growth releases 14 H+ per 106 mol of carbon
// (1272 g C) assimilated on ammonium and takes up 18 on nitrate: equivalents per g C.
constexpr double kAlkalinityPerCarbonOnAmmonium = 0.0110062893081761;   // 14 / 1272
constexpr double kAlkalinityPerCarbonOnNitrate = 0.014150943396226414;  // 18 / 1272
// Equivalents of alkalinity per ug of nutrient: one per mole of N (14e6 ug) taken up, released or
// denitrified, two per mole of N nitrified, two per mole of P (31e6 ug).
constexpr double kAlkalinityPerNitrogen = 1.0 / 14e6;
constexpr double kAlkalinityPerNitrification = 1.0 / 7e6;
constexpr double kAlkalinityPerPhosphorus = 2.0 / 31e6;
// Denitrification oxidises 5 mol of carbon (12 g each) per 4 mol of nitrate nitrogen (56 g).
constexpr double kCarbonMolesPerDenitrification = 5.0;
constexpr double kGramsCarbonPerMole = 12.0;
constexpr double kGramsNitrogenPerDenitrification = 56.0;

// A reach rate and the global rate it falls back to.
struct ReachRateLink {
  // Pointers to members, so one loop can treat the same-named fields of two different record types
  // as pairs.
  double ReachRecord::*reach;
  double RateParams::*global;
};

// Only rates listed here can fall back to a global value; a new reach rate needs its own row, or
// an unset value stays in the reach. The size must match the rows: a surplus entry would hold null
// member pointers, which REACHRATES_ would dereference. The pathogen decay rate and the
// temperature coefficients have no row, and TEMPADJUST takes them from the global record.
inline constexpr std::array<ReachRateLink, 23> kReachRateLinks = {{
    {&ReachRecord::vsISS, &RateParams::vsISS},
    {&ReachRecord::khc, &RateParams::khc},
    {&ReachRecord::kdcs, &RateParams::kdcs},
    {&ReachRecord::kdc, &RateParams::kdc},
    {&ReachRecord::khn, &RateParams::khn},
    {&ReachRecord::vsOrgN, &RateParams::vsOrgN},
    {&ReachRecord::kn, &RateParams::kn},
    {&ReachRecord::ki, &RateParams::ki},
    {&ReachRecord::vdi, &RateParams::vdi},
    {&ReachRecord::khp, &RateParams::khp},
    {&ReachRecord::vsOrgP, &RateParams::vsOrgP},
    {&ReachRecord::vsInorgP, &RateParams::vsInorgP},
    {&ReachRecord::vsPhyto, &RateParams::vsPhyto},
    {&ReachRecord::kdt, &RateParams::kdt},
    {&ReachRecord::vsDetritus, &RateParams::vsDetritus},
    {&ReachRecord::ffast, &RateParams::ffast},
    {&ReachRecord::kga, &RateParams::kga},
    {&ReachRecord::kgaf, &RateParams::kgaf},
    {&ReachRecord::krea, &RateParams::krea},
    {&ReachRecord::kdea, &RateParams::kdea},
    {&ReachRecord::kreaf, &RateParams::kreaf},
    {&ReachRecord::kexaf, &RateParams::kexaf},
    {&ReachRecord::kdeaf, &RateParams::kdeaf},
}};

// Wind speed at 10 m from the 7 m reading: (10/7)^0.15.
constexpr double kWind7mTo10m = singlePrecision(1.0549583f);
// CO2 exchange per unit of oxygen reaeration: (32/44)^0.25.
constexpr double kCO2PerO2Exchange = singlePrecision(0.9234733f);

// Wind transfer velocity of oxygen, m/d, for the 10 m wind speed uw (m/s).
double windTransferVelocity(WindReaeration formula, double uw) {
  // Both formulas give 0 at zero wind. There is no default label, so a compiler that checks enum
  // switches can point out a formula added without a case.
  switch (formula) {
    case WindReaeration::BanksHerrera:
      return singlePrecision(0.728f) * std::sqrt(uw) - singlePrecision(0.317f) * uw +
             singlePrecision(0.0372f) * (uw * uw);
    case WindReaeration::Wanninkhof:
      return singlePrecision(0.0986f) * std::pow(uw, singlePrecision(1.64f));
    case WindReaeration::None:
    case WindReaeration::Unnamed:
      break;
  }
  return 0.0;
}

// Enhancement of a process by oxygen o with parameter k, by attenuation code. With k = 0 the
// half-saturation and second-order factors are o/o and o^2/o^2: 1 for any oxygen present, and
// no enhancement without oxygen, where the formula itself would give 0/0. A square of the
// oxygen that underflows to 0 still means oxygen present.
double oxygenEnhancement(OxygenAttenuation code, double k, double o) {
  // With k = 0.5 and o = 2 the half-saturation factor is 2 / 2.5 = 0.8.
  if (code == OxygenAttenuation::HalfSaturation) {
    if (o == 0.0 && k == 0.0) return 0.0;
    return o / (k + o);
  }
  if (code == OxygenAttenuation::SecondOrder) {
    const double o2 = o * o;
    if (o2 == 0.0 && k == 0.0) return o == 0.0 ? 0.0 : 1.0;
    return o2 / (k + o2);
  }
  // Here k = 0 gives 0 for any finite oxygen, so the process stops, whereas in the two forms above
  // k = 0 gives full speed whenever oxygen is present.
  return 1.0 - std::exp(-k * o);
}

// Inhibition of a process by oxygen o with parameter k, by attenuation code.
double oxygenInhibition(OxygenAttenuation code, double k, double o) {
  // The complement carries over the k = 0 handling: the inhibition factor is then 1 without oxygen
  // and 0 with any oxygen present. For k = 0.5 and o = 2 it is 1 - 0.8 = 0.2.
  if (code == OxygenAttenuation::HalfSaturation || code == OxygenAttenuation::SecondOrder) return 1.0 - oxygenEnhancement(code, k, o);
  return std::exp(-k * o);
}

}  // namespace

ReaerationFormula reaerationFormulaOf(const Text30& text) {
  // The index of the matching name is cast straight to the enum, so the name table and the enum
  // must keep the same order. The loop stops before the last name, "Internal", which the final
  // return covers together with every unknown text.
  for (std::size_t i = 0; i + 1 < kReaerationFormulaNames.size(); ++i)
    if (text.equalsOption(kReaerationFormulaNames[i])) return static_cast<ReaerationFormula>(i);
  return ReaerationFormula::Internal;
}

// The record starts with the defaults of its member initialisers, and many lines pass the member's
// own current value as the fallback. The derived ratios at the end rely on the masses and oxygen
// ratios having been made positive first.
RateParams RATES_(const RateInputs& in) {
  RateParams p;

  // These masses are used as divisors below, so each one must be positive before any ratio is
  // formed.
  const double massC = positiveOr(in.gC, kDefaultGC);
  const double massN = positiveOr(in.gN, kDefaultGN);
  const double massP = positiveOr(in.gP, kDefaultGP);
  const double massD = positiveOr(in.gD, kDefaultGD);
  const double massA = positiveOr(in.gA, kDefaultGA);
  p.gA = massA;
  p.gD = massD;
  p.vsISS = in.vsISS;

  p.reaerationModel = reaerationFormulaOf(in.reaerationModel);
  // A negative or NaN coefficient leaves the initial 0.0 in place; the two exponents are copied
  // without a check.
  if (in.userReaerationCoeff >= 0.0) p.userReaerationCoeff = in.userReaerationCoeff;
  p.userReaerationVelocityExp = in.userReaerationVelocityExp;
  p.userReaerationDepthExp = in.userReaerationDepthExp;
  p.windReaerationModel = in.windReaerationModel;
  p.windReaeration = windReaerationOf(in.windReaerationModel);

  p.kaTheta = positiveOr(in.kaTheta, p.kaTheta);
  p.roc = positiveOr(in.roc, p.roc);
  p.ron = positiveOr(in.ron, p.ron);

  p.o2ModelCbod = oxygenCode(in.o2ModelCbod);
  p.o2ModelNitr = oxygenCode(in.o2ModelNitr);
  p.o2ModelDenitr = oxygenCode(in.o2ModelDenitr);
  p.o2ModelPhytoResp = oxygenCode(in.o2ModelPhytoResp);
  p.o2ModelBotAlgResp = oxygenCode(in.o2ModelBotAlgResp);
  // The oxygen parameters are copied unchecked; zero is legitimate, and oxygenEnhancement handles
  // it.
  p.o2ParamCbod = in.o2ParamCbod;
  p.o2ParamNitr = in.o2ParamNitr;
  p.o2ParamDenitr = in.o2ParamDenitr;
  p.o2ParamPhytoResp = in.o2ParamPhytoResp;
  p.o2ParamBotAlgResp = in.o2ParamBotAlgResp;

  // From here on rates are copied as read, so a zero keeps its process off, while the coefficients
  // are defaulted. A theta of 0 would make theta^(T - 20) zero above 20 C and infinite below it.
  p.khc = in.khc;
  p.khcTheta = positiveOr(in.khcTheta, p.khcTheta);
  p.kdcs = in.kdcs;
  p.kdcsTheta = positiveOr(in.kdcsTheta, p.kdcsTheta);
  p.kdc = in.kdc;
  p.kdcTheta = positiveOr(in.kdcTheta, p.kdcTheta);
  p.khn = in.khn;
  p.khnTheta = positiveOr(in.khnTheta, p.khnTheta);
  p.vsOrgN = in.vsOrgN;

  p.kn = in.kn;
  p.knTheta = positiveOr(in.knTheta, p.knTheta);
  p.ki = in.ki;
  p.kiTheta = positiveOr(in.kiTheta, p.kiTheta);
  p.vdi = in.vdi;
  p.vdiTheta = positiveOr(in.vdiTheta, p.vdiTheta);
  p.khp = in.khp;
  p.khpTheta = positiveOr(in.khpTheta, p.khpTheta);
  p.vsOrgP = in.vsOrgP;
  p.vsInorgP = in.vsInorgP;
  p.sedPO2Const = in.sedPO2Const;
  p.kpi = in.kpi;

  p.kga = in.kga;
  p.kgaTheta = positiveOr(in.kgaTheta, p.kgaTheta);
  p.krea = in.krea;
  p.kreaTheta = positiveOr(in.kreaTheta, p.kreaTheta);
  p.kdea = in.kdea;
  p.kdeaTheta = positiveOr(in.kdeaTheta, p.kdeaTheta);
  p.ksnPhyto = in.ksnPhyto;
  p.kspPhyto = in.kspPhyto;
  p.kscPhyto = in.kscPhyto;
  p.kLightPhyto = in.kLightPhyto;

  p.khnxPhyto = positiveOr(in.khnxPhyto, p.khnxPhyto);
  p.vsPhyto = in.vsPhyto;
  p.kgafTheta = positiveOr(in.kgafTheta, p.kgafTheta);
  p.kreaf = in.kreaf;
  p.kreafTheta = positiveOr(in.kreafTheta, p.kreafTheta);
  p.kexaf = in.kexaf;
  p.kexafTheta = positiveOr(in.kexafTheta, p.kexafTheta);
  p.kdeaf = in.kdeaf;

  p.kdeafTheta = positiveOr(in.kdeafTheta, p.kdeafTheta);
  p.ksnBotAlg = in.ksnBotAlg;
  p.kspBotAlg = in.kspBotAlg;
  p.kscBotAlg = in.kscBotAlg;
  p.kLightBotAlg = in.kLightBotAlg;
  p.khnxBotAlg = positiveOr(in.khnxBotAlg, p.khnxBotAlg);
  p.kdt = in.kdt;
  p.kdtTheta = positiveOr(in.kdtTheta, p.kdtTheta);
  // A fraction outside 0 to 1, or NaN, leaves ffast at its initial 0.0.
  if (in.ffast >= 0.0 && in.ffast <= 1.0) p.ffast = in.ffast;
  p.vsDetritus = in.vsDetritus;

  p.phytoLightModel = lightCode(in.phytoLightModel);
  p.botAlgLightModel = lightCode(in.botAlgLightModel);

  // Zero-order growth is read per m2 of chlorophyll a and kept per m2 of dry weight.
  const bool firstOrder = in.botAlgGrowthModel.equalsOption("First-order");
  p.botAlgGrowthModel = firstOrder ? BottomAlgaeGrowth::FirstOrder : BottomAlgaeGrowth::ZeroOrder;
  // With the default masses, 1 mg of chlorophyll a stands for (100 / 1000) / 1 = 0.1 g of dry
  // weight, so a zero-order input of 200 becomes 20 g D/(m2 d). A first-order rate is per day and
  // needs no conversion.
  p.kgaf = firstOrder ? in.kgaf : in.kgaf * (massD / 1000.0) / massA;

  // Bottom-algae quotas and uptake are read per mg of chlorophyll a, kept per g of dry weight.
  p.botAlgCapacity = in.botAlgCapacity * (massD / 1000.0) / massA;
  // Chlorophyll is in the denominator here, so the factor is the inverse of the one for the
  // capacity: with the default masses 0.72 mg N/mg A becomes 0.72 * 1 / 0.1 = 7.2 mg N/g D.
  p.q0N = in.q0N * massA / (massD / 1000.0);
  p.q0P = in.q0P * massA / (massD / 1000.0);
  p.rhoMaxN = in.rhoMaxN * massA / (massD / 1000.0);
  p.rhoMaxP = in.rhoMaxP * massA / (massD / 1000.0);
  p.kqN = in.kqN * massA / (massD / 1000.0);
  p.kqP = in.kqP * massA / (massD / 1000.0);

  p.kpath = in.kpath;
  p.kpathTheta = positiveOr(in.kpathTheta, p.kpathTheta);
  p.vsPathogen = in.vsPathogen;
  p.pathLightEff = in.pathLightEff;
  p.pCO2 = in.pCO2;

  // With the default masses rdc is 100 / 40 = 2.5, rda is 0.1 and rca is 0.04. The later lines use
  // rca and roc, so this block must stay after the inputs are settled.
  p.rdc = massD / massC;
  p.rna = massN / massA;
  p.rpa = massP / massA;
  p.rda = (massD / 1000.0) / massA;
  p.rca = (massC / 1000.0) / massA;
  // Changes the unit in place, from g O2 per g N to g O2 per mg N. It must happen exactly once,
  // after the default has been chosen; 4.57 becomes 0.00457.
  p.ron = p.ron / 1000.0;
  p.roa = (massC / 1000.0) * p.roc / massA;
  p.alkPhytoNH4 = kAlkalinityPerCarbonOnAmmonium * p.rca / 1000.0;
  p.alkPhytoNO3 = kAlkalinityPerCarbonOnNitrate * p.rca / 1000.0;
  p.alkN = kAlkalinityPerNitrogen;
  p.alkP = kAlkalinityPerPhosphorus;
  p.alkDenitr = kAlkalinityPerNitrogen;
  // With roc = 2.67 this is 5 * 2.67 * 12 / 56 / 1000, about 0.00286 g O2 per mg N.
  p.cbodDenitr = kCarbonMolesPerDenitrification * p.roc * kGramsCarbonPerMole / kGramsNitrogenPerDenitrification /
                 1000.0;
  p.alkNitr = kAlkalinityPerNitrification;
  p.ticPhyto = p.rca / kGramsCarbonPerMole / 1000.0;
  // Division by roc turns oxygen demand back into carbon, and 12 g per mole turns that into moles;
  // roc is positive by now, so the quotient is finite for ordinary inputs.
  p.ticCbod = (1.0 / kGramsCarbonPerMole) / p.roc / 1000.0;
  // The two factors of 1000 cancel, leaving g C per g D: 0.4 with the default masses, before the
  // conversion to moles.
  p.ticBotAlg = (massC / 1000.0) / (massD / 1000.0) / kGramsCarbonPerMole / 1000.0;
  return p;
}

// Must follow RATES_, because the global kgaf copied here has already been converted to dry
// weight; a kgaf given for a reach is kept as it stands. A filled value looks like the reach's
// own, so a later call with other global rates does not replace it once it is zero or positive.
void REACHRATES_(const RateParams& rates, const InputCounts& counts, Array1<ReachRecord>& RCH) {
  for (int16 r = 1; r <= counts.nReach; ++r) {
    ReachRecord& reach = RCH(r);
    // The negated comparison matters: NaN fails >= 0.0 and is replaced, while a plain < 0.0 test
    // would let it through. A reach rate of exactly 0 is kept and switches the process off in that
    // reach.
    for (const ReachRateLink& link : kReachRateLinks)
      if (!(reach.*link.reach >= 0.0)) reach.*link.reach = rates.*link.global;
  }
}

// TEMPADJUST requests the range 1..nElem from each of these arrays and never resizes them, so an
// array added to the struct must be listed here too. The slot tables are left alone.
void sizeTemperatureCorrectedRates(TemperatureCorrectedRates& corrected, int16 nElem) {
  for (Array1<double>* a : {&corrected.KHCT, &corrected.KDCST, &corrected.KDCT, &corrected.KGAFT, &corrected.KDEAFT,
                            &corrected.KREAFT, &corrected.KEXAFT, &corrected.KHNT, &corrected.KHPT, &corrected.KNT,
                            &corrected.KDTT, &corrected.KPATHT, &corrected.KIT, &corrected.KAT, &corrected.KGAT,
                            &corrected.KDEAT, &corrected.KREAT, &corrected.VDIT, &corrected.KACT})
    a->resize(1, nElem, 0.0);
}

namespace {

// The temperature coefficient of each corrected rate, in the order of thetaSlot.
constexpr std::array<double RateParams::*, TemperatureCorrectedRates::kThetas> kRateThetas = {
    &RateParams::khcTheta,   &RateParams::kdcsTheta,  &RateParams::kdcTheta,  &RateParams::kgafTheta,
    &RateParams::kdeafTheta, &RateParams::kreafTheta, &RateParams::kexafTheta, &RateParams::khnTheta,
    &RateParams::khpTheta,   &RateParams::knTheta,    &RateParams::kdtTheta,  &RateParams::kpathTheta,
    &RateParams::kiTheta,    &RateParams::kgaTheta,   &RateParams::kdeaTheta, &RateParams::kreaTheta,
    &RateParams::vdiTheta,   &RateParams::kaTheta};
// Each enumerator is the index of its coefficient in kRateThetas, so the two lists must change
// together, along with kThetas; KPATH, for example, is 11 and selects kpathTheta. A mismatch would
// compile and apply the wrong temperature factor.
enum ThetaOf : std::size_t { KHC, KDCS, KDC, KGAF, KDEAF, KREAF, KEXAF, KHN, KHP, KN, KDT, KPATH, KI, KGA, KDEA, KREA, VDI, KA };

}  // namespace

void shareTemperatureFactors(TemperatureCorrectedRates& k, const RateParams& rates) {
  // Equal means the same bits: the power of the representative is then the same number.
  k.nThetaSlots = 0;
  for (std::size_t r = 0; r < TemperatureCorrectedRates::kThetas; ++r) {
    const auto bits = std::bit_cast<std::uint64_t>(rates.*kRateThetas[r]);
    int16 s = 0;
    // The bound is tested first, so only slotTheta entries already written in this call are read;
    // leftovers from an earlier grouping do not matter.
    while (s < k.nThetaSlots && std::bit_cast<std::uint64_t>(rates.*kRateThetas[static_cast<std::size_t>(
                                                                k.slotTheta[static_cast<std::size_t>(s)])]) != bits)
      ++s;
    // The first rate with a given value becomes the representative of its slot. At most one slot
    // opens per rate, so the index stays below kThetas.
    if (s == k.nThetaSlots) k.slotTheta[static_cast<std::size_t>(k.nThetaSlots++)] = static_cast<int16>(r);
    k.thetaSlot[r] = s;
  }
}

// Expects slot tables grouped from this same rate record. If a coefficient changes without
// regrouping, a rate that shares a slot goes on using the representative's theta.
void TEMPADJUST(const RateParams& rates, const InputCounts& counts, const Array1<ElementRecord>& ELM,
                const Array2<double>& TE, const WeatherNow& weather, TemperatureCorrectedRates& k,
                Array1<double>& totalReaeration) {
  const auto nSlots = static_cast<std::size_t>(k.nThetaSlots);
  std::array<double, TemperatureCorrectedRates::kThetas> slotFactor{};
  // The tables of the corrected rates, checked once for elements 1..nElem; element i is entry
  // i - 1.
  const long n = counts.nElem;
  double* const KHCT = k.KHCT.checkedRange(1, n);
  double* const KDCST = k.KDCST.checkedRange(1, n);
  double* const KDCT = k.KDCT.checkedRange(1, n);
  double* const KGAFT = k.KGAFT.checkedRange(1, n);
  double* const KDEAFT = k.KDEAFT.checkedRange(1, n);
  double* const KREAFT = k.KREAFT.checkedRange(1, n);
  double* const KEXAFT = k.KEXAFT.checkedRange(1, n);
  double* const KHNT = k.KHNT.checkedRange(1, n);
  double* const KHPT = k.KHPT.checkedRange(1, n);
  double* const KNT = k.KNT.checkedRange(1, n);
  double* const KDTT = k.KDTT.checkedRange(1, n);
  double* const KPATHT = k.KPATHT.checkedRange(1, n);
  double* const KIT = k.KIT.checkedRange(1, n);
  double* const KGAT = k.KGAT.checkedRange(1, n);
  double* const KDEAT = k.KDEAT.checkedRange(1, n);
  double* const KREAT = k.KREAT.checkedRange(1, n);
  double* const VDIT = k.VDIT.checkedRange(1, n);
  double* const KAT = k.KAT.checkedRange(1, n);
  double* const KACT = k.KACT.checkedRange(1, n);
  double* const totals = totalReaeration.checkedRange(1, n);
  for (int16 i = 1; i <= counts.nElem; ++i) {
    const auto e = static_cast<std::size_t>(i - 1);
    const ElementRecord& element = ELM(i);
    // The element's reach pointer is dereferenced without a test, so it must be set for every
    // element before this call.
    const ReachRecord& r = *element.reach;
    const double dT = TE(1, i) - 20.0;
    // One power per distinct coefficient, recomputed for each element because dT differs. At 20 C
    // every factor is 1; at 25 C a theta of 1.05 gives 1.05^5, about 1.276, so a rate of 0.2
    // becomes about 0.255.
    for (std::size_t s = 0; s < nSlots; ++s)
      slotFactor[s] = std::pow(rates.*kRateThetas[static_cast<std::size_t>(k.slotTheta[s])], dT);
    // theta^(T - 20) of the rate whose coefficient is ThetaOf `rate`.
    const auto factor = [&](ThetaOf rate) { return slotFactor[static_cast<std::size_t>(k.thetaSlot[rate])]; };
    KHCT[e] = factor(KHC) * r.khc;
    KDCST[e] = factor(KDCS) * r.kdcs;
    KDCT[e] = factor(KDC) * r.kdc;
    KGAFT[e] = factor(KGAF) * r.kgaf;
    KDEAFT[e] = factor(KDEAF) * r.kdeaf;
    KREAFT[e] = factor(KREAF) * r.kreaf;
    KEXAFT[e] = factor(KEXAF) * r.kexaf;
    KHNT[e] = factor(KHN) * r.khn;
    KHPT[e] = factor(KHP) * r.khp;
    KNT[e] = factor(KN) * r.kn;
    KDTT[e] = factor(KDT) * r.kdt;
    // Pathogen decay has no reach value, so the global rate serves every element.
    KPATHT[e] = factor(KPATH) * rates.kpath;
    KIT[e] = factor(KI) * r.ki;
    KGAT[e] = factor(KGA) * r.kga;
    KDEAT[e] = factor(KDEA) * r.kdea;
    KREAT[e] = factor(KREA) * r.krea;
    VDIT[e] = factor(VDI) * r.vdi;

    // A prescribed reaeration already is the whole reaeration; otherwise the wind adds its
    // transfer velocity spread over the depth.
    double& total = totals[e];
    if (element.reaerationLabel == ReaerationLabel::Specified) {
      total = element.reaerationRate;
    } else {
      const double uw = kWind7mTo10m * weather.ofElement(i).windSpeed;
      // Dividing m/d by the depth in m gives 1/d, so the depth must not be zero on this branch.
      // For a 5 m/s reading uw is about 5.27; Banks-Herrera then gives about 1.035 m/d, which adds
      // about 0.52 per day at a depth of 2 m.
      total = windTransferVelocity(rates.windReaeration, uw) / element.depth + element.reaerationRate;
    }
    // The total is stored before the temperature factor is applied, so totalReaeration keeps the
    // uncorrected value and KAT holds the corrected one.
    KAT[e] = factor(KA) * total;
    // Derived from the KAT just written, so CO2 exchange inherits both the wind term and the
    // temperature factor, and the order of these two lines matters.
    KACT[e] = kCO2PerO2Exchange * KAT[e];
  }
}

// The oxygen value comes in by reference and is read again after each output is written, so it
// must not be the same variable as one of the outputs. Denitrification alone uses the inhibition
// form, as its factor falls when oxygen rises.
void SETOXYGENINHIBENHANCE(const RateParams& rates, const double& o, double& fCbod, double& fNitr,
                           double& fDenitr, double& fRp, double& fRb) {
  fCbod = oxygenEnhancement(rates.o2ModelCbod, rates.o2ParamCbod, o);
  fNitr = oxygenEnhancement(rates.o2ModelNitr, rates.o2ParamNitr, o);
  fDenitr = oxygenInhibition(rates.o2ModelDenitr, rates.o2ParamDenitr, o);
  fRp = oxygenEnhancement(rates.o2ModelPhytoResp, rates.o2ParamPhytoResp, o);
  fRb = oxygenEnhancement(rates.o2ModelBotAlgResp, rates.o2ParamBotAlgResp, o);
}

}  // namespace varnok
