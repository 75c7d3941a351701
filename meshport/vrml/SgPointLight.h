// Point light: keeps its fields. It cannot be duplicated (no NewInstance of its own).
#pragma once

#include "SgNode.h"

class SgPointLight : public SgNode {
public:
    SgPointLight();
    ~SgPointLight() override;
    const char* ClassName() const override { return "SgPointLight"; }
    SgClassInfo* ClassInfo() const override;

    SgSFFloat ambientIntensity;
    SgSFVec3f attenuation;
    SgSFColor color;
    SgSFFloat intensity;
    SgSFVec3f location;
    SgSFBool on;
    SgSFFloat radius;

    static SgClassInfo* ClassRecord();
};
