// Valid scenes whose constructs reach across the usual order of reading: interface nodes bound twice
// inside shared instances, labels inside one default value, a ROUTE inside the body of the node it
// names, a Script that holds itself or the node around it. Each is read whole and without a
// diagnostic.
#include <memory>

#include "SgAppearance.h"
#include "SgBox.h"
#include "SgCoordinate.h"
#include "SgIndexedFaceSet.h"
#include "SgCustomNode.h"
#include "SgGroup.h"
#include "SgMaterial.h"
#include "SgScript.h"
#include "SgShape.h"
#include "SgTimeSensor.h"
#include "SgTransform.h"
#include "runtime_test_util.h"

using namespace nodes_test;

namespace {
SgNode* Child(SgGroup* group, int i)
{
    return group && i < group->children.GetCount() ? group->children.GetArray()[i] : nullptr;
}
}

TEST(ValidScenes, NodeFieldBoundTwiceInsideSharedInstances)
{
    Scene s(R"(#VRML V2.0 utf8
PROTO Pair [ field SFNode look NULL ] {
  Group { children [
    Shape { appearance IS look geometry Box { } }
    Shape { appearance IS look geometry Box { size 1 1 1 } }
  ] }
}
PROTO Holder [ ] {
  Group { children [
    DEF Shared Pair { look DEF Paint Appearance { material Material { diffuseColor 1 0 0 } } }
    Transform { children USE Shared }
    Pair { look USE Paint }
  ] }
}
DEF A Holder { }
DEF B Holder { }
Transform { children USE A }
)");
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.err, "");
    ASSERT_EQ(s.partition.NumRootNodes(), 3);
    for (const char* label : {"A", "B"}) {
        auto* holder = s.Def<SgCustomNode>(label);
        ASSERT_NE(holder, nullptr) << label;
        ASSERT_NE(holder->Body(), nullptr) << label;
        auto* group = static_cast<SgGroup*>(holder->Body()->RootNode(0));
        ASSERT_NE(group, nullptr) << label;
        ASSERT_EQ(group->children.GetCount(), 3) << label;
        auto* shared = static_cast<SgCustomNode*>(Child(group, 0));
        auto* around = static_cast<SgTransform*>(Child(group, 1));
        ASSERT_EQ(Child(around, 0), shared) << label;
        // Both bound places of every Pair hold the one appearance the instance was given.
        SgNode* paint = nullptr;
        for (auto* pair : {shared, static_cast<SgCustomNode*>(Child(group, 2))}) {
            ASSERT_NE(pair->Body(), nullptr) << label;
            auto* inner = static_cast<SgGroup*>(pair->Body()->RootNode(0));
            ASSERT_EQ(inner->children.GetCount(), 2) << label;
            for (int i = 0; i < 2; ++i) {
                auto* shape = static_cast<SgShape*>(Child(inner, i));
                SgNode* look = *shape->appearance.Get();
                ASSERT_NE(look, nullptr) << label;
                EXPECT_STREQ(look->ClassName(), "SgAppearance");
                if (!paint)
                    paint = look;
                EXPECT_EQ(look, paint) << label;
            }
        }
    }
    EXPECT_NE(s.Def<SgCustomNode>("A")->Body()->RootNode(0), s.Def<SgCustomNode>("B")->Body()->RootNode(0));
}

// The outer prototype passes one shared value on to an inner one that binds it twice.
TEST(ValidScenes, SharedValuePassedThroughNestedInstances)
{
    Scene s(R"(#VRML V2.0 utf8
PROTO Pair [ field SFNode look NULL ] {
  Group { children [ Shape { appearance IS look geometry Box { } }
                     Shape { appearance IS look geometry Sphere { } } ] }
}
PROTO Holder [ field SFNode paint NULL ] {
  Group { children [ DEF Inner Pair { look IS paint } Transform { children USE Inner } Pair { look IS paint } ] }
}
DEF Paint Appearance { material Material { } }
Group { children [ DEF H1 Holder { paint USE Paint } DEF H2 Holder { paint USE Paint } ] }
)");
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.err, "");
    ASSERT_EQ(s.partition.NumRootNodes(), 2);
    SgNode* paint = s.Def<SgNode>("Paint");
    for (const char* label : {"H1", "H2"}) {
        auto* holder = s.Def<SgCustomNode>(label);
        ASSERT_NE(holder, nullptr) << label;
        ASSERT_NE(holder->Body(), nullptr) << label;
        auto* group = static_cast<SgGroup*>(holder->Body()->RootNode(0));
        ASSERT_EQ(group->children.GetCount(), 3) << label;
        for (int k : {0, 2}) {
            auto* pair = static_cast<SgCustomNode*>(Child(group, k));
            ASSERT_NE(pair->Body(), nullptr) << label;
            auto* inner = static_cast<SgGroup*>(pair->Body()->RootNode(0));
            ASSERT_EQ(inner->children.GetCount(), 2) << label;
            for (int i = 0; i < 2; ++i)
                EXPECT_EQ(*static_cast<SgShape*>(Child(inner, i))->appearance.Get(), paint) << label;
        }
    }
}

TEST(ValidScenes, DefAndUseInsideOneDefaultValue)
{
    Scene s(R"(#VRML V2.0 utf8
PROTO Row [ field MFNode parts [ DEF Cube Shape { geometry Box { size 2 2 2 } }
                                 Transform { translation 3 0 0 children USE Cube } ] ] {
  Group { children IS parts }
}
DEF R1 Row { }
DEF R2 Row { }
)");
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.err, "");
    ASSERT_EQ(s.partition.NumRootNodes(), 2);
    SgNode* first = nullptr;
    for (const char* label : {"R1", "R2"}) {
        auto* row = s.Def<SgCustomNode>(label);
        ASSERT_NE(row, nullptr);
        auto* group = static_cast<SgGroup*>(row->Body()->RootNode(0));
        ASSERT_EQ(group->children.GetCount(), 2) << label;
        auto* cube = static_cast<SgShape*>(Child(group, 0));
        EXPECT_STREQ(cube->ClassName(), "SgShape");
        EXPECT_EQ(Child(static_cast<SgTransform*>(Child(group, 1)), 0), cube) << label;
        auto* box = static_cast<SgBox*>(*cube->geometry.Get());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->size.Get()->x, 2.0f);
        if (!first)
            first = cube;
        EXPECT_EQ(cube, first) << label; // the instances hold the default's nodes
    }
    // A copy shares the default's nodes as the prototype does; written, the instances leave the
    // default out, and read back they hold its nodes again.
    std::unique_ptr<SgPartition> copy(s.partition.Duplicate());
    ASSERT_NE(copy, nullptr);
    auto* row = static_cast<SgCustomNode*>(copy->RootNode(0));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(static_cast<SgMFNode*>(row->LookUpMember("parts"))->GetArray()[0], first);
    copy.reset();
    EXPECT_STREQ(first->ClassName(), "SgShape");
    StringStream out;
    ASSERT_EQ(s.partition.Write(&out, static_cast<const void*>(nullptr)), 0);
    Scene back("#VRML V2.0 utf8\n" + out.Text());
    EXPECT_EQ(back.err, "") << out.Text();
    auto* again = back.Def<SgCustomNode>("R2");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(static_cast<SgMFNode*>(again->LookUpMember("parts"))->GetCount(), 2);
}

TEST(ValidScenes, RouteInsideABodyNamesNodesDefinedBefore)
{
    // A ROUTE inside a body sees the nodes defined before it, the node whose body holds it included.
    Scene s(R"(#VRML V2.0 utf8
DEF Mover PositionInterpolator { key [ 0 1 ] keyValue [ 0 0 0, 1 1 1 ] }
DEF Clock TimeSensor {
  loop TRUE
  ROUTE Clock.fraction_changed TO Mover.set_fraction
}
DEF Spot Transform {
  children [ Shape { geometry Box { } } ]
  ROUTE Mover.value_changed TO Spot.set_translation
}
DEF Spot2 Transform { ROUTE Spot.translation_changed TO Spot2.set_translation }
DEF G1 Group { }
DEF G2 Group { ROUTE G1.children TO G2.children }
)");
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.err, "");
    EXPECT_EQ(s.partition.NumRootNodes(), 6);
    EXPECT_EQ(s.partition.Router()->RouteCount(), 4);
    // The routes are live: an event at the clock's end moves both transforms.
    SgSFFloat half;
    half.Set(0.5f);
    s.Def<SgNode>("Clock")->SendEventOut("fraction", &half);
    EXPECT_FLOAT_EQ(s.Def<SgTransform>("Spot")->translation.Get()->x, 0.5f);
    EXPECT_FLOAT_EQ(s.Def<SgTransform>("Spot2")->translation.Get()->y, 0.5f);
    SgNode* box = new SgBox;
    s.Def<SgGroup>("G1")->children.Set(1, &box);
    ASSERT_EQ(s.Def<SgGroup>("G2")->children.GetCount(), 1);
    EXPECT_EQ(s.Def<SgGroup>("G2")->children.GetArray()[0], box);

    // A route from a node to itself, made inside its body, carries its event once.
    Scene own("#VRML V2.0 utf8\nDEF T Transform { ROUTE T.translation_changed TO T.set_translation }\n");
    EXPECT_EQ(own.err, "");
    ASSERT_EQ(own.partition.Router()->RouteCount(), 1);
    auto* t = own.Def<SgTransform>("T");
    ASSERT_NE(t, nullptr);
    t->translation.Set(SgVec3f(1, 2, 3));
    EXPECT_FLOAT_EQ(t->translation.Get()->z, 3.0f);
}

// After the bodies, a name is the node whose DEF stands last before its use in the text: an inner DEF
// of the same name comes after the outer one.
TEST(ValidScenes, ANameIsTheLastDefBeforeItsUse)
{
    Scene s(R"(#VRML V2.0 utf8
DEF P PositionInterpolator { key [ 0 1 ] keyValue [ 0 0 0, 2 2 2 ] }
DEF T Transform { children [ DEF T Transform { } ] }
ROUTE P.value_changed TO T.set_translation
DEF A Transform { translation 0 10 0 children [ DEF A Shape { geometry Box { } } ] }
Transform { children [ USE A ] }
)");
    EXPECT_EQ(s.err, "");
    ASSERT_EQ(s.partition.NumRootNodes(), 4);
    auto* outer = s.Root<SgTransform>(1);
    SgNode* inner = Child(outer, 0);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(s.partition.FindLabel("T"), inner);
    SgSFFloat half;
    half.Set(0.5f);
    ASSERT_EQ(s.partition.Router()->RouteCount(), 1);
    s.Def<SgNode>("P")->AcceptEvent("fraction", &half, s.partition.Router());
    EXPECT_FLOAT_EQ(static_cast<SgTransform*>(inner)->translation.Get()->x, 1.0f);
    EXPECT_FLOAT_EQ(outer->translation.Get()->x, 0.0f);
    SgNode* used = Child(s.Root<SgGroup>(3), 0);
    ASSERT_NE(used, nullptr);
    EXPECT_STREQ(used->ClassName(), "SgShape");
    EXPECT_EQ(used, Child(s.Root<SgGroup>(2), 0));
}

TEST(ValidScenes, ScriptHoldsItselfAndTheNodesAroundIt)
{
    Scene s(R"(#VRML V2.0 utf8
DEF Clock TimeSensor { }
DEF Self Script {
  eventIn SFTime tick
  field SFNode me USE Self
  field MFNode all [ USE Self ]
  url "javascript: function tick() { }"
}
ROUTE Clock.cycleTime TO Self.tick
DEF TheGroup Transform {
  children [
    DEF Inner Script { field SFNode around USE TheGroup }
    Shape { geometry Box { } }
  ]
}
)");
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.err, "");
    ASSERT_EQ(s.partition.NumRootNodes(), 3);
    EXPECT_EQ(s.partition.Router()->RouteCount(), 1);
    auto* script = s.Def<SgScript>("Self");
    ASSERT_NE(script, nullptr);
    auto* me = static_cast<SgSFNode*>(script->LookUpMember("me"));
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(*me->Get(), script);
    auto* all = static_cast<SgMFNode*>(script->LookUpMember("all"));
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(all->GetCount(), 1);
    EXPECT_EQ(all->GetArray()[0], script);
    auto* group = s.Def<SgTransform>("TheGroup");
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->children.GetCount(), 2);
    auto* inner = s.Def<SgScript>("Inner");
    EXPECT_EQ(Child(group, 0), inner);
    EXPECT_EQ(*static_cast<SgSFNode*>(inner->LookUpMember("around"))->Get(), group);

    // Written, it reads back the same.
    StringStream out;
    ASSERT_EQ(s.partition.Write(&out, static_cast<const void*>(nullptr)), 0);
    EXPECT_NE(out.Text().find("USE Self"), std::string::npos) << out.Text();
    EXPECT_NE(out.Text().find("USE TheGroup"), std::string::npos) << out.Text();
    Scene back("#VRML V2.0 utf8\n" + out.Text());
    EXPECT_EQ(back.err, "") << out.Text();
    auto* again = back.Def<SgScript>("Self");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(*static_cast<SgSFNode*>(again->LookUpMember("me"))->Get(), again);
    auto* groupAgain = back.Def<SgTransform>("TheGroup");
    ASSERT_NE(groupAgain, nullptr);
    EXPECT_EQ(*static_cast<SgSFNode*>(back.Def<SgScript>("Inner")->LookUpMember("around"))->Get(), groupAgain);

    // A copy holds its own copies the same way.
    std::unique_ptr<SgPartition> copy(s.partition.Duplicate());
    ASSERT_NE(copy, nullptr);
    auto* groupCopy = static_cast<SgTransform*>(copy->FindLabel("TheGroup"));
    ASSERT_NE(groupCopy, nullptr);
    EXPECT_NE(groupCopy, group);
    EXPECT_EQ(*static_cast<SgSFNode*>(Child(groupCopy, 0)->LookUpMember("around"))->Get(), groupCopy);

    // Inside a prototype every instance's Script holds itself.
    Scene proto(R"(#VRML V2.0 utf8
PROTO Ticker [ ] { DEF Me Script { field SFNode me USE Me field MFNode all [ USE Me ] } }
Ticker { } Ticker { }
)");
    EXPECT_EQ(proto.err, "");
    ASSERT_EQ(proto.partition.NumRootNodes(), 2);
    SgNode* seen = nullptr;
    for (int i = 0; i < 2; ++i) {
        auto* ticker = static_cast<SgCustomNode*>(proto.partition.RootNode(i));
        ASSERT_NE(ticker->Body(), nullptr);
        SgNode* body = ticker->Body()->RootNode(0);
        ASSERT_NE(body, nullptr);
        EXPECT_NE(body, seen);
        seen = body;
        EXPECT_EQ(*static_cast<SgSFNode*>(body->LookUpMember("me"))->Get(), body);
        EXPECT_EQ(static_cast<SgMFNode*>(body->LookUpMember("all"))->GetArray()[0], body);
    }
}

// A Script holding the node around it makes a ring of holds; the scene lets go of it when it goes, so
// the nodes are freed.
TEST(ValidScenes, ARingThroughAScriptIsFreedWithItsScene)
{
    SgNode* group = nullptr;
    SgNode* script = nullptr;
    {
        Scene s("#VRML V2.0 utf8\nDEF G Group { children [ DEF S Script { field MFNode up [ USE G, USE G ] } ] }\n");
        EXPECT_EQ(s.err, "");
        group = s.partition.FindLabel("G");
        script = s.partition.FindLabel("S");
        ASSERT_NE(group, nullptr);
        ASSERT_NE(script, nullptr);
        SgNode::AddRef(group);
        SgNode::AddRef(script);
    }
    // Only the hold taken here is left on the group; once it goes, the group lets go of the Script.
    EXPECT_EQ(SgNode::RefCount(group), 1);
    SgNode::Release(group);
    EXPECT_EQ(SgNode::RefCount(script), 1);
    SgNode::Release(script);
}

// What is invalid still gets its diagnostic.
TEST(ValidScenes, InvalidNamesStillReported)
{
    struct Case {
        const char* text;
        const char* message;
    } const cases[] = {
        {"Group { children [ USE Nowhere ] }", "Failed to USE Nowhere"},
        {"DEF T TimeSensor { ROUTE T.fraction_changed TO Later.set_fraction }", "Failed to look up"},
        {"Script { field SFNode me USE Me }", "Failed to USE Me"},
        // Only a Script may hold a node whose body is being read: anywhere else the node would become
        // its own descendant, and there is no older node of the name.
        {"DEF G Group { children [ USE G ] }", "Failed to USE G"},
        {"DEF S Script { field SFNode g Group { children USE S } }", "Failed to USE S"},
        {"DEF T Transform { children [ Group { children [ USE T ] } ] }", "Failed to USE T"},
    };
    for (const Case& c : cases) {
        Scene s(std::string("#VRML V2.0 utf8\n") + c.text + "\n");
        EXPECT_NE(s.err.find(c.message), std::string::npos) << c.text << "\n" << s.err;
    }
}

// The text of a number list is freed once its values are read: lists of every size (one chunk, many
// chunks, a group that turns out not to be numbers) read back whole and in order.
TEST(ValidScenes, NumberListsReadBackAfterTheirTextIsFreed)
{
    std::string text = "#VRML V2.0 utf8\n";
    const int sizes[] = {1, 40, 3000, 20000};
    for (int n : sizes) {
        text += "Shape { geometry IndexedFaceSet { coord Coordinate { point [";
        for (int i = 0; i < n; ++i)
            text += " " + std::to_string(i) + ".5 " + std::to_string(-i) + " 1e1,";
        text += " ] } coordIndex [";
        for (int i = 0; i < n; ++i)
            text += " " + std::to_string(i);
        text += " -1 ] } }\n";
    }
    text += "WorldInfo { info [ \"a\" ] title \"t\" }\n";
    Scene s(text);
    EXPECT_EQ(s.err, "");
    ASSERT_EQ(s.partition.NumRootNodes(), 5);
    for (int k = 0; k < 4; ++k) {
        auto* shape = s.Root<SgShape>(k);
        auto* faces = static_cast<SgIndexedFaceSet*>(*shape->geometry.Get());
        auto* coord = static_cast<SgCoordinate*>(*faces->coord.Get());
        ASSERT_EQ(coord->point.GetCount(), sizes[k]);
        ASSERT_EQ(faces->coordIndex.GetCount(), sizes[k] + 1);
        for (int i = 0; i < sizes[k]; i += 7) {
            EXPECT_EQ(coord->point.GetArray()[i].x, i + 0.5f);
            EXPECT_EQ(coord->point.GetArray()[i].y, -i);
            EXPECT_EQ(coord->point.GetArray()[i].z, 10.0f);
            EXPECT_EQ(faces->coordIndex.GetArray()[i], i);
        }
        EXPECT_EQ(faces->coordIndex.GetArray()[sizes[k]], -1);
    }
}
