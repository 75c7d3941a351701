// Scene partition: statements, DEF/USE, the node factory, interfaces, IS bindings and routes, read
// from fixture files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "SgClassInfo.h"
#include "SgField.h"
#include "SgFieldTable.h"
#include "SgIsTable.h"
#include "SgNode.h"
#include "SgPartition.h"
#include "SgRouter.h"
#include "core_test_util.h"
#include "kaxTestFolder.h"

namespace {
std::string Fixture(const char* name)
{
    return std::string(VRML_TEST_DATA) + "/" + name;
}

// Writes the text to a file of the case's own folder and loads it; stderr of the load is kept.
struct Loaded {
    // The file is written in binary mode, so line ends reach the loader as given. Two Loaded in
    // one case share the default name and the later one overwrites the file; the checks use the
    // partition in memory, so both stay usable.
    explicit Loaded(const std::string& text, const char* name = "core_scene.wrl")
    {
        path = kaxtest::TestPath(name);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        testing::internal::CaptureStderr();
        status = partition.Load(path.c_str());
        err = testing::internal::GetCapturedStderr();
    }
    // Gives a text for a missing root too, so a wrong index shows up as a failed comparison
    // instead of a null access.
    std::string Class(int i) const
    {
        SgNode* n = partition.RootNode(i);
        return n ? n->ClassName() : "(null)";
    }
    std::string path;
    SgPartition partition;
    int status = -1;
    std::string err;
};

// The last message RealizeNode() writes when it yields no node, after any more specific ones.
const char* kTail = "Error at SgPartition::RealizeNode()\n\n";
}

// A file holding only the header line is a valid, empty scene with status 0. A file that cannot be
// opened gives 1 and writes nothing, so the status is the caller's only sign of it. Root indexes
// outside the list, negative ones included, give null.
TEST(CorePartition, EmptyAndMissingFiles)
{
    Loaded header("#VRML V2.0 utf8\n");
    EXPECT_EQ(header.status, 0);
    EXPECT_EQ(header.partition.NumRootNodes(), 0);
    EXPECT_EQ(header.err, "");
    // Without an SgLoadBase the base path is the path passed to Load().
    EXPECT_STREQ(header.partition.BasePath(), header.path.c_str());

    SgPartition p;
    testing::internal::CaptureStderr();
    EXPECT_EQ(p.Load("/nonexistent/scene.wrl"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(p.RootNode(0), nullptr);
    EXPECT_EQ(p.RootNode(-1), nullptr);
}

TEST(CorePartition, RootNodesInOrder)
{
    // NULL is accepted between nodes but takes no place in the root list, so Transform is root 1
    // and not root 2.
    Loaded l("#VRML V2.0 utf8\nGroup {} NULL Transform { translation 1 2 3 }\n");
    EXPECT_EQ(l.err, "");
    ASSERT_EQ(l.partition.NumRootNodes(), 2);
    EXPECT_EQ(l.Class(0), "SgGroup");
    EXPECT_EQ(l.Class(1), "SgTransform");
    EXPECT_EQ(SgNode::RefCount(l.partition.RootNode(0)), 1);
    // IsKindOf() answers with a distance, not a yes or no: 1 for the class itself, 2 for its
    // direct base, 0 for no relation. The Transform check uses at least 2, which allows for
    // classes between it and SgNode.
    EXPECT_EQ(SgClassInfo::IsKindOf(l.partition.ClassInfo(), "SgPartition"), 1);
    EXPECT_EQ(SgClassInfo::IsKindOf(l.partition.ClassInfo(), "SgObject"), 2);
    EXPECT_EQ(SgClassInfo::IsKindOf(l.partition.ClassInfo(), "SgNode"), 0);
    EXPECT_GE(SgClassInfo::IsKindOf(l.partition.RootNode(1)->ClassInfo(), "SgNode"), 2);
}

TEST(CorePartition, DefUseShareOneNode)
{
    // USE yields the very node that DEF made. At the top level that node is already a root, so
    // AppendNode() refuses it and one root remains.
    Loaded l("DEF B Group {}\nUSE B\n");
    EXPECT_EQ(l.err, "SgPartition::AppendNode()\n  Node is already included.\n");
    ASSERT_EQ(l.partition.NumRootNodes(), 1);
    EXPECT_STREQ(l.partition.RootNode(0)->DefineName(), "B");
    EXPECT_EQ(l.partition.FindLabel("B"), l.partition.RootNode(0));

    Loaded twice("DEF X Group {}\nDEF X Transform {}\nGroup { children [ USE X ] }\n");
    ASSERT_EQ(twice.partition.NumRootNodes(), 3);
    SgNode* last = twice.partition.RootNode(2);
    SgField* children = last->FindMember("children");
    ASSERT_NE(children, nullptr);
    auto* mf = static_cast<SgMFNode*>(children);
    ASSERT_EQ(mf->GetCount(), 1);
    EXPECT_EQ(mf->GetArray()[0], twice.partition.RootNode(1)) << "the newest DEF shadows the older";
    // Held by the root list, the children field and its label.
    EXPECT_EQ(SgNode::RefCount(twice.partition.RootNode(1)), 3);
    // Redefining a name adds a label and does not replace the old one, so both X labels are still
    // counted though FindLabel() reaches only the newer.
    EXPECT_EQ(twice.partition.Labels()->Count(), 2);

    // A label names its node once the body is read: a USE inside the body finds the older node of
    // the name.
    Loaded older("DEF A Box {}\nDEF A Group { children [ USE A ] }\n");
    EXPECT_EQ(older.err, "");
    ASSERT_EQ(older.partition.NumRootNodes(), 2);
    auto* inner = static_cast<SgMFNode*>(older.partition.RootNode(1)->FindMember("children"));
    ASSERT_EQ(inner->GetCount(), 1);
    EXPECT_EQ(inner->GetArray()[0], older.partition.RootNode(0));
    EXPECT_EQ(older.Class(0), "SgBox");
    // Once the Group's body is complete its own label is in place, and the name now leads to the
    // Group instead of the Box.
    EXPECT_EQ(older.partition.FindLabel("A"), older.partition.RootNode(1));
}

// Deleting a root shifts the ones after it; a deleted root may be appended again (at the end), a held
// one may not, in the scene or in its copy.
TEST(CorePartition, RootListAfterDeleteAppendAndCopy)
{
    Loaded l("#VRML V2.0 utf8\nGroup {} Transform {} Switch {}\n");
    SgPartition& p = l.partition;
    ASSERT_EQ(p.NumRootNodes(), 3);
    SgNode* t = p.RootNode(1);
    SgNode::AddRef(t);   // kept alive across its removal
    EXPECT_EQ(p.DeleteNode(t), 0);
    ASSERT_EQ(p.NumRootNodes(), 2);
    EXPECT_EQ(l.Class(0), "SgGroup");
    EXPECT_EQ(l.Class(1), "SgSwitch");
    EXPECT_EQ(p.RootNode(2), nullptr);
    testing::internal::CaptureStderr();
    // The extra reference keeps t valid here, so the refusal is about membership in the list and
    // not about a dead pointer.
    EXPECT_NE(p.DeleteNode(t), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "SgPartition::DeleteNode()\n  Node is not included.\n");
    // The list takes its reference before the test gives up its own. Releasing first would drop
    // the last reference to t.
    EXPECT_EQ(p.AppendNode(t), 0);
    SgNode::Release(t);
    ASSERT_EQ(p.NumRootNodes(), 3);
    EXPECT_EQ(p.RootNode(2), t);
    testing::internal::CaptureStderr();
    EXPECT_NE(p.AppendNode(p.RootNode(0)), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "SgPartition::AppendNode()\n  Node is already included.\n");
    EXPECT_EQ(p.NumRootNodes(), 3);

    SgPartition* copy = p.Duplicate();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->NumRootNodes(), 3);
    EXPECT_STREQ(copy->RootNode(2)->ClassName(), "SgTransform");
    // Duplicate() copies the nodes as well as the list, which is why t itself can be appended to
    // the copy below.
    EXPECT_NE(copy->RootNode(2), t);
    testing::internal::CaptureStderr();
    EXPECT_NE(copy->AppendNode(copy->RootNode(1)), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "SgPartition::AppendNode()\n  Node is already included.\n");
    EXPECT_EQ(copy->AppendNode(t), 0);   // the source's node is not the copy's
    EXPECT_EQ(copy->NumRootNodes(), 4);
    delete copy;
}

TEST(CorePartition, UseOfAnUnknownLabel)
{
    // Two pairs of messages come from one mistake: after the failed USE, the word nowhere is left
    // in the input and is read again as a node type, which is unknown too.
    Loaded l("USE nowhere\n");
    EXPECT_EQ(l.err, "Failed to USE nowhere\nSgPartition::RealizeUse()\n  Error at line number 1\n"
                     "Unknown Node Identifier nowhere\nSkipping Unknown Node.\n");
    EXPECT_EQ(l.partition.NumRootNodes(), 0);
}

TEST(CorePartition, UnknownNodesAreSkippedWithTheirBraces)
{
    // The skip follows the braces to their match, with the bracketed list inside, so reading
    // resumes exactly at Group.
    Loaded l("Gizmo { a 1 b [ 2 ] } Group {}\n");
    EXPECT_EQ(l.err, "Unknown Node Identifier Gizmo\nSkipping Unknown Node.\n");
    ASSERT_EQ(l.partition.NumRootNodes(), 1);
    EXPECT_EQ(l.Class(0), "SgGroup");

    // Keywords are case sensitive. The lower-case def and the X are each taken for an unknown node
    // type with no braces to skip, and Group is then read as an unnamed root.
    Loaded cases("def X Group {}\n");
    EXPECT_EQ(cases.err, "Unknown Node Identifier def\nSkipping Unknown Node.\n"
                         "Unknown Node Identifier X\nSkipping Unknown Node.\n");
    EXPECT_EQ(cases.partition.NumRootNodes(), 1);
}

TEST(CorePartition, ProtoDeclarationsAreRealized)
{
    // The declaration itself adds no root; the instance Thing {} and the Group do, giving 2. The
    // comma after the Group is accepted as a separator.
    Loaded l("PROTO Thing [ field SFFloat size 1 ] { Group {} }\nThing {}\nGroup {},\n");
    // The instance's default goes nowhere: no member of the body is bound to it.
    EXPECT_EQ(l.err, "SgPartition::OwnerMemberChanged()\n  IS target not found.(Maybe not used)\n"
                     "  Export Name = size\n  Field Type = SgSFFloat\n");
    ASSERT_EQ(l.partition.NumRootNodes(), 2);
    EXPECT_STREQ(l.partition.RootNode(0)->ClassName(), "SgCustomNode");
    ASSERT_NE(l.partition.Prototypes(), nullptr);
    EXPECT_STREQ(l.partition.Prototypes()->value->ProtoName(), "Thing");
}

TEST(CorePartition, InterfaceTableAndBraceBody)
{
    // The table mixes good and bad entries on purpose. An unknown specifier is reported and passed
    // over, and an unknown field type ends in the table error, yet the entries declared before
    // them stay usable and the brace body is still read.
    Loaded l("[ field SFFloat size 1.5 exposedField MFInt32 list [ 1 2 ] eventIn SFTime set_start "
             "eventOut SFBool active_changed bogus SFInt x field SFNothing y 3 ]\n"
             "{ Group {} }\nTransform {}\n");
    EXPECT_EQ(l.err, "SgPartition::RealizeMemberTable()\n  Unknown Type Specifier bogus\n  Line number = 1\n"
                     "SgCreateField()\n  Unknown Field Type SFNothing\n"
                     "SgPartition::RealizeMemberTable()\n  Unknown Field = SFNothing\n  Line number = 1\n"
                     "SgPartition::RealizeMemberTable()\n  Error in defining parameter table.\n  Line number = 1\n");
    SgChainNode<SgFieldTable*>* f = l.partition.FieldTable();
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->value->typeName, "SFFloat");
    // The flag tells a plain field, 1, from an exposedField, 0.
    EXPECT_EQ(f->value->fieldFlag, 1);
    EXPECT_EQ(*static_cast<SgSFFloat*>(f->value->value)->Get(), 1.5f);
    ASSERT_NE(f->next, nullptr);
    EXPECT_EQ(f->next->value->fieldFlag, 0);
    EXPECT_EQ(static_cast<SgMFInt*>(f->next->value->value)->GetCount(), 2);
    ASSERT_NE(l.partition.EventInTable(), nullptr);
    // The set_ prefix and the _changed suffix are stripped for memberName, so set_start is matched
    // as start; declaredName keeps the spelling of the file.
    EXPECT_STREQ(l.partition.EventInTable()->value->memberName, "start");
    EXPECT_STREQ(l.partition.EventInTable()->value->declaredName, "set_start");
    ASSERT_NE(l.partition.EventOutTable(), nullptr);
    EXPECT_STREQ(l.partition.EventOutTable()->value->memberName, "active");
    // The brace group's content is the scene; what follows it is not read.
    ASSERT_EQ(l.partition.NumRootNodes(), 1);
    EXPECT_EQ(l.Class(0), "SgGroup");
}

TEST(CorePartition, NodeWithAnUnknownMemberIsDropped)
{
    // One unknown member costs the whole node, even though translation was read correctly before
    // it. Reading then goes on after the node, so the Group is the only root.
    Loaded l("Transform { translation 1 2 3 bogus 1 }\nGroup {}\n");
    EXPECT_EQ(l.err, "SgNode::RealizeMember\n  Unknown Tag bogus\n  Class = SgTransform\n"
                     "Failed to Realize Member.\nLine Number 2\n" + std::string(kTail));
    ASSERT_EQ(l.partition.NumRootNodes(), 1);
    EXPECT_EQ(l.Class(0), "SgGroup");
}

TEST(CorePartition, LabelsInsideADroppedNodeStaySafe)
{
    // The outer Group is dropped for its unknown member, but the label Inner keeps its Transform
    // alive. The later USE and the ROUTE both reach that node, so the label must hold a reference
    // of its own and not rely on the parent.
    Loaded l("Group { children [ DEF Inner Transform {} ] bogus 1 }\n"
             "DEF Out Group { children [ USE Inner ] }\nROUTE Out.children TO Inner.children\n");
    ASSERT_EQ(l.partition.NumRootNodes(), 1);
    auto* mf = static_cast<SgMFNode*>(l.partition.RootNode(0)->FindMember("children"));
    ASSERT_EQ(mf->GetCount(), 1);
    EXPECT_STREQ(mf->GetArray()[0]->ClassName(), "SgTransform");
    EXPECT_EQ(l.partition.Router()->RouteCount(), 1);
}

TEST(CorePartition, TruncatedStatementsDoNotStall)
{
    // Each text stops, or closes a bracket, where a statement still wants a word. The load has to
    // come to an end and return 0 for each; the three cases after the loop check what is written.
    for (const char* text : {"DEF", "USE", "Group { children [ DEF ] }", "Group { children [ USE ] }",
                             "ROUTE a.b", "DEF a DEF b DEF c", "[ field SFFloat ]", "Transform { translation 1 }"}) {
        Loaded l(text);
        EXPECT_EQ(l.status, 0) << text;
    }
    Loaded def("DEF");
    EXPECT_EQ(def.err, "SgPartition::RealizeDef()\n  Failed to fetch label for DEF.\n  Line number = 1\n");
    Loaded use("USE");
    EXPECT_EQ(use.err, "No label is defined for USE directive.\nSgPartition::RealizeUse()\n  Error at line number 1\n");
    Loaded table("[ field SFFloat ]");
    EXPECT_EQ(table.err, "SgPartition::RealizeMemberTable()\n  Error in defining parameter table.\n  Line number = 1\n");

    SgPartition p;
    // An empty token list is the shortest truncation: RealizeNode() gives null and writes just its
    // closing message.
    SgToken* none = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(p.RealizeNode(&none), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kTail);
}

TEST(CorePartition, DeepStatementChainsAreRefused)
{
    // Each DEF takes the statement after it as its node, so this text nests 5000 deep before it
    // reaches a Group. The load must still finish with status 0 and a single root.
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "DEF a" + std::to_string(i) + " ";
    text += "Group {}";
    Loaded l(text);
    EXPECT_EQ(l.status, 0);
    EXPECT_EQ(l.partition.NumRootNodes(), 1);
}

TEST(CorePartition, RoutesAndIsBindings)
{
    Loaded l("DEF T Transform {}\nDEF U Transform {}\nROUTE T.translation_changed TO U.set_translation\n");
    EXPECT_EQ(l.err, "");
    SgRouter* r = l.partition.Router();
    ASSERT_EQ(r->RouteCount(), 1);
    SgNode *src = nullptr, *dst = nullptr;
    // GetRoute() copies the event names into these buffers and is given no length, so they must be
    // big enough for the names used.
    char se[256], de[256];
    ASSERT_EQ(r->GetRoute(&src, se, &dst, de, 0), 0);
    EXPECT_EQ(src, l.partition.FindLabel("T"));
    // The router keeps both ends under the bare member name: translation_changed and
    // set_translation are each stored as translation.
    EXPECT_STREQ(se, "translation");
    EXPECT_STREQ(de, "translation");

    auto* t = static_cast<SgSFVec3f*>(src->FindMember("translation"));
    // Setting the source field is enough to send the value along the route, so U has y 5 without
    // any further call.
    t->Set(SgVec3f(4, 5, 6));
    EXPECT_EQ(static_cast<SgSFVec3f*>(dst->FindMember("translation"))->Get()->y, 5.0f);

    // The target label does not exist, so the route is reported and not added; the scene around it
    // still loads.
    Loaded bad("DEF T Transform {}\nROUTE T.translation TO Nobody.translation\n");
    EXPECT_NE(bad.err.find("Failed to realize route.\n"), std::string::npos);
    EXPECT_EQ(bad.partition.Router()->RouteCount(), 0);

    // IS bindings against a declared interface.
    SgPartition body;
    // The partition gets its interface straight from tokens, with no file. It must be in place
    // before the lookups, since IsLookUp() matches each member of the node against it.
    Tokens decl("[ exposedField SFVec3f where 1 2 3 eventIn SFVec3f set_go eventOut SFVec3f went_changed ]");
    body.RealizeMemberTable(decl.head);
    SgNode* n = body.CreateNode("Transform");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(body.IsLookUp(n, "translation", "where"), 0);
    EXPECT_EQ(body.IsLookUp(n, "set_translation", "set_go"), 0);
    EXPECT_EQ(body.IsLookUp(n, "translation_changed", "went_changed"), 0);
    testing::internal::CaptureStderr();
    // Here the node does have the member scale, but the interface declares no such export. The
    // pairs below fail the other way round: the interface has the name and the node does not.
    EXPECT_EQ(body.IsLookUp(n, "scale", "nothing"), SG_ERR);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "SgPartition::IsLookUp()\n  'IS' target not found.\n  Target Name  = scale\n"
              "  Export Name  = nothing\n  Owner Type   = SgTransform\n");
    // A field or eventIn the node does not have is no target, whatever the interface declares.
    for (auto [member, iface] : {std::pair{"where", "where"}, std::pair{"set_nowhere", "set_go"}}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(body.IsLookUp(n, member, iface), SG_ERR) << member;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("'IS' target not found."), std::string::npos);
    }
    // Three bindings succeeded and two routes stand. The incoming names are kept in the IS tables
    // checked next, where set_go is stored as go.
    EXPECT_EQ(body.Router()->RouteCount(), 2);
    ASSERT_NE(body.IsFieldTable(), nullptr);
    EXPECT_STREQ(body.IsFieldTable()->value->targetMember, "translation");
    EXPECT_STREQ(body.IsEventInTable()->value->exportName, "go");

    SgSFVec3f value;
    value.Set(SgVec3f(7, 8, 9));
    // The bound member's own event leaves the body, which has no owner node here.
    testing::internal::CaptureStderr();
    // Plays the part of an owner whose member where has changed: the field table leads from where
    // to translation, and the node receives the value, z 9.
    EXPECT_EQ(body.OwnerMemberChanged("where", &value), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(static_cast<SgSFVec3f*>(n->FindMember("translation"))->Get()->z, 9.0f);
    testing::internal::CaptureStderr();
    // An exported name with nothing bound to it is no failure. The call still returns 0 and only
    // writes a notice.
    EXPECT_EQ(body.OwnerMemberChanged("unused", &value), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "SgPartition::OwnerMemberChanged()\n  IS target not found.(Maybe not used)\n"
              "  Export Name = unused\n  Field Type = SgSFVec3f\n");
    // The factory's node comes without a reference, so appending it at the end gives it an owner.
    EXPECT_EQ(body.AppendNode(n), 0);
}

TEST(CorePartition, AppendDeleteAndLabels)
{
    SgPartition p;
    SgNode* g = p.CreateNode("Group");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(p.AppendNode(g), 0);
    // The root list holds the only reference; CreateNode() adds none.
    EXPECT_EQ(SgNode::RefCount(g), 1);
    EXPECT_EQ(p.AddLabel("G", g), 0);
    EXPECT_EQ(p.FindLabel("G"), g);
    EXPECT_EQ(p.RemoveLabel("G"), 0);
    // A label can be removed once. The second try returns 1, and the node stays a root throughout.
    EXPECT_EQ(p.RemoveLabel("G"), 1);
    EXPECT_EQ(p.FindLabel("G"), nullptr);
    SgNode* keep = p.CreateNode("Group");
    // Without this reference DeleteNode() would drop the last one, and keep could not be examined
    // afterwards. The count of 1 after the delete is the test's own.
    SgNode::AddRef(keep);
    EXPECT_EQ(p.AppendNode(keep), 0);
    EXPECT_EQ(p.DeleteNode(keep), 0);
    EXPECT_EQ(SgNode::RefCount(keep), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(p.DeleteNode(keep), SG_ERR);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "SgPartition::DeleteNode()\n  Node is not included.\n");
    SgNode::Release(keep);
    // Only g is left; removing keep did not disturb it.
    EXPECT_EQ(p.NumRootNodes(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(p.CreateNode("Nothing"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unknown Node Identifier Nothing\n");
}

TEST(CorePartition, BasePairResolvesTheBasePath)
{
    std::string path = kaxtest::TestPath("core_base.wrl");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("Group {}\n", f);
    std::fclose(f);
    SgPartition p;
    SgLoadBase base;
    // The name is resolved against the folder of the url: index.wrl is cut off
    // /srv/models/index.wrl and sub/scene.wrl is put in its place. The path that was really opened
    // has no part in the result.
    base.name = "sub/scene.wrl";
    base.url = "/srv/models/index.wrl";
    EXPECT_EQ(p.Load(path.c_str(), &base), 0);
    EXPECT_STREQ(p.BasePath(), "/srv/models/sub/scene.wrl");
}

TEST(CorePartition, FixtureScenes)
{
    // The numbers describe the fixture files, so a root or a ROUTE added to one of them must be
    // added here as well. Loading must also write nothing to stderr.
    struct Case {
        const char* file;
        int roots;
        int routes;
    } cases[] = {
        {"core_group_box.wrl", 1, 0},
        {"core_def_use.wrl", 2, 0},
        {"core_routes.wrl", 3, 2},
        {"core_values.wrl", 2, 0},
        {"core_all_nodes.wrl", 20, 4},
    };
    for (const Case& c : cases) {
        SgPartition p;
        testing::internal::CaptureStderr();
        EXPECT_EQ(p.Load(Fixture(c.file).c_str()), 0) << c.file;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "") << c.file;
        EXPECT_EQ(p.NumRootNodes(), c.roots) << c.file;
        EXPECT_EQ(p.Router()->RouteCount(), c.routes) << c.file;
    }
}

namespace {
// Walks the graph through the node-valued fields. The key joins the class name and the address, as
// in SgGroup@1234, so two nodes of one class are both entered, while a shared node is entered
// once. That also ends the walk if a node leads back to itself. Null children are turned away by
// the same test.
void CollectClasses(SgNode* node, std::set<std::string>& names)
{
    if (!node || !names.insert(std::string(node->ClassName()) + "@" + std::to_string(reinterpret_cast<std::uintptr_t>(node))).second)
        return;
    for (int i = 0; i < node->MemberCount(); ++i) {
        SgField* f = node->Member(i)->field;
        // The field is known only by its base type, so its class name is checked before the cast;
        // other field types hold no nodes and are passed over.
        if (std::strcmp(f->ClassName(), "SgSFNode") == 0)
            CollectClasses(*static_cast<SgSFNode*>(f)->Get(), names);
        else if (std::strcmp(f->ClassName(), "SgMFNode") == 0)
            for (int k = 0; k < static_cast<SgMFNode*>(f)->GetCount(); ++k)
                CollectClasses(static_cast<SgMFNode*>(f)->GetArray()[k], names);
    }
}
}

TEST(CorePartition, EveryNodeNameMakesItsClass)
{
    SgPartition p;
    ASSERT_EQ(p.Load(Fixture("core_all_nodes.wrl").c_str()), 0);
    std::set<std::string> seen;
    for (int i = 0; i < p.NumRootNodes(); ++i)
        CollectClasses(p.RootNode(i), seen);
    std::set<std::string> classes;
    // Cutting each key at the @ removes the address, so nodes of one class fall together and the
    // set counts classes.
    for (const std::string& s : seen)
        classes.insert(s.substr(0, s.find('@')));
    // Counts the distinct classes reachable from the fixture's roots, not its nodes. Dropping the
    // last use of a class from the file lowers it.
    EXPECT_EQ(classes.size(), 54u);
    for (const std::string& c : classes)
        EXPECT_EQ(c.rfind("Sg", 0), 0u) << c;
    // The factory gives a fresh node per name, unreferenced.
    SgNode* n = p.CreateNode("IndexedFaceSet");
    ASSERT_NE(n, nullptr);
    EXPECT_STREQ(n->ClassName(), "SgIndexedFaceSet");
    EXPECT_EQ(SgNode::RefCount(n), 0);
    // Nothing has taken a reference to this node, so the test deletes it directly instead of
    // calling Release().
    delete n;
}
