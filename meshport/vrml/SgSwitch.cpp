/*
 * Keeps a list of child nodes and the index of the chosen one. ChosenChild turns that index into a
 * node at the time of the call, so a changed whichChoice takes effect without further steps.
 */
#include "SgSwitch.h"
#include "SgObject.h"

#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgSwitch::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgSwitch", SgNode::NodeClassInfo());
}

SgSwitch::SgSwitch()
{
    if (!g_info)
        ClassRecord();
    // A new switch therefore chooses nothing until an index is set.
    whichChoice.Set(-1);
    RegisterMember("choice", &choice, 0);
    RegisterMember("whichChoice", &whichChoice, 0);
    RegisterDone();
}

SgSwitch::~SgSwitch()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgSwitch::ClassInfo() const
{
    return g_info;
}

SgNode* SgSwitch::NewInstance()
{
    return new (SgNoThrow) SgSwitch();
}

SgNode* SgSwitch::ChosenChild()
{
    const int which = *whichChoice.Get();
    if (which < 0)
        return nullptr;
    SgNode** p = choice.Get(which);
    // Null can mean an index past the list or an entry that holds no node.
    return p ? *p : nullptr;
}
