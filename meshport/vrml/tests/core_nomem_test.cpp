// The runtime when the heap gives nothing: each operation with its allocation refused, its result
// and the state it leaves.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "SgChain.h"
#include "SgImage.h"
#include "SgMField.h"
#include "SgNode.h"
#include "SgPartition.h"
#include "SgRouter.h"
#include "SgSField.h"
#include "SgString.h"
#include "SgViewpoint.h"
#include "kaxAllocFail.h"

namespace {

// A node with one multi-valued exposed field, counting what its field tells it.
class MFNode : public SgNode {
public:
    struct Field : SgMFInt {
        int afterSets = 0;
        // Counts the call, then hands on to the base. Comparing afterSets with changes shows
        // whether a set reached the owner: the refused Set() below leaves afterSets 2 but changes
        // 1.
        void AfterSet() override
        {
            ++afterSets;
            SgMFInt::AfterSet();
        }
    } values;
    SgSFInt other;
    int changes = 0;

    // RegisterDone() builds the member table, then the event table, and reports the one it cannot
    // get. The rows that refuse allocation 1 or 2 of a construction depend on that order.
    MFNode()
    {
        RegisterMember("values", &values, 0);
        RegisterMember("other", &other, 0);
        RegisterEventIn("set_other");
        RegisterDone();
    }
    ~MFNode() override { ReleaseMemberNodes(); }  // while the fields still live
    const char* ClassName() const override { return "MFNode"; }
    int OwnerMemberChanged(const char*, SgField*) override
    {
        ++changes;
        return 0;
    }
    // Reports the array count and the length of the working list separately, since a refused
    // conversion can leave them different, as in count 0 with list 3.
    std::string State() const
    {
        std::string s = "count " + std::to_string(values.GetCount()) + " afterSets " + std::to_string(values.afterSets) +
                        " changes " + std::to_string(changes) + " list " +
                        std::to_string(SgChain<std::int32_t>::Count(values.WorkingList()));
        return s;
    }
};

// The leading space lets results be joined without separators.
std::string N(char const* k, long v) { return std::string(" ") + k + " " + std::to_string(v); }

// Each row runs one operation under a refusal and folds its result and the state left into one
// string, compared with expect. KaxFailNth works for as long as it lives, so its inner block
// decides which allocations are counted; objects built before the block do not shift the number.
TEST(CoreNoMemory, ResultsAndTheStateLeft)
{
    std::int32_t const three[] = {1, 2, 3};
    struct Row {
        char const* what;
        std::function<std::string()> run;
        char const* expect;
    } const rows[] = {
        {"string keeps its text",
         [] {
             SgString s("old");
             int r;
             {
                 KaxFailNth fail(KaxAlloc::Heap, 1);
                 r = s.Set("new");
             }
             return std::to_string(r) + " " + s.Get();
         },
         "1 old"},
        {"image unchanged",
         [] {
             unsigned char a[4] = {1, 2, 3, 4}, b[12] = {};
             SgImage im;
             im.Set(2, 2, 1, a);
             int r;
             {
                 KaxFailNth fail(KaxAlloc::Heap, 1);
                 // The new image needs 12 bytes where the old one had 4. After the refusal the
                 // size, the component count and the last old pixel must still belong together.
                 r = im.Set(2, 2, 3, b);
             }
             int w, h, c;
             unsigned char* px;
             im.Get(&w, &h, &c, &px);
             return std::to_string(r) + N("w", w) + N("h", h) + N("c", c) + N("px3", px[3]);
         },
         "1 w 2 h 2 c 1 px3 4"},
        {"set: field empty, AfterSet run, no change",
         [&] {
             // Trace: the first Set() gives afterSets 1 and changes 1. The refused one returns 1,
             // empties the field and runs AfterSet again, but the owner hears nothing, so the
             // difference from before is 0.
             MFNode n;
             n.values.Set(3, three);
             int before = n.changes;
             int r;
             {
                 KaxFailNth fail(KaxAlloc::Heap, 1);
                 r = n.values.Set(3, three);
             }
             return std::to_string(r) + " " + n.State() + N("new changes", n.changes - before);
         },
         "1 count 0 afterSets 2 changes 1 list 0 new changes 0"},
        {"append: not appended",
         [&] {
             MFNode n;
             n.values.Set(3, three);
             // Append() works on the list, so the list is made before the guard and the refusal
             // falls on the fourth element alone.
             n.values.ArrayToList();
             int r;
             {
                 KaxFailNth fail(KaxAlloc::Heap, 1);
                 r = n.values.Append(4);
             }
             std::string s = std::to_string(r) + " " + n.State();
             // The text is taken before this call, because ListToArray() runs AfterSet and would
             // change the count under test.
             n.values.ListToArray();
             return s;
         },
         "1 count 3 afterSets 1 changes 1 list 3"},
        {"array to list: the refused element missing",
         [&] {
             MFNode n;
             n.values.Set(3, three);
             {
                 // Each element takes one allocation, so refusing the second loses the 2 while the
                 // conversion goes on to 3. The list holds 1 and 3; the array keeps its count of
                 // 3.
                 KaxFailNth fail(KaxAlloc::Heap, 2);
                 n.values.ArrayToList();
             }
             std::string s = n.State();
             SgChainNode<std::int32_t>* l = n.values.WorkingList();
             s += N("first", l->value) + N("second", l->next->value);
             n.values.ListToArray();
             return s;
         },
         "count 3 afterSets 1 changes 1 list 2 first 1 second 3"},
        {"list to array: field empty, AfterSet run, no change",
         [&] {
             MFNode n;
             n.values.Set(3, three);
             n.values.ArrayToList();
             int r;
             {
                 KaxFailNth fail(KaxAlloc::Heap, 1);
                 // The refused array leaves the field empty, but the working list keeps its three
                 // elements, so the conversion can be tried again.
                 r = n.values.ListToArray();
             }
             std::string s = std::to_string(r) + " " + n.State();
             n.values.ListToArray();
             return s;
         },
         "1 count 0 afterSets 2 changes 1 list 3"},
        {"member table refused",
         [] {
             // Capture starts before the node exists because the message is written from its
             // constructor.
             testing::internal::CaptureStderr();
             std::string s;
             {
                 KaxFailNth fail(KaxAlloc::Heap, 1);
                 MFNode n;
                 s = N("members", n.MemberCount()) + N("eventIns", n.EventInCount());
             }
             return testing::internal::GetCapturedStderr() + s;
         },
         "Cannot Register Member.\nSgNode::RegisterDone()\n  Class = MFNode\n members 0 eventIns 1"},
        {"event table refused",
         [] {
             testing::internal::CaptureStderr();
             std::string s;
             {
                 // Allocation 1, the member table, succeeds here; the second is the event table.
                 // Both members are therefore registered and the eventIn is not.
                 KaxFailNth fail(KaxAlloc::Heap, 2);
                 MFNode n;
                 s = N("members", n.MemberCount()) + N("eventIns", n.EventInCount());
             }
             return testing::internal::GetCapturedStderr() + s;
         },
         "Cannot Register Event.\nSgNode::RegisterDone()\n  Class = MFNode\n members 2 eventIns 0"},
        {"route not added, by any refusal",
         [] {
             MFNode a, b;
             SgRouter router;
             std::string s;
             // The sweep repeats AddRoute(), refusing a later allocation each time, until a run
             // completes with none refused. Four refused runs each add "1 routes 0;", then the
             // last run adds its 0, for which the check gets n as 0 and writes nothing.
             long runs = KaxSweep(
                 KaxAlloc::Heap, [] {},
                 [&] { s += std::to_string(router.AddRoute(&a, "other", &b, "set_other")); },
                 [&](long n) {
                     if (n) s += N("routes", router.RouteCount()) + ";";
                 });
             return s + N("refused runs", runs);
         },
         "1 routes 0;1 routes 0;1 routes 0;1 routes 0;0 refused runs 4"},
        {"label not added",
         [] {
             SgPartition p;
             MFNode* n = new MFNode;
             // The test's own reference, given back by Release() once the lookup is done.
             SgNode::AddRef(n);
             int r;
             {
                 KaxFailNth fail(KaxAlloc::Heap, 1);
                 r = p.AddLabel("A", n);
             }
             std::string s = std::to_string(r) + N("found", p.FindLabel("A") != nullptr);
             SgNode::Release(n);
             return s;
         },
         "1 found 0"},
        {"viewpoint path: null, count as it was",
         [] {
             SgViewpoint v;
             MFNode a, b;
             SgNode* path[] = {&a, &b};
             // A path of one node is set first, so that the refused path of two can be told from
             // it: Path() is null afterwards while PathCount() still says 1. The count alone does
             // not show that a path is held.
             v.SetPath(1, path);
             int r;
             {
                 KaxFailNth fail(KaxAlloc::Heap, 1);
                 r = v.SetPath(2, path);
             }
             return std::to_string(r) + N("path", v.Path() != nullptr) + N("count", v.PathCount());
         },
         "0 path 0 count 1"},
    };
    for (auto const& r : rows)
        EXPECT_EQ(r.run(), r.expect) << r.what;
}

}  // namespace
