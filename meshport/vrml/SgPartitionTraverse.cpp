// Traversal, scans, picking and scene queries of a partition.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "SgClassInfo.h"
#include "SgClock.h"
#include "SgDragSensor.h"
#include "SgNode.h"
#include "SgNodeScanner.h"
#include "SgOGLControl.h"
#include "SgPartition.h"
#include "SgSField.h"
#include "SgTimeSensor.h"
#include "SgTransform.h"
#include "SgTraverse.h"
#include "SgViewpoint.h"

namespace {
SgClassInfo* g_descriptorInfo = nullptr;

int g_traverseMode = 0;
int g_rootStack[256];
// Index of the top entry, with -1 for an empty stack.
int g_rootDepth = -1;
int g_currentPick = -1;
// Sensors noted during a traversal; a pick result is an index into this table. It is shared by all
// partitions.
std::vector<SgSensorDescriptor>& PickTable()
{
    static std::vector<SgSensorDescriptor> table;
    return table;
}
int g_lastPickX = 0;
int g_lastPickY = 0;
}

void SgResetTraversalState()
{
    g_traverseMode = 0;
    g_rootDepth = -1;
    g_currentPick = -1;
    PickTable().clear();
}

SgSensorDescriptor::SgSensorDescriptor()
{
    // The class is registered by the first descriptor constructed, so g_descriptorInfo is null
    // until then.
    if (!g_descriptorInfo)
        SgClassInfo::Register(&g_descriptorInfo, "SgSensorDescriptor", nullptr, true);
}

SgClassInfo* SgSensorDescriptor::ClassInfo() const
{
    return g_descriptorInfo;
}

int SgTraverseMode()
{
    return g_traverseMode;
}

void SgSetTraverseMode(int mode)
{
    g_traverseMode = mode;
}

void SgPushRootIndex(int index)
{
    // The depth grows even when the stack is full, so that each pop still matches its push. At
    // depth 256 and beyond nothing is stored and SgCurrentRootIndex gives -1 until enough pops
    // have been made.
    ++g_rootDepth;
    if (g_rootDepth >= 0 && g_rootDepth < 256)
        g_rootStack[g_rootDepth] = index;
}

void SgPopRootIndex()
{
    if (g_rootDepth >= 0)
        --g_rootDepth;
}

int SgCurrentRootIndex()
{
    return g_rootDepth >= 0 && g_rootDepth < 256 ? g_rootStack[g_rootDepth] : -1;
}

// Returns the index of the stored copy, or -1 when the table is full. The first descriptor after a
// clear gets 0.
int SgAddSensorDescriptor(const SgSensorDescriptor& descriptor)
{
    std::vector<SgSensorDescriptor>& table = PickTable();
    if (table.size() >= static_cast<std::size_t>(kSgMaxSensorDescriptors))
        return -1;
    table.push_back(descriptor);
    return static_cast<int>(table.size()) - 1;
}

// The pointer leads into the vector, so adding a descriptor or clearing the table can invalidate
// it; use it at once and keep the index instead. An index of -1, meaning no pick, gives null.
SgSensorDescriptor* SgGetSensorDescriptor(int index)
{
    std::vector<SgSensorDescriptor>& table = PickTable();
    return index >= 0 && static_cast<std::size_t>(index) < table.size() ? &table[static_cast<std::size_t>(index)]
                                                                         : nullptr;
}

int SgSensorDescriptorCount()
{
    return static_cast<int>(PickTable().size());
}

void SgClearSensorDescriptors()
{
    PickTable().clear();
}

// Returns the old value so that a caller can put it back afterwards.
int SgExchangeCurrentPick(int value)
{
    int previous = g_currentPick;
    g_currentPick = value;
    return previous;
}

void SgSetCurrentPick(int value)
{
    g_currentPick = value;
}

int SgCurrentPick()
{
    return g_currentPick;
}

// ---------------------------------------------------------------------------------------------------

int SgPartition::SetTraverseDisabled(int disabled)
{
    // The previous setting is returned so that a caller can restore it after a temporary change.
    int before = traverseDisabled_;
    traverseDisabled_ = disabled ? 1 : 0;
    return before;
}

int SgPartition::Traverse()
{
    return Traverse(0);
}

int SgPartition::Traverse(int mode)
{
    // A disabled partition returns success before the table is cleared, so the descriptors of the
    // last pass remain.
    if (traverseDisabled_)
        return 0;
    // The renderer's shared resources and its view query (for drag sensors) exist from the first pass.
    SgOGLControl::Current();
    SgMatrix state;
    // Indices from the previous pass mean nothing once the table is refilled, so pickStale_ is set
    // along with the clearing.
    SgClearSensorDescriptors();
    pickStale_ = 1;
    g_traverseMode = mode;
    return TraverseRoots(&state);
}

// Passes the same matrix object to each root in turn and stops at the first one that reports an
// error.
int SgPartition::TraverseRoots(SgMatrix* matrix)
{
    pickStale_ = 1;
    for (std::size_t i = 0; i < roots_.size(); ++i) {
        SgNode* n = roots_[i];
        SgPushRootIndex(static_cast<int>(i));
        // A null root counts as success but keeps its position, so the pushed index stays equal to
        // the index in roots_.
        int r = n ? n->ExecTraverse(matrix) : 0;
        // Popped before the result is tested, so the stack is balanced on the error path too.
        SgPopRootIndex();
        if (r != 0) {
            std::fprintf(stderr, "SgPartition::Traverse\n");
            std::fprintf(stderr, "  Error occured during traverse\n");
            return 1;
        }
    }
    return 0;
}

// Returns 1 as soon as a visitor asks to stop, otherwise 0. The partition itself is level 0 of the
// path and is popped on both ways out.
int SgPartition::Scan(SgNodeScanner* scanner)
{
    if (!scanner)
        return 0;
    scanner->PushPath(this);
    for (std::size_t i = 0; i < roots_.size(); ++i) {
        if (roots_[i] && SgNode::ScanKept(roots_[i], scanner)) {
            scanner->PopPath();
            return 1;
        }
    }
    scanner->PopPath();
    return 0;
}

SgSensorDescriptor* SgPartition::PickAt(int x, int y)
{
    // A new pick is made only after a traversal or when the pointer has moved; otherwise the
    // stored index is used again.
    if (pickStale_ || x != g_lastPickX || y != g_lastPickY) {
        pickIndex_ = Pick(x, y);
        g_lastPickX = x;
        g_lastPickY = y;
        pickStale_ = 0;
    }
    return SgGetSensorDescriptor(pickIndex_);
}

void SgPartition::OnTouch(int x, int y, int released, double time)
{
    // The event belongs to the press, so a release sends nothing.
    if (released)
        return;
    SgSensorDescriptor* d = PickAt(x, y);
    SgNode* sensor = d ? d->Sensor() : nullptr;
    // A DragSensorTest result of 0 marks a drag sensor, which OnPointer handles.
    if (!sensor || sensor->DragSensorTest() == 0)
        return;
    SgSFTime value;
    // A negative time, or NaN (the only value unequal to itself), is replaced by the clock's
    // current time.
    value.Set(time < 0.0 || time != time ? SgClock::Now() : static_cast<float>(time));
    sensor->SendEventOut("touchTime", &value);
}

void SgPartition::OnPointer(int x, int y, int released)
{
    // While a drag is active, moves go straight to its sensor without a pick, so the drag
    // continues when the pointer leaves the shape. A release ends it.
    SgDragSensor* active = SgDragSensor::ActiveDragSensor();
    if (released) {
        if (active)
            active->EndDrag();
        return;
    }
    if (active) {
        active->Drag(x, y);
        return;
    }
    SgSensorDescriptor* d = PickAt(x, y);
    SgNode* sensor = d ? d->Sensor() : nullptr;
    if (sensor && sensor->DragSensorTest() == 0) {
        SgMatrix m;
        d->GetMatrix(&m);
        // The cast relies on the DragSensorTest result checked just above.
        static_cast<SgDragSensor*>(sensor)->BeginDrag(m, x, y);
    }
}

int SgPartition::TickTimeSensors()
{
    // Read once, so that all time sensors in this pass see the same time.
    const float now = SgClock::Now();
    SgNodeVisitor tick([now](SgNode* node, SgNodeScanner&) {
        if (std::strcmp(node->ClassName(), "SgTimeSensor") == 0)
            static_cast<SgTimeSensor*>(node)->Tick(now);
        return 0;
    });
    return Scan(&tick);
}

// Counts from 0 in scan order: n = 1 passes over the first viewpoint and stops at the second. A
// negative n, or one beyond the last viewpoint, gives null.
SgNode* SgPartition::FindViewpoint(int n)
{
    int count = 0;
    SgNode* found = nullptr;
    SgNodeVisitor find([&](SgNode* node, SgNodeScanner&) {
        if (std::strcmp(node->ClassName(), "SgViewpoint") != 0)
            return 0;
        if (count++ == n) {
            found = node;
            return 1;
        }
        return 0;
    });
    Scan(&find);
    return found;
}

int SgPartition::RecordViewpointPaths()
{
    SgNodeVisitor record([](SgNode* node, SgNodeScanner& scanner) {
        if (std::strcmp(node->ClassName(), "SgViewpoint") != 0)
            return 0;
        // The nodes from the root down to the viewpoint's parent (level 0 is the partition, the last
        // level the viewpoint).
        SgNode* nodes[SgNodeScanner::kMaxPath];
        int count = 0;
        // With four levels (partition, root, group, viewpoint) depth is 3, and the loop stores
        // levels 1 and 2. The cap keeps the count within the array.
        int depth = scanner.Depth() - 1 < SgNodeScanner::kMaxPath ? scanner.Depth() - 1 : SgNodeScanner::kMaxPath;
        for (int level = 1; level < depth; ++level)
            nodes[count++] = static_cast<SgNode*>(scanner.PathEntry(level));
        static_cast<SgViewpoint*>(node)->SetPath(count, nodes);
        return 0;
    });
    return Scan(&record);
}

// Returns 1, with min and max untouched, when no root has a box. Null roots and roots that report
// no box are skipped.
int SgPartition::BoundingBox(SgVec3f* min, SgVec3f* max)
{
    bool any = false;
    for (std::size_t i = 0; i < roots_.size(); ++i) {
        SgVec3f lo, hi;
        if (!roots_[i] || roots_[i]->GetBoundingBox(&lo, &hi) != 0)
            continue;
        // The first box is copied as it is; starting from zero would wrongly pull the origin into
        // the result.
        if (!any) {
            *min = lo;
            *max = hi;
            any = true;
            continue;
        }
        min->x = std::fmin(min->x, lo.x);
        min->y = std::fmin(min->y, lo.y);
        min->z = std::fmin(min->z, lo.z);
        max->x = std::fmax(max->x, hi.x);
        max->y = std::fmax(max->y, hi.y);
        max->z = std::fmax(max->z, hi.z);
    }
    return any ? 0 : 1;
}

// Takes the midpoint of the box: corners (0,0,0) and (2,4,6) give (1,2,3). Without a box it sets
// the origin and returns 1.
int SgPartition::Center(SgVec3f* out)
{
    SgVec3f lo, hi;
    if (BoundingBox(&lo, &hi) != 0) {
        *out = SgVec3f(0.0f, 0.0f, 0.0f);
        return 1;
    }
    *out = SgVec3f((lo.x + hi.x) / 2.0f, (lo.y + hi.y) / 2.0f, (lo.z + hi.z) / 2.0f);
    return 0;
}

// Follows child indices from a root: {2, 0, 1} is root 2, its child 0, then that node's child 1.
// The outputs are written only on success, and either may be null.
int SgPartition::NodeAtPath(const int* path, int count, SgNode** node, SgMatrix* matrix)
{
    if (!path || count <= 0)
        return 1;
    SgMatrix m;
    SgNode* n = RootNode(path[0]);
    if (!n)
        return 1;
    for (int i = 0;; ++i) {
        if (std::strcmp(n->ClassName(), "SgTransform") == 0) {
            SgMatrix local;
            static_cast<SgTransform*>(n)->BuildMatrix(local);
            // The local matrix goes on the right of what has been gathered from the root down;
            // swapping the operands would change the result. The test comes before the end check,
            // so a transform at the end of the path is included as well.
            m = SgMatrix::Multiply(m, local);
        }
        if (i + 1 >= count)
            break;
        n = n->GetChild(path[i + 1]);
        if (!n)
            return 1;
    }
    if (node)
        *node = n;
    if (matrix)
        *matrix = m;
    return 0;
}
