#pragma once
// Two-way table between tag or attribute names and their integer ids. Names compare without
// regard to case; the first entry of a name, and the first entry of an id, win.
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
    // The name of the id; one shared empty name when the list lacks it.
    NCStrPtr const &CvtIDToTag(int id) const;

private:
    katRecord<NCStrPtr, int> m_ids;
    katRecord<int, NCStrPtr> m_names;
};
