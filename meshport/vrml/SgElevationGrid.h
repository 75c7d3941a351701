// Height field on a regular grid in the xz plane. set_height replaces height.
#pragma once
#include "SgObject.h"

#include <new>

#include "SgNode.h"

class SgElevationGrid : public SgNode {
public:
    SgElevationGrid();
    ~SgElevationGrid() override;
    const char* ClassName() const override { return "SgElevationGrid"; }
    SgClassInfo* ClassInfo() const override;
    int ExecTraverse(SgMatrix* state) override;
    SgNode* NewInstance() override { return new (SgNoThrow) SgElevationGrid(); }
    // set_height has already replaced height when it arrives here.
    int ExecSpecialEvent(const char* name, SgField* field, SgRouter* router) override;
    // The point of column i, row j; 0, or 1 outside the grid (the point then has height 0).
    int GetGridPoint(int i, int j, SgVec3f* point);
    // The colour of grid position (i, j); 0, or 1 when there is none.
    int GetGridColor(SgCol* colour, int i, int j);

    SgSFNode color;
    SgSFNode normal;
    SgSFNode texCoord;
    SgMFFloat height;
    SgSFBool ccw;
    SgSFBool colorPerVertex;
    SgSFFloat creaseAngle;
    SgSFBool normalPerVertex;
    SgSFBool solid;
    SgSFInt xDimension;
    SgSFFloat xSpacing;
    SgSFInt zDimension;
    SgSFFloat zSpacing;

    static SgClassInfo* ClassRecord();
};
