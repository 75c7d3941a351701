#pragma once
// A slot value holding two floats (a texture coordinate) (kadPoint); the "POINT" element of the scene text. Default (0, 0).
#include "kadPoint.h"
#include "kaxValueObject.h"

class kaxPoint : public kaxValueObject<kaxPoint, kadPoint> {
    KAX_DECLARE_TYPE(kaxPoint)
public:
    kaxPoint(kadPoint const &v = kadPoint(0.0f, 0.0f)) : kaxValueObject(v) {}
    kaxPoint(kaxPoint const &) = default;
    ~kaxPoint() override;
    kaxPoint &operator=(kaxPoint const &) = default;

    virtual void operator=(kadPoint const &v) { m_value = v; }
};
