// Node base: registration, member look-up and reading, events, reference counting, duplication hooks,
// typed accessors, writing, class records and the node factory over all 54 names.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "SgClassInfo.h"
#include "SgColor.h"
#include "SgCoordinate.h"
#include "SgGroup.h"
#include "SgIsTableSet.h"
#include "SgMaterial.h"
#include "SgNodeDuplicator.h"
#include "SgNormal.h"
#include "SgPointLight.h"
#include "SgScalarInterpolator.h"
#include "SgShape.h"
#include "SgBox.h"
#include "SgTextureCoordinate.h"
#include "SgTransform.h"
#include "nodes_test_util.h"

using namespace nodes_test;

namespace {

// 257 members: the last one overflows the table.
class Crowded : public SgNode {
public:
    // The fields vector gets its full size before the first registration. The table keeps the
    // address of each element, so a vector that grew later would leave those addresses dangling.
    Crowded() : fields(257)
    {
        // All names are built before the first one is handed over. Growth of the vector could move
        // the strings and with them the characters behind c_str().
        for (int i = 0; i < 257; ++i) {
            names.push_back("m" + std::to_string(i));
        }
        // Each result is kept, so that the last success at index 255 and the refusal at index 256
        // can be told apart.
        for (int i = 0; i < 257; ++i)
            results.push_back(RegisterMember(names[static_cast<std::size_t>(i)].c_str(), &fields[static_cast<std::size_t>(i)], 0));
        RegisterDone();
    }
    // The destructor body runs while the fields vector is still alive. By the time the base
    // destructor runs the fields are gone, so member nodes have to be released here.
    ~Crowded() override { ReleaseMemberNodes(); }
    std::vector<SgSFInt> fields;
    std::vector<std::string> names;
    std::vector<int> results;
};

// 257 special eventIns: the last one overflows.
class Eventful : public SgNode {
public:
    Eventful()
    {
        for (int i = 0; i < 257; ++i)
            names.push_back("e" + std::to_string(i));
        // Only the result of the last call is kept, which is that of e256, the 257th name.
        for (const std::string& n : names)
            last = RegisterEventIn(n.c_str());
        RegisterDone();
    }
    std::vector<std::string> names;
    int last = 0;
};

// A plain field later named as a special eventIn: events set it and reach ExecSpecialEvent as well.
class PlainThenSpecial : public SgNode {
public:
    // The order of these calls is what the class is for. Both level and later are plain when they
    // are registered, then level is named as an eventIn, then level2 follows. Only level is opened
    // to events by this; the two others stay closed, whether they come before or after the call.
    PlainThenSpecial()
    {
        RegisterMember("level", &level, 1);
        RegisterMember("later", &later, 1);
        RegisterEventIn("level");
        RegisterMember("level2", &later2, 1);
        RegisterDone();
    }
    ~PlainThenSpecial() override { ReleaseMemberNodes(); }
    // The name arrives without its set_ prefix and is copied into a string, so the test can read
    // it after the call has returned.
    int ExecSpecialEvent(const char* name, SgField*, SgRouter*) override
    {
        special = name;
        return 0;
    }
    SgSFInt level, later, later2;
    std::string special;
};

// Counts its own destruction and OnRelease calls, in order.
class Tracked : public Probe {
public:
    // The log is borrowed. It must outlive the node, because the destructor still writes to it.
    explicit Tracked(std::vector<std::string>* log) : log_(log) {}
    ~Tracked() override { log_->push_back("deleted"); }
    void OnRelease() override { log_->push_back("released"); }

private:
    std::vector<std::string>* log_;
};

}  // namespace

TEST(NodeRegistration, MembersKeepOrderKindAndEventIns)
{
    SgGroup g;
    ASSERT_EQ(g.MemberCount(), 3);
    EXPECT_STREQ(g.Member(0)->name, "children");
    EXPECT_EQ(g.Member(0)->noEventIn, 0);
    EXPECT_EQ(g.Member(0)->noEventOut, 0);
    EXPECT_STREQ(g.Member(2)->name, "bboxSize");
    EXPECT_EQ(g.Member(2)->noEventIn, 1);
    EXPECT_EQ(g.Member(2)->noEventOut, 1);
    // The field carries the same plain mark as the table entry, and below it also knows its owner
    // and name. Registration therefore writes to the field as well as to the table.
    EXPECT_EQ(g.bboxSize.Plain(), 1);
    EXPECT_EQ(g.children.Owner(), &g);
    EXPECT_STREQ(g.children.Name(), "children");
    ASSERT_EQ(g.EventInCount(), 2);
    EXPECT_STREQ(g.EventIn(0)->name, "addChildren");
    EXPECT_STREQ(g.EventIn(1)->name, "removeChildren");
    EXPECT_EQ(g.Member(3), nullptr);

    // A derived class continues its base's registrations.
    SgTransform t;
    // The base constructor runs first, so children keeps index 0 and the members of Transform
    // follow those of Group. Transform adds no special eventIn, which leaves the count at 2.
    ASSERT_EQ(t.MemberCount(), 8);
    EXPECT_STREQ(t.Member(0)->name, "children");
    EXPECT_STREQ(t.Member(7)->name, "translation");
    EXPECT_EQ(t.EventInCount(), 2);
}

TEST(NodeRegistration, TableOverflowKeeps256AndReportsOnce)
{
    std::unique_ptr<Crowded> c;
    // The message comes out of the constructor, so construction has to happen inside the capture.
    // The unique_ptr lets the object live on after the lambda ends.
    std::string err = Stderr([&] { c = std::make_unique<Crowded>(); });
    EXPECT_EQ(err, "SgNode::RegisterMember\n  Member Table Overflow.\n");
    EXPECT_EQ(c->MemberCount(), 256);
    EXPECT_EQ(c->results[255], 0);
    // Indices 0 to 255 fill the table. The 257th call is refused with SG_ERR, and its name cannot
    // be found afterwards, while m255 still leads to its own field.
    EXPECT_EQ(c->results[256], SG_ERR);
    EXPECT_EQ(c->FindMember("m256"), nullptr);
    EXPECT_EQ(c->FindMember("m255"), &c->fields[255]);
}

TEST(NodeRegistration, EventTableOverflow)
{
    std::unique_ptr<Eventful> e;
    std::string err = Stderr([&] { e = std::make_unique<Eventful>(); });
    EXPECT_EQ(err, "SgNode::RegisterEventIn\n  Event Table Overflow.\n");
    EXPECT_EQ(e->last, SG_ERR);
    // The eventIn table has the same limit of 256 as the member table, and the refused name does
    // not raise the count.
    EXPECT_EQ(e->EventInCount(), 256);
}

TEST(NodeRegistration, SpecialEventInOpensAnEarlierPlainMember)
{
    PlainThenSpecial n;
    EXPECT_EQ(n.Member(0)->noEventIn, 0);   // level: registered before the eventIn
    EXPECT_EQ(n.Member(1)->noEventIn, 1);
    EXPECT_EQ(n.Member(2)->noEventIn, 1);   // registered after it
    SgSFInt v;
    v.Set(7);
    // One event does two things here: the value 7 is copied into the field, and the special
    // handler is called with the bare name. The result is 0 because both succeed.
    EXPECT_EQ(n.AcceptEvent("set_level", &v, nullptr), 0);
    EXPECT_EQ(*n.level.Get(), 7);
    EXPECT_EQ(n.special, "level");
}

TEST(NodeRegistration, RegisterEventOutOfUnknownMember)
{
    Probe p;
    std::string err = Stderr([&] { EXPECT_EQ(p.RegisterEventOut("nothing"), SG_ERR); });
    EXPECT_EQ(err, "SgNode::RegisterEventOut()\n  Unknown member nothing is specified.\n  Information :\n"
                   "    RegisterEventOut regists any member's eventOut.\n    Must not be used for special eventOut.\n");
    // Naming a plain member as an eventOut clears the plain mark on the field and noEventOut in
    // the table. Both have to change together, as the field and the table each hold their own copy
    // of the state.
    EXPECT_EQ(p.RegisterEventOut("p"), 0);
    EXPECT_EQ(p.p.Plain(), 0);
    EXPECT_EQ(p.Member(2)->noEventOut, 0);
}

TEST(NodeMembers, LookUpAndDefineName)
{
    SgTransform t;
    EXPECT_EQ(t.LookUpMember("scale"), &t.scale);
    // Tags are compared with their case, so Scale does not find scale. A miss is reported on
    // stderr and also gives null.
    std::string err = Stderr([&] { EXPECT_EQ(t.LookUpMember("Scale"), nullptr); });
    EXPECT_EQ(err, "SgNode::LookUpMember()\n  Member not found.\n  Node Type      : SgTransform\n"
                   "  Requested Tag : Scale\n");

    // A node without a name answers with an empty string, not null, so callers can compare it
    // directly.
    EXPECT_STREQ(t.DefineName(), "");
    t.SetDefineName("Arm");
    EXPECT_STREQ(t.DefineName(), "Arm");
    // The longest name accepted has 255 characters. With 256 the call is refused and the old name
    // Arm stays whole, rather than being replaced by a shortened one.
    err = Stderr([&] { t.SetDefineName(std::string(256, 'a').c_str()); });
    EXPECT_EQ(err, "SgNode::SetDefineName\n  Name is too long.\n");
    EXPECT_STREQ(t.DefineName(), "Arm");
    t.SetDefineName(std::string(255, 'b').c_str());
    EXPECT_EQ(std::string(t.DefineName()), std::string(255, 'b'));
}

TEST(NodeMembers, BodyWithUnknownTagIsRefused)
{
    Scene s("Transform { translation 1 2 3 bogus 1 }\nGroup {}\n");
    // The text is searched for, not compared as a whole, so other lines of the reader may stand
    // around it.
    EXPECT_NE(s.err.find("SgNode::RealizeMember\n  Unknown Tag bogus\n  Class = SgTransform\n"), std::string::npos);
    // The whole Transform is dropped, including the translation that was read without trouble.
    // Reading then resumes at Group, which becomes root node 0.
    ASSERT_EQ(s.partition.NumRootNodes(), 1);
    EXPECT_STREQ(s.partition.RootNode(0)->ClassName(), "SgGroup");
}

TEST(NodeMembers, MalformedValueGoesOnWithTheNextToken)
{
    // The rotation takes four tokens; the word x among them converts to 0 and reading goes on.
    Scene s("Transform { rotation 0 1 0 x translation 4 5 6 }\n");
    ASSERT_EQ(s.partition.NumRootNodes(), 1);
    auto* t = s.Root<SgTransform>(0);
    // The word x sits in the fourth place, which is the angle. The translation after it comes out
    // right only if exactly four tokens were taken.
    EXPECT_EQ(t->rotation.Get()->angle, 0.0f);
    ExpectVec(*t->translation.Get(), 4, 5, 6);
}

TEST(NodeEvents, BaseNamesReachTheSameMember)
{
    SgTransform t;
    SgSFVec3f v;
    for (const char* tag : {"set_translation", "translation", "translation_changed"}) {
        // The third component is the length of the tag, so it is 15, 11 and 19 in turn. A value
        // left over from an earlier pass can therefore not satisfy the check.
        v.Set(SgVec3f(1, 2, static_cast<float>(std::strlen(tag))));
        EXPECT_EQ(t.AcceptEvent(tag, &v, nullptr), 0) << tag;
        ExpectVec(*t.translation.Get(), 1, 2, static_cast<float>(std::strlen(tag)));
    }
}

TEST(NodeEvents, RefusedEvents)
{
    Probe p;
    SgSFFloat f;
    // A refused event names the tag exactly as received, with its set_ prefix, next to the type of
    // the field sent and the class of the node.
    std::string err = Stderr([&] { EXPECT_EQ(p.AcceptEvent("set_nothing", &f, nullptr), SG_ERR); });
    EXPECT_EQ(err, "SgNode::AcceptEvent()\nNode has no event.\n  Tag received   : set_nothing\n"
                   "  Field Received : SgSFFloat\n  Accepter       : Probe\n");
    // A plain field takes no events.
    SgSFInt i;
    err = Stderr([&] { EXPECT_EQ(p.AcceptEvent("p", &i, nullptr), SG_ERR); });
    EXPECT_NE(err.find("Node has no event."), std::string::npos);
    // A field of another type.
    err = Stderr([&] { EXPECT_EQ(p.AcceptEvent("x", &f, nullptr), SG_ERR); });
    EXPECT_EQ(err, "SgField::CopyTo()\n  Attempted to copy between different types.\n  Original : SgSFFloat\n"
                   "  Target   : SgSFVec3f\n");
    // A special eventIn reaches ExecSpecialEvent; its failure is the result.
    EXPECT_EQ(p.AcceptEvent("set_ping", &f, nullptr), 0);
    // The handler's own result is passed back to the sender, so a failure in it looks the same to
    // the caller as an unknown event.
    p.specialResult = SG_ERR;
    EXPECT_EQ(p.AcceptEvent("ping", &f, nullptr), SG_ERR);
    // The call that failed is in the list too, and set_ping and ping both arrive as ping.
    EXPECT_EQ(p.specials, (std::vector<std::string>{"ping", "ping"}));
}

TEST(NodeEvents, GroupingNodesRefuseAddChildren)
{
    SgGroup g;
    SgMFNode nodes;
    // Group does register addChildren, so the look-up succeeds and the event gets as far as
    // ExecSpecialEvent. The base version answers there, and it only reports and fails.
    std::string err = Stderr([&] { EXPECT_EQ(g.AcceptEvent("addChildren", &nodes, nullptr), SG_ERR); });
    EXPECT_EQ(err, "SgNode::ExecSpecialEvent()\n  Special Event is not defined.\n  Owner Type = SgGroup\n");
}

TEST(NodeEvents, MemberChangesTellTheOwner)
{
    Probe p;
    p.f.Set(2.0f);
    p.p.Set(3);   // plain: the owner hears of it, no event
    // The names come in the order of the Set calls, one entry for each.
    EXPECT_EQ(p.changes, (std::vector<std::string>{"f", "p"}));
    EXPECT_EQ(p.SendEventOut("f", &p.f), 0);   // no router: nothing to do
}

TEST(NodeReferences, ReleaseDeletesAtZeroAfterOnRelease)
{
    std::vector<std::string> log;
    // The node must come from new, because Release deletes it when the count reaches 0.
    auto* n = new Tracked(&log);
    EXPECT_EQ(SgNode::AddRef(n), 1);
    EXPECT_EQ(SgNode::RefCount(n), 1);
    // The count goes from 1 to 0. OnRelease is called while the object is still whole, and only
    // then does the delete follow; the log shows this order.
    SgNode::Release(n);
    EXPECT_EQ(log, (std::vector<std::string>{"released", "deleted"}));

    // Held by a field of another node as well: the first release keeps it.
    log.clear();
    auto* shared = new Tracked(&log);
    auto* group = new SgGroup();
    SgNode::AddRef(group);
    SgNode::AddRef(shared);
    SgNode* held[] = {shared};
    // Storing a node in a field takes a reference of its own: 1 from AddRef above plus 1 from the
    // field makes 2.
    group->children.Set(1, held);
    EXPECT_EQ(SgNode::RefCount(shared), 2);
    SgNode::Release(shared);
    EXPECT_TRUE(log.empty());
    SgNode::Release(group);   // the group's field drops the last reference
    EXPECT_EQ(log, (std::vector<std::string>{"released", "deleted"}));

    // Null nodes are accepted; a count of 0 released with step 1 stays alive at -1.
    EXPECT_EQ(SgNode::AddRef(nullptr), 0);
    SgNode::Release(nullptr);
    // This one lives on the stack, so the release below must not reach the delete. It goes from 0
    // to -1 and passes by the zero that would trigger it.
    Probe kept;
    SgNode::Release(&kept);
    EXPECT_EQ(SgNode::RefCount(&kept), -1);
    SgNode::SetRefCount(&kept, 0);
}

TEST(NodeReferences, KeepSwitchAndStepZero)
{
    std::vector<std::string> log;
    auto* n = new Tracked(&log);
    SgNode::AddRef(n);
    // With the switch on, a release still lowers the count but no longer deletes, so the node
    // stays at 0 without its OnRelease being called.
    SgNode::SetKeepSwitch(1);
    SgNode::Release(n);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(SgNode::RefCount(n), 0);
    SgNode::SetKeepSwitch(0);

    // With a step of 0, taking and dropping references leaves the count as it is. The node kept
    // alive above therefore stays at 0, and a single release is enough to delete it.
    SgNode::SetReferenceStep(0);
    EXPECT_EQ(SgNode::AddRef(n), 0);
    EXPECT_EQ(SgNode::RefCount(n), 0);
    SgNode::Release(n);   // step 0 deletes a node whose count is 0
    // The step and the keep switch are static and apply to all nodes, so each goes back to its
    // normal value here. A test that left them changed would upset the counting in the ones after
    // it.
    SgNode::SetReferenceStep(1);
    EXPECT_EQ(log, (std::vector<std::string>{"released", "deleted"}));
}

TEST(NodeDuplication, DuplicateCopiesMembersOrRefuses)
{
    // The base class cannot make an instance of itself. Duplicate passes that on as null, so
    // callers have to test the result before using it.
    SgNode plain;
    std::string err = Stderr([&] { EXPECT_EQ(plain.Duplicate(), nullptr); });
    EXPECT_EQ(err, "SgNode::NewInstance is called.\n  This function must not be called.\n  Owner = SgNode\n");

    // Every node class of a scene can be copied, so that prototype bodies holding any of them can be
    // instanced.
    SgPointLight light;
    // The value differs from the default, so the copy proves that members are carried over and not
    // merely that a fresh light was made.
    light.intensity.Set(0.25f);
    SgNode* lightCopy = light.Duplicate();
    ASSERT_NE(lightCopy, nullptr);
    EXPECT_EQ(*static_cast<SgPointLight*>(lightCopy)->intensity.Get(), 0.25f);
    delete lightCopy;

    SgTransform t;
    t.translation.Set(SgVec3f(1, 2, 3));
    t.rotation.Set(SgRotation(0, 1, 0, 0.5f));
    // The source holds one reference here to show that the count is not copied: the duplicate
    // starts at 0 and belongs to the caller.
    SgNode::AddRef(&t);
    SgNode* c = t.Duplicate();
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->ClassName(), "SgTransform");
    EXPECT_EQ(SgNode::RefCount(c), 0);
    ExpectVec(*static_cast<SgTransform*>(c)->translation.Get(), 1, 2, 3);
    EXPECT_EQ(static_cast<SgTransform*>(c)->rotation.Get()->angle, 0.5f);
    delete c;
    // The node is on the stack, so the reference is taken back by setting the count. A Release
    // would bring it from 1 to 0 and delete it.
    SgNode::SetRefCount(&t, 0);
}

TEST(NodeDuplication, CollectUsesCountsSharedNodes)
{
    auto* group = new SgGroup();
    auto* box = new SgBox();
    // The same box stands in the list twice, so the field holds two references to one node.
    SgNode* two[] = {box, box};
    group->children.Set(2, two);
    // The group itself comes first with a count of 1. The box has one entry with a count of 2, not
    // two entries, which tells a duplicator that both places share one copy.
    SgNodeDuplicator* list = group->CollectUses(nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->source, group);
    EXPECT_EQ(list->refCount, 1);
    ASSERT_NE(list->next, nullptr);
    EXPECT_EQ(list->next->source, box);
    EXPECT_EQ(list->next->refCount, 2);
    EXPECT_EQ(list->next->next, nullptr);
    // This frees the entries of the list only. The nodes they point to stay alive, and the group
    // is deleted separately after it.
    SgNodeDuplicator::FreeList(list);
    delete group;   // never held: plain delete, which drops the box's two references
}

TEST(NodeAccessors, TypedAccessorsCheckClassAndIndex)
{
    SgCoordinate coord;
    SgVec3f pts[] = {{1, 2, 3}, {4, 5, 6}};
    coord.point.Set(2, pts);
    EXPECT_EQ(SgNode::GetCoord(&coord, 1), coord.point.Get(1));
    // A null node gives null without a message, unlike a node of the wrong class.
    EXPECT_EQ(SgNode::GetCoord(nullptr, 0), nullptr);
    // The maximum in the message is the length of the list. With two points the valid indices are
    // 0 and 1, so 2 is already outside.
    std::string err = Stderr([&] { EXPECT_EQ(SgNode::GetCoord(&coord, 2), nullptr); });
    EXPECT_EQ(err, "SgNode::GetCoord()\n  Index 2 is out of range.\n  Maximum 2\n");
    // GetCoord itself looks only at the upper end. A negative index goes on to the field, whose
    // own check reports it in different words.
    err = Stderr([&] { EXPECT_EQ(SgNode::GetCoord(&coord, -1), nullptr); });
    EXPECT_EQ(err, "SgMFVec3f::Get()\n  Index Out Of Range.\n  Requested -1\n  Maximum   2\n");

    SgColor color;
    err = Stderr([&] { EXPECT_EQ(SgNode::GetCoord(&color, 0), nullptr); });
    EXPECT_EQ(err, "SgNode::GetCoord()\n  Source node is not a Coordinate node.\n  SgColor is given.\n");
    err = Stderr([&] { EXPECT_EQ(SgNode::GetColor(&coord, 0), nullptr); });
    EXPECT_EQ(err, "SgNode::GetColor()\n  Source node is not a Color node.\n  SgCoordinate is given.\n");
    SgCol c(1, 0, 0);
    color.color.Set(1, &c);
    EXPECT_EQ(SgNode::GetColor(&color, 0)->r, 1.0f);
    err = Stderr([&] { EXPECT_EQ(SgNode::GetColor(&color, 1), nullptr); });
    EXPECT_EQ(err, "SgNode::GetColor()\n  Index 1 is out of range.\n  Maximum 1\n");

    SgNormal normal;
    SgTextureCoordinate tc;
    // These accessors return the address of the field inside the node, so a change made through it
    // changes the node. GetMFVec3f serves two classes, Coordinate and Normal.
    EXPECT_EQ(SgNode::GetMFVec3f(&coord), &coord.point);
    EXPECT_EQ(SgNode::GetMFVec3f(&normal), &normal.vector);
    EXPECT_EQ(SgNode::GetMFVec2f(&tc), &tc.point);
    EXPECT_EQ(SgNode::GetMFColor(&color), &color.color);
    EXPECT_EQ(SgNode::GetMFVec3f(nullptr), nullptr);
    err = Stderr([&] {
        EXPECT_EQ(SgNode::GetMFVec3f(&color), nullptr);
        EXPECT_EQ(SgNode::GetMFVec2f(&coord), nullptr);
        EXPECT_EQ(SgNode::GetMFColor(&coord), nullptr);
    });
    EXPECT_EQ(err, "SgNode::GetMFVec3f()\n  Node must be SgCoordinate or SgNormal.\n"
                   "SgNode::GetMFVec2f()\n  Node must be SgTextureCoordinate.\n"
                   "SgNode::GetMFColor()\n  Node must be SgColor.\n");
}

TEST(NodeWriting, DefaultsLeftOutAndDefUse)
{
    StringStream out;
    SgGroup empty;
    empty.Write(&out, nullptr);
    EXPECT_EQ(out.Text(), "Group\n{\n}\n");

    StringStream m;
    SgMaterial mat;
    // This sets the value the member already has by default. Writing compares values and does not
    // ask whether Set was called, so only transparency appears.
    mat.diffuseColor.Set(SgCol(0.8f, 0.8f, 0.8f));
    mat.transparency.Set(0.5f);
    mat.Write(&m, nullptr);
    EXPECT_EQ(m.Text(), "Material\n{\ntransparency 0.5\n}\n");

    // A DEF name with a blank is quoted; the second write of a node is a USE.
    StringStream d;
    SgBox box;
    box.SetDefineName("my box");
    box.Write(&d, nullptr);
    box.Write(&d, nullptr);
    EXPECT_EQ(d.Text(), "DEF \"my box\" Box\n{\n}\nUSE \"my box\"\n");
    StringStream u;
    // The box was last written as a USE. Under its new name and into a new stream it is defined in
    // full again before USE B can refer to it.
    box.SetDefineName("B");
    box.size.Set(SgVec3f(1, 2, 3));
    box.Write(&u, nullptr);
    box.Write(&u, nullptr);
    EXPECT_EQ(u.Text(), "DEF B Box\n{\nsize 1 2 3\n}\nUSE B\n");
}

TEST(NodeWriting, AliasesWrittenOnceAndNestedNodes)
{
    StringStream out;
    SgScalarInterpolator s;
    float k[] = {0, 1};
    s.key.Set(2, k);
    s.keyValue.Set(2, k);
    s.Write(&out, nullptr);
    EXPECT_EQ(out.Text(), "ScalarInterpolator\n{\nkey [\n0,1\n]\n\nkeyValue [\n0,1\n]\n\n}\n");

    StringStream nested;
    auto* shape = new SgShape();
    SgNode::AddRef(shape);
    // The field takes the only reference to the new box, so releasing the shape at the end frees
    // both.
    shape->geometry.Set(new SgBox());
    shape->Write(&nested, nullptr);
    EXPECT_EQ(nested.Text(), "Shape\n{\ngeometry Box\n{\n}\n\n}\n");
    SgNode::Release(shape);
}

TEST(NodeWriting, IsLinesOfTheNode)
{
    SgPartition body;
    Probe target;
    Probe other;
    // Both tables go into one set but aim at different nodes. Writing target must pick out the
    // line for its own member x and leave out the one that belongs to other.
    SgIsTable a, b;
    std::strcpy(a.exportName, "size");
    std::strcpy(a.targetMember, "x");
    a.target = &target;
    std::strcpy(b.exportName, "speed");
    std::strcpy(b.targetMember, "f");
    b.target = &other;
    SgChainNode<SgIsTable*>* list = nullptr;
    SgChain<SgIsTable*>::Append(&list, &a);
    SgChain<SgIsTable*>::Append(&list, &b);
    SgIsTableSet set;
    set.eventIns = list;
    StringStream out;
    target.Write(&out, &set);
    EXPECT_NE(out.Text().find("x IS size\n}\n"), std::string::npos);
    EXPECT_EQ(out.Text().find("speed"), std::string::npos);
    // The chain stores only pointers, and the tables are locals of this test, so just the links
    // are freed.
    SgChain<SgIsTable*>::Free(list);
}

TEST(NodeClasses, RecordsAndKindOf)
{
    SgTransform t;
    // The answer is a distance plus one: 1 for the class itself, 2 for its parent, and so on up to
    // 4 for SgObject. It is 0 when the class is not an ancestor, so the result also works as a
    // truth value.
    EXPECT_EQ(SgClassInfo::IsKindOf(t.ClassInfo(), "SgTransform"), 1);
    EXPECT_EQ(SgClassInfo::IsKindOf(t.ClassInfo(), "SgGroup"), 2);
    EXPECT_EQ(SgClassInfo::IsKindOf(t.ClassInfo(), "SgNode"), 3);
    EXPECT_EQ(SgClassInfo::IsKindOf(t.ClassInfo(), "SgObject"), 4);
    EXPECT_EQ(SgClassInfo::IsKindOf(t.ClassInfo(), "SgShape"), 0);
    SgScalarInterpolator s;
    EXPECT_EQ(SgClassInfo::IsKindOf(s.ClassInfo(), "SgInterpolatorBase"), 2);
    // A class record belongs to the class and not to the object, so a second Transform must not
    // add one.
    const int before = SgClassInfo::Count();
    SgTransform again;
    EXPECT_EQ(SgClassInfo::Count(), before);
}

TEST(NodeClasses, FactoryMakesAll54AndEachMakesNewInstances)
{
    // The order matters. Root node i is compared with name i below, so the text and the checks
    // rely on the same sequence.
    static const char* const kNames[] = {
        "Group", "Transform", "Anchor", "Collision", "Billboard", "Inline", "LOD", "Switch",
        "DirectionalLight", "PointLight", "SpotLight", "Shape", "AudioClip", "Sound", "Script", "WorldInfo",
        "ProximitySensor", "TimeSensor", "VisibilitySensor", "TouchSensor", "CylinderSensor", "SphereSensor",
        "PlaneSensor", "Sphere", "Box", "Cylinder", "Cone", "Text", "PointSet", "IndexedLineSet",
        "IndexedFaceSet", "Extrusion", "ElevationGrid", "Coordinate", "Normal", "Color", "TextureCoordinate",
        "Appearance", "Material", "ImageTexture", "PixelTexture", "MovieTexture", "TextureTransform",
        "FontStyle", "ScalarInterpolator", "PositionInterpolator", "CoordinateInterpolator",
        "OrientationInterpolator", "NormalInterpolator", "ColorInterpolator", "Viewpoint", "Fog",
        "Background", "NavigationInfo"};
    // Classes that keep the base NewInstance and so cannot be duplicated: none.
    static const std::vector<std::string> kNoInstance = {};
    std::string text;
    for (const char* n : kNames)
        text += std::string(n) + " { }\n";
    Scene s(text);
    // No message at all is allowed, which shows that each name was known and that an empty body is
    // accepted for each of them.
    EXPECT_EQ(s.err, "");
    ASSERT_EQ(s.partition.NumRootNodes(), 54);
    for (int i = 0; i < 54; ++i) {
        SgNode* n = s.partition.RootNode(i);
        EXPECT_EQ(std::string(n->ClassName()), "Sg" + std::string(kNames[i]));
        EXPECT_EQ(SgClassInfo::IsKindOf(n->ClassInfo(), "SgNode") > 0, true) << kNames[i];
        SgNode* copy = nullptr;
        std::string err = Stderr([&] { copy = n->NewInstance(); });
        bool refused = std::find(kNoInstance.begin(), kNoInstance.end(), kNames[i]) != kNoInstance.end();
        // A null result has to match the list of exceptions in both directions. As that list is
        // empty, each class must return an instance.
        EXPECT_EQ(copy == nullptr, refused) << kNames[i];
        if (copy) {
            // An instance of a parent class would also be non-null, so the class name is compared
            // as well. This catches a class that inherits NewInstance instead of defining its own.
            EXPECT_STREQ(copy->ClassName(), n->ClassName());
            delete copy;
        } else {
            EXPECT_EQ(err, "SgNode::NewInstance is called.\n  This function must not be called.\n  Owner = Sg" +
                               std::string(kNames[i]) + "\n");
        }
    }
}
