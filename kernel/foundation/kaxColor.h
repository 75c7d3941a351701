/*
 * Wraps one kadColor so that it can be handled as a kaxObject: compared, printed, read and
 * written. Callers reach the colour through the conversion operators, which return references to
 * the member itself, while the protected overrides carry it to and from a serializer.
 */
#pragma once
// A slot value holding an RGBA colour (kadColor); the "COLOR" element of the scene text. Default (0, 0, 0, 1).
#include "kadColor.h"
#include "kaxObject.h"

class kaxColor : public kaxObject {
    KAX_DECLARE_TYPE(kaxColor)
public:
    // Each channel clamped to 0..1.
    kaxColor(float r = 0.0f, float g = 0.0f, float b = 0.0f, float a = 1.0f) : m_value(r, g, b, a) {}
    // The four floats as they are.
    kaxColor(kadColor const &v) { m_value = v; }
    kaxColor(kaxColor const &o) : kaxObject(o), m_value(o.m_value) {}
    ~kaxColor() override;
    // Copies the colour only; the kaxObject part of the target is not assigned.
    kaxColor &operator=(kaxColor const &o)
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

    // Writing through this reference changes the held colour directly, without the clamping done
    // by the four-float constructor.
    virtual operator kadColor &() { return m_value; }
    virtual operator kadColor const &() const { return m_value; }
    virtual void operator=(kadColor const &v) { m_value = v; }

protected:
    StrPtr onPrint() override;
    bool ReadStart(kaxSerializer &s) override;
    bool ReadInternal(kaxSerializer &s) override;
    bool ReadEnd(kaxSerializer &s) override;
    bool WriteStart(kaxSerializer &s) const override;
    bool WriteInternal(kaxSerializer &s) const override;
    bool WriteEnd(kaxSerializer &s) const override;

private:
    kadColor m_value;
};
