// Value types, the class manager and number conversions.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "SgClassInfo.h"
#include "SgCol.h"
#include "SgImage.h"
#include "SgMatrix.h"
#include "SgPlane.h"
#include "SgString.h"
#include "core_test_util.h"

namespace {
// Checks number parsing, vectors, matrices, planes, images, strings and class records against
// results worked out by hand or by a second method. Values read from a token tree take the address
// of a cursor and move it past what they use, so those tests check both the value and where the
// cursor stops. Printed messages are captured around the call that emits them and compared as
// exact text.
constexpr float kPi = 3.14159265358979f;

// The default tolerance suits a few float operations; longer rotation chains pass 1e-4.
void ExpectVec(const SgVec3f& v, float x, float y, float z, float eps = 1e-5f)
{
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}
}

TEST(CoreNumbers, IntegerTextRules)
{
    // Decimal reading stops at the first non-digit, but "0xg1" still reaches its final 1. An
    // uppercase X is no hex prefix, so "0X10" stops after the zero. 4294967297 is 2^32 + 1 and
    // wraps to 1.
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"0x1F", 31}, {"-0x10", -16}, {"+12", 12}, {"12abc", 12}, {"0xg1", 1}, {"abc", 0},
                 {"-7", -7}, {"0X10", 0}, {"4294967297", 1}};
    for (const Case& c : cases)
        EXPECT_EQ(SgTextToInt(c.text), c.value) << c.text;
    EXPECT_EQ(SgTextToInt(nullptr), 0);
}

TEST(CoreNumbers, FloatsIgnoreTheProcessLocale)
{
    EXPECT_FLOAT_EQ(SgTextToFloat("1.5"), 1.5f);
    EXPECT_FLOAT_EQ(SgTextToFloat("-2e3"), -2000.0f);
    EXPECT_FLOAT_EQ(SgTextToFloat("abc"), 0.0f);
    // setlocale returns null when this locale is not installed, and the check is then skipped.
    // With it active the decimal separator is a comma, so a locale-dependent conversion would stop
    // at the point and give 1.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        EXPECT_FLOAT_EQ(SgTextToFloat("1.5"), 1.5f);
        // The numeric locale must be put back because later tests call strtod, which follows it.
        std::setlocale(LC_NUMERIC, "C");
    }
}

// Every text converts to the float that the full decimal conversion rounds to, bit for bit.
TEST(CoreNumbers, FloatsMatchTheFullConversion)
{
    auto expectSame = [](const char* text) {
        // The reference rounds twice, first to double and then to float, and the result must match
        // that rather than a direct rounding to float.
        float want = static_cast<float>(std::strtod(text, nullptr));
        float got = SgTextToFloat(text);
        // Comparing bytes tells -0 from 0, which == treats as equal.
        EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << text;
    };
    // The list aims at rounding edges: 16777217 is 2^24 + 1, which float cannot hold,
    // 9007199254740993 is 2^53 + 1, which double cannot hold, and the 39-digit number lies halfway
    // between the largest float and 2^128. Others have missing digits, hex, or trailing text.
    const char* texts[] = {"0.0100", "-0", "-0.0", "1.", ".5", "+.25", "-", ".", "", "123456789012345",
                           "1234567890123456", "0.1234567890123456789012", "0.00000000000000000000001",
                           "1e5", "0x10", "1.5x", "3.4028236e38", "340282356779733661637539395458142568448",
                           "16777217", "0.30000001192092896", "007.50", "9007199254740993", "1..2"};
    for (const char* t : texts)
        expectSame(t);
    char buf[64];
    for (int i = -2000; i <= 2000; ++i) {
        std::snprintf(buf, sizeof buf, "%.4f", i * 0.0137);
        expectSame(buf);
        std::snprintf(buf, sizeof buf, "%.9f", i * 1.000001e-3);
        expectSame(buf);
    }
}

TEST(CoreValues, VectorsReadFromTokensStopWhenTheCursorRunsOut)
{
    Tokens one("1");
    SgToken* c = one.head;
    // One token fills x; the missing components stay zero and the cursor ends as null.
    SgVec3f v(&c);
    ExpectVec(v, 1, 0, 0);
    EXPECT_EQ(c, nullptr);

    // A comma inside a value is white space.
    Tokens commas("1, 2, 3 4");
    c = commas.head;
    SgVec3f w(&c);
    // Three tokens are taken, leaving the cursor on the 4 for whatever value is read next.
    ExpectVec(w, 1, 2, 3);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->text, "4");

    Tokens rot("0 1 0 1.5");
    c = rot.head;
    SgRotation r(&c);
    ExpectVec(r.axis, 0, 1, 0);
    EXPECT_FLOAT_EQ(r.angle, 1.5f);

    Tokens col("0.5 0.25");
    c = col.head;
    SgCol k(&c);
    EXPECT_FLOAT_EQ(k.r, 0.5f);
    EXPECT_FLOAT_EQ(k.g, 0.25f);
    EXPECT_FLOAT_EQ(k.b, 0.0f);
}

TEST(CoreValues, NormalizeAndUnitTests)
{
    SgVec3f zero;
    // A zero vector has no direction, so Normalize reports 1.
    EXPECT_EQ(zero.Normalize(), 1);
    // The length is only 5e-7 and its square 2.5e-13, yet this must still normalize to (0.6, 0.8,
    // 0) instead of counting as zero.
    SgVec3f tiny(3e-7f, 4e-7f, 0);
    EXPECT_EQ(tiny.Normalize(), 0);
    ExpectVec(tiny, 0.6f, 0.8f, 0);
    EXPECT_EQ(SgVec3f(1, 0, 0).NotUnit(), 0);
    EXPECT_EQ(SgVec3f(1.1f, 0, 0).NotUnit(), 1);
    SgVec2f v2(3, 4);
    EXPECT_EQ(v2.Normalize(), 0);
    EXPECT_FLOAT_EQ(v2.x, 0.6f);
    // A difference of 0.0009 counts as equal and 0.002 does not, so the tolerance lies between
    // them.
    EXPECT_EQ(SgVec3f::Differs(SgVec3f(1, 2, 3), SgVec3f(1.0009f, 2, 3)), 0);
    EXPECT_EQ(SgVec3f::Differs(SgVec3f(1, 2, 3), SgVec3f(1.002f, 2, 3)), 1);
    ExpectVec(SgVec3f::Cross(SgVec3f(1, 0, 0), SgVec3f(0, 1, 0)), 0, 0, 1);
}

TEST(CoreValues, MatrixRotationsAreRightHanded)
{
    SgMatrix z;
    z.Rotate(0, 0, 1, kPi / 2);
    SgVec3f out;
    z.TransformPoint(out, SgVec3f(1, 0, 0), 0);
    ExpectVec(out, 0, 1, 0);

    SgMatrix x;
    x.Rotate(1, 0, 0, kPi / 2);
    x.TransformPoint(out, SgVec3f(0, 1, 0), 0);
    ExpectVec(out, 0, 0, 1);

    // Any axis: compare with Rodrigues' formula.
    SgVec3f axis(1, 2, 3);
    // The formula needs a unit axis. The rotation below receives the raw (1, 2, 3), so the library
    // has to normalize it itself for the results to agree.
    axis.Normalize();
    float a = 0.7f;
    SgMatrix m;
    m.Rotate(SgRotation(1, 2, 3, a));
    SgVec3f p(0.3f, -1, 2);
    m.TransformPoint(out, p, 0);
    SgVec3f k = SgVec3f::Cross(axis, p);
    float d = SgVec3f::Dot(axis, p);
    SgVec3f expect(p.x * std::cos(a) + k.x * std::sin(a) + axis.x * d * (1 - std::cos(a)),
                   p.y * std::cos(a) + k.y * std::sin(a) + axis.y * d * (1 - std::cos(a)),
                   p.z * std::cos(a) + k.z * std::sin(a) + axis.z * d * (1 - std::cos(a)));
    ExpectVec(out, expect.x, expect.y, expect.z, 1e-4f);
    SgVec3f back;
    m.InverseTransformPoint(back, out, 0);
    ExpectVec(back, p.x, p.y, p.z, 1e-4f);

    SgRotation r(0, 0, 1, kPi / 2);
    r.RotateVector(out, SgVec3f(1, 0, 0));
    ExpectVec(out, 0, 1, 0);
    r.InverseRotateVector(out, SgVec3f(0, 1, 0));
    ExpectVec(out, 1, 0, 0);
}

TEST(CoreValues, MatrixTranslateScaleInvert)
{
    SgMatrix m;
    m.Translate(1, 2, 3);
    // The step added last acts on the point first: (1, 0, 0) turns to (0, 1, 0), then moves by (1,
    // 2, 3) to (1, 3, 3).
    m.RotateZ(kPi / 2);
    SgVec3f out;
    m.TransformPoint(out, SgVec3f(1, 0, 0));
    ExpectVec(out, 1, 3, 3);
    SgVec3f back;
    m.InverseTransformPoint(back, out);
    ExpectVec(back, 1, 0, 0);
    ExpectVec(m.Translation(), 1, 2, 3);
    EXPECT_NEAR(m.Determinant(), 1.0f, 1e-5f);

    float cols[16];
    m.GetMatrix(cols);
    EXPECT_FLOAT_EQ(cols[12], 1.0f);   // column-major: translation in the last column
    EXPECT_FLOAT_EQ(cols[13], 2.0f);

    SgMatrix s;
    // Scaling y by zero flattens space, so no inverse exists and both inverse calls report 1.
    s.Scale(1, 0, 1);
    EXPECT_EQ(s.singular, 1);
    EXPECT_EQ(s.Invert(), 1);
    float inv[16];
    EXPECT_EQ(s.GetInverse(inv), 1);

    SgMatrix set;
    // Loading sixteen floats must also make the inverse usable: the earlier result (1, 3, 3) has
    // to map back to (1, 0, 0).
    set.SetMatrix(cols);
    SgVec3f again;
    set.InverseTransformPoint(again, out);
    ExpectVec(again, 1, 0, 0);
    float flat[16] = {};
    set.SetMatrix(flat);
    EXPECT_EQ(set.singular, 1);

    SgMatrix t;
    t.Translate(5, 0, 0);
    EXPECT_EQ(t.Invert(), 0);
    ExpectVec(t.Translation(), -5, 0, 0);
    // One singular factor makes the product singular.
    SgMatrix prod = SgMatrix::Multiply(t, s);
    EXPECT_EQ(prod.singular, 1);
}

TEST(CoreValues, MatrixGetRotation)
{
    SgMatrix id;
    SgVec3f axis;
    // Starting at 1 shows that the call really writes the zero. An identity matrix has no axis of
    // its own, so (0, 1, 0) is reported.
    float angle = 1;
    id.GetRotation(axis, angle);
    ExpectVec(axis, 0, 1, 0);
    EXPECT_EQ(angle, 0.0f);

    SgMatrix m;
    m.Rotate(0, 0, 1, 0.5f);
    SgRotation r;
    m.GetRotation(r);
    ExpectVec(r.axis, 0, 0, 1, 1e-4f);
    EXPECT_NEAR(r.angle, 0.5f, 1e-4f);
}

TEST(CoreValues, PlaneIntersect)
{
    SgPlane p(SgVec3f(0, 0, 5), SgVec3f(0, 0, 1));
    SgVec3f hit;
    // The direction need not be unit length: from z = 0 with step 2, the plane z = 5 is met at
    // parameter 2.5. A direction parallel to the plane returns 1.
    EXPECT_EQ(p.Intersect(hit, SgVec3f(1, 1, 0), SgVec3f(0, 0, 2)), 0);
    ExpectVec(hit, 1, 1, 5);
    EXPECT_EQ(p.Intersect(hit, SgVec3f(1, 1, 0), SgVec3f(1, 0, 0)), 1);
}

TEST(CoreValues, ConcavePolygons)
{
    SgVec3f square[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    EXPECT_EQ(IsConcave(4, square), 0);
    // The third corner (1, 0.5) turns the opposite way from its neighbours, which makes the
    // outline concave. Its first three points alone form a triangle, which cannot be concave.
    SgVec3f dart[] = {{0, 0, 0}, {2, 0, 0}, {1, 0.5f, 0}, {2, 2, 0}, {0, 2, 0}};
    EXPECT_EQ(IsConcave(5, dart), 1);
    EXPECT_EQ(IsConcave(3, dart), 0);
}

TEST(CoreValues, StringOwnsItsText)
{
    SgString a("abc");
    SgString b(a);
    // A copy holds its own buffer, so changing one string leaves the other intact.
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_STREQ(b.Get(), "abc");
    EXPECT_EQ(a.Set(nullptr), 0);
    EXPECT_EQ(a.Get(), nullptr);
    b = a;
    EXPECT_EQ(b.Get(), nullptr);
}

TEST(CoreImage, ReadAndWrite)
{
    Tokens t("2 1 2 0x1234 0x00FF next");
    SgToken* c = t.head;
    // The header gives width 2, height 1 and 2 bytes per pixel, so two number tokens follow. Each
    // is stored high byte first: 0x1234 becomes 0x12, 0x34.
    SgImage img(&c);
    ASSERT_EQ(img.ByteSize(), 4u);
    const unsigned char expect[] = {0x12, 0x34, 0x00, 0xFF};
    EXPECT_EQ(std::memcmp(img.Pixels(), expect, 4), 0);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->text, "next");

    StringStream out;
    img.Write(&out, 0);
    EXPECT_EQ(out.Text(), "2 1 2 \n0x1234 0x00FF ");
}

TEST(CoreImage, HeaderErrorsAndBounds)
{
    struct Case {
        const char* text;
        const char* message;
        std::size_t bytes;
    } cases[] = {
        {"", "SgImage::SgImage()\n  No statement.\n", 0},
        {"2 2", "SgImage::SgImate()\n  Error near line 1\n", 0},
        {"1 1 5 0x01020304", "SgImage::SgImage()\n  Illegal Unit Length 5. Assuming 4 bytes unit.\n", 4},
        {"2 2 1 1 2 3", "SgImage::SgImate()\n  Error near line 1\n", 0},
        // Sizes far beyond the tokens present never allocate.
        {"65536 65536 4 1", "SgImage::SgImate()\n  Error near line 1\n", 0},
        {"-1 2 1 1 2", "SgImage::SgImate()\n  Error near line 1\n", 0},
        {"0x7fffffff 0x7fffffff 4 1", "SgImage::SgImate()\n  Error near line 1\n", 0},
    };
    // A unit length of 5 falls back to 4 and still yields a pixel, whereas too few pixel tokens
    // leave the image empty. The size product needs care: 65536 * 65536 * 4 is 2^34, which wraps
    // to 0 in 32 bits.
    for (const Case& k : cases) {
        Tokens t(k.text);
        SgToken* c = t.head;
        testing::internal::CaptureStderr();
        SgImage img(&c);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), k.message) << k.text;
        EXPECT_EQ(img.ByteSize(), k.bytes) << k.text;
    }
}

TEST(CoreImage, EmptyHeaderIsTakenSoTheNextValueFollows)
{
    Tokens t("0 0 0 repeatS");
    SgToken* c = t.head;
    SgImage img(&c);
    EXPECT_EQ(img.ByteSize(), 0u);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->text, "repeatS");
}

TEST(CoreImage, SetRefusesInsaneSizesAndSwapsRedBlue)
{
    unsigned char px[] = {1, 2, 3, 4, 5, 6};
    SgImage img;
    EXPECT_EQ(img.Set(2, 1, 3, px), 0);
    // The refusal must come before any pixel is read, since the buffer holds six bytes. The
    // earlier 2 by 1 image stays in place.
    EXPECT_EQ(img.Set(0x40000000, 0x40000000, 4, px), 1);
    EXPECT_EQ(img.Width(), 2);
    unsigned char out[6];
    // With a destination the swapped pixels go there and the image keeps its own; without one, the
    // image itself changes.
    img.SwapRedBlue(out);
    const unsigned char swapped[] = {3, 2, 1, 6, 5, 4};
    EXPECT_EQ(std::memcmp(out, swapped, 6), 0);
    EXPECT_EQ(img.Pixels()[0], 1);
    img.SwapRedBlue();
    EXPECT_EQ(std::memcmp(img.Pixels(), swapped, 6), 0);
    SgImage copy(img);
    EXPECT_NE(copy.Pixels(), img.Pixels());
    EXPECT_EQ(std::memcmp(copy.Pixels(), swapped, 6), 0);
}

TEST(CoreClassInfo, KindOfAndRegistrationOnce)
{
    SgString s;
    int before = SgClassInfo::Count();
    SgString again;
    SgCol col;
    SgCol col2;
    // At most one new class may appear: the second SgString adds none, and SgCol may already have
    // been registered by an earlier test in the same process.
    EXPECT_LE(SgClassInfo::Count(), before + 1);
    EXPECT_EQ(SgClassInfo::IsKindOf(s.ClassInfo(), "SgString"), 1);
    // The result is the distance up the parent chain plus one: 1 for the class itself, 2 for its
    // parent, 0 when the name is not found.
    EXPECT_EQ(SgClassInfo::IsKindOf(s.ClassInfo(), "SgObject"), 2);
    EXPECT_EQ(SgClassInfo::IsKindOf(s.ClassInfo(), "SgNode"), 0);
    EXPECT_EQ(SgClassInfo::IsKindOf(nullptr, "SgObject"), 0);

    SgClassInfo orphan;
    orphan.name = "Orphan";
    testing::internal::CaptureStdout();
    orphan.SetParent(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Sg Class Manager :\n    NULL Parent Class Is Detected\n    In intializing class [Orphan]\n");
    EXPECT_EQ(orphan.parent, nullptr);
}

TEST(CoreClassInfo, Listings)
{
    SgClassInfo root, a, b, c;
    root.name = "Root";
    a.name = "A";
    b.name = "B";
    c.name = "C";
    a.SetParent(&root);
    b.SetParent(&root);
    c.SetParent(&a);
    EXPECT_EQ(SgClassInfo::IsKindOf(&c, "Root"), 3);
    testing::internal::CaptureStdout();
    // The listing goes depth first with children in the order they were attached, so C appears
    // under A before B.
    SgClassInfo::PrintHierarchy(&root, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Top Down Hierarchy[Root]\n  Root\n    A\n      C\n    B\n");
    testing::internal::CaptureStdout();
    SgClassInfo::PrintBackTrack(&c, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "BackTrack[C]\n  C\n    A\n      Root\n");
}
