// Script: keeps its fields; nothing runs it.
#pragma once

#include "SgNode.h"

class SgScript : public SgNode {
public:
    SgScript();
    ~SgScript() override;
    const char* ClassName() const override { return "SgScript"; }
    SgClassInfo* ClassInfo() const override;

    SgMFString url;
    SgSFBool directOutput;
    SgSFBool mustEvaluate;

    static SgClassInfo* ClassRecord();
};
