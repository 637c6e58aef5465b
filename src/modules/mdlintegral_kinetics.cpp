// Kinetics of one element: algae, nutrients, oxygen, carbon and pathogens.
//
// Every term is a mass flow of the whole element (concentration x m3/d, bottom algae and its
// internal nutrients as amounts per day); the right-hand side divides by the volume (bottom-algae
// area) once all elements are done. Terms are accumulated one after the other in the order of
// the balances, each product formed left to right, so that results are reproducible to the bit.
#include <algorithm>
#include <cmath>

#include "modules/mdlintegral.hpp"

namespace varnok {

namespace {

inline bool zeroOrderBottomAlgaeGrowth(const RateParams& rates) {
  return rates.botAlgGrowthModel == BottomAlgaeGrowth::ZeroOrder;
}
inline bool sedimentDiagenesisOn(const LightHeatParams& lightHeat) { return lightHeat.sedimentSimulation; }

constexpr double kEuler = 2.718281828459045;             // e, peak of the Steele light curve
constexpr double kFastCbodHalfSaturation = 0.1;          // mg O2/L, fast CBOD feeding denitrification
constexpr double kOxygenGrowthOnNitrate = 138.0;         // mol O2 released per 106 mol C fixed on nitrate
constexpr double kOxygenGrowthOnAmmonium = 107.0;        //   and on ammonium
constexpr double kMilligramsPerGram = 1000.0;            // sediment fluxes g/(m2 d) <-> mg/(m2 d)
constexpr double kHoursPerDay = 24.0;
constexpr double kMgCaCO3PerEquivalent = 50000.0;        // alkalinity eq/L -> mg CaCO3/L

// The least of three limitation factors; an undefined factor makes the result undefined.
double smaller(double a, double b) { return (a < b || std::isnan(a)) ? a : b; }
double min3(double a, double b, double c) { return smaller(smaller(a, b), c); }

// Depth-averaged light limitation of phytoplankton growth; attenuation = exp(-ke H).
double phytoplanktonLightLimitation(LightModel model, double I0, double KL, double ke, double H, double attenuation) {
  if (KL == 0.0) return 1.0;
  const double keH = ke * H;
  switch (model) {
    case LightModel::Smith: {
      const double t = I0 / KL;
      const double u = t * attenuation;
      return std::log((t + std::sqrt(1.0 + t * t)) / (u + std::sqrt(1.0 + u * u))) / keH;
    }
    case LightModel::Steele: {
      const double t = I0 / KL;
      return kEuler * (std::exp(-t * attenuation) - std::exp(-t)) / keH;
    }
    default:
      return std::log((KL + I0) / (KL + I0 * attenuation)) / keH;
  }
}

// Light limitation of bottom-algae growth from the radiation Ib reaching the bottom.
double bottomAlgaeLightLimitation(LightModel model, double Ib, double KL) {
  switch (model) {
    case LightModel::Smith: {
      const double sumOfSquares = Ib * Ib + KL * KL;
      return sumOfSquares == 0.0 ? 1.0 : Ib / std::sqrt(sumOfSquares);
    }
    case LightModel::Steele:
      return KL > 0.0 ? (Ib / KL) * std::exp(1.0 - Ib / KL) : 1.0;
    default:
      return KL + Ib > 0.0 ? Ib / (KL + Ib) : 1.0;
  }
}

// Droop limitation by the cell quota q against the subsistence quota q0.
double quotaLimitation(double q0, double q) { return q > 0.0 ? 1.0 - std::min(std::max(q0 / q, 0.0), 1.0) : 0.0; }

// Uptake of a nutrient by the bottom algae, mg/d: the internal-quota factor held within 0 and 1
// times the external saturation external / saturationDenominator (half-saturation plus the
// external concentration), for the whole element's bottom algae.
double bottomAlgaeUptake(double rhoMax, double kq, double q0, double q, double external,
                         double saturationDenominator, double Ab, double B) {
  const double internal = std::min(std::max(kq / (kq - q0 + q), 0.0), 1.0);
  return rhoMax * internal * external / saturationDenominator * Ab * B;
}

// Fraction of the algal nitrogen demand taken as ammonium, for a preference constant kh.
double ammoniumPreference(double NH4, double NO3, double kh) {
  return NH4 * NO3 / ((kh + NH4) * (kh + NO3)) + kh * NH4 / ((NH4 + NO3) * (kh + NO3));
}

}  // namespace

void elementKinetics(long i, const ElementRecord& element, const RateParams& rates, const LightHeatParams& lightHeat,
                     const TemperatureCorrectedRates& corrected, const IntegrationState& state,
                     const ElementKineticsInput& input, double& IAT, double& CSOD, Derivatives& derivatives,
                     IntegrationData& data, std::ostream& console) {
  const ReachRecord& r = *element.reach;
  const double C2 = state.C(2, i), C3 = state.C(3, i), C4 = state.C(4, i), C5 = state.C(5, i);
  const double C6 = state.C(6, i), C7 = state.C(7, i), C8 = state.C(8, i), C9 = state.C(9, i);
  const double C10 = state.C(10, i), C12 = state.C(12, i), C13 = state.C(13, i);
  const double C15 = state.C(15, i);
  const double Ap = state.C(11, i);
  const double B = state.C(16, i);
  const double T = state.TE(1, i);
  const double V = element.volume, H = element.depth, Ab = element.bottomAlgaeArea, As = element.sodArea;
  const double J = input.solar;

  // Carbonate fractions: free CO2 (alpha0) and bicarbonate (alpha1) of the inorganic carbon.
  const double h = std::pow(10.0, -input.pH);
  const double D = h * h + input.K1 * h + input.K1 * input.K2;
  const double alpha0 = h * h / D;
  const double alpha1 = input.K1 * h / D;
  const double Cav = (alpha0 + alpha1) * C15;  // inorganic carbon available to algae, mol/L

  IAT = lightHeat.parFraction * J;

  double fCbod = 0.0, fNitr = 0.0, fDenitr = 0.0, fRp = 0.0, fRb = 0.0;
  SETOXYGENINHIBENHANCE(rates, C3, fCbod, fNitr, fDenitr, fRp, fRb);
  const double ke = LIGHTEXTINCTION(lightHeat, C12, C2, Ap);
  const double attenuation = std::exp(-ke * H);  // share of the surface light reaching the bottom

  // Phytoplankton, mg chlorophyll a per day.
  const double N = C7 + C8;
  const double P = C10;
  const double phiN = rates.ksnPhyto + N > 0.0 ? N / (rates.ksnPhyto + N) : 0.0;
  const double phiP = rates.kspPhyto + P > 0.0 ? P / (rates.kspPhyto + P) : 0.0;
  const double phiC = Cav / (rates.kscPhyto + Cav);
  const double phiPhyto = min3(phiN, phiP, phiC);
  const double phiLightPhyto =
      phytoplanktonLightLimitation(rates.phytoLightModel, IAT, rates.kLightPhyto, ke, H, attenuation);

  const double Gp = phiPhyto * phiLightPhyto * corrected.KGAT(i) * V * Ap;
  const double Rp = fRp * corrected.KREAT(i) * V * Ap;
  const double Dp = corrected.KDEAT(i) * V * Ap;
  const double Sp = r.vsPhyto * As * Ap;
  double& dcPhyto = derivatives.DC(11, i);
  dcPhyto = dcPhyto + (Gp - Rp - Dp - Sp);  // the net rate of the phytoplankton, added to its transport

  // Bottom algae, g dry weight per day; quotas in mg N (P) per g dry weight.
  const double qN = B > 0.0 ? state.INB(i) / B : rates.rna / rates.rda;
  const double qP = B > 0.0 ? state.IPB(i) / B : rates.rpa / rates.rda;
  const double phiNb = quotaLimitation(rates.q0N, qN);
  const double phiPb = quotaLimitation(rates.q0P, qP);
  const double phiCb = Cav / (rates.kscBotAlg + Cav);
  const double phiBottom = min3(phiNb, phiPb, phiCb);
  const double Ib = IAT * attenuation;
  const double phiLightBottom = bottomAlgaeLightLimitation(rates.botAlgLightModel, Ib, rates.kLightBotAlg);

  const double Gb = zeroOrderBottomAlgaeGrowth(rates)
                        ? phiBottom * phiLightBottom * corrected.KGAFT(i) * Ab
                        : phiBottom * phiLightBottom * corrected.KGAFT(i) * Ab * B * (1.0 - B / rates.botAlgCapacity);
  const double Rb = fRb * corrected.KREAFT(i) * Ab * B;
  const double Eb = corrected.KEXAFT(i) * Ab * B;
  const double Db = corrected.KDEAFT(i) * Ab * B;
  derivatives.DC(16, i) = Gb - Rb - Db;  // excretion releases nutrients, not dry weight

  const double nitrogenSaturation = rates.ksnBotAlg + C7 + C8;
  const double phosphorusSaturation = rates.kspBotAlg + C10;
  const double UN = nitrogenSaturation > 0.0 ? bottomAlgaeUptake(rates.rhoMaxN, rates.kqN, rates.q0N, qN, C7 + C8,
                                                                 nitrogenSaturation, Ab, B)
                                             : 0.0;
  const double UP = phosphorusSaturation > 0.0
                        ? bottomAlgaeUptake(rates.rhoMaxP, rates.kqP, rates.q0P, qP, C10, phosphorusSaturation, Ab, B)
                        : 0.0;
  const double NEb = qN * Eb, NDb = qN * Db, PEb = qP * Eb, PDb = qP * Db;
  derivatives.DINB(i) = UN - NEb - NDb;
  derivatives.DIPB(i) = UP - PEb - PDb;

  // Phytoplankton take ammonium only when both forms are present; bottom algae facing
  // ammonium alone take it all.
  const double Pap = C7 * C8 > 0.0 ? ammoniumPreference(C7, C8, rates.khnxPhyto) : 0.0;
  const double Pab = C7 + C8 > 0.0 ? ammoniumPreference(C7, C8, rates.khnxBotAlg) : 0.0;

  // Deposition onto the bottom: organic carbon as O2 equivalents, nitrogen and phosphorus in g/(m2 d).
  const double JPOC = rates.roc * rates.rca * r.vsPhyto * Ap + rates.roc * r.vsDetritus * C12 / rates.rdc;
  const double JPON = (rates.rna * r.vsPhyto * Ap + r.vsOrgN * C6) / kMilligramsPerGram;
  const double JPOP = (rates.rpa * r.vsPhyto * Ap + r.vsOrgP * C9 + r.vsInorgP * C10) / kMilligramsPerGram +
                      r.vsISS * rates.kpi * C2 / (1.0 + rates.kpi * C2) * C10 / kMilligramsPerGram;

  double SOD = 0.0, JNH4 = 0.0, JNO3 = 0.0, JCH4 = 0.0, JPO4 = 0.0;
  if (sedimentDiagenesisOn(lightHeat)) {
    SEDCALCNUMNEW(JPOC, JPON, JPOP, C3, H, T, SOD, JNH4, JNO3, JCH4, JPO4, C7 / kMilligramsPerGram,
                  C8 / kMilligramsPerGram, C10 / kMilligramsPerGram, C5, CSOD, console);
  }

  // Fluxes from the bottom, simulated plus prescribed. The simulated phosphate flux falls as
  // the water holds more oxygen, by k / (k + O2). Where there is no simulated flux to reduce
  // and that factor would be 0 / 0 (k = 0 in water without oxygen), only the prescribed flux
  // is left.
  const double k = rates.sedPO2Const;
  data.SODPR(i) = SOD + r.prescribedSod;
  data.JNH4PR(i) = r.prescribedNh4Flux + kMilligramsPerGram * JNH4;
  data.JNO3PR(i) = kMilligramsPerGram * JNO3;
  data.JCH4PR(i) = JCH4 + r.prescribedCh4Flux;
  const double reducibleSrp = kMilligramsPerGram * JPO4 * k;  // mg P/(m2 d) times the oxygen constant
  const double oxygenTerm = k + C3;
  data.JSRPPR(i) = (reducibleSrp == 0.0 && oxygenTerm == 0.0) ? r.prescribedSrpFlux
                                                              : r.prescribedSrpFlux + reducibleSrp / oxygenTerm;

  // Process rates of the water column.
  const double Dd = corrected.KDTT(i) * V * C12;
  const double Sd = r.vsDetritus * As * C12;
  const double Hn = corrected.KHNT(i) * V * C6;
  const double Sn = r.vsOrgN * As * C6;
  const double Nit = fNitr * corrected.KNT(i) * V * C7;
  const double Den = C5 / (kFastCbodHalfSaturation + C5) * fDenitr * corrected.KIT(i) * V * C8;
  const double Hp = corrected.KHPT(i) * V * C9;
  const double Sop = r.vsOrgP * As * C9;
  const double Hc = corrected.KHCT(i) * V * C4;
  const double Os = fCbod * corrected.KDCST(i) * V * C4;
  const double Of = fCbod * corrected.KDCT(i) * V * C5;

  double& dcDetritus = derivatives.DC(12, i);
  dcDetritus = dcDetritus - Dd - Sd + rates.rda * Dp + Db;

  double& dcOrgN = derivatives.DC(6, i);
  dcOrgN = dcOrgN + rates.rna * Dp + NDb - Hn - Sn;

  double& dcNH4 = derivatives.DC(7, i);
  dcNH4 = dcNH4 + Hn - Nit + rates.rna * Rp - Pap * rates.rna * Gp - Pab * UN + data.JNH4PR(i) * As + NEb;

  double& dcNO3 = derivatives.DC(8, i);
  dcNO3 = dcNO3 + Nit - Den - (1.0 - Pap) * rates.rna * Gp - (1.0 - Pab) * UN + data.JNO3PR(i) * As -
          corrected.VDIT(i) * As * C8;

  double& dcOrgP = derivatives.DC(9, i);
  dcOrgP = dcOrgP + rates.rpa * Dp + PDb - Hp - Sop;

  double& dcInorgP = derivatives.DC(10, i);
  dcInorgP = dcInorgP + Hp + rates.rpa * Rp - rates.rpa * Gp - UP + data.JSRPPR(i) * As - r.vsInorgP * As * C10 +
             PEb - r.vsISS * As * rates.kpi * C2 / (1.0 + rates.kpi * C2) * C10;

  const double carbonOxygen = rates.roc / rates.rdc;  // g O2 per g dry weight
  double& dcSlowCbod = derivatives.DC(4, i);
  dcSlowCbod = dcSlowCbod + carbonOxygen * Dd * (1.0 - r.ffast) - Hc - Os;

  double& dcFastCbod = derivatives.DC(5, i);
  dcFastCbod = dcFastCbod + carbonOxygen * Dd * r.ffast + Hc - Of + data.JCH4PR(i) * As - rates.cbodDenitr * Den;

  double& dcISS = derivatives.DC(2, i);
  dcISS = dcISS - r.vsISS * As * C2;

  double& dcOxygen = derivatives.DC(3, i);
  dcOxygen = dcOxygen + corrected.KAT(i) * V * (input.oxygenSaturation - C3) - Os - Of - rates.ron * Nit -
             rates.roa * Rp + rates.roa * Gp * Pap +
             rates.roa * Gp * (1.0 - Pap) * kOxygenGrowthOnNitrate / kOxygenGrowthOnAmmonium - carbonOxygen * Rb +
             carbonOxygen * Gb * Pab + carbonOxygen * Gb * (1.0 - Pab) * kOxygenGrowthOnNitrate / kOxygenGrowthOnAmmonium -
             data.SODPR(i) * As;

  double& dcAlkalinity = derivatives.DC(14, i);
  dcAlkalinity = dcAlkalinity - rates.alkPhytoNH4 * Gp * Pap * kMgCaCO3PerEquivalent +
                 rates.alkPhytoNO3 * Gp * (1.0 - Pap) * kMgCaCO3PerEquivalent +
                 rates.alkPhytoNH4 * Rp * kMgCaCO3PerEquivalent - rates.alkP * UP * kMgCaCO3PerEquivalent -
                 rates.alkN * UN * Pab * kMgCaCO3PerEquivalent + rates.alkN * UN * (1.0 - Pab) * kMgCaCO3PerEquivalent -
                 rates.alkNitr * Nit * kMgCaCO3PerEquivalent + rates.alkDenitr * Den * kMgCaCO3PerEquivalent +
                 rates.alkN * Hn * kMgCaCO3PerEquivalent + rates.alkP * Hp * kMgCaCO3PerEquivalent;

  double& dcInorgC = derivatives.DC(15, i);
  dcInorgC = dcInorgC - rates.ticPhyto * Gp + rates.ticPhyto * Rp + rates.ticCbod * Of + rates.ticCbod * Os -
             rates.ticBotAlg * Gb + rates.ticBotAlg * Rb + rates.ticCbod * CSOD * As +
             corrected.KACT(i) * V * (input.KH * rates.pCO2 - alpha0 * C15);

  // Pathogens: decay, light mortality from the hourly surface radiation averaged over the depth,
  // and settling.
  const double lightMortality = rates.pathLightEff * (J / kHoursPerDay) * (1.0 - attenuation) / (ke * H);
  double& dcPathogen = derivatives.DC(13, i);
  dcPathogen = dcPathogen - (corrected.KPATHT(i) + lightMortality) * V * C13 - rates.vsPathogen * As * C13;
}

}  // namespace varnok
