/*
 * Enters a movie texture's seven fields in the member table, through which SgNode finds, copies
 * and writes them without further code here.
 */
#include "SgMovieTexture.h"

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgMovieTexture::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgMovieTexture", SgNode::NodeClassInfo());
}

SgMovieTexture::SgMovieTexture()
{
    if (!g_info)
        ClassRecord();
    loop.Set(SG_FALSE);
    speed.Set(1.0f);
    RegisterMember("loop", &loop, 0);
    RegisterMember("speed", &speed, 0);
    RegisterMember("startTime", &startTime, 0);
    RegisterMember("stopTime", &stopTime, 0);
    RegisterMember("url", &url, 0);
    // Registered as plain, both repeat fields have their event flags shut, so AcceptEvent passes
    // over them.
    RegisterMember("repeatS", &repeatS, 1);
    RegisterMember("repeatT", &repeatT, 1);
    RegisterDone();
}

SgMovieTexture::~SgMovieTexture()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgMovieTexture::ClassInfo() const
{
    return g_info;
}
