/*
 * Compares a quaternion value and moves it through a kaxSerializer as four plain numbers between
 * an opening and a closing tag. Reading and writing use the matching tuple helpers, so a change to
 * one side needs the same change on the other.
 */
#include "kaxQuaternion.h"

#include "kadValueIO.h"
#include "kadValueText.h"
#include "kaxKeywords.h"
#include "kaxSerializer.h"
#include "kaxStringTable.h"

KAX_DEFINE_TYPE(kaxQuaternion, kaxObject, "kaxQuaternion")

kaxQuaternion::~kaxQuaternion() = default;

StrPtr kaxQuaternion::GetSlotCaption() const
{
    return LoadResString(15);
}

bool kaxQuaternion::operator!=(kaxObject const &o) const
{
    // This test guards the static_cast: only an object with this same type descriptor gets past
    // it.
    if (o.GetType() != &_type)
        return true;
    kaxQuaternion const &other = static_cast<kaxQuaternion const &>(o);
    return m_value != other.m_value;
}

bool kaxQuaternion::operator==(kaxObject const &o) const
{
    return !operator!=(o);
}

bool kaxQuaternion::ReadStart(kaxSerializer &s)
{
    return s.GetCurrentID() == KAX_ID_QUATERNION;
}

bool kaxQuaternion::ReadInternal(kaxSerializer &s)
{
    // Numbers that are missing keep the values held before.
    ReadTuple4(s, m_value);
    return s.ReadTag();
}

bool kaxQuaternion::ReadEnd(kaxSerializer &s)
{
    // A closing tag carries the negated id of its opening tag, and ReadInternal has already made
    // it current.
    return s.GetCurrentID() == -KAX_ID_QUATERNION;
}

bool kaxQuaternion::WriteStart(kaxSerializer &s) const
{
    return s.WriteStartTag(KAX_ID_QUATERNION, *this);
}

bool kaxQuaternion::WriteInternal(kaxSerializer &s) const
{
    return WriteTuple4(s, m_value);
}

bool kaxQuaternion::WriteEnd(kaxSerializer &s) const
{
    return s.WriteEndTag(KAX_ID_QUATERNION, *this);
}
