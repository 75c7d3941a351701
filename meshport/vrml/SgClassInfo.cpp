/*
 * Keeps the class records in one process-wide table and links them into a tree through parent,
 * child and sibling pointers. Register takes a record and hangs it under its parent; the kind-of
 * test and the back track climb the parent links, while the hierarchy print goes down.
 */
#include "SgClassInfo.h"

#include <cstdio>
#include <cstring>
#include <deque>

namespace {
// The table holds 256 records; later registrations get further records rather than overrunning it.
// A deque keeps earlier records in place as it grows.
std::deque<SgClassInfo>& ClassTable()
{
    // Built on first use, so it is ready even for a registration made during static
    // initialization.
    static std::deque<SgClassInfo> table;
    return table;
}
}

void SgClassInfo::SetParent(SgClassInfo* parentRecord)
{
    if (!parentRecord) {
        std::printf("Sg Class Manager :\n");
        std::printf("    NULL Parent Class Is Detected\n");
        std::printf("    In intializing class [%s]\n", name ? name : "");
        return;
    }
    parent = parentRecord;
    // The record becomes the last child, so it must not bring a successor along.
    sibling = nullptr;
    if (!parentRecord->child) {
        parentRecord->child = this;
        return;
    }
    SgClassInfo* last = parentRecord->child;
    while (last->sibling)
        last = last->sibling;
    last->sibling = this;
}

int SgClassInfo::IsKindOf(const SgClassInfo* record, const char* className)
{
    if (!className)
        return 0;
    int depth = 1;
    for (const SgClassInfo* r = record; r; r = r->parent, ++depth) {
        // Compares the text, so the caller's string need not be the registered pointer.
        if (r->name && std::strcmp(r->name, className) == 0)
            return depth;
    }
    return 0;
}

// Prints the record, its later siblings and their subtrees, two spaces deeper per level. An indent
// of 0 asks for the title line, which appears once.
void SgClassInfo::PrintHierarchy(const SgClassInfo* record, int indent)
{
    for (const SgClassInfo* r = record; r; r = r->sibling) {
        if (indent == 0) {
            std::printf("Top Down Hierarchy[%s]\n", r->name);
            indent = 2;
        }
        std::printf("%*s%s\n", indent, "", r->name);
        if (r->child)
            PrintHierarchy(r->child, indent + 2);
    }
}

void SgClassInfo::PrintBackTrack(const SgClassInfo* record, int indent)
{
    for (const SgClassInfo* r = record; r; r = r->parent) {
        if (indent == 0) {
            std::printf("BackTrack[%s]\n", record->name);
            indent = 2;
        }
        std::printf("%*s%s\n", indent, "", r->name);
        // Here each step up the tree moves right: the class stands at 2, its parent at 4.
        indent += 2;
    }
}

SgClassInfo* SgClassInfo::Register(SgClassInfo** slot, const char* className, SgClassInfo* parentRecord,
                                   bool isRoot)
{
    if (*slot)
        return *slot;
    SgClassInfo& record = ClassTable().emplace_back();
    // The pointer is kept, not the text, so the name must live as long as the table, as a literal
    // does.
    record.name = className;
    *slot = &record;
    // Skipping this for a root avoids the message SetParent prints for a null parent.
    if (!isRoot)
        record.SetParent(parentRecord);
    return *slot;
}

int SgClassInfo::Count()
{
    return static_cast<int>(ClassTable().size());
}
