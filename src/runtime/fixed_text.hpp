// Fixed-length blank-padded texts: the 30-character texts of the model records and the
// 260-character texts, with the exact option-text comparison the model uses.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace varnok {

// Text without its trailing blanks.
constexpr std::string_view trimTrailingBlanks(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return text.substr(0, n);
}

template <std::size_t N>
class FixedText {
 public:
  static constexpr std::size_t length = N;

  FixedText() { chars_.fill(' '); }
  FixedText(std::string_view text) { assign(text); }  // NOLINT: implicit from literals on purpose

  // A shorter value is padded with blanks, a longer one cut to its first N characters.
  void assign(std::string_view text) {
    chars_.fill(' ');
    const std::size_t n = text.size() < N ? text.size() : N;
    for (std::size_t i = 0; i < n; ++i) chars_[i] = text[i];
  }

  // All N characters, blanks included.
  std::string_view full() const { return std::string_view(chars_.data(), N); }
  std::string str() const { return std::string(full()); }
  std::string_view trimmed() const { return trimTrailingBlanks(full()); }
  bool isBlank() const { return trimmed().empty(); }

  // Option-text comparison: exact and case-sensitive, trailing blanks ignored.
  bool equalsOption(std::string_view option) const { return trimmed() == trimTrailingBlanks(option); }

  // The same comparison restricted to the first 20 characters of both texts.
  bool equalsOption20(std::string_view option) const {
    const std::string_view mine = trimTrailingBlanks(full().substr(0, N < 20 ? N : 20));
    return mine == trimTrailingBlanks(option.substr(0, option.size() < 20 ? option.size() : 20));
  }

  friend bool operator==(const FixedText& a, const FixedText& b) { return a.chars_ == b.chars_; }

 private:
  std::array<char, N> chars_;
};

using Text30 = FixedText<30>;
using Path260 = FixedText<260>;

}  // namespace varnok
