/*
 * Allocates and clears the arrays that the integration works on. INITINTEGRATION has to run before
 * INTEGRATION_, which resets the sediment fluxes but does not size them. Derivatives are sized
 * once and then cleared in place, as are kept states. The sizing routines turn a failed allocation
 * into a fatal stop.
 */
#include "modules/mdlIntegralData.hpp"

#include <algorithm>
#include <new>
#include <string>

#include "runtime/diagnostics.hpp"
#include "runtime/freeformat_writer.hpp"

namespace varnok {
namespace {

[[noreturn]] void stopForMemory(std::string_view stopText) {
  throw FatalStop(freeFormatLine({kInsufficientMemory}), std::string(stopText));
}

template <class Table>
void fillZero(Table& table) {
  std::fill(table.begin(), table.end(), 0.0);
}

// A table is stored column by column without gaps: one pass over its values.
void fillZero(Array2<double>& table) {
  // An empty table has no first value whose address could be taken, so it must leave before the
  // indexing below.
  if (table.empty()) return;
  double* first = &table(table.rowLower(), table.colLower());
  // This points at the final value itself, hence the fill runs to last + 1. A table of 2 rows and
  // 3 columns gets six values cleared.
  double* last = &table(table.rowUpper(), table.colUpper());
  std::fill(first, last + 1, 0.0);
}

}  // namespace

IntegrationState INTEGRATION_(const InputCounts& counts, IntegrationData& data) {
  const long n = counts.nElem;
  const long h = counts.nHw;
  IntegrationState state;
  try {
    data.OS.resize(1, n, 0.0);
    state.INB.resize(1, n, 0.0);
    state.IPB.resize(1, n, 0.0);
    state.C.resize(1, 16, 1, n + 1, 0.0);
    state.TE.resize(1, 2, 1, n + 1, 0.0);
    state.CHW.resize(1, 16, 1, h, 0.0);
    state.TEHW.resize(1, h, 0.0);
  } catch (const std::bad_alloc&) {
    stopForMemory(kIntegrationAllocationStop);
  }
  fillZero(data.SODPR);
  fillZero(data.JNH4PR);
  fillZero(data.JNO3PR);
  fillZero(data.JCH4PR);
  fillZero(data.JSRPPR);
  return state;
}

void INITINTEGRATION(const InputCounts& counts, IntegrationData& data) {
  const long n = counts.nElem;
  const long h = counts.nHw;
  try {
    data.JNH4PR.resize(1, n, 0.0);
    data.JNO3PR.resize(1, n, 0.0);
    data.JCH4PR.resize(1, n, 0.0);
    data.JSRPPR.resize(1, n, 0.0);
    data.SODPR.resize(1, n, 0.0);
    data.OSHW.resize(1, h, 0.0);
    data.PHHW.resize(1, h, 0.0);
  } catch (const std::bad_alloc&) {
    stopForMemory(kInitIntegrationAllocationStop);
  }
}

// The columns end at nElem, one short of the state's, because the outlet column is a boundary
// value and has no slope. Code that combines a state with its derivatives must stop there too.
void sizeDerivatives(Derivatives& derivatives, const InputCounts& counts) {
  const long n = counts.nElem;
  try {
    derivatives.DTE.resize(1, 2, 1, n, 0.0);
    derivatives.DC.resize(1, 16, 1, n, 0.0);
    derivatives.DINB.resize(1, n, 0.0);
    derivatives.DIPB.resize(1, n, 0.0);
  } catch (const std::bad_alloc&) {
    stopForMemory(kIntegrationAllocationStop);
  }
}

void zeroDerivatives(Derivatives& derivatives) {
  fillZero(derivatives.DTE);
  fillZero(derivatives.DC);
  fillZero(derivatives.DINB);
  fillZero(derivatives.DIPB);
}

void zeroState(IntegrationState& state) {
  fillZero(state.TEHW);
  fillZero(state.INB);
  fillZero(state.IPB);
  fillZero(state.TE);
  fillZero(state.C);
  fillZero(state.CHW);
}

}  // namespace varnok
