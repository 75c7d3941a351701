/*
 * Overrides the kaxIO hooks for a channel that holds only a pointer to the string, an open flag
 * and a position.
 */
#pragma once
// A byte channel over a string the caller owns (never freed here): writes append to it.
#include "kaxIO.h"

class kaxTextIO : public kaxIO {
public:
    // Keeps the address of text, so the string must outlive this channel and its copies.
    kaxTextIO(StrPtr &text) : m_text(&text) {}
    // The copy points at the same string, while its open flag and position go their own way from
    // here on.
    kaxTextIO(kaxTextIO const &o) : kaxIO(o), m_text(o.m_text), m_open(o.m_open), m_position(o.m_position) {}
    ~kaxTextIO() override;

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

private:
    StrPtr *m_text;
    bool m_open = false;
    int m_position = 0;
};
