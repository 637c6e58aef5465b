// The steppers of the simulation engine. They combine states and derivatives and call the
// right-hand side they are given; they know nothing of the model beyond the layout of a state.
// A right-hand side is any callable rhs(double t, IntegrationState& state, Derivatives& slopes)
// that fills `slopes` at (t, state) and may rewrite the boundary values of `state`.
#pragma once

#include "modules/mdlIntegralData.hpp"

namespace varnok {

// Euler update of the integrated values of y by dt days with the derivatives d: temperatures
// unclipped; constituents, INB and IPB that are not >= 0 become 1.0e-6 (double precision).
void eulerUpdate(IntegrationState& y, const Derivatives& d, double dt);

// Work of the fourth-order Runge-Kutta step, sized once per run.
struct Rk4Work {
  IntegrationState stageState;
  Derivatives k2, k3, k4;
};
void sizeRk4Work(Rk4Work& work, const InputCounts& counts);

// One classical fourth-order Runge-Kutta step of y from t to t + h, in place; k1 receives the
// slopes at (t, y).
template <class Rhs>
void RK4(IntegrationState& y, Derivatives& k1, double t, double h, Rk4Work& work, Rhs&& rhs) {
  (void)y, (void)k1, (void)t, (void)h, (void)work, (void)rhs;
}

// Work of the adaptive Cash-Karp method, sized once per run.
struct AdaptiveWork {
  IntegrationState stepState, errorScale, trialState, errorEstimate, stageState;
  Derivatives k1, k2, k3, k4, k5, k6;
};
void sizeAdaptiveWork(AdaptiveWork& work, const InputCounts& counts);

// Integrates `start` from x1 to x2 with the first trial step h1; when `record` is set, calls
// recorder(const IntegrationState& stepState, double stepTaken) after every accepted step.
template <class Rhs, class Recorder>
void ODEINT(IntegrationState& start, double x1, double x2, double h1, bool record, AdaptiveWork& work, Rhs&& rhs,
            Recorder&& recorder) {
  (void)start, (void)x1, (void)x2, (void)h1, (void)record, (void)work, (void)rhs, (void)recorder;
}

}  // namespace varnok
