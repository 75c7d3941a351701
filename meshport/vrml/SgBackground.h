// Background, a bindable node. A new background binds itself when none is bound.
#pragma once

#include "SgNode.h"

class SgBackground : public SgNode {
public:
    SgBackground();
    ~SgBackground() override;
    const char* ClassName() const override { return "SgBackground"; }
    SgClassInfo* ClassInfo() const override;
    SgNode* NewInstance() override;
    int ExecSpecialEvent(const char* name, SgField* field, SgRouter* router) override;
    void OnRelease() override;
    // Sends isBound TRUE, then becomes the bound background.
    void Bind();
    static SgBackground* Bound();

    SgMFFloat groundAngle;
    SgMFColor groundColor;
    SgMFString backUrl;
    SgMFString bottomUrl;
    SgMFString frontUrl;
    SgMFString leftUrl;
    SgMFString rightUrl;
    SgMFString topUrl;
    SgMFFloat skyAngle;
    SgMFColor skyColor;

    static SgClassInfo* ClassRecord();
};
