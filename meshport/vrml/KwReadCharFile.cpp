#include "KwReadCharFile.h"

#include <cstring>

#include <sys/stat.h>

KwReadChar::KwReadChar()
{
    buffer_[0] = 0;
    RegisterSequence("\r\n");
    RegisterSequence("\n\r");
    RegisterSequence("\\\\");
    RegisterSequence("\\\"");
}

int KwReadChar::ReadBytes(char*, int)
{
    return 0;
}

int KwReadChar::RegisterSequence(const char* bytes)
{
    std::size_t n = bytes ? std::strlen(bytes) : 0;
    if (sequenceCount_ >= kMaxSequences || n == 0 || n > 4)
        return 1;
    std::memcpy(sequences_[sequenceCount_], bytes, n + 1);
    sequenceLength_[sequenceCount_++] = static_cast<unsigned char>(n);
    startsSequence_[static_cast<unsigned char>(bytes[0])] = true;
    return 0;
}

namespace {
int Utf8Length(const unsigned char* p, int avail)
{
    unsigned char b = p[0];
    int n = (b >= 0xC2 && b <= 0xDF) ? 2 : (b >= 0xE0 && b <= 0xEF) ? 3 : (b >= 0xF0 && b <= 0xF4) ? 4 : 0;
    if (n == 0 || n > avail)
        return 0;
    for (int i = 1; i < n; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    return n;
}
}

int KwReadChar::ReadCharSlow(char out[5])
{
    if (held_ - pos_ < 4 && !ended_) {
        int rest = held_ - pos_;
        std::memmove(buffer_, buffer_ + pos_, static_cast<std::size_t>(rest));
        held_ = rest;
        pos_ = 0;
        // Fill the rest; a short read is retried until the source reports nothing more.
        while (held_ < kBufferSize) {
            int got = ReadBytes(buffer_ + held_, kBufferSize - held_);
            if (got <= 0) {
                ended_ = true;
                break;
            }
            held_ += got;
        }
        buffer_[held_] = 0;
    }
    int avail = held_ - pos_;
    if (avail <= 0) {
        out[0] = 0;
        return 0;
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(buffer_ + pos_);
    int len = 0;
    if (startsSequence_[p[0]]) {
        for (int i = 0; i < sequenceCount_ && len == 0; ++i) {
            int n = sequenceLength_[i];
            if (n <= avail && std::memcmp(p, sequences_[i], static_cast<std::size_t>(n)) == 0)
                len = n;
        }
    }
    if (len == 0) {
        if (p[0] < 0x80) {
            len = 1;
        } else if ((len = Utf8Length(p, avail)) == 0) {
            // A double-byte code page pair; a byte below 0x40 (quotes, blanks, commas, '#') is never
            // a trail byte, so it is not swallowed.
            len = (avail >= 2 && p[1] >= 0x40 && p[1] != 0x7F) ? 2 : 1;
        }
    }
    for (int i = 0; i < len; ++i)
        out[i] = static_cast<char>(p[i]);
    out[len] = 0;
    pos_ += len;
    return len;
}

KwReadCharFile::~KwReadCharFile()
{
    Close();
}

std::FILE* KwReadCharFile::Open(const char* path)
{
    Close();
    // Only a regular file is read: a pipe, a device or a folder that a scene names (an inline or
    // an external prototype such as "/dev/stdin" or "/dev/zero") would block or never end.
    struct stat st;
    if (!path || ::stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    file_ = std::fopen(path, "rb");
    return file_;
}

int KwReadCharFile::Close()
{
    if (!file_)
        return 0;
    int r = std::fclose(file_);
    file_ = nullptr;
    return r;
}

int KwReadCharFile::ReadBytes(char* destination, int count)
{
    if (!file_ || count <= 0)
        return 0;
    return static_cast<int>(std::fread(destination, 1, static_cast<std::size_t>(count), file_));
}
