/*
 * Compares, prints and serializes a truth value as one element. Reading goes start tag, value, end
 * tag, each step leaving the serializer on the tag that the next one checks.
 */
#include "kaxBoolean.h"

#include "kaxKeywords.h"
#include "kaxSerializer.h"
#include "kaxStringTable.h"

KAX_DEFINE_TYPE(kaxBoolean, kaxObject, "kaxBoolean")

kaxBoolean::~kaxBoolean() = default;

StrPtr kaxBoolean::GetSlotCaption() const
{
    return LoadResString(2);
}

bool kaxBoolean::operator==(kaxObject const &o) const
{
    // The type must match before the cast below; an object of another type is simply unequal.
    if (o.GetType() != &_type)
        return false;
    try {
        return operator==(static_cast<kaxBoolean const &>(o));
    } catch (...) {
        return false;
    }
}

bool kaxBoolean::operator!=(kaxObject const &o) const
{
    return !operator==(o);
}

StrPtr kaxBoolean::onPrint()
{
    return StrPtr(m_value ? "TRUE" : "FALSE");
}

bool kaxBoolean::ReadStart(kaxSerializer &s)
{
    return s.GetCurrentID() == KAX_ID_BOOL;
}

bool kaxBoolean::ReadInternal(kaxSerializer &s)
{
    s.Read(m_value);
    return s.ReadTag();
}

bool kaxBoolean::ReadEnd(kaxSerializer &s)
{
    // An end tag has the negated ID of its start tag.
    return s.GetCurrentID() == -KAX_ID_BOOL;
}

bool kaxBoolean::WriteStart(kaxSerializer &s) const
{
    return s.WriteStartTag(KAX_ID_BOOL, *this);
}

bool kaxBoolean::WriteInternal(kaxSerializer &s) const
{
    return s.Write(m_value);
}

bool kaxBoolean::WriteEnd(kaxSerializer &s) const
{
    return s.WriteEndTag(KAX_ID_BOOL, *this);
}
