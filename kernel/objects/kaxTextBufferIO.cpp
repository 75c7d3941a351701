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
