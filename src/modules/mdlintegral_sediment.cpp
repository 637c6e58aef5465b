// Sediment diagenesis under one element.
#include "modules/mdlintegral.hpp"

namespace varnok {

void SEDCALCNUMNEW(double JPOC, double JPON, double JPOP, double O20, double H, double T, double& SOD,
                   double& JNH4, double& JNO3, double& JCH4, double& JPO4, double NH40, double NO30, double PO40,
                   double CH40, double& CSOD, std::ostream& console) {
  (void)JPOC, (void)JPON, (void)JPOP, (void)O20, (void)H, (void)T, (void)NH40, (void)NO30, (void)PO40, (void)CH40,
      (void)console;
  SOD = JNH4 = JNO3 = JCH4 = JPO4 = CSOD = 0.0;
}

void LIN_SYS(double a11, double a12, double a21, double a22, double b1, double b2, double& x1, double& x2) {
  (void)a11, (void)a12, (void)a21, (void)a22, (void)b1, (void)b2;
  x1 = x2 = 0.0;
}

}  // namespace varnok
