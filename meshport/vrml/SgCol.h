// RGB colour value.
#pragma once

#include "SgObject.h"
#include "SgToken.h"

class SgCol : public SgObject {
public:
    float r = 0.0f, g = 0.0f, b = 0.0f;

    SgCol();
    SgCol(float r_, float g_, float b_);
    // Reads up to three numbers r, g, b (commas between them are white space).
    explicit SgCol(SgCursor cursor);
    SgCol(const SgCol& o) : SgObject(), r(o.r), g(o.g), b(o.b) {}
    SgCol& operator=(const SgCol& o)
    {
        r = o.r;
        g = o.g;
        b = o.b;
        return *this;
    }

    const char* ClassName() const override { return "SgCol"; }
    SgClassInfo* ClassInfo() const override;
};
