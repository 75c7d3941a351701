/*
 * Compares a pair of floats, prints it and moves it through a kaxSerializer. The read steps depend
 * on their order, since ReadInternal consumes the numbers and fetches the tag that ReadEnd then
 * inspects. Equality is defined once, in operator!=, and operator== negates it.
 */
#include "kaxPoint.h"

#include "kadValueIO.h"
#include "kadValueText.h"
#include "kaxKeywords.h"
#include "kaxSerializer.h"
#include "kaxStringTable.h"

KAX_DEFINE_TYPE(kaxPoint, kaxObject, "kaxPoint")

kaxPoint::~kaxPoint() = default;

StrPtr kaxPoint::GetSlotCaption() const
{
    return LoadResString(13);
}

bool kaxPoint::operator!=(kaxObject const &o) const
{
    // An object of another type is unequal whatever it holds, and returning here keeps the cast
    // below valid.
    if (o.GetType() != &_type)
        return true;
    kaxPoint const &other = static_cast<kaxPoint const &>(o);
    return m_value != other.m_value;
}

bool kaxPoint::operator==(kaxObject const &o) const
{
    return !operator!=(o);
}

StrPtr kaxPoint::onPrint()
{
    StrPtr out(64u);
    out += "(";
    kaxAppendNumberG(out, m_value[0]);
    out += ", ";
    kaxAppendNumberG(out, m_value[1]);
    out += ")";
    return out;
}

bool kaxPoint::ReadStart(kaxSerializer &s)
{
    return s.GetCurrentID() == KAX_ID_POINT;
}

bool kaxPoint::ReadInternal(kaxSerializer &s)
{
    // Numbers that are missing keep the values held before.
    ReadPoint(s, m_value);
    // The result tells whether a following tag was read, not whether both numbers were present.
    return s.ReadTag();
}

bool kaxPoint::ReadEnd(kaxSerializer &s)
{
    return s.GetCurrentID() == -KAX_ID_POINT;
}

bool kaxPoint::WriteStart(kaxSerializer &s) const
{
    return s.WriteStartTag(KAX_ID_POINT, *this);
}

bool kaxPoint::WriteInternal(kaxSerializer &s) const
{
    return WritePoint(s, m_value);
}

bool kaxPoint::WriteEnd(kaxSerializer &s) const
{
    return s.WriteEndTag(KAX_ID_POINT, *this);
}
