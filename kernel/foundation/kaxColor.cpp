/*
 * Compares a colour value, prints it and moves it through a kaxSerializer. Reading goes in three
 * steps that lean on the serializer's current tag: the opening id is checked, the channels are
 * read and the next tag fetched, then that tag is checked against the negated id. Writing mirrors
 * this with a start tag, the channels and an end tag.
 */
#include "kaxColor.h"

#include "kadValueIO.h"
#include "kadValueText.h"
#include "kaxKeywords.h"
#include "kaxSerializer.h"
#include "kaxStringTable.h"

KAX_DEFINE_TYPE(kaxColor, kaxObject, "kaxColor")

kaxColor::~kaxColor() = default;

StrPtr kaxColor::GetSlotCaption() const
{
    return LoadResString(3);
}

bool kaxColor::operator!=(kaxObject const &o) const
{
    // Types are matched by descriptor address, and this must come before the static_cast, which is
    // valid only for a kaxColor.
    if (o.GetType() != &_type)
        return true;
    kaxColor const &other = static_cast<kaxColor const &>(o);
    return static_cast<kadTuple4 const &>(m_value) != static_cast<kadTuple4 const &>(other.m_value);
}

bool kaxColor::operator==(kaxObject const &o) const
{
    return !operator!=(o);
}

StrPtr kaxColor::onPrint()
{
    // Channels 0 to 3 are joined by ", " with no brackets around them.
    StrPtr out(64u);
    kaxAppendNumberG(out, m_value[0]);
    out += ", ";
    kaxAppendNumberG(out, m_value[1]);
    out += ", ";
    kaxAppendNumberG(out, m_value[2]);
    out += ", ";
    kaxAppendNumberG(out, m_value[3]);
    return out;
}

bool kaxColor::ReadStart(kaxSerializer &s)
{
    return s.GetCurrentID() == KAX_ID_COLOR;
}

bool kaxColor::ReadInternal(kaxSerializer &s)
{
    // Numbers that are missing keep the values held before.
    ReadColor(s, m_value);
    return s.ReadTag();
}

bool kaxColor::ReadEnd(kaxSerializer &s)
{
    return s.GetCurrentID() == -KAX_ID_COLOR;
}

bool kaxColor::WriteStart(kaxSerializer &s) const
{
    return s.WriteStartTag(KAX_ID_COLOR, *this);
}

bool kaxColor::WriteInternal(kaxSerializer &s) const
{
    return WriteColor(s, m_value);
}

bool kaxColor::WriteEnd(kaxSerializer &s) const
{
    return s.WriteEndTag(KAX_ID_COLOR, *this);
}
