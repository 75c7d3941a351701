// Interpolates rotations: axes component-wise (then normalised), angles the short way round.
#pragma once

#include "SgInterpolatorBase.h"

// Overrides how a segment's value is computed and sent, and what an out-of-range fraction does.
// Segment i reads keyValue entries i and i + 1, so the last entry starts none.
class SgOrientationInterpolator : public SgInterpolatorBase {
public:
    SgOrientationInterpolator();
    ~SgOrientationInterpolator() override;
    const char* ClassName() const override { return "SgOrientationInterpolator"; }
    SgClassInfo* ClassInfo() const override;
    SgNode* NewInstance() override;

    SgMFRotation keyValue;

    static SgClassInfo* ClassRecord();

protected:
    int SendSegment(int i, float wa, float wb, float d) override;
    int OutOfRange(float fraction) override;
};
