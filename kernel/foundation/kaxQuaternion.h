/*
 * Wraps one quaternion as a kaxObject, so that it can be compared with other objects and passed
 * through a kaxSerializer. Callers reach the value through the conversion operators and replace it
 * through either assignment. Reading and writing are each split into a start, an internal and an
 * end step.
 */
#pragma once
// A slot value holding a rotation quaternion (kadQuaternion); the "QUATERNION" element of the scene text. Default (0, 0, 0, 0).
#include "kadQuaternion.h"
#include "kaxObject.h"

class kaxQuaternion : public kaxObject {
    KAX_DECLARE_TYPE(kaxQuaternion)
public:
    // Note the all-zero default, not the identity rotation.
    kaxQuaternion(kadQuaternion const &v = kadQuaternion(0.0f, 0.0f, 0.0f, 0.0f)) : m_value(v) {}
    kaxQuaternion(kaxQuaternion const &o) : kaxObject(o), m_value(o.m_value) {}
    ~kaxQuaternion() override;
    kaxQuaternion &operator=(kaxQuaternion const &o)
    {
        // The copy constructor passes the source to kaxObject as well; assignment changes the
        // value alone.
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

    // Returns the member itself, so a write through the reference changes this object without
    // passing through operator=.
    virtual operator kadQuaternion &() { return m_value; }
    virtual operator kadQuaternion const &() const { return m_value; }
    virtual void operator=(kadQuaternion const &v) { m_value = v; }

protected:
    bool ReadStart(kaxSerializer &s) override;
    bool ReadInternal(kaxSerializer &s) override;
    bool ReadEnd(kaxSerializer &s) override;
    bool WriteStart(kaxSerializer &s) const override;
    bool WriteInternal(kaxSerializer &s) const override;
    bool WriteEnd(kaxSerializer &s) const override;

private:
    kadQuaternion m_value;
};
