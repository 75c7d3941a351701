#include "SgScript.h"

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgScript::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgScript", SgNode::NodeClassInfo());
}

SgScript::SgScript()
{
    if (!g_info)
        ClassRecord();
    directOutput.Set(SG_FALSE);
    mustEvaluate.Set(SG_FALSE);
    RegisterMember("url", &url, 0);
    RegisterMember("directOutput", &directOutput, 1);
    RegisterMember("mustEvaluate", &mustEvaluate, 1);
    RegisterDone();
}

SgScript::~SgScript()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgScript::ClassInfo() const
{
    return g_info;
}
