// A list of colours, reached as "color" and as "rgb" (one list; events of the list go out as "rgb").
#pragma once

#include "SgNode.h"

class SgColor : public SgNode {
public:
    SgColor();
    ~SgColor() override;
    const char* ClassName() const override { return "SgColor"; }
    SgClassInfo* ClassInfo() const override;
    SgNode* NewInstance() override;

    SgMFColor color;

    static SgClassInfo* ClassRecord();
};
