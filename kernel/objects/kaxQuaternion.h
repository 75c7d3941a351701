#pragma once
// A slot value holding a rotation quaternion (kadQuaternion); the "QUATERNION" element of the scene text. Default (0, 0, 0, 0).
#include "kadQuaternion.h"
#include "kaxValueObject.h"

class kaxQuaternion : public kaxValueObject<kaxQuaternion, kadQuaternion> {
    KAX_DECLARE_TYPE(kaxQuaternion)
public:
    // Note the all-zero default, not the identity rotation.
    kaxQuaternion(kadQuaternion const &v = kadQuaternion(0.0f, 0.0f, 0.0f, 0.0f)) : kaxValueObject(v) {}
    kaxQuaternion(kaxQuaternion const &) = default;
    ~kaxQuaternion() override;
    kaxQuaternion &operator=(kaxQuaternion const &) = default;

    virtual void operator=(kadQuaternion const &v) { m_value = v; }
};
