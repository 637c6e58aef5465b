// pH and carbonate chemistry of a water, and the dissolved-oxygen saturation.
// Alkalinity in mgCaCO3/L (eq/L for F and F2), total inorganic carbon in mol/L, temperature in
// C, conductivity in umhos/cm.
#pragma once

namespace varnok {

// Carbonate equilibrium constants of a water at temperature T and conductivity cond.
void CHEMRATES(double T, double& K1, double& K2, double& Kw, double& KH, double cond);

// Total inorganic carbon, mol/L.
double CT(double pH, double alk, double T, double cond);

// pH of a water by Newton iteration.
void PHSOLNEWTON(double& pH, double cT, double T, double alk, double cond);

// pH of a water by bisection between pH 3 and 13; stops the run when that range holds no sign
// change of the charge balance.
void PHSOLBISECT(double& pH, double cT, double T, double alk, double cond);

// pH between xl and xu at which a water of the given alkalinity holds the free CO2 co2.
void MODFP2(double xl, double xu, double& xr, double co2, double T, double alk, double cond);

// Saturation dissolved oxygen, mg/L, at temperature T and elevation (m).
double OXSAT(double T, double elevation);

// Charge-balance residuals, eq/L.
double F(double pH, double cT, double T, double alkEq, double cond);
double F2(double pH, double co2, double T, double alkEq, double cond);

}  // namespace varnok
