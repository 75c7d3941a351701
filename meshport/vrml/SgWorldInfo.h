// World information: keeps its fields.
#pragma once
#include "SgObject.h"

#include <new>

#include "SgNode.h"

class SgWorldInfo : public SgNode {
public:
    SgWorldInfo();
    ~SgWorldInfo() override;
    const char* ClassName() const override { return "SgWorldInfo"; }
    SgClassInfo* ClassInfo() const override;
    // Gives an object with default fields; info and title of this one are not copied.
    SgNode* NewInstance() override { return new (SgNoThrow) SgWorldInfo(); }

    SgMFString info;
    SgSFString title;

    static SgClassInfo* ClassRecord();
};
