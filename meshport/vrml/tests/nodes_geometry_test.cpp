// Geometry nodes: primitive boxes, coordinate boxes, runs of index lists, polylines, face corners,
// extrusion rings and elevation grids.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SgBox.h"
#include "SgColor.h"
#include "SgCone.h"
#include "SgCoordinate.h"
#include "SgCylinder.h"
#include "SgElevationGrid.h"
#include "SgExtrusion.h"
#include "SgIndexedFaceSet.h"
#include "SgIndexedLineSet.h"
#include "SgNormal.h"
#include "SgPointSet.h"
#include "SgSphere.h"
#include "SgText.h"
#include "SgTextureCoordinate.h"
#include "nodes_test_util.h"

using namespace nodes_test;

namespace {
// Returns the start positions and passes the separate count through, so a test can check that the
// two agree.
std::vector<int> Starts(const SgIndexedFaceSet& set, unsigned* count)
{
    std::vector<int> starts;
    set.GetNumSegment(count, &starts);
    return starts;
}

// Builds the message a list field prints for a bad index. The maximum is the length of the list:
// asking for index 9 of three points gives Requested 9 and Maximum 3.
std::string RangeLines(const char* cls, int requested, int maximum)
{
    return std::string(cls) + "::Get()\n  Index Out Of Range.\n  Requested " + std::to_string(requested) +
           "\n  Maximum   " + std::to_string(maximum) + "\n";
}
}

TEST(GeometryBoxes, PrimitivesSpanWhatIsDrawn)
{
    struct Case {
        SgNode* node;
        SgVec3f lo, hi;
    };
    SgBox box;
    box.size.Set(SgVec3f(2, 4, 6));
    SgCone cone;
    cone.bottomRadius.Set(2.0f);
    cone.height.Set(4.0f);
    SgCylinder cylinder;
    SgSphere sphere;
    sphere.radius.Set(3.0f);
    SgText text;
    // The boxes are centred on the origin, so each corner is half the size: 2 4 6 gives 1 2 3 on
    // either side. The cone of radius 2 and height 4 reaches 2 along each axis. Text succeeds with
    // an empty box at the origin.
    Case cases[] = {
        {&box, {-1, -2, -3}, {1, 2, 3}},
        {&cone, {-2, -2, -2}, {2, 2, 2}},
        {&cylinder, {-1, -1, -1}, {1, 1, 1}},
        {&sphere, {-3, -3, -3}, {3, 3, 3}},
        {&text, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SgVec3f lo, hi;
        ASSERT_EQ(c.node->GetBoundingBox(&lo, &hi), 0) << c.node->ClassName();
        ExpectVec(lo, c.lo.x, c.lo.y, c.lo.z);
        ExpectVec(hi, c.hi.x, c.hi.y, c.hi.z);
    }
    SgExtrusion extrusion;
    SgNormal normal;
    SgVec3f lo, hi;
    // A result of 1 means that the node has no box to offer. It differs from the 0 returned by
    // Text, whose box exists but has no extent.
    EXPECT_EQ(extrusion.GetBoundingBox(&lo, &hi), 1);
    EXPECT_EQ(normal.GetBoundingBox(&lo, &hi), 1);
}

TEST(GeometryBoxes, CoordinateBoxIsCachedAndRefreshed)
{
    Scene s("DEF C Coordinate { }\nPointSet { coord USE C }\nIndexedLineSet { coord USE C }\n"
            "IndexedFaceSet { coord USE C }\nIndexedFaceSet { }\n");
    // Root nodes 0 to 3 all use this one Coordinate, and root node 4 has none. A change made here
    // must show in the boxes of all four.
    auto* c = s.Def<SgCoordinate>("C");
    SgVec3f lo, hi;
    // An empty point list has no box. Asking before the points are set also makes sure that this
    // answer is not remembered once they arrive.
    EXPECT_EQ(c->GetBoundingBox(&lo, &hi), 1);
    // Neither point is a corner of the box. Each axis is taken by itself, so the low corner mixes
    // -3 and 0 from the second point with -2 from the first.
    SgVec3f pts[] = {{1, 5, -2}, {-3, 0, 4}};
    c->point.Set(2, pts);
    for (int i = 0; i < 4; ++i) {
        SgNode* n = s.partition.RootNode(i);
        ASSERT_EQ(n->GetBoundingBox(&lo, &hi), 0) << n->ClassName();
        ExpectVec(lo, -3, 0, -2);
        ExpectVec(hi, 1, 5, 4);
    }
    // The new point lies outside the old box. Both corners must become 10 10 10, which shows that
    // the box is built anew and not merely widened.
    SgVec3f more[] = {{10, 10, 10}};
    c->point.Set(1, more);
    ASSERT_EQ(c->GetBoundingBox(&lo, &hi), 0);
    ExpectVec(lo, 10, 10, 10);
    EXPECT_EQ(s.partition.RootNode(4)->GetBoundingBox(&lo, &hi), 1);
}

TEST(GeometryRuns, RunsOfCoordIndex)
{
    // A start is a position in coordIndex, not a run number. In the first case the second run
    // begins at 4, just after the -1 at position 3. Repeated -1 entries open no empty runs, and a
    // list that holds a single index gives none.
    struct Case {
        std::vector<int> index;
        std::vector<int> starts;
    } cases[] = {
        {{0, 1, 2, -1, 2, 3, 4}, {0, 4}},
        {{0, 1}, {0}},
        {{5}, {}},
        {{-1, -1, 1, 2, -1, -1}, {2}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SgIndexedFaceSet set;
        set.coordIndex.Set(static_cast<int>(c.index.size()), c.index.data());
        // The odd starting value shows whether the count is written even when there are no runs.
        unsigned count = 99;
        EXPECT_EQ(Starts(set, &count), c.starts);
        EXPECT_EQ(count, c.starts.size());
    }
    // More than 256 runs are all kept.
    std::vector<int> many;
    // Each pass adds one index and its -1, so run i starts at 2 * i and the last one, 299, at 598.
    // A single index closed by -1 counts as a run here.
    for (int i = 0; i < 300; ++i) {
        many.push_back(i);
        many.push_back(-1);
    }
    SgIndexedLineSet lines;
    lines.coordIndex.Set(static_cast<int>(many.size()), many.data());
    unsigned count = 0;
    std::vector<int> starts;
    std::string err = Stderr([&] { lines.GetNumSegment(&count, &starts); });
    EXPECT_EQ(err, "");
    EXPECT_EQ(count, 300u);
    EXPECT_EQ(starts.back(), 598);
}

TEST(GeometryLines, SegmentsTakePointsAndColours)
{
    Scene s("IndexedLineSet { coord Coordinate { point [ 0 0 0, 1 0 0, 2 0 0 ] }\n"
            "  color Color { color [ 1 0 0, 0 1 0, 0 0 1 ] } coordIndex [ 2 1 -1 0 9 ] }\n");
    auto* set = static_cast<SgIndexedLineSet*>(s.partition.RootNode(0));
    ASSERT_NE(set, nullptr);
    const SgVec3f* pts[SgIndexedLineSet::kMaxCorners];
    const SgCol* cols[SgIndexedLineSet::kMaxCorners];
    int count = -1;
    // The last two arguments are the number of the polyline and the position where it starts in
    // coordIndex. Polyline 0 starts at 0, and polyline 1 at 3, behind the -1.
    ASSERT_EQ(set->GetSegment(&count, pts, cols, 0, 0), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(pts[0]->x, 2.0f);
    EXPECT_EQ(cols[0]->b, 1.0f);   // per vertex, colour by coordinate index
    EXPECT_EQ(cols[1]->g, 1.0f);
    // The second polyline names point 9, which does not exist.
    std::string err = Stderr([&] { EXPECT_EQ(set->GetSegment(&count, pts, cols, 1, 3), SG_ERR); });
    // A failed polyline reports no corners, so the arrays must not be read. The messages show that
    // both the point and the colour were asked for with index 9.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(err, RangeLines("SgMFVec3f", 9, 3) + RangeLines("SgMFColor", 9, 3));

    // Per polyline colours: a polyline number past colorIndex fails the polyline.
    set->colorPerVertex.Set(SG_FALSE);
    // Polyline 0 now takes colour 2 for all its corners. Its second corner turns from green to
    // blue, which is what the check on cols[1] relies on.
    int idx[] = {2};
    set->colorIndex.Set(1, idx);
    ASSERT_EQ(set->GetSegment(&count, pts, cols, 0, 0), 0);
    EXPECT_EQ(cols[1]->b, 1.0f);
    err = Stderr([&] { EXPECT_EQ(set->GetSegment(&count, pts, cols, 1, 3), SG_ERR); });
    // This is the only message, although the polyline also names the missing point 9. The colour
    // of the polyline fails first and its corners are not reached.
    EXPECT_EQ(err, RangeLines("SgMFInt", 1, 1));

    SgIndexedLineSet bare;
    err = Stderr([&] { EXPECT_EQ(bare.GetSegment(&count, pts, cols, 0, 0), SG_ERR); });
    EXPECT_EQ(err, "SgIndexedLineSet::GetSegment()\n  No Coordinate is specified.\n");
}

TEST(GeometryLines, LongPolylineIsCutAt256Corners)
{
    auto* coord = new SgCoordinate();
    SgVec3f p(1, 2, 3);
    coord->point.Set(1, &p);
    SgIndexedLineSet set;
    set.coord.Set(coord);
    // All 300 entries name the one point there is, so no index is out of range and only the length
    // of the polyline matters.
    std::vector<int> index(300, 0);
    set.coordIndex.Set(300, index.data());
    const SgVec3f* pts[SgIndexedLineSet::kMaxCorners];
    const SgCol* cols[SgIndexedLineSet::kMaxCorners];
    int count = 0;
    // Cutting is not an error: the result is 0, and the corners past kMaxCorners are dropped. A
    // caller learns of it only by comparing the count.
    EXPECT_EQ(set.GetSegment(&count, pts, cols, 0, 0), 0);
    EXPECT_EQ(count, 256);
    // Without a Color node the colour pointers are null, so they have to be tested before use.
    EXPECT_EQ(cols[0], nullptr);
}

TEST(GeometryFaces, CornersFollowTheBindingRules)
{
    Scene s("IndexedFaceSet {\n"
            "  coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }\n"
            "  color Color { color [ 1 0 0, 0 1 0 ] } colorPerVertex FALSE colorIndex [ 1 0 ]\n"
            "  normal Normal { vector [ 0 0 1, 0 0 -1 ] } normalIndex [ 1 1 1 -1 0 0 0 ]\n"
            "  texCoord TextureCoordinate { point [ 0 0, 1 0, 1 1, 0 1 ] }\n"
            "  coordIndex [ 0 1 2 -1 0 2 3 ] }\n");
    auto* set = static_cast<SgIndexedFaceSet*>(s.partition.RootNode(0));
    ASSERT_NE(set, nullptr);
    SgFaceCorner corners[SgIndexedFaceSet::kMaxCorners];
    // The result is the number of corners filled in, with 0 for a face that cannot be drawn. The
    // first two arguments are the face number and its start in coordIndex.
    ASSERT_EQ(set->GetFace(0, 0, 1, corners), 3);
    EXPECT_EQ(corners[1].point->x, 1.0f);
    EXPECT_EQ(corners[0].color->g, 1.0f);    // face 0 takes colorIndex[0] = 1
    EXPECT_EQ(corners[0].normal->z, -1.0f);  // normalIndex at the corner's position
    EXPECT_EQ(corners[2].texCoord->y, 1.0f); // coordIndex when texCoordIndex is empty
    // Face 1 starts at position 4. Its colour is colorIndex[1] = 0, which is red, and its normal
    // comes from normalIndex[4] = 0, which points along positive z.
    ASSERT_EQ(set->GetFace(1, 4, 0, corners), 3);
    EXPECT_EQ(corners[0].color->r, 1.0f);
    EXPECT_EQ(corners[0].normal->z, 1.0f);
    EXPECT_FALSE(set->CanDrawIndexed());

    int points, normals, colours, texCoords;
    set->GetArraySizes(&points, &normals, &colours, &texCoords);
    EXPECT_EQ(points, 4);
    EXPECT_EQ(normals, 2);
    EXPECT_EQ(colours, 2);   // per face: the number of faces
    EXPECT_EQ(texCoords, 4);
}

TEST(GeometryFaces, ComputedNormalsAndIndexedDrawing)
{
    auto* coord = new SgCoordinate();
    // The points run anticlockwise in the xy plane. The edges 1 0 0 and 0 1 0 have the cross
    // product 0 0 1, which is the normal expected at each corner.
    SgVec3f pts[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    coord->point.Set(3, pts);
    SgIndexedFaceSet set;
    set.coord.Set(coord);
    int index[] = {0, 1, 2, -1};
    set.coordIndex.Set(4, index);
    SgFaceCorner corners[SgIndexedFaceSet::kMaxCorners];
    ASSERT_EQ(set.GetFace(0, 0, 1, corners), 3);
    // A null pointer here tells the caller to use computedNormal instead.
    EXPECT_EQ(corners[0].normal, nullptr);
    for (int i = 0; i < 3; ++i)
        ExpectVec(corners[i].computedNormal, 0, 0, 1);
    EXPECT_FALSE(set.CanDrawIndexed());   // no normal node
    int points, normals, colours, texCoords;
    set.GetArraySizes(&points, &normals, &colours, &texCoords);
    EXPECT_EQ(normals, 3);   // one per corner
    EXPECT_EQ(colours, 0);
    EXPECT_EQ(texCoords, 0);

    auto* normal = new SgNormal();
    // The points serve as normals only to get a list of the right length; their directions play no
    // part in these checks.
    normal->vector.Set(3, pts);
    set.normal.Set(normal);
    EXPECT_TRUE(set.CanDrawIndexed());
    set.GetArraySizes(&points, &normals, &colours, &texCoords);
    // The number is the same as before but comes from elsewhere: it is now the length of the
    // vector list, no longer the number of corners.
    EXPECT_EQ(normals, 3);
}

TEST(GeometryFaces, FaceWithAnIndexOutsideItsListIsLeftOut)
{
    // Each body breaks just one look-up, so exactly one message is expected. Only -1 ends a face;
    // -2 is taken as an index and refused. In the fourth case texCoordIndex is one entry shorter
    // than the face.
    struct Case {
        const char* body;
        std::string err;
    } cases[] = {
        {"coordIndex [ 0 1 7 ]", RangeLines("SgMFVec3f", 7, 3)},
        {"coordIndex [ 0 1 -2 ]", RangeLines("SgMFVec3f", -2, 3)},
        {"coordIndex [ 0 1 2 ] color Color { color [ 1 0 0 ] }", RangeLines("SgMFColor", 1, 1)},
        {"coordIndex [ 0 1 2 ] texCoord TextureCoordinate { point [ 0 0 ] } texCoordIndex [ 0 0 ]",
         RangeLines("SgMFInt", 2, 2)},
        {"coordIndex [ 0 1 2 ] normal Normal { vector [ 0 0 1 ] } normalPerVertex FALSE normalIndex [ 4 ]",
         RangeLines("SgMFVec3f", 4, 1)},
    };
    for (const Case& c : cases) {
        Scene s(std::string("IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] } ") + c.body + " }\n");
        auto* set = static_cast<SgIndexedFaceSet*>(s.partition.RootNode(0));
        ASSERT_NE(set, nullptr) << c.body;
        SgFaceCorner corners[SgIndexedFaceSet::kMaxCorners];
        // One bad index drops the whole face and not just the corner, since leaving out a corner
        // would draw a different shape.
        std::string err = Stderr([&] { EXPECT_EQ(set->GetFace(0, 0, 1, corners), 0) << c.body; });
        EXPECT_EQ(err, c.err) << c.body;
    }
}

TEST(GeometryFaces, WritingLeavesDefaultsOut)
{
    Scene s("IndexedFaceSet { ccw FALSE creaseAngle 0.5 coordIndex [ 0 1 2 ] }\n");
    StringStream out;
    s.partition.RootNode(0)->Write(&out, nullptr);
    // The members come in the order of the node and not of the source text, where creaseAngle
    // stood before coordIndex.
    EXPECT_EQ(out.Text(), "IndexedFaceSet\n{\nccw FALSE \ncoordIndex [\n0,1,2\n]\n\ncreaseAngle 0.5\n}\n");
}

TEST(GeometryProperties, ColorAnswersToColorAndRgb)
{
    SgColor color;
    EXPECT_EQ(color.LookUpMember("color"), color.LookUpMember("rgb"));
    // Two tags lead to one field, and the field itself goes by the name rgb. Writing still uses
    // color and lists it once, so the output keeps the name a VRML reader expects.
    EXPECT_STREQ(color.color.Name(), "rgb");
    SgMFColor list;
    SgCol red(1, 0, 0);
    list.Set(1, &red);
    EXPECT_EQ(color.AcceptEvent("set_rgb", &list, nullptr), 0);
    EXPECT_EQ(color.color.GetCount(), 1);
    StringStream out;
    color.Write(&out, nullptr);
    EXPECT_EQ(out.Text(), "Color\n{\ncolor [\n1 0 0\n]\n\n}\n");
}

TEST(GeometryExtrusion, DefaultRingsStandOnTheSpine)
{
    SgExtrusion e;
    SgVec3f ring[16];
    int count = 0;
    ASSERT_EQ(e.GetSection(&count, ring, 16, 0), 0);
    ASSERT_EQ(count, 5);
    // The default cross-section is a closed square, so its fifth point repeats the first. Its
    // second coordinate goes to negative z: the point 1 1 becomes 1 0 -1 on a spine that runs up
    // y.
    const float expected[5][3] = {{1, 0, -1}, {1, 0, 1}, {-1, 0, 1}, {-1, 0, -1}, {1, 0, -1}};
    for (int k = 0; k < 5; ++k)
        ExpectVec(ring[k], expected[k][0], expected[k][1], expected[k][2], 1e-5f);
    // The third argument is the room in the array. With space for 3 the ring is cut there and the
    // call still succeeds. The last argument picks the spine point, here the one at height 1.
    ASSERT_EQ(e.GetSection(&count, ring, 3, 1), 0);
    ASSERT_EQ(count, 3);
    for (int k = 0; k < 3; ++k)
        ExpectVec(ring[k], expected[k][0], 1, expected[k][2], 1e-5f);
}

TEST(GeometryExtrusion, CoincidentSpinePointsAndEvents)
{
    SgExtrusion e;
    // The first two points coincide, so there is no direction at point 0 and its ring fails. Point
    // 1 can still take its direction from the third point.
    SgVec3f spine[] = {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}};
    SgMFVec3f event;
    event.Set(3, spine);
    EXPECT_EQ(e.AcceptEvent("set_spine", &event, nullptr), 0);
    ASSERT_EQ(e.spine.GetCount(), 3);
    SgVec3f ring[8];
    int count = 0;
    EXPECT_EQ(e.GetSection(&count, ring, 8, 0), SG_ERR);
    ASSERT_EQ(e.GetSection(&count, ring, 8, 1), 0);
    ExpectVec(ring[0], 1, 0, -1, 1e-5f);
    // A spine of one point, or an index outside it, forms no ring.
    e.spine.Set(1, spine);
    EXPECT_EQ(e.GetSection(&count, ring, 8, 0), SG_ERR);
    e.spine.Set(3, spine);
    EXPECT_EQ(e.GetSection(&count, ring, 8, 3), SG_ERR);
    // Straight up along z needs no turn: the ring stays in its plane.
    SgVec3f up[] = {{0, 0, 0}, {0, 0, 2}};
    e.spine.Set(2, up);
    ASSERT_EQ(e.GetSection(&count, ring, 8, 0), 0);
    // Along z the cross-section point 1 1 lands on x and y unchanged, as 1 1 0. Along y its second
    // coordinate went to z instead.
    ExpectVec(ring[0], 1, 1, 0, 1e-5f);
}

TEST(GeometryGrid, PointsAndColours)
{
    Scene s("ElevationGrid { xDimension 3 zDimension 2 xSpacing 2 zSpacing 3 height [ 0 1 2 3 4 5 ]\n"
            "  color Color { color [ 1 0 0, 0 1 0, 0 0 1, 1 1 0, 1 0 1, 0 1 1 ] } }\n");
    auto* g = static_cast<SgElevationGrid*>(s.partition.RootNode(0));
    ASSERT_NE(g, nullptr);
    SgVec3f p;
    ASSERT_EQ(g->GetGridPoint(2, 1, &p), 0);
    // The column and row are scaled by the spacing: x is 2 * 2 = 4 and z is 1 * 3 = 3. The height
    // is entry 2 + 1 * 3 = 5 of the list.
    ExpectVec(p, 4, 5, 3);
    // Column 3 is outside a grid of three columns, so the result is 1. The point is filled in all
    // the same, with x = 3 * 2 and height 0, so callers must go by the result and not by the
    // values.
    EXPECT_EQ(g->GetGridPoint(3, 0, &p), 1);
    ExpectVec(p, 6, 0, 0);
    EXPECT_EQ(g->GetGridPoint(-1, 0, &p), 1);

    SgCol c;
    ASSERT_EQ(g->GetGridColor(&c, 1, 1), 0);   // per vertex: 1 + 1 * 3
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_EQ(c.b, 1.0f);
    g->colorPerVertex.Set(SG_FALSE);
    // A row of three points has only two squares between them. The factor drops from 3 to 2, and
    // index 3 is the yellow entry.
    ASSERT_EQ(g->GetGridColor(&c, 1, 1), 0);   // per square: 1 + 1 * 2
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_EQ(c.g, 1.0f);
    EXPECT_EQ(c.b, 0.0f);
    EXPECT_EQ(g->GetGridColor(&c, 9, 9), 1);

    // A height list shorter than the grid: the missing heights are reported and count as 0.
    float shortHeights[] = {7};
    SgMFFloat event;
    event.Set(1, shortHeights);
    EXPECT_EQ(g->AcceptEvent("set_height", &event, nullptr), 0);
    // A missing height is not a failure of the call: it still returns 0 and leaves the point at
    // the right x and z, and only the message tells of the gap.
    std::string err = Stderr([&] { EXPECT_EQ(g->GetGridPoint(1, 0, &p), 0); });
    EXPECT_EQ(err, RangeLines("SgMFFloat", 1, 1));
    EXPECT_EQ(p.y, 0.0f);

    SgElevationGrid bare;
    // Without a Color node there is no colour to give, so the result is 1 even for a first square
    // or point.
    EXPECT_EQ(bare.GetGridColor(&c, 0, 0), 1);
    // The default spacing is 0, so until it is set all columns fall on x = 0.
    EXPECT_EQ(*bare.xSpacing.Get(), 0.0f);
}
