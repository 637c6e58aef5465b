/*
 * Writes and reads real files in a temporary folder to check record ends, reopening, line-end
 * handling on input and the error raised when a file cannot be used. Content goes through the
 * writer and comes back as raw bytes, or is written raw and comes back through the free-format
 * reader, so each side is checked without relying on the other. Failures must arrive as a
 * RuntimeDiagnostic carrying the path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include "runtime/freeformat_reader.hpp"
#include "runtime/text_file.hpp"

namespace varnok {
namespace {

class TextFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep test programs running at the same time, and the tests
    // within one of them, out of each other's files.
    folder_ = std::filesystem::temp_directory_path() /
              ("varnok_text_file_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string path(const char* name) const { return (folder_ / name).string(); }
  // Binary mode keeps the line ends exactly as given. The temporary stream is closed at the end of
  // the statement, so the bytes are in the file before a reader opens it.
  void writeRaw(const char* name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }

  std::filesystem::path folder_;
};

TEST_F(TextFile, RecordsEndInCarriageReturnLineFeedAndReopeningEmptiesTheFile) {
  TextFileWriter writer;
  writer.open(path("result.out"));
  EXPECT_TRUE(writer.isOpen());
  writer.writeRecord(" ** Hydraulics Summary **");
  writer.writeRecord("");
  writer.writeRecord("  1.5");
  writer.close();
  EXPECT_EQ(readWholeFile(path("result.out")), " ** Hydraulics Summary **\r\n\r\n  1.5\r\n");

  // The same writer object can be opened again after close, and the three earlier records must be
  // gone, not followed by the new one.
  writer.open(path("result.out"));
  writer.writeRecord("x");
  writer.close();
  EXPECT_EQ(readWholeFile(path("result.out")), "x\r\n");
}

TEST_F(TextFile, ReadersTakeLineFeedAndCarriageReturnLineFeedAlike) {
  for (const char* lineEnd : {"\n", "\r\n"}) {
    const std::string end = lineEnd;
    // The first path needs its quotes, since a slash or blank would end an unquoted value; the
    // second has only backslashes and can go without.
    writeRaw("message.dat", "'/data/my model.inp'" + end + "D:\\results\\out.txt ignored" + end);
    FreeFormatReader reader = FreeFormatReader::openFile(path("message.dat"));
    Path260 input, result;
    // One read fills both targets, going on to the second line when the first is used up;
    // "ignored" stays unread because no target is left for it.
    reader.read(input, result);
    EXPECT_EQ(input.trimmed(), "/data/my model.inp");
    EXPECT_EQ(result.trimmed(), "D:\\results\\out.txt");
  }
}

TEST_F(TextFile, MissingAndUncreatableFilesAreDiagnostic29NamingThePath) {
  const std::string missing = path("missing.inp");
  const std::string uncreatable = path("no-such-folder/result.out");
  // The two create cases fail for different reasons: the parent folder does not exist and is not
  // made by open, or the path is itself a folder.
  struct Case {
    const char* what;
    std::string file;
    std::function<void()> action;
  } cases[] = {
      {"open for reading", missing, [&] { (void)FreeFormatReader::openFile(missing); }},
      {"read whole file", missing, [&] { (void)readWholeFile(missing); }},
      {"create", uncreatable, [&] { TextFileWriter w; w.open(uncreatable); }},
      {"create a folder", folder_.string(), [&] { TextFileWriter w; w.open(folder_.string()); }},
      // A record that stays in the buffer fails when the file is finished.
      {"finish on a full device", "/dev/full", [&] { TextFileWriter w; w.open("/dev/full"); w.writeRecord("x"); w.finish(); }},
  };
  for (const Case& c : cases) {
    try {
      c.action();
      // Reached only when the action throws nothing, which would otherwise pass unnoticed.
      ADD_FAILURE() << c.what;
    } catch (const RuntimeDiagnostic& d) {
      EXPECT_EQ(d.number(), kFileNotFound) << c.what;
      EXPECT_EQ(d.fileName(), c.file) << c.what;
      EXPECT_NE(d.message().find(c.file), std::string::npos) << c.what;
    }
  }
  // A writer that was never opened must throw and not drop the record silently.
  TextFileWriter closed;
  EXPECT_THROW(closed.writeRecord("x"), RuntimeDiagnostic);
}

}  // namespace
}  // namespace varnok
