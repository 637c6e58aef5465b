// CLASS_SOURCEIN: point and diffuse sources (outfalls, unmodelled tributaries, abstractions),
// their placement on the elements of their branches, and the mean quality of every element's
// source inflow (LOAD).
#pragma once

#include <array>
#include <string_view>

#include "input_counts.hpp"
#include "modules/mdlBoundary.hpp"
#include "modules/mdlelement.hpp"
#include "modules/mdlelmtopology.hpp"
#include "nrtype.hpp"
#include "runtime/arrays.hpp"
#include "runtime/fixed_text.hpp"

namespace varnok {

// Constituents a source is given with: 1 to 14; total inorganic carbon (15) is computed.
inline constexpr int kSourceConstituents = 14;

struct PointSource {
  Text30 name;
  int16 branch = 0;  // TRIB entry receiving the source
  double x = 0.0;    // km from the mouth of the branch
  double flow = 0.0; // m3/s; negative for an abstraction
  // Daily cycles: mean, amplitude, time of the maximum (days).
  double tempMean = 0.0, tempAmplitude = 0.0, tempMaxTime = 0.0;  // C
  // Constituents 1 to 14 at [1]..[14]; [0] is not used.
  std::array<double, kSourceConstituents + 1> CMEAN{}, CAMP{}, CMAXTIME{};
  double phMean = 0.0, phAmplitude = 0.0, phMaxTime = 0.0;
  int16 element = 0;  // receiving element once placed
};

struct DiffuseSource {
  Text30 name;
  int16 branch = 0;         // TRIB entry receiving the source
  double xUp = 0.0;         // km, upstream end
  double xDown = 0.0;       // km, downstream end
  double flow = 0.0;        // m3/s over the whole length; negative for an abstraction
  double temperature = 0.0; // C
  // Constituents 1 to 15 at [1]..[15] (15: total inorganic carbon, mol/L); [0] is not used.
  std::array<double, kTotalInorganicC + 1> C{};
  double pH = 7.0;
};

// The source records as read from the model input file, source by source; the constituent
// tables are (source, constituent 1..14). A table whose count is 0 stays empty.
struct SourceInputTables {
  Array1<Text30> PTNAME;
  Array1<int16> PTHWID;
  Array1<double> XPTT, QPTTA, QPTT;
  Array1<double> TEPTTMEAN, TEPTTAMP, TEPTTMAXTIME;
  Array2<double> CPTTMEAN, CPTTAMP, CPTTMAXTIME;
  Array1<double> PHPTTMEAN, PHPTTAMP, PHPTTMAXTIME;
  Array1<Text30> DIFFNAME;
  Array1<int16> DIFFHWID;
  Array1<double> XDUP, XDDN, QDIFA, QDIF, TEDIF;
  Array2<double> CDIF;
  Array1<double> PHIND;
};

// Sizes the 14 point-source or the 9 diffuse-source tables for sources 1..n, values 0.
void allocatePointTables(SourceInputTables& tables, int16 nPoint);
void allocateDiffuseTables(SourceInputTables& tables, int16 nDiffuse);

// The sources of the run and the per-element diffuse sums built from them; the loads they
// give at a time are a SourceLoads (the run's in run.evaluation.loads).
struct SourceData {
  Array1<PointSource> POINT;    // 1..nPoint, empty without point sources
  Array1<DiffuseSource> DIFFU;  // 1..nDiffuse, empty without diffuse sources
  Array1<double> DIFFHEAT;      // per element: sum of diffuse flow x temperature, m3/s x C
  Array2<double> DIFFLOAD;      // (constituent 1..16, element): sum of diffuse flow x C(k)
};

// The mean quality of every element's source inflow at one time, with the work sums it is
// built from; sized once, so computing it allocates nothing.
struct SourceLoads {
  Array1<QualityRecord> LOAD;  // per element: flow-weighted mean quality of the inflow
  Array1<double> SUMHEAT;      // per element: sum of inflow x temperature, m3/s x C
  Array2<double> SUMLOADS;     // (constituent 1..16, element): sum of inflow x C(k)
};

// Stops of the sources. The range and branch messages are log items around the source number.
inline constexpr std::string_view kSourceAllocationStop =
    "ERROR:Class_SourceIn(sourceIN) Insufficient memory for dyanmic allocation";
inline constexpr std::string_view kSourceRecordsAllocationStop = "Class_SourceIn:PointIn_, dynamic allocation failed!";
inline constexpr std::string_view kPointSourceItem = "Point source #";
inline constexpr std::string_view kPointOutOfRangeItem = " location out of range of its tributary.";
inline constexpr std::string_view kPointOutOfRangeStop = "Point source location out of range of its tributary.";
inline constexpr std::string_view kDiffuseSourceItem = "diffuse source # ";
inline constexpr std::string_view kDiffuseOutOfRangeItem = " location is out of range.";
inline constexpr std::string_view kDiffuseOutOfRangeStop = "Diffuse source location is out of range.";
inline constexpr std::string_view kBranchOutOfRangeItem = " branch out of range.";
inline constexpr std::string_view kDiffuseReversedItem = " upstream location must be greater than downstream.";

// Sizes DIFFHEAT and DIFFLOAD for elements 1..nElem, then builds the source records.
void SOURCE_(const SourceInputTables& tables, SourceData& sources, const InputCounts& counts);

// Builds POINT from the point tables when there are point sources.
void POINTIN_(const SourceInputTables& tables, SourceData& sources, const InputCounts& counts);

// Clears the diffuse sums, then builds DIFFU from the diffuse tables when there are diffuse
// sources; each gets its total inorganic carbon.
void NONPOINTIN_(const SourceInputTables& tables, SourceData& sources, const InputCounts& counts);

// Puts every point source on the element of its branch that holds its location, adding its
// flow to that element's inflow or abstraction.
void ALLOCATEPOINTFLOW(Array1<ElementRecord>& ELM, const Array1<TopoNode>& TOPO, const Array1<Tributary>& TRIB,
                       SourceData& sources, const InputCounts& counts);

// Spreads every diffuse source over the elements of its branch in proportion to their overlap
// with it, adding to the inflows or abstractions and to the diffuse heat and mass sums.
void ALLOCATEDIFFFLOW(Array1<ElementRecord>& ELM, const Array1<TopoNode>& TOPO, const Array1<Tributary>& TRIB,
                      SourceData& sources, const InputCounts& counts);

// Daily cycle at time t (days): mean + amplitude x cos(2 pi (t - maxTime)).
double SINDAY(double t, double mean, double amplitude, double maxTime);

// Sizes LOAD (record defaults) and the work sums for elements 1..nElem; a failed allocation
// stops the run.
void sizeSourceLoads(SourceLoads& loads, const InputCounts& counts);

// An element whose inflow is not above 0 has none: its inflow becomes 0. Made once, after the
// placement, before the loads are first computed.
void zeroNonPositiveInflows(Array1<ElementRecord>& ELM, const InputCounts& counts);

// LOAD at time t (days) from the point-source cycles and the diffuse sums; an element without
// inflow gets a zero load. Allocates nothing.
void SOURCESCALC(double t, const Array1<ElementRecord>& ELM, const SourceData& sources, const InputCounts& counts,
                 SourceLoads& loads);

}  // namespace varnok
