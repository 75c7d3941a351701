#pragma once
// A slot value holding a direction (kadVector3); the "VECTOR3" element of the scene text. Default (0, 0, 0).
#include "kadVector3.h"
#include "kaxValueObject.h"

class kaxVector3 : public kaxValueObject<kaxVector3, kadVector3> {
    KAX_DECLARE_TYPE_AS(kaxVector3, public)
public:
    kaxVector3() : kaxValueObject(std::in_place, 0.0f, 0.0f, 0.0f) {}
    kaxVector3(float x, float y, float z) : kaxValueObject(std::in_place, x, y, z) {}
    kaxVector3(kadVector3 const &v) : kaxValueObject(v) {}
    kaxVector3(kaxVector3 const &) = default;
    ~kaxVector3() override;
    kaxVector3 &operator=(kaxVector3 const &) = default;

    virtual void operator=(kadVector3 const &v) { m_value = v; }
};
