#pragma once
// Small edits of the focus box's shape behind the editor's popup entries.
#include "StrPtr.h"

class kaxCoreKernel;
class kaxShape;
class kaxSimpleBox;
class kaxTextureData;
class kaxTextureManager;

// Every position times the factor (normals stay); the bounds are computed again.
void ScaleShape(kaxShape *shape, float factor);
// Moves the box's origin to the centre of its shape's bounds; the shape stays where it was.
void CenterShapeOrigin(kaxSimpleBox *box);

// How many names a texture tries ("name", "name$", "name$$", ...) before it is given up: data
// registered already under another name is refused under every name.
constexpr unsigned kMaxTextureNameTries = 64;
// Registers the data under the name or the first free '$'-extended name; the id (with one lock),
// or -1 when no try succeeded (the data then stays the caller's).
unsigned AddTextureRetrying(kaxTextureManager &manager, StrPtr const &name, kaxTextureData *data);

enum class TextureResult { Applied, Removed, NotRegistered };
// Puts the bitmap file on every material of the shape (texture ids -1 when the file gives no
// texture). When the texture cannot be registered the materials keep what they had.
TextureResult ApplyTextureFile(kaxTextureManager &manager, kaxShape *shape, StrPtr const &path);
// Takes the textures off every material of the shape.
void RemoveTextures(kaxShape *shape);
