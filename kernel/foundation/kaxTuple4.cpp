/*
 * Implements comparison and serialization for the four-float value. Opening and closing tags share
 * one id, the closing one negated, and the number work is left to ReadTuple4 and WriteTuple4.
 */
#include "kaxTuple4.h"

#include "kadValueIO.h"
#include "kadValueText.h"
#include "kaxKeywords.h"
#include "kaxSerializer.h"
#include "kaxStringTable.h"

KAX_DEFINE_TYPE(kaxTuple4, kaxObject, "kaxTuple4")

kaxTuple4::~kaxTuple4() = default;

StrPtr kaxTuple4::GetSlotCaption() const
{
    return LoadResString(18);
}

bool kaxTuple4::operator!=(kaxObject const &o) const
{
    // The cast below relies on this check, which also makes objects of different types unequal.
    if (o.GetType() != &_type)
        return true;
    kaxTuple4 const &other = static_cast<kaxTuple4 const &>(o);
    return m_value != other.m_value;
}

bool kaxTuple4::operator==(kaxObject const &o) const
{
    return !operator!=(o);
}

bool kaxTuple4::ReadStart(kaxSerializer &s)
{
    return s.GetCurrentID() == KAX_ID_TUPLE4;
}

bool kaxTuple4::ReadInternal(kaxSerializer &s)
{
    // Numbers that are missing keep the values held before.
    ReadTuple4(s, m_value);
    // Moves on to the tag after the numbers, which ReadEnd then compares without reading anything
    // itself.
    return s.ReadTag();
}

bool kaxTuple4::ReadEnd(kaxSerializer &s)
{
    return s.GetCurrentID() == -KAX_ID_TUPLE4;
}

bool kaxTuple4::WriteStart(kaxSerializer &s) const
{
    return s.WriteStartTag(KAX_ID_TUPLE4, *this);
}

bool kaxTuple4::WriteInternal(kaxSerializer &s) const
{
    return WriteTuple4(s, m_value);
}

bool kaxTuple4::WriteEnd(kaxSerializer &s) const
{
    return s.WriteEndTag(KAX_ID_TUPLE4, *this);
}
