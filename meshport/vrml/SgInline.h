// Grouping node naming a scene to inline. The url is read and written; nothing loads it.
#pragma once

#include "SgGroup.h"

class SgInline : public SgGroup {
public:
    SgInline();
    ~SgInline() override;
    const char* ClassName() const override { return "SgInline"; }
    SgClassInfo* ClassInfo() const override;
    SgNode* NewInstance() override;

    SgMFString url;

    static SgClassInfo* ClassRecord();
};
