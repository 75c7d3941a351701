/*
 * Keeps named nodes in a doubly linked list, newest first, and looks names up through a chain of
 * enclosing tables. Add takes a node reference for each label, and Remove and Clear give it back.
 * Count and Get see this table alone, while Remove and FindDef also search the enclosing ones.
 */
#include "SgLabelTable.h"
#include "SgObject.h"

#include <cstring>
#include <new>

#include "SgClassInfo.h"
#include "SgNode.h"

namespace {
SgClassInfo* g_defInfo = nullptr;
SgClassInfo* g_tableInfo = nullptr;
}

SgDef::SgDef()
{
    if (!g_defInfo)
        SgClassInfo::Register(&g_defInfo, "SgDef", nullptr, true);
}

SgClassInfo* SgDef::ClassInfo() const
{
    return g_defInfo;
}

SgLabelTable::SgLabelTable()
{
    if (!g_tableInfo)
        SgClassInfo::Register(&g_tableInfo, "SgLabelTable", nullptr, true);
}

SgLabelTable::~SgLabelTable()
{
    Clear();
}

void SgLabelTable::Clear()
{
    while (first_) {
        SgDef* d = first_;
        // The head moves on before the label is deleted, since its next pointer goes with it.
        first_ = d->next;
        SgNode::Release(d->node);
        delete d;
    }
}

SgClassInfo* SgLabelTable::ClassInfo() const
{
    return g_tableInfo;
}

int SgLabelTable::Add(const char* name, SgNode* node)
{
    SgDef* d = new (SgNoThrow) SgDef();
    if (!d)
        return 1;
    SgCopyName(d->name, name);
    d->node = node;
    SgNode::AddRef(node);
    d->next = first_;
    // The old head needs its back link, because Remove unlinks through previous.
    if (first_)
        first_->previous = d;
    first_ = d;
    return 0;
}

int SgLabelTable::Remove(const char* name)
{
    for (SgLabelTable* t = this; t; t = t->enclosing)
        for (SgDef* d = t->first_; d; d = d->next)
            if (std::strcmp(d->name, name) == 0) {
                // A label without a predecessor is the head of t, which may be an enclosing table
                // rather than this one.
                if (d->previous)
                    d->previous->next = d->next;
                else
                    t->first_ = d->next;
                if (d->next)
                    d->next->previous = d->previous;
                SgNode::Release(d->node);
                delete d;
                return 0;
            }
    return 1;
}

SgDef* SgLabelTable::FindDef(const char* name) const
{
    if (!name)
        return nullptr;
    for (const SgLabelTable* t = this; t; t = t->enclosing)
        for (SgDef* d = t->first_; d; d = d->next)
            if (std::strcmp(d->name, name) == 0)
                return d;
    return nullptr;
}

SgNode* SgLabelTable::Find(const char* name) const
{
    SgDef* d = FindDef(name);
    return d ? d->node : nullptr;
}

int SgLabelTable::Count() const
{
    int n = 0;
    for (SgDef* d = first_; d; d = d->next)
        ++n;
    return n;
}

int SgLabelTable::Get(int index, char* name, SgNode** node) const
{
    if (index < 0)
        return 1;
    // Index 0 is the label added last, so adding or removing one shifts the others.
    SgDef* d = first_;
    for (int i = 0; d && i < index; ++i)
        d = d->next;
    if (!d)
        return 1;
    if (name)
        std::memcpy(name, d->name, sizeof d->name);
    // Handed out without a new reference; the label still holds its own.
    if (node)
        *node = d->node;
    return 0;
}
