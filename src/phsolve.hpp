// CLASS_PHSOLVE: pH and carbonate chemistry of a water, and the dissolved-oxygen saturation.
// Alkalinity in mgCaCO3/L (eq/L for F and F2), total inorganic carbon and free CO2 in mol/L,
// temperature in C, conductivity in umhos/cm. Every operation is a pure function of its
// arguments.
#pragma once

#include <string_view>

namespace varnok {

// The charge balance of a water holds no sign change between pH 3 and 13.
inline constexpr std::string_view kBadPhGuesses = "Bad pH guesses. Try a smaller calculation step!";
// The false-position search for the CO2-saturation pH did not settle within 100 iterations.
inline constexpr std::string_view kMaximumIterationsExceeded = "maximum iterations exceeded.";

// Carbonate equilibrium constants of a water at temperature T and conductivity cond: K1, K2
// (mol/L) and Kw ((mol/L)^2) corrected for ionic activity, Henry's constant KH (mol/(L atm)).
void CHEMRATES(double T, double& K1, double& K2, double& Kw, double& KH, double cond);

// The four constants as one value, for a caller that needs them for the pH solution and for
// itself at the same temperature and conductivity.
struct CarbonateConstants {
  double K1, K2, Kw, KH;
};
CarbonateConstants carbonateConstants(double T, double cond);

// PHSOLNEWTON and PHSOLBISECT of a water whose constants, at its temperature and
// conductivity, are `k`: the same results, without working the constants out again.
void phByNewton(double& pH, double cT, double alk, const CarbonateConstants& k);
void phByBisection(double& pH, double cT, double alk, const CarbonateConstants& k);

// Total inorganic carbon, mol/L, of a water of known pH.
double CT(double pH, double alk, double T, double cond);

// pH of a water by Newton iteration from pH 7, at most 13 steps.
void PHSOLNEWTON(double& pH, double cT, double T, double alk, double cond);

// pH of a water by 13 halvings of the range pH 3 to 13; stops the run when that range holds no
// sign change of the charge balance.
void PHSOLBISECT(double& pH, double cT, double T, double alk, double cond);

// pH between xl and xu at which a water of the given alkalinity holds the free CO2 co2, by
// modified false position; stops the run after more than 100 iterations.
void MODFP2(double xl, double xu, double& xr, double co2, double T, double alk, double cond);

// Saturation dissolved oxygen, mg/L, at temperature T and elevation (m).
double OXSAT(double T, double elevation);

// Charge-balance residuals, eq/L: of a water of total inorganic carbon cT, and of a water
// whose free CO2 is co2.
double F(double pH, double cT, double T, double alkEq, double cond);
double F2(double pH, double co2, double T, double alkEq, double cond);

}  // namespace varnok
