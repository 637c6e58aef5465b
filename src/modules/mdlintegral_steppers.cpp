// The Euler update, the stage arithmetic of the Runge-Kutta steppers and the sizing of their
// work states.
#include "modules/mdlintegral_steppers.hpp"

#include <cmath>
#include <string>

#include "runtime/diagnostics.hpp"
#include "runtime/freeformat_writer.hpp"

namespace varnok {
namespace {

// What replaces a constituent or internal nutrient that an Euler step leaves not >= 0.
constexpr double kEulerClip = 1.0e-6;

// Column i of a table stored column by column: its rows are contiguous.
inline double* column(Array2<double>& table, long i) { return &table(table.rowLower(), i); }
inline const double* column(const Array2<double>& table, long i) { return &table(table.rowLower(), i); }

long elementCount(const IntegrationState& state) { return static_cast<long>(state.INB.size()); }

// Where the slopes of one element start, one pointer per set of slopes; a stage sum has at
// most five sets.
struct ElementSlopes {
  const double* DC[6];
  const double* DTE[6];
  const double* DINB[6];
  const double* DIPB[6];
};

ElementSlopes elementSlopes(std::initializer_list<SlopeTerm> terms, long i) {
  ElementSlopes slopes{};
  int s = 0;
  for (const SlopeTerm& term : terms) {
    slopes.DC[s] = column(term.slopes->DC, i);
    slopes.DTE[s] = column(term.slopes->DTE, i);
    slopes.DINB[s] = &term.slopes->DINB(i);
    slopes.DIPB[s] = &term.slopes->DIPB(i);
    ++s;
  }
  return slopes;
}

// w1 k1 + w2 k2 + ..., left to right, of row `row` (0-based) of the element slopes `columns`.
inline double slopeSum(std::initializer_list<SlopeTerm> terms, const double* const* columns, int row) {
  const SlopeTerm* term = terms.begin();
  double sum = term->weight * columns[0][row];
  int s = 1;
  for (++term; term != terms.end(); ++term, ++s) sum = sum + term->weight * columns[s][row];
  return sum;
}

}  // namespace

void eulerUpdate(IntegrationState& y, const Derivatives& d, double dt) {
  const long n = elementCount(y);
  for (long i = 1; i <= n; ++i) {
    for (long r = 1; r <= 2; ++r) y.TE(r, i) = y.TE(r, i) + d.DTE(r, i) * dt;
    for (long k = 1; k <= 16; ++k) {
      y.C(k, i) = y.C(k, i) + d.DC(k, i) * dt;
      if (!(y.C(k, i) >= 0.0)) y.C(k, i) = kEulerClip;
    }
    y.INB(i) = y.INB(i) + dt * d.DINB(i);
    y.IPB(i) = y.IPB(i) + dt * d.DIPB(i);
    if (!(y.INB(i) >= 0.0)) y.INB(i) = kEulerClip;
    if (!(y.IPB(i) >= 0.0)) y.IPB(i) = kEulerClip;
  }
}

void stageUpdate(IntegrationState& out, const IntegrationState& y, double factor, std::initializer_list<SlopeTerm> terms,
                 bool clipped) {
  const long n = elementCount(y);
  for (long i = 1; i <= n; ++i) {
    const ElementSlopes slopes = elementSlopes(terms, i);
    const double* yC = column(y.C, i);
    const double* yTE = column(y.TE, i);
    double* outC = column(out.C, i);
    double* outTE = column(out.TE, i);
    for (int k = 0; k < 16; ++k) {
      outC[k] = yC[k] + factor * slopeSum(terms, slopes.DC, k);
      if (clipped && !(outC[k] >= 0.0)) outC[k] = kStageClip;
    }
    for (int r = 0; r < 2; ++r) outTE[r] = yTE[r] + factor * slopeSum(terms, slopes.DTE, r);
    out.INB(i) = y.INB(i) + factor * slopeSum(terms, slopes.DINB, 0);
    out.IPB(i) = y.IPB(i) + factor * slopeSum(terms, slopes.DIPB, 0);
    if (clipped && !(out.INB(i) >= 0.0)) out.INB(i) = kStageClip;
    if (clipped && !(out.IPB(i) >= 0.0)) out.IPB(i) = kStageClip;
  }
}

void errorEstimateUpdate(IntegrationState& errorEstimate, double h, std::initializer_list<SlopeTerm> terms) {
  const long n = elementCount(errorEstimate);
  for (long i = 1; i <= n; ++i) {
    const ElementSlopes slopes = elementSlopes(terms, i);
    double* errC = column(errorEstimate.C, i);
    double* errTE = column(errorEstimate.TE, i);
    for (int k = 0; k < 16; ++k) errC[k] = h * slopeSum(terms, slopes.DC, k);
    for (int r = 0; r < 2; ++r) errTE[r] = h * slopeSum(terms, slopes.DTE, r);
    errorEstimate.INB(i) = h * slopeSum(terms, slopes.DINB, 0);
    errorEstimate.IPB(i) = h * slopeSum(terms, slopes.DIPB, 0);
  }
}

void errorScales(IntegrationState& errorScale, const IntegrationState& y, const Derivatives& dydx, double h) {
  const long n = elementCount(y);
  for (long i = 1; i <= n; ++i) {
    const double* yC = column(y.C, i);
    const double* yTE = column(y.TE, i);
    const double* dC = column(dydx.DC, i);
    const double* dTE = column(dydx.DTE, i);
    double* scaleC = column(errorScale.C, i);
    double* scaleTE = column(errorScale.TE, i);
    for (int k = 0; k < 15; ++k) scaleC[k] = std::fabs(yC[k]) + std::fabs(h * dC[k]) + kScaleTiny;
    for (int r = 0; r < 2; ++r) scaleTE[r] = std::fabs(yTE[r]) + std::fabs(h * dTE[r]) + kScaleTiny;
  }
}

double errorRatio(const IntegrationState& errorEstimate, const IntegrationState& errorScale) {
  const long n = elementCount(errorEstimate);
  double largest = 0.0;
  for (long i = 1; i <= n; ++i) {
    const double* errC = column(errorEstimate.C, i);
    const double* errTE = column(errorEstimate.TE, i);
    const double* scaleC = column(errorScale.C, i);
    const double* scaleTE = column(errorScale.TE, i);
    for (int k = 0; k < 15; ++k) {
      const double quotient = std::fabs(errC[k] / scaleC[k]);
      if (quotient > largest) largest = quotient;
    }
    for (int r = 0; r < 2; ++r) {
      const double quotient = std::fabs(errTE[r] / scaleTE[r]);
      if (quotient > largest) largest = quotient;
    }
  }
  return largest / kTolerance;
}

void copyIntegratedValues(IntegrationState& to, const IntegrationState& from) {
  const long n = elementCount(from);
  for (long i = 1; i <= n; ++i) {
    const double* fromC = column(from.C, i);
    const double* fromTE = column(from.TE, i);
    double* toC = column(to.C, i);
    double* toTE = column(to.TE, i);
    for (int k = 0; k < 16; ++k) toC[k] = fromC[k];
    for (int r = 0; r < 2; ++r) toTE[r] = fromTE[r];
    to.INB(i) = from.INB(i);
    to.IPB(i) = from.IPB(i);
  }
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
