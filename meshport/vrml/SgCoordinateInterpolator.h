// Interpolates lists of points (n per key).
#pragma once

#include "SgVec3fListInterpolator.h"

// Adds class identity and creation to SgVec3fListInterpolator, with no fields or interpolation
// overrides of its own.
class SgCoordinateInterpolator : public SgVec3fListInterpolator {
public:
    SgCoordinateInterpolator();
    ~SgCoordinateInterpolator() override;
    const char* ClassName() const override { return "SgCoordinateInterpolator"; }
    SgClassInfo* ClassInfo() const override;
    SgNode* NewInstance() override;

    static SgClassInfo* ClassRecord();
};
