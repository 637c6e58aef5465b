#include "runtime/text_file.hpp"

#include <filesystem>
#include <iterator>
#include <sstream>

#include "runtime/diagnostics.hpp"

namespace varnok {

void TextFileWriter::open(const std::string& path) {
  // A stream that is already open would refuse a second open.
  close();
  path_ = path;
  stream_.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
  if (!stream_.is_open()) throw RuntimeDiagnostic(kFileNotFound, path);
}

void TextFileWriter::writeRecord(std::string_view record) {
  stream_.write(record.data(), static_cast<std::streamsize>(record.size()));
  stream_.write("\r\n", 2);
  // Success may mean only that the record is buffered; a full disk can show up later, in finish.
  if (!stream_) throw RuntimeDiagnostic(kFileNotFound, path_, 0, {}, "write failed");
}

void TextFileWriter::flush() {
  stream_.flush();
  if (!stream_) throw RuntimeDiagnostic(kFileNotFound, path_, 0, {}, "write failed");
}

void TextFileWriter::finish() {
  if (!stream_.is_open()) return;
  stream_.flush();
  const bool written = static_cast<bool>(stream_);
  stream_.close();
  if (!written || stream_.fail()) throw RuntimeDiagnostic(kFileNotFound, path_, 0, {}, "write failed");
}

void TextFileWriter::close() {
  if (stream_.is_open()) stream_.close();
}

std::string readWholeFile(const std::string& path) {
  // A folder opens like a file here but reads as an empty one; it is a file that cannot be read.
  std::error_code ignored;
  // With the error code, a missing path yields false here and fails at the open below.
  if (std::filesystem::is_directory(path, ignored)) throw RuntimeDiagnostic(kFileNotFound, path);
  std::ifstream in(path, std::ios::in | std::ios::binary);
  if (!in.is_open()) throw RuntimeDiagnostic(kFileNotFound, path);
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) throw RuntimeDiagnostic(kFileNotFound, path, 0, {}, "read failed");
  return content.str();
}

}  // namespace varnok
