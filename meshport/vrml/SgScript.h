// Script: keeps its fields and the interface it declares (eventIn, eventOut, field), so that routes
// to and from it resolve and it is written back as read. Nothing runs it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "SgNode.h"

class SgScript : public SgNode {
public:
    SgScript();
    ~SgScript() override;
    const char* ClassName() const override { return "SgScript"; }
    SgClassInfo* ClassInfo() const override;
    // A script with the same declarations (the values follow through Duplicate).
    SgNode* NewInstance() override;
    int RealizeDeclaration(SgCursor cursor, SgPartition* partition) override;
    // Declared eventIns are taken (the script is not run).
    int ExecSpecialEvent(const char* name, SgField* field, SgRouter* router) override;
    int WriteFields(SgOutStream* stream, const SgIsTableSet* isTables) override;

    // One declaration: kind 0 eventIn, 1 eventOut, 2 field, 3 exposedField.
    struct Declaration {
        int kind = 0;
        std::string type;
        std::string name;
        std::string eventName;   // an eventIn's base name when it differs from the name
        std::unique_ptr<SgField> field;
    };
    // Adds a declaration with the type's default value; the new field, or null for an unknown type
    // or a name already in use.
    SgField* Declare(int kind, const char* type, const char* name);
    int DeclarationCount() const { return static_cast<int>(declarations_.size()); }
    const Declaration* GetDeclaration(int i) const { return declarations_[static_cast<std::size_t>(i)].get(); }

    SgMFString url;
    SgSFBool directOutput;
    SgSFBool mustEvaluate;

    static SgClassInfo* ClassRecord();

private:
    std::vector<std::unique_ptr<Declaration>> declarations_;
};
