/*
 * Compares a matrix value and moves it through a kaxSerializer as sixteen numbers in row order,
 * although storage runs down the columns. The read and write loops must use the same index
 * formula, or a matrix would come back transposed.
 */
#include "kaxMatrix44.h"

#include "kaxKeywords.h"
#include "kaxSerializer.h"
#include "kaxStringTable.h"

KAX_DEFINE_TYPE(kaxMatrix44, kaxObject, "kaxMatrix44")

kaxMatrix44::~kaxMatrix44() = default;

StrPtr kaxMatrix44::GetSlotCaption() const
{
    return LoadResString(11);
}

bool kaxMatrix44::operator!=(kaxObject const &o) const
{
    if (o.GetType() != &_type)
        return true;
    return m_value != static_cast<kaxMatrix44 const &>(o).m_value;
}

bool kaxMatrix44::operator==(kaxObject const &o) const
{
    return !operator!=(o);
}

bool kaxMatrix44::ReadStart(kaxSerializer &s)
{
    return s.GetCurrentID() == KAX_ID_MATRIX44;
}

// Stops with false at the first number that cannot be read; elements read before it have already
// replaced the old ones.
bool kaxMatrix44::ReadInternal(kaxSerializer &s)
{
    // Row by row: storage indexes r, r + 4, r + 8, r + 12.
    float *m = m_value.data();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!s.Read(m[r + 4 * c]))
                return false;
    // Moves on to the tag that ReadEnd compares with the negated id.
    s.ReadTag();
    return true;
}

bool kaxMatrix44::ReadEnd(kaxSerializer &s)
{
    return s.GetCurrentID() == -KAX_ID_MATRIX44;
}

bool kaxMatrix44::WriteStart(kaxSerializer &s) const
{
    return s.WriteStartTag(KAX_ID_MATRIX44, *this);
}

bool kaxMatrix44::WriteInternal(kaxSerializer &s) const
{
    float const *m = m_value.data();
    // Each row starts on a new line; row 1 takes m[1], m[5], m[9] and m[13].
    for (int r = 0; r < 4; ++r) {
        if (!s.WriteReturn())
            return false;
        for (int c = 0; c < 4; ++c)
            if (!s.Write(m[r + 4 * c], kaxSerializer::DEC))
                return false;
    }
    return true;
}

bool kaxMatrix44::WriteEnd(kaxSerializer &s) const
{
    return s.WriteEndTag(KAX_ID_MATRIX44, *this);
}
