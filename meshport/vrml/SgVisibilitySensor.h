// Visibility sensor: keeps its fields; nothing computes its outputs.
#pragma once
#include "SgObject.h"

#include <new>

#include "SgNode.h"

class SgVisibilitySensor : public SgNode {
public:
    // Registers the class record too if ClassRecord() has not run yet.
    SgVisibilitySensor();
    ~SgVisibilitySensor() override;
    const char* ClassName() const override { return "SgVisibilitySensor"; }
    SgClassInfo* ClassInfo() const override;
    // Gives a sensor with default fields, not a copy of this one.
    SgNode* NewInstance() override { return new (SgNoThrow) SgVisibilitySensor(); }

    SgSFVec3f center;
    SgSFBool enabled;
    SgSFVec3f size;

    static SgClassInfo* ClassRecord();
};
