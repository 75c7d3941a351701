// Texture coordinates generated on known faces.
#include <gtest/gtest.h>

#include "TexCoordGen.h"
#include "kadPoint.h"
#include "kadVector3.h"
#include "kaxPolygon.h"
#include "kaxShape.h"

namespace {

constexpr float kTop = 1.0f - 1e-6f; // 1 pulled just below 1

// A square of side 2 centred on the origin in the plane given by `plane` (0 x = 0, 1 y = 0,
// 2 z = 0), corners counter-clockwise; material 0.
kaxShape Square(int plane, float offset = 0.0f)
{
    kaxShape s;
    float const c[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (auto const &q : c) {
        if (plane == 0)
            s.Positions().Append(kadPosition(offset, q[1], q[0]));
        else if (plane == 1)
            s.Positions().Append(kadPosition(q[0], offset, q[1]));
        else
            s.Positions().Append(kadPosition(q[0], q[1], offset));
    }
    s.Materials().Append(kaxMaterial());
    for (unsigned i = 0; i < 4; ++i)
        s.Vertices().Append(kaxVertex(i));
    auto *quad = new kaxQuad(0, 1, 2, 3);
    quad->SetMaterialID(0);
    s.DrawObjects().Append(quad);
    return s;
}

MappingParameters Mapping(int type)
{
    MappingParameters m;
    m.mappingType = type;
    return m; // centred on the origin, sides 2, full range
}

// The (u, v) of corner i of draw object k.
kadPoint UV(kaxShape const &s, unsigned k, unsigned i)
{
    unsigned const v = s.DrawObjects()[k]->GetVertexIDAt(i);
    unsigned const t = s.Vertices()[v].GetTexCoordID();
    EXPECT_NE(t, kaxVertex::kNone);
    return t == kaxVertex::kNone ? kadPoint(-9, -9) : s.TexCoords()[t];
}

void ExpectUV(kaxShape const &s, unsigned k, float const (*expected)[2], unsigned n)
{
    for (unsigned i = 0; i < n; ++i) {
        kadPoint p = UV(s, k, i);
        EXPECT_FLOAT_EQ(p.X(), expected[i][0]) << "corner " << i;
        EXPECT_FLOAT_EQ(p.Y(), expected[i][1]) << "corner " << i;
    }
}

TEST(TexCoordGen, PlaneProjectionsOnASquare)
{
    // The projection box equals the square: the texture covers it exactly, its top edge at the
    // square's top (v pulled just below 1) and its left edge at u = 0.
    struct Case {
        int plane, type;
        float uv[4][2];
    } const cases[] = {
        // Z: u grows with x, v with y.
        {2, 3, {{0, 0}, {kTop, 0}, {kTop, kTop}, {0, kTop}}},
        // X: u falls with z (looking along -X), v grows with y; corners are (z, y).
        {0, 1, {{kTop, 0}, {0, 0}, {0, kTop}, {kTop, kTop}}},
        // Y: u grows with x, v falls with z; corners are (x, z).
        {1, 2, {{0, kTop}, {kTop, kTop}, {kTop, 0}, {0, 0}}},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.type);
        kaxShape s = Square(c.plane);
        GenerateTexCoords(Mapping(c.type), 0, &s);
        ExpectUV(s, 0, c.uv, 4);
    }
}

TEST(TexCoordGen, RangeCoversPartOfTheBox)
{
    kaxShape s = Square(2);
    MappingParameters m = Mapping(3);
    m.U1 = 25;
    m.U2 = 75; // texture from x = -0.5 to 0.5
    m.V1 = 0;
    m.V2 = 50; // from the top y = 1 down to y = 0
    GenerateTexCoords(m, 0, &s);
    float const uv[4][2] = {{-0.5f, -1}, {1.5f - 1e-6f, -1}, {1.5f - 1e-6f, kTop}, {-0.5f, kTop}};
    ExpectUV(s, 0, uv, 4);
}

TEST(TexCoordGen, TurnAndMirroring)
{
    float const s = 0.25f, t = 0.125f;
    struct Case {
        int rotation;
        bool lr, tb;
        float u, v;
    } const cases[] = {
        {0, false, false, s, 1 - t},   {0, true, false, 1 - s, 1 - t},  {0, false, true, s, t},
        {90, false, false, t, s},      {90, true, true, 1 - t, 1 - s},  {180, false, false, 1 - s, t},
        {180, true, true, s, 1 - t},   {270, false, false, 1 - t, 1 - s}, {270, true, true, t, s},
    };
    for (Case const &c : cases) {
        MappingParameters m;
        m.rotation = c.rotation;
        m.flipLR = c.lr;
        m.flipTB = c.tb;
        float u, v;
        AdjustTexCoord(m, s, t, u, v);
        EXPECT_FLOAT_EQ(u, c.u) << c.rotation << c.lr << c.tb;
        EXPECT_FLOAT_EQ(v, c.v) << c.rotation << c.lr << c.tb;
    }
    MappingParameters m;
    float u, v;
    AdjustTexCoord(m, 0, 0, u, v); // top-left edge of the range
    EXPECT_EQ(u, 0.0f);
    EXPECT_EQ(v, 1.0f - 1e-6f);
    AdjustTexCoord(m, 1.5f, -0.5f, u, v); // pulled back once only
    EXPECT_EQ(u, 1.5f - 1e-6f);
}

TEST(TexCoordGen, CubePicksTheFaceTheCentroidPointsTo)
{
    float const a[] = {1, 2, 3}, b[] = {1, 1, 1}, c[] = {3, 0, 0};
    EXPECT_EQ(IndexOfSmallest(a, 3), 0u);
    EXPECT_EQ(IndexOfSmallest(b, 3), 2u); // ties go to the later index
    EXPECT_EQ(IndexOfSmallest(c, 3), 2u);

    // A square at x = 1 faces +X and maps as the X projection; at x = -1 it faces -X with u
    // running the other way; at the origin (every angle 0) the -Z face is taken: u falls with x.
    struct Case {
        int plane;
        float offset;
        float uv[4][2];
    } const cases[] = {
        {0, 1, {{kTop, 0}, {0, 0}, {0, kTop}, {kTop, kTop}}},
        {0, -1, {{0, 0}, {kTop, 0}, {kTop, kTop}, {0, kTop}}},
        {2, 0, {{kTop, 0}, {0, 0}, {0, kTop}, {kTop, kTop}}},
        {2, 1, {{0, 0}, {kTop, 0}, {kTop, kTop}, {0, kTop}}}, // +Z as the Z projection
    };
    for (Case const &k : cases) {
        SCOPED_TRACE(testing::Message() << k.plane << " " << k.offset);
        kaxShape s = Square(k.plane, k.offset);
        GenerateTexCoords(Mapping(4), 0, &s);
        ExpectUV(s, 0, k.uv, 4);
    }
}

TEST(TexCoordGen, SphereAndCylinderAroundTheYAxis)
{
    MappingParameters m = Mapping(5);
    float s, t;
    kadVector3 const front(0, 0, 1), side(1, 0, 0), top(0, 1, 0), bottom(0, -1, 0);
    MapSphere(m, side, &side, 1, s, t); // a quarter turn from +Z, on the equator
    EXPECT_FLOAT_EQ(s, 0.25f);
    EXPECT_FLOAT_EQ(t, 0.5f);
    MapSphere(m, bottom, &bottom, 1, s, t);
    EXPECT_FLOAT_EQ(t, 1.0f);
    m.startU = 25; // the turn begins at +X
    MapSphere(m, side, &side, 1, s, t);
    EXPECT_FLOAT_EQ(s, 0.0f + 0.0f);

    // The seam: a corner straight ahead (turn 0) belongs to the side of its polygon.
    m = Mapping(5);
    kadVector3 const before[3] = {front, kadVector3(1, 0, 1), kadVector3(1, 1, 1)};   // past +X side
    kadVector3 const after[3] = {front, kadVector3(-1, 0, 1), kadVector3(-1, 1, 1)};  // past the half turn
    MapSphere(m, front, before, 3, s, t);
    EXPECT_EQ(s, 0.0f);
    MapSphere(m, front, after, 3, s, t);
    EXPECT_EQ(s, 1.0f);
    m.U2 = 99; // no seam rule for the sphere below a full turn
    MapSphere(m, front, after, 3, s, t);
    EXPECT_EQ(s, 0.0f);
    // A corner on the axis takes the turn of its polygon's centre.
    m = Mapping(5);
    kadVector3 const cap[3] = {top, kadVector3(1, 1, 0), kadVector3(1, 1, 0)};
    MapSphere(m, top, cap, 3, s, t);
    EXPECT_FLOAT_EQ(s, 0.25f);
    EXPECT_FLOAT_EQ(t, 0.0f);

    m = Mapping(6);
    m.U2 = 99; // the cylinder's seam rule holds whatever the range
    MapCylinder(m, front, after, 3, s, t);
    EXPECT_EQ(s, 1.0f);
    EXPECT_FLOAT_EQ(t, 0.5f); // y = 0 is halfway down a box of height 2
    MapCylinder(m, side, &side, 1, s, t);
    EXPECT_FLOAT_EQ(s, 90.0f / 356.0f); // 99 percent of a turn is 356 whole degrees
}

TEST(TexCoordGen, SharedCornersAreSplitAndOtherMaterialsKept)
{
    // Two triangles of material 0 share an edge; a third of material 1 keeps its old vertices.
    kaxShape s;
    for (auto const &p : {kadPosition(-1, -1, 0), kadPosition(1, -1, 0), kadPosition(1, 1, 0), kadPosition(-1, 1, 0)})
        s.Positions().Append(p);
    s.Materials().Append(kaxMaterial());
    s.Materials().Append(kaxMaterial());
    s.TexCoords().Append(kadPoint(0.5f, 0.5f));
    for (unsigned i = 0; i < 4; ++i)
        s.Vertices().Append(kaxVertex(i, kaxVertex::kNone, 0));
    auto *t1 = new kaxTriangle(0, 1, 2);
    auto *t2 = new kaxTriangle(0, 2, 3);
    auto *t3 = new kaxTriangle(1, 2, 3);
    t1->SetMaterialID(0);
    t2->SetMaterialID(0);
    t3->SetMaterialID(1);
    s.DrawObjects().Append(t1);
    s.DrawObjects().Append(t2);
    s.DrawObjects().Append(t3);

    GenerateTexCoords(Mapping(3), 0, &s);
    // Six corners of the two triangles, plus the three the other triangle still uses.
    EXPECT_EQ(s.Vertices().GetLength(), 9u);
    EXPECT_NE(t1->GetVertexIDAt(0), t2->GetVertexIDAt(0));
    for (unsigned k = 0; k < 2; ++k)
        for (unsigned i = 0; i < 3; ++i)
            EXPECT_EQ(s.Vertices()[s.DrawObjects()[k]->GetVertexIDAt(i)].GetMaterialID(), kaxVertex::kNone);
    float const uv[3][2] = {{0, 0}, {kTop, kTop}, {0, kTop}};
    ExpectUV(s, 1, uv, 3);
    for (unsigned i = 0; i < 3; ++i) {
        kadPoint p = UV(s, 2, i);
        EXPECT_EQ(p.X(), 0.5f);
        EXPECT_EQ(p.Y(), 0.5f);
    }
    EXPECT_EQ(s.TexCoords().GetLength(), 7u); // six new ones and the one still used
}

TEST(TexCoordGen, NothingForTypeZeroOrAnotherMaterialOrNoShape)
{
    for (int type : {0, 3}) {
        kaxShape s = Square(2);
        s.TexCoords().Append(kadPoint(0.5f, 0.5f));
        for (unsigned i = 0; i < 4; ++i)
            s.Vertices()[i].SetTexCoordID(0);
        GenerateTexCoords(Mapping(type), type == 0 ? 0 : 7, &s);
        EXPECT_EQ(s.Vertices().GetLength(), 4u);
        EXPECT_EQ(s.TexCoords().GetLength(), 1u);
        EXPECT_EQ(s.DrawObjects()[0]->GetVertexIDAt(3), 3u);
    }
    GenerateTexCoords(Mapping(3), 0, nullptr);
}

TEST(TexCoordGen, CornerWithoutPositionGetsNoCoordinateAndCountsAsOrigin)
{
    // Corners at x = 1 and one without a position: the centroid is (2/3, 0, 0) with the missing
    // corner as the origin, so the cube takes the +X face for the others.
    kaxShape s;
    s.Positions().Append(kadPosition(1, -1, -1));
    s.Positions().Append(kadPosition(1, 1, 1));
    s.Materials().Append(kaxMaterial());
    s.Vertices().Append(kaxVertex(0));
    s.Vertices().Append(kaxVertex(1));
    s.Vertices().Append(kaxVertex(kaxVertex::kNone, 0));
    s.Normals().Append(kadVector3(1, 0, 0));
    auto *t = new kaxTriangle(0, 1, 2);
    t->SetMaterialID(0);
    s.DrawObjects().Append(t);
    GenerateTexCoords(Mapping(4), 0, &s);
    kaxVertex const &missing = s.Vertices()[t->GetVertexIDAt(2)];
    EXPECT_EQ(missing.GetTexCoordID(), kaxVertex::kNone);
    EXPECT_EQ(missing.GetNormalID(), 0u);
    float const uv[2][2] = {{kTop, 0}, {0, kTop}};
    ExpectUV(s, 0, uv, 2);
}

} // namespace
