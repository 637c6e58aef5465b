// The Euler update, the stage arithmetic of the Runge-Kutta steppers and the sizing of their
// work states.
#include "modules/mdlintegral_steppers.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

#include "runtime/diagnostics.hpp"
#include "runtime/freeformat_writer.hpp"

namespace varnok {
namespace {

// What replaces a constituent or internal nutrient that an Euler step leaves not >= 0.
constexpr double kEulerClip = 1.0e-6;

long elementCount(const IntegrationState& state) { return static_cast<long>(state.INB.size()); }

// Where the integrated values (or their slopes) of element 1 start. The tables are stored
// column by column, so element e (from 0) starts at C[16 e], TE[2 e], INB[e], IPB[e], its rows
// one after the other. Built only for states with at least one element.
template <class T>
struct Values {
  T* C;
  T* TE;
  T* INB;
  T* IPB;
};

template <class State>
auto valuesOf(State& s) {
  using T = std::remove_reference_t<decltype(s.C(1, 1))>;
  return Values<T>{&s.C(1, 1), &s.TE(1, 1), &s.INB(1), &s.IPB(1)};
}

Values<const double> valuesOf(const Derivatives& d) {
  return Values<const double>{&d.DC(1, 1), &d.DTE(1, 1), &d.DINB(1), &d.DIPB(1)};
}

// The sets of slopes of one stage sum, with their weights; at most five sets.
struct StageSlopes {
  int count = 0;
  double weight[5] = {};
  Values<const double> slopes[5] = {};
};

StageSlopes stageSlopes(std::initializer_list<SlopeTerm> terms) {
  StageSlopes k;
  for (const SlopeTerm& term : terms) {
    k.weight[k.count] = term.weight;
    k.slopes[k.count] = valuesOf(*term.slopes);
    ++k.count;
  }
  return k;
}

// w1 k1 + w2 k2 + ... + wN kN, left to right, of value j of the table `table` of the slopes.
template <int N>
inline double slopeSum(const StageSlopes& k, const double* Values<const double>::*table, long j) {
  double sum = k.weight[0] * (k.slopes[0].*table)[j];
  for (int s = 1; s < N; ++s) sum = sum + k.weight[s] * (k.slopes[s].*table)[j];
  return sum;
}

// Calls body.template operator()<N>() with N the number of sets of slopes, so that the stage
// sums unroll.
template <class Body>
void withTermCount(const StageSlopes& k, Body&& body) {
  switch (k.count) {
    case 1: body.template operator()<1>(); break;
    case 2: body.template operator()<2>(); break;
    case 3: body.template operator()<3>(); break;
    case 4: body.template operator()<4>(); break;
    default: body.template operator()<5>(); break;
  }
}

using V = Values<const double>;

template <int N, bool Clipped>
void stageUpdateOf(Values<double> out, Values<const double> y, double factor, const StageSlopes& k, long n) {
  for (long e = 0; e < n; ++e) {
    for (long j = 16 * e; j < 16 * e + 16; ++j) {
      out.C[j] = y.C[j] + factor * slopeSum<N>(k, &V::C, j);
      if (Clipped && !(out.C[j] >= 0.0)) out.C[j] = kStageClip;
    }
    for (long j = 2 * e; j < 2 * e + 2; ++j) out.TE[j] = y.TE[j] + factor * slopeSum<N>(k, &V::TE, j);
    out.INB[e] = y.INB[e] + factor * slopeSum<N>(k, &V::INB, e);
    out.IPB[e] = y.IPB[e] + factor * slopeSum<N>(k, &V::IPB, e);
    if (Clipped && !(out.INB[e] >= 0.0)) out.INB[e] = kStageClip;
    if (Clipped && !(out.IPB[e] >= 0.0)) out.IPB[e] = kStageClip;
  }
}

template <int N>
void errorEstimateOf(Values<double> out, double h, const StageSlopes& k, long n) {
  for (long e = 0; e < n; ++e) {
    for (long j = 16 * e; j < 16 * e + 16; ++j) out.C[j] = h * slopeSum<N>(k, &V::C, j);
    for (long j = 2 * e; j < 2 * e + 2; ++j) out.TE[j] = h * slopeSum<N>(k, &V::TE, j);
    out.INB[e] = h * slopeSum<N>(k, &V::INB, e);
    out.IPB[e] = h * slopeSum<N>(k, &V::IPB, e);
  }
}

}  // namespace

void eulerUpdate(IntegrationState& state, const Derivatives& d, double dt) {
  const long n = elementCount(state);
  if (n == 0) return;
  const Values<double> y = valuesOf(state);
  const Values<const double> dy = valuesOf(d);
  for (long e = 0; e < n; ++e) {
    for (long j = 2 * e; j < 2 * e + 2; ++j) y.TE[j] = y.TE[j] + dy.TE[j] * dt;
    for (long j = 16 * e; j < 16 * e + 16; ++j) {
      y.C[j] = y.C[j] + dy.C[j] * dt;
      if (!(y.C[j] >= 0.0)) y.C[j] = kEulerClip;
    }
    y.INB[e] = y.INB[e] + dt * dy.INB[e];
    y.IPB[e] = y.IPB[e] + dt * dy.IPB[e];
    if (!(y.INB[e] >= 0.0)) y.INB[e] = kEulerClip;
    if (!(y.IPB[e] >= 0.0)) y.IPB[e] = kEulerClip;
  }
}

void stageUpdate(IntegrationState& out, const IntegrationState& y, double factor, std::initializer_list<SlopeTerm> terms,
                 bool clipped) {
  const long n = elementCount(y);
  if (n == 0) return;
  const StageSlopes k = stageSlopes(terms);
  withTermCount(k, [&]<int N>() {
    if (clipped)
      stageUpdateOf<N, true>(valuesOf(out), valuesOf(y), factor, k, n);
    else
      stageUpdateOf<N, false>(valuesOf(out), valuesOf(y), factor, k, n);
  });
}

void errorEstimateUpdate(IntegrationState& errorEstimate, double h, std::initializer_list<SlopeTerm> terms) {
  const long n = elementCount(errorEstimate);
  if (n == 0) return;
  const StageSlopes k = stageSlopes(terms);
  withTermCount(k, [&]<int N>() { errorEstimateOf<N>(valuesOf(errorEstimate), h, k, n); });
}

void errorScales(IntegrationState& errorScale, const IntegrationState& state, const Derivatives& d, double h) {
  const long n = elementCount(state);
  if (n == 0) return;
  const Values<double> scale = valuesOf(errorScale);
  const Values<const double> y = valuesOf(state);
  const Values<const double> dy = valuesOf(d);
  for (long e = 0; e < n; ++e) {
    for (long j = 16 * e; j < 16 * e + 15; ++j)
      scale.C[j] = std::fabs(y.C[j]) + std::fabs(h * dy.C[j]) + kScaleTiny;
    for (long j = 2 * e; j < 2 * e + 2; ++j)
      scale.TE[j] = std::fabs(y.TE[j]) + std::fabs(h * dy.TE[j]) + kScaleTiny;
  }
}

double errorRatio(const IntegrationState& errorEstimate, const IntegrationState& errorScale) {
  const long n = elementCount(errorEstimate);
  double largest = 0.0;
  if (n == 0) return largest / kTolerance;
  const Values<const double> err = valuesOf(errorEstimate);
  const Values<const double> scale = valuesOf(errorScale);
  for (long e = 0; e < n; ++e) {
    for (long j = 16 * e; j < 16 * e + 15; ++j) {
      const double quotient = std::fabs(err.C[j] / scale.C[j]);
      if (quotient > largest) largest = quotient;
    }
    for (long j = 2 * e; j < 2 * e + 2; ++j) {
      const double quotient = std::fabs(err.TE[j] / scale.TE[j]);
      if (quotient > largest) largest = quotient;
    }
  }
  return largest / kTolerance;
}

void copyIntegratedValues(IntegrationState& to, const IntegrationState& from) {
  const long n = elementCount(from);
  if (n == 0) return;
  const Values<const double> source = valuesOf(from);
  const Values<double> target = valuesOf(to);
  std::copy_n(source.C, 16 * n, target.C);
  std::copy_n(source.TE, 2 * n, target.TE);
  std::copy_n(source.INB, n, target.INB);
  std::copy_n(source.IPB, n, target.IPB);
}

void stopStepping(std::string_view text) { throw FatalStop(freeFormatLine({text}), std::string(text)); }

void sizeRk4Work(Rk4Work& work, const InputCounts& counts) {
  // Set-up only: the module arrays that INTEGRATION_ also sizes are not the run's here.
  IntegrationData scratch;
  work.stageState = INTEGRATION_(counts, scratch);
  sizeDerivatives(work.k2, counts);
  sizeDerivatives(work.k3, counts);
  sizeDerivatives(work.k4, counts);
}

void sizeAdaptiveWork(AdaptiveWork& work, const InputCounts& counts) {
  IntegrationData scratch;
  for (IntegrationState* state :
       {&work.stepState, &work.errorScale, &work.trialState, &work.errorEstimate, &work.stageState})
    *state = INTEGRATION_(counts, scratch);
  for (Derivatives* slopes : {&work.k1, &work.k2, &work.k3, &work.k4, &work.k5, &work.k6})
    sizeDerivatives(*slopes, counts);
}

}  // namespace varnok
