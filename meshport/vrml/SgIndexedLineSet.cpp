/*
 * Hands out one polyline per call as parallel arrays of point and colour pointers. The lists
 * behind coord and color are looked up while points_ and colors_ are null and then kept, so a walk
 * over the polylines does not repeat the lookup. One bad index fails the whole polyline with a
 * count of 0.
 */
#include "SgIndexedLineSet.h"
#include "SgObject.h"

#include <cstdio>
#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgIndexedLineSet::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgIndexedLineSet", SgNode::NodeClassInfo());
}

SgIndexedLineSet::SgIndexedLineSet()
{
    if (!g_info)
        ClassRecord();
    RegisterMember("color", &color, 0);
    RegisterMember("coord", &coord, 0);
    RegisterMember("colorIndex", &colorIndex, 1);
    RegisterMember("colorPerVertex", &colorPerVertex, 1);
    RegisterMember("coordIndex", &coordIndex, 1);
    RegisterDone();
}

SgIndexedLineSet::~SgIndexedLineSet()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgIndexedLineSet::ClassInfo() const
{
    return g_info;
}

SgNode* SgIndexedLineSet::NewInstance()
{
    return new (SgNoThrow) SgIndexedLineSet();
}

int SgIndexedLineSet::GetSegment(int* count, const SgVec3f** points, const SgCol** colours, int polyline, int start)
{
    *count = 0;
    SgNode* colorNode = *color.Get();
    if (!points_)
        points_ = SgNode::GetMFVec3f(*coord.Get());
    if (!colors_ && colorNode)
        colors_ = SgNode::GetMFColor(colorNode);
    if (!points_) {
        std::fprintf(stderr, "SgIndexedLineSet::GetSegment()\n");
        std::fprintf(stderr, "  No Coordinate is specified.\n");
        return SG_ERR;
    }
    const int n = coordIndex.GetCount();
    const int* ci = coordIndex.GetArray();
    const bool perVertex = *colorPerVertex.Get() == SG_TRUE;
    for (int a = start; a >= 0 && a < n; ++a) {
        const int d = ci[a];
        // Reaching kMaxCorners ends the polyline like a separator does; both output arrays need
        // that much room.
        if (d == -1 || *count == kMaxCorners)
            break;
        const SgVec3f* p = points_->Get(d);
        const SgCol* c = nullptr;
        bool colourMissing = false;
        if (colorNode && colors_) {
            int colourIndex = perVertex ? d : polyline;
            // A colorIndex entry, found by position a or by polyline number, replaces the default
            // index. For polyline 1 with points 5 and 6 and an empty colorIndex, the colours are 5
            // and 6 per vertex, or 1 for both.
            if (colorIndex.GetCount() > 0) {
                const int* entry = colorIndex.Get(perVertex ? a : polyline);
                if (entry)
                    colourIndex = *entry;
                else
                    colourMissing = true;
            }
            if (!colourMissing)
                c = colors_->Get(colourIndex);
            // A colour outside the list counts as missing too, whereas having no colour node
            // leaves c null without an error.
            colourMissing = c == nullptr;
        }
        if (!p || colourMissing) {
            *count = 0;
            return SG_ERR;
        }
        points[*count] = p;
        colours[*count] = c;
        ++*count;
    }
    return 0;
}

