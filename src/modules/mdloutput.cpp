#include "modules/mdloutput.hpp"

namespace varnok {

OutData OUTDATA_(int16 stepsPerDay, const InputCounts& counts) {
  const long n = counts.nElem > 0 ? counts.nElem : 0;
  const long h = counts.nHw > 0 ? counts.nHw : 0;
  const long s = stepsPerDay;
  OutData out;
  out.TDY.resize(0, s);
  for (Array2<double>* a : {&out.CMN, &out.CMX, &out.CAV}) a->resize(1, 16, 1, n);
  for (Array1<double>* a : {&out.TEMN, &out.TEMX, &out.TEAV, &out.OSAV, &out.PHMN, &out.PHMX, &out.PHAV,
                            &out.PHSAV, &out.TNMN, &out.TNMX, &out.TNAV, &out.TPMN, &out.TPMX, &out.TPAV,
                            &out.NH3MN, &out.NH3MX, &out.NH3AV})
    a->resize(1, n);
  for (Array2<double>* a : {&out.PHPR, &out.NINBPR, &out.NIPBPR}) a->resize(1, n, 0, s);
  out.CPR.resize(1, 16, 1, n, 0, s);
  out.TEPR.resize(1, 2, 1, n, 0, s);
  for (Array2<double>* a : {&out.CHWMN, &out.CHWMX, &out.CHWAV}) a->resize(1, 16, 1, h);
  for (Array1<double>* a : {&out.TEHWMN, &out.TEHWMX, &out.TEHWAV, &out.OSHWAV, &out.PHHWMN, &out.PHHWMX,
                            &out.PHHWAV, &out.PHHWSAV, &out.TNHWMN, &out.TNHWMX, &out.TNHWAV, &out.TPHWMN,
                            &out.TPHWMX, &out.TPHWAV, &out.NH3HWMN, &out.NH3HWMX, &out.NH3HWAV})
    a->resize(1, h);
  return out;
}

}  // namespace varnok
