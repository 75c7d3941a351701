/*
 * Holds the one installed set of shape functions and routes the deletion, copying and object view
 * of shapes through it, starting with functions for kaxShape itself.
 */
#include "kaxShapeLink.h"

#include "kaxObject.h"
#include "kaxShape.h"

namespace {
// The kernel's own shapes, until a host installs another link.
kaxShapeLink shape_link()
{
    kaxShapeLink link;
    link.create = [] { return new kaxShape(); };
    link.as_object = [](kaxShape *shape) -> kaxObject * { return shape; };
    link.from_object = [](kaxObject *object) { return dynamic_cast<kaxShape *>(object); };
    link.radius = [](kaxShape const *shape) { return shape->GetRadius(); };
    link.max_pos = [](kaxShape const *shape) -> kadPosition const & { return shape->GetMaxPos(); };
    link.min_pos = [](kaxShape const *shape) -> kadPosition const & { return shape->GetMinPos(); };
    link.get_cull_face = [](kaxShape const *shape) { return shape->GetCullFace(); };
    link.set_cull_face = [](kaxShape *shape, bool cull) { shape->SetCullFace(cull); };
    return link;
}
kaxShapeLink g_link = shape_link();
}

void kaxSetShapeLink(kaxShapeLink const &link)
{
    // The link is copied whole into the same object, so references given out by kaxRefShapeLink
    // show the new functions at once.
    g_link = link;
}

kaxShapeLink const &kaxRefShapeLink()
{
    return g_link;
}

void kaxDeleteShape(kaxShape *shape)
{
    // Without as_object the shape is left alive, so shapes have to be deleted before the link is
    // emptied.
    if (shape && g_link.as_object)
        delete g_link.as_object(shape);
}

kaxShape *kaxCopyShape(kaxShape const *shape)
{
    if (!shape || !g_link.as_object || !g_link.from_object)
        return nullptr;
    kaxObject *copy = g_link.as_object(const_cast<kaxShape *>(shape))->Copy();
    kaxShape *s = g_link.from_object(copy);
    // A copy that from_object does not accept as a shape is deleted here, as no caller could reach
    // it.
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
