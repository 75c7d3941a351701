// Sphere sensor: keeps its fields; nothing computes its outputs.
#pragma once
#include "SgObject.h"

#include <new>

#include "SgNode.h"

// NewInstance is defined inline, which is why this header includes <new> itself. It returns a
// sensor with starting values and does not copy the fields of this one.
class SgSphereSensor : public SgNode {
public:
    SgSphereSensor();
    ~SgSphereSensor() override;
    const char* ClassName() const override { return "SgSphereSensor"; }
    SgClassInfo* ClassInfo() const override;
    SgNode* NewInstance() override { return new (SgNoThrow) SgSphereSensor(); }

    SgSFBool autoOffset;
    SgSFBool enabled;
    SgSFRotation offset;

    static SgClassInfo* ClassRecord();
};
