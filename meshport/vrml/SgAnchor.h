// Grouping node with a link.
#pragma once

#include "SgGroup.h"

// Adds a description, a parameter list and a URL list to what SgGroup holds; all three are held by
// value, inside the node.
class SgAnchor : public SgGroup {
public:
    SgAnchor();
    ~SgAnchor() override;
    const char* ClassName() const override { return "SgAnchor"; }
    SgClassInfo* ClassInfo() const override;
    int ExecTraverse(SgMatrix* state) override;
    SgNode* NewInstance() override;

    SgSFString description;
    SgMFString parameter;
    SgMFString url;

    static SgClassInfo* ClassRecord();
};
