// The example models of the examples folder, each run as a user runs it under one of the three
// integration methods (the method of record 4 rewritten), in a fresh program folder.
#pragma once

#include <array>
#include <string>

#include "program_folder.hpp"

namespace varnok::testing {

constexpr std::array<const char*, 3> kMethods = {"Euler", "Runge-Kutta", "Adaptive step"};

// The model text with the integration method of record 4 (the fourth line of every example)
// replaced; empty when that line names none of the three methods.
inline std::string withMethod(const std::string& model, const std::string& method) {
  std::size_t lineStart = 0;
  for (int line = 1; line < 4; ++line) lineStart = model.find('\n', lineStart) + 1;
  const std::size_t lineEnd = model.find('\n', lineStart);
  for (const char* name : kMethods) {
    const std::string quoted = "'" + std::string(name) + "'";
    const std::size_t at = model.find(quoted, lineStart);
    if (at != std::string::npos && at < lineEnd)
      return model.substr(0, at) + "'" + method + "'" + model.substr(at + quoted.size());
  }
  return {};
}

struct ExampleResult {
  bool methodFound = false;  // record 4 named one of the three methods, so the run was made
  RunResult run;
  std::string errLog;
  std::string result;  // the result file as written
};

// Runs examples/<model> with the given method (no run when record 4 names no method).
inline ExampleResult runExample(const std::string& model, const std::string& method) {
  ExampleResult r;
  const std::string text = withMethod(readFile(fs::path(VARNOK_EXAMPLES_DIR) / model), method);
  if (text.empty()) return r;
  r.methodFound = true;
  ProgramFolder folder;
  folder.write("model.inp", text);
  folder.write("message.dat", "'" + (folder.dir() / "model.inp").string() + "'\r\n'" +
                                  (folder.dir() / "result.out").string() + "'\r\n");
  r.run = folder.run();
  r.errLog = folder.read("err.log");
  r.result = folder.read("result.out");
  return r;
}

}  // namespace varnok::testing
