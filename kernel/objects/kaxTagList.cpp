#include "kaxTagList.h"

#include <cstring>

namespace {
std::string Folded(char const *text, std::size_t length)
{
    std::string key(text, length);
    for (char &c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return key;
}
} // namespace

kaxTagList::kaxTagList() : m_names(8, 8) {}

kaxTagList::kaxTagList(kaxTagList const &o) : m_ids(o.m_ids), m_names(o.m_names) {}

kaxTagList &kaxTagList::operator=(kaxTagList const &o)
{
    m_ids = o.m_ids;
    m_names.Set(o.m_names);
    return *this;
}

kaxTagList::~kaxTagList() = default;

void kaxTagList::TagEntry(NCStrPtr const &name, int id)
{
    m_ids.emplace(Folded(name.data(), std::strlen(name.data())), id);
    m_names.Insert(id, name);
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
    static NCStrPtr const empty("");
    NCStrPtr const *name = m_names.Find(id);
    return name ? *name : empty;
}
