/*
 * Keeps named kernel objects in a record of raw pointers and does all the owning itself. Values
 * come in as copies or through AddOwned, and since the record never deletes them, each path that
 * drops an entry deletes its value here first. Lookups lend out the stored pointer, which is good
 * only until that entry is replaced or removed.
 */
#include "kadDictionary.h"

#include "kaxObject.h"

kadDictionary::kaxDicRecord::~kaxDicRecord() = default;

kadDictionary::kadDictionary() = default;

kadDictionary::kadDictionary(kadDictionary const &o)
{
    // Copies each value, so that two dictionaries never delete the same object.
    for (unsigned i = 0; i < o.m_record.GetLength(); ++i)
        m_record.Insert(o.m_record.KeyAt(i), o.m_record.ValueAt(i)->Copy());
}

kadDictionary::~kadDictionary()
{
    RemoveAll();
}

kadDictionary &kadDictionary::operator=(kadDictionary const &o)
{
    // Without this test RemoveAll would destroy the source before it is copied.
    if (&o == this)
        return *this;
    RemoveAll();
    for (unsigned i = 0; i < o.m_record.GetLength(); ++i)
        m_record.Insert(o.m_record.KeyAt(i), o.m_record.ValueAt(i)->Copy());
    return *this;
}

bool kadDictionary::operator==(kadDictionary const &o) const
{
    if (m_record.GetLength() != o.m_record.GetLength())
        return false;
    // Both records are in key order, so equal dictionaries match position by position.
    for (unsigned i = 0; i < m_record.GetLength(); ++i) {
        if (!(m_record.KeyAt(i) == o.m_record.KeyAt(i)))
            return false;
        if (*m_record.ValueAt(i) != *o.m_record.ValueAt(i))
            return false;
    }
    return true;
}

bool kadDictionary::operator!=(kadDictionary const &o) const
{
    return !operator==(o);
}

bool kadDictionary::Add(StrPtr const &key, kaxObject const &value)
{
    kaxObject *copy = value.Copy();
    if (m_record.Insert(key, copy))
        return true;
    // The record refused the key, so the copy still belongs to this call.
    delete copy;
    return false;
}

bool kadDictionary::AddOwned(StrPtr const &key, std::unique_ptr<kaxObject> &value)
{
    if (!value || !m_record.Insert(key, value.get()))
        return false;
    // Released only once the record holds the pointer; until then the caller's unique_ptr remains
    // the owner.
    value.release();
    return true;
}

bool kadDictionary::AddOwned(char const *key, std::unique_ptr<kaxObject> &value)
{
    if (!value)
        return false;
    // The node carries the value as a plain pointer, so a refused node goes without touching the
    // object, which the caller keeps.
    auto node = std::make_unique<kaxDicRecord::RecordNode>(std::in_place, key, value.get());
    if (!m_record.InsertNode(node.get()))
        return false;
    node.release();
    value.release();
    return true;
}

bool kadDictionary::Update(StrPtr const &key, kaxObject const &value)
{
    kaxObject **slot = m_record.Find(key);
    if (!slot)
        return false;
    // Copied before the old value is deleted, because the argument may be that very object.
    kaxObject *copy = value.Copy();
    delete *slot;
    *slot = copy;
    return true;
}

bool kadDictionary::Set(StrPtr const &key, kaxObject const &value)
{
    kaxObject *copy = value.Copy();
    if (kaxObject **slot = m_record.Find(key)) {
        delete *slot;
        *slot = copy;
        return false;
    }
    return m_record.InsertOrSet(key, copy);
}

kaxObject *kadDictionary::At(StrPtr const &key) const
{
    kaxObject *const *slot = m_record.Find(key);
    return slot ? *slot : nullptr;
}

StrPtr const &kadDictionary::KeyAt(unsigned i) const
{
    return m_record.KeyAt(i);
}

kaxObject *kadDictionary::ValueAt(unsigned i) const
{
    // An index past the end gives null here, unlike KeyAt.
    return i < m_record.GetLength() ? m_record.ValueAt(i) : nullptr;
}

katSmartPointer<katArray<StrPtr>> kadDictionary::GetKeyArray()
{
    return m_record.GetKeys();
}

bool kadDictionary::Remove(StrPtr const &key)
{
    kaxObject **slot = m_record.Find(key);
    if (!slot)
        return false;
    // The slot dangles from here until the record drops the entry on the next line.
    delete *slot;
    return m_record.Remove(key);
}

void kadDictionary::RemoveAll()
{
    for (unsigned i = 0; i < m_record.GetLength(); ++i)
        delete m_record.ValueAt(i);
    m_record.RemoveAll();
}

bool kadDictionary::Merge(kadDictionary const &o)
{
    // Merging with itself would only swap each value for a copy and invalidate pointers handed out
    // by At.
    if (&o == this)
        return true;
    // For a key in both, the value from o wins.
    for (unsigned i = 0; i < o.m_record.GetLength(); ++i)
        Set(o.m_record.KeyAt(i), *o.m_record.ValueAt(i));
    return true;
}

unsigned kadDictionary::GetLength() const
{
    return m_record.GetLength();
}
