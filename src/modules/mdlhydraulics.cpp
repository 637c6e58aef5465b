#include "modules/mdlhydraulics.hpp"

#include <cmath>
#include <string>

#include "model_constants.hpp"
#include "runtime/diagnostics.hpp"
#include "runtime/freeformat_writer.hpp"

namespace varnok {
namespace {

constexpr double kGravity = 9.81;  // m/s2
// A bed step or weir lower than 1 cm is not a drop (m).
constexpr double kDropThreshold = singlePrecision(0.01f);
// Convergence of the Manning depth: relative change in per cent.
constexpr double kDepthTolerancePercent = singlePrecision(0.001f);

struct Geometry {
  double depth, area, velocity, topWidth, wettedPerimeter;
};

// Weir: the head over the crest (sharp-crested weir formula, 1.83 in SI units) plus the weir
// height; the pool upstream is rectangular with the reach's bottom width.
Geometry weirGeometry(double Q, const ReachRecord& R) {
  const double B0 = R.bottomWidth;
  const double H = std::pow(Q / (1.83 * R.weirWidth), 2.0 / 3.0) + R.weirHeight;
  const double Ac = H * B0;
  return {H, Ac, Q / Ac, B0, 2.0 * H + B0};
}

Geometry ratingCurveGeometry(double Q, const ReachRecord& R) {
  const double U = R.velocityCoeff * std::pow(Q, R.velocityExp);
  const double H = R.depthCoeff * std::pow(Q, R.depthExp);
  const double Ac = Q / U;
  return {H, Ac, U, Ac / H, 2.0 * H + R.bottomWidth};
}

Geometry manningGeometry(double Q, const ReachRecord& R) {
  const double B0 = R.bottomWidth, s1 = R.sideSlope1, s2 = R.sideSlope2;
  const double H = DEPTHMANNING(Q, R.manningN, B0, s1, s2, R.channelSlope);
  const double Ac = (B0 + 0.5 * (s1 + s2) * H) * H;
  return {H, Ac, Q / Ac, B0 + (s1 + s2) * H, B0 + H * (std::sqrt(s1 * s1 + 1.0) + std::sqrt(s2 * s2 + 1.0))};
}

// Longitudinal dispersion of the channel (m2/s) from an empirical formula in velocity, bottom
// width, depth and shear velocity.
double channelDispersion(double U, double B0, double H, double S) {
  return 0.011 * (U * U) * (B0 * B0) / (H * std::sqrt(kGravity * H * S));
}

struct Reaeration {
  double rate;        // 1/d at 20 C
  ReaerationLabel label;
};

// Hydraulic quantities of one element that the reaeration formulas read.
struct ReaerationInputs {
  double U, H, Q, Ac, B, Rh, S;
};

bool needsSlope(ReaerationFormula model) {
  return model == ReaerationFormula::TsivoglouNeal || model == ReaerationFormula::ThackstonDawson ||
         model == ReaerationFormula::UsgsPoolRiffle || model == ReaerationFormula::UsgsChannelControl;
}

Reaeration owensGibbs(double U, double H, double c, double uExp, double hExp) {
  return {c * std::pow(U, uExp) / std::pow(H, hExp), ReaerationLabel::OwensGibbs};
}
Reaeration churchill(double U, double H) { return {5.026 * U / std::pow(H, 1.67), ReaerationLabel::Churchill}; }
Reaeration oConnorDobbins(double U, double H, double c) {
  return {c * std::pow(U, 0.5) / std::pow(H, 1.5), ReaerationLabel::OConnorDobbins};
}

// The built-in choice between the three classic formulas by depth and velocity.
Reaeration internalReaeration(double U, double H) {
  if (H < singlePrecision(0.61f))
    return owensGibbs(U, H, singlePrecision(5.32f), singlePrecision(0.67f), singlePrecision(1.85f));
  if (H <= singlePrecision(3.45f) * std::pow(U, 2.5)) return churchill(U, H);
  return oConnorDobbins(U, H, singlePrecision(3.93f));
}

Reaeration reaerationRate(ReaerationFormula model, const ReaerationInputs& in, double coeff, double velocityExponent,
                             double depthExponent) {
  const double U = in.U, H = in.H, Q = in.Q, S = in.S;
  // The 0.556 m3/s that separates the low- and high-flow USGS fits.
  const bool highFlow = Q >= singlePrecision(0.556f);
  if (model == ReaerationFormula::OConnorDobbins) return oConnorDobbins(U, H, 3.93);
  if (model == ReaerationFormula::Churchill) return churchill(U, H);
  if (model == ReaerationFormula::OwensGibbs) return owensGibbs(U, H, 5.32, 0.67, 1.85);
  if (model == ReaerationFormula::TsivoglouNeal) {
    // Escape coefficient per foot of drop (3.281 ft/m): 0.11 below 15 cfs, 0.054 above.
    const double c = Q < 0.4246905211535287 ? 0.11 : 0.054;
    return {c * kSecondsPerDay * S * U * 3.281, ReaerationLabel::TsivoglouNeal};
  }
  if (model == ReaerationFormula::ThackstonDawson) {
    const double shearVelocity = std::sqrt(kGravity * in.Rh * S);
    const double froude = U / std::sqrt(kGravity * in.Ac / in.B);
    return {2.16 * (1.0 + 9.0 * std::pow(froude, 0.25)) * shearVelocity / H, ReaerationLabel::ThackstonDawson};
  }
  if (model == ReaerationFormula::UsgsPoolRiffle) {
    if (highFlow) return {596.0 * std::pow(U * S, 0.528) * std::pow(Q, -0.136), ReaerationLabel::PoolRiffle};
    return {517.0 * std::pow(U * S, 0.524) * std::pow(Q, -0.242), ReaerationLabel::PoolRiffle};
  }
  if (model == ReaerationFormula::UsgsChannelControl) {
    if (highFlow)
      return {142.0 * std::pow(U * S, 0.333) * std::pow(H, -0.66) * std::pow(in.B, -0.243), ReaerationLabel::ChannelControl};
    return {88.0 * std::pow(U * S, 0.313) * std::pow(H, -0.353), ReaerationLabel::ChannelControl};
  }
  if (model == ReaerationFormula::UserSpecified)
    return {coeff * std::pow(U, velocityExponent) / std::pow(H, depthExponent), ReaerationLabel::UserSpecified};
  return internalReaeration(U, H);
}

}  // namespace

double DEPTHMANNING(double Q, double n, double B0, double ss1, double ss2, double S) {
  const double a = std::pow(Q * n, 0.6);
  const double b = std::pow(S, 0.3);
  const double sides = std::sqrt(ss2 * ss2 + 1.0) + std::sqrt(ss1 * ss1 + 1.0);
  double H = 0.0;
  double Hold = 0.0;
  int passes = 0;
  // The comparison is written so that a change that is not a number ends the loop.
  do {
    if (++passes > kManningPasses) fatalStop(kManningNoConvergence);
    Hold = H;
    const double P = B0 + Hold * sides;
    H = a * std::pow(P, 0.4) / (B0 + 0.5 * (ss1 + ss2) * Hold) / b;
  } while (std::fabs((H - Hold) / H) * 100.0 >= kDepthTolerancePercent);
  return H;
}

void CALCHYDRAULICS(int16 n, Array1<ElementRecord>& items) {
  for (int16 i = 1; i <= n; ++i) {
    ElementRecord& e = items(i);
    const ReachRecord& R = *e.reach;
    const double Q = e.flow;
    Geometry g;
    if (R.weirHeight > 0.0 && R.weirWidth > 0.0) {
      if (!(R.bottomWidth > 0.0)) fatalStop(kWeirNeedsWidth);
      g = weirGeometry(Q, R);
    } else if (R.velocityCoeff > 0.0 && R.depthCoeff > 0.0) {
      g = ratingCurveGeometry(Q, R);
    } else {
      if (!(R.manningN > 0.0 && R.bottomWidth > 0.0 && R.sideSlope1 >= 0.0 && R.sideSlope2 >= 0.0 &&
            R.channelSlope > 0.0))
        fatalStop(kInsufficientHydraulicInputs);
      g = manningGeometry(Q, R);
    }
    e.depth = g.depth;
    e.crossSectionArea = g.area;
    e.velocity = g.velocity;
    e.topWidth = g.topWidth;
    e.hydraulicRadius = g.area / g.wettedPerimeter;
    e.bottomAlgaeArea = R.bottomAlgaeCoverage * g.topWidth * R.elementLength;
    e.surfaceArea = g.topWidth * R.elementLength;
    e.sodArea = R.sodCoverage * g.topWidth * R.elementLength;
    e.volume = g.area * R.elementLength;
  }
}

void CALCDISPERSIONCOEFF(int16 n, Array1<ElementRecord>& items, const Array1<TopoNode>& TOPO, bool isHeadwater) {
  for (int16 i = 1; i <= n; ++i) {
    ElementRecord& e = items(i);
    ReachRecord& R = *e.reach;
    const double U = e.velocity, H = e.depth, dx = R.elementLength;
    double E = 0.0;  // longitudinal dispersion, m2/s
    if (R.prescribedDispersion >= 0.0) {
      E = R.prescribedDispersion;
    } else if (R.channelSlope > 0.0) {
      E = channelDispersion(U, R.bottomWidth, H, R.channelSlope);
    } else if (R.manningN > 0.0) {
      // Weir and rating-curve reaches without a slope: the slope that Manning's equation gives
      // for this element's flow, kept in the reach for its later elements and the report.
      const double slope = R.manningN * U / std::pow(e.hydraulicRadius, singlePrecision(2.0f / 3.0f));
      R.channelSlope = slope * slope;
      E = channelDispersion(U, R.bottomWidth, H, R.channelSlope);
    }
    // The upwind scheme already disperses by half the velocity times the element length.
    const double En = U * dx * 0.5;
    double passed = 0.0, reported = 0.0;
    if (En > E) {
      reported = En;
    } else {
      passed = reported = E - En;
    }
    const double meanDx = isHeadwater ? dx : (dx + items(TOPO(i).down).reach->elementLength) * 0.5;
    e.bulkDispersion = passed * e.crossSectionArea / meanDx;
    e.reportedDispersion = reported * e.crossSectionArea / meanDx;
  }
}

void CALCREAERATIONCOEFF(const InputCounts& counts, Array1<ElementRecord>& ELM, ReaerationFormula model, double coeff,
                         double velocityExponent, double depthExponent) {
  const bool slopeModel = needsSlope(model);
  for (int16 i = 1; i <= counts.nElem; ++i) {
    ElementRecord& e = ELM(i);
    const ReachRecord& R = *e.reach;
    if (R.prescribedReaeration >= 0.0) {
      e.reaerationRate = R.prescribedReaeration;
      e.reaerationLabel = ReaerationLabel::Specified;
      continue;
    }
    if (slopeModel && R.channelSlope == 0.0)
      throw FatalStop(freeFormatLine({"*", reaerationFormulaName(model), kSlopeModelLogTail}), std::string(kSlopeModelStop));
    const ReaerationInputs in{e.velocity, e.depth, e.flow, e.crossSectionArea, e.topWidth, e.hydraulicRadius,
                              R.channelSlope};
    const Reaeration ka = reaerationRate(model, in, coeff, velocityExponent, depthExponent);
    e.reaerationRate = ka.rate;
    e.reaerationLabel = ka.label;
  }
}

void CALCHYDRULICS_DISPERSION_REARATION(const InputCounts& counts, Array1<ElementRecord>& ELM,
                                        Array1<ElementRecord>& HW, const Array1<TopoNode>& TOPO,
                                        const Array1<Tributary>& TRIB, ReaerationFormula reaerationModel,
                                        double userReaerationCoeff, double userReaerationVelocityExp,
                                        double userReaerationDepthExp) {
  const int16 nElem = counts.nElem, nHw = counts.nHw;

  // Flow balance: headwater j feeds the j-th branch top in element order; a junction element
  // also receives the outflow of the tributary's last element, numbered just before it. The
  // flow keeps a negative net inflow; the inflow shown is clipped at 0.
  int16 j = 0;
  for (int16 i = 1; i <= nElem; ++i) {
    ElementRecord& e = ELM(i);
    const TopoNode& node = TOPO(i);
    if (node.isHeadwaterTop) {
      ++j;
      e.flow = e.inflow - e.abstraction + HW(j).flow;
    } else {
      e.flow = ELM(node.up).flow + e.inflow - e.abstraction;
      if (node.receivesTributary) e.flow += ELM(i - 1).flow;
    }
    if (e.inflow < 0.0) e.inflow = 0.0;
  }

  CALCHYDRAULICS(nHw, HW);
  CALCDISPERSIONCOEFF(nHw, HW, TOPO, true);
  CALCHYDRAULICS(nElem, ELM);
  CALCDISPERSIONCOEFF(nElem, ELM, TOPO, false);
  CALCREAERATIONCOEFF(counts, ELM, reaerationModel, userReaerationCoeff, userReaerationVelocityExp,
                      userReaerationDepthExp);

  // Travel time from the top of the branch; at a junction it continues from the main stem.
  for (int16 i = 1; i <= nElem; ++i) {
    ElementRecord& e = ELM(i);
    const double t = e.volume / e.flow / kSecondsPerDay;
    e.travelTime = TOPO(i).isHeadwaterTop ? t : ELM(TOPO(i).up).travelTime + t;
  }

  // Reach ends: a weir or a step down in the bed to the next element passes no dispersion and
  // gets the fall of the water surface as its drop. The last element of the network is
  // compared with the boundary element, which lies in the last reach with depth 0.
  for (int16 f = 1; f <= nElem; ++f) {
    ElementRecord& last = ELM(f);
    if (f < nElem && ELM(f + 1).reach == last.reach) continue;
    const ElementRecord& below = ELM(TOPO(f).down);
    const ReachRecord& R = *last.reach;
    const ReachRecord& Rd = *below.reach;
    if (R.weirHeight > kDropThreshold || Rd.elevUp + kDropThreshold < R.elevDown) {
      last.bulkDispersion = 0.0;
      last.reportedDispersion = 0.0;
      const double drop = (R.elevDown + last.depth) - (Rd.elevUp + below.depth);
      last.dropHeight = drop < 0.0 ? 0.0 : drop;
    }
  }

  // Headwaters: the same rule against the first element of the branch they feed.
  for (int16 k = 1; k <= nHw; ++k) {
    ElementRecord& hw = HW(k);
    const ElementRecord& top = ELM(TRIB(k).first);
    const ReachRecord& Rd = *top.reach;
    if (hw.reach->weirHeight > kDropThreshold || Rd.elevUp + kDropThreshold < hw.elevation) {
      hw.bulkDispersion = 0.0;
      hw.reportedDispersion = 0.0;
      const double drop = (hw.elevation + hw.depth) - (Rd.elevUp + top.depth);
      hw.dropHeight = drop < 0.0 ? 0.0 : drop;
    } else {
      hw.dropHeight = 0.0;
    }
  }

  // Without a given downstream boundary nothing is exchanged with the water below the outlet.
  if (!counts.downstreamPrescribed) ELM(nElem).bulkDispersion = 0.0;

  for (int16 i = 1; i <= nElem; ++i) {
    ElementRecord& e = ELM(i);
    e.inflowPerDay = e.inflow * kSecondsPerDay;
    e.abstractionPerDay = e.abstraction * kSecondsPerDay;
    e.flowPerDay = e.flow * kSecondsPerDay;
    e.dispersionPerDay = e.bulkDispersion * kSecondsPerDay;
  }
  for (int16 k = 1; k <= nHw; ++k) {
    HW(k).flowPerDay = HW(k).flow * kSecondsPerDay;
    HW(k).dispersionPerDay = HW(k).bulkDispersion * kSecondsPerDay;
  }
}

}  // namespace varnok
