// Fog, a bindable node. A new fog does not bind itself; bind events bind it whatever their value.
#pragma once

#include "SgNode.h"

class SgFog : public SgNode {
public:
    SgFog();
    ~SgFog() override;
    const char* ClassName() const override { return "SgFog"; }
    SgClassInfo* ClassInfo() const override;
    SgNode* NewInstance() override;
    int ExecSpecialEvent(const char* name, SgField* field, SgRouter* router) override;
    void OnRelease() override;
    // Sends isBound TRUE and bindTime, then becomes the bound fog.
    void Bind();
    static SgFog* Bound();

    SgSFColor color;
    SgSFString fogType;
    SgSFFloat visibilityRange;

    static SgClassInfo* ClassRecord();
};
