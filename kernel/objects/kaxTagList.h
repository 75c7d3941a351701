#pragma once
// Two-way table between tag or attribute names and their integer ids. Names compare without
// regard to case; the first entry of a name, and the first entry of an id, win.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "StrPtr.h"
#include "katRecord.h"

class kaxTagList {
public:
    kaxTagList();
    kaxTagList(kaxTagList const &o);
    kaxTagList &operator=(kaxTagList const &o);
    virtual ~kaxTagList();

    void TagEntry(NCStrPtr const &name, int id);
    // The id of the name; 1 when the list lacks it.
    int CvtTagToID(NCStrPtr const &name) const;
    // The same for `length` bytes of text, which need not be terminated (no name copy is made).
    int CvtTagToID(char const *name, std::size_t length) const;
    // The name of the id; one shared empty name when the list lacks it.
    NCStrPtr const &CvtIDToTag(int id) const;

private:
    // Keyed by the name folded to lower case (short names stay within the string, unallocated).
    std::unordered_map<std::string, int> m_ids;
    katRecord<int, NCStrPtr> m_names;
    // The names of small ids straight by id (the nodes of m_names stay where they are made).
    static constexpr int kDirectIDs = 1024;
    std::vector<NCStrPtr const *> m_direct;
    void index_names();
};
