// Grouping node with collision settings (kept, not used).
#pragma once

#include "SgGroup.h"

class SgCollision : public SgGroup {
public:
    SgCollision();
    ~SgCollision() override;
    const char* ClassName() const override { return "SgCollision"; }
    SgClassInfo* ClassInfo() const override;
    SgNode* NewInstance() override;

    SgSFBool collide;
    SgSFNode proxy;

    static SgClassInfo* ClassRecord();
};
