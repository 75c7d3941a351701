// Audio clip: keeps its fields; nothing plays it.
#pragma once

#include "SgNode.h"

// Six fields on top of the node class. ExecTraverse is not overridden here, so a clip is traversed
// as the base class decides.
class SgAudioClip : public SgNode {
public:
    SgAudioClip();
    ~SgAudioClip() override;
    const char* ClassName() const override { return "SgAudioClip"; }
    SgClassInfo* ClassInfo() const override;
    SgNode* NewInstance() override;

    SgSFString description;
    SgSFBool loop;
    SgSFFloat pitch;
    SgSFTime startTime;
    SgSFTime stopTime;
    SgMFString url;

    static SgClassInfo* ClassRecord();
};
