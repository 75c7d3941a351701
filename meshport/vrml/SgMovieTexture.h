// Movie texture: read and written, never drawn. It cannot be duplicated (no NewInstance of its own).
#pragma once

#include "SgNode.h"

class SgMovieTexture : public SgNode {
public:
    SgMovieTexture();
    ~SgMovieTexture() override;
    const char* ClassName() const override { return "SgMovieTexture"; }
    SgClassInfo* ClassInfo() const override;

    SgSFBool loop;
    SgSFFloat speed;
    SgSFTime startTime;
    SgSFTime stopTime;
    SgMFString url;
    SgSFBool repeatS;
    SgSFBool repeatT;

    static SgClassInfo* ClassRecord();
};
