#pragma once
// Pictures of the material dialog's texture section: an image file decoded into a texture-sized
// image, and the conversions between the decoder's blue-first pixels, the texture's red-first
// pixels, grey transparency images and the alpha channel. Only 24- and 32-bit images are handled:
// every operation returns a new object the caller deletes, or null for a missing input, another
// depth, an empty image or when memory runs out. Rows are read and written with each bitmap's own
// row length, so padded rows are honoured.
#include "StrPtr.h"

class kaxPrivateBitmap;
class kaxTextureData;

// The smallest power of two not below n; 1 for n <= 1, 0 when none fits in 32 bits.
unsigned NextPowerOfTwo(unsigned n);

// Decodes an image file through the image-conversion library and resamples it to power-of-two
// sides; pixels stay blue first. `format` receives the library's format name ("" on failure).
kaxTextureData *LoadTextureImage(StrPtr const &path, StrPtr &format);

// The same pixels with the first and third byte of each pixel exchanged.
kaxPrivateBitmap *CopyBitmapSwapped(kaxPrivateBitmap const *bitmap);
kaxTextureData *TextureFromBitmap(kaxPrivateBitmap const *bitmap);
// A grey picture as transparency: 32 bits give white pixels whose alpha is the mean of red, green
// and blue; 24 bits give that mean in all three bytes.
kaxPrivateBitmap *AlphaFromGrey(kaxPrivateBitmap const *bitmap);
// Same size and depth, every byte 255.
kaxPrivateBitmap *WhiteBitmap(kaxPrivateBitmap const *bitmap);
// A 32-bit image of the colour image's size: the colour's first three bytes and, as alpha, the
// transparency image resampled to that size (its fourth byte, or its grey byte at 24 bits).
kaxPrivateBitmap *CombineAlpha(kaxPrivateBitmap const *colour, kaxPrivateBitmap const *alpha);
// A 24-bit grey picture of the alpha channel (255 everywhere for a 24-bit input).
kaxPrivateBitmap *AlphaView(kaxPrivateBitmap const *bitmap);
// A 32-bit copy; a 24-bit input gets a fully opaque alpha channel.
kaxPrivateBitmap *Opaque32(kaxPrivateBitmap const *bitmap);
