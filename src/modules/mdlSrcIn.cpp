#include "modules/mdlSrcIn.hpp"

#include <cmath>
#include <string>

#include "phsolve.hpp"
#include "runtime/diagnostics.hpp"
#include "runtime/freeformat_writer.hpp"

namespace varnok {
namespace {

// The angle of one day of a daily cycle: 2 pi to 15 significant digits, 6.2e-15 below the
// double nearest 2 pi. Every cycle of a point source is evaluated with this value, and it shows
// in the printed results: the nearer value changes printed digits of clearwater and long_river
// under the adaptive method, whose kept regression results hold the digits of this one.
constexpr double kCyclePerDay = 6.28318530717958;
// A source given without alkalinity is taken as a moderately buffered water, mgCaCO3/L.
constexpr double kDefaultAlkalinity = 100.0;
constexpr double kNeutralPh = 7.0;
// Limits of a point source's pH cycle.
constexpr double kPhFloorTest = singlePrecision(0.01f);
// 13.99f lies slightly below the double 13.99, so a value between the two passes this test and is
// then set to kPhCeiling.
constexpr double kPhCeilingTest = singlePrecision(13.99f);
constexpr double kPhFloor = 0.01;
constexpr double kPhCeiling = 13.99;

// A stop naming the source: the log line is the three items, the stop text the same line
// without its leading blank.
[[noreturn]] void stopSource(std::string_view before, int16 i, std::string_view after) {
  const std::string line = freeFormatLine({before, i, after});
  throw FatalStop(line, line.substr(1));
}

// For stops whose text leaves out the source number; the log line still carries it.
[[noreturn]] void stopSource(std::string_view before, int16 i, std::string_view after, std::string_view text) {
  throw FatalStop(freeFormatLine({before, i, after}), std::string(text));
}

// A first flow value above 0 is an abstraction of that size; otherwise the second value holds.
double sourceFlow(double abstraction, double flow) { return abstraction > 0.0 ? -abstraction : flow; }

// The records copy the branch number unchecked, so it is tested here before it indexes TRIB.
const Tributary& branchOf(const Array1<Tributary>& TRIB, int16 branch, const InputCounts& counts,
                          std::string_view sourceItem, int16 i) {
  if (branch < 1 || branch > counts.nHw) stopSource(sourceItem, i, kBranchOutOfRangeItem);
  return TRIB(branch);
}

void clearDiffuseSums(SourceData& sources) {
  for (double& v : sources.DIFFHEAT) v = 0.0;
  Array2<double>& load = sources.DIFFLOAD;
  for (long e = load.colLower(); e <= load.colUpper(); ++e)
    for (long k = load.rowLower(); k <= load.rowUpper(); ++k) load(k, e) = 0.0;
}

}  // namespace

void allocatePointTables(SourceInputTables& t, int16 n) {
  t.PTNAME.resize(1, n);
  t.PTHWID.resize(1, n);
  for (Array1<double>* a : {&t.XPTT, &t.QPTTA, &t.QPTT, &t.TEPTTMEAN, &t.TEPTTAMP, &t.TEPTTMAXTIME, &t.PHPTTMEAN,
                            &t.PHPTTAMP, &t.PHPTTMAXTIME})
    a->resize(1, n);
  for (Array2<double>* a : {&t.CPTTMEAN, &t.CPTTAMP, &t.CPTTMAXTIME}) a->resize(1, n, 1, kSourceConstituents);
}

void allocateDiffuseTables(SourceInputTables& t, int16 n) {
  t.DIFFNAME.resize(1, n);
  t.DIFFHWID.resize(1, n);
  for (Array1<double>* a : {&t.XDUP, &t.XDDN, &t.QDIFA, &t.QDIF, &t.TEDIF, &t.PHIND}) a->resize(1, n);
  t.CDIF.resize(1, n, 1, kSourceConstituents);
}

void SOURCE_(const SourceInputTables& tables, SourceData& sources, const InputCounts& counts) {
  // Comes first because NONPOINTIN_ clears both arrays, even in a run without diffuse sources.
  allocateOrStop(kSourceAllocationStop, [&] {
    sources.DIFFHEAT.resize(1, counts.nElem);
    sources.DIFFLOAD.resize(1, kConstituents, 1, counts.nElem);
  });
  POINTIN_(tables, sources, counts);
  NONPOINTIN_(tables, sources, counts);
}

void POINTIN_(const SourceInputTables& t, SourceData& sources, const InputCounts& counts) {
  if (counts.nPoint < 1) return;
  allocateOrStop(kSourceRecordsAllocationStop, [&] { sources.POINT.resize(1, counts.nPoint); });
  for (long i = 1; i <= counts.nPoint; ++i) {
    PointSource& p = sources.POINT(i);
    p.name = t.PTNAME(i);
    p.branch = t.PTHWID(i);
    p.x = t.XPTT(i);
    // An abstraction of 0.5 beside a flow of 2 gives -0.5; the 2 is ignored.
    p.flow = sourceFlow(t.QPTTA(i), t.QPTT(i));
    p.tempMean = t.TEPTTMEAN(i);
    p.tempAmplitude = t.TEPTTAMP(i);
    p.tempMaxTime = t.TEPTTMAXTIME(i);
    // Total inorganic carbon has no table column; SOURCESCALC derives it from the cycles.
    for (int k = 1; k <= kSourceConstituents; ++k) {
      p.CMEAN[rowIndex(k)] = t.CPTTMEAN(i, k);
      p.CAMP[rowIndex(k)] = t.CPTTAMP(i, k);
      p.CMAXTIME[rowIndex(k)] = t.CPTTMAXTIME(i, k);
    }
    p.phMean = t.PHPTTMEAN(i);
    p.phAmplitude = t.PHPTTAMP(i);
    p.phMaxTime = t.PHPTTMAXTIME(i);
  }
}

void NONPOINTIN_(const SourceInputTables& t, SourceData& sources, const InputCounts& counts) {
  // Done before the early return because SOURCESCALC adds these sums whatever the number of
  // diffuse sources.
  clearDiffuseSums(sources);
  if (counts.nDiffuse < 1) return;
  allocateOrStop(kSourceRecordsAllocationStop, [&] { sources.DIFFU.resize(1, counts.nDiffuse); });
  for (long i = 1; i <= counts.nDiffuse; ++i) {
    DiffuseSource& d = sources.DIFFU(i);
    d.name = t.DIFFNAME(i);
    d.branch = t.DIFFHWID(i);
    d.xUp = t.XDUP(i);
    d.xDown = t.XDDN(i);
    d.flow = sourceFlow(t.QDIFA(i), t.QDIF(i));
    d.temperature = t.TEDIF(i);
    for (int k = 1; k <= kSourceConstituents; ++k) d.C[rowIndex(k)] = t.CDIF(i, k);
    // Zero stands for "not given". The default must be in place before CT uses the alkalinity
    // below.
    if (d.C[kAlkalinity] == 0.0) d.C[kAlkalinity] = kDefaultAlkalinity;
    d.pH = t.PHIND(i) != 0.0 ? t.PHIND(i) : kNeutralPh;
    d.C[kTotalInorganicC] = CT(d.pH, d.C[kAlkalinity], d.temperature, d.C[kConductivity]);
  }
}

void ALLOCATEPOINTFLOW(Array1<ElementRecord>& ELM, const Array1<TopoNode>& TOPO, const Array1<Tributary>& TRIB,
                       SourceData& sources, const InputCounts& counts) {
  for (long i = 1; i <= counts.nPoint; ++i) {
    PointSource& p = sources.POINT(i);
    const auto number = static_cast<int16>(i);  // i <= nPoint
    const Tributary& branch = branchOf(TRIB, p.branch, counts, kPointSourceItem, number);
    const int16 f = branch.first;
    const int16 l = branch.last;
    // Written so that a location that is not a number fails.
    if (!(ELM(l).xDown <= p.x && p.x <= ELM(f).xUp))
      stopSource(kPointSourceItem, number, kPointOutOfRangeItem, kPointOutOfRangeStop);
    // The down links step over the elements of the branch's own tributaries. A source on the
    // boundary of two elements goes to the lower one; one at the branch's lower end to l.
    int16 e = f;
    while (e <= l && !(p.x > ELM(e).xDown)) e = TOPO(e).down;
    // With elements 10 to 9 and 9 to 8 km, a source at 9 fails 9 > 9 and lands in the second. One
    // at 8 fails both tests, leaves the loop beyond l and is brought back here.
    if (e > l) e = l;
    if (p.flow >= 0.0)
      ELM(e).inflow += p.flow;
    else
      ELM(e).abstraction += -p.flow;
    // SOURCESCALC adds the source's heat and mass to this element, so placement must come first;
    // the initial 0 is no valid element.
    p.element = e;
  }
}

void ALLOCATEDIFFFLOW(Array1<ElementRecord>& ELM, const Array1<TopoNode>& TOPO, const Array1<Tributary>& TRIB,
                      SourceData& sources, const InputCounts& counts) {
  // Keeps a repeated placement from doubling the sums. The flows in ELM are not reset here.
  clearDiffuseSums(sources);
  for (long i = 1; i <= counts.nDiffuse; ++i) {
    const DiffuseSource& d = sources.DIFFU(i);
    const auto number = static_cast<int16>(i);  // i <= nDiffuse
    const Tributary& branch = branchOf(TRIB, d.branch, counts, kDiffuseSourceItem, number);
    const int16 f = branch.first;
    const int16 l = branch.last;
    // Written so that a location that is not a number fails.
    if (!(d.xUp <= ELM(f).xUp && d.xDown >= ELM(l).xDown))
      stopSource(kDiffuseSourceItem, number, kDiffuseOutOfRangeItem, kDiffuseOutOfRangeStop);
    // The flow is spread per km of the source, walking down from its upstream end.
    if (!(d.xUp > d.xDown)) stopSource(kDiffuseSourceItem, number, kDiffuseReversedItem);
    // The check above keeps the divisor positive, so q has the sign of the flow and is negative
    // for an abstraction.
    const double q = d.flow / (d.xUp - d.xDown);  // m3/s per km
    int16 e = f;
    while (e <= l && !(d.xUp > ELM(e).xDown)) e = TOPO(e).down;
    // Upper end of the stretch still to be spread.
    double u = d.xUp;
    // A source of 0.3 m3/s from 9 to 6 km has q = 0.1. Over elements 10 to 8 and 8 to 5 km it
    // gives the first 1 km, 0.1 m3/s, and the second 2 km, 0.2 m3/s.
    while (e <= l) {
      // Equality counts as ending here, so a source stopping on an element boundary does not step
      // on to a zero-length piece.
      const bool endsHere = d.xDown >= ELM(e).xDown;
      const double length = endsHere ? u - d.xDown : u - ELM(e).xDown;  // km
      if (q > 0.0) {
        const double Q = length * q;
        ELM(e).inflow += Q;
        sources.DIFFHEAT(e) += Q * d.temperature;
        for (int k = 1; k <= kTotalInorganicC; ++k) sources.DIFFLOAD(k, e) += Q * d.C[rowIndex(k)];
      } else {
        // q is not positive here, so subtracting raises the abstraction. Water taken out adds
        // nothing to the heat and mass sums.
        ELM(e).abstraction -= length * q;
      }
      if (endsHere) break;
      u = ELM(e).xDown;
      e = TOPO(e).down;
    }
  }
}

double SINDAY(double t, double mean, double amplitude, double maxTime) {
  // Mean 20, amplitude 5 and maximum at 0.625 give 25 at t = 0.625 and 15 half a day earlier.
  return mean + amplitude * std::cos(kCyclePerDay * (t - maxTime));
}

void sizeSourceLoads(SourceLoads& loads, const InputCounts& counts) {
  allocateOrStop(kSourceAllocationStop, [&] {
    loads.LOAD.resize(1, counts.nElem);
    loads.SUMHEAT.resize(1, counts.nElem);
    loads.SUMLOADS.resize(1, kConstituents, 1, counts.nElem);
  });
}

// The negated comparison also turns a NaN inflow into 0.
void zeroNonPositiveInflows(Array1<ElementRecord>& ELM, const InputCounts& counts) {
  for (int16 i = 1; i <= counts.nElem; ++i)
    if (!(ELM(i).inflow > 0.0)) ELM(i).inflow = 0.0;
}

void SOURCESCALC(double t, const Array1<ElementRecord>& ELM, const SourceData& sources, const InputCounts& counts,
                 SourceLoads& loads) {
  // The 16 sums of an element are contiguous: constituent k at entry k - 1 of its column.
  auto sumsOf = [&loads](int16 e) { return &loads.SUMLOADS(1, e); };
  for (double& v : loads.SUMHEAT) v = 0.0;
  for (int16 e = 1; e <= counts.nElem; ++e) {
    double* sums = sumsOf(e);
    for (std::size_t r = 0; r < kConstituents; ++r) sums[r] = 0.0;
  }

  for (long i = 1; i <= counts.nPoint; ++i) {
    const PointSource& p = sources.POINT(i);
    if (!(p.flow > 0.0)) continue;
    double T = SINDAY(t, p.tempMean, p.tempAmplitude, p.tempMaxTime);
    if (T < 0.0) T = 0.0;
    std::array<double, kTotalInorganicC + 1> c{};
    for (int k = 1; k <= kSourceConstituents; ++k) {
      c[rowIndex(k)] = SINDAY(t, p.CMEAN[rowIndex(k)], p.CAMP[rowIndex(k)], p.CMAXTIME[rowIndex(k)]);
      if (c[rowIndex(k)] < 0.0) c[rowIndex(k)] = 0.0;
    }
    if (c[kAlkalinity] == 0.0) c[kAlkalinity] = kDefaultAlkalinity;
    double pH = SINDAY(t, p.phMean, p.phAmplitude, p.phMaxTime);
    if (pH < kPhFloorTest) pH = kPhFloor;
    if (pH > kPhCeilingTest) pH = kPhCeiling;
    if (p.phMean == 0.0) pH = kNeutralPh;
    c[kTotalInorganicC] = CT(pH, c[kAlkalinity], T, c[kConductivity]);
    const int16 e = p.element;
    loads.SUMHEAT(e) += p.flow * T;
    for (int k = 1; k <= kTotalInorganicC; ++k) loads.SUMLOADS(k, e) += p.flow * c[rowIndex(k)];
  }

  for (int16 e = 1; e <= counts.nElem; ++e) {
    double* sums = sumsOf(e);
    const double* diffuse = &sources.DIFFLOAD(1, e);
    for (std::size_t r = 0; r < kConstituents; ++r) sums[r] += diffuse[r];
    loads.SUMHEAT(e) += sources.DIFFHEAT(e);
  }

  for (int16 i = 1; i <= counts.nElem; ++i) {
    const ElementRecord& elm = ELM(i);
    QualityRecord& load = loads.LOAD(i);
    if (elm.inflow > 0.0) {
      load.temperature = loads.SUMHEAT(i) / elm.inflow;
      const double* sums = sumsOf(i);
      for (int k = 1; k <= kTotalInorganicC; ++k) load.C[rowIndex(k)] = sums[rowIndex(k - 1)] / elm.inflow;
    } else {
      load.temperature = 0.0;
      for (int k = 1; k <= kConstituents; ++k) load.C[rowIndex(k)] = 0.0;
    }
  }
}

}  // namespace varnok
