// Stops and diagnostics. The model never exits from deep inside: it throws one of two
// exceptions, and the main program writes "err.log", stderr and the exit status.
#pragma once

#include <cstddef>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace varnok {

// A fatal error found by the model itself: one free-format line for the error log and a stop
// text for the standard error stream; the process then ends with status 0.
class FatalStop : public std::exception {
 public:
  // `logLine` is the complete free-format line (leading blank included) without its line end.
  FatalStop(std::string logLine, std::string stopText)
      : logLine_(std::move(logLine)), stopText_(std::move(stopText)) {}
  const std::string& logLine() const { return logLine_; }
  const std::string& stopText() const { return stopText_; }
  const char* what() const noexcept override { return stopText_.c_str(); }

 private:
  std::string logLine_;
  std::string stopText_;
};

// Diagnostic numbers of the run-time failures.
enum DiagnosticNumber : int {
  kEndOfFile = 24,         // an input file ends before the last item of a read
  kFileNotFound = 29,      // a file to be read is missing, or a file cannot be opened
  kMalformedRecord = 59,   // a record that breaks the free-format syntax (unclosed quote, repeat count 0)
  kUnreadableValue = 64,   // a value that cannot be read as its type
  kIndexOutOfBounds = 408  // an array index outside the bounds of its table
};

// The standard text of a diagnostic number.
std::string_view diagnosticText(int number);

// A run-time failure: a failed file operation, a malformed or early-ending input file, or an
// index out of bounds. It ends the run with its number as exit status.
class RuntimeDiagnostic : public std::exception {
 public:
  RuntimeDiagnostic(int number, std::string fileName = {}, long line = 0, std::string value = {},
                    std::string detail = {});
  int number() const { return number_; }
  const std::string& fileName() const { return fileName_; }
  long line() const { return line_; }
  const std::string& value() const { return value_; }
  // The one-line report: number, text, file, line and the offending value where known.
  const std::string& message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  int number_;
  std::string fileName_;
  long line_;
  std::string value_;
  std::string message_;
};

// The named routines entered and not yet left, outermost first. A diagnostic reports them
// innermost first. The stack is left intact while an exception unwinds, so the handler in
// the main program still sees where the failure happened.
class RoutineTrace {
 public:
  RoutineTrace() { active_.reserve(32); }
  void enter(const char* name) { active_.push_back(name); }
  void leave() {
    if (!active_.empty()) active_.pop_back();
  }
  const std::vector<const char*>& active() const { return active_; }
  void clear() { active_.clear(); }

 private:
  std::vector<const char*> active_;
};

// Marks a named routine as active for the lifetime of the scope.
class RoutineScope {
 public:
  RoutineScope(RoutineTrace& trace, const char* name)
      : trace_(trace), exceptionsAtEntry_(std::uncaught_exceptions()) {
    trace_.enter(name);
  }
  ~RoutineScope() {
    // Leaving by an exception keeps the entry, so the trace shows the failing routine.
    if (std::uncaught_exceptions() == exceptionsAtEntry_) trace_.leave();
  }
  RoutineScope(const RoutineScope&) = delete;
  RoutineScope& operator=(const RoutineScope&) = delete;

 private:
  RoutineTrace& trace_;
  int exceptionsAtEntry_;
};

// The message written to the error log when a table cannot be allocated.
inline constexpr std::string_view kInsufficientMemory = "Insufficient memory, dynamic allocation failed!";

// Stops the run: the error-log line is the free-format line of `message`, the stop text
// `stopText`.
[[noreturn]] void fatalStop(std::string_view message, std::string_view stopText);
// The same with one text for both.
[[noreturn]] inline void fatalStop(std::string_view messageAndStopText) {
  fatalStop(messageAndStopText, messageAndStopText);
}

// Runs `allocate`, the sizing of one or more tables; a failed allocation stops the run with the
// memory message in the error log and `stopText`.
template <class Allocate>
void allocateOrStop(std::string_view stopText, Allocate&& allocate) {
  try {
    allocate();
  } catch (const std::bad_alloc&) {
    fatalStop(kInsufficientMemory, stopText);
  }
}

}  // namespace varnok
