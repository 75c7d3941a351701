/*
 * Moves the plain value types between memory and scene text as runs of floats. The public
 * functions differ only in how many numbers they pass to the shared helpers; colours and positions
 * go through the pair that treats the fourth number as optional.
 */
#include "kadValueIO.h"

#include "kaxSerializer.h"

namespace {

// Reads up to n floats into e, stopping at the first that cannot be read; answers the count.
unsigned ReadFloats(kaxSerializer &s, float *e, unsigned n)
{
    unsigned k = 0;
    while (k < n && s.Read(e[k]))
        ++k;
    return k;
}

bool WriteFloats(kaxSerializer &s, float const *e, unsigned n)
{
    for (unsigned k = 0; k < n; ++k)
        if (!s.Write(e[k], kaxSerializer::DEC))
            return false;
    return true;
}

// Three or four numbers; the fourth is 1 when only three were there.
bool ReadThreeOrFour(kaxSerializer &s, kadTuple4 &t)
{
    float e[4] = {t[0], t[1], t[2], t[3]};
    unsigned k = ReadFloats(s, e, 4);
    // Only the numbers actually read are stored. With two of them, elements 2 and 3 keep their old
    // values and the answer is false.
    for (unsigned i = 0; i < k; ++i)
        t[i] = e[i];
    if (k == 3)
        t[3] = 1.0f;
    return k >= 3;
}

bool WriteThreeOrFour(kaxSerializer &s, kadTuple4 const &t)
{
    if (!WriteFloats(s, t.data(), 3))
        return false;
    // Exact comparison, because the reader puts back exactly 1 for a number left out.
    if (t[3] == 1.0f)
        return true;
    return s.Write(t[3], kaxSerializer::DEC);
}

} // namespace

bool ReadTuple4(kaxSerializer &s, kadTuple4 &t)
{
    return ReadFloats(s, t.data(), 4) == 4;
}

bool ReadColor(kaxSerializer &s, kadColor &c)
{
    // Stored by index through the tuple, not by the clamping setters, so a channel of 3 in the
    // text stays 3.
    return ReadThreeOrFour(s, c);
}

bool ReadPosition(kaxSerializer &s, kadPosition &p)
{
    return ReadThreeOrFour(s, p);
}

bool ReadVector3(kaxSerializer &s, kadVector3 &v)
{
    float e[3] = {v.X(), v.Y(), v.Z()};
    unsigned k = ReadFloats(s, e, 3);
    for (unsigned i = 0; i < k; ++i)
        v[i] = e[i];
    return k == 3;
}

bool ReadPoint(kaxSerializer &s, kadPoint &p)
{
    return ReadFloats(s, p.data(), 2) == 2;
}

bool WriteTuple4(kaxSerializer &s, kadTuple4 const &t)
{
    return WriteFloats(s, t.data(), 4);
}

bool WriteColor(kaxSerializer &s, kadColor const &c)
{
    return WriteThreeOrFour(s, c);
}

bool WritePosition(kaxSerializer &s, kadPosition const &p)
{
    return WriteThreeOrFour(s, p);
}

bool WriteVector3(kaxSerializer &s, kadVector3 const &v)
{
    return WriteFloats(s, v.data(), 3);
}

bool WritePoint(kaxSerializer &s, kadPoint const &p)
{
    return WriteFloats(s, p.data(), 2);
}
