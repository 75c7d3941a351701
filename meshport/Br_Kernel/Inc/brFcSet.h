// brFcSet: a set of faces of a shell, with its border, grouping and classification walks.
#ifndef BR_FC_SET_H
#define BR_FC_SET_H

#include "brPtrAry.h"

class brFace;
class brEdge;
class brVertex;
class brEdSeq;

// A pointer array of faces and nothing more: copies share the array, new slots are null.
// The three walks mark faces, edges, half-edges and vertices with temporary attributes and
// remove the marks before they return (also when they throw). Their bodies stand over the
// half-edge model (brFcSetWalk.h) and are built with it.
class brFcSet : public brPtrAry<brFace> {
public:
  brFcSet() {}
  brFcSet(brFcSet const &s) : brPtrAry<brFace>(s) {}
  explicit brFcSet(int n) : brPtrAry<brFace>(n) {}
  ~brFcSet() {}
  brFcSet &operator=(brFcSet const &s) {
    brPtrAry<brFace>::operator=(s);
    return *this;
  }

  // One edge sequence per closed border; the set is not changed.
  brArray<brEdSeq> EdSeqs(int mode) const;
  // Removes the connected group around the face at index (through edges for mode != 0,
  // through vertices for 0) and returns it. brErrInvFcSet when no face stands at index
  // (an empty set included), for a null face or one without a surface, and for a face
  // that stands twice.
  brFcSet Split(int index, int mode);
  // -1, 0, 1 or 2 with the border and inner vertices and edges (see brFcSetWalk).
  int Classify(brArray<brVertex *> *V1, brArray<brVertex *> *V2, brArray<brVertex *> *V3,
               brArray<brEdge *> *E1, brArray<brEdge *> *E2) const;
};

#endif
