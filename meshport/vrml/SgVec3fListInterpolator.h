// Common part of the interpolators over lists of vectors (n per key: coordinates, normals): the
// keyValue list, the interpolated list sent as "value", and the out-of-range report of the class.
#pragma once

#include "SgInterpolatorBase.h"

class SgVec3fListInterpolator : public SgInterpolatorBase {
public:
    SgVec3fListInterpolator();
    ~SgVec3fListInterpolator() override;

    SgMFVec3f keyValue;

protected:
    int SendSegment(int i, float wa, float wb, float d) override;
    // "<class>::ExecSpecialEvent()" and the fraction; 1.
    int OutOfRange(float fraction) override;
};
