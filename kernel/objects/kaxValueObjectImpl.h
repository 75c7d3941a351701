#pragma once
// Members of kaxValueObject, for the source of each value class. Its kaxValueTraits<Self> gives:
//   tagID      the element's id (the end tag is its negation)
//   captionID  the string-table entry of the slot caption
//   Compared   the type whose equality decides (the value type itself, or a base of it)
//   Read       reads the element's contents, the closing tag included; the result of the phase
//   Write      writes the numbers; the result of the phase
//   printForm  (optional) the texts around and between the printed numbers: one more than the
//              count of numbers printed
#include "kadValueText.h"
#include "kaxSerializer.h"
#include "kaxStringTable.h"
#include "kaxValueObject.h"

template <class Self, class Value>
StrPtr kaxValueObject<Self, Value>::GetSlotCaption() const
{
    return LoadResString(kaxValueTraits<Self>::captionID);
}

template <class Self, class Value>
bool kaxValueObject<Self, Value>::operator!=(kaxObject const &o) const
{
    if (o.GetType() != GetType())
        return true;
    using Compared = typename kaxValueTraits<Self>::Compared;
    Value const &other = static_cast<kaxValueObject const &>(o).m_value;
    return static_cast<Compared const &>(m_value) != static_cast<Compared const &>(other);
}

template <class Self, class Value>
bool kaxValueObject<Self, Value>::operator==(kaxObject const &o) const
{
    return !operator!=(o);
}

template <class Self, class Value>
StrPtr kaxValueObject<Self, Value>::onPrint()
{
    using Traits = kaxValueTraits<Self>;
    if constexpr (requires { Traits::printForm; }) {
        StrPtr out(64u);
        constexpr int count = static_cast<int>(sizeof(Traits::printForm) / sizeof(Traits::printForm[0])) - 1;
        out += Traits::printForm[0];
        for (int i = 0; i < count; ++i) {
            kaxAppendNumberG(out, m_value[i]);
            out += Traits::printForm[i + 1];
        }
        return out;
    } else {
        return kaxObject::onPrint();
    }
}

template <class Self, class Value>
bool kaxValueObject<Self, Value>::ReadStart(kaxSerializer &s)
{
    return s.GetCurrentID() == kaxValueTraits<Self>::tagID;
}

template <class Self, class Value>
bool kaxValueObject<Self, Value>::ReadInternal(kaxSerializer &s)
{
    return kaxValueTraits<Self>::Read(s, m_value);
}

template <class Self, class Value>
bool kaxValueObject<Self, Value>::ReadEnd(kaxSerializer &s)
{
    return s.GetCurrentID() == -kaxValueTraits<Self>::tagID;
}

template <class Self, class Value>
bool kaxValueObject<Self, Value>::WriteStart(kaxSerializer &s) const
{
    return s.WriteStartTag(kaxValueTraits<Self>::tagID, *this);
}

template <class Self, class Value>
bool kaxValueObject<Self, Value>::WriteInternal(kaxSerializer &s) const
{
    return kaxValueTraits<Self>::Write(s, m_value);
}

template <class Self, class Value>
bool kaxValueObject<Self, Value>::WriteEnd(kaxSerializer &s) const
{
    return s.WriteEndTag(kaxValueTraits<Self>::tagID, *this);
}

// Read and Write for a value read by one of the kadValueIO functions: numbers that are missing keep
// the values held before, and the phase goes on to the closing tag.
template <class Value, auto ReadFn, auto WriteFn>
struct kaxValueFloatIO {
    using Compared = Value;
    static bool Read(kaxSerializer &s, Value &v)
    {
        ReadFn(s, v);
        return s.ReadTag();
    }
    static bool Write(kaxSerializer &s, Value const &v) { return WriteFn(s, v); }
};
