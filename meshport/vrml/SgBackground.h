// Background, a bindable node. A new background binds itself when none is bound; binding sends
// isBound but no bindTime.
#pragma once

#include "SgBindableNode.h"

class SgBackground : public SgBindableNode {
public:
    SgBackground();
    ~SgBackground() override;
    const char* ClassName() const override { return "SgBackground"; }
    SgClassInfo* ClassInfo() const override;
    int ExecTraverse(SgMatrix*) override { return 0; }
    SgNode* NewInstance() override;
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
