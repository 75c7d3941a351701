/*
 * Supplies the default visitor behaviour, the bounded path stack and a collector that matches
 * class names. The base Visit stops a scan at once, while the finder returns 0 so that a scan goes
 * on past a match. Class records are registered lazily by the constructors.
 */
#include "SgNodeScanner.h"

#include <cstring>

#include "SgClassInfo.h"
#include "SgNode.h"

namespace {
SgClassInfo* g_scannerInfo = nullptr;
SgClassInfo* g_finderInfo = nullptr;
}

SgClassInfo* SgNodeScanner::ClassRecord()
{
    return SgClassInfo::Register(&g_scannerInfo, "SgNodeScanner", SgObject::ObjectClassInfo());
}

SgNodeScanner::SgNodeScanner()
{
    if (!g_scannerInfo)
        ClassRecord();
}

SgClassInfo* SgNodeScanner::ClassInfo() const
{
    return g_scannerInfo;
}

int SgNodeScanner::Visit(SgNode*)
{
    return 1;
}

int SgNodeScanner::PushPath(SgObject* entry)
{
    int full = depth_ >= kMaxPath ? 1 : 0;
    if (!full)
        path_[depth_] = entry;
    // Counted even when refused, so each push pairs with one pop: the 33rd push returns 1 with
    // depth 33, and one PopPath brings back 32.
    ++depth_;
    return full;
}

void SgNodeScanner::PopPath()
{
    if (depth_ > 0)
        --depth_;
}

SgObject* SgNodeScanner::PathEntry(int level) const
{
    return level >= 0 && level < depth_ && level < kMaxPath ? path_[level] : nullptr;
}

SgNodeFinder::SgNodeFinder()
{
    if (!g_finderInfo)
        SgClassInfo::Register(&g_finderInfo, "SgNodeFinder", SgNodeScanner::ClassRecord());
}

SgClassInfo* SgNodeFinder::ClassInfo() const
{
    return g_finderInfo;
}

int SgNodeFinder::Visit(SgNode* node)
{
    if (node && std::strcmp(node->ClassName(), target_) == 0)
        found_.push_back(node);
    return 0;
}

void SgNodeFinder::SetTarget(const SgObject* object)
{
    // Only the pointer is kept, so the name must outlive the search.
    target_ = object ? object->ClassName() : "";
}

void SgNodeFinder::SetTargetName(const char* className)
{
    target_ = className ? className : "";
}

SgNode* SgNodeFinder::Found(int index) const
{
    return index >= 0 && index < Count() ? found_[static_cast<std::size_t>(index)] : nullptr;
}
