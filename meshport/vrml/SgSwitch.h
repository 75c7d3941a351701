// Draws the one choice that whichChoice names.
#pragma once

#include "SgNode.h"

class SgSwitch : public SgNode {
public:
    SgSwitch();
    ~SgSwitch() override;
    const char* ClassName() const override { return "SgSwitch"; }
    SgClassInfo* ClassInfo() const override;
    int ExecTraverse(SgMatrix* state) override;
    SgNode* NewInstance() override;
    // Null for a negative whichChoice; the index lines and null past the choices.
    SgNode* ChosenChild();

    SgMFNode choice;
    SgSFInt whichChoice;

    static SgClassInfo* ClassRecord();
};
