/*
 * Owns a pixel buffer whose rows are padded to a chosen byte alignment. Allocate derives the row
 * and total lengths from the dimensions, SetBitmap fills the buffer from outside, and copies
 * duplicate the bytes.
 */
#include "kaxPrivateBitmap.h"

#include <cstdint>
#include <cstring>

kaxPrivateBitmap::kaxPrivateBitmap(int alignment) : m_alignment(alignment) {}

kaxPrivateBitmap::kaxPrivateBitmap(kaxPrivateBitmap const &o)
    : m_width(o.m_width), m_height(o.m_height), m_depth(o.m_depth), m_alignment(o.m_alignment),
      m_rowLength(o.m_rowLength), m_dataLength(o.m_dataLength)
{
    if (o.m_data && m_dataLength > 0) {
        m_data = new unsigned char[static_cast<std::size_t>(m_dataLength)];
        std::memcpy(m_data, o.m_data, static_cast<std::size_t>(m_dataLength));
    }
}

kaxPrivateBitmap &kaxPrivateBitmap::operator=(kaxPrivateBitmap const &o)
{
    if (&o == this)
        return *this;
    // The new buffer is filled before the old one goes, so a failed allocation leaves this bitmap
    // unchanged.
    unsigned char *copy = nullptr;
    if (o.m_data && o.m_dataLength > 0) {
        copy = new unsigned char[static_cast<std::size_t>(o.m_dataLength)];
        std::memcpy(copy, o.m_data, static_cast<std::size_t>(o.m_dataLength));
    }
    delete[] m_data;
    m_data = copy;
    m_width = o.m_width;
    m_height = o.m_height;
    m_depth = o.m_depth;
    m_alignment = o.m_alignment;
    m_rowLength = o.m_rowLength;
    m_dataLength = o.m_dataLength;
    return *this;
}

kaxPrivateBitmap::~kaxPrivateBitmap()
{
    delete[] m_data;
}

void kaxPrivateBitmap::Allocate(int width, int height, int depth)
{
    delete[] m_data;
    // Cleared at once, so the destructor does not free it again if the allocation below throws.
    m_data = nullptr;
    m_width = width;
    m_height = height;
    m_depth = depth;
    // Sizes that are negative or do not fit an int give an empty buffer instead of a wrapped one.
    int64_t bits = static_cast<int64_t>(width) * depth;
    int64_t align = m_alignment > 0 ? m_alignment : 1;
    // Bits round up to bytes, then to the alignment: 5 pixels of 24 bits are 15 bytes, or 16 at
    // alignment 4.
    int64_t row = bits > 0 ? ((bits + 7) / 8 + align - 1) / align * align : 0;
    int64_t length = height > 0 ? row * height : 0;
    if (row > INT32_MAX || length > INT32_MAX) {
        row = 0;
        length = 0;
    }
    m_rowLength = static_cast<int>(row);
    m_dataLength = static_cast<int>(length);
    if (m_dataLength > 0)
        m_data = new unsigned char[static_cast<std::size_t>(m_dataLength)];
}

// The source must hold m_dataLength bytes, row padding included, and must not be this bitmap's own
// buffer, which Allocate frees first. A null source leaves the old bitmap in place.
bool kaxPrivateBitmap::SetBitmap(int width, int height, int depth, unsigned char const *source)
{
    if (!source)
        return false;
    Allocate(width, height, depth);
    if (m_dataLength > 0)
        std::memcpy(m_data, source, static_cast<std::size_t>(m_dataLength));
    return true;
}
