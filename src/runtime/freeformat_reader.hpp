// The free-format record reader of the model input file and the control file.
//
// One `read` is one record read: it starts on a new line, may run over several lines, and the
// rest of the last line it used is ignored. Values are separated by blanks, tabs or line ends,
// or by one comma with any of those around it (a CR before LF is part of the line end). A comma
// that follows another comma, or that opens the record, stands for an empty value, which leaves
// its target unchanged: ",," and a leading comma are empty values, while a line that begins
// with a comma after a value on the line before only separates. A text is quoted with ' or "
// (a doubled quote inside stands for one) and must close on its own line, or unquoted, an
// unquoted text ending at the first blank, tab, comma or slash. "r*value" repeats a value r
// times and "r*" gives r empty values; the repeats left when the targets run out are dropped.
// A slash ends the record and leaves the remaining targets unchanged.
//
// Item types: a 16-bit integer (-32768..32767); a real (1, 1., .5, -2.5E+01, 1.5D-3, +3, 1.0+5,
// NaN, Inf, Infinity; a magnitude beyond the double range cannot be read, one below it reads
// as zero); a text, cut to the length of its fixed text or taken whole into a string; a
// logical, T or F after an optional period in any letter case, the letters after it not looked
// at (.TRUE., false).
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "nrtype.hpp"
#include "runtime/diagnostics.hpp"
#include "runtime/fixed_text.hpp"

namespace varnok {

// One item to be read: a 16-bit integer (I), a real (R), a text cut to its length or whole (T)
// or a logical (L).
struct ReadTarget {
  enum class Kind { Integer, Real, Text, Logical };
  Kind kind;
  void* target;
  // Stores a text value into a fixed text of any length, or whole into a string.
  void (*assignText)(void* target, std::string_view value);

  ReadTarget(int16& value) : kind(Kind::Integer), target(&value), assignText(nullptr) {}  // NOLINT
  ReadTarget(double& value) : kind(Kind::Real), target(&value), assignText(nullptr) {}  // NOLINT
  ReadTarget(bool& value) : kind(Kind::Logical), target(&value), assignText(nullptr) {}  // NOLINT
  template <std::size_t N>
  ReadTarget(FixedText<N>& value)  // NOLINT
      : kind(Kind::Text), target(&value), assignText([](void* t, std::string_view v) {
          static_cast<FixedText<N>*>(t)->assign(v);
        }) {}
  // A text of any length, for a value that must be checked before it is used.
  ReadTarget(std::string& value)  // NOLINT
      : kind(Kind::Text), target(&value), assignText([](void* t, std::string_view v) {
          static_cast<std::string*>(t)->assign(v);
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

  // One record read into named targets: reader.read(name, count, flow, flag). A table of
  // targets (std::vector<ReadTarget>) goes to the overload above.
  template <class... T>
    requires(std::is_constructible_v<ReadTarget, T&> && ...)
  void read(T&... targets) {
    const ReadTarget list[] = {ReadTarget(targets)...};
    read(std::span<const ReadTarget>(list, sizeof...(T)));
  }

  const std::string& fileName() const { return fileName_; }

  // The routine trace of the run that reads this file; routines that read from it mark
  // themselves active with RoutineScope(reader.trace(), "NAME").
  void attachTrace(RoutineTrace& trace) { trace_ = &trace; }
  RoutineTrace& trace() { return trace_ != nullptr ? *trace_ : ownTrace_; }
  // Number of the line the reader stands on (1 = first line; 0 before the first read).
  long lineNumber() const { return line_; }

 private:
  struct Value {
    bool null = true;      // empty value: target unchanged
    bool quoted = false;   // a quoted text
    std::string text;      // the characters of the value (quotes removed)
  };

  bool nextLine();                  // moves to the next line; false at the end of the file
  std::string_view line() const { return std::string_view(content_).substr(lineStart_, lineLength_); }
  bool atLineEnd() const { return pos_ >= lineLength_; }
  char at(std::size_t p) const { return content_[lineStart_ + p]; }
  // Scans the next value of the record; false when the record ended by a slash.
  bool scanValue(Value& value);
  void store(const ReadTarget& target, const Value& value);
  [[noreturn]] void fail(int number, std::string_view value) const;

  std::string fileName_;
  std::string content_;
  RoutineTrace ownTrace_;
  RoutineTrace* trace_ = nullptr;
  // The current line is kept as offsets, so a moved reader stays valid.
  std::size_t nextLineStart_ = 0;  // offset in content_ of the line after the current one
  std::size_t lineStart_ = 0;      // offset in content_ of the current line
  std::size_t lineLength_ = 0;     // length of the current line without its line end
  std::size_t pos_ = 0;            // position in the current line
  long line_ = 0;                  // number of the current line; 0 before the first read
  // A comma met now separates (false: the last thing read was a value without a comma after
  // it) or stands for an empty value (true: at the start of the record or after a comma).
  bool afterSeparatorComma_ = true;
  // Repeat state of an "r*value" not yet used up.
  long repeatLeft_ = 0;
  Value repeatValue_;
};

}  // namespace varnok
