// One interface declaration of a prototype body or scene.
#pragma once

#include "SgObject.h"

class SgField;

class SgFieldTable : public SgObject {
public:
    SgFieldTable();
    ~SgFieldTable() override;
    SgFieldTable(const SgFieldTable&) = delete;
    SgFieldTable& operator=(const SgFieldTable&) = delete;
    const char* ClassName() const override { return "SgFieldTable"; }
    SgClassInfo* ClassInfo() const override;
    virtual SgFieldTable* NewInstance() { return new SgFieldTable(); }

    char typeName[256] = {};     // as written ("SFFloat", "MFNode" ...)
    char memberName[256] = {};   // base name: without a leading "set_" or trailing "_changed"
    char declaredName[256] = {}; // as written
    int fieldFlag = 0;           // 1 for "field", 0 for "exposedField" and events
    SgField* value = nullptr;    // owned default value; null for events
};
