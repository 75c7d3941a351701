/*
 * Wraps one kadPosition as a kaxObject, giving it comparison, printing and serialization. It can
 * be built from three coordinates or from a complete kadPosition, and is then read or changed in
 * place through the conversion operators.
 */
#pragma once
// A slot value holding a homogeneous point (kadPosition); the "POSITION" element of the scene text. Default (0, 0, 0, 1).
#include "kadPosition.h"
#include "kaxObject.h"

class kaxPosition : public kaxObject {
    KAX_DECLARE_TYPE(kaxPosition)
public:
    kaxPosition() : m_value(0.0f, 0.0f, 0.0f) {}
    // Takes no fourth component; to choose one, pass a kadPosition or write through the reference
    // conversion.
    kaxPosition(float x, float y, float z) : m_value(x, y, z) {}
    kaxPosition(kadPosition const &v) : m_value(v) {}
    kaxPosition(kaxPosition const &o) : kaxObject(o), m_value(o.m_value) {}
    ~kaxPosition() override;
    // Replaces the position alone and leaves the kaxObject base as it was.
    kaxPosition &operator=(kaxPosition const &o)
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

    // The reference points into this object, so it must not be kept after the object is destroyed.
    virtual operator kadPosition &() { return m_value; }
    virtual operator kadPosition const &() const { return m_value; }
    virtual void operator=(kadPosition const &v) { m_value = v; }

protected:
    StrPtr onPrint() override;
    bool ReadStart(kaxSerializer &s) override;
    bool ReadInternal(kaxSerializer &s) override;
    bool ReadEnd(kaxSerializer &s) override;
    bool WriteStart(kaxSerializer &s) const override;
    bool WriteInternal(kaxSerializer &s) const override;
    bool WriteEnd(kaxSerializer &s) const override;

private:
    kadPosition m_value;
};
