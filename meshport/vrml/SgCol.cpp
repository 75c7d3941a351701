/*
 * Builds colours from numbers or text; both constructors delegate to the default one, which
 * registers the class.
 */
#include "SgCol.h"

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgCol::SgCol()
{
    if (!g_info)
        SgClassInfo::Register(&g_info, "SgCol", SgObject::ObjectClassInfo());
}

SgCol::SgCol(float r_, float g_, float b_) : SgCol()
{
    r = r_;
    g = g_;
    b = b_;
}

SgCol::SgCol(SgCursor cursor) : SgCol()
{
    float* parts[3] = {&r, &g, &b};
    for (float* p : parts) {
        const char* t = SgTakeNumber(cursor);
        // Parts without a number stay 0: "0.5 1" gives (0.5, 1, 0).
        if (!t)
            break;
        *p = SgTextToFloat(t);
    }
}

SgClassInfo* SgCol::ClassInfo() const
{
    return g_info;
}
