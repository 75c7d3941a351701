// brEdSeq: an ordered list of half-edges meant as a chain along edges; its checks, chain
// ordering, mating, boundary description and joint parameters.
#ifndef BR_ED_SEQ_H
#define BR_ED_SEQ_H

#include "brArray.h"
#include "brPtrAry.h"

class brHalf;
class brVertex;
class brBound;
struct brTmpTag;

// A pointer array of half-edges and nothing more: copies share storage.
class brEdSeq : public brPtrAry<brHalf> {
public:
  brEdSeq() {}
  brEdSeq(brEdSeq const &s) : brPtrAry<brHalf>(s) {}
  explicit brEdSeq(int n) : brPtrAry<brHalf>(n) {}
  ~brEdSeq() {}
  brEdSeq &operator=(brEdSeq const &s) {
    brPtrAry<brHalf>::operator=(s);
    return *this;
  }

  brBound Bound() const;
  brArray<double> TanFactors() const;
  // -1 not connected, 0 closed, 1 open, 2 branched; brErrInvEdSeq for a null entry, an entry
  // without edge or one that stands twice. An empty sequence is not connected.
  int CheckSeq(brArray<brVertex *> *ends, brArray<brVertex *> *branches,
               brArray<brVertex *> *inner) const;
  brEdSeq &Mate();
  // The chain that starts at the entry of that index, in chain order; this sequence keeps
  // the entries not reached. brErrInvEdSeq for bad entries or an index outside the sequence.
  brEdSeq Chain(int start);

private:
  // Numbers the chain that starts at h (an entry carrying an empty mark of the tag) from k on;
  // 0 when h is no entry, else 1.
  static int NumberFrom(brHalf *h, brTmpTag const &tag, int k);
};

#endif
