/*
 * Checks brSparMat's stored entries, its plain and transposed products, and its solver on small
 * systems with known answers. Solve starts from the values already in x, so the tests initialise x
 * before each call.
 */
#include "brError.h"
#include "brSparMat.h"
#include "geom_fixture.h"

namespace {

class SparMatTest : public GeomTest {};

TEST_F(SparMatTest, GetAndSet) {
  brSparMat m(3);
  EXPECT_EQ(m.Size(), 3);
  EXPECT_EQ(m.Get(1, 2), 0.0);
  m.Set(1, 2, 5.0);
  m.Set(1, 2, 7.0);
  EXPECT_EQ(m.Get(1, 2), 7.0);
  m.Set(0, 2, 1.0);
  m.Set(2, 2, 3.0);
  m.Set(1, 0, 0.0);  // a zero set stays stored and reads back as zero
  EXPECT_EQ(m.Get(1, 0), 0.0);
  EXPECT_EQ(m.Get(2, 2), 3.0);
  EXPECT_EQ(m.Get(0, 2), 1.0);
  // Row 1 holds one entry for column 2 after the two sets (plus the zero at column 0).
  double x[3] = {0, 0, 1}, y[3];
  // The vector x picks out column 2. Had the second Set added an entry instead of replacing the
  // first, a summing product would give 5 + 7 = 12.
  m.Mul(x, y, 0);
  EXPECT_EQ(y[1], 7.0);
  brSparMat empty(0);
  EXPECT_EQ(empty.Size(), 0);
}

TEST_F(SparMatTest, TransposedProduct) {
  brSparMat m(2);
  m.Set(0, 1, 3.0);
  double x[2] = {1, 2}, y[2] = {9, 9};
  // Argument 1 uses the transpose, so y[1] = 3 * x[0] = 3. The initial nines show that y is
  // overwritten, not added to.
  m.Mul(x, y, 1);
  EXPECT_EQ(y[0], 0.0);
  EXPECT_EQ(y[1], 3.0);
  m.Mul(x, y, 0);
  EXPECT_EQ(y[0], 6.0);
  EXPECT_EQ(y[1], 0.0);
}

TEST_F(SparMatTest, SolveDiagonal) {
  brSparMat m(3);
  m.Set(0, 0, 2);
  m.Set(1, 1, 4);
  m.Set(2, 2, 8);
  double b[3] = {2, 4, 8}, x[3] = {0, 0, 0}, res = -1;
  EXPECT_EQ(m.Solve(b, x, &res), 0);
  for (double v : x) EXPECT_NEAR(v, 1.0, 1e-7);
  EXPECT_LE(res, 1e-14);
  EXPECT_GE(res, 0.0);
}

// A tridiagonal system whose solution is known: M = tridiag(-1, 4, -1), x = (1, 2, 3, 4, 5).
TEST_F(SparMatTest, SolveTridiagonal) {
  int const n = 5;
  brSparMat m(n);
  double ex[n] = {1, 2, 3, 4, 5}, b[n] = {}, x[n] = {};
  for (int i = 0; i < n; i++) {
    m.Set(i, i, 4);
    if (i > 0) m.Set(i, i - 1, -1);
    if (i + 1 < n) m.Set(i, i + 1, -1);
  }
  // Computes b as M times ex, giving 2, 4, 6, 8, 16; the end rows lack one neighbour.
  for (int i = 0; i < n; i++)
    b[i] = 4 * ex[i] - (i > 0 ? ex[i - 1] : 0) - (i + 1 < n ? ex[i + 1] : 0);
  double res;
  m.Solve(b, x, &res);
  for (int i = 0; i < n; i++) EXPECT_NEAR(x[i], ex[i], 1e-6);
  EXPECT_LE(res, 1e-14);
}

TEST_F(SparMatTest, SolveReturnsAtOnceWhenStartFits) {
  brSparMat m(2);
  m.Set(0, 0, 1);
  m.Set(1, 1, 1);
  double b[2] = {3, 4}, x[2] = {3, 4};
  // The start already solves the system and must come back exactly; a null residual pointer is
  // accepted.
  m.Solve(b, x, nullptr);
  EXPECT_EQ(x[0], 3.0);
  EXPECT_EQ(x[1], 4.0);
}

TEST_F(SparMatTest, ZeroMatrixThrows) {
  brSparMat m(2);
  // With b nonzero, the zero start does not fit, so the solver has to use the empty matrix.
  double b[2] = {1, 0}, x[2] = {0, 0};
  EXPECT_THROW(m.Solve(b, x, nullptr), brErrInvMatrix);
}

}  // namespace
