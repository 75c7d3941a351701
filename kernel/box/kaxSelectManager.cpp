#include "kaxSelectManager.h"

template <class Pred> void kaxSelectManager::remove_if(Pred pred)
{
    for (unsigned i = m_list.GetLength(); i-- > 0;)
        if (pred(m_list.At(i)))
            m_list.RemoveAt(i);
}

void kaxSelectManager::Select(kaxPickElement const &element)
{
    if (!IsSelected(element))
        m_list.Append(element);
}

bool kaxSelectManager::IsSelected(kaxPickElement const &element) const
{
    for (unsigned i = 0; i < m_list.GetLength(); ++i)
        if (m_list.At(i) == element)
            return true;
    return false;
}

bool kaxSelectManager::Deselect(kaxPickElement const &element)
{
    unsigned const before = m_list.GetLength();
    remove_if([&](kaxPickElement const &e) { return e == element; });
    return m_list.GetLength() != before;
}

void kaxSelectManager::DObjDeselectAll(kaxSimpleBox const *box)
{
    remove_if([&](kaxPickElement const &e) { return e.RefBox() == box && e.IsDrawObject(); });
}

void kaxSelectManager::LineDeselectAll(kaxSimpleBox const *box)
{
    remove_if([&](kaxPickElement const &e) { return e.RefBox() == box && e.IsSegment(); });
}

void kaxSelectManager::PointDeselectAll(kaxSimpleBox const *box)
{
    remove_if([&](kaxPickElement const &e) { return e.RefBox() == box && e.IsPoint(); });
}

void kaxSelectManager::PostKill(kaxSimpleBox const *box)
{
    remove_if([&](kaxPickElement const &e) { return e.RefBox() == box; });
}
