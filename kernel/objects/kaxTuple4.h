#pragma once
// A slot value holding four floats (kadTuple4); the "TUPLE4" element of the scene text. Default (0, 0, 0, 0).
#include "kadTuple4.h"
#include "kaxValueObject.h"

class kaxTuple4 : public kaxValueObject<kaxTuple4, kadTuple4> {
    KAX_DECLARE_TYPE(kaxTuple4)
public:
    kaxTuple4(kadTuple4 const &v = kadTuple4(0.0f, 0.0f, 0.0f, 0.0f)) : kaxValueObject(v) {}
    kaxTuple4(kaxTuple4 const &) = default;
    ~kaxTuple4() override;
    kaxTuple4 &operator=(kaxTuple4 const &) = default;

    virtual void operator=(kadTuple4 const &v) { m_value = v; }
};
