// brPolyln: a set of polylines over one point array; each run of point indices ends with -1.
#ifndef BR_POLYLN_H
#define BR_POLYLN_H

#include "brArray.h"
#include "brVector.h"

// Copies share both arrays (no copy-on-write); Copy makes new storage.
class brPolyln {
public:
  brPolyln() {}
  brPolyln(brArray<brVector> const &pnt, brArray<int> const &idx) : m_pnt(pnt), m_idx(idx) {}

  brPolyln Copy() const { return brPolyln(m_pnt.Copy(), m_idx.Copy()); }
  brArray<brVector> &Pnt_() { return m_pnt; }
  brArray<int> &Idx_() { return m_idx; }
  brArray<brVector> const &Pnt() const { return m_pnt; }
  brArray<int> const &Idx() const { return m_idx; }

  // Only the points the indices use, in order of first use, indices renumbered. An index
  // outside the point array throws brErrInvFormat.
  brPolyln Pack() const;

private:
  brArray<brVector> m_pnt;
  brArray<int> m_idx;
};

#endif
