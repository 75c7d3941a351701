#pragma once
// A slot value holding a 4x4 matrix (kadMatrix44); the "MATRIX44" element of the scene text,
// written row by row on four lines. Default the identity.
#include "kadMatrix44.h"
#include "kaxValueObject.h"

class kaxMatrix44 : public kaxValueObject<kaxMatrix44, kadMatrix44> {
    KAX_DECLARE_TYPE(kaxMatrix44)
public:
    kaxMatrix44(kadMatrix44 const &m = kadMatrix44()) : kaxValueObject(m) {}
    kaxMatrix44(kaxMatrix44 const &) = default;
    ~kaxMatrix44() override;
    kaxMatrix44 &operator=(kaxMatrix44 const &) = default;

    // The sixteen floats in storage order.
    virtual operator float *() { return m_value.data(); }
    virtual operator float const *() const { return m_value.data(); }
    virtual void operator=(kadMatrix44 const &m) { m_value = m; }
};
