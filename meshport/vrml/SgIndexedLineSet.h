// Polylines: runs of coordIndex separated by -1, each at most 256 corners long.
#pragma once

#include "SgIndexedSet.h"

class SgIndexedLineSet : public SgIndexedSet {
public:
    SgIndexedLineSet();
    ~SgIndexedLineSet() override;
    const char* ClassName() const override { return "SgIndexedLineSet"; }
    SgClassInfo* ClassInfo() const override;
    int ExecTraverse(SgMatrix* state) override;
    SgNode* NewInstance() override;

    // Drops the cached point and colour lists.
    int ClearCache() override
    {
        points_ = nullptr;
        colors_ = nullptr;
        return 0;
    }
    // The polyline that begins at coordIndex position start (number polyline, for per-polyline colours):
    // up to kMaxCorners points and colours (colours null without a colour node). 0, or 1 with count 0
    // when a point or colour cannot be found.
    int GetSegment(int* count, const SgVec3f** points, const SgCol** colours, int polyline, int start);

    static SgClassInfo* ClassRecord();

private:
    SgMFVec3f* points_ = nullptr;   // the coordinate node's list, or null
    SgMFColor* colors_ = nullptr;   // the colour node's list, or null
};
