#pragma once
// The byte channel every reader and writer of the kernel goes through: a disk file, a memory
// stream or a text buffer. Public operations forward to the virtual `On` operations.
#include "kaxObject.h"

// What an IO object opens; the only kind is the file name, kaxPath.
class kaxIODescriptor : public kaxObject {
public:
    kaxIODescriptor() = default;
    kaxIODescriptor(kaxIODescriptor const &o) : kaxObject(o) {}
    kaxIODescriptor &operator=(kaxIODescriptor const &) { return *this; }
    ~kaxIODescriptor() override = default;
};

class kaxIO {
public:
    kaxIO() = default;
    kaxIO(kaxIO const &) {}
    kaxIO &operator=(kaxIO const &) { return *this; }
    virtual ~kaxIO() = default;

    kaxIO *Copy() const { return OnCopy(); }
    // Reads up to `requested` bytes into the memory `buffer` points to; `got` receives the count.
    bool Input(void *&buffer, unsigned long requested, unsigned long &got) { return OnInput(buffer, requested, got); }
    bool Output(void const *buffer, unsigned long &length, unsigned long &written) { return OnOutput(buffer, length, written); }
    bool Seek(long offset) { return OnSeek(offset); }
    bool GetCurrentPos(long &pos) { return OnGetCurrentPos(pos); }
    bool SetCurrentPos(long pos) { return OnSetCurrentPos(pos); }
    int InputChar() { return OnInputChar(); }
    int OutputChar(char c) { return OnOutputChar(c); }
    bool Open(kaxIODescriptor *d = nullptr) { return OnOpen(d); }
    bool Close(kaxIODescriptor *d = nullptr) { return OnClose(d); }
    bool IsOpen() { return OnIsOpen(); }
    bool IsEnd() { return OnIsEnd(); }

protected:
    virtual kaxIO *OnCopy() const = 0;
    virtual bool OnInput(void *&buffer, unsigned long requested, unsigned long &got) = 0;
    virtual bool OnOutput(void const *buffer, unsigned long &length, unsigned long &written) = 0;
    virtual bool OnSeek(long offset) = 0;
    virtual bool OnGetCurrentPos(long &pos) = 0;
    virtual bool OnSetCurrentPos(long pos) = 0;
    virtual int OnInputChar() = 0;
    virtual int OnOutputChar(char c) = 0;
    virtual bool OnOpen(kaxIODescriptor *d) = 0;
    virtual bool OnClose(kaxIODescriptor *d) = 0;
    virtual bool OnIsOpen() = 0;
    virtual bool OnIsEnd() = 0;
};
