/*
 * Compares a four-component position, prints it and moves it through a kaxSerializer between an
 * opening tag and its negated id. ReadStart and ReadEnd only inspect the current tag; ReadInternal
 * is the step that advances the serializer.
 */
#include "kaxPosition.h"

#include "kadValueIO.h"
#include "kadValueText.h"
#include "kaxKeywords.h"
#include "kaxSerializer.h"
#include "kaxStringTable.h"

KAX_DEFINE_TYPE(kaxPosition, kaxObject, "kaxPosition")

kaxPosition::~kaxPosition() = default;

StrPtr kaxPosition::GetSlotCaption() const
{
    return LoadResString(14);
}

bool kaxPosition::operator!=(kaxObject const &o) const
{
    if (o.GetType() != &_type)
        return true;
    kaxPosition const &other = static_cast<kaxPosition const &>(o);
    // The casts select the kadTuple4 comparison, so the values are compared as plain tuples rather
    // than as kadPosition objects.
    return static_cast<kadTuple4 const &>(m_value) != static_cast<kadTuple4 const &>(other.m_value);
}

bool kaxPosition::operator==(kaxObject const &o) const
{
    return !operator!=(o);
}

StrPtr kaxPosition::onPrint()
{
    // The fourth component stands apart in square brackets, so components 1, 2, 3 and 1 are laid
    // out as (1, 2, 3) [1].
    StrPtr out(64u);
    out += "(";
    kaxAppendNumberG(out, m_value[0]);
    out += ", ";
    kaxAppendNumberG(out, m_value[1]);
    out += ", ";
    kaxAppendNumberG(out, m_value[2]);
    out += ") [";
    kaxAppendNumberG(out, m_value[3]);
    out += "]";
    return out;
}

bool kaxPosition::ReadStart(kaxSerializer &s)
{
    return s.GetCurrentID() == KAX_ID_POSITION;
}

bool kaxPosition::ReadInternal(kaxSerializer &s)
{
    // Numbers that are missing keep the values held before.
    ReadPosition(s, m_value);
    return s.ReadTag();
}

bool kaxPosition::ReadEnd(kaxSerializer &s)
{
    return s.GetCurrentID() == -KAX_ID_POSITION;
}

bool kaxPosition::WriteStart(kaxSerializer &s) const
{
    return s.WriteStartTag(KAX_ID_POSITION, *this);
}

bool kaxPosition::WriteInternal(kaxSerializer &s) const
{
    return WritePosition(s, m_value);
}

bool kaxPosition::WriteEnd(kaxSerializer &s) const
{
    return s.WriteEndTag(KAX_ID_POSITION, *this);
}
