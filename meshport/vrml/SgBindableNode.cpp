/*
 * Moves the class's bound pointer as its nodes are bound, released and deleted; the slot lies
 * outside the node and is shared by the class.
 */
#include "SgBindableNode.h"

#include <cstring>

#include "SgClock.h"

SgBindableNode::SgBindableNode(SgNode** boundSlot, bool sendsBindTime)
    : boundSlot_(boundSlot), sendsBindTime_(sendsBindTime)
{
}

SgBindableNode::~SgBindableNode()
{
    // A bound node deleted without Release must not leave the bound pointer behind.
    Unbind();
}

void SgBindableNode::Unbind()
{
    // Another node may have been bound since, and its entry must stay.
    if (IsBound())
        *boundSlot_ = nullptr;
}

void SgBindableNode::Bind()
{
    SgSFBool isBound;
    isBound.Set(SG_TRUE);
    // The slot changes only after the events, so during sending it still names the previous node.
    SendEventOut("isBound", &isBound);
    if (sendsBindTime_) {
        SgSFTime bindTime;
        bindTime.Set(SgClock::Now());
        SendEventOut("bindTime", &bindTime);
    }
    *boundSlot_ = this;
}

int SgBindableNode::ExecSpecialEvent(const char* name, SgField* field, SgRouter* router)
{
    if (name && std::strcmp(name, "bind") == 0) {
        Bind();
        return 0;
    }
    return SgNode::ExecSpecialEvent(name, field, router);
}

void SgBindableNode::OnRelease()
{
    Unbind();
}
