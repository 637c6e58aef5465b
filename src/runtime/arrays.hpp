// Tables with Fortran-style bounds: network arrays from 1, hourly arrays from hour 0.
// Every access by index, operator(), is checked: an index outside the bounds is diagnostic 408.
// The address accessors are not checked entry by entry: `checkedRange` (Array1) and
// `checkedColumns` (Array2) check the two ends of a range once and return a plain pointer, which
// the engine's loops walk without further checks; `data()` (Array1) and the iterators check
// nothing. A walk from the address of one checked entry (&table(r, c)), which the engine also
// makes, is unchecked as well.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "runtime/diagnostics.hpp"

namespace varnok {

// Raises diagnostic 408. Defined out of line (diagnostics.cpp) so that the bound checks of the
// accessors stay small enough to be inlined into the loops that use them.
[[noreturn]] void throwIndexOutOfBounds(long index, long lower, long upper);

// One-dimensional table indexed lower..upper. Empty (upper < lower) until sized.
template <class T>
class Array1 {
 public:
  Array1() = default;
  Array1(long lower, long upper, const T& value = T()) { resize(lower, upper, value); }

  void resize(long lower, long upper, const T& value = T()) {
    lower_ = lower;
    data_.assign(upper >= lower ? static_cast<std::size_t>(upper - lower + 1) : 0, value);
  }
  void clear() { data_.clear(); }
  // Moves the upper bound up to `upper`, keeping every value; the new entries take `value`.
  void extendUpper(long upper, const T& value = T()) {
    if (upper > this->upper()) data_.resize(static_cast<std::size_t>(upper - lower_ + 1), value);
  }

  long lower() const { return lower_; }
  long upper() const { return lower_ + static_cast<long>(data_.size()) - 1; }
  std::size_t size() const { return data_.size(); }
  bool empty() const { return data_.empty(); }

  [[gnu::always_inline]] T& operator()(long i) { return data_[offset(i)]; }
  [[gnu::always_inline]] const T& operator()(long i) const { return data_[offset(i)]; }

  // The first entry's address, unchecked.
  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }
  // For loops over first..last that walk the entries without a check each: checks both ends
  // (408 if either lies outside the bounds) and returns the address of entry `first`. An empty
  // range (last < first) checks nothing.
  T* checkedRange(long first, long last) { return data_.data() + rangeOffset(first, last); }
  const T* checkedRange(long first, long last) const { return data_.data() + rangeOffset(first, last); }
  auto begin() { return data_.begin(); }
  auto end() { return data_.end(); }
  auto begin() const { return data_.begin(); }
  auto end() const { return data_.end(); }

 private:
  // One unsigned comparison covers both bounds (an index below `lower_` wraps to a huge offset).
  [[gnu::always_inline]] std::size_t offset(long i) const {
    const auto k = static_cast<std::size_t>(i - lower_);
    if (k >= data_.size()) [[unlikely]]
      throwIndexOutOfBounds(i, lower_, upper());
    return k;
  }
  std::size_t rangeOffset(long first, long last) const {
    if (last < first) return 0;
    (void)offset(last);
    return offset(first);
  }
  long lower_ = 1;
  std::vector<T> data_;
};

// Two-dimensional table (row, column) with its own bounds per dimension; stored column by
// column, so the loops over the rows of one column walk contiguous memory.
template <class T>
class Array2 {
 public:
  Array2() = default;
  Array2(long rowLower, long rowUpper, long colLower, long colUpper, const T& value = T()) {
    resize(rowLower, rowUpper, colLower, colUpper, value);
  }

  void resize(long rowLower, long rowUpper, long colLower, long colUpper, const T& value = T()) {
    rowLower_ = rowLower;
    colLower_ = colLower;
    rows_ = rowUpper >= rowLower ? rowUpper - rowLower + 1 : 0;
    cols_ = colUpper >= colLower ? colUpper - colLower + 1 : 0;
    data_.assign(static_cast<std::size_t>(rows_ * cols_), value);
  }
  void clear() {
    data_.clear();
    rows_ = cols_ = 0;
  }
  // Moves the upper column bound up to `colUpper`, keeping every value (the columns are
  // stored one after the other); the new columns take `value`.
  void extendColumns(long colUpper, const T& value = T()) {
    if (colUpper <= this->colUpper()) return;
    cols_ = colUpper - colLower_ + 1;
    data_.resize(static_cast<std::size_t>(rows_ * cols_), value);
  }

  long rowLower() const { return rowLower_; }
  long rowUpper() const { return rowLower_ + rows_ - 1; }
  long colLower() const { return colLower_; }
  long colUpper() const { return colLower_ + cols_ - 1; }
  bool empty() const { return data_.empty(); }

  [[gnu::always_inline]] T& operator()(long r, long c) { return data_[offset(r, c)]; }
  [[gnu::always_inline]] const T& operator()(long r, long c) const { return data_[offset(r, c)]; }

  // For loops over the columns first..last that walk the entries without a check each:
  // checks both end columns (408 if either lies outside the bounds) and returns the address of
  // the first row of column `first`; each next column starts `rows()` entries further. An
  // empty range (last < first) checks nothing.
  long rows() const { return rows_; }
  T* checkedColumns(long first, long last) { return data_.data() + columnOffset(first, last); }
  const T* checkedColumns(long first, long last) const { return data_.data() + columnOffset(first, last); }
  // Copies the values (and bounds) of another table; a table of the same shape takes them
  // without allocating.
  void assignValues(const Array2& other) {
    data_ = other.data_;
    rowLower_ = other.rowLower_;
    colLower_ = other.colLower_;
    rows_ = other.rows_;
    cols_ = other.cols_;
  }

 private:
  [[gnu::always_inline]] std::size_t offset(long r, long c) const {
    const auto kr = static_cast<std::size_t>(r - rowLower_);
    const auto kc = static_cast<std::size_t>(c - colLower_);
    if (kr >= static_cast<std::size_t>(rows_)) [[unlikely]]
      throwIndexOutOfBounds(r, rowLower_, rowUpper());
    if (kc >= static_cast<std::size_t>(cols_)) [[unlikely]]
      throwIndexOutOfBounds(c, colLower_, colUpper());
    return kc * static_cast<std::size_t>(rows_) + kr;
  }
  std::size_t columnOffset(long first, long last) const {
    if (last < first) return 0;
    (void)offset(rowLower_, last);
    return offset(rowLower_, first);
  }
  long rowLower_ = 1, colLower_ = 1, rows_ = 0, cols_ = 0;
  std::vector<T> data_;
};

// Three-dimensional table (row, column, layer), stored with the row varying fastest, then the
// column: the values of one layer form one contiguous two-dimensional block.
template <class T>
class Array3 {
 public:
  Array3() = default;

  void resize(long lower1, long upper1, long lower2, long upper2, long lower3, long upper3, const T& value = T()) {
    lower1_ = lower1;
    lower2_ = lower2;
    lower3_ = lower3;
    n1_ = upper1 >= lower1 ? upper1 - lower1 + 1 : 0;
    n2_ = upper2 >= lower2 ? upper2 - lower2 + 1 : 0;
    n3_ = upper3 >= lower3 ? upper3 - lower3 + 1 : 0;
    data_.assign(static_cast<std::size_t>(n1_ * n2_ * n3_), value);
  }

  // Moves the upper bound of the third dimension up to `upper3`, keeping every value (the
  // layers are stored one after the other); the new layers take `value`.
  void extendLayers(long upper3, const T& value = T()) {
    if (upper3 < lower3_ + n3_) return;
    n3_ = upper3 - lower3_ + 1;
    data_.resize(static_cast<std::size_t>(n1_ * n2_ * n3_), value);
  }

  long lower(int dimension) const { return dimension == 1 ? lower1_ : dimension == 2 ? lower2_ : lower3_; }
  long upper(int dimension) const {
    return dimension == 1 ? lower1_ + n1_ - 1 : dimension == 2 ? lower2_ + n2_ - 1 : lower3_ + n3_ - 1;
  }
  bool empty() const { return data_.empty(); }
  auto begin() { return data_.begin(); }
  auto end() { return data_.end(); }

  T& operator()(long i1, long i2, long i3) { return data_[offset(i1, i2, i3)]; }
  const T& operator()(long i1, long i2, long i3) const { return data_[offset(i1, i2, i3)]; }

 private:
  std::size_t offset(long i1, long i2, long i3) const {
    if (i1 < lower1_ || i1 >= lower1_ + n1_) throwIndexOutOfBounds(i1, lower1_, lower1_ + n1_ - 1);
    if (i2 < lower2_ || i2 >= lower2_ + n2_) throwIndexOutOfBounds(i2, lower2_, lower2_ + n2_ - 1);
    if (i3 < lower3_ || i3 >= lower3_ + n3_) throwIndexOutOfBounds(i3, lower3_, lower3_ + n3_ - 1);
    return static_cast<std::size_t>(((i3 - lower3_) * n2_ + (i2 - lower2_)) * n1_ + (i1 - lower1_));
  }
  long lower1_ = 1, lower2_ = 1, lower3_ = 0, n1_ = 0, n2_ = 0, n3_ = 0;
  std::vector<T> data_;
};

}  // namespace varnok
