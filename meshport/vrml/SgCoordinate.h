// A list of points, with a cached bounding box.
#pragma once

#include "SgNode.h"

class SgCoordinate : public SgNode {
public:
    SgCoordinate();
    ~SgCoordinate() override;
    const char* ClassName() const override { return "SgCoordinate"; }
    SgClassInfo* ClassInfo() const override;
    SgNode* NewInstance() override;
    // Invalidates the cached box.
    int ClearCache() override;
    // The box around the points (cached); 1 without points.
    int GetBoundingBox(SgVec3f* min, SgVec3f* max) override;

    SgMFVec3f point;

    static SgClassInfo* ClassRecord();

private:
    bool boxValid_ = false;
    SgVec3f boxMin_, boxMax_;
};
