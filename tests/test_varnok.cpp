// End-to-end runs of the built executable, copied into a fresh folder with its message.dat,
// as a user runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "program_folder.hpp"

namespace {

using namespace varnok::testing;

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

TEST(RunDriver, ResultPathNamingTheModelTheControlFileOrTheErrorLogStopsBeforeAnythingIsCreated) {
  struct Case {
    const char* name;
    const char* result;  // relative to the program folder
  } cases[] = {
      {"the model by its own path", "model.inp"},
      {"the model through a folder and back", "sub/../model.inp"},
      {"the model through a symbolic link", "model-link.inp"},
      {"the model through a hard link", "model-hard.inp"},
      {"message.dat", "message.dat"},
      {"message.dat spelt with ./", "./message.dat"},
      {"message.dat through a symbolic link", "control-link"},
      {"err.log", "err.log"},
      {"err.log spelt with a doubled slash", "sub//../err.log"},
      {"err.log through a symbolic link", "log-link"},
  };
  const std::string model = readFile(VARNOK_EXAMPLES_DIR "/clearwater.inp");
  for (const Case& c : cases) {
    ProgramFolder folder;
    const fs::path& dir = folder.dir();
    folder.write("model.inp", model);
    fs::create_directory(dir / "sub");
    fs::create_symlink(dir / "model.inp", dir / "model-link.inp");
    fs::create_hard_link(dir / "model.inp", dir / "model-hard.inp");
    fs::create_symlink("message.dat", dir / "control-link");
    fs::create_symlink("err.log", dir / "log-link");
    folder.write("err.log", "earlier run\r\n");
    const std::string message = "'" + (dir / "model.inp").string() + "'\r\n'" + dir.string() + "/" + c.result + "'\r\n";
    folder.write("message.dat", message);
    const RunResult r = folder.run();
    EXPECT_EQ(r.status, 0) << c.name << "\n" << r.err;
    EXPECT_EQ(folder.read("err.log"), " * The result file must not be the model input file, message.dat or err.log!\r\n")
        << c.name;
    EXPECT_EQ(r.err, "The result file must not be the model input file, message.dat or err.log!\n") << c.name;
    EXPECT_EQ(folder.read("model.inp"), model) << c.name;
    EXPECT_EQ(folder.read("message.dat"), message) << c.name;
    EXPECT_EQ(r.out.find("Integrating"), std::string::npos) << c.name;
    EXPECT_EQ(r.out.find("elapsed time"), std::string::npos) << c.name;
  }
}

TEST(RunDriver, ResultPathNamingAnotherExistingFileReplacesIt) {
  ProgramFolder folder;
  const fs::path& dir = folder.dir();
  folder.write("model.inp", readFile(VARNOK_EXAMPLES_DIR "/clearwater.inp"));
  folder.write("result.out", "earlier result\r\n");
  folder.write("message.dat", "'" + (dir / "model.inp").string() + "' '" + (dir / "result.out").string() + "'\n");
  const RunResult r = folder.run();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(folder.read("err.log"), "");
  EXPECT_NE(folder.read("result.out").find("** Hydraulics Summary **"), std::string::npos);
}

// An error log on a full device: a stop whose line cannot be written ends with diagnostic 29
// naming the log after the stop text, never with the status of a normal end; a normal run
// writes nothing there and ends as usual.
TEST(RunDriver, ErrorLogThatCannotBeWrittenIsAFailedFileOperation) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
  const std::string example = readFile(VARNOK_EXAMPLES_DIR "/clearwater.inp");
  // Without headwater flows the upper elements hold no water and the run stops on its last day.
  const std::string dry =
      withLineStart(withLineStart(example, "1 'Clearwater headwater' 2.5 ", "1 'Clearwater headwater' 0 "),
                    "2 'Birch Creek spring' 0.6 ", "2 'Birch Creek spring' 0 ");
  struct Case {
    const char* name;
    std::string model;
    const char* stopText;  // nullptr: a normal run
  } cases[] = {
      {"a refused model", withLineStart(example, "4 2 15 ", "4 2 16 "),
       "Total elements should equal the sum of the reach elements!"},
      {"a stop during the simulation", dry, "maximum iterations exceeded."},
      {"a normal run", example, nullptr},
  };
  for (const Case& c : cases) {
    ProgramFolder folder;
    const fs::path& dir = folder.dir();
    folder.write("model.inp", c.model);
    fs::create_symlink("/dev/full", dir / "err.log");
    folder.write("message.dat", "'" + (dir / "model.inp").string() + "' '" + (dir / "result.out").string() + "'\n");
    const RunResult r = folder.run();
    if (c.stopText == nullptr) {
      EXPECT_EQ(r.status, 0) << c.name << "\n" << r.err;
      EXPECT_EQ(r.err, "") << c.name;
      continue;
    }
    EXPECT_EQ(r.status, 29) << c.name << "\n" << r.err;
    const std::string expected = std::string(c.stopText) + "\nerror 29: file not found or cannot be opened (write failed), file '" +
                                 (dir / "err.log").string() + "'\nactive routines, innermost first:\n  VARNOK\n";
    EXPECT_EQ(r.err, expected) << c.name;
    EXPECT_EQ(r.out.find("elapsed time"), std::string::npos) << c.name;
  }
}

}  // namespace
