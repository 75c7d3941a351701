/*
 * Compares vertices across the base class, checking the exact type before the downcast that reads
 * the indices.
 */
#include "kaxVertex.h"

KAX_DEFINE_TYPE(kaxVertex, kaxObject, "kaxVertex")

bool kaxVertex::operator==(kaxObject const &o) const
{
    if (o.GetType() != &_type)
        return false;
    return SameIndices(static_cast<kaxVertex const &>(o));
}

bool kaxVertex::operator!=(kaxObject const &o) const
{
    return !operator==(o);
}
