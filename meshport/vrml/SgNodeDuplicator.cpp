/*
 * Keeps the records that pair each source node with its copy while nodes are duplicated. Append
 * collects records, the Duplicate method makes a record's copy, and SgApplyDuplicate hands that
 * copy out and counts each hand-out. SgFirstApplication reads this count, so it has to be asked
 * after SgApplyDuplicate. Append and Find share one process-wide index pointer.
 */
#include "SgNodeDuplicator.h"

#include <cstdio>

#include "SgClassInfo.h"
#include "SgNode.h"

namespace {
SgClassInfo* g_info = nullptr;
SgNodeDuplicator::Index* g_index = nullptr;
}

void SgNodeDuplicator::SetIndex(Index* index)
{
    g_index = index;
}

SgNodeDuplicator::Index* SgNodeDuplicator::CurrentIndex()
{
    return g_index;
}

SgNodeDuplicator::SgNodeDuplicator()
{
    if (!g_info)
        SgClassInfo::Register(&g_info, "SgNodeDuplicator", SgObject::ObjectClassInfo());
}

SgClassInfo* SgNodeDuplicator::ClassInfo() const
{
    return g_info;
}

int SgNodeDuplicator::Duplicate(const std::function<int(const SgNodeDuplicator&)>& holders)
{
    if (!source)
        return 0;
    duplicate = source->Duplicate();
    if (duplicate)
        duplicate->SetDefineName(source->DefineName());
    int held = holders(*this);
    // A mismatch is only reported; the copy still gets the record's count.
    if (held != refCount) {
        std::fprintf(stderr, "SgNodeDuplicator::Duplicate()\n");
        std::fprintf(stderr, "  RefCount Mismatch %d %d\n", refCount, held);
    }
    if (!duplicate)
        return 1;
    // Sets all holds at once, because AddRef adds 0 while a partition is being duplicated: a
    // record counting 3 gives a copy with count 3.
    SgNode::SetRefCount(duplicate, refCount);
    return 0;
}

SgNodeDuplicator* SgNodeDuplicator::Append(SgNodeDuplicator* list, SgNodeDuplicator* record)
{
    if (!record)
        return list;
    // emplace keeps the first record of a repeated source, the one a list walk would also find.
    if (g_index && record->source)
        g_index->emplace(record->source, record);
    record->next = nullptr;
    if (!list) {
        record->previous = nullptr;
        record->head = record->tail = record;
        return record;
    }
    SgNodeDuplicator* last = list->tail ? list->tail : list;
    while (last->next)
        last = last->next;
    last->next = record;
    record->previous = last;
    // Only the two end records carry head and tail: appending C to A, B clears B's. In a
    // one-record list the last record is the list itself and keeps them.
    if (last != list)
        last->head = last->tail = nullptr;
    list->head = list;
    list->tail = record;
    record->head = list;
    record->tail = record;
    return list;
}

SgNodeDuplicator* SgNodeDuplicator::Find(SgNodeDuplicator* list, const SgNode* node)
{
    // With an index set, the list argument is ignored, so records appended before SetIndex are not
    // found unless the index already holds them.
    if (g_index) {
        auto it = g_index->find(node);
        return it != g_index->end() ? it->second : nullptr;
    }
    for (SgNodeDuplicator* r = list; r; r = r->next)
        if (r->source == node)
            return r;
    return nullptr;
}

// Deletes the records but not their nodes, and leaves index entries in place.
void SgNodeDuplicator::FreeList(SgNodeDuplicator* list)
{
    while (list) {
        SgNodeDuplicator* next = list->next;
        delete list;
        list = next;
    }
}

SgNode* SgApplyDuplicate(SgNodeDuplicator* list, SgNode* source)
{
    SgNodeDuplicator* r = SgNodeDuplicator::Find(list, source);
    if (!r) {
        std::fprintf(stderr, "SgApplyDuplicate()\n");
        std::fprintf(stderr, "  Node not found.\n");
        return nullptr;
    }
    ++r->applied;
    return r->duplicate;
}

bool SgFirstApplication(SgNodeDuplicator* list, const SgNode* source)
{
    // A node the copy shares with its source (a default value's) keeps its own fields as they are.
    const SgNodeDuplicator* r = SgNodeDuplicator::Find(list, source);
    // A second hand-out makes applied 2, so a node held in several places has its fields
    // redirected once.
    return r && r->applied == 1 && r->duplicate != r->source;
}
