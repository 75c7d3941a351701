// Shapes and their parts: faces, vertices, bounds, copies, the shape utilities, data reduction
// and the primitive builders.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <memory>
#include <set>

#include "kaxPolygon.h"
#include "kaxShape.h"
#include "kaxShapeInfo.h"
#include "kaxShapeUtil.h"
#include "kaxString.h"

namespace {

// Each point gets its own position and one vertex naming it, so vertex id i and point i are the
// same number in the tests below. Append returns the index of the new entry, which becomes the
// vertex's position id. The shape has no normals, materials, faces or computed bounds until a test
// adds them.
kaxShape Flat(std::initializer_list<std::array<float, 3>> points)
{
    kaxShape s;
    for (auto const &p : points) {
        unsigned i = s.Positions().Append(kadPosition(p[0], p[1], p[2]));
        s.Vertices().Append(kaxVertex(i));
    }
    return s;
}

// The tolerance is absolute and applies to each component, which suits the unit and zero vectors
// compared here. A NaN component makes the comparison false.
bool Near(kadVector3 const &v, float x, float y, float z)
{
    return std::fabs(v.X() - x) < 1e-5f && std::fabs(v.Y() - y) < 1e-5f && std::fabs(v.Z() - z) < 1e-5f;
}

TEST(ShapeParts, NewPartsAndTheirCopies)
{
    kaxTriangle t;
    kaxQuad q;
    kaxVertex v;
    // A new part names no vertex and no normal, yet its material is 0 and not kNone, so it refers
    // to the first material from the start.
    EXPECT_EQ(t.GetVertexIDAt(2), kaxDrawObject::kNone);
    EXPECT_EQ(q.GetNumVertex(), 4u);
    EXPECT_EQ(t.GetMaterialID(), 0u);
    EXPECT_EQ(t.GetNormalID(), kaxPolygon::kNone);
    EXPECT_EQ(v.GetTexCoordID(), kaxVertex::kNone);
    kaxDrawObject base;
    EXPECT_EQ(base.GetMaterialID(), 0u);
    base.SetMaterialID(4);
    kaxDrawObject copy(base);
    EXPECT_EQ(copy.GetMaterialID(), 4u);
    EXPECT_EQ(copy.GetNumVertex(), 0u);
    kaxTriangle u(4, 5, 6);
    u.SetNormalID(2);
    // Copy hands over a new object through the base type, so the caller must delete it. The cast
    // then proves that the copy is still a triangle and not just its base part.
    std::unique_ptr<kaxObject> c(u.Copy());
    auto *uc = dynamic_cast<kaxTriangle *>(c.get());
    ASSERT_NE(uc, nullptr);
    EXPECT_EQ(uc->GetVertexIDAt(1), 5u);
    EXPECT_EQ(uc->GetNormalID(), 2u);
    EXPECT_STREQ(u.Print().data(), "Vertex0 : 4\nVertex1 : 5\nVertex2 : 6\n");
    EXPECT_STREQ(u.GetClassName().data(), "kaxTriangle");
    EXPECT_TRUE(u.IsSub(q) == false);
    // Vertices equal only vertices.
    kaxVertex a(1, 2, 3, 4), b(1, 2, 3, 4);
    kaxString other(StrPtr("x"));
    EXPECT_TRUE(a == b);
    // The cast makes the comparison run against the general object type, where the other operand
    // may be of a different class. That has to give false rather than compare unrelated data.
    EXPECT_FALSE(a == static_cast<kaxObject const &>(other));
    EXPECT_TRUE(a != static_cast<kaxObject const &>(other));
}

TEST(ShapeParts, FaceNormalsAndReversal)
{
    kaxShape s = Flat({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    kaxTriangle t(0, 1, 3);
    // The corners are (0,0), (1,0) and (0,1), so the turn is counter-clockwise seen from +z and
    // the normal is (0, 0, 1).
    EXPECT_TRUE(Near(t.CulculateNormal(s), 0, 0, 1));
    // Reversal keeps the first vertex and swaps the rest: 0,1,3 becomes 0,3,1. For the quad below,
    // 0,1,2,3 becomes 0,3,2,1.
    t.ReverseVertices();
    EXPECT_EQ(t.GetVertexIDAt(1), 3u);
    EXPECT_TRUE(Near(t.CulculateNormal(s), 0, 0, -1));
    kaxQuad q(0, 1, 2, 3);
    EXPECT_TRUE(Near(q.CulculateNormal(s), 0, 0, 1));
    q.ReverseVertices();
    EXPECT_EQ(q.GetVertexIDAt(1), 3u);
    EXPECT_EQ(q.GetVertexIDAt(3), 1u);
    // Three coinciding points span no area. The normal has to come back as zero, not as the NaN
    // that dividing by a zero length would give.
    kaxShape same = Flat({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
    EXPECT_TRUE(Near(kaxTriangle(0, 1, 2).CulculateNormal(same), 0, 0, 0));
    // Vertex 7 does not exist in a shape of three, and the lookup reports it by throwing an int.
    EXPECT_THROW(kaxTriangle(0, 1, 7).CulculateNormal(same), int);
}

TEST(Shape, BoundsCopyAndClear)
{
    kaxShape empty;
    empty.CulcBoundingShape();
    EXPECT_EQ(empty.GetRadius(), 0.0f);
    EXPECT_EQ(empty.GetMaxPos(), kadPosition(0, 0, 0));

    // Every coordinate is negative on purpose: a maximum that started from the origin would stay
    // at 0 instead of reaching (-1, -2, -2).
    kaxShape s = Flat({{-3, -2, -5}, {-1, -4, -2}});
    s.CulcBoundingShape();
    EXPECT_EQ(s.GetMaxPos(), kadPosition(-1, -2, -2));
    EXPECT_EQ(s.GetMinPos(), kadPosition(-3, -4, -5));
    // The first point gives 9 + 4 + 25 = 38 and the second 1 + 16 + 4 = 21, so 38 wins. Half the
    // box diagonal squared would be only 4.25.
    EXPECT_FLOAT_EQ(s.GetRadiusSQR(), 38.0f); // farthest from the origin, not the half diagonal
    kaxShapeInfo info(s);
    EXPECT_EQ(info.PositionNum(), 2u);
    EXPECT_FLOAT_EQ(info.R2Orb(), 38.0f);
    kaxShapeInfo none;
    EXPECT_EQ(none.ObjectNum(), 0u);
    EXPECT_FALSE(none.CullFace());

    // The shape takes ownership of the appended face. Copying must therefore clone faces: if the
    // inner copy shared this pointer, its destruction would leave the read after the block on
    // freed memory.
    s.DrawObjects().Append(new kaxTriangle(0, 1, 0));
    s.SetDefaultMaterial(3);
    s.SetCullFace(false);
    {
        kaxShape copy(s);
        EXPECT_EQ(copy.DrawObjects().GetLength(), 1u);
        EXPECT_NE(copy.DrawObjects()[0], s.DrawObjects()[0]);
    }
    EXPECT_EQ(s.DrawObjects()[0]->GetVertexIDAt(1), 1u);
    // Clear empties the tables but leaves the settings and the last computed bounds alone, so the
    // radius still says 38 although no point is left.
    s.Clear();
    EXPECT_EQ(s.Positions().GetLength(), 0u);
    EXPECT_EQ(s.DrawObjects().GetLength(), 0u);
    EXPECT_EQ(s.GetDefaultMaterial(), 3u);
    EXPECT_FALSE(s.GetCullFace());
    EXPECT_FLOAT_EQ(s.GetRadiusSQR(), 38.0f);
}

// Kept drawings know a shape by its address and revision: a shape made where another was freed,
// or edited as often, must never show a revision any shape has shown before.
TEST(Shape, NoTwoShapesShowTheSameRevision)
{
    std::set<unsigned long long> seen;
    for (int i = 0; i < 50; ++i) {
        auto shape = std::make_unique<kaxShape>();
        // insert(...).second is false when the number was already in the set. The shape of a round
        // is freed at its end, so the next one may well get the same address; only the revision
        // can then tell them apart.
        EXPECT_TRUE(seen.insert(shape->GetRevision()).second) << "made, round " << i;
        shape->Positions().Append(kadPosition(float(i), 0, 0));
        EXPECT_TRUE(seen.insert(shape->GetRevision()).second) << "edited, round " << i;
        kaxShape copy(*shape);
        EXPECT_TRUE(seen.insert(copy.GetRevision()).second) << "copied, round " << i;
        // Assignment must give a fresh revision even though the contents of the copy do not change
        // here.
        copy = *shape;
        EXPECT_TRUE(seen.insert(copy.GetRevision()).second) << "assigned, round " << i;
    }
}

TEST(Shape, ReverseTwiceRestores)
{
    std::unique_ptr<kaxShape> cube(CreateCube());
    kaxShape before(*cube);
    cube->ReverseVertices();
    // Reversing a shape turns its stored normals as well as its face order; otherwise the two
    // would contradict each other. Negation is exact, so the second reversal can be compared
    // without a tolerance.
    EXPECT_EQ(cube->Normals()[0], kadVector3(-1, 0, 0));
    cube->ReverseVertices();
    for (unsigned i = 0; i < 6; ++i) {
        EXPECT_EQ(cube->Normals()[i], before.Normals()[i]);
        for (unsigned k = 0; k < 4; ++k)
            EXPECT_EQ(cube->DrawObjects()[i]->GetVertexIDAt(k), before.DrawObjects()[i]->GetVertexIDAt(k));
    }
}

TEST(ShapeUtil, RoundingAndTurning)
{
    kaxShape s = Flat({{1.2346f, -1.0004f, 2.99999f}, {1.0005f, 0.12355f, -0.0015f}});
    // Values go to three decimals, so 1.2346 becomes 1.235 and -0.0015 becomes -0.002, away from
    // zero. 1.0005f ends up at 1.0 because the nearest float is about 1.00049996, just below the
    // half.
    RoundoffPosition(&s);
    EXPECT_FLOAT_EQ(s.Positions()[0].X(), 1.235f);
    EXPECT_FLOAT_EQ(s.Positions()[0].Y(), -1.0f);
    EXPECT_FLOAT_EQ(s.Positions()[0].Z(), 3.0f);
    EXPECT_FLOAT_EQ(s.Positions()[1].X(), 1.0f);
    EXPECT_FLOAT_EQ(s.Positions()[1].Y(), 0.124f);
    EXPECT_FLOAT_EQ(s.Positions()[1].Z(), -0.002f);
    kaxShape t = Flat({{1, 2, 3}});
    t.Normals().Append(kadVector3(4, 5, 6));
    // One turn moves the axes round by one place: the new x is the old y, y is the old z and z is
    // the old x. Three turns therefore bring back the start, for positions and normals alike.
    SideTurn(&t);
    EXPECT_EQ(t.Positions()[0], kadPosition(2, 3, 1));
    SideTurn(&t);
    SideTurn(&t);
    EXPECT_EQ(t.Positions()[0], kadPosition(1, 2, 3));
    EXPECT_EQ(t.Normals()[0], kadVector3(4, 5, 6));
    // A null shape is accepted, and the call just returns.
    RoundoffPosition(nullptr);
}

TEST(ShapeUtil, NormalsOfTheCube)
{
    std::unique_ptr<kaxShape> cube(CreateCube());
    cube->Vertices().Append(kaxVertex(0)); // used by no face
    CulcVertexNormal(cube.get());
    float const k = 1.0f / std::sqrt(3.0f);
    // Three faces with normals along +x, +y and +z meet at this corner; their sum (1, 1, 1) scaled
    // to length one gives k in each component. The reference points into the normal table, so it
    // must not be used after the table changes.
    kadVector3 const &n0 = cube->Normals()[cube->Vertices()[0].GetNormalID()];
    EXPECT_TRUE(Near(n0, k, k, k));
    EXPECT_TRUE(Near(cube->Normals()[cube->Vertices()[8].GetNormalID()], 0, 0, 0));
    // The six face normals stay and one normal per vertex is added behind them. The vertex without
    // a face also gets an entry, the zero vector checked above.
    EXPECT_EQ(cube->Normals().GetLength(), 6u + 9u);
    // Emptying the table alone would leave faces naming normals that are gone, so their ids go
    // back to kNone too.
    RemoveAllNormal(cube.get());
    EXPECT_EQ(cube->Normals().GetLength(), 0u);
    EXPECT_EQ(dynamic_cast<kaxPolygon *>(cube->DrawObjects()[0])->GetNormalID(), kaxPolygon::kNone);
    // Only face 2 gets a normal, computed anew and stored as entry 0 of the emptied table. Face 99
    // of six is ignored and adds nothing.
    ValidPolygonNormal(cube.get(), 2);
    EXPECT_TRUE(Near(cube->Normals()[0], 1, 0, 0));
    ValidPolygonNormal(cube.get(), 99);
    EXPECT_EQ(cube->Normals().GetLength(), 1u);
    // With kNone in place of a face index, no single face is picked out, and face 2 loses the
    // normal it was given above.
    InvalidPolygonNormal(cube.get(), kaxShape::kNone);
    EXPECT_EQ(dynamic_cast<kaxPolygon *>(cube->DrawObjects()[2])->GetNormalID(), kaxPolygon::kNone);
}

TEST(ShapeUtil, SmoothingAndMerging)
{
    // Triangles 0,1,2 and 2,1,3 share the edge 1-2 and run along it in opposite directions, as
    // neighbours of equal orientation do. The fourth point lies off the plane, so the two face
    // normals really differ.
    kaxShape s = Flat({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}});
    auto *a = new kaxTriangle(0, 1, 2);
    auto *b = new kaxTriangle(2, 1, 3);
    a->SetNormalID(0);
    b->SetNormalID(0);
    b->SetMaterialID(5);
    s.Normals().Append(kadVector3(0, 0, 1));
    s.DrawObjects().Append(a);
    s.DrawObjects().Append(b);
    kaxShape boundary(s);
    SmoothLine(&boundary, 0, 1); // one face only: it loses its face normal, nothing else changes
    EXPECT_EQ(dynamic_cast<kaxPolygon *>(boundary.DrawObjects()[0])->GetNormalID(), kaxPolygon::kNone);
    EXPECT_EQ(boundary.Normals().GetLength(), 1u);
    kaxShape smooth(s);
    // Both triangles use this edge, so one normal is added as entry 1 and vertex 1 refers to it.
    // SmoothPoint then adds entry 2 for vertex 0.
    SmoothLine(&smooth, 1, 2);
    EXPECT_EQ(smooth.Normals().GetLength(), 2u);
    EXPECT_EQ(smooth.Vertices()[1].GetNormalID(), 1u);
    SmoothPoint(&smooth, 0);
    EXPECT_EQ(smooth.Vertices()[0].GetNormalID(), 2u);

    MergeTriangle(&s, 1, 2);
    ASSERT_EQ(s.DrawObjects().GetLength(), 1u);
    auto *q = dynamic_cast<kaxQuad *>(s.DrawObjects()[0]);
    ASSERT_NE(q, nullptr);
    // The shared edge disappears and the outline 0→1→3→2→0 remains, listed from vertex 1. The
    // order keeps the orientation of both triangles. The material is that of the second triangle,
    // 5, not the 0 of the first.
    unsigned const expected[4] = {1, 3, 2, 0};
    for (unsigned k = 0; k < 4; ++k)
        EXPECT_EQ(q->GetVertexIDAt(k), expected[k]);
    EXPECT_EQ(q->GetMaterialID(), 5u);
    MergeTriangle(&s, 1, 2); // a quad takes part: nothing happens
    EXPECT_EQ(s.DrawObjects().GetLength(), 1u);
}

TEST(ShapeUtil, CompactionByFirstUse)
{
    // The x of each point equals its index, so the original position can be recognised after
    // renumbering.
    kaxShape s = Flat({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0}});
    s.DrawObjects().Append(new kaxQuad(5, 2, 5, 7));
    for (unsigned i = 0; i < 4; ++i)
        s.Materials().Append(kaxMaterial(kadColor(i / 4.0f, 0, 0, 1)));
    s.SetDefaultMaterial(3);
    s.DrawObjects()[0]->SetMaterialID(3);
    s.DrawObjects().Append(new kaxTriangle(5, 2, 7));
    s.DrawObjects()[1]->SetMaterialID(1);
    // New numbers follow first use by the faces: 5 becomes 0, 2 becomes 1 and 7 becomes 2. The
    // quad 5,2,5,7 thus reads 0,1,0,2, the repeated vertex sharing one entry.
    DeleteDisusedVertex(&s);
    ASSERT_EQ(s.Vertices().GetLength(), 3u);
    EXPECT_EQ(s.Vertices()[2].GetPositionID(), 7u);
    EXPECT_EQ(s.DrawObjects()[0]->GetVertexIDAt(2), 0u);
    EXPECT_EQ(s.DrawObjects()[0]->GetVertexIDAt(3), 2u);
    // Material 3 is used first and becomes 0, taking its red of 0.75 along; material 1 keeps its
    // number. The default material has to be renumbered together with the faces.
    DeleteDisusedMaterial(&s);
    ASSERT_EQ(s.Materials().GetLength(), 2u);
    EXPECT_FLOAT_EQ(s.Materials()[0].GetColor().GetR(), 0.75f);
    EXPECT_EQ(s.GetDefaultMaterial(), 0u);
    EXPECT_EQ(s.DrawObjects()[1]->GetMaterialID(), 1u);
    DeleteDisusedPosition(&s);
    EXPECT_EQ(s.Positions().GetLength(), 3u);
    // The test never calls CulcBoundingShape itself, yet the maximum must match the remaining
    // point at x = 7.
    EXPECT_EQ(s.GetMaxPos().X(), 7.0f);
    // Face 1 goes; index 9 names no face and is skipped.
    unsigned faces[] = {1, 9};
    RemoveShapeFaces(&s, faces, 2);
    EXPECT_EQ(s.DrawObjects().GetLength(), 1u);
}

TEST(DataReduction, MergesExactlyEqualEntries)
{
    kaxShape s = Flat({{1, 0, 0}, {0, 0, 0}, {1, 0, 0}});
    s.DrawObjects().Append(new kaxTriangle(0, 1, 2));
    // The merged table comes out sorted, so (0, 0, 0) moves to the front and both copies of (1, 0,
    // 0) become entry 1. The vertices are renumbered to 1, 0, 1.
    PositionReduction(&s);
    ASSERT_EQ(s.Positions().GetLength(), 2u);
    EXPECT_EQ(s.Positions()[0], kadPosition(0, 0, 0));
    EXPECT_EQ(s.Vertices()[0].GetPositionID(), 1u);
    EXPECT_EQ(s.Vertices()[1].GetPositionID(), 0u);
    EXPECT_EQ(s.Vertices()[2].GetPositionID(), 1u);
    // Vertices 0 and 2 became equal: they merge, and the face names the merged vertex twice.
    VertexReduction(&s);
    EXPECT_EQ(s.Vertices().GetLength(), 2u);
    EXPECT_EQ(s.DrawObjects()[0]->GetVertexIDAt(0), s.DrawObjects()[0]->GetVertexIDAt(2));

    kaxShape m;
    m.Materials().Append(kaxMaterial(kadColor(1, 0, 0, 1), kadColor(0, 0, 0, 1), kadColor(0, 0, 0, 1), 0, 1));
    m.Materials().Append(kaxMaterial(kadColor(1, 0, 0, 1), kadColor(0, 0, 0, 1), kadColor(0, 0, 0, 1), 0, 2));
    // kNone is no index, so the renumbering must pass it through and not look it up.
    m.SetDefaultMaterial(kaxShape::kNone);
    MaterialReduction(&m);
    EXPECT_EQ(m.Materials().GetLength(), 2u); // they differ in their texture
    EXPECT_EQ(m.GetDefaultMaterial(), kaxShape::kNone);

    kaxShape n;
    n.Normals().Append(kadVector3(0.5f, 0, 0));
    // The second value is the very next float after 0.5. Merging needs exact equality, so even
    // this smallest difference keeps two entries.
    n.Normals().Append(kadVector3(std::nextafter(0.5f, 1.0f), 0, 0));
    NormalReduction(&n);
    EXPECT_EQ(n.Normals().GetLength(), 2u);
    kaxShape one = Flat({{1, 1, 1}});
    DataReduction(&one);
    EXPECT_EQ(one.Positions().GetLength(), 1u);
    DataReduction(nullptr);
}

TEST(Builders, SizesOfTheReadyMadeShapes)
{
    // The shapes are created while the table is filled and are owned by nobody until the loop
    // wraps them. For n sides the cylinder and prism rows follow 2n + 2 positions, n + 2 normals
    // and 3n faces; the cone row follows n + 2, 2n + 2 and 2n. An odd orb count gives the same
    // sizes as the even one below it, and a count of 1 those of 0.
    struct Case {
        kaxShape *shape;
        unsigned positions, normals, faces, materials;
    } const cases[] = {
        {CreateOrb(32), 561, 561, 512, 1},  {CreateOrb(33), 561, 561, 512, 1},
        {CreateCylinder(24), 50, 26, 72, 1}, {CreatePrism(6), 14, 8, 18, 3},
        {CreateCorn(32), 34, 66, 64, 1},    {CreateTriangle(), 4, 1, 1, 1},
        {CreateSquare(), 4, 1, 1, 1},       {CreateCube(), 8, 6, 6, 1},
        {CreateOrb(1), 0, 0, 0, 1},         {CreateOrb(0), 0, 0, 0, 1},
        // Without a rim the centres and their cap normals are still made.
        {CreateCylinder(0), 2, 2, 0, 1},    {CreatePrism(-3), 2, 2, 0, 3},
    };
    for (auto const &c : cases) {
        std::unique_ptr<kaxShape> s(c.shape);
        EXPECT_EQ(s->Positions().GetLength(), c.positions);
        EXPECT_EQ(s->Normals().GetLength(), c.normals);
        EXPECT_EQ(s->DrawObjects().GetLength(), c.faces);
        EXPECT_EQ(s->Materials().GetLength(), c.materials);
        for (unsigned i = 0; i < s->Positions().GetLength(); ++i)
            EXPECT_TRUE(std::isfinite(s->Positions()[i].X()));
        // A finished shape keeps no unused room: scenes hold thousands of them.
        kaxShape const &k = *s;
        // The const reference reads the buffer sizes without asking for editable tables. The limit
        // counts at least one entry, since a fitted table keeps room for one even when empty.
        for (unsigned const room : {k.Positions().GetBufferSize(), k.Normals().GetBufferSize(),
                                    k.Vertices().GetBufferSize(), k.Materials().GetBufferSize(),
                                    k.DrawObjects().GetBufferSize()})
            EXPECT_LE(room, std::max(c.positions, std::max(c.faces, 1u)) * 2);
    }
}

// Without a rim only two vertices are left, and both carry the normal id n + 1. For 0 that is 1
// and for -1 it is 0; from -2 downwards it would be negative, and kNone is expected instead, also
// for -7.
TEST(Builders, ConeWithoutRimGivesApexAndCentreNormalNPlusOne)
{
    struct Case {
        int n;
        unsigned normal;
    } const cases[] = {{0, 1}, {-1, 0}, {-2, kaxVertex::kNone}, {-7, kaxVertex::kNone}};
    for (auto const &c : cases) {
        std::unique_ptr<kaxShape> s(CreateCorn(c.n));
        ASSERT_EQ(s->Vertices().GetLength(), 2u) << c.n;
        EXPECT_EQ(s->Vertices()[0].GetNormalID(), c.normal) << c.n;
        EXPECT_EQ(s->Vertices()[1].GetNormalID(), c.normal) << c.n;
    }
}

TEST(Shape, FittedTablesKeepTheirContentsAndGrowAgain)
{
    std::unique_ptr<kaxShape> cube(CreateCube());
    std::unique_ptr<kaxShape> before(static_cast<kaxShape *>(cube->Copy()));
    EXPECT_EQ(cube->Positions().GetBufferSize(), 8u);
    EXPECT_EQ(cube->TexCoords().GetBufferSize(), 1u); // never none, even when empty
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_EQ(cube->Positions()[i], before->Positions()[i]);
    ASSERT_EQ(cube->DrawObjects().GetLength(), 6u);
    // Twenty appends to exactly full tables force them to grow. Positions go from 8 to 28, so
    // entry 27 is the one made with i = 19, while entry 7 must survive the move to new storage.
    for (unsigned i = 0; i < 20; ++i) {
        cube->Positions().Append(kadPosition(float(i), 0, 0));
        cube->TexCoords().Append(kadPoint(float(i), 1));
        cube->DrawObjects().Append(new kaxQuad(0, 1, 2, 3));
    }
    EXPECT_EQ(cube->Positions()[7], before->Positions()[7]);
    EXPECT_EQ(cube->Positions()[27], kadPosition(19, 0, 0));
    EXPECT_EQ(cube->TexCoords()[19], kadPoint(19, 1));
    EXPECT_EQ(cube->DrawObjects().GetLength(), 26u);
    // Fitting again trims the spare room that growing left, down to exactly 28.
    cube->FitTables();
    EXPECT_EQ(cube->Positions().GetBufferSize(), 28u);
    EXPECT_EQ(cube->Positions()[27], kadPosition(19, 0, 0));
}

TEST(Builders, FixedNormalsPointOutwardAndFacesRunCounterClockwise)
{
    kaxShape *made[] = {CreateCube(), CreateSquare(), CreateTriangle(), CreateCylinder(12), CreatePrism(5),
                        CreateCorn(9)};
    for (kaxShape *raw : made) {
        std::unique_ptr<kaxShape> s(raw);
        for (unsigned i = 0; i < s->DrawObjects().GetLength(); ++i) {
            auto *face = dynamic_cast<kaxPolygon *>(s->DrawObjects()[i]);
            kadVector3 centre;
            for (unsigned k = 0; k < face->GetNumVertex(); ++k) {
                // The face names vertices and the vertices name positions, so a corner takes two
                // lookups.
                kadPosition const &p = s->Positions()[s->Vertices()[face->GetVertexIDAt(k)].GetPositionID()];
                centre += kadVector3(p.X(), p.Y(), p.Z());
            }
            centre /= static_cast<float>(face->GetNumVertex());
            kadVector3 turn = face->CulculateNormal(*s);
            // For the solid shapes the vector from the origin to the middle of a face points
            // outward. In the flat triangle and square it lies in the plane or is zero and says
            // nothing, so +z is used. The position count keeps upright sides of solids, whose
            // middle may also have z = 0, out of this case.
            bool flat = std::fabs(centre.Z()) < 1e-6f && s->Positions().GetLength() <= 4;
            EXPECT_GT(turn.Dot(flat ? kadVector3(0, 0, 1) : centre), 0.0f) << i;
            // Smoothly shaded faces may have no normal of their own. Where one exists, 0.9 as the
            // cosine between unit vectors allows about 26 degrees between it and the computed one.
            if (face->GetNormalID() != kaxPolygon::kNone) {
                EXPECT_GT(s->Normals()[face->GetNormalID()].Dot(turn), 0.9f) << i;
            }
        }
    }
}

TEST(Builders, CubeColoursAreMultiplesOf255th)
{
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<kaxShape> s(CreateCube());
        // A component of k/255 scaled by 255 gives back k, up to float rounding, which the
        // tolerance absorbs.
        float r = s->Materials()[0].GetColor().GetR() * 255.0f;
        EXPECT_NEAR(r, std::round(r), 1e-3);
    }
    std::unique_ptr<kaxShape> t(CreateTexturedCube());
    // Four texture coordinates serve more vertices than that, so vertices share them.
    EXPECT_EQ(t->TexCoords().GetLength(), 4u);
    EXPECT_EQ(t->Vertices()[5].GetTexCoordID(), 2u);
}

} // namespace
