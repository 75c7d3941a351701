// Common part of the bindable node classes (background, fog, viewpoint): the "bind" eventIn, which
// binds whatever its value; the events of binding; and the class's process-wide bound node, let go
// when that node is released or deleted. Each class keeps its bound-node slot and hands it in.
#pragma once

#include "SgNode.h"

class SgBindableNode : public SgNode {
public:
    int ExecSpecialEvent(const char* name, SgField* field, SgRouter* router) override;
    void OnRelease() override;
    // Sends isBound TRUE (and bindTime, for the classes that send it), then becomes the bound node.
    void Bind();

protected:
    SgBindableNode(SgNode** boundSlot, bool sendsBindTime);
    ~SgBindableNode() override;
    bool IsBound() const { return *boundSlot_ == this; }
    void Unbind();

private:
    SgNode** boundSlot_;
    bool sendsBindTime_;
};
