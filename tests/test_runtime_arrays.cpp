/*
 * Checks the bounds rules and storage layout of the runtime arrays. Valid accesses are compared by
 * value or address, while bad ones must raise a RuntimeDiagnostic, which a small helper turns into
 * a number so that both kinds fit in one table. The later tests cover the text of that diagnostic,
 * the column-by-column layout, and whole-table assignment with and without a change of shape.
 */
#include <gtest/gtest.h>

#include <functional>

#include "runtime/arrays.hpp"

namespace varnok {
namespace {

// Returns 0 when the access completes, so 0 in a table means "must not throw". Other exception
// types pass through to the test framework.
int diagnosticOf(auto&& access) {
  try {
    access();
  } catch (const RuntimeDiagnostic& d) {
    return d.number();
  }
  return 0;
}

TEST(Arrays, IndexesInsideTheirBoundsOnly) {
  Array1<double> perElement(1, 4, 2.5);
  Array1<int> hourly(0, 23);
  Array2<double> state(1, 16, 0, 5, -1.0);  // rows 1..16, columns 0..5
  state(16, 5) = 7.0;
  EXPECT_EQ(perElement(1), 2.5);
  EXPECT_EQ(hourly(23), 0);
  EXPECT_EQ(state(16, 5), 7.0);
  EXPECT_EQ(state(1, 0), -1.0);
  EXPECT_EQ(perElement.lower(), 1);
  EXPECT_EQ(perElement.upper(), 4);
  EXPECT_EQ(state.rowUpper(), 16);
  EXPECT_EQ(state.colLower(), 0);

  // The lambdas capture the arrays by reference, so the arrays must outlive this table. Row and
  // column need separate checks: with 16 rows stored column by column, (17, 1) has offset 16 + 16
  // = 32, the same as (1, 2), so a check on the total offset alone would accept it.
  struct Case {
    const char* what;
    int expected;
    std::function<void()> access;
  } cases[] = {
      {"Array1 lower", kIndexOutOfBounds, [&] { (void)perElement(0); }},
      {"Array1 upper", kIndexOutOfBounds, [&] { (void)perElement(5); }},
      {"Array1 hour 24", kIndexOutOfBounds, [&] { (void)hourly(24); }},
      {"Array1 hour -1", kIndexOutOfBounds, [&] { (void)hourly(-1); }},
      {"Array2 row 0", kIndexOutOfBounds, [&] { (void)state(0, 1); }},
      {"Array2 row 17", kIndexOutOfBounds, [&] { (void)state(17, 1); }},
      {"Array2 column -1", kIndexOutOfBounds, [&] { (void)state(1, -1); }},
      {"Array2 column 6", kIndexOutOfBounds, [&] { (void)state(1, 6); }},
      {"empty Array1", kIndexOutOfBounds, [] { Array1<double> none; (void)none(1); }},
      {"Array1 sized 1..0", kIndexOutOfBounds, [] { Array1<double> none(1, 0); (void)none(1); }},
      {"Array2 last cell", 0, [&] { (void)state(16, 5); }},
      {"Array2 column far below", kIndexOutOfBounds, [&] { (void)state(1, -100000); }},
      {"range 1..4", 0, [&] { EXPECT_EQ(perElement.checkedRange(1, 4), &perElement(1)); }},
      {"range 2..3", 0, [&] { EXPECT_EQ(perElement.checkedRange(2, 3), &perElement(2)); }},
      {"range 1..5", kIndexOutOfBounds, [&] { (void)perElement.checkedRange(1, 5); }},
      {"range 0..4", kIndexOutOfBounds, [&] { (void)perElement.checkedRange(0, 4); }},
      {"empty range of an empty table", 0, [] { Array1<double> none; (void)none.checkedRange(1, 0); }},
      {"columns 0..5", 0, [&] { EXPECT_EQ(state.checkedColumns(0, 5), &state(1, 0)); }},
      {"columns 2..3, next column", 0, [&] { EXPECT_EQ(state.checkedColumns(2, 3) + state.rows(), &state(1, 3)); }},
      {"columns 0..6", kIndexOutOfBounds, [&] { (void)state.checkedColumns(0, 6); }},
      {"columns -1..5", kIndexOutOfBounds, [&] { (void)state.checkedColumns(-1, 5); }},
      {"no columns of an empty table", 0, [] { Array2<double> none; (void)none.checkedColumns(1, 0); }},
  };
  for (const Case& c : cases) EXPECT_EQ(diagnosticOf(c.access), c.expected) << c.what;
}

TEST(Arrays, OutOfBoundsNamesIndexAndBounds) {
  Array1<double> a(1, 3);
  try {
    (void)a(4);
    // Reached only if the access did not throw; without it a missing bounds check would pass
    // unnoticed.
    FAIL();
  } catch (const RuntimeDiagnostic& d) {
    EXPECT_EQ(d.number(), 408);
    EXPECT_EQ(d.message(), "error 408: array index out of bounds (index 4 outside 1..3)");
  }
}

TEST(Arrays, ColumnsAreContiguousAndAssignValuesCopiesTheWholeTable) {
  Array2<double> a(1, 3, 1, 2);
  a(3, 1) = 1.0;
  a(1, 2) = 2.0;
  // With three rows, (3, 1) is at offset 2 and (1, 2) at offset 3, so the columns follow each
  // other without a gap.
  EXPECT_EQ(&a(1, 2), &a(3, 1) + 1);

  Array2<double> b(1, 3, 1, 2, 9.0);
  const double* storage = &b(1, 1);
  b.assignValues(a);
  EXPECT_EQ(b(3, 1), 1.0);
  EXPECT_EQ(b(1, 2), 2.0);
  EXPECT_EQ(&b(1, 1), storage);  // same shape: no new storage

  // Starts as rows 0..1 and column 0, so the assignment must take over the source's bounds as well
  // as its values; (1, 2) is not a valid index before that.
  Array2<double> other(0, 1, 0, 0);
  other.assignValues(a);
  EXPECT_EQ(other.rowLower(), 1);
  EXPECT_EQ(other.colUpper(), 2);
  EXPECT_EQ(other(1, 2), 2.0);
}

}  // namespace
}  // namespace varnok
