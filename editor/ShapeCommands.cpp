/*
 * Edits a shape's positions, its box's origin and the texture ids of its materials. Texturing runs
 * from a bitmap file through the texture manager, which gives an id, to each material of the
 * shape; the id -1 stands for a refused registration as well as for no texture. A null shape or
 * box leaves everything as it is.
 */
#include "ShapeCommands.h"

#include "kadPosition.h"
#include "kadVector3.h"
#include "kaxMaterial.h"
#include "kaxShape.h"
#include "kaxSimpleBox.h"
#include "kaxTextureData.h"
#include "kaxTextureLoad.h"
#include "kaxTextureManager.h"

namespace {
constexpr unsigned kNoTexture = static_cast<unsigned>(-1);

void set_texture_ids(kaxShape *shape, unsigned id)
{
    katArray<kaxMaterial> &materials = shape->Materials();
    for (unsigned i = 0; i < materials.GetLength(); ++i)
        materials[i].SetTextureID(id);
}
} // namespace

void ScaleShape(kaxShape *shape, float factor)
{
    if (!shape)
        return;
    katArray<kadPosition> &positions = shape->Positions();
    for (unsigned i = 0; i < positions.GetLength(); ++i) {
        kadPosition &p = positions[i];
        p = kadPosition(p.X() * factor, p.Y() * factor, p.Z() * factor);
    }
    shape->CulcBoundingShape();
}

void CenterShapeOrigin(kaxSimpleBox *box)
{
    kaxShape *shape = box ? box->RefShape() : nullptr;
    if (!shape)
        return;
    kadPosition const &lo = shape->GetMinPos();
    kadPosition const &hi = shape->GetMaxPos();
    // The centre is taken by value before anything moves. With x bounds 2 and 6 the box moves by 4
    // and its shape by -4, which cancel out for the shape.
    kadVector3 const c((lo.X() + hi.X()) / 2, (lo.Y() + hi.Y()) / 2, (lo.Z() + hi.Z()) / 2);
    box->SingleLocalMove(c);
    box->SingleLocalMoveShape(kadVector3(-c.X(), -c.Y(), -c.Z()));
}

unsigned AddTextureRetrying(kaxTextureManager &manager, StrPtr const &name, kaxTextureData *data)
{
    StrPtr tried(name);
    for (unsigned attempt = 0; attempt < kMaxTextureNameTries; ++attempt) {
        unsigned const id = manager.AddTexture(tried, data);
        if (id != kNoTexture)
            return id;
        // Only the name changes between tries; the last of the 64 carries 63 '$'.
        tried += '$';
    }
    return kNoTexture;
}

TextureResult ApplyTextureFile(kaxTextureManager &manager, kaxShape *shape, StrPtr const &path)
{
    if (!shape)
        return TextureResult::NotRegistered;
    kaxTextureData *data = NewTextureFromBMP(path);
    if (!data) {
        set_texture_ids(shape, kNoTexture);
        return TextureResult::Removed;
    }
    unsigned const id = AddTextureRetrying(manager, path, data);
    if (id == kNoTexture) {
        delete data;
        return TextureResult::NotRegistered;
    }
    // The ids go in before the unlock below, so the texture is held without a gap.
    set_texture_ids(shape, id);
    // The materials hold the texture now; the registration's own lock goes.
    manager.Unlock(id);
    return TextureResult::Applied;
}

void RemoveTextures(kaxShape *shape)
{
    if (shape)
        set_texture_ids(shape, kNoTexture);
}
