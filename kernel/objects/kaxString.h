#pragma once
// The value of a text slot; the "STR" element of the scene text. Also the object the kernel puts
// into attribute records when a start tag carries a text attribute.
#include "katPool.h"
#include "kaxObject.h"

class kaxString : public kaxObject {
    KAX_DECLARE_TYPE(kaxString)
public:
    KAT_POOLED_ALLOCATION
    kaxString() : m_value(128u) {}
    kaxString(StrPtr const &v) : m_value(v) {}
    kaxString(kaxString const &o) : kaxObject(o), m_value(o.m_value) {}
    ~kaxString() override;

    StrPtr GetSlotCaption() const override;
    bool operator==(kaxObject const &o) const override;
    bool operator!=(kaxObject const &o) const override;
    using kaxObject::operator<;
    using kaxObject::operator>;
    using kaxObject::operator<=;
    using kaxObject::operator>=;

    StrPtr &data() { return m_value; }
    StrPtr const &data() const { return m_value; }

    virtual operator StrPtr const &() const { return m_value; }
    virtual operator StrPtr &() { return m_value; }
    virtual kaxString &operator=(StrPtr const &v);
    virtual kaxString &operator=(kaxString const &o);
    // Exact, case-sensitive equality; byte order on unsigned characters.
    virtual bool operator==(StrPtr const &v) const;
    virtual bool operator==(kaxString const &o) const;
    virtual bool operator!=(StrPtr const &v) const;
    virtual bool operator!=(kaxString const &o) const;
    virtual bool operator>(StrPtr const &v) const;
    virtual bool operator>(kaxString const &o) const;
    virtual bool operator<(StrPtr const &v) const;
    virtual bool operator<(kaxString const &o) const;
    virtual bool operator>=(StrPtr const &v) const;
    virtual bool operator>=(kaxString const &o) const;
    virtual bool operator<=(StrPtr const &v) const;
    virtual bool operator<=(kaxString const &o) const;

protected:
    // The first 256 characters.
    StrPtr onPrint() override;
    bool ReadStart(kaxSerializer &s) override;
    bool ReadInternal(kaxSerializer &s) override;
    bool ReadEnd(kaxSerializer &s) override;
    bool WriteStart(kaxSerializer &s) const override;
    bool WriteInternal(kaxSerializer &s) const override;
    bool WriteEnd(kaxSerializer &s) const override;

private:
    StrPtr m_value;
};
