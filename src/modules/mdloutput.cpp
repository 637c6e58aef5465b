/*
 * Allocates the arrays of daily statistics and time series, and writes them as a fixed-width text
 * report in eight sections. OUTPUT gathers references to the model data in a Report and passes it
 * with one ResultWriter to the section functions, whose call order is the order of the file. Most
 * sections go branch by branch through walkBranch, and the diurnal one goes by element number. The
 * simulation must have filled the arrays beforehand, since the sections read finished results and
 * derive just a few columns from them. The source section is the exception: it recomputes the
 * inflow loads for 24 hours and overwrites the caller's SourceLoads.
 */
#include "modules/mdloutput.hpp"

#include <array>
#include <cmath>
#include <initializer_list>
#include <string>

#include "model_constants.hpp"
#include "modules/mdlintegral.hpp"
#include "phsolve.hpp"
#include "runtime/diagnostics.hpp"
#include "runtime/field_editing.hpp"
#include "runtime/fixed_text.hpp"
#include "runtime/freeformat_writer.hpp"

namespace varnok {

// Elements and headwaters are numbered from 1 and time steps from 0, so a day of 96 steps has 97
// stored times. A negative element or headwater count is taken as 0, which gives empty arrays.
OutData OUTDATA_(int16 stepsPerDay, const InputCounts& counts) {
  const long n = counts.nElem > 0 ? counts.nElem : 0;
  const long h = counts.nHw > 0 ? counts.nHw : 0;
  const long s = stepsPerDay;
  OutData out;
  // All the resizing stands inside the guard, so that a failed allocation of any of these arrays
  // ends with the same stop text.
  allocateOrStop(kOutDataAllocationStop, [&] {
    out.TDY.resize(0, s);
    for (Array2<double>* a : {&out.CMN, &out.CMX, &out.CAV}) a->resize(1, 16, 1, n);
    for (Array1<double>* a : {&out.TEMN, &out.TEMX, &out.TEAV, &out.OSAV, &out.PHMN, &out.PHMX, &out.PHAV,
                              &out.PHSAV, &out.TNMN, &out.TNMX, &out.TNAV, &out.TPMN, &out.TPMX, &out.TPAV,
                              &out.NH3MN, &out.NH3MX, &out.NH3AV})
      a->resize(1, n);
    for (Array2<double>* a : {&out.PHPR, &out.NINBPR, &out.NIPBPR}) a->resize(1, n, 0, s);
    // Constituent, element, step: the largest array here. With 100 elements and 96 steps it holds
    // 16 * 100 * 97 = 155200 values, about 1.2 MB, and it grows with both counts.
    out.CPR.resize(1, 16, 1, n, 0, s);
    // The first index is 1 for the water temperature and 2 for the sediment temperature, as the
    // diurnal section prints them.
    out.TEPR.resize(1, 2, 1, n, 0, s);
    // Headwaters get daily statistics but no time series, so the diurnal section has no rows for
    // them.
    for (Array2<double>* a : {&out.CHWMN, &out.CHWMX, &out.CHWAV}) a->resize(1, 16, 1, h);
    for (Array1<double>* a : {&out.TEHWMN, &out.TEHWMX, &out.TEHWAV, &out.OSHWAV, &out.PHHWMN, &out.PHHWMX,
                              &out.PHHWAV, &out.PHHWSAV, &out.TNHWMN, &out.TNHWMX, &out.TNHWAV, &out.TPHWMN,
                              &out.TPHWMX, &out.TPHWAV, &out.NH3HWMN, &out.NH3HWMX, &out.NH3HWAV})
      a->resize(1, h);
  });
  return out;
}

namespace {

// Ammonium-ammonia equilibrium: pKa = 0.09018 + 2729.92 / (T + 273.15), T in C.
constexpr double kAmmoniaPkaConstant = 0.09018;
constexpr double kAmmoniaPkaSlope = 2729.92;

}  // namespace

// Any method other than NewtonRaphson goes to the bisection. Both solvers hand the pH back through
// their first argument, and the inputs pass unchecked, so a caller has to sort out values that
// have no solution, as inflowPh does.
double solvedPh(PhMethod method, double cT, double T, double alk, double cond) {
  double pH = 0.0;
  if (method == PhMethod::NewtonRaphson) PHSOLNEWTON(pH, cT, T, alk, cond);
  else PHSOLBISECT(pH, cT, T, alk, cond);
  return pH;
}

// The result is in the unit of NH4, as only a fraction is applied to it. At 25 C the pKa is
// 0.09018 + 2729.92 / 298.15 = 9.246; at pH 7 the ratio a / Ka is about 176, so some 0.56 % of the
// total is un-ionised, and at pH 9.246 it is half.
double unionisedAmmonia(double NH4, double pH, double T) {
  // The two powers are taken apart and divided, not combined into one.
  const double a = std::pow(10.0, -pH);
  const double Ka = std::pow(10.0, -kAmmoniaPkaConstant - kAmmoniaPkaSlope / (T + kKelvin));
  return NH4 / (a / Ka + 1.0);
}

namespace {

// Section titles, in the order of the file.
constexpr std::string_view kHydraulicsTitle = "** Hydraulics Summary **";
constexpr std::string_view kSourceTitle = "** Source Summary **";
constexpr std::string_view kTemperatureTitle = "** Temperature Summary **";
constexpr std::string_view kWaterQualityTitle = "** Water Quality Summary **";
constexpr std::string_view kMinWaterQualityTitle = "** Min Water Quality Summary **";
constexpr std::string_view kMaxWaterQualityTitle = "** Max Water Quality Summary **";
constexpr std::string_view kSedimentFluxTitle = "** Sediment Flux Summary **";
constexpr std::string_view kDiurnalTitle = "** Diurnal Ouput **";

// Branch labels of the mainstem: capitalised in sections 1 to 3, not from section 4 on.
constexpr std::string_view kMainstemLabel = "Main  ";
constexpr std::string_view kMainstemLabelLower = "main  ";
constexpr std::string_view kTerminusLabel = "Terminus";
constexpr std::string_view kNoWindSuffix = "/No wind";

// The length of the string that dashes() cuts its lines from. A longer request would be clipped to
// this length without an error, so raise it together with any wider line.
constexpr int kLongestDashLine = 380;

constexpr double kMilligramsPerGram = 1000.0;
constexpr double kHoursPerDay = 24.0;

// The text of the reaeration formula that gave an element its rate.
std::string_view reaerationLabelOf(const ElementRecord& element) { return reaerationLabelText(element.reaerationLabel); }

// "None" is named apart in the reaeration cell; any other text is printed as it stands.
bool noWindReaeration(const RateParams& rates) { return rates.windReaeration == WindReaeration::None; }

// The loads of every element's source inflow at time t (days).
void loadsAt(double t, const Array1<ElementRecord>& ELM, const SourceData& sources, const InputCounts& counts,
             SourceLoads& loads) {
  SOURCESCALC(t, ELM, sources, counts, loads);
}

// Rows are built in one reused record and written as they are finished.
class ResultWriter {
 public:
  // The file is held by reference and must outlive the writer. The dash string is built once here
  // and reused for each ruled line.
  explicit ResultWriter(TextFileWriter& file) : file_(file), dashes_(kLongestDashLine, '-') {}

  // Clears and returns the one shared record, so a row must be written before the next call of
  // row(), title() or freeLine(), and a reference kept from an earlier row then shows the new
  // row's content.
  FieldRecord& row() { return record_.clear(); }
  void write() { file_.writeRecord(record_.str()); }

  // A free-format line of one text: a blank, then the text.
  void freeLine(std::string_view text) {
    row().A(" ", 1).A(text, static_cast<int>(text.size()));
    write();
  }
  // Sections after the first begin with a line holding one blank.
  void title(std::string_view text, bool first = false) {
    if (!first) freeLine("");
    freeLine(text);
  }
  void line(std::string_view text) { file_.writeRecord(text); }
  void dashes(int n) { file_.writeRecord(std::string_view(dashes_).substr(0, static_cast<std::size_t>(n))); }

 private:
  TextFileWriter& file_;
  FieldRecord record_;
  std::string dashes_;
};

// Heading texts of the column labels: 30-character texts, so they stand left-aligned and cut in
// their fields.
void labels(FieldRecord& record, std::initializer_list<std::string_view> texts, int w) {
  // The conversion to Text30 is what selects the left-aligned form; passing the bare text would
  // align it right, as literals() does.
  for (std::string_view text : texts) record.A(Text30(text), w);
}
// Literal heading texts stand right-aligned in their fields.
void literals(FieldRecord& record, std::initializer_list<std::string_view> texts, int w) {
  for (std::string_view text : texts) record.A(text, w);
}

// The six columns of a branch label: the mainstem's text, or "#", the tributary number, blanks.
void branchLabel(FieldRecord& record, long W, std::string_view mainstem) {
  // Both forms fill six columns (1 + 2 + 3 for a tributary), so the columns after them line up.
  // Branch 1 is the mainstem and branch 2 is printed as tributary 1.
  if (W == 1) record.A(mainstem, 6);
  else record.A("#", 1).I(W - 1, 2).A("", 3);
}

// The element must already be linked to its reach, since the pointer is followed without a test.
const ReachRecord& reachOf(const ElementRecord& element) { return *element.reach; }

// The elements of branch W in downstream order; the elements of its tributaries lie between
// first and last but are passed over, since the element above a junction flows into the
// junction element. `row(e, isFirst)`.
template <class Row>
void walkBranch(const Tributary& branch, const Array1<TopoNode>& TOPO, Row&& row) {
  bool isFirst = true;
  // The walk ends at the first element numbered above last, so each down link has to lead to a
  // higher number or the loop would not end. For a branch from 1 to 6 where element 2 flows into
  // 5, the rows are 1, 2, 5, 6, and elements 3 and 4 are left to the tributary.
  for (long e = branch.first; e <= branch.last; e = TOPO(e).down) {
    row(e, isFirst);
    isFirst = false;
  }
}

// Everything the sections read, gathered once.
struct Report {
  // These are references, so nothing is copied and the caller's objects must live as long as the
  // report.
  const OutData& out;
  const Array1<TopoNode>& TOPO;
  const Array1<Tributary>& TRIB;
  const Array1<ElementRecord>& ELM;
  const Array1<ElementRecord>& HW;
  const RateParams& rates;
  const SystemParams& systemParams;
  const IntegrationData& integration;
  const EvaluationWork& evaluation;
  const SourceData& sources;
  const InputCounts& counts;
  // The one member that is written to: sourceSection uses it as its working store.
  SourceLoads& loads;

  // Location of the Terminus row of branch W: the outlet of the mainstem, 0 for a tributary.
  double terminusX(long W) const { return W == 1 ? ELM(counts.nElem + 1).xMid : 0.0; }
};

// ---------------------------------------------------------------------------------------------
// Section 1: hydraulics.

void hydraulicsSection(ResultWriter& w, const Report& r) {
  w.title(kHydraulicsTitle, true);
  FieldRecord& h1 = w.row();
  labels(h1, {"Trib"}, 6);
  labels(h1, {"Reach"}, 25);
  labels(h1, {"Downstream", "Hydraulics", "E'", "H", "Btop", "Ac", "U", "trav time", "slope", "Reaeration"}, 12);
  labels(h1, {"Reaeration formulas"}, 25);
  labels(h1, {"drop (m)"}, 12);
  w.write();
  FieldRecord& h2 = w.row();
  labels(h2, {"Label"}, 6);
  labels(h2, {"Label"}, 25);
  labels(h2, {"Distance", "Q,(m3/s)", "(m^3/s)", "(m)", "(m)", "(m^2)", "(m/s)", "(day)", "", "ka,20,(/d)"}, 12);
  labels(h2, {"water/wind"}, 25);
  labels(h2, {"drop (m)"}, 12);
  w.write();
  w.dashes(380);

  // "<formula>/No wind" or "<formula>/<wind formula>", cut to 30 characters.
  char cell[2 * Text30::length + 2];
  // Without wind reaeration the suffix is fixed and brings its own slash, so the copy loop below
  // adds a slash only in the other case.
  const bool noWind = noWindReaeration(r.rates);
  const std::string_view wind = noWind ? kNoWindSuffix : r.rates.windReaerationModel.full();
  // Each branch has one headwater under the same number, so nHw also counts the branches and W
  // indexes both HW and TRIB.
  for (long W = 1; W <= r.counts.nHw; ++W) {
    const ElementRecord& hw = r.HW(W);
    const ReachRecord& hwReach = reachOf(hw);
    FieldRecord& row = w.row();
    branchLabel(row, W, kMainstemLabel);
    row.A(hwReach.reachLabel, 25);
    for (double v : {hw.xMid, hw.flow, hw.reportedDispersion, hw.depth, hw.topWidth, hw.crossSectionArea,
                     hw.velocity, hw.travelTime, hwReach.channelSlope})
      row.F(v, 12, 5);
    // Blanks stand for the reaeration rate and the formula text, which are printed for elements
    // only; the row then ends without a drop height.
    row.A("", 12).A("", 35);
    w.write();
    walkBranch(r.TRIB(W), r.TOPO, [&](long e, bool) {
      const ElementRecord& elm = r.ELM(e);
      const ReachRecord& reach = reachOf(elm);
      const std::string_view label = reaerationLabelOf(elm);
      // The buffer has room for two 30-character texts and a slash. The copy loops do not test for
      // its end, so longer label texts would need a larger buffer.
      std::size_t n = 0;
      for (char c : label) cell[n++] = c;
      if (!noWind) cell[n++] = '/';
      for (char c : wind) cell[n++] = c;
      // The cut to 30 characters falls on the end of the joined text: the 8 characters of "/No
      // wind" stay whole only after a formula text of at most 22 characters.
      const Text30 reaerationText(std::string_view(cell, n));
      // This is the same record as the headwater row above, which has been written by now, so
      // clearing it loses nothing.
      FieldRecord& row = w.row();
      row.A("", 6).A(reach.reachLabel, 25);
      for (double v : {elm.xDown, elm.flow, elm.reportedDispersion, elm.depth, elm.topWidth, elm.crossSectionArea,
                       elm.velocity, elm.travelTime, reach.channelSlope, r.evaluation.totalReaeration(e)})
        row.F(v, 12, 5);
      row.A(reaerationText, 35).F(elm.dropHeight, 12, 5);
      w.write();
    });
  }
}

// ---------------------------------------------------------------------------------------------
// Section 2: the loads of the source inflows, hour by hour.

// pH of an element's source inflow; 0 when it carries no alkalinity or no inorganic carbon (a
// NaN in either goes to the solver).
double inflowPh(const QualityRecord& load, PhMethod method) {
  // Constituent 14 is the alkalinity and 15 the inorganic carbon; constituent 1, passed on below,
  // is the conductivity.
  const double alk = load.C[14], cT = load.C[15];
  if (alk <= 0.0 || cT <= 0.0) return 0.0;
  return solvedPh(method, cT, load.temperature, alk, load.C[1]);
}

// Prints one row per element for each of 24 hours, so a river of 100 elements gives 2400 rows.
// Afterwards the shared loads hold those of hour 23, and code that needs the loads of another time
// has to compute them again.
void sourceSection(ResultWriter& w, Report& r) {
  w.title(kSourceTitle);
  FieldRecord& h1 = w.row();
  labels(h1, {"Time"}, 8);
  labels(h1, {"Trib"}, 6);
  labels(h1, {"Reach", "Downstream"}, 15);
  literals(h1, {"UpDist", "Down Dist", "Abstraction", "Inflow", "Temp", "Cond", "Iss", "Oxygen", "CBODs", "CBODf", "No",
                "NH4", "NO3", "Po", "InorgP", "Phyto", "Detritus", "Pathogens", "Alk", "pH"},
           12);
  w.write();
  FieldRecord& h2 = w.row();
  labels(h2, {""}, 8);
  labels(h2, {"Label"}, 6);
  labels(h2, {"Label", "Label"}, 15);
  literals(h2, {"x(km)", "x(km)", "cms", "cms", "C", "(umhos)", "(mgD/L)", "mgO2/L", "mgO2/L", "mgO2/L", "ugN/L",
                "ugN/L", "ugN/L", "ugN/L", "ugN/L", "ugN/L", "mgD/L", "cfu/100mL", "mgCaCO3/L"},
           12);
  w.write();
  w.dashes(380);

  const PhMethod method = r.systemParams.phMethod;
  for (int hour = 0; hour <= 23; ++hour) {
    // Time in days: hour 6 gives 0.25. The largest value is 23/24 = 0.95833, so the time stays
    // below 1 and its five decimals fit in a field of six columns.
    const double t = static_cast<double>(hour) / 24.0;
    // The loads must be computed before the branches are walked, since the rows below read them
    // for this hour.
    loadsAt(t, r.ELM, r.sources, r.counts, r.loads);
    for (long W = 1; W <= r.counts.nHw; ++W) {
      walkBranch(r.TRIB(W), r.TOPO, [&](long e, bool isFirst) {
        const ElementRecord& elm = r.ELM(e);
        const ReachRecord& reach = reachOf(elm);
        const QualityRecord& load = r.loads.LOAD(e);
        const double pH = inflowPh(load, method);
        FieldRecord& row = w.row();
        // The time appears once per hour, on the first mainstem row. It takes 6 + 2 columns, and
        // the other rows put 8 blanks there so that the branch labels stay aligned.
        if (isFirst && W == 1) row.F(t, 6, 5).A("", 2).A(kMainstemLabel, 6);
        else if (isFirst) row.A("", 8).A("#", 1).I(W - 1, 2).A("", 3);
        else row.A("", 8).A("", 6);
        row.A(reach.reachLabel, 15).A(reach.downstreamLabel, 15);
        // Abstraction and inflow come from the element record, which this loop does not change, so
        // they repeat from hour to hour; the temperature and the concentrations come from the
        // loads just computed.
        for (double v : {elm.xUp, elm.xDown, elm.abstraction, elm.inflow, load.temperature}) row.F(v, 12, 4);
        // Stops at the alkalinity: the inorganic carbon of constituent 15 is not printed and shows
        // only through the pH that follows.
        for (std::size_t k = 1; k <= 14; ++k) row.F(load.C[k], 12, 4);
        row.F(pH, 12, 4);
        w.write();
      });
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Section 3: temperature.

void temperatureSection(ResultWriter& w, const Report& r) {
  w.title(kTemperatureTitle);
  FieldRecord& h1 = w.row();
  labels(h1, {"Trib"}, 6);
  labels(h1, {"Reach"}, 25);
  labels(h1, {"Distance", "Temp(C)", "Temp(C)", "Temp(C)"}, 10);
  w.write();
  FieldRecord& h2 = w.row();
  labels(h2, {"labels"}, 6);
  labels(h2, {"labels"}, 25);
  labels(h2, {"x(km)", "Average", "Minimum", "Maximum"}, 10);
  w.write();
  w.dashes(80);

  const OutData& out = r.out;
  for (long W = 1; W <= r.counts.nHw; ++W) {
    FieldRecord& row = w.row();
    branchLabel(row, W, kMainstemLabel);
    row.A(reachOf(r.HW(W)).reachLabel, 25);
    // Headwater statistics are indexed by branch, while the rows below index the element arrays by
    // element number. The columns run mean, minimum, maximum in both.
    for (double v : {r.HW(W).xMid, out.TEHWAV(W), out.TEHWMN(W), out.TEHWMX(W)}) row.F(v, 10, 4);
    w.write();
    walkBranch(r.TRIB(W), r.TOPO, [&](long e, bool) {
      FieldRecord& row = w.row();
      row.A("", 6).A(reachOf(r.ELM(e)).reachLabel, 25);
      for (double v : {r.ELM(e).xMid, out.TEAV(e), out.TEMN(e), out.TEMX(e)}) row.F(v, 10, 4);
      w.write();
    });
    // The terminus has no results of its own: its row repeats the statistics of the branch's last
    // element at the location given by terminusX.
    const long L = r.TRIB(W).last;
    FieldRecord& terminus = w.row();
    terminus.A("", 6).A(Text30(kTerminusLabel), 25);
    for (double v : {r.terminusX(W), out.TEAV(L), out.TEMN(L), out.TEMX(L)}) terminus.F(v, 10, 4);
    w.write();
  }
}

// ---------------------------------------------------------------------------------------------
// Sections 4 to 6: mean, minimum and maximum water quality.

// The statistic of one kind (mean, minimum or maximum) of the elements or of the headwaters.
struct QualityArrays {
  // Indexed by constituent, then by element or headwater number. The members are references, so
  // the OutData behind them must outlive this record.
  const Array2<double>& C;
  const Array1<double>& pH;
  const Array1<double>& TN;
  const Array1<double>& TP;
  const Array1<double>& NH3;
  const Array1<double>* DOsat;  // the mean only
  const Array1<double>* pHsat;  // the mean only
};

// Location, 14 constituents and 12 further columns make 27. The extremes drop the last two, the
// saturation values, which are kept for the mean alone.
constexpr int kMeanQualityColumns = 27;
constexpr int kExtremeQualityColumns = 25;

// The columns of one row: location, constituents 1 to 14, pH, bottom algae, the derived TOC,
// TN, TP, TKN, TSS, CBODu and bottom algae as chlorophyll, ammonia, and for the mean the
// oxygen saturation and the CO2-saturation pH.
std::array<double, kMeanQualityColumns> qualityColumns(double x, const QualityArrays& a, long col,
                                                       const RateParams& rates) {
  const auto c = [&](long k) { return a.C(k, col); };
  // Starts at zero, so the two saturation columns hold 0 when their arrays are absent; a section
  // of 25 columns does not print them.
  std::array<double, kMeanQualityColumns> v{};
  v[0] = x;
  for (long k = 1; k <= 14; ++k) v[static_cast<std::size_t>(k)] = c(k);
  v[15] = a.pH(col);
  v[16] = c(16);
  // Carbon from detritus, from both CBOD forms and from phytoplankton. With rca 0.04, rda 0.1 and
  // roc 2.5, detritus 2, CBOD 5 in all and phytoplankton 10 give 0.8 + 2 + 0.4 = 3.2. For the
  // minimum and maximum, this and the other sums combine the separate extremes of the
  // constituents, which need not occur at the same time of day.
  v[17] = (rates.rca / rates.rda) * c(12) + ((c(4) + c(5)) / rates.roc + c(11) * rates.rca);
  // TN and TP are read from their own statistics, unlike the neighbouring columns, which are
  // derived here from the constituents.
  v[18] = a.TN(col);
  v[19] = a.TP(col);
  // Constituents 6 and 7 are organic and ammonium nitrogen; nitrate, constituent 8, is left out,
  // which is what sets this column apart from TN.
  v[20] = (c(6) + c(7)) + rates.rna * c(11);
  v[21] = (rates.rda * c(11) + c(2)) + c(12);
  // The oxygen demand of both CBOD forms, plus that of phytoplankton through roa and of detritus
  // through its carbon content. With roc 2.5, rca 0.04 and rda 0.1 each unit of detritus adds 1.
  v[22] = ((c(4) + c(5)) + rates.roa * c(11)) + ((rates.roc * rates.rca) / rates.rda) * c(12);
  // Converts the dry weight of column 16 to chlorophyll. With rdc 2.5 and rca 0.04 the divisor is
  // 0.1, so 5 gD/m^2 is printed as 50 mgA/m^2. Neither ratio may be zero.
  v[23] = c(16) / (rates.rdc * rates.rca);
  v[24] = a.NH3(col);
  if (a.DOsat != nullptr) v[25] = (*a.DOsat)(col);
  if (a.pHsat != nullptr) v[26] = (*a.pHsat)(col);
  return v;
}

// One layout serves mean, minimum and maximum: columns limits headings and values alike, and
// dashes sets only the length of the ruled line. The caller must pass 25 columns when the
// saturation arrays are absent and at most 27, the size of the heading and value arrays.
void qualitySection(ResultWriter& w, const Report& r, std::string_view title, const QualityArrays& elements,
                    const QualityArrays& headwaters, int columns, int dashes) {
  w.title(title);
  // The headings of the mean; the minimum and maximum stop before "DO sat".
  constexpr std::array<std::string_view, kMeanQualityColumns> names = {
      "x",   "cond",     "ISS",     "DO",  "CBODs", "CBODf", "No",      "NH4", "NO3",
      "PO",  "InorgP",   "Phyto",   "Detritus", "Pathogen", "Alk", "pH", "Bot Alg", "TOC",
      "TN",  "TP",       "TKN",     "TSS", "CBODu", "Bot Alg", "NH3",  "DO sat", "pH sat"};
  constexpr std::array<std::string_view, kMeanQualityColumns> units = {
      "(km)", "(umhos)", "(mgD/L)", "(mgO2/L)", "(mgO2/L)", "(mgO2/L)", "(ugN/L)", "(ugN/L)", "ugN/L",
      "(ugP/L)", "(ugP/L)", "(ugA/L)", "(mgD/L)", "", "", "", "gD/m^2", "",
      "", "", "", "(mgD/L)", "", "mgA/m^2", "", "mgO2/L", ""};
  const auto n = static_cast<std::size_t>(columns);
  FieldRecord& h1 = w.row();
  labels(h1, {"Trib"}, 6);
  labels(h1, {"Reach"}, 15);
  for (std::size_t i = 0; i < n; ++i) h1.A(Text30(names[i]), 13);
  w.write();
  FieldRecord& h2 = w.row();
  labels(h2, {"Label"}, 6);
  labels(h2, {"Label"}, 15);
  for (std::size_t i = 0; i < n; ++i) h2.A(Text30(units[i]), 13);
  w.write();
  w.dashes(dashes);

  // Appends the values and also writes the record, so the row passed in must be the writer's
  // current one, with its label columns already filled.
  const auto values = [&](FieldRecord& row, const std::array<double, kMeanQualityColumns>& v) {
    for (std::size_t i = 0; i < n; ++i) row.F(v[i], 13, 6);
    w.write();
  };
  for (long W = 1; W <= r.counts.nHw; ++W) {
    FieldRecord& row = w.row();
    branchLabel(row, W, kMainstemLabelLower);
    row.A(reachOf(r.HW(W)).reachLabel, 15);
    // Same column function as for the elements, but with the headwater arrays and the branch
    // number as their index.
    values(row, qualityColumns(r.HW(W).xMid, headwaters, W, r.rates));
    walkBranch(r.TRIB(W), r.TOPO, [&](long e, bool) {
      FieldRecord& row = w.row();
      row.A("", 6).A(reachOf(r.ELM(e)).reachLabel, 15);
      values(row, qualityColumns(r.ELM(e).xMid, elements, e, r.rates));
    });
    FieldRecord& terminus = w.row();
    terminus.A("", 6).A(Text30(kTerminusLabel), 15);
    values(terminus, qualityColumns(r.terminusX(W), elements, r.TRIB(W).last, r.rates));
  }
}

// ---------------------------------------------------------------------------------------------
// Section 7: sediment fluxes of the last evaluation, simulated and prescribed.

void sedimentFluxSection(ResultWriter& w, const Report& r) {
  w.title(kSedimentFluxTitle);
  FieldRecord& h1 = w.row();
  labels(h1, {"Trib"}, 6);
  labels(h1, {"Reach"}, 15);
  labels(h1, {"Distance", "SOD", "Flux CH4", "Flux NH4", "Flux InorgP", "Flux NO3", "SODspec", "JCH4spec", "JNH4spec",
              "JSRPspec"},
         13);
  w.write();
  FieldRecord& h2 = w.row();
  labels(h2, {"Label"}, 6);
  labels(h2, {"Label"}, 15);
  labels(h2, {"x(km)", "gO2/m^2/d", "gO2/m^2/d", "mgN/m^2/d", "mgP/m^2/d", "mgN/m^2/d", "gO2/m^2/d", "gO2/m^2/d",
              "mgN/m^2/d", "mgP/m^2/d"},
         13);
  w.write();
  w.dashes(140);

  const IntegrationData& d = r.integration;
  for (long W = 1; W <= r.counts.nHw; ++W) {
    // This section has no headwater or terminus rows, so the branch label goes on the first
    // element's row.
    walkBranch(r.TRIB(W), r.TOPO, [&](long e, bool isFirst) {
      const ReachRecord& reach = reachOf(r.ELM(e));
      FieldRecord& row = w.row();
      if (isFirst) branchLabel(row, W, kMainstemLabelLower);
      else row.A("", 6);
      row.A(reach.reachLabel, 15);
      // Location, then five simulated fluxes by element, then four prescribed ones that belong to
      // the reach and so repeat for all its elements. The order must match the headings;
      // phosphorus stands before nitrate, and nitrate has no prescribed counterpart.
      for (double v : {r.ELM(e).xMid, d.SODPR(e), d.JCH4PR(e), d.JNH4PR(e), d.JSRPPR(e), d.JNO3PR(e),
                       reach.prescribedSod, reach.prescribedCh4Flux, reach.prescribedNh4Flux, reach.prescribedSrpFlux})
        row.F(v, 13, 6);
      w.write();
    });
  }
}

// ---------------------------------------------------------------------------------------------
// Section 8: the diurnal series of every element, by element number.

void diurnalSection(ResultWriter& w, const Report& r) {
  w.title(kDiurnalTitle);
  FieldRecord& h1 = w.row();
  literals(h1, {"t",   "Tempw", " Temps", "cond",     "ISS",      "DO",        "CBODs", "CBODf", "No",
                "NH4", "NO3",   "Po",     "InorgP",   "Phyto",    "Detritus",  "Pathogen", "Alk", "pH",
                "Bot Algae", "TSS", "TP", "TN", "DOsat", "NH3", "IntN", "Int P"},
           13);
  w.write();
  FieldRecord& h2 = w.row();
  literals(h2, {"hr",    "c",     "c",     "umhos", "mg/L",  "mg/L",  "mgO2/L", "mgO2/L", "ugN/L",
                "ugN/L", "ugN/L", "ugP/L", "ugP/L", "ugA/L", "mgD/L", "",       "",       "",
                "gD/m2", "mgD/L", "ugP/L", "ugN/L", "mg/L",  "ugN/L", "ugN/mgD", "ugP/mgD"},
           13);
  w.write();
  const OutData& out = r.out;
  // Each element below has NSTEPS + 1 rows, because step 0 is included. The rows carry no element
  // number, so the element of a row follows only from this count and the order of the rows.
  w.line(freeFormatLine({out.NSTEPS}));
  w.dashes(340);

  const RateParams& rates = r.rates;
  // Goes by element number and not along the branches, so tributary elements appear among those of
  // the mainstem where their numbers fall.
  for (long e = 1; e <= r.counts.nElem; ++e) {
    const double elevation = r.ELM(e).elevation;
    for (long k = 0; k <= out.NSTEPS; ++k) {
      const auto c = [&](long i) { return out.CPR(i, e, k); };
      const double T = out.TEPR(1, e, k);
      const double pH = out.PHPR(e, k);
      FieldRecord& row = w.row();
      // Stored times are in days: 0.25 is printed as 6 hours.
      row.F(out.TDY(k) * kHoursPerDay, 13, 4).F(T, 13, 4).F(out.TEPR(2, e, k), 13, 4);
      for (long i = 1; i <= 14; ++i) row.F(c(i), 13, 4);
      // TSS, TP, TN, oxygen saturation and ammonia are derived here for each step from the stored
      // concentrations, temperature and pH. The bottom-algae factor and that of the two cell
      // quotas are reciprocal: with gA 1 and gD 100 the first is 10 and the other 0.1. The
      // grouping of the sums affects their rounding, so regrouping can change a last printed
      // digit.
      for (double v : {pH, ((c(16) * rates.gA) / rates.gD) * kMilligramsPerGram, (c(11) * rates.rda + c(2)) + c(12),
                       (c(11) * rates.rpa + c(9)) + c(10), ((c(11) * rates.rna + c(6)) + c(7)) + c(8),
                       OXSAT(T, elevation), unionisedAmmonia(c(7), pH, T),
                       ((out.NINBPR(e, k) * rates.gD) / rates.gA) / kMilligramsPerGram,
                       ((out.NIPBPR(e, k) * rates.gD) / rates.gA) / kMilligramsPerGram})
        row.F(v, 13, 4);
      w.write();
    }
  }
}

}  // namespace

void OUTPUT(TextFileWriter& result, const OutData& outData, const Array1<TopoNode>& TOPO,
            const Array1<Tributary>& TRIB, const Array1<ElementRecord>& ELM, const Array1<ElementRecord>& HW,
            const RateParams& rates, const SystemParams& systemParams, const IntegrationData& integration,
            const EvaluationWork& evaluation, const SourceData& sources, const InputCounts& counts,
            SourceLoads& loads) {
  // The members are filled in the order of their declaration, so a member added to Report needs
  // its argument at the same place here.
  Report report{outData, TOPO, TRIB, ELM, HW, rates, systemParams, integration, evaluation, sources, counts, loads};
  ResultWriter writer(result);
  // Must come first, as its title is the one written without a blank line before it.
  hydraulicsSection(writer, report);
  sourceSection(writer, report);
  temperatureSection(writer, report);
  // The four arrays after the constituents have the same type, so the compiler would not notice
  // two of them exchanged; keep the order pH, TN, TP, NH3, then the two saturation arrays.
  const QualityArrays meanElements{outData.CAV,  outData.PHAV,  outData.TNAV, outData.TPAV,
                                   outData.NH3AV, &outData.OSAV, &outData.PHSAV};
  const QualityArrays meanHeadwaters{outData.CHWAV,   outData.PHHWAV,  outData.TNHWAV, outData.TPHWAV,
                                     outData.NH3HWAV, &outData.OSHWAV, &outData.PHHWSAV};
  qualitySection(writer, report, kWaterQualityTitle, meanElements, meanHeadwaters, kMeanQualityColumns, 380);
  // The null pointers go with the 25 columns passed below: no minimum or maximum of the saturation
  // values is handed over, and their columns are not printed.
  const QualityArrays minElements{outData.CMN, outData.PHMN, outData.TNMN, outData.TPMN, outData.NH3MN, nullptr, nullptr};
  const QualityArrays minHeadwaters{outData.CHWMN,   outData.PHHWMN, outData.TNHWMN, outData.TPHWMN,
                                    outData.NH3HWMN, nullptr,        nullptr};
  qualitySection(writer, report, kMinWaterQualityTitle, minElements, minHeadwaters, kExtremeQualityColumns, 360);
  const QualityArrays maxElements{outData.CMX, outData.PHMX, outData.TNMX, outData.TPMX, outData.NH3MX, nullptr, nullptr};
  const QualityArrays maxHeadwaters{outData.CHWMX,   outData.PHHWMX, outData.TNHWMX, outData.TPHWMX,
                                    outData.NH3HWMX, nullptr,        nullptr};
  qualitySection(writer, report, kMaxWaterQualityTitle, maxElements, maxHeadwaters, kExtremeQualityColumns, 360);
  sedimentFluxSection(writer, report);
  diurnalSection(writer, report);
}

}  // namespace varnok
