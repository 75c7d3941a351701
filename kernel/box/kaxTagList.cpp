/*
 * Keeps each pair in two records, one searched by name and one by id, so that either direction is
 * a plain Find; copying a list copies both.
 */
#include "kaxTagList.h"

kaxTagList::kaxTagList() : m_ids(8, 8), m_names(8, 8) {}

kaxTagList::kaxTagList(kaxTagList const &o) : m_ids(o.m_ids), m_names(o.m_names) {}

kaxTagList &kaxTagList::operator=(kaxTagList const &o)
{
    m_ids.Set(o.m_ids);
    m_names.Set(o.m_names);
    return *this;
}

kaxTagList::~kaxTagList() = default;

void kaxTagList::TagEntry(NCStrPtr const &name, int id)
{
    m_ids.Insert(name, id);
    m_names.Insert(id, name);
}

int kaxTagList::CvtTagToID(NCStrPtr const &name) const
{
    int const *id = m_ids.Find(name);
    return id ? *id : 1;
}

NCStrPtr const &kaxTagList::CvtIDToTag(int id) const
{
    // Static, because the method returns a reference that has to outlive the call.
    static NCStrPtr const empty("");
    NCStrPtr const *name = m_names.Find(id);
    return name ? *name : empty;
}
