#pragma once
// A disk file as a byte channel. Reading goes through a read-only mapping of the whole file and
// passes over every carriage return; writing goes through the C runtime's buffered stream and
// writes line feeds as they are.
#include <cstdint>
#include <cstdio>

#include "kaxIO.h"
#include "kaxPath.h"
#include "windows.h"

class kaxFile : public kaxIO {
public:
    kaxFile();
    kaxFile(StrPtr const &name, StrPtr const &mode);
    // A copy names the same file in the same mode but is closed: it never shares the source's
    // mapping, handles or stream.
    kaxFile(kaxFile const &o);
    kaxFile &operator=(kaxFile const &o);
    ~kaxFile() override;

    void SetPath(kaxPath const &path) { m_path.SetFileName(path.RefFileName()); }
    void SetMode(StrPtr const &mode) { m_mode = mode; }
    kaxPath const &RefPath() const { return m_path; }
    StrPtr const &RefMode() const { return m_mode; }

    using kaxIO::Open;
    // "r" maps the existing file for reading, "w" creates or truncates it for writing (either in
    // any letter case); fails on an open file and for any other mode.
    bool Open(char const *mode);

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

private:
    bool open_read();
    bool open_write();

    FILE *m_stream = nullptr;
    kaxPath m_path;
    StrPtr m_mode;
    unsigned char const *m_data = nullptr;
    uint32_t m_size = 0;
    int32_t m_position = 0;
    // Whether the mapped bytes hold a carriage return (-1: not looked yet).
    int m_hasCR = -1;
    HANDLE m_file = INVALID_HANDLE_VALUE;
    HANDLE m_mapping = nullptr;
};
