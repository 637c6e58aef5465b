// Text files by path. Records written end in CR LF, the line end of the result file and the
// error log; console lines end in LF.
#pragma once

#include <fstream>
#include <string>
#include <string_view>

namespace varnok {

class TextFileWriter {
 public:
  TextFileWriter() = default;
  // Creates the file, or empties it when it exists. A file that cannot be created is
  // diagnostic 29 naming the path.
  void open(const std::string& path);
  bool isOpen() const { return stream_.is_open(); }
  // Writes one record followed by CR LF. A failed write is diagnostic 29 naming the path.
  void writeRecord(std::string_view record);
  // Writes out what is buffered; a failed write is diagnostic 29 naming the path.
  void flush();
  // Writes out what is buffered and closes the file; a failed write is diagnostic 29 naming
  // the path.
  void finish();
  void close();
  const std::string& path() const { return path_; }

 private:
  std::ofstream stream_;
  std::string path_;
};

// Reads a whole existing file; a missing or unreadable file is diagnostic 29 naming the path.
std::string readWholeFile(const std::string& path);

}  // namespace varnok
