// Fog, a bindable node. A new fog does not bind itself; bind events bind it whatever their value.
#pragma once

#include "SgBindableNode.h"

class SgFog : public SgBindableNode {
public:
    SgFog();
    ~SgFog() override;
    const char* ClassName() const override { return "SgFog"; }
    SgClassInfo* ClassInfo() const override;
    int ExecTraverse(SgMatrix*) override { return 0; }
    SgNode* NewInstance() override;
    static SgFog* Bound();

    SgSFColor color;
    SgSFString fogType;
    SgSFFloat visibilityRange;

    static SgClassInfo* ClassRecord();
};
