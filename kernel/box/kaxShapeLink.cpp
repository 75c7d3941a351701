#include "kaxShapeLink.h"

#include "kaxObject.h"

namespace {
kaxShapeLink g_link;
}

void kaxSetShapeLink(kaxShapeLink const &link)
{
    g_link = link;
}

kaxShapeLink const &kaxRefShapeLink()
{
    return g_link;
}

void kaxDeleteShape(kaxShape *shape)
{
    if (shape && g_link.as_object)
        delete g_link.as_object(shape);
}

kaxShape *kaxCopyShape(kaxShape const *shape)
{
    if (!shape || !g_link.as_object || !g_link.from_object)
        return nullptr;
    kaxObject *copy = g_link.as_object(const_cast<kaxShape *>(shape))->Copy();
    kaxShape *s = g_link.from_object(copy);
    if (!s)
        delete copy;
    return s;
}

kaxObject const *kaxShapeObject(kaxShape const *shape)
{
    if (!shape || !g_link.as_object)
        return nullptr;
    return g_link.as_object(const_cast<kaxShape *>(shape));
}
