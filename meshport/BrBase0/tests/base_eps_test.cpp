/*
 * Pins down how brEps stores, derives and applies its tolerances. A negative tolerance passed to a
 * predicate selects the stored distance tolerance, and the squared predicates take values that are
 * already squares. Set derives several tolerances from a size and a distance, while push and pop
 * override one tolerance at a time above a base value. InvMatrix takes its default pivot tolerance
 * from the same object and returns a heap array that the caller frees.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "brEps.h"

namespace {

TEST(BaseEps, Defaults) {
  brEps e;
  EXPECT_EQ(e.DistTol(), 1e-6);
  EXPECT_EQ(e.DistTol2(), 1e-12);
  // The factor is 1/sqrt(3): three coordinate offsets of this size give a vector as long as
  // DistTol. EXPECT_EQ compares doubles exactly, so even a change in rounding fails here.
  EXPECT_EQ(e.DistTolR3(), 1e-6 * 0.5773502691896257);
  EXPECT_EQ(e.SecTol(), 1e-3);
  EXPECT_EQ(e.PrmTol(), 1e-9);
  EXPECT_EQ(e.ZeroTol(), 1e-14);
  EXPECT_EQ(e.RatioTol(), 1e-3);
  EXPECT_EQ(e.MdlTol(), 1e-6);
  EXPECT_EQ(e.ZeroTolDef(), 1e-14);
}

TEST(BaseEps, PlainPredicatesAtTheBandEdge) {
  brEps e;
  // The band is closed: a value of exactly 1e-6 is zero and therefore neither positive nor
  // negative.
  EXPECT_TRUE(e.IsZero(1e-6, -1));
  EXPECT_TRUE(e.IsZero(-1e-6, -1));
  EXPECT_FALSE(e.IsZero(1.0000001e-6, -1));
  EXPECT_FALSE(e.IsPosi(1e-6, -1));
  EXPECT_TRUE(e.IsPosi(2e-6, -1));
  EXPECT_FALSE(e.IsNega(-1e-6, -1));
  EXPECT_TRUE(e.IsNega(-0.5, 0.25));
  EXPECT_EQ(e.Compare(1, 1 + 5e-7, -1), 0);
  EXPECT_EQ(e.Compare(1, 1 + 2e-6, -1), -1);
  EXPECT_EQ(e.Compare(1 + 2e-6, 1, -1), 1);
  EXPECT_TRUE(e.IsSame(3.0, 3.05, 0.1));
  EXPECT_FALSE(e.IsSame(3.0, 3.2, 0.1));
}

TEST(BaseEps, SquaredPredicatesUseTheStoredSquare) {
  brEps e;
  EXPECT_TRUE(e.IsZero2(1e-12, -1));
  EXPECT_TRUE(e.IsZero2(1e-12, 1e-6));
  EXPECT_FALSE(e.IsZero2(1.0001e-12, -1));
  EXPECT_TRUE(e.IsZero2(1e-6, 1e-3));  // compares with 1e-3 squared
  EXPECT_FALSE(e.IsZero2(1.1e-6, 1e-3));
  EXPECT_TRUE(e.IsPosi2(2e-12, -1));
  EXPECT_TRUE(e.IsNega2(-2e-12, -1));
  EXPECT_TRUE(e.IsSame2(4.0, 4.0 + 4e-6, -1));   // lengths 2 and ~2 + 1e-6
  // The lengths are 2 and about 2.00025, far more than 1e-6 apart.
  EXPECT_EQ(e.Compare2(4.0, 4.0 + 1e-3, -1), -1);
  // a = b * b within the band 2 b t.
  EXPECT_TRUE(e.IsSame21(4.0 + 3e-6, 2.0, -1));
  // The band is 2 * 2 * 1e-6 = 4e-6, so an offset of 3e-6 still matches while 5e-6 falls outside
  // on either side.
  EXPECT_EQ(e.Compare21(4.0 + 5e-6, 2.0, -1), 1);
  EXPECT_EQ(e.Compare21(4.0 - 5e-6, 2.0, -1), -1);
  EXPECT_EQ(e.Compare21(4.0, 2.0, -1), 0);
}

TEST(BaseEps, SetDerivesTheTolerances) {
  brEps e;
  e.Set(1000, 1e-6, 0);
  EXPECT_DOUBLE_EQ(e.SecTol(), 1e-3);
  EXPECT_DOUBLE_EQ(e.PrmTol(), 1e-9);
  EXPECT_DOUBLE_EQ(e.RatioTol(), 1e-3);
  // PrmTol becomes 1e-4 / 500 = 2e-7 and RatioTol 1 / 500. The nonzero third argument is taken as
  // SecTol unchanged.
  e.Set(500, 1e-4, 0.05);
  EXPECT_EQ(e.DistTol(), 1e-4);
  EXPECT_EQ(e.DistTol2(), 1e-4 * 1e-4);
  EXPECT_EQ(e.DistTolR3(), 1e-4 * 0.5773502691896257);
  EXPECT_EQ(e.MdlTol(), 1e-4);
  EXPECT_EQ(e.SecTol(), 0.05);
  EXPECT_DOUBLE_EQ(e.PrmTol(), 2e-7);
  EXPECT_DOUBLE_EQ(e.RatioTol(), 1.0 / 500);
}

TEST(BaseEps, SetRejectsOutOfRangeValuesWithTheirLinesAndChangesNothing) {
  const struct {
    double s, d, c;
    // The line carried by the exception tells which range check refused the row, so a row refused
    // by the wrong check also fails.
    int line;
  } rows[] = {
      {50, 1e-6, 0, 187},      {1000, 1e-9, 0, 190},   {1000, 0.02, 0, 190},
      {1000, 1e-3, 1e-4, 195}, {1000, 1e-6, 0.5, 197}, {1e9, 1e-6, 1e-3, 201},
      {-1, 1e-6, 0, 187},
  };
  for (auto const &r : rows) {
    // A fresh object per row means the checks after the catch compare against untouched defaults,
    // which shows that a refused Set stores nothing.
    brEps e;
    try {
      e.Set(r.s, r.d, r.c);
      ADD_FAILURE() << "no throw for " << r.s << " " << r.d << " " << r.c;
    } catch (brErrInvEps &x) {
      EXPECT_EQ(x.Line(), r.line);
      EXPECT_STREQ(x.File(), "brEps.cpp");
    }
    EXPECT_EQ(e.DistTol(), 1e-6);
    EXPECT_EQ(e.SecTol(), 1e-3);
    EXPECT_EQ(e.PrmTol(), 1e-9);
  }
}

TEST(BaseEps, SetWithNoSizeOnlyResetsTheStacks) {
  brEps e;
  e.PushMdlTol(0.5);
  e.PushMdlTol(0.25);
  // A zero size is not an error, unlike -1 above: the other two arguments are ignored, and the
  // current 0.25 stays rather than the base 1e-6.
  e.Set(0, 0, 123);
  EXPECT_EQ(e.MdlTol(), 0.25);
  EXPECT_EQ(e.DistTol(), 1e-6);
  // Each stack holds the current value: an unmatched pop restores it.
  EXPECT_EQ(e.PopMdlTol(), 0.25);
  EXPECT_EQ(e.MdlTol(), 0.25);
  EXPECT_EQ(e.PopDistTol(), 1e-6);
  EXPECT_EQ(e.DistTol(), 1e-6);
}

TEST(BaseEps, PushAndPop) {
  brEps e;
  // Push returns the value it replaces and pop returns the value it removes, while the base value
  // stays readable underneath.
  EXPECT_EQ(e.PushDistTol(1e-3), 1e-6);
  EXPECT_EQ(e.DistTol2(), 1e-3 * 1e-3);
  EXPECT_TRUE(e.IsZero2(1e-6, 1e-3));  // t equals the distance tolerance: stored square
  EXPECT_EQ(e.BaseDistTol(), 1e-6);
  EXPECT_EQ(e.PopDistTol(), 1e-3);
  EXPECT_EQ(e.DistTol(), 1e-6);
  EXPECT_EQ(e.DistTol2(), 1e-12);
  EXPECT_EQ(e.DistTolR3(), 1e-6 * 0.5773502691896257);

  EXPECT_EQ(e.PushSecTol(0.01), 1e-3);
  // Zero is stored as a real tolerance here, not read as a request for the default.
  EXPECT_EQ(e.PushPrmTol(0.0), 1e-9);
  EXPECT_EQ(e.PushMdlTol(0.1), 1e-6);
  EXPECT_EQ(e.PushMdlTol(0.2), 0.1);
  EXPECT_EQ(e.BaseMdlTol(), 1e-6);
  EXPECT_EQ(e.BasePrmTol(), 1e-9);
  EXPECT_EQ(e.PopMdlTol(), 0.2);
  EXPECT_EQ(e.PopMdlTol(), 0.1);
  EXPECT_EQ(e.MdlTol(), 1e-6);
  EXPECT_EQ(e.PopPrmTol(), 0.0);
  EXPECT_EQ(e.PrmTol(), 1e-9);
  EXPECT_EQ(e.PopSecTol(), 0.01);
  EXPECT_EQ(e.SecTol(), 1e-3);
  // Popping an empty stack keeps the value.
  EXPECT_EQ(e.PopSecTol(), 1e-3);
  EXPECT_EQ(e.SecTol(), 1e-3);
}

TEST(BaseEps, CopiesShareTheStacks) {
  brEps a;
  a.Set(1000, 1e-6, 0);
  brEps b(a);
  b.PushMdlTol(0.5);  // grows b's own handle; the storage stays shared
  EXPECT_EQ(a.MdlTol(), 1e-6);
  EXPECT_EQ(b.MdlTol(), 0.5);
  brEps c;
  c = a;
  EXPECT_DOUBLE_EQ(c.PrmTol(), 1e-9);
}

TEST(BaseEps, InvMatrix) {
  brEps e;
  // The first pivot is zero, so elimination works only after a row exchange. This matrix is its
  // own inverse.
  double swap[] = {0, 1, 1, 0};
  double *inv = e.InvMatrix(swap, 2, -1);
  ASSERT_NE(inv, nullptr);
  const double swapInv[] = {0, 1, 1, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(inv[i], swapInv[i]);
  std::free(inv);

  // The second row is twice the first, which leaves a second pivot of 4 - 2 * 2 = 0 and a null
  // result.
  double singular[] = {1, 2, 2, 4};
  EXPECT_EQ(e.InvMatrix(singular, 2, -1), nullptr);

  // [[4, 7], [2, 6]]: det 10, inverse [[0.6, -0.7], [-0.2, 0.4]] (by hand).
  double a[] = {4, 7, 2, 6};
  inv = e.InvMatrix(a, 2, -1);
  ASSERT_NE(inv, nullptr);
  const double want[] = {0.6, -0.7, -0.2, 0.4};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(inv[i], want[i], 1e-15);
  std::free(inv);

  // A zero first pivot: [[0, 2, 1], [1, 0, 0], [3, 0, 1]]; inverse by cofactors
  // [[0, 1, 0], [0.5, 1.5, -0.5], [0, -3, 1]] (checked by multiplying back by hand).
  double b[] = {0, 2, 1, 1, 0, 0, 3, 0, 1};
  inv = e.InvMatrix(b, 3, -1);
  ASSERT_NE(inv, nullptr);
  const double wantB[] = {0, 1, 0, 0.5, 1.5, -0.5, 0, -3, 1};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(inv[i], wantB[i], 1e-15) << i;
  std::free(inv);

  // The pivot tolerance is the parameter tolerance by default, an explicit one otherwise.
  double tiny[] = {1e-10, 0, 0, 1e-10};
  EXPECT_EQ(e.InvMatrix(tiny, 2, -1), nullptr);
  double tiny2[] = {1e-10, 0, 0, 1e-10};
  // The pivots of 1e-10 lie below the default 1e-9 but above 1e-12, so this call succeeds with 1 /
  // 1e-10 = 1e10.
  inv = e.InvMatrix(tiny2, 2, 1e-12);
  ASSERT_NE(inv, nullptr);
  EXPECT_DOUBLE_EQ(inv[0], 1e10);
  std::free(inv);
}

}  // namespace
