/*
 * Registers the class and sets up a clip that does not loop and has pitch 1; the other fields keep
 * the initial values of their types.
 */
#include "SgAudioClip.h"
#include "SgObject.h"

#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgAudioClip::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgAudioClip", SgNode::NodeClassInfo());
}

SgAudioClip::SgAudioClip()
{
    // ClassInfo returns g_info as it stands, so the record has to exist before an instance is
    // used.
    if (!g_info)
        ClassRecord();
    loop.Set(SG_FALSE);
    pitch.Set(1.0f);
    RegisterMember("description", &description, 0);
    RegisterMember("loop", &loop, 0);
    RegisterMember("pitch", &pitch, 0);
    RegisterMember("startTime", &startTime, 0);
    RegisterMember("stopTime", &stopTime, 0);
    RegisterMember("url", &url, 0);
    RegisterDone();
}

SgAudioClip::~SgAudioClip()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgAudioClip::ClassInfo() const
{
    return g_info;
}

SgNode* SgAudioClip::NewInstance()
{
    return new (SgNoThrow) SgAudioClip();
}
