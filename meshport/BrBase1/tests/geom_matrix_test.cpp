/*
 * Checks brMatrix by known results: inverses, products, frames built from axes, decompositions,
 * interpolation, surface coordinates and eigenpairs. Points are row vectors, so in a * b the left
 * factor acts first, and row 3 holds the translation. The cases build a matrix from literal rows
 * or by a chain of Rotate, Move and Scale calls, each acting after what the matrix already holds,
 * then compare its entries or the parts read back from it. Exact tolerances are used where the
 * arithmetic has no rounding, small ones elsewhere. The fixture keeps a tolerance set of its own
 * current during each test.
 */
#include <cmath>

#include "brError.h"
#include "brMatrix.h"
#include "geom_fixture.h"

namespace {

const double kPi = 3.141592653589793;

class MatrixTest : public GeomTest {};

// Takes the entries as they are written, with no check that the rows form a rigid or invertible
// frame, so singular, sheared and mirrored matrices can be built too.
brMatrix FromRows(double const (&r)[4][4]) {
  brMatrix m;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) m.M_(i, j) = r[i][j];
  m.F_() = 0;
  return m;
}

// A tolerance of 0 demands equal values; the row and column are printed with a failure.
void ExpectRows(brMatrix const &m, double const (&r)[4][4], double tol) {
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) EXPECT_NEAR(m.M(i, j), r[i][j], tol) << i << "," << j;
}

TEST_F(MatrixTest, DefaultIsIdentity) {
  brMatrix m;
  EXPECT_TRUE(m.IsUnit(0.0));
  EXPECT_EQ(m.F(), 1);
  EXPECT_EQ(m.Prj(), 0);
  m.Prj_() = 3;
  m.M_(1, 2) = 7;
  m.F_() = 0;
  m.Clear();
  EXPECT_TRUE(m.IsUnit(0.0));
  EXPECT_EQ(m.F(), 1);
  EXPECT_EQ(m.Prj(), 3);  // Clear keeps the projection type
}

// Inverses checked against exact fractions worked out separately.
TEST_F(MatrixTest, GeneralInverse) {
  // The upper 3x3 block has determinant 2 * (12 - 1) - 1 * 4 = 18, hence the eighteenths below.
  // The last row of the inverse is the old translation, negated and sent through the inverted
  // block: -(5 * 11/18 + 2 * 2/9 + 3 * 1/18) = -66/18 = -11/3.
  brMatrix a = FromRows({{2, 1, 0, 0}, {1, 3, 1, 0}, {0, 1, 4, 0}, {5, -2, 3, 1}});
  a.Inverse(-1);
  double const ex[4][4] = {{11.0 / 18, -2.0 / 9, 1.0 / 18, 0},
                           {-2.0 / 9, 4.0 / 9, -1.0 / 9, 0},
                           {1.0 / 18, -1.0 / 9, 5.0 / 18, 0},
                           {-11.0 / 3, 7.0 / 3, -4.0 / 3, 1}};
  ExpectRows(a, ex, 1e-14);
  EXPECT_EQ(a.F(), 0);

  // A zero on the diagonal needs row exchanges.
  brMatrix b = FromRows({{0, 2, 1, 0}, {1, 0, 0, 0}, {0, 1, 3, 0}, {1, 1, 1, 1}});
  b.Inverse(-1);
  double const exb[4][4] = {{0, 1, 0, 0}, {0.6, 0, -0.2, 0}, {-0.2, 0, 0.4, 0}, {-0.4, -1, -0.2, 1}};
  ExpectRows(b, exb, 1e-14);

  // Powers of two have exact reciprocals in binary, so this case can be compared with tolerance 0.
  brMatrix d = FromRows({{2, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, 8, 0}, {0, 0, 0, 1}});
  d.Inverse(-1);
  double const exd[4][4] = {{0.5, 0, 0, 0}, {0, 0.25, 0, 0}, {0, 0, 0.125, 0}, {0, 0, 0, 1}};
  ExpectRows(d, exd, 0);
  EXPECT_EQ(d.F(), 0);
}

// Three rows tie for the first pivot: the first of them is taken. The other choices give the same
// inverse up to rounding, so only the last bits tell them apart (values worked out separately with
// the first tied row as pivot; the last tied row gives 0.6709956709956711 and 0.07846320346320348).
TEST_F(MatrixTest, TiedPivotTakesTheFirstRow) {
  brMatrix a = FromRows({{0.7, 2.9, 0.3, 0}, {0.7, 0.3, -1.7, 0}, {-0.7, 2.9, 0.1, 0}, {0.2, 0.3, 0.9, 1}});
  a.Inverse(-1);
  EXPECT_EQ(a.M(0, 0), 0.6709956709956709);
  EXPECT_EQ(a.M(0, 1), 0.07846320346320346);
  EXPECT_EQ(a.M(0, 2), -0.6791125541125542);
  EXPECT_EQ(a.M(1, 1), 0.03787878787878787);
  EXPECT_EQ(a.M(2, 1), -0.5492424242424242);
  EXPECT_EQ(a.M(3, 1), 0.4672619047619047);
}

TEST_F(MatrixTest, SingularInverseThrowsAndKeepsTheMatrix) {
  // The zero row makes the determinant 0. The copy is compared afterwards with tolerance 0, so a
  // failed inversion may not leave a half-eliminated matrix behind.
  brMatrix a = FromRows({{1, 2, 3, 0}, {0, 0, 0, 0}, {4, 5, 6, 0}, {0, 0, 0, 1}});
  brMatrix before = a;
  try {
    a.Inverse(-1);
    FAIL() << "no throw";
  } catch (brErrInvMatrix &e) {
    EXPECT_STREQ(e.ErrName(), "brErrInvMatrix");
  }
  EXPECT_TRUE(a.IsSame(before, 0.0));
}

TEST_F(MatrixTest, RigidInverseIsTransposeWithNegatedTranslation) {
  brMatrix r;
  // (1, 2, 2) has length 3, so the division gives a unit axis.
  r.Rotate(brVector(1, 2, 2) / 3.0, 0.8);
  r.Move(brVector(3, -1, 2));
  EXPECT_EQ(r.F(), 1);
  brMatrix inv = r;
  inv.Inverse(-1);
  brVector X, Y, Z;
  brVector t = r.GetAxes(X, Y, Z);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) EXPECT_DOUBLE_EQ(inv.M(i, j), r.M(j, i));
  // The old translation has to be measured along the rotated axes: negating its coordinates alone
  // would be right only without a rotation.
  EXPECT_DOUBLE_EQ(inv.M(3, 0), -(t * X));
  EXPECT_DOUBLE_EQ(inv.M(3, 1), -(t * Y));
  EXPECT_DOUBLE_EQ(inv.M(3, 2), -(t * Z));
  EXPECT_TRUE((r * inv).IsUnit(1e-14));
  brMatrix s = r;
  s.Scale(2.0);
  EXPECT_EQ(s.F(), 0);
}

TEST_F(MatrixTest, ProductAppliesLeftFirst) {
  brMatrix a, b;
  a.Move(brVector(1, 0, 0));
  b.Rotate(brVector(0, 0, 1), kPi / 2);
  // The origin moves to (1, 0, 0) and the quarter turn takes it to (0, 1, 0). In the other order
  // it would end at (1, 0, 0), so the result tells the two orders apart.
  brVector p = brTransPnt(brVector(0, 0, 0), a * b);  // move, then turn
  EXPECT_VEC_NEAR(p, 0, 1, 0, 1e-15);
  EXPECT_EQ((a * b).F(), 1);
  brMatrix c;
  c.Scale(1.0, 2.0, 3.0);
  EXPECT_EQ((a * c).F(), 0);
  EXPECT_VEC_NEAR(brTransPnt(brVector(1, 1, 1), c), 1, 2, 3, 0);
  brMatrix tiny;
  tiny.Scale(1.0000001);  // within the tolerance of 1: no change
  EXPECT_TRUE(tiny.IsUnit(1e-15));
  EXPECT_EQ(tiny.F(), 1);
}

TEST_F(MatrixTest, FrameConstructor) {
  brVector o(1, 2, 3), X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
  brMatrix a(o, X, Y, Z, 0.0, 0.0, 0);
  EXPECT_EQ(a.F(), 1);
  // Y % X is (0, 0, -1), which mirrors the frame. Its axes are still independent, so it is
  // accepted and can be inverted.
  brMatrix left(o, X, Y, Y % X, 1e-6, 1e-9, 0);  // left-handed
  EXPECT_EQ(left.F(), 0);
  brMatrix li = left;
  EXPECT_NO_THROW(li.Inverse(-1));
  EXPECT_TRUE((left * li).IsUnit(1e-14));
  // Nearly orthonormal axes are made exact.
  brMatrix n(o, brVector(1, 1e-7, 0), brVector(0, 1, 0), Z, 1e-6, 1e-6, 2);
  EXPECT_EQ(n.F(), 1);
  EXPECT_EQ(n.Prj(), 2);
  brVector nx, ny, nz;
  n.GetAxes(nx, ny, nz);
  EXPECT_NEAR(nx * ny, 0.0, 1e-15);
  EXPECT_NEAR(nx.Length(), 1.0, 1e-15);
  EXPECT_VEC_NEAR(nz, 0, 0, 1, 0);  // Z is kept, X loses only its Z part
  // X keeps its small Y part of 1e-7 while X and Y come out perpendicular, so it is Y that gives
  // way. The order of correction is Z, then X, then Y.
  EXPECT_NEAR(nx.Y(), 1e-7, 1e-15);
  // Axes that are neither rigid nor invertible.
  EXPECT_THROW(brMatrix(o, X, X, Z, 1e-6, 1e-9, 0), brErrInvVector);
  brMatrix s;
  EXPECT_THROW(s.Scale(0.0), brErrInvVector);
  // Rigid by request: nothing is tested.
  brMatrix r(o, X, X, Z, -1, -1, 0);
  EXPECT_EQ(r.F(), 1);
}

TEST_F(MatrixTest, DecomposeWorkedExamples) {
  brVector s, a, t;
  brMatrix m;
  // The scale comes before the move, so the translation is read back as (1, 2, 3) and not doubled.
  m.Scale(2.0);
  m.Move(brVector(1, 2, 3));
  ASSERT_TRUE(m.Decompose(s, a, t, nullptr, -1, 1e-9));
  EXPECT_VEC_NEAR(s, 2, 2, 2, 1e-15);
  EXPECT_VEC_NEAR(a, 0, 0, 0, 1e-15);
  EXPECT_VEC_NEAR(t, 1, 2, 3, 0);

  // No rotation can produce a mirror image, so a scale factor has to carry the minus sign. It is
  // expected on x, with all angles 0.
  brMatrix mirror = FromRows({{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
  ASSERT_TRUE(mirror.Decompose(s, a, t, nullptr, -1, 1e-9));
  EXPECT_VEC_NEAR(s, -1, 1, 1, 0);
  EXPECT_VEC_NEAR(a, 0, 0, 0, 1e-15);

  brVector const axes[3] = {brVector(1, 0, 0), brVector(0, 1, 0), brVector(0, 0, 1)};
  // One turn about each axis in succession shows that each angle lands in the component of its own
  // axis, with its sign kept.
  for (int i = 0; i < 3; i++) {
    brMatrix r;
    r.Rotate(axes[i], 0.3);
    ASSERT_TRUE(r.Decompose(s, a, t, nullptr, -1, 1e-9));
    EXPECT_VEC_NEAR(a, i == 0 ? 0.3 : 0, i == 1 ? 0.3 : 0, i == 2 ? 0.3 : 0, 1e-14);
    EXPECT_VEC_NEAR(s, 1, 1, 1, 1e-15);
  }
}

// m = S * Rz(1.2) * Ry(-0.4) * Rx(0.3) * T with S = diag(2, 3, 0.5), T = (1, -2, 3),
// multiplied out separately.
TEST_F(MatrixTest, DecomposeComposedPlacement) {
  // S acts first and so stretches whole rows: the row lengths 2, 3 and 0.5 are the scale factors.
  // Dividing them out leaves the rotation.
  brMatrix m = FromRows({{0.6675071870458767, 1.6974209187198899, 0.8204854538224461, 0},
                         {-2.575394540911542, 1.360300694297809, -0.7189749507012931, 0},
                         {-0.19470917115432526, -0.1360960676477157, 0.4399615881406285, 0},
                         {1, -2, 3, 1}});
  brVector s, a, t;
  ASSERT_TRUE(m.Decompose(s, a, t, nullptr, -1, 1e-9));
  EXPECT_VEC_NEAR(s, 2, 3, 0.5, 1e-14);
  EXPECT_VEC_NEAR(a, 0.3, -0.4, 1.2, 1e-14);
  EXPECT_VEC_NEAR(t, 1, -2, 3, 0);
  // With a centre the translation is what remains after T(-c) S R T(c).
  brVector c(1, 1, 1);
  ASSERT_TRUE(m.Decompose(s, a, t, &c, -1, 1e-9));
  // The rebuild must follow this order, with the angles applied about z, y and x. The translation
  // differs from row 3 of m: in x the three entries of column 0 sum to about -2.1026, so t.X() is
  // 1 - 1 - 2.1026 = -2.1026.
  brMatrix back;
  back.Move(-c);
  back.Scale(s.X(), s.Y(), s.Z());
  back.Rotate(brVector(0, 0, 1), a.Z());
  back.Rotate(brVector(0, 1, 0), a.Y());
  back.Rotate(brVector(1, 0, 0), a.X());
  back.Move(c);
  back.Move(t);
  EXPECT_TRUE(back.IsSame(m, 1e-13));
  // A sheared frame does not decompose.
  brMatrix shear = FromRows({{1, 0.5, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
  EXPECT_FALSE(shear.Decompose(s, a, t, nullptr, -1, 1e-9));
  // The scale still held (2, 3, 0.5) from the call before, so a failed decomposition is seen to
  // overwrite it with ones.
  EXPECT_VEC_NEAR(s, 1, 1, 1, 0);
}

TEST_F(MatrixTest, DecompAxis) {
  brVector s, axis, t;
  double angle = -1;
  // A half turn is a symmetric matrix, so the differences of opposite entries, which otherwise
  // give the axis, are all zero. The axis has to come from the symmetric part, and of the two
  // valid signs the positive one is expected.
  brMatrix half = FromRows({{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
  ASSERT_TRUE(half.DecompAxis(s, axis, angle, t, nullptr, -1, -1));
  EXPECT_VEC_NEAR(axis, 0, 0, 1, 1e-15);
  EXPECT_DOUBLE_EQ(angle, kPi);

  // Rotation about (1, 2, 2) / 3 by 2.0, rows from Rodrigues' formula worked out separately.
  brMatrix r = FromRows({{-0.2587971880419044, 0.9208975815609305, -0.2914989875399784, 0},
                         {-0.2914989875399784, 0.2132517574738097, 0.9324977362961793, 0},
                         {0.9208975815609305, 0.3262994517457249, 0.2132517574738097, 0},
                         {4, 5, 6, 1}});
  // The angle can be checked from the trace: 0.1677 = 1 + 2 cos(angle), so the cosine is -0.4161
  // and the angle 2.0.
  ASSERT_TRUE(r.DecompAxis(s, axis, angle, t, nullptr, -1, -1));
  EXPECT_VEC_NEAR(axis, 1.0 / 3, 2.0 / 3, 2.0 / 3, 1e-14);
  EXPECT_NEAR(angle, 2.0, 1e-14);
  EXPECT_VEC_NEAR(t, 4, 5, 6, 0);
  EXPECT_VEC_NEAR(s, 1, 1, 1, 1e-14);

  brMatrix id;
  ASSERT_TRUE(id.DecompAxis(s, axis, angle, t, nullptr, -1, -1));
  // An identity has no axis of its own; z with angle 0 replaces the values left by the call
  // before.
  EXPECT_VEC_NEAR(axis, 0, 0, 1, 0);
  EXPECT_EQ(angle, 0.0);
}

TEST_F(MatrixTest, InterpolateHalfwayToQuarterTurn) {
  brMatrix a, b, ex;
  b.Rotate(brVector(0, 0, 1), kPi / 2);
  b.Move(brVector(2, 0, 0));
  // Rotation and translation are halved separately. Averaging the entries instead would turn the x
  // axis into (0.5, 0.5, 0), of length 0.707.
  ex.Rotate(brVector(0, 0, 1), kPi / 4);
  ex.Move(brVector(1, 0, 0));
  EXPECT_TRUE(a.Interpolate(b, 0.5).IsSame(ex, 1e-14));
  EXPECT_TRUE(a.Interpolate(b, 0.0).IsSame(a, 1e-14));
  EXPECT_TRUE(a.Interpolate(b, 1.0).IsSame(b, 1e-14));
  // The zero row flattens space, so there is no rotation to interpolate towards and the call
  // throws.
  brMatrix flat = FromRows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}});
  EXPECT_THROW(a.Interpolate(flat, 0.5), brErrInvMatrix);
}

TEST_F(MatrixTest, PrjCoord) {
  brMatrix sphere;
  sphere.Prj_() = 2;
  // On the sphere v runs from 0 at the lower pole to 1 at the upper, and the radius 5 has no
  // effect. At a pole u is undefined and 0 is expected.
  EXPECT_VEC_NEAR(sphere.PrjCoord(brVector(0, 0, 5), 0), 0, 1, 0, 0);
  EXPECT_VEC_NEAR(sphere.PrjCoord(brVector(0, 0, -5), 0), 0, 0, 0, 0);
  EXPECT_VEC_NEAR(sphere.PrjCoord(brVector(1, 0, 0), 0), 0.5, 0.5, 0, 1e-15);
  // The seam belongs to u = 0.
  EXPECT_VEC_NEAR(sphere.PrjCoord(brVector(-1, 1e-12, 0), 0), 0, 0.5, 0, 1e-15);
  brMatrix cyl;
  cyl.Prj_() = 3;
  cyl.Move(brVector(0, 0, 1));
  // The point lies a quarter turn from +x, giving u = 0.5 + 0.25 = 0.75. The height is taken
  // relative to the moved matrix: 3 - 1 = 2.
  EXPECT_VEC_NEAR(cyl.PrjCoord(brVector(0, 1, 3), 0), 0.75, 2, 0, 1e-15);
  brMatrix plane;
  plane.Move(brVector(1, 1, 0));
  EXPECT_VEC_NEAR(plane.PrjCoord(brVector(3, 4, 5), 0), 2, 3, 0, 1e-15);
  // The last argument picks the direction: with 0 the move is undone, (3 - 1, 4 - 1), and with 1
  // it is applied, (3 + 1, 4 + 1).
  EXPECT_VEC_NEAR(plane.PrjCoord(brVector(3, 4, 5), 1), 4, 5, 0, 1e-15);
}

TEST_F(MatrixTest, EigenOfDiagonal) {
  brMatrix d = FromRows({{1, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}});
  brVector v1, v2, v3;
  double e1, e2, e3;
  d.Eigen(&v1, &v2, &v3, &e1, &e2, &e3);
  // Eigenvalues come in descending order, not in diagonal order, and each vector must follow its
  // value: 3 stands in the y row, so v1 is the y axis.
  EXPECT_EQ(e1, 3);
  EXPECT_EQ(e2, 2);
  EXPECT_EQ(e3, 1);
  EXPECT_VEC_NEAR(v1, 0, 1, 0, 0);
  EXPECT_VEC_NEAR(v2, 0, 0, 1, 0);
  EXPECT_VEC_NEAR(v3, 1, 0, 0, 0);
  // Each output is optional, so a call that asks for none must pass as well.
  d.Eigen(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Eigenpairs of a full symmetric matrix, from the closed-form roots of its characteristic
// cubic worked out separately; eigenvectors agree up to sign.
TEST_F(MatrixTest, EigenOfFullSymmetric) {
  brMatrix a = FromRows({{4, 1, 2, 0}, {1, 3, 0, 0}, {2, 0, 5, 0}, {0, 0, 0, 1}});
  brVector v[3];
  double e[3];
  a.Eigen(&v[0], &v[1], &v[2], &e[0], &e[1], &e[2]);
  double const ev[3] = {6.669079088282288, 3.4760236029181346, 1.8548973087995773};
  brVector const ex[3] = {brVector(0.6311789687764832, 0.17202653679290822, 0.7563200248659911),
                          brVector(0.3743619547830719, 0.7864356987513783, -0.4912962635115683),
                          brVector(-0.6793130619863369, 0.5932333119173846, 0.43198148275855314)};
  for (int i = 0; i < 3; i++) {
    EXPECT_NEAR(e[i], ev[i], 1e-9);
    // An eigenvector is fixed only up to sign, so it is flipped to the side of the expected one
    // before the comparison.
    brVector w = (v[i] * ex[i] < 0) ? -v[i] : v[i];
    EXPECT_VEC_NEAR(w, ex[i].X(), ex[i].Y(), ex[i].Z(), 1e-6);
  }
  // Entry (0, 1) is 2 but (1, 0) is 0. An asymmetric matrix is refused, even when only one vector
  // is asked for.
  brMatrix skew = FromRows({{1, 2, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
  try {
    skew.Eigen(&v[0], nullptr, nullptr, nullptr, nullptr, nullptr);
    FAIL() << "no throw";
  } catch (brErrInvMatrix &err) {
    // The line number carried by the error is compared too, so a change to it fails here even if
    // the error type stays the same.
    EXPECT_EQ(err.Line(), 833);
  }
}

}  // namespace
