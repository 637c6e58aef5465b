// Tables with Fortran-style bounds: network arrays from 1, hourly arrays from hour 0.
// Every access is checked; an index outside the bounds is diagnostic 408.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "runtime/diagnostics.hpp"

namespace varnok {

[[noreturn]] inline void throwIndexOutOfBounds(long index, long lower, long upper) {
  throw RuntimeDiagnostic(kIndexOutOfBounds, {}, 0, {},
                          "index " + std::to_string(index) + " outside " + std::to_string(lower) + ".." +
                              std::to_string(upper));
}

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

  long lower() const { return lower_; }
  long upper() const { return lower_ + static_cast<long>(data_.size()) - 1; }
  std::size_t size() const { return data_.size(); }
  bool empty() const { return data_.empty(); }

  T& operator()(long i) { return data_[offset(i)]; }
  const T& operator()(long i) const { return data_[offset(i)]; }

  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }
  auto begin() { return data_.begin(); }
  auto end() { return data_.end(); }
  auto begin() const { return data_.begin(); }
  auto end() const { return data_.end(); }

 private:
  std::size_t offset(long i) const {
    if (i < lower_ || i > upper()) throwIndexOutOfBounds(i, lower_, upper());
    return static_cast<std::size_t>(i - lower_);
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

  long rowLower() const { return rowLower_; }
  long rowUpper() const { return rowLower_ + rows_ - 1; }
  long colLower() const { return colLower_; }
  long colUpper() const { return colLower_ + cols_ - 1; }
  bool empty() const { return data_.empty(); }

  T& operator()(long r, long c) { return data_[offset(r, c)]; }
  const T& operator()(long r, long c) const { return data_[offset(r, c)]; }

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
  std::size_t offset(long r, long c) const {
    if (r < rowLower_ || r > rowUpper()) throwIndexOutOfBounds(r, rowLower_, rowUpper());
    if (c < colLower_ || c > colUpper()) throwIndexOutOfBounds(c, colLower_, colUpper());
    return static_cast<std::size_t>((c - colLower_) * rows_ + (r - rowLower_));
  }
  long rowLower_ = 1, colLower_ = 1, rows_ = 0, cols_ = 0;
  std::vector<T> data_;
};

}  // namespace varnok
