/*
 * Compares, assigns and serializes a single StrPtr value. The comparisons between two kaxString
 * objects hand the other's text to the StrPtr overloads, which call StrPtr's own operators on
 * m_value. Reading runs ReadStart, ReadInternal, ReadEnd, and writing mirrors it with the same
 * element id.
 */
#include "kaxString.h"

#include "kaxKeywords.h"
#include "kaxSerializer.h"
#include "kaxStringTable.h"

KAX_DEFINE_TYPE(kaxString, kaxObject, "kaxString")

kaxString::~kaxString() = default;

StrPtr kaxString::GetSlotCaption() const
{
    return LoadResString(16);
}

bool kaxString::operator==(kaxObject const &o) const
{
    // The type must match exactly, which is what makes the static_cast below valid; an object
    // reporting another type is unequal whatever its text.
    if (o.GetType() != &_type)
        return false;
    try {
        return operator==(static_cast<kaxString const &>(o));
    } catch (...) {
        // An exception during the comparison counts as unequal, so operator!= then returns true.
        return false;
    }
}

bool kaxString::operator!=(kaxObject const &o) const
{
    return !operator==(o);
}

kaxString &kaxString::operator=(StrPtr const &v)
{
    m_value = v;
    return *this;
}

kaxString &kaxString::operator=(kaxString const &o)
{
    // Only the text is taken over; the kaxObject part is left as it was, unlike in the copy
    // constructor.
    m_value = o.m_value;
    return *this;
}

bool kaxString::operator==(StrPtr const &v) const { return m_value.StrPtr::IsEqual(v.data()); }
bool kaxString::operator==(kaxString const &o) const { return operator==(o.m_value); }
bool kaxString::operator!=(StrPtr const &v) const { return !operator==(v); }
bool kaxString::operator!=(kaxString const &o) const { return !operator==(o.m_value); }
bool kaxString::operator>(StrPtr const &v) const { return m_value.StrPtr::operator>(v); }
bool kaxString::operator>(kaxString const &o) const { return operator>(o.m_value); }
bool kaxString::operator<(StrPtr const &v) const { return m_value.StrPtr::operator<(v); }
bool kaxString::operator<(kaxString const &o) const { return operator<(o.m_value); }
bool kaxString::operator>=(StrPtr const &v) const { return m_value.StrPtr::operator>=(v); }
bool kaxString::operator>=(kaxString const &o) const { return operator>=(o.m_value); }
bool kaxString::operator<=(StrPtr const &v) const { return m_value.StrPtr::operator<=(v); }
bool kaxString::operator<=(kaxString const &o) const { return operator<=(o.m_value); }

StrPtr kaxString::onPrint()
{
    return m_value.Left(256);
}

bool kaxString::ReadStart(kaxSerializer &s)
{
    return s.GetCurrentID() == KAX_ID_STR;
}

bool kaxString::ReadInternal(kaxSerializer &s)
{
    s.Read(m_value);
    // Moves on to the tag after the text, because ReadEnd only looks at the current id and would
    // otherwise still see the start tag.
    return s.ReadTag();
}

bool kaxString::ReadEnd(kaxSerializer &s)
{
    // An end tag carries the negated id of its start tag.
    return s.GetCurrentID() == -KAX_ID_STR;
}

bool kaxString::WriteStart(kaxSerializer &s) const
{
    return s.WriteStartTag(KAX_ID_STR, *this);
}

bool kaxString::WriteInternal(kaxSerializer &s) const
{
    return s.Write(m_value);
}

bool kaxString::WriteEnd(kaxSerializer &s) const
{
    return s.WriteEndTag(KAX_ID_STR, *this);
}
