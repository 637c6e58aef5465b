// CLASS_OUTPUT: the statistics record of the recorded day (the last simulated day) and the
// writer of the result file.
#pragma once

#include "input_counts.hpp"
#include "nrtype.hpp"
#include "runtime/arrays.hpp"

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

// The empty record for nElem elements, nHw headwaters and stepsPerDay steps: every array 0 but
// TDY, NSTEPS 0. A failed allocation stops the run.
OutData OUTDATA_(int16 stepsPerDay, const InputCounts& counts);

}  // namespace varnok
