/*
 * Implements printing, comparison and serialization for the three-float value. A read checks the
 * current tag, takes the numbers, steps to the next tag and expects the negated id there; a write
 * emits start tag, numbers and end tag.
 */
#include "kaxVector3.h"

#include "kadValueIO.h"
#include "kadValueText.h"
#include "kaxKeywords.h"
#include "kaxSerializer.h"
#include "kaxStringTable.h"

KAX_DEFINE_TYPE(kaxVector3, kaxObject, "kaxVector3")

kaxVector3::~kaxVector3() = default;

StrPtr kaxVector3::GetSlotCaption() const
{
    return LoadResString(19);
}

bool kaxVector3::operator!=(kaxObject const &o) const
{
    // Must come before the cast: another type's object has no kadVector3 to compare.
    if (o.GetType() != &_type)
        return true;
    kaxVector3 const &other = static_cast<kaxVector3 const &>(o);
    return m_value != other.m_value;
}

bool kaxVector3::operator==(kaxObject const &o) const
{
    return !operator!=(o);
}

StrPtr kaxVector3::onPrint()
{
    StrPtr out(64u);
    // Builds the three components in index order, inside parentheses and separated by a comma and
    // a space.
    out += "(";
    kaxAppendNumberG(out, m_value[0]);
    out += ", ";
    kaxAppendNumberG(out, m_value[1]);
    out += ", ";
    kaxAppendNumberG(out, m_value[2]);
    out += ")";
    return out;
}

bool kaxVector3::ReadStart(kaxSerializer &s)
{
    return s.GetCurrentID() == KAX_ID_VECTOR3;
}

bool kaxVector3::ReadInternal(kaxSerializer &s)
{
    // Numbers that are missing keep the values held before.
    ReadVector3(s, m_value);
    return s.ReadTag();
}

bool kaxVector3::ReadEnd(kaxSerializer &s)
{
    return s.GetCurrentID() == -KAX_ID_VECTOR3;
}

bool kaxVector3::WriteStart(kaxSerializer &s) const
{
    return s.WriteStartTag(KAX_ID_VECTOR3, *this);
}

bool kaxVector3::WriteInternal(kaxSerializer &s) const
{
    return WriteVector3(s, m_value);
}

bool kaxVector3::WriteEnd(kaxSerializer &s) const
{
    return s.WriteEndTag(KAX_ID_VECTOR3, *this);
}
