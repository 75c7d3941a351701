/*
 * Opens, reads, writes and closes one disk file behind the channel operations of kaxIO. An open
 * object is in one of two states: m_data set, with the mapping and the file handle behind it, for
 * reading, or m_stream set for writing. Both ways of opening refuse an object that is already
 * open, so the two are not set together, and the operations pick their branch by testing them.
 * While reading, m_position is the one cursor that character, block and seek operations share;
 * while writing, the stream keeps its own.
 */
#include "kaxFile.h"

#include <cstring>
#include <strings.h>

kaxFile::kaxFile() : m_mode(128u) {}

kaxFile::kaxFile(StrPtr const &name, StrPtr const &mode) : m_path(name), m_mode(mode) {}

kaxFile::kaxFile(kaxFile const &o) : kaxIO(o), m_path(o.m_path), m_mode(o.m_mode) {}

kaxFile &kaxFile::operator=(kaxFile const &o)
{
    // Assigning an object to itself must not close its file. Otherwise the open file is closed
    // first, and the object ends up closed under the new name and mode.
    if (&o != this) {
        Close();
        m_path = o.m_path;
        m_mode = o.m_mode;
    }
    return *this;
}

kaxFile::~kaxFile()
{
    Close();
}

bool kaxFile::open_read()
{
    m_file = CreateFileA(m_path.RefFileName().data(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_file == INVALID_HANDLE_VALUE)
        return false;
    m_size = GetFileSize(m_file, nullptr);
    m_position = 0;
    // Forgets the answer for a file opened earlier, so that OnView scans the new bytes.
    m_hasCR = -1;
    // An empty file has no mapping and so cannot be opened for reading.
    m_mapping = CreateFileMappingA(m_file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (m_mapping)
        m_data = static_cast<unsigned char const *>(MapViewOfFile(m_mapping, FILE_MAP_READ, 0, 0, 0));
    // A failed mapping undoes each step taken so far, and since m_data stays null the object still
    // counts as closed.
    if (!m_data) {
        if (m_mapping)
            CloseHandle(m_mapping);
        CloseHandle(m_file);
        m_mapping = nullptr;
        m_file = INVALID_HANDLE_VALUE;
        m_size = 0;
        return false;
    }
    return true;
}

bool kaxFile::open_write()
{
    // A backslash is a path separator wherever the kernel builds a path.
    StrPtr name(m_path.RefFileName());
    for (unsigned i = 0; i < name.StrLen(); ++i)
        if (name.At(i) == '\\')
            name.At(i) = '/';
    m_stream = std::fopen(name.data(), "w");
    return m_stream != nullptr;
}

bool kaxFile::Open(char const *mode)
{
    if (OnIsOpen() || !mode)
        return false;
    if (strcasecmp(mode, "r") == 0) {
        m_mode = "r";
        return open_read();
    }
    if (strcasecmp(mode, "w") == 0) {
        m_mode = "w";
        return open_write();
    }
    return false;
}

kaxIO *kaxFile::OnCopy() const
{
    return new kaxFile(*this);
}

bool kaxFile::OnOpen(kaxIODescriptor *d)
{
    if (!dynamic_cast<kaxPath *>(d) || OnIsOpen())
        return false;
    if (strcasecmp(m_mode.data(), "r") == 0) {
        GetFileAttributesA(m_path.RefFileName().data());
        return open_read();
    }
    if (strcasecmp(m_mode.data(), "w") == 0)
        return open_write();
    return false;
}

bool kaxFile::OnClose(kaxIODescriptor *)
{
    // m_data is set only once the file handle and the mapping exist, so it alone tells that all
    // three must be released.
    if (m_data) {
        UnmapViewOfFile(m_data);
        CloseHandle(m_mapping);
        CloseHandle(m_file);
        m_data = nullptr;
        m_mapping = nullptr;
        m_file = INVALID_HANDLE_VALUE;
        return true;
    }
    if (m_stream) {
        // The stream is gone after fclose whatever it answers, so it is never closed twice.
        bool ok = std::fclose(m_stream) == 0;
        m_stream = nullptr;
        return ok;
    }
    return false;
}

bool kaxFile::OnIsOpen()
{
    return m_stream || m_data;
}

bool kaxFile::OnIsEnd()
{
    // The end shows only after a read has gone past it, as with feof: in a file of 3 bytes
    // position 3 is not yet the end, but the next OnInputChar returns 0 and moves to 4, which is.
    if (m_data)
        return m_position < 0 || static_cast<uint32_t>(m_position) > m_size;
    if (m_stream)
        return std::feof(m_stream) != 0;
    return true;
}

int kaxFile::OnInputChar()
{
    if (!m_data || m_position < 0)
        return 0;
    // At most one carriage return is skipped per character: of two in a row the second is
    // returned, whereas OnInput drops both.
    if (static_cast<uint32_t>(m_position) < m_size && m_data[m_position] == '\r')
        ++m_position;
    int c = static_cast<uint32_t>(m_position) < m_size ? m_data[m_position] : 0;
    if (m_position < INT32_MAX)
        ++m_position;
    return c;
}

bool kaxFile::OnInput(void *&buffer, unsigned long requested, unsigned long &got)
{
    if (!m_data || !buffer || m_position < 0)
        return false;
    uint32_t pos = static_cast<uint32_t>(m_position);
    unsigned long left = pos < m_size ? m_size - pos : 0;
    // Here got counts the bytes passed over in the file: with 'a', CR, LF, 'b' left and 4
    // requested, the position moves by 4 while 3 bytes are copied. At the end of the file got is 0
    // and the call still succeeds.
    got = requested < left ? requested : left;
    unsigned char *out = static_cast<unsigned char *>(buffer);
    unsigned long copied = 0;
    for (unsigned long i = 0; i < got; ++i)
        if (m_data[pos + i] != '\r')
            out[copied++] = m_data[pos + i];
    m_position = static_cast<int32_t>(pos + got);
    // Only the bytes handed out count: with carriage returns dropped, fewer than were passed.
    got = copied;
    return true;
}

bool kaxFile::OnOutput(void const *buffer, unsigned long &length, unsigned long &written)
{
    if (!m_stream || !buffer)
        return false;
    written = std::fwrite(buffer, 1, length, m_stream);
    return written == length;
}

int kaxFile::OnOutputChar(char c)
{
    if (!m_stream)
        return 0;
    return std::fputc(static_cast<unsigned char>(c), m_stream);
}

bool kaxFile::OnSeek(long offset)
{
    if (m_data) {
        if (offset > 0) {
            // Summed in 64 bits, so that a large offset is clamped instead of wrapping. A target
            // past the end is allowed, and reading there yields nothing.
            int64_t target = static_cast<int64_t>(m_position) + offset;
            m_position = target > INT32_MAX ? INT32_MAX : static_cast<int32_t>(target);
            return true;
        }
        if (-static_cast<int64_t>(offset) >= m_position)
            return false;
        m_position = static_cast<int32_t>(m_position + offset);
        return true;
    }
    if (m_stream)
        return std::fseek(m_stream, offset, SEEK_CUR) == 0;
    return false;
}

bool kaxFile::OnGetCurrentPos(long &pos)
{
    if (m_data) {
        pos = m_position;
        return true;
    }
    if (m_stream) {
        long p = std::ftell(m_stream);
        if (p < 0)
            return false;
        pos = p;
        return true;
    }
    return false;
}

bool kaxFile::OnSetCurrentPos(long pos)
{
    if (m_data) {
        if (pos < 0)
            return false;
        m_position = pos > INT32_MAX ? INT32_MAX : static_cast<int32_t>(pos);
        return true;
    }
    if (m_stream)
        return std::fseek(m_stream, pos, SEEK_SET) == 0;
    return false;
}

bool kaxFile::OnView(kaxIOView &view)
{
    if (!m_data)
        return false;
    // Files written here hold no carriage return: then nothing is dropped while reading.
    if (m_hasCR < 0)
        m_hasCR = std::memchr(m_data, '\r', m_size) != nullptr ? 1 : 0;
    view = kaxIOView();
    view.data = m_data;
    view.size = m_size;
    // One above size, because OnIsEnd wants the position beyond m_size. The flags below must
    // likewise match how OnInputChar and OnSetCurrentPos move the position.
    view.end = static_cast<unsigned long>(m_size) + 1;
    view.dropCR = m_hasCR == 1;
    view.stepsPastEnd = true;
    view.anyPosition = true;
    return true;
}
