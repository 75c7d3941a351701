#pragma once
// A byte stream whose content is always zero-terminated, so it can be used as a C string.
#include "kaxStream.h"

class kaxTextBufferIO : public kaxStream {
public:
    kaxTextBufferIO();
    kaxTextBufferIO(StrPtr const &text);
    kaxTextBufferIO(kaxTextBufferIO const &o) : kaxStream(o) {}
    kaxTextBufferIO &operator=(kaxTextBufferIO const &o)
    {
        kaxStream::operator=(o);
        return *this;
    }
    ~kaxTextBufferIO() override = default;

    // The text's length (the terminator is not counted).
    unsigned StrLen() const { return m_bytes.GetLength() - 1; }
    operator char *() { return reinterpret_cast<char *>(static_cast<unsigned char *>(m_bytes)); }
    operator char const *() const { return reinterpret_cast<char const *>(static_cast<unsigned char const *>(m_bytes)); }

protected:
    kaxIO *OnCopy() const override;
    bool OnOutput(void const *buffer, unsigned long &length, unsigned long &written) override;
    int OnOutputChar(char c) override;
    // The room begins at the terminator, which the commit puts back behind the new bytes.
    char *OnRoom(unsigned long n) override;
    bool OnCommit(unsigned long n) override;
    unsigned long end() const override;
};
