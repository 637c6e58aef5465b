#include "runtime/freeformat_reader.hpp"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "runtime/diagnostics.hpp"
#include "runtime/text_file.hpp"

namespace varnok {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool endsUnquoted(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

// Integer item: optional sign and decimal digits, inside the 16-bit range.
bool parseInteger(std::string_view s, int16& out) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i >= s.size()) return false;
  long value = 0;
  for (; i < s.size(); ++i) {
    if (!isDigit(s[i])) return false;
    value = value * 10 + (s[i] - '0');
    if (value > 32768) return false;
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<int16>::min() || value > std::numeric_limits<int16>::max()) return false;
  out = static_cast<int16>(value);
  return true;
}

// Real item: [sign] mantissa [exponent], the mantissa with or without a decimal point, the
// exponent letter E, D or Q (or only a signed exponent after the mantissa); also NaN,
// Inf and Infinity in any letter case.
bool parseReal(std::string_view s, double& out) {
  std::size_t i = 0;
  std::string normal;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) normal += s[i++];
  const std::string_view rest = s.substr(i);
  if (equalsIgnoringCase(rest, "NAN")) {
    out = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  if (equalsIgnoringCase(rest, "INF") || equalsIgnoringCase(rest, "INFINITY")) {
    out = (normal == "-") ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  int digits = 0;
  while (i < s.size() && isDigit(s[i])) normal += s[i++], ++digits;
  if (i < s.size() && s[i] == '.') {
    normal += s[i++];
    while (i < s.size() && isDigit(s[i])) normal += s[i++], ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size()) {
    const char c = upper(s[i]);
    if (c == 'E' || c == 'D' || c == 'Q') ++i;
    else if (c != '+' && c != '-') return false;
    normal += 'E';
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) normal += s[i++];
    int expDigits = 0;
    while (i < s.size() && isDigit(s[i])) normal += s[i++], ++expDigits;
    if (expDigits == 0 || i != s.size()) return false;
  }
  errno = 0;
  char* end = nullptr;
  out = std::strtod(normal.c_str(), &end);
  return end == normal.c_str() + normal.size();
}

// Logical item: T or F, optionally after a period, in any letter case; what follows the
// letter (as in .TRUE.) is not looked at.
bool parseLogical(std::string_view s, bool& out) {
  std::size_t i = 0;
  if (i < s.size() && s[i] == '.') ++i;
  if (i >= s.size()) return false;
  const char c = upper(s[i]);
  if (c == 'T') out = true;
  else if (c == 'F') out = false;
  else return false;
  return true;
}

}  // namespace

FreeFormatReader::FreeFormatReader(std::string fileName, std::string content)
    : fileName_(std::move(fileName)), content_(std::move(content)) {}

FreeFormatReader FreeFormatReader::openFile(const std::string& path) {
  return FreeFormatReader(path, readWholeFile(path));
}

bool FreeFormatReader::nextLine() {
  if (nextLineStart_ >= content_.size()) {
    endOfFile_ = true;
    current_ = {};
    pos_ = 0;
    return false;
  }
  const std::size_t start = nextLineStart_;
  std::size_t end = content_.find('\n', start);
  if (end == std::string::npos) {
    nextLineStart_ = content_.size();
    end = content_.size();
  } else {
    nextLineStart_ = end + 1;
  }
  std::size_t stop = end;
  if (stop > start && content_[stop - 1] == '\r') --stop;
  current_ = std::string_view(content_).substr(start, stop - start);
  pos_ = 0;
  ++line_;
  return true;
}

void FreeFormatReader::fail(int number, std::string_view value) const {
  throw RuntimeDiagnostic(number, fileName_, line_, std::string(value));
}

bool FreeFormatReader::scanValue(Value& value) {
  value = Value{};
  // Skip blanks and line ends up to the value.
  for (;;) {
    while (!atLineEnd() && isBlank(current_[pos_])) ++pos_;
    if (!atLineEnd()) break;
    if (!nextLine()) fail(kEndOfFile, {});
  }
  char c = current_[pos_];
  if (c == ',') {  // an empty value before this comma
    ++pos_;
    return true;
  }
  if (c == '/') return false;

  // A repeat count: digits followed by an asterisk.
  std::size_t p = pos_;
  while (p < current_.size() && isDigit(current_[p])) ++p;
  long repeat = 1;
  if (p > pos_ && p < current_.size() && current_[p] == '*') {
    const std::string_view count = current_.substr(pos_, p - pos_);
    repeat = 0;
    for (char d : count) {
      repeat = repeat * 10 + (d - '0');
      if (repeat > 1000000000L) fail(kMalformedRecord, count);
    }
    if (repeat < 1) fail(kMalformedRecord, current_.substr(pos_, p + 1 - pos_));
    pos_ = p + 1;
  }

  if (atLineEnd() || endsUnquoted(current_[pos_])) {
    // "r*" alone: r empty values (or an asterisk-terminated count before a separator).
    value.null = true;
  } else if (current_[pos_] == '\'' || current_[pos_] == '"') {
    const char quote = current_[pos_++];
    value.null = false;
    value.quoted = true;
    for (;;) {
      if (atLineEnd()) {
        // A quoted text may run on over a line end, which adds no character.
        if (!nextLine()) fail(kMalformedRecord, std::string(1, quote) + value.text);
        continue;
      }
      const char ch = current_[pos_++];
      if (ch == quote) {
        if (!atLineEnd() && current_[pos_] == quote) {
          value.text += quote;
          ++pos_;
          continue;
        }
        break;
      }
      value.text += ch;
    }
    if (!atLineEnd() && !endsUnquoted(current_[pos_])) fail(kMalformedRecord, current_.substr(pos_));
  } else {
    const std::size_t start = pos_;
    while (!atLineEnd() && !endsUnquoted(current_[pos_])) ++pos_;
    value.null = false;
    value.text = std::string(current_.substr(start, pos_ - start));
  }

  // The separator after the value: blanks, then at most one comma on the same line.
  while (!atLineEnd() && isBlank(current_[pos_])) ++pos_;
  if (!atLineEnd() && current_[pos_] == ',') ++pos_;

  repeatLeft_ = repeat - 1;
  if (repeatLeft_ > 0) repeatValue_ = value;
  return true;
}

void FreeFormatReader::store(const ReadTarget& target, const Value& value) {
  if (value.null) return;
  switch (target.kind) {
    case ReadTarget::Kind::Integer: {
      int16 v = 0;
      if (value.quoted || !parseInteger(value.text, v)) fail(kUnreadableValue, value.text);
      *static_cast<int16*>(target.target) = v;
      break;
    }
    case ReadTarget::Kind::Real: {
      double v = 0.0;
      if (value.quoted || !parseReal(value.text, v)) fail(kUnreadableValue, value.text);
      *static_cast<double*>(target.target) = v;
      break;
    }
    case ReadTarget::Kind::Logical: {
      bool v = false;
      if (value.quoted || !parseLogical(value.text, v)) fail(kUnreadableValue, value.text);
      *static_cast<bool*>(target.target) = v;
      break;
    }
    case ReadTarget::Kind::Text:
      target.assignText(target.target, value.text);
      break;
  }
}

void FreeFormatReader::read(std::span<const ReadTarget> targets) {
  // Every read starts on a new line; what is left of the last line used is ignored.
  repeatLeft_ = 0;
  if (!nextLine()) {
    if (targets.empty()) return;
    fail(kEndOfFile, {});
  }
  for (const ReadTarget& target : targets) {
    if (repeatLeft_ > 0) {
      --repeatLeft_;
      store(target, repeatValue_);
      continue;
    }
    Value value;
    if (!scanValue(value)) break;  // a slash ends the record
    store(target, value);
  }
  repeatLeft_ = 0;
}

}  // namespace varnok
