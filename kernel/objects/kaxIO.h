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

// The bytes of a readable channel held in memory, for a reader that scans them in place rather
// than one InputChar at a time. It stays valid until the channel is written, closed or destroyed.
// Reading from position p goes as InputChar does: with `dropCR` one carriage return before a
// character is passed over; below `size` the byte at p is read and p moves on; at or past `size`
// there is nothing more, and p becomes `end` when it was below it (or moves on by one with
// `stepsPastEnd`). IsEnd holds from `end` on; SetCurrentPos takes positions below `size`, or any
// position that is not negative with `anyPosition`.
struct kaxIOView {
    unsigned char const *data = nullptr;
    unsigned long size = 0;
    unsigned long end = 0;
    bool dropCR = false;
    bool stepsPastEnd = false;
    bool anyPosition = false;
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
    // The channel's bytes in memory, when it is open for reading and keeps them so.
    bool View(kaxIOView &view) { return OnView(view); }
    // Room for at least `n` bytes at the end of a channel that keeps its bytes in memory, for a
    // writer that puts its text together there rather than in a buffer of its own; valid until
    // the next operation on the channel. Null when the channel offers none (write with Output).
    char *Room(unsigned long n) { return OnRoom(n); }
    // The first `n` bytes of the room given last are written: they join the channel as Output
    // would have added them. Commit(0) after a room that is given up leaves the bytes as before.
    bool Commit(unsigned long n) { return OnCommit(n); }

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
    virtual bool OnView(kaxIOView &) { return false; }
    virtual char *OnRoom(unsigned long) { return nullptr; }
    virtual bool OnCommit(unsigned long) { return false; }
};
