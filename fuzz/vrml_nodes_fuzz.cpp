// Reads arbitrary bytes as a scene, then asks every node reached from the roots for what it computes:
// boxes, faces, segments, grid points, extrusion rings, interpolated values, sensor ticks, and the
// written text.
#include <cstdint>
#include <cstdio>
#include <set>
#include <vector>

#include "SgElevationGrid.h"
#include "SgExtrusion.h"
#include "SgIndexedFaceSet.h"
#include "SgIndexedLineSet.h"
#include "SgInterpolatorBase.h"
#include "SgLOD.h"
#include "SgMatrix.h"
#include "SgNode.h"
#include "SgPartition.h"
#include "SgRouter.h"
#include "SgStream.h"
#include "SgSwitch.h"
#include "SgTimeSensor.h"
#include "SgTransform.h"
#include "SgViewpoint.h"
#include "vrml_fuzz_scene.h"

namespace {
// Face and segment walks stop here: enough to reach every kind of index fault.
constexpr unsigned kMaxWalk = 2000;

// GetFace takes a face's index together with its entry in starts, so the starts are fetched first.
// The walk ends at the smallest of count, the length of starts and kMaxWalk, so a count larger
// than the list cannot index past it.
void ExerciseFaceSet(SgIndexedFaceSet* s)
{
    unsigned count = 0;
    std::vector<int> starts;
    s->GetNumSegment(&count, &starts);
    // Static storage keeps this array off the stack; its contents carry over between calls.
    static SgFaceCorner corners[SgIndexedFaceSet::kMaxCorners];
    for (unsigned i = 0; i < count && i < starts.size() && i < kMaxWalk; ++i)
        s->GetFace(static_cast<int>(i), starts[i], i == 0, corners);
    int a, b, c, d;
    s->GetArraySizes(&a, &b, &c, &d);
    s->CanDrawIndexed();
}

void ExerciseLineSet(SgIndexedLineSet* s)
{
    unsigned count = 0;
    std::vector<int> starts;
    s->GetNumSegment(&count, &starts);
    const SgVec3f* pts[SgIndexedLineSet::kMaxCorners];
    const SgCol* cols[SgIndexedLineSet::kMaxCorners];
    int k = 0;
    for (unsigned i = 0; i < count && i < starts.size() && i < kMaxWalk; ++i)
        s->GetSegment(&k, pts, cols, static_cast<int>(i), starts[i]);
}

// Sends fractions below 0, at both ends, between them and above 1 as events, so interpolation
// meets input on either side of its range.
void ExerciseInterpolator(SgNode* n)
{
    // The value goes out through a route of a scratch router when the scene gave the node none.
    SgRouter router;
    bool own = !n->Router();
    if (own)
        router.AddRoute(n, "value", nullptr, "value");
    SgSFFloat f;
    for (float x : {-1.0f, 0.0f, 0.25f, 0.5f, 0.999f, 1.0f, 3.0f}) {
        f.Set(x);
        n->AcceptEvent("set_fraction", &f, nullptr);
    }
    // The node outlives the local router, so a link to it has to be cut before returning; a router
    // the scene supplied stays in place.
    if (own && n->Router() == &router)
        n->SetRouter(nullptr);
}

// Visits nodes depth first, each at most once, so shared nodes and cycles end the descent. The
// depth test comes before the insert: a node refused at depth 65 is not marked as seen and can
// still be visited along a shorter path.
void Exercise(SgNode* n, std::set<SgNode*>& seen, int depth)
{
    if (!n || depth > 64 || !seen.insert(n).second)
        return;
    SgVec3f lo, hi;
    n->GetBoundingBox(&lo, &hi);
    if (auto* s = dynamic_cast<SgIndexedFaceSet*>(n)) {
        ExerciseFaceSet(s);
    } else if (auto* l = dynamic_cast<SgIndexedLineSet*>(n)) {
        ExerciseLineSet(l);
    } else if (auto* g = dynamic_cast<SgElevationGrid*>(n)) {
        SgVec3f p;
        SgCol c;
        for (int i = -1; i < 20; ++i)
            for (int j = -1; j < 20; ++j) {
                g->GetGridPoint(i, j, &p);
                g->GetGridColor(&c, i, j);
            }
    } else if (auto* e = dynamic_cast<SgExtrusion*>(n)) {
        SgVec3f ring[64];
        int k = 0;
        // With a spine of 3 points i takes -1, 0, 1, 2 and 3, so one section before the first and
        // one past the last are requested.
        for (int i = -1; i <= e->spine.GetCount() && i < 200; ++i)
            e->GetSection(&k, ring, 64, i);
    } else if (auto* lod = dynamic_cast<SgLOD*>(n)) {
        lod->SelectLevel(SgMatrix());
    } else if (auto* sw = dynamic_cast<SgSwitch*>(n)) {
        sw->ChosenChild();
    } else if (auto* ts = dynamic_cast<SgTimeSensor*>(n)) {
        for (float t : {0.0f, 0.5f, 1.0f, 7.25f, 1e30f})
            ts->Tick(t);
    } else if (auto* tr = dynamic_cast<SgTransform*>(n)) {
        SgMatrix m;
        tr->BuildMatrix(m);
    } else if (auto* vp = dynamic_cast<SgViewpoint*>(n)) {
        SgMatrix m;
        vp->GetPlacement(m);
        SgSFBool b;
        vp->AcceptEvent("set_bind", &b, nullptr);
    } else if (dynamic_cast<SgInterpolatorBase*>(n)) {
        ExerciseInterpolator(n);
    }
    // Child nodes are found through single and multiple node fields; fields of other types are
    // passed over.
    for (int i = 0; i < n->MemberCount(); ++i) {
        SgField* field = n->Member(i)->field;
        if (auto* sf = dynamic_cast<SgSFNode*>(field)) {
            Exercise(*sf->Get(), seen, depth + 1);
        } else if (auto* mf = dynamic_cast<SgMFNode*>(field)) {
            for (int k = 0; k < mf->GetCount(); ++k)
                Exercise(mf->GetArray()[k], seen, depth + 1);
        }
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SgPartition partition;
    if (!LoadFuzzScene(partition, data, size))
        return 0;
    // One set serves all roots, so a subtree shared by two of them is exercised once.
    std::set<SgNode*> seen;
    for (int i = 0; i < partition.NumRootNodes(); ++i)
        Exercise(partition.RootNode(i), seen, 0);
    // Writing comes last, so the text is made from nodes that have already been through the events
    // and ticks above.
    SgOutStream out;
    for (int i = 0; i < partition.NumRootNodes(); ++i)
        partition.RootNode(i)->Write(&out, nullptr);
    return 0;
}
