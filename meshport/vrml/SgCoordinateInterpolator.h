// Interpolates lists of points (n per key).
#pragma once

#include "SgInterpolatorBase.h"

class SgCoordinateInterpolator : public SgInterpolatorBase {
public:
    SgCoordinateInterpolator();
    ~SgCoordinateInterpolator() override;
    const char* ClassName() const override { return "SgCoordinateInterpolator"; }
    SgClassInfo* ClassInfo() const override;
    SgNode* NewInstance() override;

    SgMFVec3f keyValue;

    static SgClassInfo* ClassRecord();

protected:
    int SendSegment(int i, float wa, float wb, float d) override;
    int OutOfRange(float fraction) override;
};
