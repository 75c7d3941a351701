// Character reader: one character at a time from a 16 KiB buffer. A character is one byte, a
// registered sequence (CR LF, LF CR, backslash backslash, backslash double quote), a UTF-8 sequence,
// or a lead byte of 0x80 or more with one trail byte of a double-byte code page.
#pragma once

#include <cstdio>

class KwReadChar {
public:
    static constexpr int kBufferSize = 16384;
    static constexpr int kMaxSequences = 32;

    KwReadChar();
    virtual ~KwReadChar() = default;
    // Bytes read into the destination; the base reads nothing.
    virtual int ReadBytes(char* destination, int count);
    // The next character's bytes, zero-terminated, into out (5 bytes); its length, 0 at the end.
    int ReadChar(char out[5])
    {
        // Plain ASCII away from the buffer's end is the common case and is taken here.
        if (held_ - pos_ >= 4) {
            unsigned char b = static_cast<unsigned char>(buffer_[pos_]);
            if (b < 0x80 && !startsSequence_[b]) {
                out[0] = static_cast<char>(b);
                out[1] = 0;
                ++pos_;
                return 1;
            }
        }
        return ReadCharSlow(out);
    }
    // The next byte when it is a plain ASCII character that ReadChar would return alone, else -1;
    // SkipByte then takes it. Lets word readers scan runs without a call per character.
    int PeekPlainByte() const
    {
        if (held_ - pos_ < 4)
            return -1;
        unsigned char b = static_cast<unsigned char>(buffer_[pos_]);
        return (b < 0x80 && !startsSequence_[b]) ? b : -1;
    }
    void SkipByte() { ++pos_; }
    // The next byte as it lies in the buffer, whatever character it starts; -1 near the buffer's end.
    int PeekByte() const { return held_ - pos_ >= 4 ? static_cast<unsigned char>(buffer_[pos_]) : -1; }
    // The run of plain ASCII bytes from the read position that keep accepts, as a pointer into the
    // buffer and a length, within the part of the buffer that ReadChar takes byte by byte. *stop:
    // the plain byte that ends the run, -1 when it ends at anything else (a registered sequence, a
    // byte of 0x80 or more, the buffer's end). SkipBytes then takes the run.
    template <class Keep>
    int PlainRun(const char** start, int* stop, Keep keep) const
    {
        *start = buffer_ + pos_;
        int i = pos_;
        for (; held_ - i >= 4; ++i) {
            unsigned char b = static_cast<unsigned char>(buffer_[i]);
            if (b >= 0x80 || startsSequence_[b]) {
                *stop = -1;
                return i - pos_;
            }
            if (!keep(b)) {
                *stop = b;
                return i - pos_;
            }
        }
        *stop = -1;
        return i - pos_;
    }
    void SkipBytes(int n) { pos_ += n; }
    // Registers a sequence of 1 to 4 bytes read as one character; 1 when the table is full.
    int RegisterSequence(const char* bytes);

private:
    int ReadCharSlow(char out[5]);

    char buffer_[kBufferSize + 1];
    int held_ = 0;
    int pos_ = 0;
    bool ended_ = false;
    char sequences_[kMaxSequences][5] = {};
    unsigned char sequenceLength_[kMaxSequences] = {};
    int sequenceCount_ = 0;
    bool startsSequence_[256] = {};   // first bytes of the registered sequences
};

class KwReadCharFile : public KwReadChar {
public:
    KwReadCharFile() = default;
    ~KwReadCharFile() override;
    KwReadCharFile(const KwReadCharFile&) = delete;
    KwReadCharFile& operator=(const KwReadCharFile&) = delete;
    const char* ClassName() const { return "KwReadCharFile"; }

    // Opens for binary reading; null when the file cannot be opened.
    std::FILE* Open(const char* path);
    // 0 when nothing was open, else the close result.
    int Close();
    int ReadBytes(char* destination, int count) override;

private:
    std::FILE* file_ = nullptr;
};
