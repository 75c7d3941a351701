// SFImage pixel block: width x height pixels, row by row, each `components` bytes, most significant
// byte of the pixel value first.
#pragma once

#include <cstddef>

#include "SgObject.h"
#include "SgToken.h"

class SgImage : public SgObject {
public:
    // Largest pixel block accepted from text or callers (bytes); keeps hostile headers from allocating.
    static constexpr std::size_t kMaxBytes = 256u * 1024u * 1024u;

    SgImage();
    // Copies the bytes; the image stays empty when the size is not sane or the copy cannot be made.
    SgImage(int width, int height, int components, const unsigned char* bytes);
    // Reads width, height, components and one integer per pixel.
    explicit SgImage(SgCursor cursor);
    SgImage(const SgImage& other);
    SgImage& operator=(const SgImage& other);
    ~SgImage() override;

    const char* ClassName() const override { return "SgImage"; }
    SgClassInfo* ClassInfo() const override;
    int Write(SgOutStream* stream, int level) override;

    // 1 when the size is not sane or memory runs out (image unchanged), else 0.
    int Set(int width, int height, int components, const unsigned char* bytes);
    // The bytes are not copied.
    void Get(int* width, int* height, int* components, unsigned char** bytes) const;
    int Components() const { return components_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    const unsigned char* Pixels() const { return pixels_; }
    // Byte size width x height x components, or 0 when empty.
    std::size_t ByteSize() const;

    void SwapRedBlue();
    void SwapRedBlue(unsigned char* out) const;

    // Byte size for a header, or 0 when a dimension is negative, the product overflows or exceeds
    // kMaxBytes.
    static std::size_t SaneByteSize(long long width, long long height, long long components);

private:
    void Clear();
    int width_ = 0, height_ = 0, components_ = 0;
    unsigned char* pixels_ = nullptr;
};
