/*
 * Builds a sound node that is plain data: the constructor registers the class if g_info is still
 * null, gives starting values, then registers the fields by name. ClassInfo hands out the same
 * g_info record.
 */
#include "SgSound.h"
#include "SgObject.h"

#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgSound::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgSound", SgNode::NodeClassInfo());
}

SgSound::SgSound()
{
    if (!g_info)
        ClassRecord();
    // Fields not set here, such as location and priority, keep the value their own type starts
    // with.
    direction.Set(SgVec3f(0.0f, 0.0f, 1.0f));
    intensity.Set(1.0f);
    maxBack.Set(10.0f);
    maxFront.Set(10.0f);
    minBack.Set(1.0f);
    minFront.Set(1.0f);
    RegisterMember("direction", &direction, 0);
    RegisterMember("intensity", &intensity, 0);
    RegisterMember("location", &location, 0);
    RegisterMember("maxBack", &maxBack, 0);
    RegisterMember("maxFront", &maxFront, 0);
    RegisterMember("minBack", &minBack, 0);
    RegisterMember("minFront", &minFront, 0);
    RegisterMember("priority", &priority, 0);
    RegisterMember("source", &source, 0);
    RegisterMember("spatialize", &spatialize, 1);
    RegisterDone();
}

SgSound::~SgSound()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgSound::ClassInfo() const
{
    return g_info;
}

SgNode* SgSound::NewInstance()
{
    // The new node has the starting values, not a copy of this node's.
    return new (SgNoThrow) SgSound();
}
