// DEF labels of a scene. Each label holds a reference to the node it names, so that a USE never
// meets a node that its first holder has already let go.
#pragma once

#include "SgObject.h"

class SgNode;

class SgDef : public SgObject {
public:
    SgDef();
    const char* ClassName() const override { return "SgDef"; }
    SgClassInfo* ClassInfo() const override;

    char name[256] = {};        // cut to 255 characters
    SgNode* node = nullptr;     // may be null (a DEF of NULL or of an unknown node)
    SgDef* previous = nullptr;
    SgDef* next = nullptr;
};

class SgLabelTable : public SgObject {
public:
    SgLabelTable();
    ~SgLabelTable() override;
    SgLabelTable(const SgLabelTable&) = delete;
    SgLabelTable& operator=(const SgLabelTable&) = delete;
    const char* ClassName() const override { return "SgLabelTable"; }
    SgClassInfo* ClassInfo() const override;

    // Puts a new label at the head (the newest DEF of a name shadows older ones) and takes a reference
    // to the node; 1 when out of memory.
    int Add(const char* name, SgNode* node);
    // Unlinks the first label of the name in the first table that has one and releases its node; 1
    // when none.
    int Remove(const char* name);
    // The node of the first label of the name, here and then in the enclosing tables; null when none.
    SgNode* Find(const char* name) const;
    // The label of the name in this table or an enclosing one, or null.
    SgDef* FindDef(const char* name) const;
    int Count() const;
    // Copies out the index-th label's name (256 characters) and node; 1 when the index is past the end.
    int Get(int index, char* name, SgNode** node) const;
    // Unlinks every label of this table and releases the nodes they named.
    void Clear();
    SgDef* First() const { return first_; }

    SgLabelTable* enclosing = nullptr;

private:
    SgDef* first_ = nullptr;
};
