/*
 * Checks how runtime errors are worded and how the routine trace behaves. Diagnostics are built
 * with different optional parts and compared with the full line, a fatal stop must hand back its
 * two texts unchanged, and scopes must leave the trace on normal exit but stay in it when an
 * exception unwinds them.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "runtime/diagnostics.hpp"
#include "runtime/freeformat_writer.hpp"

namespace varnok {
namespace {

TEST(Diagnostics, MessageLineNamesNumberTextFileLineAndValue) {
  struct Case {
    RuntimeDiagnostic diagnostic;
    const char* expected;
  } cases[] = {
      {RuntimeDiagnostic(kEndOfFile, "model.inp", 12),
       "error 24: end of file reached before all values were read, file 'model.inp', line 12"},
      {RuntimeDiagnostic(kFileNotFound, "/data/message.dat"),
       "error 29: file not found or cannot be opened, file '/data/message.dat'"},
      {RuntimeDiagnostic(kMalformedRecord, "model.inp", 3, "'abc"),
       "error 59: malformed record, file 'model.inp', line 3, value ''abc'"},
      {RuntimeDiagnostic(kUnreadableValue, "model.inp", 7, "1.2.3"),
       "error 64: value cannot be read as its type, file 'model.inp', line 7, value '1.2.3'"},
      {RuntimeDiagnostic(kIndexOutOfBounds, {}, 0, {}, "index 0 outside 1..3"),
       "error 408: array index out of bounds (index 0 outside 1..3)"},
      {RuntimeDiagnostic(kFileNotFound, "result.out", 0, {}, "write failed"),
       "error 29: file not found or cannot be opened (write failed), file 'result.out'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.diagnostic.message(), c.expected);
    EXPECT_STREQ(c.diagnostic.what(), c.expected);
  }
}

TEST(Diagnostics, FatalStopCarriesTheLogLineAndTheStopText) {
  const FatalStop stop(freeFormatLine({kInsufficientMemory}), "Class_ReadFile:ReadInputfile. dynamic memory allocation failed!");
  EXPECT_EQ(stop.logLine(), " Insufficient memory, dynamic allocation failed!");
  EXPECT_EQ(stop.stopText(), "Class_ReadFile:ReadInputfile. dynamic memory allocation failed!");
}

TEST(Diagnostics, TraceKeepsTheRoutinesAnExceptionLeft) {
  RoutineTrace trace;
  {
    RoutineScope outer(trace, "INPUT");
    { RoutineScope inner(trace, "REACH_"); }
    // The inner scope has closed normally, so only INPUT remains.
    ASSERT_EQ(trace.active().size(), 1u);
  }
  EXPECT_TRUE(trace.active().empty());
  // The trace is declared outside the try block, so it can still be read after both scopes are
  // destroyed. It must be empty here for the count of two below to hold.
  try {
    RoutineScope outer(trace, "INPUT");
    RoutineScope inner(trace, "REACH_");
    throw std::runtime_error("stop");
  } catch (const std::runtime_error&) {
  }
  // Stops the test before the indexing below if names are missing. Entries run from the outermost
  // routine to the innermost, although unwinding destroys the inner scope first.
  ASSERT_EQ(trace.active().size(), 2u);
  EXPECT_STREQ(trace.active()[0], "INPUT");
  EXPECT_STREQ(trace.active()[1], "REACH_");
}

}  // namespace
}  // namespace varnok
