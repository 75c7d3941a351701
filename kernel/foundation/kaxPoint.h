/*
 * Wraps one kadPoint as a kaxObject, so that a pair of floats can be compared, printed and
 * serialized through the common interface. Conversions hand out the stored pair by reference, and
 * assignment replaces it whole.
 */
#pragma once
// A slot value holding two floats (a texture coordinate) (kadPoint); the "POINT" element of the scene text. Default (0, 0).
#include "kadPoint.h"
#include "kaxObject.h"

class kaxPoint : public kaxObject {
    KAX_DECLARE_TYPE(kaxPoint)
public:
    // Also serves as the default constructor, and lets a kadPoint convert implicitly to a
    // kaxPoint.
    kaxPoint(kadPoint const &v = kadPoint(0.0f, 0.0f)) : m_value(v) {}
    kaxPoint(kaxPoint const &o) : kaxObject(o), m_value(o.m_value) {}
    ~kaxPoint() override;
    kaxPoint &operator=(kaxPoint const &o)
    {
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

    virtual operator kadPoint &() { return m_value; }
    virtual operator kadPoint const &() const { return m_value; }
    // Returns void, so unlike assignment from another kaxPoint it cannot be chained.
    virtual void operator=(kadPoint const &v) { m_value = v; }

protected:
    StrPtr onPrint() override;
    bool ReadStart(kaxSerializer &s) override;
    bool ReadInternal(kaxSerializer &s) override;
    bool ReadEnd(kaxSerializer &s) override;
    bool WriteStart(kaxSerializer &s) const override;
    bool WriteInternal(kaxSerializer &s) const override;
    bool WriteEnd(kaxSerializer &s) const override;

private:
    kadPoint m_value;
};
