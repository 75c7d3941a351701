// Common part of the indexed face and line sets: the coordinate and colour members they share, runs
// of coordIndex separated by -1, each used up to kMaxCorners corners, and the box of the coordinates.
// Each class registers the members itself, in its own listing order.
#pragma once

#include <vector>

#include "SgNode.h"

class SgIndexedSet : public SgNode {
public:
    static constexpr int kMaxCorners = 256;

    int GetBoundingBox(SgVec3f* min, SgVec3f* max) override;
    // The number of runs and their first positions in coordIndex (all of them); 0.
    int GetNumSegment(unsigned* count, std::vector<int>* starts) const;

    SgSFNode color;
    SgSFNode coord;
    SgMFInt colorIndex;
    SgSFBool colorPerVertex;
    SgMFInt coordIndex;

protected:
    SgIndexedSet() = default;
    ~SgIndexedSet() override;
    // True for the shared members at their default values.
    bool MemberAtDefault(const SgMemberTable& member) const override;
};
