// Movie texture: read and written, never drawn.
#pragma once
#include "SgObject.h"

#include <new>

#include "SgNode.h"

// Adds data fields to SgNode and leaves its event handling as it is. NewInstance gives Duplicate
// an empty node to fill, or null when memory runs out.
class SgMovieTexture : public SgNode {
public:
    SgMovieTexture();
    ~SgMovieTexture() override;
    const char* ClassName() const override { return "SgMovieTexture"; }
    SgClassInfo* ClassInfo() const override;
    SgNode* NewInstance() override { return new (SgNoThrow) SgMovieTexture(); }

    SgSFBool loop;
    SgSFFloat speed;
    SgSFTime startTime;
    SgSFTime stopTime;
    SgMFString url;
    SgSFBool repeatS;
    SgSFBool repeatT;

    static SgClassInfo* ClassRecord();
};
