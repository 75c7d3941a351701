#pragma once
// The common shape of the slot values that hold one plain value (a colour, a position, a matrix,
// ...): the value itself, equality by class and value, the conversions to the value, and the read
// and write phases of the value's element in the scene text. What differs per class (the element's
// tag, the caption, how the numbers are read, written and printed) sits in a `kaxValueTraits<Self>`
// specialisation in the class's source, which instantiates the members from kaxValueObjectImpl.h.
#include <utility>

#include "katPool.h"
#include "kaxObject.h"

template <class Self>
struct kaxValueTraits;

template <class Self, class Value>
class kaxValueObject : public kaxObject {
public:
    KAT_POOLED_ALLOCATION
    StrPtr GetSlotCaption() const override;
    // Equal only to an object of the same class holding an equal value.
    bool operator==(kaxObject const &o) const override;
    bool operator!=(kaxObject const &o) const override;
    using kaxObject::operator<;
    using kaxObject::operator>;
    using kaxObject::operator<=;
    using kaxObject::operator>=;

    virtual operator Value &() { return m_value; }
    virtual operator Value const &() const { return m_value; }

protected:
    kaxValueObject() = default;
    explicit kaxValueObject(Value const &v) : m_value(v) {}
    // The value built in place from the arguments of one of its constructors.
    template <class... A>
    explicit kaxValueObject(std::in_place_t, A... a) : m_value(a...) {}
    kaxValueObject(kaxValueObject const &) = default;
    kaxValueObject &operator=(kaxValueObject const &) = default;
    ~kaxValueObject() override = default;

    // The class's print form, or the root's (its class name) when it has none.
    StrPtr onPrint() override;
    bool ReadStart(kaxSerializer &s) override;
    bool ReadInternal(kaxSerializer &s) override;
    bool ReadEnd(kaxSerializer &s) override;
    bool WriteStart(kaxSerializer &s) const override;
    bool WriteInternal(kaxSerializer &s) const override;
    bool WriteEnd(kaxSerializer &s) const override;

    Value m_value;
};
