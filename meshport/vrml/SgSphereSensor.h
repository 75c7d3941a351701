// Sphere sensor: keeps its fields; nothing computes its outputs.
#pragma once

#include <new>

#include "SgNode.h"

class SgSphereSensor : public SgNode {
public:
    SgSphereSensor();
    ~SgSphereSensor() override;
    const char* ClassName() const override { return "SgSphereSensor"; }
    SgClassInfo* ClassInfo() const override;
    SgNode* NewInstance() override { return new (std::nothrow) SgSphereSensor(); }

    SgSFBool autoOffset;
    SgSFBool enabled;
    SgSFRotation offset;

    static SgClassInfo* ClassRecord();
};
