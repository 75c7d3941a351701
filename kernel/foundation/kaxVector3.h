/*
 * Holds three floats behind the kaxObject interface and adds a printed form to the comparison,
 * caption and serialization overrides. Typed code reads and changes the stored kadVector3 through
 * the conversion operators, while assignment from a kadVector3 replaces it whole.
 */
#pragma once
// A slot value holding a direction (kadVector3); the "VECTOR3" element of the scene text. Default (0, 0, 0).
#include "kadVector3.h"
#include "kaxObject.h"

class kaxVector3 : public kaxObject {
    KAX_DECLARE_TYPE(kaxVector3)
public:
    kaxVector3() : m_value(0.0f, 0.0f, 0.0f) {}
    kaxVector3(float x, float y, float z) : m_value(x, y, z) {}
    // Not explicit, so a kadVector3 converts wherever a kaxVector3 is expected.
    kaxVector3(kadVector3 const &v) : m_value(v) {}
    kaxVector3(kaxVector3 const &o) : kaxObject(o), m_value(o.m_value) {}
    ~kaxVector3() override;
    kaxVector3 &operator=(kaxVector3 const &o)
    {
        // Copies the value without calling the assignment of kaxObject, so the base part of the
        // target is not touched here.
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

    virtual operator kadVector3 &() { return m_value; }
    virtual operator kadVector3 const &() const { return m_value; }
    virtual void operator=(kadVector3 const &v) { m_value = v; }

protected:
    StrPtr onPrint() override;
    bool ReadStart(kaxSerializer &s) override;
    bool ReadInternal(kaxSerializer &s) override;
    bool ReadEnd(kaxSerializer &s) override;
    bool WriteStart(kaxSerializer &s) const override;
    bool WriteInternal(kaxSerializer &s) const override;
    bool WriteEnd(kaxSerializer &s) const override;

private:
    kadVector3 m_value;
};
