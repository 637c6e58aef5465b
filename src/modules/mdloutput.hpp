// CLASS_OUTPUT: the statistics record of the recorded day (the last simulated day) and the
// writer of the result file.
#pragma once

#include <string_view>

#include "input_counts.hpp"
#include "modules/mdlIntegralData.hpp"
#include "modules/mdlSrcIn.hpp"
#include "modules/mdlelement.hpp"
#include "modules/mdlelmtopology.hpp"
#include "modules/mdlrates.hpp"
#include "modules/mdlsystemparams.hpp"
#include "nrtype.hpp"
#include "runtime/arrays.hpp"
#include "runtime/text_file.hpp"

namespace varnok {

// Per element (1..nElem) and per headwater (1..nHw): minimum (MN), maximum (MX) and time
// integral over the recorded day (AV; the day is one day long, so the integral is the daily
// mean) of temperature, constituents, pH, un-ionised ammonia, total N and total P; the time
// integrals of the oxygen saturation (OSAV) and of the CO2-saturation pH (SAV); and per element
// the diurnal series (PR) at stored steps 0..S, step 0 being the start of the day.
struct OutData {
  int16 NSTEPS = 0;       // last stored step of the diurnal series
  Array1<double> TDY;     // (0:S) time of stored step s since the start of the day, days
  Array2<double> CMN, CMX, CAV;   // (16, nElem)
  Array1<double> TEMN, TEMX, TEAV, OSAV;
  Array1<double> PHMN, PHMX, PHAV, PHSAV;
  Array1<double> TNMN, TNMX, TNAV;
  Array1<double> TPMN, TPMX, TPAV;
  Array1<double> NH3MN, NH3MX, NH3AV;
  Array2<double> PHPR;    // (nElem, 0:S)
  Array2<double> NINBPR;  // (nElem, 0:S) bottom-algae nitrogen quota, mgN/gD
  Array2<double> NIPBPR;  // (nElem, 0:S) bottom-algae phosphorus quota, mgP/gD
  Array3<double> CPR;     // (16, nElem, 0:S)
  Array3<double> TEPR;    // (2, nElem, 0:S) water and sediment temperature
  Array2<double> CHWMN, CHWMX, CHWAV;  // (16, nHw)
  Array1<double> TEHWMN, TEHWMX, TEHWAV, OSHWAV;
  Array1<double> PHHWMN, PHHWMX, PHHWAV, PHHWSAV;
  Array1<double> TNHWMN, TNHWMX, TNHWAV;
  Array1<double> TPHWMN, TPHWMX, TPHWAV;
  Array1<double> NH3HWMN, NH3HWMX, NH3HWAV;
};

struct EvaluationWork;

// Derived quantities of a water, shared by the recorder and the report.

// pH from total inorganic carbon cT (mol/L), temperature T (C), alkalinity alk (mgCaCO3/L) and
// conductivity cond (umhos/cm), by the solver the run's pH method names.
double solvedPh(PhMethod method, double cT, double T, double alk, double cond);

// Un-ionised ammonia, ugN/L, of the ammonium nitrogen NH4 (ugN/L) at pH and temperature T (C):
// NH4 / (10^-pH / Ka + 1), with the acidity constant Ka = 10^-(0.09018 + 2729.92 / (T + 273.15)).
double unionisedAmmonia(double NH4, double pH, double T);

// Stop text when the record cannot be allocated (the error log gets the memory message).
inline constexpr std::string_view kOutDataAllocationStop = kIntegrationAllocationStop;

// The empty record for nElem elements, nHw headwaters and stepsPerDay steps: every array 0
// (TDY too: a day never recorded shows time 0), NSTEPS 0. A failed allocation stops the run.
OutData OUTDATA_(int16 stepsPerDay, const InputCounts& counts);

// Writes the eight sections of the result file, one after the other:
//   1. hydraulics, with every element's total reaeration read from `evaluation`;
//   2. the sources hour by hour: the loads of hours 0 to 23 are computed in turn into `loads`
//      (the evaluation work's), which are left as computed for hour 23;
//   3. temperature, and 4 to 6 the mean, minimum and maximum water quality, from `outData`;
//   7. the sediment fluxes of every element, read from `integration` in the order of the
//      columns: SOD, methane, ammonium, inorganic P, nitrate; then the prescribed SOD,
//      methane, ammonium and inorganic P fluxes of its reach;
//   8. the diurnal series, from `outData`.
// Besides the file, only section 2 writes anything, and only `loads`, which no other section
// reads; so the reaeration and the sediment fluxes are those of the last evaluation of the
// right-hand side.
void OUTPUT(TextFileWriter& result, const OutData& outData, const Array1<TopoNode>& TOPO,
            const Array1<Tributary>& TRIB, const Array1<ElementRecord>& ELM, const Array1<ElementRecord>& HW,
            const RateParams& rates, const SystemParams& systemParams, const IntegrationData& integration,
            const EvaluationWork& evaluation, const SourceData& sources, const InputCounts& counts,
            SourceLoads& loads);

}  // namespace varnok
