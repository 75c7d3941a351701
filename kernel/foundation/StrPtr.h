// The kernel's byte string. It owns its buffer alone (every copy is deep), keeps its length,
// and drops text from its front by advancing a start pointer, so token-by-token readers never
// move bytes. NCStrPtr and NCRegularStrPtr compare without regard to ASCII letter case.
#pragma once

#include <cstdint>

class StrPtr {
public:
    StrPtr() : StrPtr(128u) {}
    explicit StrPtr(unsigned capacity);
    StrPtr(char const *text);
    StrPtr(StrPtr const &other);
    virtual ~StrPtr();

    virtual StrPtr &Set(char const *text);
    virtual StrPtr &operator=(StrPtr const &other);
    virtual StrPtr &operator=(char const *text);

    // Byte order of the C library's strcmp; letter case matters.
    virtual bool operator>=(StrPtr const &other) const;
    virtual bool operator<=(StrPtr const &other) const;
    virtual bool operator>(StrPtr const &other) const;
    virtual bool operator<(StrPtr const &other) const;
    virtual bool IsEqual(char const *text) const;
    virtual bool operator==(char const *text) const;
    virtual bool operator!=(char const *text) const;
    // Two strings compare through their text (the text overloads above, through the vtable).
    bool operator==(StrPtr const &other) const { return operator==(other.data()); }
    bool operator!=(StrPtr const &other) const { return operator!=(other.data()); }

    virtual StrPtr &Add(char const *text);
    virtual unsigned StrLen() const;
    virtual StrPtr &StrNCat(char const *bytes, unsigned n);
    virtual StrPtr Left(unsigned n) const;
    virtual StrPtr Right(unsigned n) const;
    virtual StrPtr Mid(unsigned pos, unsigned n) const;
    virtual StrPtr &CutTail(char const *set);
    virtual StrPtr &CutOff(char const *set);
    virtual StrPtr Delimit(char const *set);
    virtual bool Trim(char const *pattern);

    StrPtr &operator+=(char const *text) { return Add(text); }
    StrPtr &operator+=(char c);

    char *data() { return m_start; }
    char const *data() const { return m_start; }
    operator char const *() const { return m_start; }
    char &At(unsigned i) { return m_start[i]; }
    char const &At(unsigned i) const { return m_start[i]; }
    // Recomputes the length after a caller wrote through data().
    unsigned CulcLen();

    StrPtr &CutTail(unsigned n);
    StrPtr &CutOff(unsigned n);
    // Drops the last n characters of a double-byte text (lead bytes 0x81..0x9F).
    StrPtr &MBCutTail(unsigned n);

protected:
    char *m_start;     // first byte of the text, inside m_buffer
    char *m_buffer;    // owned storage
    uint32_t m_length; // bytes from m_start to the terminator
    uint32_t m_capacity;

private:
    virtual StrPtr &StrNCpy(char const *bytes, unsigned n);
    unsigned MBStrLen() const;
    // Makes sure `needed` bytes fit behind m_start, growing to exactly that or to the next power
    // of two; returns the replaced buffer (to be freed by the caller after copying, since the
    // source may lie inside it) or null.
    char *GrowTo(uint32_t needed, bool exact);
};

// A string used as a work buffer: Assign keeps the buffer whenever the text fits, so a text set
// over and over costs no allocation (Set keeps exactly what the text needs).
class kaxTextBuffer : public StrPtr {
public:
    explicit kaxTextBuffer(unsigned capacity = 32) : StrPtr(capacity < 1 ? 1u : capacity) {}
    kaxTextBuffer(kaxTextBuffer const &o) : StrPtr(o) {}
    kaxTextBuffer &operator=(kaxTextBuffer const &o)
    {
        if (&o != this)
            Assign(o.data(), o.StrLen());
        return *this;
    }
    // `n` bytes of text (not inside this string).
    void Assign(char const *text, uint32_t n);
};

// Case-blind string (ASCII letters folded to lower case, then unsigned byte order).
// Against a plain StrPtr the plain, case-sensitive comparison applies.
class NCStrPtr : public StrPtr {
public:
    NCStrPtr() : StrPtr(128u) {}
    explicit NCStrPtr(unsigned capacity) : StrPtr(capacity) {}
    NCStrPtr(char const *text) : StrPtr(text) {}
    NCStrPtr(StrPtr const &other) : StrPtr(other) {}
    NCStrPtr(NCStrPtr const &other) : StrPtr(other) {}

    using StrPtr::operator=;
    NCStrPtr &operator=(NCStrPtr const &other) { StrPtr::operator=(other.data()); return *this; }

    bool operator>=(StrPtr const &other) const override;
    bool operator<=(StrPtr const &other) const override;
    bool operator>(StrPtr const &other) const override;
    bool operator<(StrPtr const &other) const override;
    bool IsEqual(char const *text) const override;
    bool operator==(char const *text) const override;
    bool operator!=(char const *text) const override;

    virtual bool operator>=(NCStrPtr const &other) const;
    virtual bool operator<=(NCStrPtr const &other) const;
    virtual bool operator>(NCStrPtr const &other) const;
    virtual bool operator<(NCStrPtr const &other) const;
    virtual bool IsEqual(StrPtr const &other) const;
    virtual bool IsEqual(NCStrPtr const &other) const;
    virtual bool operator==(StrPtr const &other) const;
    virtual bool operator==(NCStrPtr const &other) const;
    virtual bool operator!=(StrPtr const &other) const;
    virtual bool operator!=(NCStrPtr const &other) const;
};

// Behaves exactly as NCStrPtr; a separate class with its own type identity.
class NCRegularStrPtr : public StrPtr {
public:
    NCRegularStrPtr() : StrPtr(128u) {}
    explicit NCRegularStrPtr(unsigned capacity) : StrPtr(capacity) {}
    NCRegularStrPtr(char const *text) : StrPtr(text) {}
    NCRegularStrPtr(StrPtr const &other) : StrPtr(other) {}
    NCRegularStrPtr(NCRegularStrPtr const &other) : StrPtr(other) {}

    using StrPtr::operator=;
    NCRegularStrPtr &operator=(NCRegularStrPtr const &other)
    {
        StrPtr::operator=(other.data());
        return *this;
    }

    bool operator>=(StrPtr const &other) const override;
    bool operator<=(StrPtr const &other) const override;
    bool operator>(StrPtr const &other) const override;
    bool operator<(StrPtr const &other) const override;
    bool IsEqual(char const *text) const override;
    bool operator==(char const *text) const override;
    bool operator!=(char const *text) const override;

    virtual bool operator>=(NCRegularStrPtr const &other) const;
    virtual bool operator<=(NCRegularStrPtr const &other) const;
    virtual bool operator>(NCRegularStrPtr const &other) const;
    virtual bool operator<(NCRegularStrPtr const &other) const;
    virtual bool IsEqual(StrPtr const &other) const;
    virtual bool IsEqual(NCRegularStrPtr const &other) const;
    virtual bool operator==(StrPtr const &other) const;
    virtual bool operator==(NCRegularStrPtr const &other) const;
    virtual bool operator!=(StrPtr const &other) const;
    virtual bool operator!=(NCRegularStrPtr const &other) const;
};

// The C runtime's _stricmp: ASCII letters folded to lower case, then unsigned byte order.
int kaxStrICmp(char const *a, char const *b);
