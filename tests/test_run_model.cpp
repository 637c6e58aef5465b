// The script that runs any model, tools/run_model.sh, as users call it: each call runs in a
// folder of its own, so runs started at the same time never read each other's control file or
// error log, and each reports its own verdict.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "program_folder.hpp"

namespace {

using namespace varnok::testing;

std::string shellQuoted(const fs::path& path) { return "'" + path.string() + "'"; }

// The shell command of one call, its console output in NAME.txt and its exit status in NAME.rc.
std::string call(const fs::path& dir, const std::string& name) {
  const fs::path script = fs::path(VARNOK_TOOLS_DIR) / "run_model.sh";
  return "{ bash " + shellQuoted(script) + " " + shellQuoted(dir / (name + ".inp")) + " " + shellQuoted(dir / (name + ".out")) +
         " " + shellQuoted(dir / "bin" / "varnok") + " >" + shellQuoted(dir / (name + ".txt")) + " 2>&1; echo $? >" +
         shellQuoted(dir / (name + ".rc")) + "; }";
}

TEST(RunModelScript, TwoRunsAtOnceEachGetTheirOwnVerdict) {
  ProgramFolder folder;
  const fs::path& dir = folder.dir();
  fs::create_directory(dir / "bin");
  fs::copy_file(VARNOK_EXECUTABLE, dir / "bin" / "varnok");
  fs::create_directory(dir / "tmp");
  const std::string example = readFile(VARNOK_EXAMPLES_DIR "/clearwater.inp");
  // A long good run, and a refused model started while it runs.
  folder.write("good.inp", withLineStart(example, "'Pacific' 0.000415 0.0416667 5 ",
                                         "'Pacific' 0.000415 0.0416667 60 "));
  folder.write("refused.inp", withLineStart(example, "4 2 15 ", "4 2 16 "));
  const std::string both = "export TMPDIR=" + shellQuoted(dir / "tmp") + "; " + call(dir, "good") + " & sleep 0.05; " +
                           call(dir, "refused") + "; wait";
  folder.write("both.sh", both + "\n");
  const int raw = std::system(("bash " + shellQuoted(dir / "both.sh")).c_str());
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << raw;

  EXPECT_EQ(folder.read("good.rc"), "0\n") << folder.read("good.txt");
  EXPECT_EQ(folder.read("good.out.err.log"), "");
  EXPECT_NE(folder.read("good.out").find("** Diurnal Ouput **"), std::string::npos);
  EXPECT_NE(folder.read("good.txt").find(" day     60\n"), std::string::npos) << folder.read("good.txt");
  EXPECT_EQ(folder.read("good.txt").find("the run stopped"), std::string::npos) << folder.read("good.txt");

  const std::string refusal = " * Total elements should equal the sum of the reach elements!\r\n";
  EXPECT_EQ(folder.read("refused.rc"), "1\n") << folder.read("refused.txt");
  EXPECT_EQ(folder.read("refused.out.err.log"), refusal);
  EXPECT_NE(folder.read("refused.txt").find("the run stopped:\n" + refusal), std::string::npos)
      << folder.read("refused.txt");
  EXPECT_FALSE(folder.exists("refused.out"));

  // Nothing written beside the executable; the runs' own folders are gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "bin"), fs::directory_iterator()), 1);
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}

}  // namespace
