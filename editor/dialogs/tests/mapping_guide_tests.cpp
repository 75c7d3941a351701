// The mapping guide's lines for each projection, recorded instead of drawn, against points worked
// out by hand.
#include "MappingGuide.h"
#include "kadPosition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct Stroke {
    std::string kind; // "line" or "loop"
    float r, g, b, width;
    std::vector<kadPosition> points;
};

class Recorder : public GuideCanvas {
public:
    std::vector<Stroke> strokes;
    float r = -1, g = -1, b = -1, a = -1, width = -1;
    void SetColor(float r_, float g_, float b_, float a_) override { r = r_, g = g_, b = b_, a = a_; }
    void SetLineWidth(float w) override { width = w; }
    void Line(kadPosition const &p, kadPosition const &q) override
    {
        strokes.push_back({"line", r, g, b, width, {p, q}});
    }
    void LineLoop(kadPosition const *p, unsigned n) override
    {
        strokes.push_back({"loop", r, g, b, width, std::vector<kadPosition>(p, p + n)});
    }
    size_t count(std::string const &kind) const
    {
        size_t n = 0;
        for (Stroke const &s : strokes)
            n += s.kind == kind;
        return n;
    }
    bool finite() const
    {
        for (Stroke const &s : strokes)
            for (kadPosition const &p : s.points)
                if (!std::isfinite(p.X()) || !std::isfinite(p.Y()) || !std::isfinite(p.Z()))
                    return false;
        return true;
    }
};

MappingParameters mapping(int type, float const p[3], float const s[3], unsigned u1, unsigned u2, unsigned v1,
                          unsigned v2)
{
    MappingParameters m;
    m.mappingType = type;
    for (int i = 0; i < 3; ++i) {
        m.position[i] = p[i];
        m.size[i] = s[i];
    }
    m.U1 = u1, m.U2 = u2, m.V1 = v1, m.V2 = v2;
    return m;
}

void expectPoint(kadPosition const &p, float x, float y, float z, char const *what)
{
    EXPECT_NEAR(p.X(), x, 1e-5) << what;
    EXPECT_NEAR(p.Y(), y, 1e-5) << what;
    EXPECT_NEAR(p.Z(), z, 1e-5) << what;
}

bool isRed(Stroke const &s)
{
    return s.r == 1 && s.g == 0 && s.b == 0 && s.width == 2;
}
bool isYellow(Stroke const &s)
{
    return s.r == 1 && s.g == 1 && s.b == 0 && s.width == 1;
}

} // namespace

TEST(MappingGuide, PlaneGuidesDrawTheRangeInRedThenTheOutlineInYellow)
{
    // Centre (1, 2, 3), sides (2, 4, 8); range U 25..75, V 0..50.
    float const p[3] = {1, 2, 3}, s[3] = {2, 4, 8};
    struct Case {
        int type;
        float range[4][3];
        float outline[4][3];
    } const cases[] = {
        // X: (Px, yT - V of Sy, zF - U of Sz) with yT = 4, zF = 7.
        {1, {{1, 4, 5}, {1, 4, 1}, {1, 2, 1}, {1, 2, 5}}, {{1, 4, 7}, {1, 4, -1}, {1, 0, -1}, {1, 0, 7}}},
        // Y: (xL + U of Sx, Py, zB + V of Sz) with xL = 0, zB = -1.
        {2, {{0.5f, 2, -1}, {1.5f, 2, -1}, {1.5f, 2, 3}, {0.5f, 2, 3}}, {{0, 2, -1}, {2, 2, -1}, {2, 2, 7}, {0, 2, 7}}},
        // Z: (xL + U of Sx, yT - V of Sy, Pz).
        {3, {{0.5f, 4, 3}, {1.5f, 4, 3}, {1.5f, 2, 3}, {0.5f, 2, 3}}, {{0, 4, 3}, {2, 4, 3}, {2, 0, 3}, {0, 0, 3}}},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.type);
        Recorder rec;
        DrawGuide(rec, mapping(c.type, p, s, 25, 75, 0, 50));
        ASSERT_EQ(rec.strokes.size(), 2u);
        ASSERT_TRUE(isRed(rec.strokes[0]));
        ASSERT_TRUE(isYellow(rec.strokes[1]));
        for (int i = 0; i < 4; ++i) {
            expectPoint(rec.strokes[0].points[i], c.range[i][0], c.range[i][1], c.range[i][2], "range");
            expectPoint(rec.strokes[1].points[i], c.outline[i][0], c.outline[i][1], c.outline[i][2], "outline");
        }
        // Drawing ends in white at width 1.
        EXPECT_EQ(rec.r + rec.g + rec.b + rec.a, 4.0f);
        EXPECT_EQ(rec.width, 1.0f);
    }
}

TEST(MappingGuide, CubeHasARangeOnEveryFaceAndTheBoxAround)
{
    float const p[3] = {0, 0, 0}, s[3] = {2, 2, 2};
    Recorder rec;
    DrawGuide(rec, mapping(4, p, s, 0, 50, 0, 100));
    ASSERT_EQ(rec.count("loop"), 8u);
    ASSERT_EQ(rec.count("line"), 4u);
    // +X face first: (xR, yT - V of Sy, zF - U of Sz).
    expectPoint(rec.strokes[0].points[1], 1, 1, 0, "+X (U2, V1)");
    // -Z face last of the six: (xR - U of Sx, yT - V of Sy, zB).
    expectPoint(rec.strokes[5].points[2], 0, -1, -1, "-Z (U2, V2)");
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(isRed(rec.strokes[i]));
    for (size_t i = 6; i < rec.strokes.size(); ++i)
        EXPECT_TRUE(isYellow(rec.strokes[i]));
    expectPoint(rec.strokes[11].points[1], -1, -1, 1, "last vertical edge, lower end");
}

TEST(MappingGuide, SphereWithTheWholeRangeIsAllRed)
{
    float const p[3] = {0, 0, 0}, s[3] = {2, 4, 2};
    Recorder rec;
    DrawGuide(rec, mapping(5, p, s, 0, 100, 0, 100));
    // Two arcs of 361 points and two meridians of 181 points, as segments; three loops of 37.
    EXPECT_EQ(rec.count("line"), 2u * 360 + 2u * 180);
    EXPECT_EQ(rec.count("loop"), 3u);
    for (Stroke const &st : rec.strokes)
        EXPECT_TRUE(isRed(st));
    // The arcs shrink to the poles: the first lies on latitude 90, the top.
    expectPoint(rec.strokes[0].points[0], 0, 2, 0, "first arc");
    expectPoint(rec.strokes[360].points[0], 0, -2, 0, "second arc");
    // The meridians start at the -Y pole, cross the equator at longitude 270 (+Z) and end at +Y.
    Stroke const &start = rec.strokes[720];
    expectPoint(start.points[0], 0, -2, 0, "meridian start");
    expectPoint(rec.strokes[720 + 90].points[0], 0, 0, 1, "meridian at the equator");
    expectPoint(rec.strokes[720 + 179].points[1], 0, 2, 0, "meridian end");
    EXPECT_EQ(rec.strokes.back().points.size(), 37u);
}

TEST(MappingGuide, CylinderHalfRangeSpansHalfATurnFromLongitude270)
{
    float const p[3] = {0, 0, 0}, s[3] = {2, 2, 4};
    Recorder rec;
    DrawGuide(rec, mapping(6, p, s, 0, 50, 0, 100));
    // Sides at both ends, two rows of 180 segments, five outline edges, two loops.
    EXPECT_EQ(rec.count("line"), 2u + 2u * 180 + 5u);
    EXPECT_EQ(rec.count("loop"), 2u);
    // The first side at longitude 270: (Px + Sx cos L / 2, y, Pz - Sz sin L / 2) = (0, y, 2).
    expectPoint(rec.strokes[0].points[0], 0, 1, 2, "first side, top");
    expectPoint(rec.strokes[0].points[1], 0, -1, 2, "first side, bottom");
    // The far side half a turn on, at longitude 90.
    expectPoint(rec.strokes[1].points[0], 0, 1, -2, "last side, top");
    EXPECT_TRUE(isRed(rec.strokes[0]));
    // A partial range: the outline is yellow.
    EXPECT_TRUE(isYellow(rec.strokes.back()));
}

TEST(MappingGuide, OutOfRangeValuesAndZeroSizesStayInsideThePointArrays)
{
    float const p[3] = {0, 0, 0}, flat[3] = {0, 2, 2}, s[3] = {2, 2, 2};
    struct Case {
        const char *what;
        float const *size;
        unsigned u1, u2, v1, v2, startU;
    } const cases[] = {
        {"ranges past 100", s, 0, 4000000000u, 7, 100000, 555},
        {"end below its start", s, 80, 20, 90, 10, 0},
        {"zero width", flat, 0, 100, 0, 100, 0},
    };
    for (int type : {5, 6})
        for (Case const &c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", type " << type);
            MappingParameters m = mapping(type, p, c.size, c.u1, c.u2, c.v1, c.v2);
            m.startU = c.startU;
            Recorder rec;
            DrawGuide(rec, m);
            EXPECT_TRUE(rec.finite());
            // No arc or row longer than a full turn, no meridian longer than a half turn.
            EXPECT_LE(rec.count("line"), 2u * 360 + 2u * 180 + 5u);
        }
    // An end below its start draws no arc: only the meridians, which are empty as well.
    Recorder rec;
    DrawGuide(rec, mapping(5, p, s, 80, 20, 90, 10));
    EXPECT_EQ(rec.count("line"), 0u);
}

TEST(MappingGuide, NoneAndUnknownTypesDrawNothing)
{
    float const p[3] = {0, 0, 0}, s[3] = {2, 2, 2};
    for (int type : {0, 7, -1}) {
        Recorder rec;
        DrawGuide(rec, mapping(type, p, s, 0, 100, 0, 100));
        EXPECT_TRUE(rec.strokes.empty());
        EXPECT_EQ(rec.width, -1.0f);
    }
    Recorder rec;
    kadPosition const one[1] = {kadPosition(1, 2, 3)};
    DrawPolyline(rec, one, 1);
    DrawPolyline(rec, one, 0);
    EXPECT_TRUE(rec.strokes.empty());
}
