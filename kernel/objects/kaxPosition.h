#pragma once
// A slot value holding a homogeneous point (kadPosition); the "POSITION" element of the scene text. Default (0, 0, 0, 1).
#include "kadPosition.h"
#include "kaxValueObject.h"

class kaxPosition : public kaxValueObject<kaxPosition, kadPosition> {
    KAX_DECLARE_TYPE_AS(kaxPosition, public)
public:
    kaxPosition() : kaxValueObject(std::in_place, 0.0f, 0.0f, 0.0f) {}
    kaxPosition(float x, float y, float z) : kaxValueObject(std::in_place, x, y, z) {}
    kaxPosition(kadPosition const &v) : kaxValueObject(v) {}
    kaxPosition(kaxPosition const &) = default;
    ~kaxPosition() override;
    kaxPosition &operator=(kaxPosition const &) = default;

    virtual void operator=(kadPosition const &v) { m_value = v; }
};
