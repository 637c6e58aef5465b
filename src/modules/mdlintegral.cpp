#include "modules/mdlintegral.hpp"

#include "run.hpp"

namespace varnok {

void INTEGRATION(Run& run) { (void)run; }

}  // namespace varnok
