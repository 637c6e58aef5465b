// The script that runs any model, tools/run_model.sh, as users call it: each call runs in a
// folder of its own, so runs started at the same time never read each other's control file or
// error log, and each reports its own verdict and says which result file the user is looking
// at. Both scripts that run the program, run_model.sh and update_regression.sh, keep working
// with a TMPDIR too long for the program's paths or holding a quote. Killed, run_model.sh stops
// its program; an exit status of 0 without this run's own error log and result file is no normal
// end; and it refuses paths that would name another file or replace a file the run needs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "program_folder.hpp"

namespace {

using namespace varnok::testing;

// The path in single quotes, a quote inside written as '\''.
std::string shellQuoted(const fs::path& path) {
  std::string quoted = "'";
  for (const char c : path.string()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The shell command `command` with its console output in NAME.txt and its exit status in NAME.rc.
std::string recorded(const fs::path& dir, const std::string& name, const std::string& command) {
  return "{ " + command + " >" + shellQuoted(dir / (name + ".txt")) + " 2>&1; echo $? >" +
         shellQuoted(dir / (name + ".rc")) + "; }";
}

// One call of run_model.sh on NAME.inp with the result NAME.out, recorded as NAME.txt and NAME.rc.
std::string call(const fs::path& dir, const std::string& name) {
  const fs::path script = fs::path(VARNOK_TOOLS_DIR) / "run_model.sh";
  return recorded(dir, name,
                  "bash " + shellQuoted(script) + " " + shellQuoted(dir / (name + ".inp")) + " " +
                      shellQuoted(dir / (name + ".out")) + " " + shellQuoted(dir / "bin" / "varnok"));
}

// A test folder with a copy of the built executable in bin/, for the scripts' EXECUTABLE.
void addExecutable(const ProgramFolder& folder) {
  fs::create_directory(folder.dir() / "bin");
  fs::copy_file(VARNOK_EXECUTABLE, folder.dir() / "bin" / "varnok");
}

// Runs shell commands from a file of the folder, as a user's shell would.
void runShell(const ProgramFolder& folder, const std::string& commands) {
  folder.write("commands.sh", commands + "\n");
  const int raw = std::system(("bash " + shellQuoted(folder.dir() / "commands.sh")).c_str());
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << raw;
}

const std::string& clearwater() {
  static const std::string text = readFile(VARNOK_EXAMPLES_DIR "/clearwater.inp");
  return text;
}
std::string refusedModel() { return withLineStart(clearwater(), "4 2 15 ", "4 2 16 "); }
// Clearwater over `days` days instead of 5: 3000 take a few seconds.
std::string longModel(int days) {
  return withLineStart(clearwater(), "'Pacific' 0.000415 0.0416667 5 ",
                       "'Pacific' 0.000415 0.0416667 " + std::to_string(days) + " ");
}

// How many processes run an executable that lies in `dir` or below (a run's copy of the program,
// whose folder may have been removed under it).
int processesRunningFrom(const fs::path& dir) {
  const std::string prefix = fs::weakly_canonical(dir).string() + "/";
  int count = 0;
  std::error_code ignored;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ignored)) {
    std::error_code error;
    const fs::path exe = fs::read_symlink(entry.path() / "exe", error);
    if (!error && exe.string().rfind(prefix, 0) == 0) ++count;
  }
  return count;
}

// Whether `condition` holds within `seconds`, looked at every 10 ms.
template <class Condition>
bool holdsWithin(double seconds, Condition condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

TEST(RunModelScript, TwoRunsAtOnceEachGetTheirOwnVerdict) {
  ProgramFolder folder;
  const fs::path& dir = folder.dir();
  addExecutable(folder);
  fs::create_directory(dir / "tmp");
  // A long good run, and a refused model started while it runs.
  folder.write("good.inp", withLineStart(clearwater(), "'Pacific' 0.000415 0.0416667 5 ",
                                         "'Pacific' 0.000415 0.0416667 60 "));
  folder.write("refused.inp", refusedModel());
  runShell(folder, "export TMPDIR=" + shellQuoted(dir / "tmp") + "; " + call(dir, "good") + " & sleep 0.05; " +
                       call(dir, "refused") + "; wait");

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

// The line about the result file tells today's result from an earlier one of the same name: a
// run that ends before the result file is created leaves it as it was (or absent), a stop during
// the simulation leaves it empty; only a normal end names it plainly.
TEST(RunModelScript, SaysWhetherThisRunWroteTheResultFile) {
  ProgramFolder folder;
  const fs::path& dir = folder.dir();
  addExecutable(folder);
  const std::string earlier = "an earlier result\n";
  // Without headwater flows the upper elements hold no water and the run stops on its last day.
  const std::string dry =
      withLineStart(withLineStart(clearwater(), "1 'Clearwater headwater' 2.5 ", "1 'Clearwater headwater' 0 "),
                    "2 'Birch Creek spring' 0.6 ", "2 'Birch Creek spring' 0 ");
  struct Case {
    const char* name;
    std::string model;
    bool earlierResult;  // a result file of that name exists before the run
    const char* status;
    const char* says;  // after "result file: RESULT"
    enum { Absent, Earlier, Empty, New } after;
  } cases[] = {
      {"refused", refusedModel(), true, "1\n", " was not written; an earlier one is left as it was\n", Case::Earlier},
      {"refused_none", refusedModel(), false, "1\n", " was not written; there is none\n", Case::Absent},
      {"truncated", clearwater().substr(0, 200), true, "24\n", " was not written; an earlier one is left as it was\n",
       Case::Earlier},
      {"dry", dry, true, "1\n", " is empty\n", Case::Empty},
      {"good", clearwater(), true, "0\n", "\n", Case::New},
  };
  std::string calls;
  for (const Case& c : cases) {
    folder.write(std::string(c.name) + ".inp", c.model);
    if (c.earlierResult) folder.write(std::string(c.name) + ".out", earlier);
    calls += call(dir, c.name) + "\n";
  }
  runShell(folder, calls);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name(c.name);
    const std::string console = folder.read(name + ".txt");
    EXPECT_EQ(folder.read(name + ".rc"), c.status) << console;
    const std::string line = "result file: " + fs::weakly_canonical(dir / (name + ".out")).string() + c.says;
    EXPECT_NE(console.find(line), std::string::npos) << console;
    const std::string result = folder.read(name + ".out");
    switch (c.after) {
      case Case::Absent: EXPECT_FALSE(folder.exists(name + ".out")); break;
      case Case::Earlier: EXPECT_EQ(result, earlier); break;
      case Case::Empty: EXPECT_TRUE(folder.exists(name + ".out") && result.empty()); break;
      case Case::New: EXPECT_NE(result.find("** Diurnal Ouput **"), std::string::npos); break;
    }
  }
}

// The program reads <its folder>/message.dat with the path cut at 260 characters, and a quote in
// a path of message.dat must be doubled. Both scripts run with a TMPDIR holding a quote and with
// one of 245 characters (passed over for /tmp, with a note), and leave nothing in it.
TEST(RunModelScript, ScriptsRunWithAQuoteOrALongPathInTmpdir) {
  ProgramFolder folder;
  const fs::path& dir = folder.dir();
  addExecutable(folder);
  fs::path longTmp = dir / "long";
  while (longTmp.string().size() < 235) longTmp /= "folder";
  if (longTmp.string().size() > 244) GTEST_SKIP() << "the test folder is too long: " << dir;
  longTmp /= std::string(244 - longTmp.string().size(), 'x');
  ASSERT_EQ(longTmp.string().size(), 245u);
  // update_regression.sh in a copy of the source tree holding one example, so the kept result
  // files of the tree are not touched.
  const fs::path root = dir / "root";
  fs::create_directories(root / "tools");
  fs::create_directories(root / "examples");
  fs::copy_file(fs::path(VARNOK_TOOLS_DIR) / "update_regression.sh", root / "tools" / "update_regression.sh");
  fs::copy_file(VARNOK_EXAMPLES_DIR "/single_reach.inp", root / "examples" / "single_reach.inp");
  folder.write("single_reach.inp", readFile(VARNOK_EXAMPLES_DIR "/single_reach.inp"));

  const fs::path tmpdirs[] = {dir / "it's", longTmp};
  for (const fs::path& tmpdir : tmpdirs) {
    SCOPED_TRACE(tmpdir.string());
    fs::create_directories(tmpdir);
    fs::remove_all(root / "tests");
    runShell(folder, "export TMPDIR=" + shellQuoted(tmpdir) + "; " + call(dir, "single_reach") + "; " +
                         recorded(dir, "regression",
                                  "bash " + shellQuoted(root / "tools" / "update_regression.sh") + " " +
                                      shellQuoted(dir / "bin" / "varnok")));
    const std::string note = "note: TMPDIR is too long for the program's 260-character paths";
    const bool isLong = tmpdir == longTmp;
    const std::string console = folder.read("single_reach.txt");
    EXPECT_EQ(folder.read("single_reach.rc"), "0\n") << console;
    EXPECT_NE(console.find("result file: " + fs::weakly_canonical(dir / "single_reach.out").string() + "\n"),
              std::string::npos)
        << console;
    EXPECT_EQ(console.find(note) != std::string::npos, isLong) << console;
    const std::string regression = folder.read("regression.txt");
    EXPECT_EQ(folder.read("regression.rc"), "0\n") << regression;
    EXPECT_EQ(regression.find(note) != std::string::npos, isLong) << regression;
    for (const char* method : {"euler", "runge-kutta", "adaptive-step"}) {
      const std::string file = std::string("single_reach.") + method + ".out";
      EXPECT_TRUE(readFile(root / "tests" / "regression" / file) ==
                  readFile(fs::path(VARNOK_TOOLS_DIR) / ".." / "tests" / "regression" / file))
          << file << " differs from the kept one";
    }
    EXPECT_TRUE(fs::is_empty(tmpdir));
  }
}

// Killed during its run, as a scheduler or a timeout does, the script stops its program: on TERM
// it ends the program and waits for it, keeps its error log, says what the result file holds and
// exits with 128 + 15; a KILL reaches the program through its parent-death signal, and leaves the
// run's temporary folder. Neither leaves the program to write its result later.
TEST(RunModelScript, KilledItStopsItsProgram) {
  ProgramFolder folder;
  const fs::path& dir = folder.dir();
  addExecutable(folder);
  folder.write("long.inp", longModel(3000));
  const fs::path script = fs::path(VARNOK_TOOLS_DIR) / "run_model.sh";
  struct Case {
    const char* signal;
    const char* status;
  } cases[] = {{"TERM", "143\n"}, {"KILL", "137\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal);
    const std::string name(c.signal);
    const fs::path tmp = dir / ("tmp_" + name);
    fs::create_directory(tmp);
    const fs::path result = dir / (name + ".out");
    // The script in the background; the signal once the program has created the result file.
    runShell(folder, "export TMPDIR=" + shellQuoted(tmp) + "; bash " + shellQuoted(script) + " " +
                         shellQuoted(dir / "long.inp") + " " + shellQuoted(result) + " " +
                         shellQuoted(dir / "bin" / "varnok") + " >" + shellQuoted(dir / (name + ".txt")) +
                         " 2>&1 & script=$!; for i in $(seq 1000); do [ -e " + shellQuoted(result) +
                         " ] && break; sleep 0.01; done; kill -" + name +
                         " $script; wait $script 2>/dev/null; echo $? >" + shellQuoted(dir / (name + ".rc")));
    const std::string console = folder.read(name + ".txt");
    EXPECT_EQ(folder.read(name + ".rc"), c.status) << console;
    if (name == "TERM") {
      EXPECT_EQ(processesRunningFrom(tmp), 0);
      EXPECT_NE(console.find("result file: " + fs::weakly_canonical(result).string() + " is empty\n"),
                std::string::npos)
          << console;
      EXPECT_NE(console.find("the script received SIGTERM and stopped its run\n"), std::string::npos) << console;
      EXPECT_TRUE(folder.exists(name + ".out.err.log") && folder.read(name + ".out.err.log").empty());
      EXPECT_TRUE(fs::is_empty(tmp));
    } else {
      // The parent-death signal is sent as the script dies; the program ends a moment later.
      EXPECT_TRUE(holdsWithin(2, [&] { return processesRunningFrom(tmp) == 0; }));
      EXPECT_FALSE(folder.exists(name + ".out.err.log"));
      EXPECT_EQ(std::distance(fs::directory_iterator(tmp), fs::directory_iterator()), 1);
    }
    EXPECT_TRUE(folder.exists(name + ".out") && folder.read(name + ".out").empty());
  }
}

// Refused before running, with exit status 2 and the path named: a path the program or the shell
// would read as another file (a trailing blank or line break), and a result file that is a file
// the run needs (the model, the executable, the script). After a normal end an exit status of 0
// is not enough: a program that left no err.log in the run's folder, or did not write the result
// file, is a failure.
TEST(RunModelScript, RefusesOrFailsWhatIsNotItsOwnRun) {
  ProgramFolder folder;
  const fs::path dir = fs::weakly_canonical(folder.dir());
  addExecutable(folder);
  const std::string exe = (dir / "bin" / "varnok").string();
  // A copy of the script, so that a fault cannot overwrite the tree's own.
  fs::create_directory(dir / "tools");
  const fs::path script = dir / "tools" / "run_model.sh";
  fs::copy_file(fs::path(VARNOK_TOOLS_DIR) / "run_model.sh", script);
  const std::string earlier = "an earlier result\n";
  folder.write("m.inp", clearwater());
  folder.write("m.inp ", withLineStart(clearwater(), "'Pacific' 0.000415 0.0416667 5 ",
                                        "'Pacific' 0.000415 0.0416667 6 "));
  folder.write("res", earlier);
  // A wrapper that runs the program in another folder of its own, on another model.
  fs::create_directory(dir / "other");
  fs::copy_file(VARNOK_EXECUTABLE, dir / "other" / "varnok");
  folder.write("other/message.dat",
               "'" + (dir / "m.inp").string() + "'\n'" + (dir / "other" / "o.out").string() + "'\n");
  folder.write("bin/wrapper", "#!/bin/sh\nexec " + shellQuoted(dir / "other" / "varnok") + "\n");
  fs::permissions(dir / "bin" / "wrapper", fs::perms::owner_all);
  // With TMPDIR on another file system the script copies the executable instead of linking it.
  struct stat shm {}, here {};
  const bool otherFileSystem = ::stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) &&
                               ::stat(dir.c_str(), &here) == 0 && shm.st_dev != here.st_dev;

  const std::string blank = "path ends in a blank or a line break: ";
  struct Case {
    const char* name;
    std::string input, result, executable, tmpdir;
    const char* status;
    std::string says;        // on the console
    std::string resultLine;  // "" when the script says nothing of a result file
    std::string kept;        // a file of the test folder that must stay as it was, or be absent
  } cases[] = {
      {"blank_result", "m.inp", "res ", exe, "", "2\n", "the result file " + blank, "", "res"},
      {"newline_result", "m.inp", "res\n", exe, "", "2\n", "the result file " + blank, "", "res"},
      {"blank_input", "m.inp ", "b.out", exe, "", "2\n", "the model input file " + blank, "", "b.out"},
      {"result_is_input", "m.inp", "./m.inp", exe, "", "2\n",
       "the result file " + (dir / "m.inp").string() + " would replace the model input file", "", "m.inp"},
      {"result_is_executable", "m.inp", "bin/varnok", exe, "/dev/shm", "2\n",
       "the result file " + exe + " would replace the executable " + exe, "", "bin/varnok"},
      {"true", "m.inp", "t.out", "/bin/true", "", "1\n",
       "the program ended with exit status 0 but left no err.log in its folder",
       " was not written; there is none", "t.out"},
      {"wrapper", "m.inp", "res", (dir / "bin" / "wrapper").string(), "", "1\n",
       "the program ended with exit status 0 but did not write the result file",
       " was not written; an earlier one is left as it was", "res"},
      // Last: a fault would leave the script's copy holding a result.
      {"result_is_script", "m.inp", "tools/../tools/run_model.sh", exe, "", "2\n",
       "the result file " + script.string() + " would replace this script", "", "tools/run_model.sh"},
  };
  std::string calls = "cd " + shellQuoted(dir) + "\n";
  std::vector<std::string> before;
  for (const Case& c : cases) {
    before.push_back(folder.exists(c.kept) ? folder.read(c.kept) : std::string());
    if (c.tmpdir == "/dev/shm" && !otherFileSystem) continue;
    calls += recorded(dir, c.name,
                      (c.tmpdir.empty() ? "" : "TMPDIR=" + shellQuoted(c.tmpdir) + " ") + "bash " +
                          shellQuoted(script) + " " + shellQuoted(c.input) + " " + shellQuoted(c.result) + " " +
                          shellQuoted(c.executable)) +
             "\n";
  }
  runShell(folder, calls);

  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    if (c.tmpdir == "/dev/shm" && !otherFileSystem) continue;
    const std::string name(c.name);
    const std::string console = folder.read(name + ".txt");
    EXPECT_EQ(folder.read(name + ".rc"), c.status) << console;
    EXPECT_NE(console.find(c.says), std::string::npos) << console;
    if (c.resultLine.empty())
      EXPECT_EQ(console.find("result file:"), std::string::npos) << console;
    else
      EXPECT_NE(console.find("result file: " + (dir / c.result).string() + c.resultLine + "\n"), std::string::npos)
          << console;
    if (before[i].empty())
      EXPECT_FALSE(folder.exists(c.kept));
    else
      EXPECT_TRUE(folder.read(c.kept) == before[i]) << c.kept << " was changed";
  }
  EXPECT_FALSE(folder.exists("res "));
  if (!otherFileSystem) GTEST_SKIP() << "/dev/shm is absent or on the test folder's file system";
}

}  // namespace
