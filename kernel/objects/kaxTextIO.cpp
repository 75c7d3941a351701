/*
 * Runs the kaxIO hooks on the text m_text points to. Reads start at the position, while writes
 * append to the text and move the position to its end. The length is asked of the text on each
 * call, so changes made to it elsewhere are seen.
 */
#include "kaxTextIO.h"

#include <cstring>

kaxTextIO::~kaxTextIO()
{
    // Done here because virtual calls made from the base destructor would no longer reach this
    // class's overrides.
    Close();
}

kaxIO *kaxTextIO::OnCopy() const
{
    return new kaxTextIO(*this);
}

bool kaxTextIO::OnInput(void *&buffer, unsigned long requested, unsigned long &got)
{
    if (!m_open || !buffer)
        return false;
    unsigned long length = m_text->StrLen();
    unsigned long pos = static_cast<unsigned long>(m_position);
    unsigned long left = pos < length ? length - pos : 0;
    got = requested < left ? requested : left;
    if (got > 0)
        std::memcpy(buffer, m_text->data() + pos, got);
    m_position += static_cast<int>(got);
    return true;
}

bool kaxTextIO::OnOutput(void const *buffer, unsigned long &length, unsigned long &written)
{
    if (!m_open || !buffer)
        return false;
    // Appended as a C string: a zero byte in the data ends it.
    char const *bytes = static_cast<char const *>(buffer);
    // For the 5 bytes "ab", 0, "cd" this stops at 2: two are appended, written becomes 2 and the
    // call still succeeds. A caller must compare written with length to notice.
    unsigned long n = 0;
    while (n < length && bytes[n] != '\0')
        ++n;
    if (n > 0)
        m_text->StrNCat(bytes, static_cast<unsigned>(n));
    m_position = static_cast<int>(m_text->StrLen());
    written = n;
    return true;
}

bool kaxTextIO::OnSeek(long offset)
{
    if (!m_open)
        return false;
    long target = m_position + offset;
    // Seeking to the very end is allowed, while OnSetCurrentPos stops one short: in a text of 10,
    // a target of 10 passes here and fails there.
    if (target < 0 || target > static_cast<long>(m_text->StrLen()))
        return false;
    m_position = static_cast<int>(target);
    return true;
}

bool kaxTextIO::OnGetCurrentPos(long &pos)
{
    if (!m_open)
        return false;
    pos = m_position;
    return true;
}

bool kaxTextIO::OnSetCurrentPos(long pos)
{
    if (!m_open || pos < 0 || pos >= static_cast<long>(m_text->StrLen()))
        return false;
    m_position = static_cast<int>(pos);
    return true;
}

int kaxTextIO::OnInputChar()
{
    if (!m_open || m_position >= static_cast<int>(m_text->StrLen()))
        return 0;
    // Widened with its sign: bytes 128..255 come out negative.
    return static_cast<signed char>(m_text->data()[m_position++]);
}

int kaxTextIO::OnOutputChar(char c)
{
    if (!m_open)
        return 0;
    *m_text += c;
    // Taken from the length, not counted up, since the position may have been anywhere: writing at
    // position 2 of a 10-character text leaves it at 11.
    m_position = static_cast<int>(m_text->StrLen());
    return static_cast<signed char>(c);
}

bool kaxTextIO::OnOpen(kaxIODescriptor *)
{
    m_open = true;
    return true;
}

bool kaxTextIO::OnClose(kaxIODescriptor *)
{
    m_open = false;
    return true;
}

bool kaxTextIO::OnIsOpen()
{
    return m_open;
}

bool kaxTextIO::OnIsEnd()
{
    // A closed channel reports false, so a loop that waits for the end must also check that it is
    // open.
    return m_open && m_position == static_cast<int>(m_text->StrLen());
}
