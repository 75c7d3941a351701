/*
 * Keeps two maps in step, folded name to id and id to name, plus an array of pointers that answers
 * small ids without a search. TagEntry fills all three, and copying rebuilds the array from the
 * copied names.
 */
#include "kaxTagList.h"

#include <cstring>

namespace {
std::string Folded(char const *text, std::size_t length)
{
    std::string key(text, length);
    // Only A to Z change ('T', 84, becomes 't', 116), independent of locale; other bytes must
    // match exactly.
    for (char &c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return key;
}
} // namespace

kaxTagList::kaxTagList() : m_names(8, 8) {}

kaxTagList::kaxTagList(kaxTagList const &o) : m_ids(o.m_ids), m_names(o.m_names)
{
    index_names();
}

kaxTagList &kaxTagList::operator=(kaxTagList const &o)
{
    m_ids = o.m_ids;
    m_names.Set(o.m_names);
    index_names();
    return *this;
}

void kaxTagList::index_names()
{
    // The pointers lead into this list's own m_names, so they are looked up afresh; copied ones
    // would point into the other list.
    m_direct.assign(kDirectIDs, nullptr);
    for (unsigned i = 0; i < m_names.GetLength(); ++i) {
        int const id = m_names.KeyAt(i);
        if (id >= 0 && id < kDirectIDs)
            m_direct[static_cast<std::size_t>(id)] = m_names.Find(id);
    }
}

kaxTagList::~kaxTagList() = default;

void kaxTagList::TagEntry(NCStrPtr const &name, int id)
{
    // emplace keeps an existing key: after "Foo" with 5 and "foo" with 7, both spellings give 5,
    // yet id 7 still yields "foo".
    m_ids.emplace(Folded(name.data(), std::strlen(name.data())), id);
    m_names.Insert(id, name);
    if (id >= 0 && id < kDirectIDs) {
        if (m_direct.empty())
            m_direct.assign(kDirectIDs, nullptr);
        m_direct[static_cast<std::size_t>(id)] = m_names.Find(id);
    }
}

int kaxTagList::CvtTagToID(NCStrPtr const &name) const
{
    auto const it = m_ids.find(Folded(name.data(), std::strlen(name.data())));
    return it != m_ids.end() ? it->second : 1;
}

int kaxTagList::CvtTagToID(char const *name, std::size_t length) const
{
    auto const it = m_ids.find(Folded(name, length));
    return it != m_ids.end() ? it->second : 1;
}

NCStrPtr const &kaxTagList::CvtIDToTag(int id) const
{
    // Static because a reference is returned and must outlive the call.
    static NCStrPtr const empty("");
    if (id >= 0 && id < kDirectIDs && !m_direct.empty()) {
        NCStrPtr const *name = m_direct[static_cast<std::size_t>(id)];
        return name ? *name : empty;
    }
    NCStrPtr const *name = m_names.Find(id);
    return name ? *name : empty;
}
