#include "varnok.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <initializer_list>
#include <new>
#include <optional>

#include "input.hpp"
#include "modules/mdlSolarCalc.hpp"
#include "modules/mdlSrcIn.hpp"
#include "modules/mdlelement.hpp"
#include "modules/mdlelmtopology.hpp"
#include "modules/mdlhydraulics.hpp"
#include "modules/mdlintegral.hpp"
#include "modules/mdloutput.hpp"
#include "modules/mdlrates.hpp"
#include "run.hpp"
#include "runtime/diagnostics.hpp"
#include "runtime/freeformat_reader.hpp"
#include "runtime/freeformat_writer.hpp"
#include "runtime/text_file.hpp"

namespace varnok {
namespace {

// Banner: eight blanks, then the text; the first line also carries the version.
constexpr std::string_view kBannerTitle = "        VARNOK ";
constexpr const char* kBanner[4] = {
    "        Diurnal water quality of steady-flow river networks",
    "        Heat, sixteen constituents, bottom algae and sediment diagenesis",
    "        Developed and maintained by the VARNOK project",
    "        Please report problems through the VARNOK project's issue tracker",
};

constexpr std::string_view kRunningLine = " Program is running, please wait...";
constexpr std::string_view kUnknownAllocationStop = "dynamic memory allocation failed!";
// The main program's name in the routine trace.
constexpr const char* kMainRoutine = "VARNOK";

// The wall clock in counts of 1/10000 s, as a 32-bit count that wraps.
int32 clockCount() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  const long long counts = std::chrono::duration_cast<std::chrono::microseconds>(now).count() / 100;
  return static_cast<int32>(static_cast<std::uint32_t>(static_cast<unsigned long long>(counts)));
}

std::string joinPath(const std::string& folder, std::string_view name) {
  return folder + "/" + std::string(name);
}

// A path of the control file or of its folder is used whole or refused: one longer than the
// longest path is diagnostic 29 naming it.
void refuseLongPath(const std::string& path) {
  if (path.size() > kLongestPath) throw RuntimeDiagnostic(kFileNotFound, path, 0, {}, std::string(kPathTooLong));
}

// A path read from the control file, without its trailing blanks. A NUL inside would end the
// name the system sees there, so the file opened would be another one: a malformed record of
// the control file, the NUL shown as \0.
std::string checkedControlPath(const std::string& value, const std::string& controlFile) {
  const std::string path(trimTrailingBlanks(value));
  if (path.find('\0') != std::string::npos) {
    std::string shown;
    for (const char c : path) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    throw RuntimeDiagnostic(kMalformedRecord, controlFile, 0, shown, std::string(kPathHoldsNul));
  }
  refuseLongPath(path);
  return path;
}

void writeResult(Run& run, TextFileWriter& result) {
  RoutineScope scope(run.trace, "OUTPUT");
  OUTPUT(result, run.outData, run.TOPO, run.TRIB, run.ELM, run.HW, run.rates, run.systemParams, run.integration,
         run.evaluation, run.sources, run.counts, run.evaluation.loads);
}

// True when `resultPath` names an existing file that is one of `protectedPaths`: same device
// and inode, so every spelling of the path, symbolic and hard links included, is caught.
bool resultIsProtectedFile(const std::string& resultPath, std::initializer_list<std::string> protectedPaths) {
  struct stat result {};
  if (::stat(resultPath.c_str(), &result) != 0) return false;
  for (const std::string& path : protectedPaths) {
    struct stat other {};
    if (::stat(path.c_str(), &other) == 0 && other.st_dev == result.st_dev && other.st_ino == result.st_ino)
      return true;
  }
  return false;
}

// The steps of the run that can stop or fail; everything that must be reported is thrown.
// Steps 2 to 6 of one run, numbered as in docs/ARCHITECTURE.md ("Flow of one run"); step 1,
// the executable's folder, is main's, and step 6 ends in runProgram, which closes the error log.
void simulate(Run& run, const std::string& exeDir, TextFileWriter& errorLog) {
  std::ostream& console = *run.console;
  RoutineScope scope(run.trace, kMainRoutine);

  // 2. Wall clock, banner and running line.
  const int32 t0 = clockCount();

  console << kBannerTitle << VARNOK_VERSION << '\n';
  for (const char* line : kBanner) console << line << '\n';
  console << " \n" << kRunningLine << "\n \n";
  console.flush();

  // 3. Paths of the control file and the error log. Both must fit the longest path, or the run
  // ends before any file is opened; "message.dat" is the longer name, so its path decides. The
  // control file must exist before the error log is touched.
  const std::string messagePath = joinPath(exeDir, "message.dat");
  const std::string logPath = joinPath(exeDir, "err.log");
  refuseLongPath(messagePath);

  FreeFormatReader control = FreeFormatReader::openFile(messagePath);
  errorLog.open(logPath);
  std::string inputValue, resultValue;
  control.read(inputValue, resultValue);
  const std::string inputPath = checkedControlPath(inputValue, messagePath);
  const std::string resultFile = checkedControlPath(resultValue, messagePath);

  // 4. The model input file, the network and the start-up computations.
  {
    FreeFormatReader input = FreeFormatReader::openFile(inputPath);
    input.attachTrace(run.trace);
    setUpModel(run, input);
  }

  // 5. The statistics record of the recorded day.
  run.outData = OUTDATA_(run.systemParams.stepsPerDay, run.counts);

  // The result file, replacing an earlier one; a path that cannot be written ends here.
  // Creating it over the model input file, the control file or the error log would destroy
  // the model or the run's own messages, so such a path stops the run before anything is
  // created or emptied.
  if (resultIsProtectedFile(resultFile, {inputPath, messagePath, logPath}))
    fatalStop(kResultFileClashLog, kResultFileClashStop);
  TextFileWriter result;
  result.open(resultFile);

  // The simulation, then the eight sections of the result file.
  INTEGRATION(run);
  writeResult(run, result);

  // 6. Elapsed wall-clock time in single precision.
  const int32 t1 = clockCount();
  const int32 counts = static_cast<int32>(static_cast<std::uint32_t>(t1) - static_cast<std::uint32_t>(t0));
  const float seconds = static_cast<float>(counts) / 10000.0f;
  console << freeFormatLine({"elapsed time: ", seconds, " seconds"}) << '\n';

  // The result file is closed before the error log.
  result.finish();
}

void writeActiveRoutines(const RoutineTrace& trace, std::ostream& errors) {
  const auto& active = trace.active();
  if (active.empty()) return;
  errors << "active routines, innermost first:\n";
  for (auto it = active.rbegin(); it != active.rend(); ++it) errors << "  " << *it << '\n';
}

// Writes the stop's line to the error log and the stop text to the standard error stream. An
// error log that cannot take the line (a full device, say) is a failed file operation of the
// main program: diagnostic 29 naming the log, raised after the stop text, so the run never
// looks like a normal end.
void stopRun(TextFileWriter& errorLog, const std::string& logLine, const std::string& stopText,
             std::ostream& errors, RoutineTrace& trace) {
  std::optional<RuntimeDiagnostic> logFailed;
  if (errorLog.isOpen()) {
    try {
      errorLog.writeRecord(logLine);
      errorLog.flush();
    } catch (const RuntimeDiagnostic& failed) {
      logFailed = failed;
    }
  }
  errors << stopText << '\n';
  if (logFailed) {
    trace.clear();
    trace.enter(kMainRoutine);
    throw *logFailed;
  }
}

}  // namespace

void setUpModel(Run& run, FreeFormatReader& input) {
  // The whole model input file.
  INPUT(input, run);
  const InputCounts& counts = run.counts;
  // Elements of every reach.
  ELEMENT_(counts, run.RCH, run.ELM);
  // Branches of the network.
  TOPO_(run.TOPO, run.TRIB, run.HWRCH, run.RCH, counts);
  BUILDELEMENTTOPOLOGY(run.TOPO, run.TRIB, run.ELM, counts);
  // Sunrise, sunset and photoperiod of every element.
  SUNRISESUNSET(run.siteSolar, run.ELM, run.systemParams.date, counts);
  // Source inflows, abstractions and diffuse loads per element.
  ALLOCATEPOINTFLOW(run.ELM, run.TOPO, run.TRIB, run.sources, counts);
  ALLOCATEDIFFFLOW(run.ELM, run.TOPO, run.TRIB, run.sources, counts);
  // Reach rates not given take the global rates.
  REACHRATES_(run.rates, counts, run.RCH);
  // Steady hydraulics, dispersion and reaeration at 20 C.
  CALCHYDRULICS_DISPERSION_REARATION(counts, run.ELM, run.HW, run.TOPO, run.TRIB, run.rates.reaerationModel,
                                     run.rates.userReaerationCoeff, run.rates.userReaerationVelocityExp,
                                     run.rates.userReaerationDepthExp);
}

std::string GETEXEDIRECTORY() {
  // The link holds the executable's whole path; the buffer grows until the path fits in it.
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0) return std::string();
    if (static_cast<std::size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(n));
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  const std::size_t slash = buffer.rfind('/');
  if (slash == std::string::npos) return std::string();
  return buffer.substr(0, slash);
}

int runProgram(const std::string& exeDir, std::ostream& console, std::ostream& errors) {
  Run run(console);
  TextFileWriter errorLog;
  int status = 0;
  try {
    try {
      simulate(run, exeDir, errorLog);
    } catch (const FatalStop& stop) {
      stopRun(errorLog, stop.logLine(), stop.stopText(), errors, run.trace);
    } catch (const std::bad_alloc&) {
      stopRun(errorLog, freeFormatLine({kInsufficientMemory}), std::string(kUnknownAllocationStop), errors,
              run.trace);
    }
    // Closing the error log writes out what is buffered; a failure is the main program's.
    run.trace.clear();
    run.trace.enter(kMainRoutine);
    errorLog.finish();
  } catch (const RuntimeDiagnostic& diagnostic) {
    console.flush();
    errors << diagnostic.message() << '\n';
    writeActiveRoutines(run.trace, errors);
    status = diagnostic.number();
  }
  console.flush();
  errorLog.close();
  return status;
}

}  // namespace varnok
