/*
 * Wraps a bool as a kernel object, so that it can be compared, copied and serialized through
 * kaxObject. Comparison with a general object checks the type first and then ends in the typed
 * overload, which compares the two flags.
 */
#pragma once
// The value of a boolean slot; the "BOOL" element of the scene text.
#include "katPool.h"
#include "kaxObject.h"

class kaxBoolean : public kaxObject {
    KAX_DECLARE_TYPE(kaxBoolean)
public:
    KAT_POOLED_ALLOCATION
    kaxBoolean() : m_value(false) {}
    // Not explicit, so a plain bool can be passed where a kaxBoolean is expected.
    kaxBoolean(bool v) : m_value(v) {}
    kaxBoolean(kaxBoolean const &o) : kaxObject(o), m_value(o.m_value) {}
    ~kaxBoolean() override;
    kaxBoolean &operator=(kaxBoolean const &o)
    {
        // Assigns the value alone; the kaxObject part of the target stays as it was.
        m_value = o.m_value;
        return *this;
    }

    StrPtr GetSlotCaption() const override;
    bool operator==(kaxObject const &o) const override;
    bool operator!=(kaxObject const &o) const override;
    using kaxObject::operator<;
    using kaxObject::operator>;
    using kaxObject::operator<=;
    using kaxObject::operator>=;

    virtual operator bool() const { return m_value; }
    virtual bool operator==(bool v) const { return m_value == v; }
    virtual bool operator==(kaxBoolean const &o) const { return m_value == o.m_value; }
    virtual bool operator!=(bool v) const { return m_value != v; }
    virtual bool operator!=(kaxBoolean const &o) const { return m_value != o.m_value; }

protected:
    StrPtr onPrint() override;
    bool ReadStart(kaxSerializer &s) override;
    bool ReadInternal(kaxSerializer &s) override;
    bool ReadEnd(kaxSerializer &s) override;
    bool WriteStart(kaxSerializer &s) const override;
    bool WriteInternal(kaxSerializer &s) const override;
    bool WriteEnd(kaxSerializer &s) const override;

private:
    bool m_value;
};
