// Interpolates lists of normals (n per key).
#pragma once

#include "SgVec3fListInterpolator.h"

// Adds only its own identity and creation to the inherited list interpolator; no interpolation
// step is overridden here.
class SgNormalInterpolator : public SgVec3fListInterpolator {
public:
    SgNormalInterpolator();
    ~SgNormalInterpolator() override;
    const char* ClassName() const override { return "SgNormalInterpolator"; }
    SgClassInfo* ClassInfo() const override;
    SgNode* NewInstance() override;

    static SgClassInfo* ClassRecord();
};
