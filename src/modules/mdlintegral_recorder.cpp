// Recorder of the recorded day: statistics and diurnal series of the last simulated day.
#include "modules/mdlintegral.hpp"

namespace varnok {

void SAVE_INIT_STEP(const IntegrationState& state, OutData& outData, double dt, const SystemParams& systemParams,
                    const RateParams& rates, const IntegrationData& data, const InputCounts& counts,
                    RecorderWork& work) {
  (void)state, (void)outData, (void)dt, (void)systemParams, (void)rates, (void)data, (void)counts, (void)work;
}

void SAVE_A_STEP(const IntegrationState& state, OutData& outData, double h, const SystemParams& systemParams,
                 const RateParams& rates, const IntegrationData& data, const InputCounts& counts, RecorderWork& work) {
  (void)state, (void)outData, (void)h, (void)systemParams, (void)rates, (void)data, (void)counts, (void)work;
}

}  // namespace varnok
