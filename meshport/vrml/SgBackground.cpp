/*
 * Registers the class and its fields and keeps the process-wide bound background. The slot g_bound
 * is handed to SgBindableNode, which fills and clears it; Bound reads it.
 */
#include "SgBackground.h"
#include "SgObject.h"

#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
SgNode* g_bound = nullptr;
}

SgClassInfo* SgBackground::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgBackground", SgNode::NodeClassInfo());
}

SgBackground::SgBackground()
    : SgBindableNode(&g_bound, false)
{
    if (!g_info)
        ClassRecord();
    static const SgCol kSkyColor[] = {SgCol(0.0f, 0.0f, 0.0f)};
    skyColor.Set(1, kSkyColor);
    RegisterMember("groundAngle", &groundAngle, 0);
    RegisterMember("groundColor", &groundColor, 0);
    RegisterMember("backUrl", &backUrl, 0);
    RegisterMember("bottomUrl", &bottomUrl, 0);
    RegisterMember("frontUrl", &frontUrl, 0);
    RegisterMember("leftUrl", &leftUrl, 0);
    RegisterMember("rightUrl", &rightUrl, 0);
    RegisterMember("topUrl", &topUrl, 0);
    RegisterMember("skyAngle", &skyAngle, 0);
    RegisterMember("skyColor", &skyColor, 0);
    RegisterEventIn("bind");
    RegisterDone();
    // Comes last so that isBound is sent by a node with its members registered. A second
    // background leaves the first one bound.
    if (!g_bound)
        Bind();
}

SgBackground::~SgBackground()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgBackground::ClassInfo() const
{
    return g_info;
}

SgNode* SgBackground::NewInstance()
{
    return new (SgNoThrow) SgBackground();
}

SgBackground* SgBackground::Bound()
{
    // The cast holds because only the SgBackground constructor hands out this slot. The result is
    // null when none is bound.
    return static_cast<SgBackground*>(g_bound);
}
