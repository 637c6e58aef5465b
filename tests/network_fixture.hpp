// Small river networks built in code for the network and source tests: the reach, element
// and headwater tables as the set-up leaves them before the topology is built.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "input_counts.hpp"
#include "modules/mdlReach.hpp"
#include "modules/mdlelement.hpp"
#include "modules/mdlelmtopology.hpp"
#include "runtime/arrays.hpp"
#include "runtime/diagnostics.hpp"

namespace varnok::fixture {

struct ReachSpan {
  double xUp, xDown;  // km
  int16 nElements;
};

struct Network {
  InputCounts counts;
  Array1<ReachRecord> RCH;    // 1..nReach+1
  Array1<ReachRecord> HWRCH;  // 1..nHw, only the reach fed is set
  Array1<ElementRecord> ELM;  // 1..nElem+1
  Array1<TopoNode> TOPO;
  Array1<Tributary> TRIB;

  // The topology as the main program builds it.
  void build() {
    TOPO_(TOPO, TRIB, HWRCH, RCH, counts);
    BUILDELEMENTTOPOLOGY(TOPO, TRIB, ELM, counts);
  }
};

// Reaches cut into equal elements, the last one ending exactly at the reach end; headwater j
// feeds the reach headwaterReaches[j-1].
inline Network makeNetwork(std::initializer_list<ReachSpan> reaches, std::initializer_list<int16> headwaterReaches) {
  Network net;
  net.counts.nReach = static_cast<int16>(reaches.size());
  net.counts.nHw = static_cast<int16>(headwaterReaches.size());
  int nElem = 0;
  for (const ReachSpan& r : reaches) nElem += r.nElements;
  net.counts.nElem = static_cast<int16>(nElem);
  net.RCH.resize(1, net.counts.nReach + 1);
  net.ELM.resize(1, nElem + 1);
  int16 r = 1;
  int e = 1;
  for (const ReachSpan& span : reaches) {
    net.RCH(r).nElements = span.nElements;
    net.RCH(r).xUp = span.xUp;
    net.RCH(r).xDown = span.xDown;
    const double dx = (span.xUp - span.xDown) / span.nElements;
    for (int k = 0; k < span.nElements; ++k, ++e) {
      net.ELM(e).xUp = span.xUp - k * dx;
      net.ELM(e).xDown = k + 1 == span.nElements ? span.xDown : span.xUp - (k + 1) * dx;
    }
    ++r;
  }
  net.HWRCH.resize(1, net.counts.nHw);
  int16 j = 1;
  for (int16 reach : headwaterReaches) net.HWRCH(j++).reachId = reach;
  return net;
}

// Elements 1-3 mainstem (10 to 4 km, 2 km each), 4-5 a tributary (6 to 0 km, 3 km each),
// 6-8 mainstem (4 to 0 km).
inline Network mainstemWithOneTributary() { return makeNetwork({{10, 4, 3}, {6, 0, 2}, {4, 0, 3}}, {1, 2}); }

// The two texts of the stop that `run` ends with; a failure when it ends normally.
struct Stop {
  std::string logLine, stopText;
};

template <class Action>
Stop stopOf(Action&& run) {
  try {
    run();
  } catch (const FatalStop& stop) {
    return {stop.logLine(), stop.stopText()};
  }
  ADD_FAILURE() << "no stop";
  return {};
}

}  // namespace varnok::fixture
