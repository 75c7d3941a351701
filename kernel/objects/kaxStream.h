#pragma once
// A byte channel over memory: reading from a position, writing always at the end.
#include "katArray.h"
#include "kaxIO.h"

class kaxStream : public kaxIO {
public:
    kaxStream();
    // A copy of the bytes; closed, position 0.
    kaxStream(unsigned char const *data, unsigned int length);
    kaxStream(kaxStream const &o);
    kaxStream &operator=(kaxStream const &o);
    ~kaxStream() override;

    unsigned int GetLength() const { return m_bytes.GetLength(); }
    operator unsigned char *() { return m_bytes; }
    operator unsigned char const *() const { return m_bytes; }

protected:
    kaxIO *OnCopy() const override;
    bool OnInput(void *&buffer, unsigned long requested, unsigned long &got) override;
    bool OnOutput(void const *buffer, unsigned long &length, unsigned long &written) override;
    bool OnSeek(long offset) override;
    bool OnGetCurrentPos(long &pos) override;
    bool OnSetCurrentPos(long pos) override;
    int OnInputChar() override;
    int OnOutputChar(char c) override;
    bool OnOpen(kaxIODescriptor *d) override;
    bool OnClose(kaxIODescriptor *d) override;
    bool OnIsOpen() override;
    bool OnIsEnd() override;
    bool OnView(kaxIOView &view) override;
    char *OnRoom(unsigned long n) override;
    bool OnCommit(unsigned long n) override;

    // The end of the readable bytes: the count here, the count less the terminator in a text buffer.
    virtual unsigned long end() const;
    // Appends bytes at the end, growing as the array does; the growth step then follows the capacity.
    void append(unsigned char const *data, unsigned long length);
    // Room for n bytes at the end of the array (grown as append grows it), null when there is none.
    unsigned char *room(unsigned long n);
    // The first n bytes of the room join the array; false past it.
    bool extend(unsigned long n);

    katArray<unsigned char> m_bytes;
    bool m_open = false;
    unsigned long m_position = 0;
};
