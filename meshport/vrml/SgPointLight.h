// Point light: keeps its fields.
#pragma once
#include "SgObject.h"

#include <new>

#include "SgNode.h"

// Does not override ExecTraverse, so a visible point light met in a traversal ends in
// SgNode::ExecTraverse, which sets up no OpenGL light and may print a warning.
class SgPointLight : public SgNode {
public:
    SgPointLight();
    ~SgPointLight() override;
    const char* ClassName() const override { return "SgPointLight"; }
    SgClassInfo* ClassInfo() const override;
    SgNode* NewInstance() override { return new (SgNoThrow) SgPointLight(); }

    SgSFFloat ambientIntensity;
    SgSFVec3f attenuation;
    SgSFColor color;
    SgSFFloat intensity;
    SgSFVec3f location;
    SgSFBool on;
    SgSFFloat radius;

    static SgClassInfo* ClassRecord();
};
