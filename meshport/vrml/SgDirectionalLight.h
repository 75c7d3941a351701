// Directional light.
#pragma once

#include "SgNode.h"

// Declares a light node with its settings held as fields by value. Besides class identity and
// creation, it overrides how SgNode is traversed.
class SgDirectionalLight : public SgNode {
public:
    SgDirectionalLight();
    ~SgDirectionalLight() override;
    const char* ClassName() const override { return "SgDirectionalLight"; }
    SgClassInfo* ClassInfo() const override;
    int ExecTraverse(SgMatrix* state) override;
    SgNode* NewInstance() override;

    SgSFFloat ambientIntensity;
    SgSFColor color;
    SgSFVec3f direction;
    SgSFFloat intensity;
    SgSFBool on;

    static SgClassInfo* ClassRecord();
};
