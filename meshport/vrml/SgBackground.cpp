#include "SgBackground.h"

#include <cstring>
#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
SgBackground* g_bound = nullptr;
}

SgClassInfo* SgBackground::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgBackground", SgNode::NodeClassInfo());
}

SgBackground::SgBackground()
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
    if (!g_bound)
        Bind();
}

SgBackground::~SgBackground()
{
    if (g_bound == this)
        g_bound = nullptr;
    ReleaseMemberNodes();
}

SgClassInfo* SgBackground::ClassInfo() const
{
    return g_info;
}

SgNode* SgBackground::NewInstance()
{
    return new (std::nothrow) SgBackground();
}

SgBackground* SgBackground::Bound()
{
    return g_bound;
}

void SgBackground::Bind()
{
    SgSFBool isBound;
    isBound.Set(SG_TRUE);
    SendEventOut("isBound", &isBound);
    g_bound = this;
}

int SgBackground::ExecSpecialEvent(const char* name, SgField* field, SgRouter* router)
{
    if (name && std::strcmp(name, "bind") == 0) {
        Bind();
        return 0;
    }
    return SgNode::ExecSpecialEvent(name, field, router);
}

void SgBackground::OnRelease()
{
    if (g_bound == this)
        g_bound = nullptr;
}
