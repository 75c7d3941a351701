// Interpolates colours linearly in RGB.
#pragma once

#include "SgInterpolatorBase.h"

// Adds a colour list to SgInterpolatorBase and overrides SendSegment, through which the base
// passes a segment index, two weights and a further float.
class SgColorInterpolator : public SgInterpolatorBase {
public:
    SgColorInterpolator();
    ~SgColorInterpolator() override;
    const char* ClassName() const override { return "SgColorInterpolator"; }
    SgClassInfo* ClassInfo() const override;
    SgNode* NewInstance() override;

    SgMFColor keyValue;

    static SgClassInfo* ClassRecord();

protected:
    int SendSegment(int i, float wa, float wb, float d) override;
};
