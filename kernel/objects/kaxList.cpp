/*
 * Keeps an ordered array of object pointers and carries out copying, comparing, editing, printing
 * and scene-text transfer on it. The array does not delete what it points to, so the code here
 * that drops an element deletes it first. Objects passed in for storage go through Copy(), while
 * elements created during reading are adopted directly. Reading empties the list at the opening
 * tag, then takes one child object per ReadInternal call and finally checks the closing tag.
 */
#include "kaxList.h"

#include <memory>

#include "kaxKeywords.h"
#include "kaxSerializer.h"
#include "kaxStringTable.h"

KAX_DEFINE_TYPE(kaxList, kaxObject, "kaxList")

kaxList::kaxObjectArray::~kaxObjectArray() = default;

kaxList::kaxList() : m_elements(8, 16) {}

// A plain list argument picks the copy constructor instead. A list passed as a kaxObject reference
// lands here and becomes the single element of the new list.
kaxList::kaxList(kaxObject const &o) : m_elements(8, 16)
{
    m_elements.Append(o.Copy());
}

kaxList::kaxList(kaxList const &o) : kaxObject(o), m_elements(8, 16)
{
    // Deep copy: the two lists share no element, so each can delete its own.
    for (unsigned i = 0; i < o.m_elements.GetLength(); ++i)
        m_elements.Append(o.m_elements[i]->Copy());
}

kaxList::~kaxList()
{
    RemoveAll();
}

StrPtr kaxList::GetSlotCaption() const
{
    return LoadResString(9);
}

bool kaxList::operator==(kaxObject const &o) const
{
    // Only the exact type passes, which makes the cast below valid and selects the overload that
    // compares element by element.
    if (o.GetType() != &_type)
        return false;
    return operator==(static_cast<kaxList const &>(o));
}

bool kaxList::operator!=(kaxObject const &o) const
{
    if (o.GetType() != &_type)
        return true;
    return operator!=(static_cast<kaxList const &>(o));
}

void kaxList::SetExpandSize(unsigned n)
{
    m_elements.SetExpandSize(n);
}

kaxList &kaxList::operator=(kaxList const &o)
{
    // Without this test, self-assignment would delete the elements before they could be copied.
    if (&o == this)
        return *this;
    RemoveAll();
    for (unsigned i = 0; i < o.m_elements.GetLength(); ++i)
        m_elements.Append(o.m_elements[i]->Copy());
    return *this;
}

bool kaxList::operator==(kaxList const &o) const
{
    unsigned n = m_elements.GetLength();
    if (n != o.m_elements.GetLength())
        return false;
    // Position matters: the same elements in another order make an unequal list.
    for (unsigned i = 0; i < n; ++i)
        if (!(*m_elements[i] == *o.m_elements[i]))
            return false;
    return true;
}

bool kaxList::operator!=(kaxList const &o) const
{
    return !operator==(o);
}

bool kaxList::operator>(kaxList const &o) const
{
    unsigned n = m_elements.GetLength(), m = o.m_elements.GetLength();
    // The first unequal pair decides, and length counts only when one list is a prefix of the
    // other. With numbers, [1, 7] is greater than [1, 5, 9] because 7 > 5, and [1, 5, 9] is
    // greater than [1, 5].
    for (unsigned i = 0; i < n && i < m; ++i)
        if (!(*m_elements[i] == *o.m_elements[i]))
            return *m_elements[i] > *o.m_elements[i];
    return n > m;
}

bool kaxList::operator<(kaxList const &o) const
{
    unsigned n = m_elements.GetLength(), m = o.m_elements.GetLength();
    for (unsigned i = 0; i < n && i < m; ++i)
        if (!(*m_elements[i] == *o.m_elements[i]))
            return *m_elements[i] < *o.m_elements[i];
    return n < m;
}

bool kaxList::operator>=(kaxList const &o) const
{
    return !operator<(o);
}

bool kaxList::operator<=(kaxList const &o) const
{
    return !operator>(o);
}

unsigned kaxList::Add(kaxObject const &o)
{
    return m_elements.Append(o.Copy());
}

bool kaxList::Insert(unsigned i, kaxObject const &o)
{
    // An index equal to the length is refused too, so nothing can be inserted into an empty list;
    // Add is the way to append.
    if (i >= m_elements.GetLength())
        return false;
    return m_elements.Insert(i, o.Copy());
}

bool kaxList::Update(unsigned i, kaxObject const &o)
{
    if (i >= m_elements.GetLength())
        return false;
    // The copy is made before the delete because o may be the very element being replaced.
    kaxObject *copy = o.Copy();
    delete m_elements[i];
    m_elements[i] = copy;
    return true;
}

kaxObject *kaxList::At(unsigned i)
{
    return m_elements[i];
}

void kaxList::Joint(kaxList const &a, kaxList const &b)
{
    // Copies first, so that either argument may be this list.
    unsigned na = a.m_elements.GetLength(), nb = b.m_elements.GetLength();
    kaxObjectArray copies(na + nb, m_elements.GetExpandSize());
    for (unsigned i = 0; i < na; ++i)
        copies.Append(a.m_elements[i]->Copy());
    for (unsigned i = 0; i < nb; ++i)
        copies.Append(b.m_elements[i]->Copy());
    // The old elements can go now, since the copies no longer depend on them.
    RemoveAll();
    unsigned expand = m_elements.GetExpandSize();
    // The array takes over the pointers; the local array's destructor leaves the objects alone, so
    // they are not deleted twice.
    m_elements.Set(copies);
    m_elements.SetExpandSize(expand);
}

void kaxList::Joint(kaxList const &a)
{
    // Only the elements present at the start: joining a list to itself doubles it once.
    unsigned n = a.m_elements.GetLength();
    // For [x, y] joined to itself n stays 2, giving [x, y, x, y]; testing the live length would
    // never end.
    for (unsigned i = 0; i < n; ++i)
        m_elements.Append(a.m_elements[i]->Copy());
}

bool kaxList::Remove(unsigned i)
{
    if (i >= m_elements.GetLength())
        return false;
    delete m_elements[i];
    return m_elements.RemoveAt(i);
}

void kaxList::RemoveAll()
{
    for (unsigned i = 0; i < m_elements.GetLength(); ++i)
        delete m_elements[i];
    m_elements.RemoveAll();
}

bool kaxList::Swap(unsigned i, unsigned j)
{
    return m_elements.Swap(i, j);
}

unsigned kaxList::GetLength() const
{
    return m_elements.GetLength();
}

StrPtr kaxList::onPrint()
{
    StrPtr out(128u);
    for (unsigned i = 0; i < m_elements.GetLength(); ++i) {
        out += m_elements[i]->Print().data();
        out += '\n';
    }
    return out;
}

bool kaxList::ReadStart(kaxSerializer &s)
{
    if (s.GetCurrentID() != KAX_ID_LIST)
        return false;
    // Emptied only after the tag matched, so a wrong tag leaves the old content in place.
    RemoveAll();
    return true;
}

bool kaxList::ReadInternal(kaxSerializer &s)
{
    // The unique_ptr keeps ownership until Append has returned, so an exception there does not
    // leak the object. After release() the list is the owner.
    std::unique_ptr<kaxObject> o(s.CreateObject());
    if (!o)
        return false;
    m_elements.Append(o.get());
    o.release();
    return true;
}

bool kaxList::ReadEnd(kaxSerializer &s)
{
    // A closing tag carries the negated id of its opening tag.
    return s.GetCurrentID() == -KAX_ID_LIST;
}

bool kaxList::WriteStart(kaxSerializer &s) const
{
    return s.WriteStartTag(KAX_ID_LIST, *this);
}

bool kaxList::WriteInternal(kaxSerializer &s) const
{
    for (unsigned i = 0; i < m_elements.GetLength(); ++i)
        if (!s.Write(m_elements[i]))
            return false;
    return true;
}

bool kaxList::WriteEnd(kaxSerializer &s) const
{
    return s.WriteEndTag(KAX_ID_LIST, *this);
}
