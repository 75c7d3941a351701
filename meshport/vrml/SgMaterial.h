// Lighting colours of a shape.
#pragma once

#include "SgNode.h"

// The fields are held by value and the member table points into the object, so a field pointer
// from FindMember is good for just as long as the node lives.
class SgMaterial : public SgNode {
public:
    SgMaterial();
    ~SgMaterial() override;
    const char* ClassName() const override { return "SgMaterial"; }
    SgClassInfo* ClassInfo() const override;
    int ExecTraverse(SgMatrix* state) override;
    SgNode* NewInstance() override;

    SgSFFloat ambientIntensity;
    SgSFColor diffuseColor;
    SgSFColor emissiveColor;
    SgSFFloat shininess;
    SgSFColor specularColor;
    SgSFFloat transparency;

    static SgClassInfo* ClassRecord();

protected:
    bool MemberAtDefault(const SgMemberTable& member) const override;
};
