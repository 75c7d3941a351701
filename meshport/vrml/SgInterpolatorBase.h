// Common base of the interpolators: the keys and the fraction event. A fraction is computed only for
// an interpolator that is the source of a route; the value goes out as the event "value".
#pragma once

#include "SgNode.h"

class SgInterpolatorBase : public SgNode {
public:
    SgInterpolatorBase();
    ~SgInterpolatorBase() override;
    const char* ClassName() const override { return "SgInterpolatorBase"; }
    SgClassInfo* ClassInfo() const override;
    int ExecTraverse(SgMatrix*) override { return 0; }
    int ExecSpecialEvent(const char* name, SgField* field, SgRouter* router) override;

    SgMFFloat key;

    static SgClassInfo* ClassRecord();

protected:
    // Sends the value for segment i (keys i and i + 1) with weights wa, wb and divisor d.
    virtual int SendSegment(int i, float wa, float wb, float d) = 0;
    // The fraction lies in no segment: 0 for the silent classes, 1 with the class's lines otherwise.
    virtual int OutOfRange(float /*fraction*/) { return 0; }
    // (a * wa + b * wb) / d in 32-bit float arithmetic.
    static float Mix(float a, float b, float wa, float wb, float d) { return (a * wa + b * wb) / d; }
};
