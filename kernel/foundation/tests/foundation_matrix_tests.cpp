/*
 * Checks kadMatrix44 and the projection builders by arithmetic alone. Expected values are either
 * worked out by hand or reached by a second route through the same class, such as a rotation built
 * from an axis against one built from a quaternion. Comparisons are exact where the inputs give
 * exact floats; elsewhere they use EXPECT_NEAR or Equal, whose second argument is stricter the
 * larger it is. Each test builds its own matrices, so the cases share no state and run in any
 * order.
 */
#include "kadMatrix44.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

TEST(kadMatrix44Test, StorageIsColumnMajor)
{
    kadMatrix44 id;
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned j = 0; j < 4; ++j)
            EXPECT_EQ(id(i, j), i == j ? 1.0f : 0.0f);
    // Element takes row, then column, and the storage index is column * 4 + row, so (0, 3) lands
    // at 3 * 4 + 0 = 12.
    id.Element(0, 3) = 7;
    EXPECT_EQ(id.data()[12], 7.0f);

    // The sixteen scalars are given row by row although storage runs by column: 2 is element (0,
    // 1) at index 4, and 5 is element (1, 0) at index 1.
    kadMatrix44 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    EXPECT_EQ(m.data()[4], 2.0f);
    EXPECT_EQ(m.data()[1], 5.0f);
    // The pointer constructor reads storage order, so feeding data() back must not transpose.
    kadMatrix44 fromData(m.data());
    EXPECT_TRUE(fromData == m);
    EXPECT_TRUE(m.GetTranspose().data()[1] == 2.0f);
    EXPECT_TRUE(kadMatrix44(2.0f)(3, 3) == 2.0f);
    kadMatrix44 z;
    z.SetZero();
    EXPECT_TRUE(z == kadMatrix44(0.0f));
}

TEST(kadMatrix44Test, RotationTranslationAndProducts)
{
    kadMatrix44 r;
    r.SetRotation(kadVector3(0, 0, 1), kPi / 2);
    kadVector3 v(1, 0, 0);
    r.Rotate(v);
    // The float nearest pi/2 has a cosine of about -4e-8, not 0. The second alternative accepts
    // that residue in x.
    EXPECT_TRUE(v.Equal(kadVector3(0, 1, 0), 6) || (std::fabs(v.X()) < 1e-6f && v.Y() == 1.0f));

    // Transform applies the translation to a vector, while Rotate and operator* treat it as a
    // direction and leave the translation out. A kadPosition is a point, so operator* does move
    // it.
    kadMatrix44 t(kadVector3(5, 0, 0));
    kadVector3 a(1, 0, 0), b(1, 0, 0);
    t.Transform(a);
    t.Rotate(b);
    EXPECT_EQ(a, kadVector3(6, 0, 0));
    EXPECT_EQ(b, kadVector3(1, 0, 0));
    EXPECT_EQ(t * kadVector3(1, 0, 0), kadVector3(1, 0, 0));
    kadPosition p(1, 0, 0);
    EXPECT_TRUE(t * p == kadPosition(6, 0, 0));
    kadPosition q(1, 2, 3);
    t.Rotate(q);
    EXPECT_TRUE(q == kadPosition(1, 2, 3));

    // Mul is this x m, MulLeft is m x this.
    kadMatrix44 rt = r * t; // translate first, then rotate
    // The origin goes to (5, 0, 0) and then turns to (0, 5, 0). The opposite order would leave it
    // at (5, 0, 0).
    kadVector3 x(0, 0, 0);
    rt.Transform(x);
    EXPECT_NEAR(x.X(), 0.0f, 1e-6f);
    EXPECT_NEAR(x.Y(), 5.0f, 1e-6f);
    kadMatrix44 left(t);
    left.MulLeft(r);
    EXPECT_TRUE(left == rt);

    kadMatrix44 zeroW;
    zeroW.SetZero();
    // Starts at -1 because the value expected from the throw is 0; a missing exception would
    // otherwise pass.
    int thrown = -1;
    try {
        (void)(zeroW * kadPosition(1, 2, 3));
    } catch (int e) {
        thrown = e;
    }
    EXPECT_EQ(thrown, 0);
}

TEST(kadMatrix44Test, AxisAndQuaternionRotationsAgree)
{
    // The axis has length sqrt(14), so the two routes agree only if both handle an axis that is
    // not unit length alike.
    kadVector3 axis(1, 2, 3);
    kadMatrix44 fromAxis(axis, 0.7f);
    kadMatrix44 fromQuat(kadQuaternion(axis, 0.7f));
    EXPECT_TRUE(fromAxis.Equal(fromQuat, 6));
    EXPECT_EQ(fromAxis.GetVector(), kadVector3());
    kadMatrix44 placed(kadQuaternion(axis, 0.7f), kadVector3(1, 2, 3));
    EXPECT_EQ(placed.GetVector(), kadVector3(1, 2, 3));
    EXPECT_TRUE(placed.GetRotation().Equal(fromQuat, 6));
    EXPECT_TRUE(placed.GetTranslation() == kadMatrix44(kadVector3(1, 2, 3)));
    kadMatrix44 both(axis, 0.7f, kadVector3(4, 5, 6));
    EXPECT_TRUE(both.GetRotation().Equal(fromAxis, 6));
}

TEST(kadMatrix44Test, GetQuatRecoversTheRotation)
{
    // Angles that exercise every branch: positive trace and each dominant diagonal element.
    struct Case {
        kadVector3 axis;
        float angle;
    };
    // The trace is 1 + 2 cos(angle): 3 at angle 0, but about -0.98 at 3.0, where the axis decides
    // which diagonal element is largest. Angles stop at pi because a larger one could come back as
    // the negated quaternion, which is the same rotation.
    Case const cases[] = {
        {kadVector3(0, 0, 1), 0.0f},   {kadVector3(1, 1, 0), 0.5f}, {kadVector3(1, 0, 0), 3.0f},
        {kadVector3(0, 1, 0), 3.0f},   {kadVector3(0, 0, 1), 3.0f}, {kadVector3(1, -2, 0.5f), 2.5f},
        {kadVector3(0.3f, 0.1f, -1), kPi},
    };
    for (auto const &c : cases) {
        kadQuaternion q(c.axis, c.angle);
        kadMatrix44 m;
        m.SetRotation(q);
        kadQuaternion back = m.GetQuat();
        EXPECT_TRUE(back.Equal(q, 5)) << c.angle;
        // A unit quaternion whatever the branch.
        float norm = back.Q0() * back.Q0() + back.Q1() * back.Q1() + back.Q2() * back.Q2() + back.Q3() * back.Q3();
        EXPECT_NEAR(norm, 1.0f, 1e-6f);
        // The recovered quaternion builds the same matrix.
        EXPECT_TRUE(kadMatrix44(back).Equal(m, 5));
    }
}

TEST(kadMatrix44Test, InvertAndDeterminant)
{
    // A singular matrix has no inverse; Invert leaves it as it was.
    kadMatrix44 zero(0.0f);
    zero.Invert();
    EXPECT_TRUE(zero == kadMatrix44(0.0f));
    EXPECT_EQ(zero.Det(), 0.0f);

    kadMatrix44 m(kadVector3(1, 2, 3), 0.4f, kadVector3(4, -5, 6));
    // Doubles all sixteen elements. Putting (3, 3) back to 1 leaves an affine matrix with scale 2,
    // whose inverse cannot be had by merely transposing the rotation.
    m.Mul(kadMatrix44(2.0f));
    m(3, 3) = 1.0f;
    EXPECT_NEAR(kadMatrix44(2.0f).Det(), 16.0f, 1e-6f);
    kadMatrix44 inv = m.GetInvert();
    EXPECT_TRUE((m * inv).Equal(kadMatrix44(), 5));
    EXPECT_TRUE((inv * m).Equal(kadMatrix44(), 5));
    // Powers of two keep the results exact: 1 * 2 * 4 * 8 = 64, and the inverse of 4 is 0.25.
    kadMatrix44 diag(1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8);
    EXPECT_EQ(diag.Det(), 64.0f);
    EXPECT_EQ(diag.GetInvert()(2, 2), 0.25f);
}

TEST(kadMatrix44Test, PlacementOperations)
{
    kadMatrix44 m(kadVector3(0, 0, 1), kPi / 2);
    // The rotation has to survive SetTranslation, since the local move below depends on it.
    m.SetTranslation(kadVector3(1, 0, 0));
    kadMatrix44 local(m);
    local.LocalTranslate(kadVector3(1, 0, 0)); // along the matrix's own x, which is global y
    EXPECT_TRUE(local.GetVector().Equal(kadVector3(1, 1, 0), 5) ||
                (std::fabs(local.GetVector().X() - 1) < 1e-6f && std::fabs(local.GetVector().Y() - 1) < 1e-6f));
    kadMatrix44 global(m);
    global.GlobalTranslate(kadVector3(1, 0, 0));
    EXPECT_EQ(global.GetVector(), kadVector3(2, 0, 0));

    kadMatrix44 orbit;
    orbit.SetTranslation(kadVector3(2, 0, 0));
    // About the pivot (1, 0, 0) the offset is (1, 0, 0); half a turn makes it (-1, 0, 0), which
    // puts the matrix at the origin.
    orbit.GlobalOrbit(kadVector3(1, 0, 0), kadVector3(0, 0, 1), kPi);
    EXPECT_NEAR(orbit.GetVector().X(), 0.0f, 1e-6f);
    EXPECT_NEAR(orbit.GetVector().Y(), 0.0f, 1e-6f);

    kadMatrix44 lr, gr;
    lr.SetTranslation(kadVector3(1, 0, 0));
    gr = lr;
    lr.LocalRotate(kadVector3(0, 0, 1), kPi / 2);
    gr.GlobalRotate(kadQuaternion(kadVector3(0, 0, 1), kPi / 2));
    EXPECT_EQ(lr.GetVector(), kadVector3(1, 0, 0)); // rotation in place
    EXPECT_NEAR(gr.GetVector().Y(), 1.0f, 1e-6f);   // rotated about the origin
    EXPECT_TRUE(lr.GetRotation().Equal(gr.GetRotation(), 6));
}

TEST(kadMatrix44Test, ArithmeticAndComparison)
{
    kadMatrix44 a(2.0f), b(1.0f);
    EXPECT_TRUE(a - b == b);
    EXPECT_TRUE(b + b == a);
    EXPECT_TRUE(b * 2.0f == a);
    EXPECT_TRUE(a / 2.0f == b);
    a /= 2.0f;
    EXPECT_TRUE(a == b);
    // An offset of 0.004 passes at 2 digits and fails at 3, which pins the tolerance from both
    // sides.
    a(0, 1) = 0.004f;
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a.Equal(b, 2));
    EXPECT_FALSE(a.Equal(b, 3));
}

TEST(ProjectionTest, BuildersFollowTheOpenGLDefinitions)
{
    // The 3s on the diagonal make any write by a refused request visible in the final comparison.
    kadMatrix44 m(3.0f);
    EXPECT_FALSE(CreateOrthoMatrix(m, 1, 1, 0, 1, 0, 1));
    EXPECT_FALSE(CreateOrthoMatrix(m, 0, 1, 2, 2, 0, 1));
    EXPECT_FALSE(CreateFrustumMatrix(m, 0, 1, 0, 1, 5, 5));
    EXPECT_FALSE(CreatePerspectiveMatrix(m, 60, 1, 2, 2));
    // NaN compares unequal even to itself, so a check for equal planes alone would let it through.
    double const nan = std::nan("");
    EXPECT_FALSE(CreateOrthoMatrix(m, nan, 1, 0, 1, 0, 1));
    EXPECT_FALSE(CreateFrustumMatrix(m, 0, 1, 0, 1, 1, nan));
    EXPECT_FALSE(CreatePerspectiveMatrix(m, nan, 1, 1, 2));
    EXPECT_TRUE(m == kadMatrix44(3.0f)); // untouched

    // By hand: 2 / (2 - -2) = 0.5, 2 / (1 - -1) = 1, -2 / (3 - 1) = -1 and -(3 + 1) / (3 - 1) =
    // -2.
    ASSERT_TRUE(CreateOrthoMatrix(m, -2, 2, -1, 1, 1, 3));
    EXPECT_FLOAT_EQ(m(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(m(1, 1), 1.0f);
    EXPECT_FLOAT_EQ(m(2, 2), -1.0f);
    EXPECT_FLOAT_EQ(m(2, 3), -2.0f);
    EXPECT_FLOAT_EQ(m(3, 3), 1.0f);

    // Half of 90 degrees has tangent 1, so at near plane 1 the top is 1 and aspect 2 makes the
    // right edge 2, the same volume as the frustum below.
    ASSERT_TRUE(CreatePerspectiveMatrix(m, 90, 2, 1, 100));
    kadMatrix44 f;
    ASSERT_TRUE(CreateFrustumMatrix(f, -2, 2, -1, 1, 1, 100));
    EXPECT_TRUE(m.Equal(f, 6));
    EXPECT_FLOAT_EQ(m(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(m(1, 1), 1.0f);
    EXPECT_FLOAT_EQ(m(3, 2), -1.0f);
    EXPECT_FLOAT_EQ(m(3, 3), 0.0f);
    // This element is -2 * far * near / (far - near), here -2 * 100 * 1 / 99.
    EXPECT_FLOAT_EQ(m(2, 3), static_cast<float>(-200.0 / 99.0));
}

} // namespace
