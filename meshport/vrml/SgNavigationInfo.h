// Navigation settings. A bind event is passed on unchanged as the node's own eventOut bind; there is
// no bound NavigationInfo.
#pragma once

#include "SgNode.h"

class SgNavigationInfo : public SgNode {
public:
    SgNavigationInfo();
    ~SgNavigationInfo() override;
    const char* ClassName() const override { return "SgNavigationInfo"; }
    SgClassInfo* ClassInfo() const override;
    int ExecTraverse(SgMatrix*) override { return 0; }
    SgNode* NewInstance() override;
    int ExecSpecialEvent(const char* name, SgField* field, SgRouter* router) override;

    SgMFFloat avatarSize;
    SgSFBool headlight;
    SgSFFloat speed;
    SgMFString type;
    SgSFFloat visibilityLimit;

    static SgClassInfo* ClassRecord();
};
