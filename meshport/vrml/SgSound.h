// Sound source: keeps its fields; nothing plays it.
#pragma once

#include "SgNode.h"

// A traversal returns 0 at once and leaves the matrix alone, so the node has no effect on drawing.
// The fields are public members, registered by name in the constructor.
class SgSound : public SgNode {
public:
    SgSound();
    ~SgSound() override;
    const char* ClassName() const override { return "SgSound"; }
    SgClassInfo* ClassInfo() const override;
    int ExecTraverse(SgMatrix*) override { return 0; }
    SgNode* NewInstance() override;

    SgSFVec3f direction;
    SgSFFloat intensity;
    SgSFVec3f location;
    SgSFFloat maxBack;
    SgSFFloat maxFront;
    SgSFFloat minBack;
    SgSFFloat minFront;
    SgSFFloat priority;
    SgSFNode source;
    SgSFBool spatialize;

    static SgClassInfo* ClassRecord();
};
