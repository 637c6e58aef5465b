// The Euler update and the sizing of the steppers' work states.
#include "modules/mdlintegral_steppers.hpp"

namespace varnok {

void eulerUpdate(IntegrationState& y, const Derivatives& d, double dt) { (void)y, (void)d, (void)dt; }

void sizeRk4Work(Rk4Work& work, const InputCounts& counts) { (void)work, (void)counts; }

void sizeAdaptiveWork(AdaptiveWork& work, const InputCounts& counts) { (void)work, (void)counts; }

}  // namespace varnok
