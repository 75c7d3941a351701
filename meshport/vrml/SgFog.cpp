#include "SgFog.h"

#include <cstring>
#include <new>

#include "SgClassInfo.h"
#include "SgClock.h"

namespace {
SgClassInfo* g_info = nullptr;
SgFog* g_bound = nullptr;
}

SgClassInfo* SgFog::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgFog", SgNode::NodeClassInfo());
}

SgFog::SgFog()
{
    if (!g_info)
        ClassRecord();
    color.Set(SgCol(1.0f, 1.0f, 1.0f));
    fogType.Set(SgString("LINEAR"));
    RegisterMember("color", &color, 0);
    RegisterMember("fogType", &fogType, 0);
    RegisterMember("visibilityRange", &visibilityRange, 0);
    RegisterEventIn("bind");
    RegisterDone();
}

SgFog::~SgFog()
{
    if (g_bound == this)
        g_bound = nullptr;
    ReleaseMemberNodes();
}

SgClassInfo* SgFog::ClassInfo() const
{
    return g_info;
}

SgNode* SgFog::NewInstance()
{
    return new (std::nothrow) SgFog();
}

SgFog* SgFog::Bound()
{
    return g_bound;
}

void SgFog::Bind()
{
    SgSFBool isBound;
    isBound.Set(SG_TRUE);
    SendEventOut("isBound", &isBound);
    SgSFTime bindTime;
    bindTime.Set(SgClock::Now());
    SendEventOut("bindTime", &bindTime);
    g_bound = this;
}

int SgFog::ExecSpecialEvent(const char* name, SgField* field, SgRouter* router)
{
    if (name && std::strcmp(name, "bind") == 0) {
        Bind();
        return 0;
    }
    return SgNode::ExecSpecialEvent(name, field, router);
}

void SgFog::OnRelease()
{
    if (g_bound == this)
        g_bound = nullptr;
}
