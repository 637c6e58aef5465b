// CLASS_HYDRAULICS: the steady hydraulics of the network, computed once at start-up: flows,
// hydraulic geometry (weir, rating curve or Manning channel), dispersion, reaeration at 20 C,
// travel times, drops at reach ends and below headwaters, and the per-day copies the mass
// balances use.
#pragma once

#include <string_view>

#include "input_counts.hpp"
#include "modules/mdlelement.hpp"
#include "modules/mdlelmtopology.hpp"
#include "modules/mdlrates.hpp"
#include "nrtype.hpp"
#include "runtime/arrays.hpp"
#include "runtime/fixed_text.hpp"

namespace varnok {

// A weir item (element or headwater) whose reach has no bottom width; log line and stop text.
inline constexpr std::string_view kWeirNeedsWidth = "Reaches with weirs must have a width entered!";
// A Manning channel without a positive roughness, width and slope or with a negative side
// slope; log line and stop text.
inline constexpr std::string_view kInsufficientHydraulicInputs = "* Insufficient hydraulic inputs to proceed!";
// A Manning depth that has not converged after kManningPasses passes; log line and stop text.
// In exact arithmetic the iteration shrinks the error of the log of the depth at least by 0.6
// per pass and converges within about 40 passes from any start; only depths that underflow or
// overflow can keep it going forever (a flow, width and slope near the smallest doubles).
inline constexpr std::string_view kManningNoConvergence = "* Manning depth iteration does not converge!";
inline constexpr int kManningPasses = 1000;
// A slope-based reaeration model on a reach whose channel slope is exactly 0. The log line is
// "*", the model name and this tail; the stop text names no segment number.
inline constexpr std::string_view kSlopeModelLogTail = " model requires a non-zero channel slope for segments";
inline constexpr std::string_view kSlopeModelStop = "kai requires a non-zero channel slope for segment ";

// Start-up driver: flow balance over the elements, hydraulics and dispersion of the headwaters
// and of the elements, reaeration of the elements, travel times, drops and zeroed dispersion
// at reach ends and below headwaters, and the per-day flows. The last four arguments are the
// run's reaeration model and the coefficient and exponents of its "User specified" formula.
void CALCHYDRULICS_DISPERSION_REARATION(const InputCounts& counts, Array1<ElementRecord>& ELM,
                                        Array1<ElementRecord>& HW, const Array1<TopoNode>& TOPO,
                                        const Array1<Tributary>& TRIB, ReaerationFormula reaerationModel,
                                        double userReaerationCoeff, double userReaerationVelocityExp,
                                        double userReaerationDepthExp);

// Depth, area, velocity, widths, hydraulic radius, areas and volume of items 1..n from their
// flow and reach data. The first option that applies is used: weir, rating curve, Manning.
void CALCHYDRAULICS(int16 n, Array1<ElementRecord>& items);

// Normal depth (m) of a trapezoidal channel by fixed-point iteration of Manning's equation:
// flow Q (m3/s), roughness n, bottom width B0 (m), side slopes ss1, ss2 (horizontal per
// vertical), bottom slope S. Iterates until the relative change is below 0.001 %; a change that
// is not a number (zero flow) ends the iteration, and kManningPasses passes without
// convergence stop the run.
double DEPTHMANNING(double Q, double n, double B0, double ss1, double ss2, double S);

// Bulk dispersion (m3/s) of items 1..n towards their downstream neighbour: the longitudinal
// dispersion beyond the numerical dispersion of the scheme (half velocity times element
// length), and the value the hydraulics summary prints. For the headwaters (isHeadwater) the
// topology is not used. May store a slope back-calculated from Manning's equation into a reach.
void CALCDISPERSIONCOEFF(int16 n, Array1<ElementRecord>& items, const Array1<TopoNode>& TOPO, bool isHeadwater);

// Hydraulic reaeration rate at 20 C (1/d) and formula label of elements 1..nElem: the reach's
// prescribed rate, or the formula named by `model`.
void CALCREAERATIONCOEFF(const InputCounts& counts, Array1<ElementRecord>& ELM, ReaerationFormula model, double coeff,
                         double velocityExponent, double depthExponent);

}  // namespace varnok
