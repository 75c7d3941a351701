#include "kaxTextBufferIO.h"

kaxTextBufferIO::kaxTextBufferIO()
{
    unsigned char zero = 0;
    m_bytes.Append(zero);
}

kaxTextBufferIO::kaxTextBufferIO(StrPtr const &text)
    : kaxStream(reinterpret_cast<unsigned char const *>(text.data()), text.StrLen() + 1)
{
}

kaxIO *kaxTextBufferIO::OnCopy() const
{
    return new kaxTextBufferIO(*this);
}

unsigned long kaxTextBufferIO::end() const
{
    return m_bytes.GetLength() - 1;
}

bool kaxTextBufferIO::OnOutput(void const *buffer, unsigned long &length, unsigned long &written)
{
    if (!m_open || !buffer)
        return false;
    m_bytes.RemoveAt(m_bytes.GetLength() - 1);
    append(static_cast<unsigned char const *>(buffer), length);
    unsigned char zero = 0;
    append(&zero, 1);
    m_position = m_bytes.GetLength() - 1;
    written = length;
    return true;
}

int kaxTextBufferIO::OnOutputChar(char c)
{
    if (!m_open || c == '\0')
        return 0;
    unsigned char b = static_cast<unsigned char>(c);
    m_bytes.Insert(m_bytes.GetLength() - 1, b);
    m_bytes.SetExpandSize(m_bytes.GetBufferSize());
    m_position = m_bytes.GetLength() - 1;
    return static_cast<signed char>(c);
}

char *kaxTextBufferIO::OnRoom(unsigned long n)
{
    if (!m_open)
        return nullptr;
    // n bytes from the terminator's place on, and the terminator after them.
    unsigned char *p = room(n);
    return p ? reinterpret_cast<char *>(p - 1) : nullptr;
}

bool kaxTextBufferIO::OnCommit(unsigned long n)
{
    if (!m_open)
        return false;
    bool const ok = extend(n);
    // The room's first byte was the terminator: it stands behind the text again, whatever was
    // written into the room and not taken.
    unsigned char *bytes = m_bytes;
    bytes[m_bytes.GetLength() - 1] = 0;
    if (ok && n > 0)
        m_position = m_bytes.GetLength() - 1;
    return ok;
}
