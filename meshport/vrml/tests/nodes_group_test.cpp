// Grouping and bindable nodes: bounding boxes, the Transform matrix, child access, level and choice
// selection, and binding of viewpoints, fog, backgrounds and navigation info.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "SgBackground.h"
#include "SgBox.h"
#include "SgClock.h"
#include "SgCollision.h"
#include "SgExtrusion.h"
#include "SgFog.h"
#include "SgGroup.h"
#include "SgLOD.h"
#include "SgNavigationInfo.h"
#include "SgShape.h"
#include "SgSound.h"
#include "SgSwitch.h"
#include "SgTransform.h"
#include "SgViewpoint.h"
#include "nodes_test_util.h"

using namespace nodes_test;

namespace {
// The two %d take the requested index first, then the maximum. Captured stderr is compared with
// this text exactly, so the spacing and the final newline count. The maximum is the number of
// entries, not the last valid index: asking a two-entry list for index 2 reports "Requested 2" and
// "Maximum 2".
const char kIndexLines[] = "SgMFNode::Get()\n  Index Out Of Range.\n  Requested %d\n  Maximum   %d\n";

std::string IndexLines(int requested, int maximum)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, kIndexLines, requested, maximum);
    return buf;
}

// Binds a fresh viewpoint at a position; the caller releases it.
SgViewpoint* BoundViewpointAt(float x, float y, float z)
{
    auto* v = new SgViewpoint();
    // This is the reference the caller gives back with SgNode::Release.
    SgNode::AddRef(v);
    v->position.Set(SgVec3f(x, y, z));
    // Binding makes this the viewpoint that SgLOD::SelectLevel measures its distance from.
    v->Bind();
    return v;
}
}

TEST(Grouping, GroupBoxWidensOverChildrenThatHaveOne)
{
    // The first box spans -0.5 to 0.5 on each axis. The second is 2 wide and moved by 3, so it
    // spans 2 to 4 in x and -1 to 1 in y and z. The union runs from (-0.5, -1, -1) to (4, 1, 1).
    // The Shape without geometry has no box and must neither fail the call nor widen the result.
    Scene s("Group { children [ Shape { geometry Box { size 1 1 1 } } Shape { } "
            "Transform { translation 3 0 0 children Shape { geometry Box { size 2 2 2 } } } ] }\n"
            "Group { }\n");
    SgVec3f lo, hi;
    ASSERT_EQ(s.Root<SgGroup>(0)->GetBoundingBox(&lo, &hi), 0);
    ExpectVec(lo, -0.5f, -1, -1);
    ExpectVec(hi, 4, 1, 1);
    // A value no box here could give, so that a write by the call that finds no box would show.
    lo = SgVec3f(9, 9, 9);
    EXPECT_EQ(s.Root<SgGroup>(1)->GetBoundingBox(&lo, &hi), 1);
    ExpectVec(lo, 9, 9, 9);   // untouched
}

TEST(Grouping, TransformBoxIsAroundTheTransformedCorners)
{
    // The box reaches 1, 2 and 3 from its centre. A quarter turn about z swaps the x and y reach,
    // which gives 2, 1 and 3. The angle is a rounded half pi, hence the wider tolerance below.
    Scene s("Transform { rotation 0 0 1 1.5708 children Group { children Shape { geometry Box { size 2 4 6 } } } }\n");
    SgVec3f lo, hi;
    ASSERT_EQ(s.Root<SgTransform>(0)->GetBoundingBox(&lo, &hi), 0);
    ExpectVec(lo, -2, -1, -3, 1e-4f);
    ExpectVec(hi, 2, 1, 3, 1e-4f);
    SgTransform empty;
    // A Transform without children has no box, and the result is 1 as for the empty Group.
    EXPECT_EQ(empty.GetBoundingBox(&lo, &hi), 1);
}

TEST(Grouping, BuildMatrixAppliesScaleAboutCentreThenRotationAndTranslation)
{
    SgTransform t;
    t.translation.Set(SgVec3f(10, 0, 0));
    // With the centre off the origin, the scale and the rotation must both leave (1,0,0) in place.
    // Scaling about the origin would send (2,0,0) to (4,0,0) instead of (3,0,0).
    t.center.Set(SgVec3f(1, 0, 0));
    t.scale.Set(SgVec3f(2, 2, 2));
    t.rotation.Set(SgRotation(0, 0, 1, 3.14159265f / 2));
    SgMatrix m;
    t.BuildMatrix(m);
    SgVec3f out;
    m.TransformPoint(out, SgVec3f(2, 0, 0), 1.0f);
    // (2,0,0): about the centre (1,0,0) scaled to (3,0,0), turned to (1,2,0), moved by 10.
    ExpectVec(out, 11, 2, 0, 1e-4f);
}

TEST(Grouping, ChildAccess)
{
    Scene s("Anchor { children [ Box {} Sphere {} ] }\nCollision { }\n");
    // The Anchor is used through SgGroup, so ChildrenField must return the very field that the
    // group declares, not a copy.
    auto* a = s.Root<SgGroup>(0);
    EXPECT_EQ(a->ChildrenField(), &a->children);
    EXPECT_STREQ(a->GetChild(1)->ClassName(), "SgSphere");
    EXPECT_EQ(a->GetChild(2), nullptr);
    // A negative index also gives null, and the report carries the index as it was asked, next to
    // the child count of 2.
    std::string err = Stderr([&] { EXPECT_EQ(a->GetChild(-1), nullptr); });
    EXPECT_EQ(err, IndexLines(-1, 2));
    auto* c = s.Root<SgCollision>(1);
    // The Collision was read with an empty body, so these are the defaults: colliding, and no
    // proxy.
    EXPECT_EQ(*c->collide.Get(), SG_TRUE);
    EXPECT_EQ(*c->proxy.Get(), nullptr);
    SgShape shape;
    // A Shape is no grouping node: it has no children field, and asking it for a child gives null.
    EXPECT_EQ(shape.ChildrenField(), nullptr);
    EXPECT_EQ(shape.GetChild(0), nullptr);
}

TEST(Grouping, TransformReadWithoutBboxWritesDefaultsOut)
{
    Scene s("Transform { translation 1 2 3 }\n");
    StringStream out;
    s.partition.RootNode(0)->Write(&out, nullptr);
    // Only the field that was given a value comes back. Fields that still hold their defaults are
    // left out of the text.
    EXPECT_EQ(out.Text(), "Transform\n{\ntranslation 1 2 3\n}\n");
}

TEST(Grouping, ShapeBoxIsItsGeometrysOrReported)
{
    SgShape shape;
    SgVec3f lo, hi;
    // Without geometry there is nothing to measure, and the result is 1.
    EXPECT_EQ(shape.GetBoundingBox(&lo, &hi), 1);
    // An extrusion is geometry whose box is not worked out, so the result is again 1, but here a
    // message names the class of the geometry node.
    shape.geometry.Set(new SgExtrusion());
    std::string err = Stderr([&] { EXPECT_EQ(shape.GetBoundingBox(&lo, &hi), 1); });
    EXPECT_EQ(err, "SgShape::GetBoundingBox()\n  Failed to calculate bounding box of\n  geometry node.\n"
                   "    geometry node type = SgExtrusion\n");
}

TEST(Selection, LodChoosesByDistanceFromTheBoundViewpoint)
{
    Scene s("LOD { center 0 0 -5 range [ 10 20 ] level [ Box {} Sphere {} Cone {} ] }\n"
            "LOD { range 10 level Box {} }\n");
    auto* lod = s.Root<SgLOD>(0);
    SgMatrix m;
    // The centre (0,0,-5) moves to the origin, so the distance is simply the z of the viewpoint.
    m.Translate(0, 0, 5);   // moves the centre to the origin
    // The ranges 10 and 20 split the distances over three levels. A distance equal to a range
    // belongs to the farther level: 10 already gives the Sphere, while 5 gives the Box and 25 the
    // Cone.
    struct Case {
        float distance;
        const char* chosen;
    } cases[] = {{15, "SgSphere"}, {10, "SgSphere"}, {25, "SgCone"}, {5, "SgBox"}};
    for (const Case& c : cases) {
        SgViewpoint* v = BoundViewpointAt(0, 0, c.distance);
        SgNode* n = lod->SelectLevel(m);
        ASSERT_NE(n, nullptr) << c.distance;
        EXPECT_STREQ(n->ClassName(), c.chosen) << c.distance;
        SgNode::Release(v);
    }
    // This LOD has one range but also just one level. At distance 50, beyond the range of 10,
    // level 1 is wanted and only level 0 exists, so the result is null with an index report.
    SgViewpoint* far = BoundViewpointAt(0, 0, 50);
    std::string err = Stderr([&] { EXPECT_EQ(s.Root<SgLOD>(1)->SelectLevel(SgMatrix()), nullptr); });
    EXPECT_EQ(err, IndexLines(1, 1));
    SgNode::Release(far);
}

TEST(Selection, SwitchChoice)
{
    Scene s("Switch { choice [ Box {} Sphere {} ] }\nSwitch { whichChoice 1 choice [ Box {} Sphere {} ] }\n"
            "Switch { whichChoice 2 choice [ Box {} Sphere {} ] }\n");
    // The default of -1 means that no child is chosen.
    EXPECT_EQ(*s.Root<SgSwitch>(0)->whichChoice.Get(), -1);
    EXPECT_EQ(s.Root<SgSwitch>(0)->ChosenChild(), nullptr);
    // The choice counts from 0, so 1 is the second child.
    EXPECT_STREQ(s.Root<SgSwitch>(1)->ChosenChild()->ClassName(), "SgSphere");
    std::string err = Stderr([&] { EXPECT_EQ(s.Root<SgSwitch>(2)->ChosenChild(), nullptr); });
    EXPECT_EQ(err, IndexLines(2, 2));
}

TEST(Binding, ViewpointBindsOnEventsAndHandsOverOnRelease)
{
    // The bound viewpoint is shared by the whole process, and an earlier test may have left one
    // bound, so the checks below allow for both cases.
    SgViewpoint* before = SgViewpoint::Bound();
    Scene s("DEF V1 Viewpoint { position 1 2 3 description \"front\" }\nDEF V2 Viewpoint { }\n"
            "DEF P Transform { }\n");
    auto* v1 = s.Def<SgViewpoint>("V1");
    auto* v2 = s.Def<SgViewpoint>("V2");
    // The first viewpoint binds itself only when none was bound; the second never does.
    EXPECT_EQ(SgViewpoint::Bound(), before ? before : v1);
    EXPECT_NE(SgViewpoint::Bound(), v2);

    // A bind event with FALSE binds as well, and isBound / bindTime go out.
    Probe sink;
    v2->SetRouter(s.partition.Router());
    s.partition.Router()->AddRoute(v2, "isBound", &sink, "b");
    s.partition.Router()->AddRoute(v2, "bindTime", &sink, "t");
    // Starting from FALSE shows that the TRUE read later really arrived over the route.
    sink.b.Set(SG_FALSE);
    // A fixed clock gives bindTime a known value to compare with.
    SgClock::SetTime(42.5f);
    SgSFBool no;
    no.Set(SG_FALSE);
    EXPECT_EQ(v2->AcceptEvent("set_bind", &no, nullptr), 0);
    EXPECT_EQ(SgViewpoint::Bound(), v2);
    EXPECT_EQ(*sink.b.Get(), SG_TRUE);
    EXPECT_EQ(*sink.t.Get(), 42.5f);

    // Releasing the bound viewpoint (its label and the root list hold it) binds the default viewpoint.
    EXPECT_EQ(s.partition.RemoveLabel("V2"), 0);
    EXPECT_EQ(SgViewpoint::Bound(), v2);
    s.partition.DeleteNode(v2);
    EXPECT_EQ(SgViewpoint::Bound(), DefaultViewpoint());
    EXPECT_EQ(DefaultViewpoint(), DefaultViewpoint());
    ExpectVec(*DefaultViewpoint()->position.Get(), 0, 0, 10);
}

TEST(Binding, ViewpointDefaultsPathAndPlacement)
{
    SgViewpoint v;
    // This is a quarter of pi, 45 degrees, rounded to float.
    EXPECT_EQ(*v.fieldOfView.Get(), 0.785398185f);
    EXPECT_EQ(*v.jump.Get(), SG_TRUE);
    ExpectVec(*v.position.Get(), 0, 0, 10);
    EXPECT_EQ(v.IsPerspective(), 1);
    EXPECT_EQ(v.nearDistance, 1.0f);
    EXPECT_EQ(v.farDistance, 1000.0f);
    SgVec3f origin;
    // The view matrix undoes the placement: with the eye at z 10, the world origin lies 10 in
    // front of it, at z -10.
    v.viewMatrix.TransformPoint(origin, SgVec3f(), 1.0f);
    ExpectVec(origin, 0, 0, -10);

    SgTransform outer, inner;
    outer.translation.Set(SgVec3f(1, 0, 0));
    outer.scale.Set(SgVec3f(5, 5, 5));   // not applied to the placement
    inner.rotation.Set(SgRotation(0, 1, 0, 3.14159265f));
    SgGroup between;
    // The path runs from the outermost node down to the viewpoint itself. The plain group has no
    // transform and adds nothing.
    SgNode* path[] = {&outer, &between, &inner, &v};
    EXPECT_EQ(v.SetPath(4, path), 4);
    EXPECT_EQ(v.PathCount(), 4);
    v.position.Set(SgVec3f(0, 0, 2));
    SgMatrix m;
    // Had the scale of 5 been applied, the eye would land at z -10 rather than -2.
    v.GetPlacement(m);
    SgVec3f eye;
    m.TransformPoint(eye, SgVec3f(), 1.0f);
    // Translated by 1 along x, turned half round y, then 2 along the turned z.
    ExpectVec(eye, 1, 0, -2, 1e-4f);
    EXPECT_EQ(v.SetPath(0, nullptr), 0);
    EXPECT_EQ(v.PathCount(), 0);
}

TEST(Binding, FogBackgroundAndNavigationInfo)
{
    auto* fog = new SgFog();
    SgNode::AddRef(fog);
    EXPECT_NE(SgFog::Bound(), fog);   // a new fog does not bind itself
    EXPECT_STREQ(fog->fogType.Get()->Get(), "LINEAR");
    SgSFBool yes;
    EXPECT_EQ(fog->AcceptEvent("bind", &yes, nullptr), 0);
    EXPECT_EQ(SgFog::Bound(), fog);
    SgNode::Release(fog);
    // Unlike the viewpoint, a released fog leaves nothing bound in its place.
    EXPECT_EQ(SgFog::Bound(), nullptr);

    SgBackground* before = SgBackground::Bound();
    auto* bg = new SgBackground();
    SgNode::AddRef(bg);
    EXPECT_EQ(SgBackground::Bound(), before ? before : bg);
    ASSERT_EQ(bg->skyColor.GetCount(), 1);
    EXPECT_EQ(bg->skyColor.GetArray()[0].r, 0.0f);
    EXPECT_EQ(bg->AcceptEvent("set_bind", &yes, nullptr), 0);
    EXPECT_EQ(SgBackground::Bound(), bg);
    SgNode::Release(bg);
    EXPECT_EQ(SgBackground::Bound(), nullptr);

    // NavigationInfo passes bind on as its own eventOut.
    SgNavigationInfo nav;
    ASSERT_EQ(nav.type.GetCount(), 1);
    EXPECT_STREQ(nav.type.GetArray()[0].Get(), "WALK");
    EXPECT_EQ(nav.Member(0)->name, std::string("avatarSize"));
    SgRouter router;
    Probe sink;
    router.AddRoute(&nav, "bind", &sink, "b");
    SgSFBool no;
    no.Set(SG_FALSE);
    // Starting from TRUE shows that the FALSE arrives unchanged, whereas a Viewpoint sends isBound
    // TRUE whatever value it was given.
    sink.b.Set(SG_TRUE);
    EXPECT_EQ(nav.AcceptEvent("set_bind", &no, nullptr), 0);
    EXPECT_EQ(*sink.b.Get(), SG_FALSE);
}

TEST(Binding, BoundNodeDeletedWithoutReleaseLeavesNoPointer)
{
    auto* fog = new SgFog();
    fog->Bind();
    // Binding does not keep the node alive. Its destructor has to clear the shared pointer, or
    // Bound would return freed memory.
    delete fog;
    EXPECT_EQ(SgFog::Bound(), nullptr);
    auto* v = new SgViewpoint();
    v->Bind();
    delete v;
    // Deleted directly, the viewpoint leaves nothing bound. The default viewpoint does not step in
    // here as it does after DeleteNode.
    EXPECT_EQ(SgViewpoint::Bound(), nullptr);
}

TEST(Grouping, SoundDefaults)
{
    SgSound sound;
    ExpectVec(*sound.direction.Get(), 0, 0, 1);
    EXPECT_EQ(*sound.maxBack.Get(), 10.0f);
    EXPECT_EQ(*sound.minFront.Get(), 1.0f);
    EXPECT_EQ(*sound.spatialize.Get(), SG_TRUE);
    // Members are numbered by position, so a member added before spatialize shifts this index.
    EXPECT_EQ(sound.Member(9)->noEventIn, 1);   // spatialize is a plain field
}
