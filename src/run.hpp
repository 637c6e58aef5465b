// The run object: every record of one simulation and every module's shared arrays, owned
// together and handed to the routines by reference, so a whole run can be made in-process.
#pragma once

#include <ostream>

#include "input_counts.hpp"
#include "modules/mdlBoundary.hpp"
#include "modules/mdlReach.hpp"
#include "modules/mdlSolarCalc.hpp"
#include "modules/mdlIntegralData.hpp"
#include "modules/mdlSrcIn.hpp"
#include "modules/mdlelement.hpp"
#include "modules/mdlelmtopology.hpp"
#include "modules/mdlintegral.hpp"
#include "modules/mdllightheat.hpp"
#include "modules/mdlmeteo.hpp"
#include "modules/mdloutput.hpp"
#include "modules/mdlrates.hpp"
#include "modules/mdlsystemparams.hpp"
#include "runtime/arrays.hpp"
#include "runtime/diagnostics.hpp"

namespace varnok {

struct Run {
  explicit Run(std::ostream& consoleStream) : console(&consoleStream) {}
  // Element records point into the reach tables, so a run is never copied or moved.
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  std::ostream* console;  // standard output of the run: banner, progress and elapsed time
  RoutineTrace trace;     // named routines active, for diagnostics

  // Counts of the model input file, read in place by every module.
  InputCounts counts;

  // Main records of the run.
  SystemParams systemParams;
  Array1<ReachRecord> RCH;        // reaches 1..nReach+1
  Array1<ElementRecord> HW;       // headwater pseudo-elements 1..nHw
  Array1<ReachRecord> HWRCH;      // headwater inflow paths 1..nHw
  Array1<HourlyBoundary> HWB;     // headwater hourly qualities 1..nHw
  HourlyBoundary downstreamBoundary;
  MeteoData meteo;
  RateParams rates;
  SiteSolar siteSolar;
  Array1<ElementRecord> ELM;      // elements 1..nElem+1 (nElem+1: the outlet)
  Array1<TopoNode> TOPO;          // elements 1..nElem
  Array1<Tributary> TRIB;         // branches 1..nHw

  // Module data read in place by the other modules.
  LightHeatParams lightHeat;
  SourceData sources;  // source records and per-element diffuse sums (LOAD: evaluation.loads)

  // Simulation engine: the module arrays shared by the right-hand side, the recorder and the
  // report (oxygen saturation, headwater pH, sediment fluxes).
  IntegrationData integration;
  // Everything one evaluation of the right-hand side writes.
  EvaluationWork evaluation;
  // The simulated state, the derivatives and the work of the steppers and the recorder.
  SimulationWork simulation;

  // Statistics and diurnal series of the recorded day.
  OutData outData;
};

}  // namespace varnok
