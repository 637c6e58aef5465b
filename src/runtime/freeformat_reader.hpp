// The free-format record reader of the model input file and the control file.
//
// One `read` is one record read: it starts on a new line, may run over several lines, and the
// rest of the last line it used is ignored. Values are separated by blanks, commas, tabs or
// line ends (a CR before LF is part of the line end). A text is quoted with ' or " (a doubled
// quote inside stands for one) or unquoted, an unquoted text ending at the first blank, comma
// or slash. "r*value" repeats a value r times and "r*" gives r empty values; an empty value
// leaves its target unchanged; a slash ends the record and leaves the remaining targets
// unchanged.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "nrtype.hpp"
#include "runtime/diagnostics.hpp"
#include "runtime/fixed_text.hpp"

namespace varnok {

// One item to be read: a 16-bit integer (I), a real (R), a text cut to its length (T) or a
// logical (L).
struct ReadTarget {
  enum class Kind { Integer, Real, Text, Logical };
  Kind kind;
  void* target;
  std::size_t textLength;  // Text: number of characters of the fixed text
  // Stores a text value into a fixed text of any length.
  void (*assignText)(void* target, std::string_view value);

  ReadTarget(int16& value) : kind(Kind::Integer), target(&value), textLength(0), assignText(nullptr) {}  // NOLINT
  ReadTarget(double& value) : kind(Kind::Real), target(&value), textLength(0), assignText(nullptr) {}  // NOLINT
  ReadTarget(bool& value) : kind(Kind::Logical), target(&value), textLength(0), assignText(nullptr) {}  // NOLINT
  template <std::size_t N>
  ReadTarget(FixedText<N>& value)  // NOLINT
      : kind(Kind::Text), target(&value), textLength(N), assignText([](void* t, std::string_view v) {
          static_cast<FixedText<N>*>(t)->assign(v);
        }) {}
};

class FreeFormatReader {
 public:
  // `fileName` names the file in diagnostics; `content` is its whole text.
  FreeFormatReader(std::string fileName, std::string content);

  // Opens an existing file; a missing one is diagnostic 29.
  static FreeFormatReader openFile(const std::string& path);

  // One record read into the targets, in order. Diagnostics: 24 when the file ends before the
  // last target, 64 for a value that cannot be read as its type, 59 for a malformed record.
  void read(std::span<const ReadTarget> targets);

  template <class... T>
  void read(T&... targets) {
    const ReadTarget list[] = {ReadTarget(targets)...};
    read(std::span<const ReadTarget>(list, sizeof...(T)));
  }

  const std::string& fileName() const { return fileName_; }

  // The routine trace of the run that reads this file; routines that read from it mark
  // themselves active with RoutineScope(reader.trace(), "NAME").
  void attachTrace(RoutineTrace& trace) { trace_ = &trace; }
  RoutineTrace& trace() { return trace_ != nullptr ? *trace_ : ownTrace_; }
  // Number of the line the reader stands on (1 = first line), for diagnostics.
  long lineNumber() const { return line_; }

 private:
  struct Value {
    bool null = true;      // empty value: target unchanged
    bool quoted = false;   // a quoted text
    std::string text;      // the characters of the value (quotes removed)
  };

  bool nextLine();                  // moves to the next line; false at the end of the file
  bool atLineEnd() const { return pos_ >= current_.size(); }
  // Scans the next value of the record; false when the record ended by a slash.
  bool scanValue(Value& value);
  void store(const ReadTarget& target, const Value& value);
  [[noreturn]] void fail(int number, std::string_view value) const;

  std::string fileName_;
  std::string content_;
  RoutineTrace ownTrace_;
  RoutineTrace* trace_ = nullptr;
  std::size_t nextLineStart_ = 0;  // offset in content_ of the line after the current one
  std::string_view current_;       // the current line without its line end
  std::size_t pos_ = 0;            // position in the current line
  long line_ = 0;                  // number of the current line; 0 before the first read
  bool endOfFile_ = false;
  // Repeat state of an "r*value" not yet used up.
  long repeatLeft_ = 0;
  Value repeatValue_;
};

}  // namespace varnok
