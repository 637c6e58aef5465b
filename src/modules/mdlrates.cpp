#include "modules/mdlrates.hpp"

#include <cmath>

namespace varnok {
namespace {

double positiveOr(double value, double fallback) { return value > 0.0 ? value : fallback; }

int16 oxygenCode(const Text30& text) {
  if (text.equalsOption("Half saturation")) return kO2HalfSaturation;
  if (text.equalsOption("2nd order")) return kO2SecondOrder;
  return kO2Exponential;
}

int16 lightCode(const Text30& text) {
  if (text.equalsOption("Smith")) return kLightSmith;
  if (text.equalsOption("Steele")) return kLightSteele;
  return kLightHalfSaturation;
}

Text30 reaerationFormula(const Text30& text) {
  for (std::string_view name : kReaerationFormulas)
    if (text.equalsOption(name)) return text;
  return Text30(kInternalReaeration);
}

// A reach rate and the global rate it falls back to.
struct ReachRateLink {
  double ReachRecord::*reach;
  double RateParams::*global;
};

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
constexpr double kWindHeightFactor = singlePrecision(1.0549583f);
// CO2 exchange per unit of oxygen reaeration: (32/44)^0.25.
constexpr double kCO2PerO2Exchange = singlePrecision(0.9234733f);

enum class WindFormula { None, BanksHerrera, Wanninkhof };

// Chosen once per evaluation, so the element loop compares no texts.
WindFormula windFormula(const Text30& model) {
  if (model.equalsOption("Banks-Herrera")) return WindFormula::BanksHerrera;
  if (model.equalsOption("Wanninkhof")) return WindFormula::Wanninkhof;
  return WindFormula::None;
}

// Wind transfer velocity of oxygen, m/d, for the 10 m wind speed uw (m/s).
double windTransferVelocity(WindFormula formula, double uw) {
  switch (formula) {
    case WindFormula::BanksHerrera:
      return singlePrecision(0.728f) * std::sqrt(uw) - singlePrecision(0.317f) * uw +
             singlePrecision(0.0372f) * (uw * uw);
    case WindFormula::Wanninkhof:
      return singlePrecision(0.0986f) * std::pow(uw, singlePrecision(1.64f));
    case WindFormula::None:
      break;
  }
  return 0.0;
}

// Label of an element whose reaeration was prescribed; a blank-padded text compares whole.
const Text30 kSpecifiedLabel{"Specified"};

// Enhancement of a process by oxygen o with parameter k, by attenuation code. With k = 0 the
// half-saturation and second-order factors are o/o and o^2/o^2: 1 for any oxygen present, and
// no enhancement without oxygen, where the formula itself would give 0/0. A square of the
// oxygen that underflows to 0 still means oxygen present.
double oxygenEnhancement(int16 code, double k, double o) {
  if (code == kO2HalfSaturation) {
    if (o == 0.0 && k == 0.0) return 0.0;
    return o / (k + o);
  }
  if (code == kO2SecondOrder) {
    const double o2 = o * o;
    if (o2 == 0.0 && k == 0.0) return o == 0.0 ? 0.0 : 1.0;
    return o2 / (k + o2);
  }
  return 1.0 - std::exp(-k * o);
}

// Inhibition of a process by oxygen o with parameter k, by attenuation code.
double oxygenInhibition(int16 code, double k, double o) {
  if (code == kO2HalfSaturation || code == kO2SecondOrder) return 1.0 - oxygenEnhancement(code, k, o);
  return std::exp(-k * o);
}

}  // namespace

RateParams RATES_(const double& gC, const double& gN, const double& gP, const double& gD, const double& gA,
                  const double& vsISS, const double& kaTheta, const double& roc, const double& ron,
                  const double& o2ParamCbod, const double& o2ParamNitr, const double& o2ParamDenitr,
                  const double& o2ParamPhytoResp, const double& o2ParamBotAlgResp, const double& khc,
                  const double& khcTheta, const double& kdcs, const double& kdcsTheta, const double& kdc,
                  const double& kdcTheta, const double& khn, const double& khnTheta, const double& vsOrgN,
                  const double& kn, const double& knTheta, const double& ki, const double& kiTheta, const double& vdi,
                  const double& vdiTheta, const double& khp, const double& khpTheta, const double& vsOrgP,
                  const double& vsInorgP, const double& sedPO2Const, const double& kpi, const double& kga,
                  const double& kgaTheta, const double& krea, const double& kreaTheta, const double& kdea,
                  const double& kdeaTheta, const double& ksnPhyto, const double& kspPhyto, const double& kscPhyto,
                  const double& kLightPhyto, const double& khnxPhyto, const double& vsPhyto,
                  const Text30& botAlgGrowthModel, const double& kgaf, const double& kgafTheta, const double& kreaf,
                  const double& kreafTheta, const double& kexaf, const double& kexafTheta, const double& kdeaf,
                  const double& botAlgCapacity, const double& kdeafTheta, const double& ksnBotAlg,
                  const double& kspBotAlg, const double& kscBotAlg, const double& kLightBotAlg,
                  const double& khnxBotAlg, const double& kdt, const double& kdtTheta, const double& ffast,
                  const double& vsDetritus, const double& q0N, const double& q0P, const double& rhoMaxN,
                  const double& rhoMaxP, const double& kqN, const double& kqP, const double& kpath,
                  const double& kpathTheta, const double& vsPathogen, const double& pathLightEff, const double& pCO2,
                  const Text30& o2ModelCbod, const Text30& o2ModelNitr, const Text30& o2ModelDenitr,
                  const Text30& o2ModelPhytoResp, const Text30& o2ModelBotAlgResp, const Text30& phytoLightModel,
                  const Text30& botAlgLightModel, const Text30& reaerationModel, const Text30& windReaerationModel,
                  const double& userReaerationCoeff, const double& userReaerationVelocityExp,
                  const double& userReaerationDepthExp) {
  RateParams p;

  const double massC = positiveOr(gC, kDefaultGC);
  const double massN = positiveOr(gN, kDefaultGN);
  const double massP = positiveOr(gP, kDefaultGP);
  const double massD = positiveOr(gD, kDefaultGD);
  const double massA = positiveOr(gA, kDefaultGA);
  p.gA = massA;
  p.gD = massD;
  p.vsISS = vsISS;

  p.reaerationModel = reaerationFormula(reaerationModel);
  if (userReaerationCoeff >= 0.0) p.userReaerationCoeff = userReaerationCoeff;
  p.userReaerationVelocityExp = userReaerationVelocityExp;
  p.userReaerationDepthExp = userReaerationDepthExp;
  p.windReaerationModel = windReaerationModel;

  p.kaTheta = positiveOr(kaTheta, p.kaTheta);
  p.roc = positiveOr(roc, p.roc);
  p.ron = positiveOr(ron, p.ron);

  p.o2ModelCbod = oxygenCode(o2ModelCbod);
  p.o2ModelNitr = oxygenCode(o2ModelNitr);
  p.o2ModelDenitr = oxygenCode(o2ModelDenitr);
  p.o2ModelPhytoResp = oxygenCode(o2ModelPhytoResp);
  p.o2ModelBotAlgResp = oxygenCode(o2ModelBotAlgResp);
  p.o2ParamCbod = o2ParamCbod;
  p.o2ParamNitr = o2ParamNitr;
  p.o2ParamDenitr = o2ParamDenitr;
  p.o2ParamPhytoResp = o2ParamPhytoResp;
  p.o2ParamBotAlgResp = o2ParamBotAlgResp;

  p.khc = khc;
  p.khcTheta = positiveOr(khcTheta, p.khcTheta);
  p.kdcs = kdcs;
  p.kdcsTheta = positiveOr(kdcsTheta, p.kdcsTheta);
  p.kdc = kdc;
  p.kdcTheta = positiveOr(kdcTheta, p.kdcTheta);
  p.khn = khn;
  p.khnTheta = positiveOr(khnTheta, p.khnTheta);
  p.vsOrgN = vsOrgN;

  p.kn = kn;
  p.knTheta = positiveOr(knTheta, p.knTheta);
  p.ki = ki;
  p.kiTheta = positiveOr(kiTheta, p.kiTheta);
  p.vdi = vdi;
  p.vdiTheta = positiveOr(vdiTheta, p.vdiTheta);
  p.khp = khp;
  p.khpTheta = positiveOr(khpTheta, p.khpTheta);
  p.vsOrgP = vsOrgP;
  p.vsInorgP = vsInorgP;
  p.sedPO2Const = sedPO2Const;
  p.kpi = kpi;

  p.kga = kga;
  p.kgaTheta = positiveOr(kgaTheta, p.kgaTheta);
  p.krea = krea;
  p.kreaTheta = positiveOr(kreaTheta, p.kreaTheta);
  p.kdea = kdea;
  p.kdeaTheta = positiveOr(kdeaTheta, p.kdeaTheta);
  p.ksnPhyto = ksnPhyto;
  p.kspPhyto = kspPhyto;
  p.kscPhyto = kscPhyto;
  p.kLightPhyto = kLightPhyto;

  p.khnxPhyto = positiveOr(khnxPhyto, p.khnxPhyto);
  p.vsPhyto = vsPhyto;
  p.kgafTheta = positiveOr(kgafTheta, p.kgafTheta);
  p.kreaf = kreaf;
  p.kreafTheta = positiveOr(kreafTheta, p.kreafTheta);
  p.kexaf = kexaf;
  p.kexafTheta = positiveOr(kexafTheta, p.kexafTheta);
  p.kdeaf = kdeaf;

  p.kdeafTheta = positiveOr(kdeafTheta, p.kdeafTheta);
  p.ksnBotAlg = ksnBotAlg;
  p.kspBotAlg = kspBotAlg;
  p.kscBotAlg = kscBotAlg;
  p.kLightBotAlg = kLightBotAlg;
  p.khnxBotAlg = positiveOr(khnxBotAlg, p.khnxBotAlg);
  p.kdt = kdt;
  p.kdtTheta = positiveOr(kdtTheta, p.kdtTheta);
  if (ffast >= 0.0 && ffast <= 1.0) p.ffast = ffast;
  p.vsDetritus = vsDetritus;

  p.phytoLightModel = lightCode(phytoLightModel);
  p.botAlgLightModel = lightCode(botAlgLightModel);

  // Zero-order growth is read per m2 of chlorophyll a and kept per m2 of dry weight.
  const bool firstOrder = botAlgGrowthModel.equalsOption(kFirstOrderGrowth);
  p.botAlgGrowthModel = firstOrder ? botAlgGrowthModel : Text30(kZeroOrderGrowth);
  p.kgaf = firstOrder ? kgaf : kgaf * (massD / 1000.0) / massA;

  // Bottom-algae quotas and uptake are read per mg of chlorophyll a, kept per g of dry weight.
  p.botAlgCapacity = botAlgCapacity * (massD / 1000.0) / massA;
  p.q0N = q0N * massA / (massD / 1000.0);
  p.q0P = q0P * massA / (massD / 1000.0);
  p.rhoMaxN = rhoMaxN * massA / (massD / 1000.0);
  p.rhoMaxP = rhoMaxP * massA / (massD / 1000.0);
  p.kqN = kqN * massA / (massD / 1000.0);
  p.kqP = kqP * massA / (massD / 1000.0);

  p.kpath = kpath;
  p.kpathTheta = positiveOr(kpathTheta, p.kpathTheta);
  p.vsPathogen = vsPathogen;
  p.pathLightEff = pathLightEff;
  p.pCO2 = pCO2;

  p.rdc = massD / massC;
  p.rna = massN / massA;
  p.rpa = massP / massA;
  p.rda = (massD / 1000.0) / massA;
  p.rca = (massC / 1000.0) / massA;
  p.ron = p.ron / 1000.0;
  p.roa = (massC / 1000.0) * p.roc / massA;
  p.alkPhytoNH4 = 0.0110062893081761 * p.rca / 1000.0;
  p.alkPhytoNO3 = 0.014150943396226414 * p.rca / 1000.0;
  p.alkN = 1.0 / 14e6;
  p.alkP = 2.0 / 31e6;
  p.alkDenitr = 1.0 / 14e6;
  p.cbodDenitr = 5.0 * p.roc * 12.0 / 56.0 / 1000.0;
  p.alkNitr = 1.0 / 7e6;
  p.ticPhyto = p.rca / 12.0 / 1000.0;
  p.ticCbod = (1.0 / 12.0) / p.roc / 1000.0;
  p.ticBotAlg = (massC / 1000.0) / (massD / 1000.0) / 12.0 / 1000.0;
  return p;
}

void REACHRATES_(const RateParams& rates, const InputCounts& counts, Array1<ReachRecord>& RCH) {
  for (int16 r = 1; r <= counts.nReach; ++r) {
    ReachRecord& reach = RCH(r);
    for (const ReachRateLink& link : kReachRateLinks)
      if (!(reach.*link.reach >= 0.0)) reach.*link.reach = rates.*link.global;
  }
}

void sizeTemperatureCorrectedRates(TemperatureCorrectedRates& corrected, int16 nElem) {
  for (Array1<double>* a : {&corrected.KHCT, &corrected.KDCST, &corrected.KDCT, &corrected.KGAFT, &corrected.KDEAFT,
                            &corrected.KREAFT, &corrected.KEXAFT, &corrected.KHNT, &corrected.KHPT, &corrected.KNT,
                            &corrected.KDTT, &corrected.KPATHT, &corrected.KIT, &corrected.KAT, &corrected.KGAT,
                            &corrected.KDEAT, &corrected.KREAT, &corrected.VDIT, &corrected.KACT})
    a->resize(1, nElem, 0.0);
}

void TEMPADJUST(const RateParams& rates, const InputCounts& counts, Array1<ElementRecord>& ELM,
                const Array2<double>& TE, TemperatureCorrectedRates& k) {
  const WindFormula wind = windFormula(rates.windReaerationModel);
  for (int16 i = 1; i <= counts.nElem; ++i) {
    ElementRecord& element = ELM(i);
    const ReachRecord& r = *element.reach;
    const double dT = TE(1, i) - 20.0;
    k.KHCT(i) = std::pow(rates.khcTheta, dT) * r.khc;
    k.KDCST(i) = std::pow(rates.kdcsTheta, dT) * r.kdcs;
    k.KDCT(i) = std::pow(rates.kdcTheta, dT) * r.kdc;
    k.KGAFT(i) = std::pow(rates.kgafTheta, dT) * r.kgaf;
    k.KDEAFT(i) = std::pow(rates.kdeafTheta, dT) * r.kdeaf;
    k.KREAFT(i) = std::pow(rates.kreafTheta, dT) * r.kreaf;
    k.KEXAFT(i) = std::pow(rates.kexafTheta, dT) * r.kexaf;
    k.KHNT(i) = std::pow(rates.khnTheta, dT) * r.khn;
    k.KHPT(i) = std::pow(rates.khpTheta, dT) * r.khp;
    k.KNT(i) = std::pow(rates.knTheta, dT) * r.kn;
    k.KDTT(i) = std::pow(rates.kdtTheta, dT) * r.kdt;
    k.KPATHT(i) = std::pow(rates.kpathTheta, dT) * rates.kpath;
    k.KIT(i) = std::pow(rates.kiTheta, dT) * r.ki;
    k.KGAT(i) = std::pow(rates.kgaTheta, dT) * r.kga;
    k.KDEAT(i) = std::pow(rates.kdeaTheta, dT) * r.kdea;
    k.KREAT(i) = std::pow(rates.kreaTheta, dT) * r.krea;
    k.VDIT(i) = std::pow(rates.vdiTheta, dT) * r.vdi;

    // A prescribed reaeration already is the whole reaeration; otherwise the wind adds its
    // transfer velocity spread over the depth.
    if (element.reaerationLabel == kSpecifiedLabel) {
      element.totalReaerationRate = element.reaerationRate;
    } else {
      const double uw = kWindHeightFactor * r.windSpeed;
      element.totalReaerationRate = windTransferVelocity(wind, uw) / element.depth +
                                    element.reaerationRate;
    }
    k.KAT(i) = std::pow(rates.kaTheta, dT) * element.totalReaerationRate;
    k.KACT(i) = kCO2PerO2Exchange * k.KAT(i);
  }
}

void SETOXYGENINHIBENHANCE(const RateParams& rates, const double& o, double& fCbod, double& fNitr,
                           double& fDenitr, double& fRp, double& fRb) {
  fCbod = oxygenEnhancement(rates.o2ModelCbod, rates.o2ParamCbod, o);
  fNitr = oxygenEnhancement(rates.o2ModelNitr, rates.o2ParamNitr, o);
  fDenitr = oxygenInhibition(rates.o2ModelDenitr, rates.o2ParamDenitr, o);
  fRp = oxygenEnhancement(rates.o2ModelPhytoResp, rates.o2ParamPhytoResp, o);
  fRb = oxygenEnhancement(rates.o2ModelBotAlgResp, rates.o2ParamBotAlgResp, o);
}

}  // namespace varnok
