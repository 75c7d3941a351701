/*
 * Reads an axis and an angle from the cursor's tokens, and turns vectors forwards or back by
 * building a fresh SgMatrix from them on each call, so nothing is cached.
 */
#include "SgRotation.h"

#include "SgMatrix.h"

SgRotation::SgRotation(SgCursor cursor) : angle(0.0f), axis(0.0f, 0.0f, 0.0f)
{
    float* parts[4] = {&axis.x, &axis.y, &axis.z, &angle};
    for (float* p : parts) {
        const char* t = SgTakeNumber(cursor);
        if (!t)
            break;
        *p = SgTextToFloat(t);
    }
}

void SgRotation::RotateVector(SgVec3f& out, const SgVec3f& in) const
{
    SgMatrix m;
    m.Rotate(*this);
    m.TransformPoint(out, in, 0.0f);
}

void SgRotation::InverseRotateVector(SgVec3f& out, const SgVec3f& in) const
{
    SgMatrix m;
    m.Rotate(*this);
    m.InverseTransformPoint(out, in, 0.0f);
}
