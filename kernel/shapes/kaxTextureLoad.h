#pragma once
// Image files into textures, and texture coordinates for a shape. The loaders resample images to
// power-of-two sizes, as OpenGL 1.1 textures need; no OpenGL call is made (the next frame uploads).
#include "StrPtr.h"
#include "kadPoint.h"
#include "kadPosition.h"
#include "kadVector3.h"

class kaxShape;
class kaxTextureData;

enum KAX_TEXTUREMODE { KAX_TEXTURE_SPHERICAL = 0, KAX_TEXTURE_CYLINDRICAL = 1, KAX_TEXTURE_LINEAR = 2 };

// Largest image side the loaders accept; larger sizes are refused rather than allocated.
constexpr unsigned kKaxMaxImageSide = 16384;

// Resamples an image of 3 or 4 bytes a pixel into a new buffer (new[]) the caller frees; false
// for another pixel size, bad sizes, or when the buffer cannot be had.
bool CopyStretch(unsigned char const *source, unsigned char *&destination, unsigned sourceWidth,
                 unsigned sourceHeight, unsigned sourceAlignment, unsigned destinationWidth,
                 unsigned destinationHeight, unsigned destinationAlignment, unsigned bytesPerPixel);

// The smallest power of two not below n (1 for 0 and 1); 0 when there is none in 32 bits.
unsigned CulcTextureSize(unsigned n);

// Any image the image-conversion library reads, into the given texture or a new one; null on
// failure, leaving a given texture as it was.
kaxTextureData *LoadTexFromBMP(StrPtr const &path, kaxTextureData *texture = nullptr);
// The kernel's KAT texture file (width, height, bits per pixel, then the pixel rows).
kaxTextureData *LoadTexFromKAT(StrPtr const &path, kaxTextureData *texture = nullptr);
// A texture that owns a temporary copy of the image file, or null.
kaxTextureData *NewTextureFromBMP(StrPtr const &path);

// One texture coordinate per position with the mode's mapping; every vertex gets the coordinate
// of its position.
void CulcTextureCoords(kaxShape *shape, KAX_TEXTUREMODE mode);
kadPoint CulcTexCoordLiner(kadPosition const &p, kadVector3 const &a, kadVector3 const &b);
kadPoint CulcTexCoordOrb(kadPosition const &p, kadVector3 const &a, kadVector3 const &b);
kadPoint CulcTexCoordCylinder(kadPosition const &p, kadVector3 const &a, kadVector3 const &b);

// A 24- or 32-bit image of the image-conversion library as a new texture (alignment 2, measures
// 1 and 1): resampled to power-of-two sizes, pixels turned from B, G, R (, A) into R, G, B (, A).
// Null for another depth or a bad size.
struct kaxRasterImage;
kaxTextureData *kaxTextureFromRaster(kaxRasterImage const &image, kaxTextureData *texture = nullptr);

// A new temporary file (prefix "SXT") in the system's temporary folder; empty on failure.
StrPtr kaxNewTempFile();
