/*
 * Pins down the kernel's value types with worked numbers: tolerance comparison, colours,
 * homogeneous positions, vectors, quaternions, points, printing, line ends and viewing geometry.
 * The tests build their own values and share only kPi and two helpers, one turning a thrown int
 * into a result and one turning a StrPtr into a std::string. Division by zero is part of the
 * contract and differs by type: positions and vectors throw 0, while points follow floating point.
 * One test changes the process-wide numeric locale and sets it to "C" before it ends.
 */
#include "kadColor.h"
#include "kadGeometry.h"
#include "kadMatrix44.h"
#include "kadPoint.h"
#include "kadPosition.h"
#include "kadQuaternion.h"
#include "kadValueText.h"
#include "kadVector3.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <numbers>
#include <string>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Answers the int that f throws, or -1 when f returns normally. The zero divisor tests expect 0,
// so -1 keeps "threw 0" apart from "did not throw". An exception of another type passes through to
// the test framework.
template <class F>
int Thrown(F f)
{
    try {
        f();
    } catch (int e) {
        return e;
    }
    return -1;
}

// Takes the length from StrLen rather than from a terminator, so a wrong stored length shows up in
// the comparison.
std::string Text(StrPtr const &s)
{
    return std::string(s.data(), s.StrLen());
}

// ---------------------------------------------------------------------------------------------
// Tolerance tests

TEST(ToleranceTest, DiffAndRateEqual)
{
    // At two digits a difference of 0.004 passes and one of 0.02 does not.
    EXPECT_TRUE(DiffEqual(1.0, 1.004, 2));
    EXPECT_FALSE(DiffEqual(1.0, 1.02, 2));
    EXPECT_TRUE(DiffEqual(1.0f, 1.004f, 2));
    // Here the difference is weighed against the size of the values: 4 in 1000 is 0.4 percent and
    // passes, 20 in 1000 is 2 percent and fails.
    EXPECT_TRUE(RateEqual(1000.0, 1004.0, 2));
    EXPECT_FALSE(RateEqual(1000.0, 1020.0, 2));
    // Against zero, even a tiny value is wholly different in relative terms. Two zeros must still
    // be equal, although their ratio would be 0/0.
    EXPECT_FALSE(RateEqual(0.0, 1e-9, 2));
    EXPECT_TRUE(RateEqual(0.0, 0.0, 2));
    EXPECT_TRUE(RateEqual(0.0f, -0.0f, 5));
    EXPECT_TRUE(RateEqual(-1000.0f, -1004.0f, 2));
}

TEST(kadTuple4Test, EqualIsAbsolute)
{
    // The values are 0.008 apart, which passes at two digits and fails at three. A relative test
    // would refuse both, as one value is nine times the other.
    kadTuple4 a(0.001f, 0, 0, 0), b(0.009f, 0, 0, 0);
    EXPECT_TRUE(a.Equal(b, 2));
    EXPECT_FALSE(a.Equal(b, 3));
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a == kadTuple4(0.001f, 0, 0, 0));
    kadTuple4 d;
    EXPECT_EQ(d[3], 0.0f);
}

// ---------------------------------------------------------------------------------------------
// kadColor

TEST(kadColorTest, SettersClampAndReport)
{
    // The constructor clamps as the setters do, 2 to 1 and -1 to 0, but only a setter can report
    // it: false means that some channel was out of range.
    kadColor c(2, -1, 0.5f, 1);
    EXPECT_EQ(c.GetR(), 1.0f);
    EXPECT_EQ(c.GetG(), 0.0f);
    EXPECT_EQ(c.GetB(), 0.5f);
    EXPECT_EQ(c.GetA(), 1.0f);
    EXPECT_FALSE(c.SetRGBA(2, -1, 0.5f, 1));
    EXPECT_TRUE(c.SetRGBA(0.2f, 0.4f, 0.6f, 1));
    EXPECT_FALSE(c.SetRGB(0.1f, 0.2f, 7)); // every setter still runs
    EXPECT_EQ(c.GetR(), 0.1f);
    EXPECT_EQ(c.GetB(), 1.0f);
    // The arguments come in the order of the name, blue first, so 0.3 lands in R. SetABGR below
    // starts with alpha in the same way.
    EXPECT_TRUE(c.SetBGR(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(c.GetR(), 0.3f);
    EXPECT_EQ(c.GetG(), 0.2f);
    EXPECT_EQ(c.GetB(), 0.1f);
    EXPECT_TRUE(c.SetABGR(0.5f, 0.1f, 0.2f, 0.3f));
    EXPECT_EQ(c.GetA(), 0.5f);
    EXPECT_EQ(c.GetR(), 0.3f);
    kadColor def;
    EXPECT_EQ(def.GetA(), 1.0f);
}

TEST(kadColorTest, AssignmentCopiesUnclamped)
{
    kadColor c;
    c[0] = 3.0f; // written directly
    kadColor assigned;
    // Assignment must keep the 3.0 that indexing stored past the clamping, while a copy brings it
    // down to 1. Replacing one with the other changes values.
    assigned = c;
    EXPECT_EQ(assigned.GetR(), 3.0f);
    kadColor copied(c); // copy construction goes through the setters
    EXPECT_EQ(copied.GetR(), 1.0f);
}

// ---------------------------------------------------------------------------------------------
// kadPosition

TEST(kadPositionTest, HomogeneousOperations)
{
    kadPosition p;
    // With W = 2 these coordinates stand for the point (1, 2, 3), which is what the conversion to
    // a vector gives.
    p.Set(2, 4, 6, 2);
    kadVector3 v = p;
    EXPECT_EQ(v, kadVector3(1, 2, 3));
    // The sum works on the divided point, (1, 2, 3) + (1, 0, 0) = (2, 2, 3), and comes back with W
    // = 1.
    kadPosition added = p + kadVector3(1, 0, 0);
    EXPECT_TRUE(added == kadPosition(2, 2, 3));
    EXPECT_EQ(added.W(), 1.0f);
    kadPosition halved(p);
    // Div works on the stored X, Y and Z, so 2 becomes 1 and 6 becomes 3. The scaling by 2 below
    // starts from the divided point instead and gives (2, 4, 6).
    halved.Div(2);
    EXPECT_EQ(halved.X(), 1.0f);
    EXPECT_EQ(halved.Z(), 3.0f);
    EXPECT_EQ(halved.W(), 2.0f); // W untouched
    kadPosition scaled = p * 2.0f;
    EXPECT_TRUE(scaled == kadPosition(2, 4, 6));
    kadPosition neg = -p;
    EXPECT_TRUE(neg == kadPosition(-1, -2, -3));
    // Direction runs from the object to the argument: (4 - 1, 5 - 1, 1 - 1) = (3, 4, 0), whose
    // length is the distance 5.
    EXPECT_EQ(kadPosition(1, 1, 1).Direction(kadPosition(4, 5, 1)), kadVector3(3, 4, 0));
    EXPECT_FLOAT_EQ(kadPosition(1, 1, 1).Distance(kadPosition(4, 5, 1)), 5.0f);
    kadPosition fromVector(kadVector3(1, 2, 3));
    EXPECT_EQ(fromVector.W(), 1.0f);
}

TEST(kadPositionTest, ZeroDivisorThrows)
{
    kadPosition p;
    // W = 0 marks a position that cannot be divided through, so both Optimize and the conversion
    // to a vector have to throw.
    p.Set(1, 2, 3, 0);
    EXPECT_EQ(Thrown([&] { p.Optimize(); }), 0);
    EXPECT_EQ(Thrown([&] { kadPosition(1, 2, 3).Div(0); }), 0);
    EXPECT_EQ(Thrown([&] { (void)static_cast<kadVector3>(p); }), 0);
}

TEST(kadPositionTest, EqualIsRelativeOnXYZ)
{
    // 0.5 in 1000 is a relative difference of 0.0005, within three digits, though the absolute
    // difference is far larger than that.
    kadPosition a(1000, 0, 0), b(1000.5f, 0, 0);
    EXPECT_TRUE(a.Equal(b, 3));
    b.W() = 5; // W is not compared
    EXPECT_TRUE(a.Equal(b, 3));
    // A negative digit count asks for exact equality, and then the changed W counts as well as X.
    EXPECT_FALSE(a.Equal(b, -1)); // exact, all four
    EXPECT_TRUE(a.Equal(a, -1));
}

// ---------------------------------------------------------------------------------------------
// kadVector3

TEST(kadVector3Test, Arithmetic)
{
    kadVector3 zero;
    // A zero vector has no direction; Normal leaves it as it is and does not throw, unlike Div(0)
    // below.
    zero.Normal();
    EXPECT_EQ(zero, kadVector3());
    EXPECT_EQ(Thrown([&] { zero.Div(0); }), 0);
    EXPECT_EQ(Thrown([&] { (void)(kadVector3(1, 1, 1) / 0.0f); }), 0);

    kadVector3 x(1, 0, 0), y(0, 1, 0);
    EXPECT_EQ(x.Cross(y), kadVector3(0, 0, 1));
    EXPECT_FLOAT_EQ(x.Angle(y), kPi / 2);
    // Opposite vectors put the cosine at -1, the very end of the range of acos.
    EXPECT_FLOAT_EQ(x.Angle(-x), kPi);
    EXPECT_FLOAT_EQ(kadVector3(3, 4, 0).Length(), 5.0f);
    EXPECT_FLOAT_EQ(kadVector3(3, 4, 0).LengthSquare(), 25.0f);
    EXPECT_FLOAT_EQ(kadVector3(1, 2, 3).Dot(kadVector3(4, 5, 6)), 32.0f);
    kadVector3 n(0, 0, 2);
    n.Normal();
    EXPECT_EQ(n, kadVector3(0, 0, 1));
    // (1, 1, 0) * 2 = (2, 2, 0), less (0, 1, 0) gives (2, 1, 0).
    EXPECT_EQ((x + y) * 2.0f - y, kadVector3(2, 1, 0));
    EXPECT_EQ(-x, kadVector3(-1, 0, 0));
    // Index 3 is readable on a vector and holds 0.
    EXPECT_EQ(x[3], 0.0f);
}

TEST(kadVector3Test, EqualIsRelative)
{
    EXPECT_TRUE(kadVector3(1000, 0, 0).Equal(kadVector3(1000.5f, 0, 0), 3));
    // Only 0.0001 apart, but that is about a tenth of the values, so three digits refuse it.
    EXPECT_FALSE(kadVector3(0.001f, 0, 0).Equal(kadVector3(0.0011f, 0, 0), 3));
    EXPECT_FALSE(kadVector3(0, 0, 0).Equal(kadVector3(0, 1e-20f, 0), 3));
    EXPECT_TRUE(kadVector3(1, 2, 3).Equal(kadVector3(1, 2, 3), -1));
    EXPECT_FALSE(kadVector3(1, 2, 3).Equal(kadVector3(1, 2, 3.0001f), -1));
}

// ---------------------------------------------------------------------------------------------
// kadQuaternion

TEST(kadQuaternionTest, AxisAngleRoundTrip)
{
    kadQuaternion q;
    // The axis is not of unit length and must be normalized first. Half of the angle is pi / 2, so
    // Q2 is its sine, 1, and Q3 its cosine, close to 0.
    q.SetAxisAngle(kadVector3(0, 0, 2), kPi);
    EXPECT_FLOAT_EQ(q.Q2(), 1.0f);
    EXPECT_NEAR(q.Q3(), 0.0f, 1e-7f);
    kadVector3 axis;
    float angle;
    q.GetAxisAngle(axis, angle);
    EXPECT_TRUE(axis.Equal(kadVector3(0, 0, 1), 5));
    EXPECT_FLOAT_EQ(angle, kPi);

    // The identity turns about no axis in particular; the answer is fixed as (1, 0, 0) with angle
    // 0.
    kadQuaternion id;
    id.GetAxisAngle(axis, angle);
    EXPECT_EQ(axis, kadVector3(1, 0, 0));
    EXPECT_EQ(angle, 0.0f);

    kadQuaternion r(kadVector3(1, 0, 0), 1.0f);
    // SetAngle keeps the axis and SetAxis keeps the angle, so each can be changed alone.
    r.SetAngle(0.5f);
    EXPECT_NEAR(r.GetAngle(), 0.5f, 1e-6f);
    EXPECT_TRUE(r.GetAxis().Equal(kadVector3(1, 0, 0), 5));
    r.SetAxis(kadVector3(0, 1, 0));
    EXPECT_NEAR(r.GetAngle(), 0.5f, 1e-6f);
    EXPECT_TRUE(r.GetAxis().Equal(kadVector3(0, 1, 0), 5));
}

TEST(kadQuaternionTest, ScalarJustAboveOneStillGivesAnAngle)
{
    // Rounding can leave the scalar slightly above 1, where acos gives NaN; the angle has to come
    // out as 0.
    kadQuaternion q(0, 0, 0, 1.0000001f);
    float angle = q.GetAngle();
    EXPECT_FALSE(std::isnan(angle));
    EXPECT_EQ(angle, 0.0f);
}

TEST(kadQuaternionTest, EqualityTreatsNegationAsSameRotation)
{
    // q and -q describe the same rotation, so operator== accepts both signs. The negative zeros
    // compare equal to zero.
    EXPECT_TRUE(kadQuaternion(0, 0, 0, 1) == kadQuaternion(-0.0f, -0.0f, -0.0f, -1));
    EXPECT_FALSE(kadQuaternion(1, 0, 0, 0) == kadQuaternion(0, 1, 0, 0));
    EXPECT_TRUE(kadQuaternion(0.5f, 0.5f, 0.5f, 0.5f).Equal(kadQuaternion(-0.5f, 0.5f, -0.5f, 0.5f), 3));
    EXPECT_FALSE(kadQuaternion(0.5f, 0.5f, 0.5f, 0.5f).Equal(kadQuaternion(0.4f, 0.5f, 0.5f, 0.5f), 3));
}

TEST(kadQuaternionTest, ProductComposesRotations)
{
    // Two quarter turns about different axes do not commute, so a swapped order in Product would
    // show. In the matrix product the right-hand factor acts first, hence b * a.
    kadQuaternion a(kadVector3(0, 0, 1), kPi / 2), b(kadVector3(1, 0, 0), kPi / 2);
    kadQuaternion p(a);
    p.Product(b); // b after a
    kadMatrix44 composed = kadMatrix44(b) * kadMatrix44(a);
    EXPECT_TRUE(kadMatrix44(p).Equal(composed, 5));

    // The length of (0, 0, 3, 4) is 5, which gives 3 / 5 and 4 / 5.
    kadQuaternion unnormal(0, 0, 3, 4);
    unnormal.Normal();
    EXPECT_FLOAT_EQ(unnormal.Q2(), 0.6f);
    EXPECT_FLOAT_EQ(unnormal.Q3(), 0.8f);
}

// ---------------------------------------------------------------------------------------------
// kadPoint

TEST(kadPointTest, Arithmetic)
{
    kadPoint p(1, 2);
    EXPECT_TRUE(p + kadPoint(1, 1) == kadPoint(2, 3));
    EXPECT_TRUE(p - kadPoint(1, 1) == kadPoint(0, 1));
    EXPECT_TRUE(p * 2.0f == kadPoint(2, 4));
    EXPECT_TRUE(p / 4.0f == kadPoint(0.25f, 0.5f));
    EXPECT_TRUE(-p == kadPoint(-1, -2));
    p /= 2.0f;
    EXPECT_TRUE(p == kadPoint(0.5f, 1));
    // Only X is checked: 1 / 0 is infinite, while Y is 0 / 0 and so not a number.
    kadPoint inf = kadPoint(1, 0).Div(0); // divides as floating point does
    EXPECT_TRUE(std::isinf(inf.X()));
    EXPECT_TRUE(p != kadPoint());
}

// ---------------------------------------------------------------------------------------------
// Printing and line ends

TEST(ValueTextTest, PrintingAppendsCLocaleNumbers)
{
    StrPtr s("t=");
    // Printing appends to what the string holds, here "t=", and puts the fourth element in
    // brackets of its own.
    PrintTuple4(s, kadTuple4(1, 2.5f, -3, 1));
    EXPECT_EQ(Text(s), "t=(1, 2.5, -3) [1]");
    StrPtr v;
    // Six significant digits are kept, so 123456789 prints as 1.23457e+08.
    PrintVector3(v, kadVector3(0.1f, 1e-7f, 123456789.0f));
    EXPECT_EQ(Text(v), "(0.1, 1e-07, 1.23457e+08)");
    StrPtr p;
    PrintTexCoord(p, kadPoint(0.5f, 1));
    EXPECT_EQ(Text(p), "0.5 1");

    // A locale with a decimal comma must not leak into the text.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        // Runs only where this locale is installed, as setlocale answers null otherwise. The
        // locale goes back to "C" before the check, so later tests do not inherit the comma.
        StrPtr d;
        PrintTexCoord(d, kadPoint(0.5f, 1));
        std::setlocale(LC_NUMERIC, "C");
        EXPECT_EQ(Text(d), "0.5 1");
    }
}

TEST(ValueTextTest, LineEndConversion)
{
    struct Case {
        StrPtr (*conv)(StrPtr const &);
        std::string in, out;
    };
    // The two mixed ConvToLF rows differ in which break comes first. After a leading CR LF each
    // break gives one LF; after a leading lone CR, the later CR LF gives two.
    Case const cases[] = {
        {ConvToLF, "a\r\nb", "a\nb"},
        {ConvToLF, "a\rb", "a\nb"},
        {ConvToLF, "a\nb", "a\nb"},
        {ConvToLF, "a\r\nb\rc\r", "a\nb\nc\n"}, // a lone CR in CR LF text keeps its neighbour
        {ConvToLF, "a\rb\r\nc", "a\nb\n\nc"},   // CR text: every CR becomes LF
        {ConvToCR, "a\r\nb", "a\rb"},
        {ConvToCR, "a\nb", "a\rb"},
        {ConvToCR, "a\r\nb\nc", "a\rb\rc"},
        {ConvToCR, "\nx", "\rx"},
        {ConvToCR, "abc", "abc"},
        {ConvToCRLF, "a\nb", "a\r\nb"},
        {ConvToCRLF, "a\r\nb", "a\r\nb"},
        {ConvToCRLF, "a\rb\r", "a\r\nb\r\n"},
        {ConvToCRLF, "plain", "plain"},
    };
    for (auto const &c : cases) {
        StrPtr in(c.in.c_str());
        StrPtr out = c.conv(in);
        EXPECT_EQ(Text(out), c.out) << "input " << c.in.size() << " bytes";
        EXPECT_EQ(out.StrLen(), c.out.size());
    }
}

// ---------------------------------------------------------------------------------------------
// Geometry

TEST(GeometryTest, WindowToWorld)
{
    kadMatrix44 id;
    // The pixel maps to -1..1 on both axes, with window Y counting downwards: 150 / 200 * 2 - 1 =
    // 0.5 and 1 - 25 / 100 * 2 = 0.5. The last argument is the world Z of the wanted point.
    kadVector3 p = WindowToWorld(id, 150, 25, 200, 100, 0.0f);
    EXPECT_EQ(p, kadVector3(0.5f, 0.5f, 0.0f));

    // Through a perspective projection: the unprojected point projects back onto the pixel.
    kadMatrix44 proj;
    // An assertion that ends the test, since the checks below mean nothing without a projection.
    ASSERT_TRUE(CreatePerspectiveMatrix(proj, 60, 1.5, 1, 100));
    kadMatrix44 view(kadVector3(0, 0, -10));
    kadMatrix44 m = proj * view;
    kadVector3 w = WindowToWorld(m, 40, 70, 300, 200, 2.0f);
    EXPECT_EQ(w.Z(), 2.0f);
    // The product is read without dividing by W, so it must come back already divided. 150 and 100
    // are half the window's width and height.
    kadPosition clip = m * kadPosition(w);
    EXPECT_NEAR((clip.X() + 1) * 150, 40.0, 1e-3);
    EXPECT_NEAR((1 - clip.Y()) * 100, 70.0, 1e-3);
}

TEST(GeometryTest, Trackball)
{
    // A drag that ends where it began is no rotation.
    kadQuaternion same = trackball(0.3f, 0.2f, 0.3f, 0.2f, 0.8f);
    EXPECT_TRUE(same.Equal(kadQuaternion(), 6));
    // A drag to the right turns about the positive Y axis.
    kadQuaternion right = trackball(0, 0, 0.5f, 0, 0.8f);
    kadVector3 axis = right.GetAxis();
    EXPECT_GT(axis.Y(), 0.0f);
    EXPECT_NEAR(axis.X(), 0.0f, 1e-6f);
    EXPECT_NEAR(axis.Z(), 0.0f, 1e-6f);
    EXPECT_GT(right.GetAngle(), 0.0f);
    kadQuaternion far = trackball(-3, 0, 3, 0, 0.8f); // both on the hyperbolic sheet
    EXPECT_FALSE(std::isnan(far.Q3()));
    // Even a ball of size zero must not produce NaN.
    kadQuaternion degenerate = trackball(0, 0, 0, 0, 0.0f);
    EXPECT_FALSE(std::isnan(degenerate.Q3()));
}

TEST(GeometryTest, TextureVectorFunctions)
{
    EXPECT_EQ(CulcCoefficients(kadVector3(1, 0, 0), kadVector3(0, 1, 0)), kadVector3(0, 0, 1));
    // With a unit b, a.b = 3 is taken off along b, so Z becomes 3 - 3 = 0.
    EXPECT_EQ(CulcCrossPoint(kadVector3(1, 2, 3), kadVector3(0, 0, 1)), kadVector3(1, 2, 0));
    // |b|^4 in all: with b = (0, 0, 2), a.b = 6, 6 * 2 / 16 = 0.75.
    EXPECT_EQ(CulcCrossPoint(kadVector3(1, 2, 3), kadVector3(0, 0, 2)), kadVector3(1, 2, 2.25f));
}

} // namespace
