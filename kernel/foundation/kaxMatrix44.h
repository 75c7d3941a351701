#pragma once
// A slot value holding a 4x4 matrix (kadMatrix44); the "MATRIX44" element of the scene text,
// written row by row on four lines. Default the identity.
#include "kadMatrix44.h"
#include "kaxObject.h"

class kaxMatrix44 : public kaxObject {
    KAX_DECLARE_TYPE(kaxMatrix44)
public:
    kaxMatrix44(kadMatrix44 const &m = kadMatrix44()) : m_value(m) {}
    kaxMatrix44(kaxMatrix44 const &o) : kaxObject(o), m_value(o.m_value) {}
    ~kaxMatrix44() override;
    kaxMatrix44 &operator=(kaxMatrix44 const &o)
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

    virtual operator kadMatrix44 &() { return m_value; }
    virtual operator kadMatrix44 const &() const { return m_value; }
    // The sixteen floats in storage order.
    virtual operator float *() { return m_value.data(); }
    virtual operator float const *() const { return m_value.data(); }
    virtual void operator=(kadMatrix44 const &m) { m_value = m; }

protected:
    bool ReadStart(kaxSerializer &s) override;
    bool ReadInternal(kaxSerializer &s) override;
    bool ReadEnd(kaxSerializer &s) override;
    bool WriteStart(kaxSerializer &s) const override;
    bool WriteInternal(kaxSerializer &s) const override;
    bool WriteEnd(kaxSerializer &s) const override;

private:
    kadMatrix44 m_value;
};
