#include "runtime/freeformat_reader.hpp"

#include <charconv>
#include <system_error>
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
// Inf and Infinity in any letter case. A magnitude beyond the double range is unreadable; one
// below the smallest double reads as zero of the value's sign.
bool parseReal(std::string_view s, double& out) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const std::string_view rest = s.substr(i);
  if (equalsIgnoringCase(rest, "NAN")) {
    out = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  if (equalsIgnoringCase(rest, "INF") || equalsIgnoringCase(rest, "INFINITY")) {
    out = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  // The value rewritten as the standard form "mantissa[E[sign]digits]" for the conversion.
  std::string normal;
  normal.reserve(s.size() + 1);
  int digits = 0;
  long order = 0;         // decimal order of the leading significant digit, to tell overflow from underflow
  bool significant = false;
  bool beforePoint = true;
  for (; i < s.size() && (isDigit(s[i]) || (s[i] == '.' && beforePoint)); ++i) {
    if (s[i] == '.') {
      beforePoint = false;
    } else {
      ++digits;
      if (s[i] != '0') significant = true;
      if (beforePoint && significant) ++order;
      if (!beforePoint && !significant) --order;
    }
    normal += s[i];
  }
  if (digits == 0) return false;
  long exponent = 0;
  if (i < s.size()) {
    const char c = upper(s[i]);
    if (c == 'E' || c == 'D' || c == 'Q') ++i;
    else if (c != '+' && c != '-') return false;
    normal += 'E';
    bool expNegative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      expNegative = s[i] == '-';
      normal += s[i++];
    }
    int expDigits = 0;
    for (; i < s.size() && isDigit(s[i]); ++i, ++expDigits) {
      normal += s[i];
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
    }
    if (expDigits == 0 || i != s.size()) return false;
    if (expNegative) exponent = -exponent;
  }
  double value = 0.0;
  const char* const end = normal.data() + normal.size();
  const auto result = std::from_chars(normal.data(), end, value);
  if (result.ptr != end) return false;
  if (result.ec == std::errc::result_out_of_range) {
    if (significant && order + exponent > 0) return false;
    value = 0.0;
  } else if (result.ec != std::errc()) {
    return false;
  }
  out = negative ? -value : value;
  return true;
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
    lineStart_ = content_.size();
    lineLength_ = 0;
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
  lineStart_ = start;
  lineLength_ = stop - start;
  pos_ = 0;
  ++line_;
  return true;
}

void FreeFormatReader::fail(int number, std::string_view value) const {
  throw RuntimeDiagnostic(number, fileName_, line_, std::string(value));
}

bool FreeFormatReader::scanValue(Value& value) {
  value.null = true;
  value.quoted = false;
  value.text.clear();
  // Skip blanks and line ends up to the value; a comma right after a value without one is
  // only its separator.
  for (;;) {
    while (!atLineEnd() && isBlank(at(pos_))) ++pos_;
    if (atLineEnd()) {
      if (!nextLine()) fail(kEndOfFile, {});
      continue;
    }
    if (at(pos_) != ',' || afterSeparatorComma_) break;
    afterSeparatorComma_ = true;
    ++pos_;
  }
  const std::string_view text = line();
  if (text[pos_] == ',') {  // an empty value before this comma
    ++pos_;
    return true;
  }
  if (text[pos_] == '/') return false;

  // A repeat count: digits followed by an asterisk.
  std::size_t p = pos_;
  while (p < text.size() && isDigit(text[p])) ++p;
  long repeat = 1;
  if (p > pos_ && p < text.size() && text[p] == '*') {
    const std::string_view count = text.substr(pos_, p + 1 - pos_);
    repeat = 0;
    for (std::size_t k = 0; k + 1 < count.size(); ++k) {
      repeat = repeat * 10 + (count[k] - '0');
      if (repeat > 1000000000L) fail(kMalformedRecord, count);
    }
    if (repeat < 1) fail(kMalformedRecord, count);
    pos_ = p + 1;
  }

  if (atLineEnd() || endsUnquoted(text[pos_])) {
    // "r*" alone: r empty values.
    value.null = true;
  } else if (text[pos_] == '\'' || text[pos_] == '"') {
    const std::size_t open = pos_;
    const char quote = text[pos_++];
    value.null = false;
    value.quoted = true;
    for (;;) {
      if (atLineEnd()) fail(kMalformedRecord, text.substr(open));  // the quote is not closed on its line
      const char ch = text[pos_++];
      if (ch == quote) {
        if (!atLineEnd() && text[pos_] == quote) {
          value.text += quote;
          ++pos_;
          continue;
        }
        break;
      }
      value.text += ch;
    }
    if (!atLineEnd() && !endsUnquoted(text[pos_])) fail(kMalformedRecord, text.substr(open));
  } else {
    const std::size_t start = pos_;
    while (!atLineEnd() && !endsUnquoted(text[pos_])) ++pos_;
    value.null = false;
    value.text.assign(text.substr(start, pos_ - start));
  }
  afterSeparatorComma_ = false;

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
  afterSeparatorComma_ = true;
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
