// Sediment diagenesis under one element: a steady two-layer bed (aerobic surface layer 1,
// anaerobic layer 2 of 0.1 m) in equilibrium with the current deposition. Nothing is carried
// from one call to the next.
#include <cmath>
#include <string_view>

#include "modules/mdlintegral.hpp"
#include "nrtype.hpp"
#include "runtime/freeformat_writer.hpp"

namespace varnok {
namespace {

constexpr std::string_view kSodIterationsExceeded = "SOD iterations exceeded!";

// Pass of the oxygen-demand iteration at which a demand that has not met the 0.1 % test is
// reported and kept, so that a run never hangs in the bed model.
constexpr int kSodPassLimit = 500;

// Three reactivity classes of the settled organic matter: fractions of the deposition, diagenesis
// rates at 20 C (1/d; class 3 is inert and only buried) and their temperature coefficients.
constexpr double FPOC[3] = {0.65, 0.2, 1.0 - 0.65 - 0.2};
constexpr double FPON[3] = {0.65, 0.25, 1.0 - 0.65 - 0.25};
constexpr double FPOP[3] = {0.65, 0.2, 1.0 - 0.65 - 0.2};
constexpr double KDIAPOC[3] = {0.035, 0.0018, 0.0};
constexpr double KDIAPON[3] = {0.035, 0.0018, 0.0};
constexpr double KDIAPOP[3] = {0.035, 0.0018, 0.0};
constexpr double THTAPOC[3] = {1.1, 1.15, 1.17};
constexpr double THTAPON[3] = {1.1, 1.15, 1.17};
constexpr double THTAPOP[3] = {1.1, 1.15, 1.17};
static_assert(THTAPON[0] == THTAPOC[0] && THTAPON[1] == THTAPOC[1] && THTAPON[2] == THTAPOC[2] &&
              THTAPOP[0] == THTAPOC[0] && THTAPOP[1] == THTAPOC[1] && THTAPOP[2] == THTAPOC[2]);

constexpr double kLayer2Thickness = 0.1;                       // m
constexpr double kLayer2Burial = 0.00005;                      // 1/d, loss of organic matter from layer 2
constexpr double w2 = 5e-06;                                   // m/d, burial velocity of the dissolved substances
constexpr double fdN = 2.0 / 3.0;                              // dissolved fraction of ammonium in both layers
constexpr double kNitrificationKappa2 = 0.017161000000000003;  // 0.131^2, (m/d)^2 at 20 C
constexpr double kNitrificationNh4HalfSaturation = 0.728;      // mg N/L
constexpr double kNitrificationO2HalfSaturation = 0.74;        // mg O2/L
constexpr double kO2PerNitrified = 4.571428571428571;          // g O2 per g N nitrified
constexpr double kO2PerDenitrified = 2.8571428571428568;       // g O2 equivalents per g N denitrified
constexpr double kDenitrificationKappa1Squared = 0.1 * 0.1;    // (m/d)^2 at 20 C, layer 1
constexpr double kDenitrificationKappa2 = 0.25;                // m/d at 20 C, layer 2
constexpr double kMethaneKappa2 = 0.7 * 0.7;                   // (m/d)^2 at 20 C
// Layer 2 holds phosphate with partition coefficient 20: dissolved 1/11 = 1/(1 + 0.5 x 20).
constexpr double kPhosphateLayer2Particulate = 10.0 / 11.0;

// The smaller of two values; a NaN in either comes through instead of being hidden.
double minOrNaN(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return a + b;
  return b < a ? b : a;
}

}  // namespace

void SEDCALCNUMNEW(double JPOC, double JPON, double JPOP, double O20, double H, double T, double& SOD, double& JNH4,
                   double& JNO3, double& JCH4, double& JPO4, double NH40, double NO30, double PO40, double CH40,
                   double& CSOD, std::ostream& console) {
  const double dT = T - 20.0;

  // The three classes share their temperature coefficients across carbon, nitrogen and
  // phosphorus, so each class power is taken once.
  double thetaPower[3];
  for (int j = 0; j < 3; ++j) thetaPower[j] = std::pow(THTAPOC[j], dT);

  // Deposition by class, then the steady layer-2 concentration of each class, g/m3.
  double JPOCj[3], JPONj[3], JPOPj[3];
  double POC2[3], PON2[3], POP2[3];
  for (int j = 0; j < 3; ++j) {
    JPOCj[j] = JPOC * FPOC[j];
    JPONj[j] = JPON * FPON[j];
    JPOPj[j] = JPOP * FPOP[j];
  }
  for (int j = 0; j < 3; ++j) {
    POC2[j] = (JPOCj[j] / kLayer2Thickness) / (KDIAPOC[j] * thetaPower[j] + kLayer2Burial);
    PON2[j] = (JPONj[j] / kLayer2Thickness) / (KDIAPON[j] * thetaPower[j] + kLayer2Burial);
    POP2[j] = (JPOPj[j] / kLayer2Thickness) / (KDIAPOP[j] * thetaPower[j] + kLayer2Burial);
  }

  // Diagenesis fluxes: carbon as oxygen equivalents g O2/(m2 d), nitrogen g N, phosphorus g P.
  double JC = 0.0, JN = 0.0, JP = 0.0;
  for (int j = 0; j < 3; ++j) {
    JC = JC + KDIAPOC[j] * thetaPower[j] * POC2[j] * kLayer2Thickness;
    JN = JN + KDIAPON[j] * thetaPower[j] * PON2[j] * kLayer2Thickness;
    JP = JP + KDIAPOP[j] * thetaPower[j] * POP2[j] * kLayer2Thickness;
  }

  const double w12 = 0.00012 * std::pow(1.117, dT) / 0.05;  // particle mixing, m/d
  const double power108 = std::pow(1.08, dT);
  const double KL12 = 0.001 * power108 / 0.05;  // diffusion between the layers, m/d
  const double SOD0 = 1.714 * JN + JC;
  const double CH4sat = 100.0 * (1.0 + H / 10.0) * std::pow(1.024, 20.0 - T);  // g O2/m3

  // No oxygen (or oxygen not a number), or nothing settling: the bed passes its diagenesis on.
  if (!(O20 >= 0.001) || JC + JN <= singlePrecision(0.0001f)) {
    SOD = 0.0;
    JNH4 = JN;
    JNO3 = 0.0;
    JCH4 = minOrNaN(std::sqrt(2.0 * KL12 * CH4sat * JC), JC);
    JPO4 = JP;
    CSOD = 0.0;
    return;
  }

  const double nitrificationKappa2 = kNitrificationKappa2 * std::pow(1.123, dT);
  const double denitrificationKappa1Squared = kDenitrificationKappa1Squared * power108;
  const double kappa2 = kDenitrificationKappa2 * power108;
  const double methaneKappa2 = kMethaneKappa2 * std::pow(1.079, dT / 2.0);

  // Damped fixed point on the demand: the surface mass-transfer velocity s = SOD / O20 sets the
  // layer-1 reactions, whose oxygen uptake is the new demand.
  double SODold = SOD0;
  double s = 0.0;
  double NH41 = 0.0, NO31 = 0.0, CH41 = 0.0;
  double csod = 0.0, SODnew = 0.0;
  for (int n = 1;; ++n) {
    s = SODold / O20;
    const double NIT = nitrificationKappa2 / s * kNitrificationNh4HalfSaturation /
                       (kNitrificationNh4HalfSaturation + NH41) * O20 / (kNitrificationO2HalfSaturation + O20);

    double NH4T1 = 0.0, NH4T2 = 0.0;  // total ammonium of layers 1 and 2
    LIN_SYS(-fdN * KL12 - w2 - fdN * NIT - fdN * s - (1.0 - fdN) * w12, fdN * KL12 + (1.0 - fdN) * w12,
            fdN * KL12 + w2 + (1.0 - fdN) * w12, -fdN * KL12 - w2 - (1.0 - fdN) * w12, -s * NH40, -JN, NH4T1, NH4T2);
    NH41 = fdN * NH4T1;
    const double NSOD = kO2PerNitrified * NIT * NH41;

    const double kappa1s = denitrificationKappa1Squared / s;
    double NO32 = 0.0;
    LIN_SYS(-KL12 - w2 - kappa1s - s, KL12, KL12 + w2, -KL12 - w2 - kappa2, -s * NO30 - NIT * NH41, 0.0, NO31, NO32);
    const double D1 = kappa1s * NO31;
    const double D2 = kappa2 * NO32;

    // Carbon left for methane after denitrification has used its share.
    double JCc = JC - (kO2PerDenitrified * D1 + kO2PerDenitrified * D2);
    if (!(JCc >= 0.0)) JCc = 0.0;
    const double CSODmax = minOrNaN(std::sqrt(2.0 * KL12 * CH4sat * JCc), JCc);

    const double kc = methaneKappa2 / s;
    CH41 = (CH40 * s + CSODmax) / (s + kc);
    csod = kc * CH41;

    SODnew = (SODold + NSOD + csod) / 2.0;
    // An undefined test result (NaN) ends the iteration like a met test.
    if (!(std::fabs(SODnew - SODold) / SODnew * 100.0 > 0.1)) break;
    if (n >= kSodPassLimit) {
      console << freeFormatLine({kSodIterationsExceeded}) << "\n";
      break;
    }
    SODold = SODnew;
  }
  SOD = SODnew;
  CSOD = csod;

  // Phosphate with the transfer velocity of the last pass; sorption in layer 1 rises with oxygen.
  const double pi1 = O20 <= 2.0 ? 20.0 * std::pow(20.0, O20 / 2.0) : 400.0;
  const double fd1 = 1.0 / (1.0 + 0.5 * pi1);
  double PO4T1 = 0.0, PO4T2 = 0.0;
  LIN_SYS(-fd1 * KL12 - w2 - fd1 * s - (1.0 - fd1) * w12, KL12 / 11.0 + kPhosphateLayer2Particulate * w12,
          fd1 * KL12 + w2 + (1.0 - fd1) * w12, -KL12 / 11.0 - w2 - kPhosphateLayer2Particulate * w12, -s * PO40, -JP,
          PO4T1, PO4T2);
  const double PO41 = fd1 * PO4T1;

  JNH4 = s * (NH41 - NH40);
  JPO4 = s * (PO41 - PO40);
  JNO3 = s * (NO31 - NO30);
  JCH4 = s * (CH41 - CH40);
}

void LIN_SYS(double a11, double a12, double a21, double a22, double b1, double b2, double& x1, double& x2) {
  const double d = a11 * a22 - a12 * a21;
  x1 = (b1 * a22 - a12 * b2) / d;
  x2 = (a11 * b2 - a21 * b1) / d;
}

}  // namespace varnok
