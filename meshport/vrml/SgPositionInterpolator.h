// Interpolates positions.
#pragma once

#include "SgInterpolatorBase.h"

// Supplies the position case of SendSegment: the three components are mixed with the same weights,
// and segment i needs at least i + 2 entries in keyValue.
class SgPositionInterpolator : public SgInterpolatorBase {
public:
    SgPositionInterpolator();
    ~SgPositionInterpolator() override;
    const char* ClassName() const override { return "SgPositionInterpolator"; }
    SgClassInfo* ClassInfo() const override;
    SgNode* NewInstance() override;

    SgMFVec3f keyValue;

    static SgClassInfo* ClassRecord();

protected:
    int SendSegment(int i, float wa, float wb, float d) override;
};
