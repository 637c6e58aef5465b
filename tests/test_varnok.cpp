// End-to-end runs of the built executable, copied into a fresh folder with its message.dat,
// as a user runs it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "program_folder.hpp"

namespace {

using namespace varnok::testing;

// No message.dat is written here, so this also shows that the banner and the running line come out
// before the program fails on its control file.
TEST(RunDriver, BannerAndRunningLineComeFirst) {
  ProgramFolder folder;
  const RunResult r = folder.run();
  std::istringstream lines(r.out);
  std::string line;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(std::getline(lines, line));
    // Together the two checks fix the indent at exactly eight blanks: columns 1 to 8 are blank and
    // column 9 is not.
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

// The run stops at the absent message.dat before it touches err.log. The exit status equals the
// diagnostic number, and the message goes to the error stream.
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
    // Doubles as the diagnostic number when the run fails: 24 when the control file ends before
    // both paths are read, 29 when a file cannot be opened.
    int status;
    // Null marks a run that must succeed, which selects the other set of checks below.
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
    // Each pass replaces the first placeholder left, 5 being the length of "{dir}". The loop ends
    // only because the folder's path does not itself contain that text.
    for (std::size_t at; (at = message.find("{dir}")) != std::string::npos;)
      message.replace(at, 5, folder.dir().string());
    folder.write("message.dat", message);
    const RunResult r = folder.run();
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.err;
    // Once message.dat can be opened, err.log is emptied whether the run then succeeds or fails,
    // in contrast to the test above.
    EXPECT_EQ(folder.read("err.log"), "") << c.name;
    if (c.diagnostic != nullptr) {
      EXPECT_NE(r.err.find(c.diagnostic), std::string::npos) << c.name << "\n" << r.err;
      EXPECT_EQ(r.out.find("elapsed time"), std::string::npos) << c.name;
    } else {
      EXPECT_EQ(r.err, "") << c.name;
      // The newline in the search text ties the match to the start of a line, and rfind takes the
      // last such line.
      const std::size_t at = r.out.rfind("\n elapsed time: ");
      ASSERT_NE(at, std::string::npos) << r.out;
      // " seconds\n" is 9 characters long, so nothing may be printed after the elapsed time.
      EXPECT_EQ(r.out.substr(r.out.size() - 9), " seconds\n") << c.name;
    }
  }
}

}  // namespace
