// A fresh folder holding a copy of the built executable, in which a test writes message.dat
// and model files and runs the program as a user does.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "temporary_folder.hpp"

namespace varnok::testing {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// `model` with the start `from` of one of its lines replaced by `to`.
inline std::string withLineStart(std::string model, const std::string& from, const std::string& to) {
  const std::size_t at = model.find("\n" + from);
  if (at == std::string::npos) throw std::runtime_error("no line starts with " + from);
  return model.replace(at + 1, from.size(), to);
}

struct RunResult {
  int status = -1;
  std::string out, err;
};

class ProgramFolder {
 public:
  ProgramFolder() {
    dir_ = varnok::testing_support::makeTemporaryFolder("varnok-e2e-");
    fs::copy_file(VARNOK_EXECUTABLE, dir_ / "varnok");
  }
  ~ProgramFolder() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  const fs::path& dir() const { return dir_; }

  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::string read(const std::string& name) const { return readFile(dir_ / name); }
  bool exists(const std::string& name) const { return fs::exists(dir_ / name); }

  RunResult run() const { return run(dir_); }

  // Runs the copy of the executable in `programFolder` (made with addProgram), with the console
  // output kept in this folder.
  RunResult run(const fs::path& programFolder) const {
    // Started from another folder than its own, as a user would.
    const std::string cmd = "cd '" + fs::temp_directory_path().string() + "' && '" + (programFolder / "varnok").string() +
                            "' >'" + (dir_ / "stdout.txt").string() + "' 2>'" + (dir_ / "stderr.txt").string() + "'";
    const int raw = std::system(cmd.c_str());
    RunResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = read("stdout.txt");
    r.err = read("stderr.txt");
    return r;
  }

  // A further copy of the executable in `programFolder`, which is created.
  static void addProgram(const fs::path& programFolder) {
    fs::create_directories(programFolder);
    fs::copy_file(VARNOK_EXECUTABLE, programFolder / "varnok");
  }

 private:
  fs::path dir_;
};

}  // namespace varnok::testing
