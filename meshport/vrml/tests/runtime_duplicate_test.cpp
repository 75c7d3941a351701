// Duplicating scenes, and the scans and queries over a scene.
#include "SgGroup.h"
#include "SgNodeScanner.h"
#include "SgTraverse.h"
#include "SgViewpoint.h"
#include "runtime_test_util.h"

using namespace nodes_test;
using namespace runtime_test;

TEST(Duplication, CopyKeepsSharingRoutesAndLabels)
{
    // B has three holders here, two entries in G's list and one in the Transform, so the copy must
    // map all three to one new node.
    Scene s("DEF G Group { children [ DEF B Box { size 1 2 3 } USE B Transform { children USE B } ] }\n"
            "DEF C TimeSensor { } DEF I ScalarInterpolator { key [ 0 1 ] keyValue [ 0 1 ] }\n"
            "ROUTE C.fraction_changed TO I.set_fraction\n");
    SgPartition* copy = s.partition.Duplicate();
    ASSERT_NE(copy, nullptr);
    // Equal text alone would not show that the nodes are separate, so the pointer checks below
    // look at identity.
    EXPECT_EQ(Describe(*copy), Describe(s.partition));
    SgNode* box = copy->FindLabel("B");
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box, s.partition.FindLabel("B"));
    // Three holders in the scene and the label.
    EXPECT_EQ(SgNode::RefCount(box), SgNode::RefCount(s.partition.FindLabel("B")));
    auto* group = static_cast<SgGroup*>(copy->RootNode(0));
    EXPECT_EQ(group, copy->FindLabel("G"));
    EXPECT_EQ(group->children.GetArray()[0], box);
    EXPECT_EQ(group->children.GetArray()[1], box);
    SgNode *from = nullptr, *to = nullptr;
    char fe[256], te[256];
    // Index 0 is the scene's only route; the call fills both end nodes and both name buffers.
    ASSERT_EQ(copy->Router()->GetRoute(&from, fe, &to, te, 0), 0);
    EXPECT_EQ(from, copy->FindLabel("C"));
    EXPECT_EQ(to, copy->FindLabel("I"));
    // The scene says fraction_changed, but the route holds the name without its _changed suffix.
    EXPECT_STREQ(fe, "fraction");
    // The copy lives on its own.
    std::string before = Describe(*copy);
    // Deleting the original Group would change the copy's text if the two still shared any of
    // those nodes.
    s.partition.DeleteNode(s.partition.RootNode(0));
    EXPECT_EQ(Describe(*copy), before);
    // Duplicate hands its result to the caller, who has to delete it.
    delete copy;
}

TEST(Duplication, EmptyPartitionKeepsItsName)
{
    SgPartition p;
    p.SetProtoName("Empty");
    SgPartition* copy = p.Duplicate();
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->ProtoName(), "Empty");
    EXPECT_EQ(copy->NumRootNodes(), 0);
    delete copy;
}

TEST(Duplication, EveryFixtureCopiesToTheSameTree)
{
    for (const char* file : {"core_all_nodes.wrl", "core_def_use.wrl", "nodes_geometry.wrl", "nodes_animation.wrl",
                             "runtime_protos.wrl", "runtime_script.wrl"}) {
        // Names the fixture in a failure message, since the checks are the same for each file.
        SCOPED_TRACE(file);
        Fixture f(file);
        SgPartition* copy = f.partition.Duplicate();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(Describe(*copy), Describe(f.partition));
        delete copy;
    }
}

// A visit that takes the visited node out of its parent's list: the scan still goes over what that node
// held, and the node goes once its own scan is over.
TEST(SceneQueries, ScanOutlivesAVisitThatCutsTheVisitedNodeOut)
{
    Scene s("Group { children [ Transform { children [ Box { } ] } Sphere { } ] }\n");
    auto* group = s.Root<SgNode>(0);
    ASSERT_NE(group, nullptr);
    SgMFNode* list = group->ChildrenField();
    ASSERT_NE(list, nullptr);
    SgNode* box = nullptr;
    std::string seen;
    SgNodeVisitor visitor([&](SgNode* node, SgNodeScanner&) {
        seen += std::string(node->ClassName()) + " ";
        if (std::strcmp(node->ClassName(), "SgTransform") == 0) {
            box = static_cast<SgGroup*>(node)->children.GetArray()[0];
            // Without this extra reference the box would go with the transform, and the count read
            // after the scan would touch freed memory.
            SgNode::AddRef(box);
            // Taken into a local first, so that Set is not given a pointer into the array it is
            // replacing.
            SgNode* rest = list->GetArray()[1];
            list->Set(1, &rest);   // the group's list was the transform's only holder
        }
        return 0;
    });
    EXPECT_EQ(s.partition.Scan(&visitor), 0);
    // SgSphere is absent: the cut moved it from index 1 to index 0, the place the scan had just
    // visited.
    EXPECT_EQ(seen, "SgGroup SgTransform SgBox ");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(SgNode::RefCount(box), 1);   // the transform has gone and let go of its box
    // Gives back the reference taken in the visit, which is the last one.
    SgNode::Release(box);
}

TEST(SceneQueries, ScanFindAndPaths)
{
    Scene s("DEF V1 Viewpoint { } Group { children [ DEF T Transform { translation 1 2 3 children [ "
            "DEF V2 Viewpoint { } Shape { geometry Box { } } ] } ] }\n");
    // Viewpoints are numbered from 0 in scene order, nested ones included; an index past the last
    // gives null.
    EXPECT_EQ(s.partition.FindViewpoint(0), s.partition.FindLabel("V1"));
    EXPECT_EQ(s.partition.FindViewpoint(1), s.partition.FindLabel("V2"));
    EXPECT_EQ(s.partition.FindViewpoint(2), nullptr);
    SgNodeFinder finder;
    finder.SetTargetName("SgViewpoint");
    EXPECT_EQ(s.partition.Scan(&finder), 0);
    EXPECT_EQ(finder.Count(), 2);
    // A plain scanner stops at the first node.
    SgNodeScanner first;
    EXPECT_EQ(s.partition.Scan(&first), 1);

    EXPECT_EQ(s.partition.RecordViewpointPaths(), 0);
    auto* v2 = static_cast<SgViewpoint*>(s.partition.FindLabel("V2"));
    // The path holds the ancestors from the root down, Group then T, without the viewpoint itself.
    ASSERT_EQ(v2->PathCount(), 2);
    EXPECT_EQ(v2->Path()[1], s.partition.FindLabel("T"));

    SgNode* node = nullptr;
    SgMatrix m;
    // The first index picks a root and the others pick children: root 1 is the Group, its child 0
    // is T, and T's child 1 is the Shape.
    int path[] = {1, 0, 1};
    ASSERT_EQ(s.partition.NodeAtPath(path, 3, &node, &m), 0);
    EXPECT_STREQ(node->ClassName(), "SgShape");
    // The matrix carries T's translation, so the Shape's origin lands at 1 2 3.
    SgVec3f moved;
    m.TransformPoint(moved, SgVec3f(0, 0, 0));
    ExpectVec(moved, 1, 2, 3);
    // Root 1 exists, but the Group has a single child, so index 5 fails; a path of length 0 fails
    // too.
    int bad[] = {1, 5};
    EXPECT_EQ(s.partition.NodeAtPath(bad, 2, &node, &m), 1);
    EXPECT_EQ(s.partition.NodeAtPath(path, 0, &node, &m), 1);

    SgPartition empty;
    // Starts away from zero to show that Center writes the origin even when it returns 1.
    SgVec3f c(9, 9, 9);
    EXPECT_EQ(empty.Center(&c), 1);
    ExpectVec(c, 0, 0, 0);
    EXPECT_EQ(SgCurrentRootIndex(), -1);
}
