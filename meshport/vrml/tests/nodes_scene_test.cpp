// Whole scenes read from the fixture files: the nodes, their values and routes, and events travelling
// through a realized scene.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "SgAppearance.h"
#include "SgAudioClip.h"
#include "SgBackground.h"
#include "SgClassInfo.h"
#include "SgClock.h"
#include "SgColor.h"
#include "SgElevationGrid.h"
#include "SgExtrusion.h"
#include "SgFog.h"
#include "SgIndexedFaceSet.h"
#include "SgIndexedLineSet.h"
#include "SgLOD.h"
#include "SgMaterial.h"
#include "SgNavigationInfo.h"
#include "SgPixelTexture.h"
#include "SgPlaneSensor.h"
#include "SgShape.h"
#include "SgSound.h"
#include "SgSwitch.h"
#include "SgTimeSensor.h"
#include "SgTransform.h"
#include "SgViewpoint.h"
#include "SgWorldInfo.h"
#include "nodes_test_util.h"

using namespace nodes_test;

namespace {
// Lists the class names in root order, so one comparison checks which nodes two partitions hold
// and in what order.
std::vector<std::string> RootClasses(const SgPartition& p)
{
    std::vector<std::string> out;
    for (int i = 0; i < p.NumRootNodes(); ++i)
        out.push_back(p.RootNode(i)->ClassName());
    return out;
}
}

// Drives the clock by hand and reads the values at the far ends of the routes. Each value is read
// right after Tick returns, so the test relies on events being delivered within that call and not
// queued for later.
TEST(Scenes, AnimationRunsThroughItsRoutes)
{
    Fixture f("nodes_animation.wrl");
    ASSERT_EQ(f.status, 0);
    EXPECT_EQ(f.err, "");
    EXPECT_EQ(f.partition.Router()->RouteCount(), 6);
    // Def casts without checking the class, so the type named here has to match what the fixture
    // gives that label.
    auto* box = f.Def<SgTransform>("Box");
    auto* clock = f.Def<SgTimeSensor>("Clock");
    auto* glow = f.Def<SgMaterial>("Glow");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(*clock->cycleInterval.Get(), 4.0f);

    // One second into the cycle: fraction 0.25.
    clock->startTime.Set(10.0f);
    // The interval is 4 and the start 10, so time 11 gives (11 - 10) / 4 = 0.25.
    EXPECT_EQ(clock->Tick(11.0f), 0);
    ExpectVec(*box->translation.Get(), 1, 0, 0, 1e-5f);
    // A quarter of the way through the cycle the box has turned by a quarter of pi about the y
    // axis.
    EXPECT_NEAR(box->rotation.Get()->angle, 3.14159f / 4, 1e-5f);
    ExpectVec(box->rotation.Get()->axis, 0, 1, 0);
    // Red has fallen to 0.75 while blue has risen to 0.25, so the colour follows the same fraction
    // as the movement.
    EXPECT_NEAR(glow->diffuseColor.Get()->r, 0.75f, 1e-6f);
    EXPECT_NEAR(glow->diffuseColor.Get()->b, 0.25f, 1e-6f);
    // Three seconds in: on the way back.
    EXPECT_EQ(clock->Tick(13.0f), 0);
    // The fraction is (13 - 10) / 4 = 0.75, and x is 1 again as it was at 0.25. This value alone
    // could not tell a working tick from one that did nothing, which is why the next tick matters.
    ExpectVec(*box->translation.Get(), 1, 0, 0, 1e-5f);
    // Time steps back here, from 13 to 12, and the tick is still accepted: (12 - 10) / 4 = 0.5
    // puts the box at the far end of its path, x = 2.
    EXPECT_EQ(clock->Tick(12.0f), 0);
    ExpectVec(*box->translation.Get(), 2, 0, 0, 1e-5f);

    // The shape under the moving Transform has the box's bounds, moved.
    SgVec3f lo, hi;
    // The path runs along x, so the y bounds stay at half the box's height on either side of 0
    // wherever the clock has moved it.
    ASSERT_EQ(box->GetBoundingBox(&lo, &hi), 0);
    EXPECT_NEAR(lo.y, -0.5f, 1e-5f);
    EXPECT_NEAR(hi.y, 0.5f, 1e-5f);
}

TEST(Scenes, WorldOfGroupingAndBindableNodes)
{
    Fixture f("nodes_world.wrl");
    ASSERT_EQ(f.status, 0);
    EXPECT_EQ(f.err, "");
    // The order matters as well as the names: the root indices used below, and index 9 in the
    // write test, are places in this list.
    EXPECT_EQ(RootClasses(f.partition),
              (std::vector<std::string>{"SgWorldInfo", "SgNavigationInfo", "SgBackground", "SgFog", "SgViewpoint",
                                        "SgViewpoint", "SgDirectionalLight", "SgPointLight", "SgSpotLight",
                                        "SgTransform"}));
    // The casts of root nodes are unchecked and lean on the class list compared just above.
    auto* info = static_cast<SgWorldInfo*>(f.partition.RootNode(0));
    EXPECT_STREQ(info->title.Get()->Get(), "Nodes world");
    EXPECT_EQ(info->info.GetCount(), 2);
    auto* nav = static_cast<SgNavigationInfo*>(f.partition.RootNode(1));
    EXPECT_EQ(nav->type.GetCount(), 2);
    EXPECT_EQ(*nav->headlight.Get(), SG_FALSE);
    auto* fog = static_cast<SgFog*>(f.partition.RootNode(3));
    EXPECT_STREQ(fog->fogType.Get()->Get(), "EXPONENTIAL");
    auto* top = f.Def<SgViewpoint>("Top");
    EXPECT_STREQ(top->description.Get()->Get(), "Top");
    EXPECT_NE(SgViewpoint::Bound(), top);   // only a bind event binds the second viewpoint

    auto* chooser = f.Def<SgSwitch>("Chooser");
    // A Switch may have no chosen child, so the pointer is tested before it is cast and followed.
    ASSERT_NE(chooser->ChosenChild(), nullptr);
    auto* chosen = static_cast<SgShape*>(chooser->ChosenChild());
    // A node field's Get returns the address of the stored node pointer, hence the extra
    // dereference before the node itself can be asked for its class.
    EXPECT_STREQ((*chosen->geometry.Get())->ClassName(), "SgCylinder");

    auto* scene = f.Def<SgTransform>("Scene");
    ASSERT_EQ(scene->children.GetCount(), 5);
    // IsKindOf answers with a number, not just yes or no, and the exact value is checked. A change
    // in the class hierarchy between the two would show up here.
    EXPECT_EQ(SgClassInfo::IsKindOf(scene->GetChild(2)->ClassInfo(), "SgGroup"), 2);   // Billboard
    SgVec3f lo, hi;
    ASSERT_EQ(scene->GetBoundingBox(&lo, &hi), 0);
    // The Switch and LOD have no box; the collision floor (2 x 0.1 x 2) and the rest do.
    EXPECT_NEAR(lo.x, -1.0f, 1e-5f);
    // The floor is the widest part, and half of its width of 2 lies on each side of the origin.
    EXPECT_NEAR(hi.x, 1.0f, 1e-5f);
    // The sphere sets the lower bound: 0.5 - 0.2 = 0.3.
    EXPECT_NEAR(lo.y, 0.3f, 1e-5f);   // sphere of radius 0.2 moved up by 0.5
}

// Reads each geometry through the accessors that hand out faces, lines, grid points and sections
// one at a time, without drawing anything.
TEST(Scenes, GeometryOfTheCubeAndFriends)
{
    Fixture f("nodes_geometry.wrl");
    ASSERT_EQ(f.status, 0);
    EXPECT_EQ(f.err, "");
    ASSERT_EQ(f.partition.NumRootNodes(), 6);
    auto* cube = f.Def<SgShape>("Cube");
    auto* faces = static_cast<SgIndexedFaceSet*>(*cube->geometry.Get());
    unsigned count = 0;
    std::vector<int> starts;
    // The start offsets count entries of coordIndex, separators included. A square face takes four
    // indices and one -1, so the starts are 5 apart, ending at 25 for the sixth face.
    faces->GetNumSegment(&count, &starts);
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(starts, (std::vector<int>{0, 5, 10, 15, 20, 25}));
    // GetFace is given no buffer length, so the array has the class's own maximum number of
    // corners.
    SgFaceCorner corners[SgIndexedFaceSet::kMaxCorners];
    for (unsigned i = 0; i < count; ++i) {
        // The result is the number of corners, here 4 for each face. The third argument is true
        // for the first face only. The colour check that follows compares addresses, so a corner
        // must point into the Color node's own array; an equal colour stored elsewhere would fail.
        ASSERT_EQ(faces->GetFace(static_cast<int>(i), starts[i], i == 0, corners), 4);
        // Per-face colours, face i taking colour i; computed normals point out of the cube.
        EXPECT_EQ(corners[0].color, &static_cast<SgColor*>(*faces->color.Get())->color.GetArray()[i]);
    }
    // The loop left the buffer holding the last face, so face 0 is fetched again. It lies in the
    // plane z = 0 of a cube reaching from 0 to 1, which makes (0, 0, -1) its outward direction.
    ASSERT_EQ(faces->GetFace(0, 0, 1, corners), 4);
    ExpectVec(corners[0].computedNormal, 0, 0, -1);
    SgVec3f lo, hi;
    ASSERT_EQ(cube->GetBoundingBox(&lo, &hi), 0);
    ExpectVec(lo, 0, 0, 0);
    ExpectVec(hi, 1, 1, 1);

    auto* lines = static_cast<SgIndexedLineSet*>(*static_cast<SgShape*>(f.partition.RootNode(1))->geometry.Get());
    // Comparing node pointers proves that both shapes hold one Coordinate node; equal points in
    // two nodes would not pass.
    EXPECT_EQ(*lines->coord.Get(), f.partition.FindLabel("CubeCorners"));   // shared through USE
    // These arrays receive pointers to points and colours, not values, so they are of use only
    // while the scene is alive.
    const SgVec3f* pts[SgIndexedLineSet::kMaxCorners];
    const SgCol* cols[SgIndexedLineSet::kMaxCorners];
    int n = 0;
    // Unlike GetFace, this call returns 0 for success and hands the number of points back through
    // its first argument.
    ASSERT_EQ(lines->GetSegment(&n, pts, cols, 1, 6), 0);
    EXPECT_EQ(n, 5);

    auto* grid = static_cast<SgElevationGrid*>(*static_cast<SgShape*>(f.partition.RootNode(3))->geometry.Get());
    SgVec3f p;
    ASSERT_EQ(grid->GetGridPoint(1, 1, &p), 0);
    // In an elevation grid y is the height, while x and z are index times spacing. Point (1, 1) at
    // x = 1 and z = 2 therefore means spacings of 1 and 2, and a mix-up of the two axes would be
    // noticed.
    ExpectVec(p, 1, 1, 2);
    EXPECT_EQ(*grid->solid.Get(), SG_FALSE);

    auto* extrusion = static_cast<SgExtrusion*>(*static_cast<SgShape*>(f.partition.RootNode(4))->geometry.Get());
    // The ring has room for 8 points and that capacity is passed along; the section itself uses 5.
    SgVec3f ring[8];
    int rc = 0;
    ASSERT_EQ(extrusion->GetSection(&rc, ring, 8, 1), 0);
    EXPECT_EQ(rc, 5);

    auto* textured = static_cast<SgShape*>(f.partition.RootNode(5));
    auto* appearance = *textured->appearance.Get();
    auto* pixels = static_cast<SgPixelTexture*>(*static_cast<SgAppearance*>(appearance)->texture.Get());
    EXPECT_EQ(pixels->image.Get()->Width(), 2);
    EXPECT_EQ(pixels->image.Get()->Pixels()[3], 0x00);
    EXPECT_EQ(pixels->image.Get()->Pixels()[4], 0xFF);
    EXPECT_EQ(*pixels->repeatS.Get(), SG_FALSE);
    auto* quad = static_cast<SgIndexedFaceSet*>(*textured->geometry.Get());
    int sizes[4];
    // The sizes come back in a fixed order through four separate pointers. Four points with a
    // single normal is the per-face case, since this quad is one face.
    quad->GetArraySizes(&sizes[0], &sizes[1], &sizes[2], &sizes[3]);
    EXPECT_EQ(sizes[0], 4);
    EXPECT_EQ(sizes[1], 1);   // one normal per face
    EXPECT_EQ(sizes[2], 0);
    EXPECT_EQ(sizes[3], 4);
}

// Sends the events by hand from the sensors, so the routes are tested without any picking or
// pointer input.
TEST(Scenes, SensorsAndSound)
{
    Fixture f("nodes_sensors.wrl");
    ASSERT_EQ(f.status, 0);
    EXPECT_EQ(f.err, "");
    EXPECT_EQ(f.partition.Router()->RouteCount(), 3);
    auto* dragged = f.Def<SgTransform>("Dragged");
    auto* handle = f.Def<SgPlaneSensor>("Handle");
    // The sensor's translation reaches the Transform through the route.
    SgSFVec3f moved;
    // The event value lives in a local field, and the target is read straight after sending.
    moved.Set(SgVec3f(0.5f, 0.25f, 0));
    EXPECT_EQ(handle->SendEventOut("translation", &moved), 0);
    ExpectVec(*dragged->translation.Get(), 0.5f, 0.25f, 0);
    // A touch starts the clip and the time sensor.
    SgSFTime touched;
    touched.Set(3.5f);
    // One touch event feeds two receivers, the time sensor and the clip. Together with the drag
    // route that accounts for the 3 routes counted above.
    EXPECT_EQ(f.partition.FindLabel("Touch")->SendEventOut("touchTime", &touched), 0);
    EXPECT_EQ(*f.Def<SgTimeSensor>("Tick")->startTime.Get(), 3.5f);
    auto* sound = f.Def<SgSound>("Click");
    auto* clip = f.Def<SgAudioClip>("Clip");
    // The Sound must hold the very node labelled Clip, so the start time read next is the one its
    // source sees.
    EXPECT_EQ(*sound->source.Get(), clip);
    EXPECT_EQ(*clip->startTime.Get(), 3.5f);
    EXPECT_EQ(*clip->pitch.Get(), 1.5f);
}

// Three kinds of damaged file with different outcomes: an unknown label leaves no route, an
// unknown field leaves no root node, and an unknown node type is reported and skipped. The
// messages are searched for inside the output, so other lines may surround them.
TEST(Scenes, RefusedFixtures)
{
    Fixture route("nodes_bad_route.wrl");
    EXPECT_EQ(route.partition.Router()->RouteCount(), 0);
    EXPECT_NE(route.err.find("  Failed to look up Missing\n"), std::string::npos);
    Fixture field("nodes_bad_field.wrl");
    EXPECT_EQ(field.partition.NumRootNodes(), 0);
    EXPECT_NE(field.err.find("  Unknown Tag wobble\n  Class = SgTransform\n"), std::string::npos);
    Fixture node("nodes_bad_node.wrl");
    EXPECT_NE(node.err.find("Unknown Node Identifier Blob\nSkipping Unknown Node.\n"), std::string::npos);
}

// Reading the written text again checks the writer and the parser against each other. The
// comparison covers the messages, the root classes and a few values of the last root, not every
// field.
TEST(Scenes, WrittenSceneReadsBackTheSame)
{
    Fixture f("nodes_world.wrl");
    StringStream out;
    // Roots are written in order into one string, which keeps their indices the same in the second
    // scene.
    for (int i = 0; i < f.partition.NumRootNodes(); ++i)
        ASSERT_EQ(f.partition.RootNode(i)->Write(&out, nullptr), 0);
    // Only nodes were written, so the header line is put in front here.
    Scene again("#VRML V2.0 utf8\n" + out.Text());
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(RootClasses(again.partition), RootClasses(f.partition));
    // Index 9 is the tenth root, the Transform at the end of the class list in the world test.
    auto* scene = static_cast<SgTransform*>(again.partition.RootNode(9));
    ExpectVec(*scene->translation.Get(), 0, 0.5f, 0);
    EXPECT_EQ(scene->children.GetCount(), 5);
}

namespace {
// Every node reachable from the roots and the labels answers for its class and box.
void Touch(SgNode* n, int depth = 0)
{
    // The null test lets callers pass empty node fields straight in. The depth limit bounds the
    // recursion: starting from 0, nodes down to depth 32 are visited and deeper ones are left out.
    if (!n || depth > 32)
        return;
    SgVec3f lo, hi;
    // The result is ignored on purpose, because some nodes have no box. The call is there to make
    // the node and whatever it asks use their memory, which would be gone if a reference had been
    // lost.
    n->GetBoundingBox(&lo, &hi);
    for (int i = 0; i < n->MemberCount(); ++i) {
        SgField* f = n->Member(i)->field;
        // Members are known only by their base field type, so the class name decides which cast is
        // valid. Fields of other types hold no nodes to follow.
        if (!std::strcmp(f->ClassName(), "SgSFNode")) {
            Touch(*static_cast<SgSFNode*>(f)->Get(), depth + 1);
        } else if (!std::strcmp(f->ClassName(), "SgMFNode")) {
            auto* mf = static_cast<SgMFNode*>(f);
            for (int k = 0; k < mf->GetCount(); ++k)
                Touch(mf->GetArray()[k], depth + 1);
        }
    }
}
}

// A label keeps the node it names alive: a USE after the node's holder dropped it, replaced it or
// failed still yields a live node of the labelled class.
TEST(Scenes, LabelsKeepTheirNodesAlive)
{
    // Besides the text, each case names a label, the class it must lead to at the end, and the
    // exact reference count expected then.
    struct Case {
        const char* text;
        const char* label;
        const char* cls;
        int refs;   // the label's reference plus the holders left in the scene
    };
    // In the first case C is held by the label, by its place among the roots and by the second
    // face set: 3. The first face set gave its reference up when coord became NULL. In the last
    // two cases a second DEF of the same name moves the label to the newer node, so B ends as the
    // Cone, held by the label and the last Shape: 2.
    const Case cases[] = {
        {"DEF C Coordinate {} IndexedFaceSet { coord USE C coord NULL }\n"
         "Shape { geometry IndexedFaceSet { coord USE C } }\n",
         "C", "SgCoordinate", 3},
        {"Shape { geometry IndexedFaceSet { coord DEF C Coordinate {} coord NULL } }\n"
         "Shape { geometry IndexedFaceSet { coord USE C } }\n",
         "C", "SgCoordinate", 2},
        {"Shape { geometry DEF G Box {} geometry Sphere {} }\nShape { geometry USE G }\n", "G", "SgBox", 2},
        {"Group { children [ DEF B Box {} ] children [ ] }\nShape { geometry USE B }\n", "B", "SgBox", 2},
        // A node that failed is kept out of the scene but alive with the partition, holding its members.
        {"Shape { geometry DEF B Box {} bogus 1 }\nShape { geometry USE B }\n", "B", "SgBox", 3},
        {"Transform { children [ Shape { geometry DEF B Box {} } ] translation }\nShape { geometry USE B }\n",
         "B", "SgBox", 3},
        {"Shape { geometry DEF B Box {} }\nShape { geometry DEF B Cone {} geometry NULL }\n"
         "Shape { geometry USE B }\n",
         "B", "SgCone", 2},
        {"Shape { geometry DEF X Cone {} geometry NULL }\nDEF X Sphere {}\nShape { geometry USE X }\n",
         "X", "SgSphere", 3},
    };
    for (const Case& c : cases) {
        // Neither the load status nor the messages are checked, because some of these texts
        // contain errors on purpose.
        Scene s(c.text);
        SgNode* n = s.partition.FindLabel(c.label);
        ASSERT_NE(n, nullptr) << c.text;
        EXPECT_STREQ(n->ClassName(), c.cls) << c.text;
        // An exact count catches both directions: one too few means a node could be freed while in
        // use, one too many means it would never be freed.
        EXPECT_EQ(SgNode::RefCount(n), c.refs) << c.text;
        for (int i = 0; i < s.partition.NumRootNodes(); ++i)
            Touch(s.partition.RootNode(i));
        // Get copies the label's name into this buffer and returns non-zero past the last label,
        // which ends the loop below. Walking the labels as well reaches nodes that no root leads
        // to.
        char name[256];
        SgNode* labelled = nullptr;
        for (int i = 0; s.partition.Labels()->Get(i, name, &labelled) == 0; ++i)
            Touch(labelled);
    }
}

// Removing a label gives up its reference; the node lives on while the scene holds it.
TEST(Scenes, RemovedLabelReleasesItsNode)
{
    // No root is labelled here: the Shape holds the Box, so the count comes from one field and one
    // label.
    Scene s("Shape { geometry DEF B Box {} }\n");
    SgNode* box = s.partition.FindLabel("B");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(SgNode::RefCount(box), 2);
    EXPECT_EQ(s.partition.RemoveLabel("B"), 0);
    // The raw pointer may still be used after the removal only because the Shape keeps its
    // reference.
    EXPECT_EQ(SgNode::RefCount(box), 1);
    EXPECT_EQ(s.partition.FindLabel("B"), nullptr);
}
