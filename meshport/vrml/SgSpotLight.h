// Spot light: keeps its fields.
#pragma once
#include "SgObject.h"

#include <new>

#include "SgNode.h"

// There is no override for traversal or bounding box here, so both follow the base class. A new
// field needs a RegisterMember call in the constructor as well as its declaration here.
class SgSpotLight : public SgNode {
public:
    SgSpotLight();
    ~SgSpotLight() override;
    const char* ClassName() const override { return "SgSpotLight"; }
    SgClassInfo* ClassInfo() const override;
    SgNode* NewInstance() override { return new (SgNoThrow) SgSpotLight(); }

    SgSFFloat ambientIntensity;
    SgSFVec3f attenuation;
    SgSFFloat beamWidth;
    SgSFColor color;
    SgSFFloat cutOffAngle;
    SgSFVec3f direction;
    SgSFFloat intensity;
    SgSFVec3f location;
    SgSFBool on;
    SgSFFloat radius;

    static SgClassInfo* ClassRecord();
};
