#include "SgNodeDuplicator.h"

#include <cstdio>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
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

SgNodeDuplicator* SgNodeDuplicator::Append(SgNodeDuplicator* list, SgNodeDuplicator* record)
{
    if (!record)
        return list;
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
    for (SgNodeDuplicator* r = list; r; r = r->next)
        if (r->source == node)
            return r;
    return nullptr;
}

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
