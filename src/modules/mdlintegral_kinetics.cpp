// Kinetics of one element: algae, nutrients, oxygen, carbon and pathogens.
#include "modules/mdlintegral.hpp"

namespace varnok {

void elementKinetics(long i, const ElementRecord& element, const RateParams& rates, const LightHeatParams& lightHeat,
                     const TemperatureCorrectedRates& corrected, const IntegrationState& state,
                     const ElementKineticsInput& input, double& IAT, double& CSOD, Derivatives& derivatives,
                     IntegrationData& data, std::ostream& console) {
  (void)i, (void)element, (void)rates, (void)lightHeat, (void)corrected, (void)state, (void)input, (void)IAT,
      (void)CSOD, (void)derivatives, (void)data, (void)console;
}

}  // namespace varnok
