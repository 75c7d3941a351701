/*
 * Implements the kaxIO hooks on a growable byte array, with one position shared by reads and
 * writes. Input copies from the position and moves it on; output appends and leaves the position
 * at the new end, so reading back what was written needs a seek first. OnRoom and OnCommit are the
 * copy-free way to write: fill the room, then commit the bytes used. The transfer and position
 * hooks fail while the stream is closed.
 */
#include "kaxStream.h"

#include <cstring>
#include <new>

kaxStream::kaxStream() : m_bytes(1, 8) {}

// The second argument never drops below 8: length 3 gives 8, length 20 gives 20.
kaxStream::kaxStream(unsigned char const *data, unsigned int length) : m_bytes(length, length < 8 ? 8 : length)
{
    // Filled in place: an append would already grow the full array.
    if (data && length > 0 && m_bytes.Extend(length))
        std::memcpy(static_cast<unsigned char *>(m_bytes), data, length);
}

kaxStream::kaxStream(kaxStream const &o) : kaxIO(o), m_bytes(o.m_bytes), m_open(o.m_open), m_position(o.m_position) {}

kaxStream &kaxStream::operator=(kaxStream const &o)
{
    if (&o != this) {
        m_bytes = o.m_bytes;
        m_open = o.m_open;
        m_position = o.m_position;
    }
    return *this;
}

kaxStream::~kaxStream() = default;

unsigned long kaxStream::end() const
{
    return m_bytes.GetLength();
}

void kaxStream::append(unsigned char const *data, unsigned long length)
{
    if (length == 0)
        return;
    m_bytes.Append(data, static_cast<unsigned>(length));
    m_bytes.SetExpandSize(m_bytes.GetBufferSize());
}

unsigned char *kaxStream::room(unsigned long n)
{
    // Checked before the cast, which would turn 0x100000001 into a request for 1 byte.
    if (n > 0xFFFFFFFFul)
        return nullptr;
    try {
        return m_bytes.Room(static_cast<unsigned>(n));
    } catch (std::bad_alloc const &) {
        // No room: the writer falls back to Output, which fails the write as it would have.
        return nullptr;
    }
}

bool kaxStream::extend(unsigned long n)
{
    if (n > 0xFFFFFFFFul || !m_bytes.Extend(static_cast<unsigned>(n)))
        return false;
    m_bytes.SetExpandSize(m_bytes.GetBufferSize());
    return true;
}

kaxIO *kaxStream::OnCopy() const
{
    return new kaxStream(*this);
}

bool kaxStream::OnInput(void *&buffer, unsigned long requested, unsigned long &got)
{
    if (!m_open || !buffer)
        return false;
    unsigned long e = end();
    // The position can lie past end(): in a text buffer holding "abc", OnInputChar may read the
    // terminator and leave 4 against an end of 3. The unsigned difference would then wrap to a
    // huge count.
    unsigned long left = m_position < e ? e - m_position : 0;
    got = requested < left ? requested : left;
    if (got > 0)
        std::memcpy(buffer, static_cast<unsigned char const *>(m_bytes) + m_position, got);
    m_position += got;
    // Reaching the end is still success, with got at 0.
    return true;
}

bool kaxStream::OnOutput(void const *buffer, unsigned long &length, unsigned long &written)
{
    if (!m_open || !buffer)
        return false;
    append(static_cast<unsigned char const *>(buffer), length);
    m_position = m_bytes.GetLength();
    written = length;
    return true;
}

char *kaxStream::OnRoom(unsigned long n)
{
    if (!m_open)
        return nullptr;
    return reinterpret_cast<char *>(room(n));
}

bool kaxStream::OnCommit(unsigned long n)
{
    if (!m_open)
        return false;
    // An empty commit leaves the position alone, whereas an empty OnOutput moves it to the end.
    if (n == 0)
        return true;
    if (!extend(n))
        return false;
    m_position = m_bytes.GetLength();
    return true;
}

bool kaxStream::OnSeek(long offset)
{
    if (!m_open)
        return false;
    long target = static_cast<long>(m_position) + offset;
    // The end itself is a valid target here but not in OnSetCurrentPos. With 10 bytes and position
    // 4, an offset of 6 is accepted and 7 refused, while setting position 10 directly fails.
    if (target < 0 || static_cast<unsigned long>(target) > end())
        return false;
    m_position = static_cast<unsigned long>(target);
    return true;
}

bool kaxStream::OnGetCurrentPos(long &pos)
{
    if (!m_open)
        return false;
    pos = static_cast<long>(m_position);
    return true;
}

bool kaxStream::OnSetCurrentPos(long pos)
{
    if (!m_open || pos < 0 || static_cast<unsigned long>(pos) >= end())
        return false;
    m_position = static_cast<unsigned long>(pos);
    return true;
}

int kaxStream::OnInputChar()
{
    if (!m_open || m_position >= m_bytes.GetLength())
        return 0;
    // Bytes come back as 0 to 255, so a stored 0 looks like the end; OnIsEnd tells them apart.
    return static_cast<unsigned char const *>(m_bytes)[m_position++];
}

int kaxStream::OnOutputChar(char c)
{
    if (!m_open)
        return 0;
    unsigned char b = static_cast<unsigned char>(c);
    append(&b, 1);
    m_position = m_bytes.GetLength();
    return static_cast<signed char>(c);
}

bool kaxStream::OnOpen(kaxIODescriptor *)
{
    // Content and position survive closing and reopening; reading resumes where it stopped.
    m_open = true;
    return true;
}

bool kaxStream::OnClose(kaxIODescriptor *)
{
    m_open = false;
    return true;
}

bool kaxStream::OnIsOpen()
{
    return m_open;
}

bool kaxStream::OnIsEnd()
{
    return m_open && m_position >= m_bytes.GetLength();
}

bool kaxStream::OnView(kaxIOView &view)
{
    if (!m_open)
        return false;
    view = kaxIOView();
    view.data = m_bytes;
    // For "abc" in a text buffer size is 3 and end is 4; in a plain stream both are the byte
    // count.
    view.size = end();
    // A text buffer's terminator is read as a last 0, which takes the position past it.
    view.end = m_bytes.GetLength();
    return true;
}
