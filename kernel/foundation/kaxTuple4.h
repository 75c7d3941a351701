/*
 * Holds four floats behind the kaxObject interface, so that code knowing just the base class can
 * compare, caption and serialize them. Code that knows the type converts the object to kadTuple4
 * and works on the stored value directly.
 */
#pragma once
// A slot value holding four floats (kadTuple4); the "TUPLE4" element of the scene text. Default (0, 0, 0, 0).
#include "kadTuple4.h"
#include "kaxObject.h"

class kaxTuple4 : public kaxObject {
    KAX_DECLARE_TYPE(kaxTuple4)
public:
    // Also serves as the default constructor and as an implicit conversion from kadTuple4.
    kaxTuple4(kadTuple4 const &v = kadTuple4(0.0f, 0.0f, 0.0f, 0.0f)) : m_value(v) {}
    kaxTuple4(kaxTuple4 const &o) : kaxObject(o), m_value(o.m_value) {}
    ~kaxTuple4() override;
    kaxTuple4 &operator=(kaxTuple4 const &o)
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

    // The reference points into this object, so it must not outlive it.
    virtual operator kadTuple4 &() { return m_value; }
    virtual operator kadTuple4 const &() const { return m_value; }
    virtual void operator=(kadTuple4 const &v) { m_value = v; }

protected:
    bool ReadStart(kaxSerializer &s) override;
    bool ReadInternal(kaxSerializer &s) override;
    bool ReadEnd(kaxSerializer &s) override;
    bool WriteStart(kaxSerializer &s) const override;
    bool WriteInternal(kaxSerializer &s) const override;
    bool WriteEnd(kaxSerializer &s) const override;

private:
    kadTuple4 m_value;
};
