// Interpolates floats.
#pragma once

#include "SgInterpolatorBase.h"

// Blends the floats at i and i + 1 of keyValue into one and sends it, as this class's step in the
// base class's interpolation.
class SgScalarInterpolator : public SgInterpolatorBase {
public:
    SgScalarInterpolator();
    ~SgScalarInterpolator() override;
    const char* ClassName() const override { return "SgScalarInterpolator"; }
    SgClassInfo* ClassInfo() const override;
    SgNode* NewInstance() override;

    SgMFFloat keyValue;

    static SgClassInfo* ClassRecord();

protected:
    int SendSegment(int i, float wa, float wb, float d) override;
};
