// One IS binding of a prototype body: an interface name bound to a member of a node in the body.
#pragma once

#include "SgObject.h"

class SgNode;

class SgIsTable : public SgObject {
public:
    SgIsTable();
    const char* ClassName() const override { return "SgIsTable"; }
    SgClassInfo* ClassInfo() const override;
    virtual SgIsTable* NewInstance() { return new SgIsTable(); }

    char exportName[256] = {};          // base name
    char declaredExportName[256] = {};  // as written
    SgNode* target = nullptr;           // not owned
    char targetMember[256] = {};        // base name
};
