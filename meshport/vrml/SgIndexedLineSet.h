// Polylines: runs of coordIndex separated by -1, each at most 256 corners long.
#pragma once

#include <vector>

#include "SgNode.h"

class SgIndexedLineSet : public SgNode {
public:
    SgIndexedLineSet();
    ~SgIndexedLineSet() override;
    const char* ClassName() const override { return "SgIndexedLineSet"; }
    SgClassInfo* ClassInfo() const override;
    SgNode* NewInstance() override;
    static constexpr int kMaxCorners = 256;

    // Drops the cached point and colour lists.
    int ClearCache() override
    {
        points_ = nullptr;
        colors_ = nullptr;
        return 0;
    }
    int GetBoundingBox(SgVec3f* min, SgVec3f* max) override;
    // The number of polylines and their first positions in coordIndex (all of them); 0.
    int GetNumSegment(unsigned* count, std::vector<int>* starts) const;
    // The polyline that begins at coordIndex position start (number polyline, for per-polyline colours):
    // up to kMaxCorners points and colours (colours null without a colour node). 0, or 1 with count 0
    // when a point or colour cannot be found.
    int GetSegment(int* count, const SgVec3f** points, const SgCol** colours, int polyline, int start);

    SgSFNode color;
    SgSFNode coord;
    SgMFInt colorIndex;
    SgSFBool colorPerVertex;
    SgMFInt coordIndex;

    static SgClassInfo* ClassRecord();

protected:
    bool MemberAtDefault(const SgMemberTable& member) const override;

private:
    SgMFVec3f* points_ = nullptr;   // the coordinate node's list, or null
    SgMFColor* colors_ = nullptr;   // the colour node's list, or null
};
