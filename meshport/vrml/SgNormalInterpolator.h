// Interpolates lists of normals (n per key).
#pragma once

#include "SgInterpolatorBase.h"

class SgNormalInterpolator : public SgInterpolatorBase {
public:
    SgNormalInterpolator();
    ~SgNormalInterpolator() override;
    const char* ClassName() const override { return "SgNormalInterpolator"; }
    SgClassInfo* ClassInfo() const override;
    SgNode* NewInstance() override;

    SgMFVec3f keyValue;

    static SgClassInfo* ClassRecord();

protected:
    int SendSegment(int i, float wa, float wb, float d) override;
    int OutOfRange(float fraction) override;
};
