// End-to-end runs of the built executable, copied into a fresh folder with its message.dat,
// as a user runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "temporary_folder.hpp"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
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

  RunResult run() const {
    // Started from another folder than its own, as a user would.
    const std::string cmd = "cd '" + fs::temp_directory_path().string() + "' && '" + (dir_ / "varnok").string() + "' >'" + (dir_ / "stdout.txt").string() +
                            "' 2>'" + (dir_ / "stderr.txt").string() + "'";
    const int raw = std::system(cmd.c_str());
    RunResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = read("stdout.txt");
    r.err = read("stderr.txt");
    return r;
  }

 private:
  fs::path dir_;
};

TEST(RunDriver, BannerAndRunningLineComeFirst) {
  ProgramFolder folder;
  const RunResult r = folder.run();
  std::istringstream lines(r.out);
  std::string line;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line.substr(0, 8), "        ") << i;
    EXPECT_NE(line[8], ' ') << i;
  }
  EXPECT_EQ(r.out.substr(8, 7), "VARNOK ");
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, " ");
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, " Program is running, please wait...");
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, " ");
}

TEST(RunDriver, MissingControlFileLeavesAnEarlierErrorLogUntouched) {
  ProgramFolder folder;
  folder.write("err.log", "earlier run\r\n");
  const RunResult r = folder.run();
  EXPECT_EQ(r.status, 29);
  EXPECT_NE(r.err.find("error 29"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("message.dat"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("VARNOK"), std::string::npos) << r.err;
  EXPECT_EQ(folder.read("err.log"), "earlier run\r\n");
}

TEST(RunDriver, ControlFileCases) {
  struct Case {
    const char* name;
    std::string message;  // {dir} stands for the program folder
    int status;
    const char* diagnostic;  // text the stderr line must hold
  } cases[] = {
      {"one path only", "'{dir}/model.inp'\r\n", 24, "error 24"},
      {"empty control file", "", 24, "error 24"},
      {"model input file missing", "'{dir}/absent.inp' '{dir}/out.txt'\n", 29, "absent.inp"},
      {"both paths on one line", "'{dir}/model with blanks.inp' '{dir}/result.out'\n", 0, nullptr},
      {"one path per line", "\"{dir}/model with blanks.inp\"\r\n\"{dir}/result.out\"\r\n", 0, nullptr},
      // An unquoted path ends at its first slash, so absolute paths must be quoted.
      {"unquoted absolute paths", "{dir}/plain.inp,{dir}/result.out\n", 29, "error 29"},
  };
  for (const Case& c : cases) {
    ProgramFolder folder;
    folder.write("err.log", "earlier run\r\n");
    const std::string model = readFile(VARNOK_EXAMPLES_DIR "/clearwater.inp");
    folder.write("model with blanks.inp", model);
    folder.write("plain.inp", model);
    std::string message = c.message;
    for (std::size_t at; (at = message.find("{dir}")) != std::string::npos;)
      message.replace(at, 5, folder.dir().string());
    folder.write("message.dat", message);
    const RunResult r = folder.run();
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.err;
    EXPECT_EQ(folder.read("err.log"), "") << c.name;
    if (c.diagnostic != nullptr) {
      EXPECT_NE(r.err.find(c.diagnostic), std::string::npos) << c.name << "\n" << r.err;
      EXPECT_EQ(r.out.find("elapsed time"), std::string::npos) << c.name;
    } else {
      EXPECT_EQ(r.err, "") << c.name;
      const std::size_t at = r.out.rfind("\n elapsed time: ");
      ASSERT_NE(at, std::string::npos) << r.out;
      EXPECT_EQ(r.out.substr(r.out.size() - 9), " seconds\n") << c.name;
    }
  }
}

}  // namespace
