// Proximity sensor: keeps its fields; nothing computes its outputs.
#pragma once
#include "SgObject.h"

#include <new>

#include "SgNode.h"

// Does not override ExecTraverse, so a visible sensor met in a traversal ends in
// SgNode::ExecTraverse, which draws nothing and may print a warning.
class SgProximitySensor : public SgNode {
public:
    SgProximitySensor();
    ~SgProximitySensor() override;
    const char* ClassName() const override { return "SgProximitySensor"; }
    SgClassInfo* ClassInfo() const override;
    SgNode* NewInstance() override { return new (SgNoThrow) SgProximitySensor(); }

    SgSFVec3f center;
    SgSFVec3f size;
    SgSFBool enabled;

    static SgClassInfo* ClassRecord();
};
