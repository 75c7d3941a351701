#pragma once
// A slot value holding an RGBA colour (kadColor); the "COLOR" element of the scene text. Default (0, 0, 0, 1).
#include "kadColor.h"
#include "kaxValueObject.h"

class kaxColor : public kaxValueObject<kaxColor, kadColor> {
    KAX_DECLARE_TYPE(kaxColor)
public:
    // Each channel clamped to 0..1.
    kaxColor(float r = 0.0f, float g = 0.0f, float b = 0.0f, float a = 1.0f) : kaxValueObject(std::in_place, r, g, b, a) {}
    // The four floats as they are (assigned: a kadColor copy would clamp them).
    kaxColor(kadColor const &v) { m_value = v; }
    kaxColor(kaxColor const &) = default;
    ~kaxColor() override;
    kaxColor &operator=(kaxColor const &) = default;

    virtual void operator=(kadColor const &v) { m_value = v; }
};
