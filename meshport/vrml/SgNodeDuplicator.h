// One record of a duplication's list: a node met while collecting, how often it is held in the scene,
// its duplicate and how often that duplicate was handed out. Records chain like SgChain nodes.
#pragma once

#include <functional>
#include <unordered_map>

#include "SgObject.h"

class SgNode;

class SgNodeDuplicator : public SgObject {
public:
    SgNodeDuplicator();
    const char* ClassName() const override { return "SgNodeDuplicator"; }
    SgClassInfo* ClassInfo() const override;
    virtual SgNodeDuplicator* NewInstance() { return new SgNodeDuplicator(); }

    SgNode* source = nullptr;
    SgNode* duplicate = nullptr;
    int refCount = 1;
    int applied = 0;
    SgNodeDuplicator* previous = nullptr;
    SgNodeDuplicator* next = nullptr;
    SgNodeDuplicator* head = nullptr;
    SgNodeDuplicator* tail = nullptr;

    // Makes the duplicate of the source node (with its DEF name) and gives it the record's count as
    // its reference count. holders answers how often the scene holds the source; when that differs
    // from the record's count, "SgNodeDuplicator::Duplicate()" and "  RefCount Mismatch %d %d" (the
    // record's count, the holders) are printed. 0, also without a source; 1 when no copy was made.
    int Duplicate(const std::function<int(const SgNodeDuplicator&)>& holders);

    // Appends a record at the end of the list; returns the list (the record when the list was empty).
    static SgNodeDuplicator* Append(SgNodeDuplicator* list, SgNodeDuplicator* record);
    // The record of the node, or null.
    static SgNodeDuplicator* Find(SgNodeDuplicator* list, const SgNode* node);
    static void FreeList(SgNodeDuplicator* list);
    // While a duplication runs, an index of its records by source node makes Find and Append
    // constant-time (null: plain list walks). Records appended are entered into it.
    using Index = std::unordered_map<const SgNode*, SgNodeDuplicator*>;
    static void SetIndex(Index* index);
    static Index* CurrentIndex();
};

// Finds the record of the source node, counts one application and returns its duplicate; prints the
// two lines "SgApplyDuplicate()", "  Node not found." and gives null when there is no record.
SgNode* SgApplyDuplicate(SgNodeDuplicator* list, SgNode* source);

// True when the source node's duplicate has been handed out exactly once so far (its fields are still
// to be redirected).
bool SgFirstApplication(SgNodeDuplicator* list, const SgNode* source);
