// End-to-end runs of the built executable, copied into a fresh folder with its message.dat,
// as a user runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "program_folder.hpp"

namespace {

using namespace varnok::testing;

// Writes `text` to `path`, creating the folders on the way.
void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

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

// The folder `base` extended by nested folders of `letter`s to exactly `length` characters.
fs::path folderOfLength(const fs::path& base, std::size_t length, char letter) {
  fs::path folder = base;
  while (length - folder.string().size() > 150) folder /= std::string(100, letter);
  return folder / std::string(length - folder.string().size() - 1, letter);
}

// Every file below `root` with its content, but the console output of the run.
std::map<std::string, std::string> filesBelow(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name != "stdout.txt" && name != "stderr.txt")
      files[entry.path().string()] = readFile(entry.path());
  }
  return files;
}

// The files created, changed or removed between two listings of filesBelow.
std::vector<std::string> changedFiles(const std::map<std::string, std::string>& before,
                                      const std::map<std::string, std::string>& after) {
  std::vector<std::string> changed;
  for (const auto& [name, text] : after) {
    const auto was = before.find(name);
    if (was == before.end()) changed.push_back("created " + name);
    else if (was->second != text) changed.push_back("changed " + name);
  }
  for (const auto& [name, text] : before)
    if (after.count(name) == 0) changed.push_back("removed " + name);
  return changed;
}

// The program's folder, the two paths of message.dat and the model are used whole, or the run is
// refused before the file they name is read, created or emptied: a cut path would name another
// file (a message.da beside, the message.dat of a folder above, the file of the first 260
// characters of a path).
TEST(RunDriver, PathsAreUsedWholeOrRefused) {
  const std::string model = readFile(VARNOK_EXAMPLES_DIR "/clearwater.inp");
  const std::string earlier = "an earlier file\r\n";
  const std::string trace = "\nactive routines, innermost first:\n  VARNOK\n";
  const std::string tooLong = "error 29: file not found or cannot be opened (path longer than 260 characters), file '";
  const auto control = [](const fs::path& input, const std::string& result) {
    return "'" + input.string() + "'\r\n'" + result + "'\r\n";
  };
  struct Layout {
    fs::path program;     // the program's folder
    std::string result;   // the result path the run must write; empty: the run is refused
    std::string errors;   // the whole standard error stream of a refused run
  };
  struct Case {
    const char* name;
    // Writes the files of the case below the test folder and says what the run must do.
    std::function<Layout(const ProgramFolder&)> prepare;
  } cases[] = {
      {"a folder of 248 characters",
       [&](const ProgramFolder& f) {
         const fs::path program = folderOfLength(f.dir(), 248, 'a');
         f.write("model.inp", model);
         writeFile(program / "message.dat", control(f.dir() / "model.inp", (f.dir() / "own.out").string()));
         return Layout{program, (f.dir() / "own.out").string(), ""};
       }},
      {"a folder of 249 characters with a file message.da in it",
       [&](const ProgramFolder& f) {
         const fs::path program = folderOfLength(f.dir(), 249, 'b');
         f.write("model.inp", model);
         writeFile(program / "message.dat", control(f.dir() / "model.inp", (f.dir() / "own.out").string()));
         writeFile(program / "message.da", control(f.dir() / "model.inp", (f.dir() / "cut.out").string()));
         return Layout{program, "", tooLong + (program / "message.dat").string() + "'" + trace};
       }},
      {"a folder of 280 characters with a message.dat in a folder above",
       [&](const ProgramFolder& f) {
         const fs::path program = folderOfLength(f.dir(), 280, 'c');
         const std::string first260 = (program / "varnok").string().substr(0, 260);
         const fs::path above = first260.substr(0, first260.rfind('/'));
         f.write("model.inp", model);
         writeFile(program / "message.dat", control(f.dir() / "model.inp", (f.dir() / "own.out").string()));
         writeFile(above / "message.dat", control(f.dir() / "model.inp", (f.dir() / "above.out").string()));
         return Layout{program, "", tooLong + (program / "message.dat").string() + "'" + trace};
       }},
      {"a folder whose name ends in a blank, beside one without it",
       [&](const ProgramFolder& f) {
         f.write("model.inp", model);
         writeFile(f.dir() / "run" / "message.dat", control(f.dir() / "model.inp", (f.dir() / "other.out").string()));
         writeFile(f.dir() / "run " / "message.dat", control(f.dir() / "model.inp", (f.dir() / "own.out").string()));
         return Layout{f.dir() / "run ", (f.dir() / "own.out").string(), ""};
       }},
      {"a model path of 260 characters",
       [&](const ProgramFolder& f) {
         const fs::path input = folderOfLength(f.dir(), 260, 'd');
         writeFile(input, model);
         f.write("message.dat", control(input, (f.dir() / "own.out").string()));
         return Layout{f.dir(), (f.dir() / "own.out").string(), ""};
       }},
      {"a result path of 260 characters",
       [&](const ProgramFolder& f) {
         const fs::path result = folderOfLength(f.dir(), 260, 'e');
         f.write("model.inp", model);
         writeFile(result, earlier);
         f.write("message.dat", control(f.dir() / "model.inp", result.string()));
         return Layout{f.dir(), result.string(), ""};
       }},
      {"a result path of 261 characters, the first 260 naming a file",
       [&](const ProgramFolder& f) {
         const fs::path cut = folderOfLength(f.dir(), 260, 'f');
         f.write("model.inp", model);
         writeFile(cut, earlier);
         f.write("message.dat", control(f.dir() / "model.inp", cut.string() + "x"));
         return Layout{f.dir(), "", tooLong + cut.string() + "x'" + trace};
       }},
      {"a result path of 270 characters, the first 260 naming a file",
       [&](const ProgramFolder& f) {
         const fs::path cut = folderOfLength(f.dir(), 260, 'g');
         f.write("model.inp", model);
         writeFile(cut, earlier);
         f.write("message.dat", control(f.dir() / "model.inp", cut.string() + "0123456789"));
         return Layout{f.dir(), "", tooLong + cut.string() + "0123456789'" + trace};
       }},
      {"a model path of 270 characters, the first 260 naming a model",
       [&](const ProgramFolder& f) {
         const fs::path cut = folderOfLength(f.dir(), 260, 'h');
         writeFile(cut, model);
         f.write("message.dat", control(cut.string() + "0123456789", (f.dir() / "own.out").string()));
         return Layout{f.dir(), "", tooLong + cut.string() + "0123456789'" + trace};
       }},
      {"a NUL inside the result path",
       [&](const ProgramFolder& f) {
         f.write("model.inp", model);
         const std::string result = (f.dir() / "s.out").string();
         f.write("message.dat", control(f.dir() / "model.inp", result + std::string(1, '\0') + "junk"));
         return Layout{f.dir(), "",
                       "error 59: malformed record (path holding a NUL character), file '" +
                           (f.dir() / "message.dat").string() + "', value '" + result + "\\0junk'" + trace};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramFolder folder;
    if (folder.dir().string().size() > 200) GTEST_SKIP() << "the test folder is too long: " << folder.dir();
    const Layout layout = c.prepare(folder);
    if (layout.program != folder.dir()) ProgramFolder::addProgram(layout.program);
    const std::map<std::string, std::string> before = filesBelow(folder.dir());
    const RunResult r = folder.run(layout.program);
    std::map<std::string, std::string> after = filesBelow(folder.dir());
    if (layout.result.empty()) {
      EXPECT_EQ(r.status, layout.errors.rfind("error 59", 0) == 0 ? 59 : 29);
      EXPECT_EQ(r.err, layout.errors);
      // Nothing of the model was read.
      EXPECT_EQ(r.out.find(" Sediment simulation option"), std::string::npos) << r.out;
      // A refused path of message.dat comes after the error log is recreated; a refused folder
      // before anything is opened.
      const std::string log = (layout.program / "err.log").string();
      if (before.count((layout.program / "message.dat").string()) != 0 && after.count(log) != 0) {
        EXPECT_EQ(after[log], "");
        EXPECT_LE(layout.program.string().size(), 248u);
        after.erase(log);
      }
      EXPECT_EQ(changedFiles(before, after), std::vector<std::string>());
      continue;
    }
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(after[(layout.program / "err.log").string()], "");
    EXPECT_EQ(after[layout.result].rfind(" ** Hydraulics Summary **\r\n", 0), 0u);
    // Only the result and the error log are new or changed.
    after.erase(layout.result);
    after.erase((layout.program / "err.log").string());
    std::map<std::string, std::string> kept = before;
    kept.erase(layout.result);
    EXPECT_EQ(changedFiles(kept, after), std::vector<std::string>());
  }
}

}  // namespace
