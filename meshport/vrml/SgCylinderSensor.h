// Cylinder sensor: keeps its fields; nothing computes its outputs.
#pragma once
#include "SgObject.h"

#include <new>

#include "SgNode.h"

// Declares a sensor node that holds its settings as fields by value, so they live exactly as long
// as the node that registers them. It overrides no drawing or event handling of SgNode.
class SgCylinderSensor : public SgNode {
public:
    SgCylinderSensor();
    ~SgCylinderSensor() override;
    const char* ClassName() const override { return "SgCylinderSensor"; }
    SgClassInfo* ClassInfo() const override;
    SgNode* NewInstance() override { return new (SgNoThrow) SgCylinderSensor(); }

    SgSFBool autoOffset;
    SgSFFloat diskAngle;
    SgSFBool enabled;
    SgSFFloat maxAngle;
    SgSFFloat minAngle;
    SgSFFloat offset;

    static SgClassInfo* ClassRecord();
};
