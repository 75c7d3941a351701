// Prototype instances: interface defaults and IS bindings, nesting, events through the interface,
// use before and after the definition, EXTERNPROTO and its limits; Script interfaces.
#include <fstream>

#include <sys/stat.h>

#include "SgAppearance.h"
#include "SgBox.h"
#include "SgGroup.h"
#include "SgMaterial.h"
#include "SgScript.h"
#include "SgShape.h"
#include "SgTimeSensor.h"
#include "SgTouchSensor.h"
#include "runtime_test_util.h"

using namespace nodes_test;
using namespace runtime_test;

namespace {
// The material and box of a Block instance's body.
struct BlockBody {
    explicit BlockBody(SgNode* instance)
    {
        auto* custom = static_cast<SgCustomNode*>(instance);
        auto* group = static_cast<SgGroup*>(custom->Body()->RootNode(0));
        touch = static_cast<SgTouchSensor*>(group->children.GetArray()[0]);
        auto* shape = static_cast<SgShape*>(group->children.GetArray()[1]);
        auto* appearance = static_cast<SgAppearance*>(*shape->appearance.Get());
        auto* tint = static_cast<SgCustomNode*>(*appearance->material.Get());
        material = static_cast<SgMaterial*>(tint->Body()->RootNode(0));
        box = static_cast<SgBox*>(*shape->geometry.Get());
    }
    SgTouchSensor* touch;
    SgMaterial* material;
    SgBox* box;
};
}

TEST(Prototypes, DefaultsAndValuesReachTheBoundMembersThroughNesting)
{
    Fixture f("runtime_protos.wrl");
    ASSERT_EQ(f.status, 0);
    ASSERT_EQ(f.partition.NumRootNodes(), 3);
    SgNode* first = f.partition.FindLabel("First");
    SgNode* second = f.partition.FindLabel("Second");
    ASSERT_NE(first, nullptr);
    ASSERT_STREQ(first->ClassName(), "SgCustomNode");
    BlockBody a(first), b(second);
    // Defaults of the outer prototype pass through the inner one.
    ExpectVec(SgVec3f(a.material->diffuseColor.Get()->r, a.material->diffuseColor.Get()->g,
                      a.material->diffuseColor.Get()->b), 1, 0, 0);
    ExpectVec(*a.box->size.Get(), 1, 2, 3);
    ExpectVec(SgVec3f(b.material->diffuseColor.Get()->r, b.material->diffuseColor.Get()->g,
                      b.material->diffuseColor.Get()->b), 0, 1, 0);
    ExpectVec(*b.box->size.Get(), 4, 5, 6);
    // Every instance has a body of its own.
    EXPECT_NE(a.box, b.box);
    EXPECT_NE(a.material, b.material);

    // A later change of an instance's field reaches its body only.
    SgSFVec3f big;
    big.Set(SgVec3f(9, 9, 9));
    big.CopyTo(first->LookUpMember("size"));
    ExpectVec(*a.box->size.Get(), 9, 9, 9);
    ExpectVec(*b.box->size.Get(), 4, 5, 6);
}

TEST(Prototypes, EventsTravelThroughTheInterface)
{
    Fixture f("runtime_protos.wrl");
    SgNode* first = f.partition.FindLabel("First");
    BlockBody a(first);
    // In: an event to the instance's eventIn reaches the bound member of the body.
    SgSFBool off;
    off.Set(SG_FALSE);
    EXPECT_EQ(first->AcceptEvent("set_hidden", &off, f.partition.Router()), 0);
    EXPECT_EQ(*a.touch->enabled.Get(), SG_FALSE);
    // Out: the body's touch time leaves through the instance and its route to the clock.
    SgSFTime when;
    when.Set(42.0f);
    a.touch->SendEventOut("touchTime", &when);
    auto* clock = static_cast<SgTimeSensor*>(f.partition.FindLabel("Clock"));
    EXPECT_EQ(*clock->startTime.Get(), 42.0f);
}

TEST(Prototypes, UsedBeforeDefinitionIsUnknownAfterItIsInstanced)
{
    Scene s("Thing { }\nPROTO Thing [ field SFFloat r 2 ] { Sphere { radius IS r } }\nThing { r 3 }\n");
    EXPECT_EQ(s.err, "Unknown Node Identifier Thing\nSkipping Unknown Node.\n");
    ASSERT_EQ(s.partition.NumRootNodes(), 1);
    EXPECT_STREQ(s.partition.RootNode(0)->ClassName(), "SgCustomNode");
    SgVec3f lo, hi;
    ASSERT_EQ(s.partition.BoundingBox(&lo, &hi), 0);
    ExpectVec(hi, 3, 3, 3);
}

TEST(Prototypes, RecursionEndsWithAnError)
{
    // A body naming its own prototype: the name is not defined yet inside its body.
    Scene direct("PROTO Loop [ ] { Group { children [ Loop { } ] } }\nLoop { }\n");
    EXPECT_NE(direct.err.find("Unknown Node Identifier Loop"), std::string::npos);
    EXPECT_EQ(direct.partition.NumRootNodes(), 1);

    // Two files whose prototypes lead into each other.
    std::string a = UniqueDataPath();
    std::string b = UniqueDataPath();
    std::string bName = b.substr(b.rfind('/') + 1);
    std::string aName = a.substr(a.rfind('/') + 1);
    std::ofstream(b) << "#VRML V2.0 utf8\nEXTERNPROTO A [ ] \"" << aName << "\"\nPROTO B [ ] { A { } }\n";
    std::ofstream(a) << "#VRML V2.0 utf8\nEXTERNPROTO B [ ] \"" << bName << "\"\nPROTO A [ ] { B { } }\nB { }\n";
    LoadedFile loop(a);
    EXPECT_EQ(loop.status, 0);
    EXPECT_NE(loop.err.find("Prototype recursion through"), std::string::npos) << loop.err;
}

TEST(Prototypes, ExternProtoFollowsLocalFilesOnly)
{
    std::string lib = UniqueDataPath();
    std::string libName = lib.substr(lib.rfind('/') + 1);
    std::ofstream(lib) << "#VRML V2.0 utf8\nPROTO Ball [ field SFFloat r 1 ] { Sphere { radius IS r } }\n"
                          "PROTO Other [ ] { Box { } }\n";
    std::string scene = "EXTERNPROTO Ball [ field SFFloat r ] [ \"http://example.com/lib.wrl#Ball\" \"" + libName +
                        "\" ]\nEXTERNPROTO Cube [ ] \"" + libName + "#Other\"\nEXTERNPROTO Gone [ ] \"missing.wrl\"\n"
                        "Ball { r 2 }\nCube { }\n";
    Scene s(scene);
    EXPECT_NE(s.err.find("Only local files are followed: http://example.com/lib.wrl"), std::string::npos) << s.err;
    EXPECT_NE(s.err.find("  VRML file not found.\n"), std::string::npos) << s.err;
    ASSERT_EQ(s.partition.NumRootNodes(), 2);
    SgVec3f lo, hi;
    ASSERT_EQ(s.partition.RootNode(0)->GetBoundingBox(&lo, &hi), 0);
    ExpectVec(hi, 2, 2, 2);
    ASSERT_EQ(s.partition.RootNode(1)->GetBoundingBox(&lo, &hi), 0);
    ExpectVec(hi, 1, 1, 1);
}

TEST(Prototypes, ExternProtoReadsPlainFilesOnly)
{
    // A FIFO without a writer would block the open; a device such as /dev/zero would never end.
    std::string fifo = UniqueDataPath();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Scene s("EXTERNPROTO A [ ] \"" + fifo + "\"\nEXTERNPROTO B [ ] \"/dev/zero\"\nGroup { }\n");
    EXPECT_EQ(s.partition.NumRootNodes(), 1);
    std::size_t first = s.err.find("  VRML file not found.\n");
    ASSERT_NE(first, std::string::npos) << s.err;
    EXPECT_NE(s.err.find("  VRML file not found.\n", first + 1), std::string::npos) << s.err;
}

// Copies of a partition share its prototypes: whichever goes first, they are freed once.
TEST(Prototypes, SharedPrototypeListsAreFreedOnce)
{
    for (int order = 0; order < 2; ++order) {
        auto* s = new Scene("PROTO P [ field SFFloat r 1 ] { Sphere { radius IS r } }\nP { r 2 }\n");
        SgPartition* copy = s->partition.Duplicate();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->Prototypes(), s->partition.Prototypes());
        if (order == 0) {
            delete s;
            SgNode* more = copy->CreateNode("P");
            ASSERT_NE(more, nullptr);
            delete more;
            delete copy;
        } else {
            delete copy;
            delete s;
        }
    }
}

TEST(Prototypes, MalformedDeclarationsAreReported)
{
    Scene s("PROTO [ ] { }\nEXTERNPROTO X\nGroup { }\n");
    EXPECT_NE(s.err.find("SgPartition::RealizeProto()\n  Illegal PROTO definition.\n  Line number = 1\n"),
              std::string::npos)
        << s.err;
    EXPECT_NE(s.err.find("SgPartition::RealizeExternProto()\n  Illegal EXTERNPROTO definition.\n"), std::string::npos);
    EXPECT_EQ(s.partition.NumRootNodes(), 1);
}

TEST(Prototypes, EventsOfUnknownTypeOrWithoutNameAreRefused)
{
    // Kept, such an event would be written back without a type the reader accepts.
    Scene s("PROTO P [ eventOut Bogus touched eventIn SFBool go ] { Group { } }\nP { }\n");
    EXPECT_NE(s.err.find("SgPartition::RealizeMemberTable()\n  Unknown Field = Bogus\n"), std::string::npos) << s.err;
    EXPECT_EQ(s.err.find("Unknown Field = SFBool"), std::string::npos) << s.err;
    EXPECT_EQ(s.partition.NumRootNodes(), 1);

    Scene bare("PROTO Q [ eventIn SFBool set_ eventIn SFBool set_go ] { Group { } }\nQ { }\n");
    EXPECT_NE(bare.err.find("SgPartition::RealizeMemberTable()\n  Error in defining parameter table.\n"),
              std::string::npos)
        << bare.err;
    EXPECT_EQ(bare.partition.NumRootNodes(), 1);
}

TEST(Prototypes, ANameDeclaredTwiceIsRefusedAndTheRestIsRead)
{
    // Kept, the second would be a member no value, binding or copy reaches; its nodes were lost.
    Scene s("PROTO Pair [ field SFNode look NULL field SFNode look Appearance { } eventIn SFBool look\n"
            "  field SFVec3f size 1 2 3 ] { Shape { appearance IS look geometry Box { size IS size } } }\n"
            "Pair { look Appearance { } size 4 5 6 }\n");
    // The second field and the eventIn are refused; the field after them is read.
    const std::string refused = "SgPartition::RealizeMemberTable()\n  Name declared twice = look\n  Line number = 1\n";
    std::size_t at = s.err.find(refused);
    ASSERT_NE(at, std::string::npos) << s.err;
    EXPECT_NE(s.err.find(refused, at + 1), std::string::npos) << s.err;
    ASSERT_EQ(s.partition.NumRootNodes(), 1);
    auto* pair = static_cast<SgCustomNode*>(s.partition.RootNode(0));
    ASSERT_NE(pair->Body(), nullptr);
    auto* shape = static_cast<SgShape*>(pair->Body()->RootNode(0));
    ASSERT_NE(shape, nullptr);
    ASSERT_NE(*shape->appearance.Get(), nullptr);
    EXPECT_STREQ((*shape->appearance.Get())->ClassName(), "SgAppearance");
    ExpectVec(*static_cast<SgBox*>(*shape->geometry.Get())->size.Get(), 4, 5, 6);
}

TEST(ScriptInterface, DeclarationsAreMembersAndRoutesResolve)
{
    Fixture f("runtime_script.wrl");
    EXPECT_EQ(f.err, "");
    ASSERT_EQ(f.partition.NumRootNodes(), 3);
    auto* script = static_cast<SgScript*>(f.partition.FindLabel("Logic"));
    ASSERT_NE(script, nullptr);
    ASSERT_EQ(script->DeclarationCount(), 5);
    EXPECT_EQ(*static_cast<SgSFFloat*>(script->LookUpMember("scale"))->Get(), 2.5f);
    EXPECT_EQ(*static_cast<SgSFNode*>(script->LookUpMember("target"))->Get(), f.partition.FindLabel("Clock"));
    EXPECT_EQ(static_cast<SgMFString*>(script->LookUpMember("names"))->GetCount(), 2);
    EXPECT_EQ(f.partition.Router()->RouteCount(), 2);
    // The clock's fraction reaches the script's eventIn (nothing runs it).
    SgSFFloat half;
    half.Set(0.5f);
    EXPECT_EQ(script->AcceptEvent("fraction", &half, f.partition.Router()), 0);
    EXPECT_EQ(*static_cast<SgSFFloat*>(script->LookUpMember("fraction"))->Get(), 0.5f);
    // Written back with its declarations and the routes under their declared names.
    std::string text = WriteText(f.partition);
    EXPECT_NE(text.find("eventIn SFFloat fraction\n"), std::string::npos) << text;
    EXPECT_NE(text.find("eventOut SFColor colour_changed\n"), std::string::npos) << text;
    EXPECT_NE(text.find("field SFFloat scale 2.5\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ROUTE Logic.colour_changed TO Mat.set_diffuseColor\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ROUTE Clock.fraction_changed TO Logic.fraction\n"), std::string::npos) << text;
}

TEST(ScriptInterface, BadDeclarationsDropTheNode)
{
    Scene s("Script { field SFNothing x 1 }\nScript { eventIn SFFloat }\nGroup { }\n");
    EXPECT_NE(s.err.find("Unknown Field = SFNothing"), std::string::npos) << s.err;
    EXPECT_EQ(s.partition.NumRootNodes(), 2);
}
