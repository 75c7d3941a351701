// brPolyln: the kernel's polyline set: points and one index list in which polylines follow
// each other, each ended by a negative entry (-1 when written).
#ifndef BR_POLYLN_H
#define BR_POLYLN_H

#include "brArray.h"
#include "brVector.h"

class brMatrix;

// Copies and assignment share both arrays (no copy-on-write); Copy makes an independent set.
class brPolyln {
public:
  brPolyln() = default;
  brPolyln(brPolyln const &) = default;
  brPolyln &operator=(brPolyln const &) = default;
  ~brPolyln() = default;
  brPolyln(brArray<brVector> const &pnt, brArray<int> const &idx);
  brPolyln(brVector const *pnt, int n, int const *idx, int m);
  // One polyline through every point in order.
  static brPolyln Chain(brArray<brVector> const &pnt);

  int PntSize() const { return m_pnt.Size(); }
  int IdxSize() const { return m_idx.Size(); }
  brVector &GetPnt(int i) const { return m_pnt[i]; }
  int &GetIdx(int i) const { return m_idx[i]; }
  brArray<brVector> &GetPnt_() { return m_pnt; }
  brArray<int> &GetIdx_() { return m_idx; }
  brArray<brVector> &Pnt_() { return m_pnt; }
  brArray<int> &Idx_() { return m_idx; }
  brArray<brVector> const &Pnt() const { return m_pnt; }
  brArray<int> const &Idx() const { return m_idx; }
  brPolyln Copy() const;

  brPolyln &PntResize(int n) { m_pnt.Resize(n); return *this; }
  brPolyln &IdxResize(int n) { m_idx.Resize(n); return *this; }
  brPolyln &AddPnt(brVector const &v) { m_pnt.Insert(v, -1); return *this; }
  brPolyln &AddIdx(int i) { m_idx.Insert(i, -1); return *this; }
  brPolyln &AddPnt(brArray<brVector> const &a);
  brPolyln &AddIdx(brArray<int> const &a);
  brPolyln &SetPnt(brArray<brVector> const &a, int pos);
  brPolyln &SetPnt(brVector const &v, int i) { m_pnt[i] = v; return *this; }
  brPolyln &SetIdx(brArray<int> const &a, int pos);
  brPolyln &SetIdx(int i, int pos) { m_idx[pos] = i; return *this; }
  brArray<brVector> PntCopy() const { return m_pnt.Copy(); }
  brArray<int> IdxCopy() const { return m_idx.Copy(); }
  brPolyln &ClrPnt() { m_pnt.Clear(); return *this; }
  brPolyln &ClrIdx() { m_idx.Clear(); return *this; }
  brPolyln &Clear() { return ClrPnt().ClrIdx(); }

  // Appends other's points and its indices raised by this set's former point count.
  brPolyln &Add(brPolyln const &other);
  // Entries of the polyline at or after pos, with its extent [first, end); 0 at the end.
  int NextLine(int pos, int &first, int &end) const;
  brPolyln &Trans(brMatrix const &m);

  // Distance from a point (foot and segment position out); +infinity and -1 when empty.
  double Dist(brVector const &p, brVector *foot, int *seg) const;
  double Dist(brPolyln const &other, brVector *foot, brVector *otherFoot, int *seg,
              int *otherSeg) const;
  // Points where the segments of the two sets meet within tol (below 0: the distance
  // tolerance): this set's points returned in segment order, the matching points of the other
  // set into otherPnt (when given) in the same order and number.
  brArray<brVector> Cross(brPolyln const &other, brArray<brVector> *otherPnt, double tol) const;
  // Points where the segments meet the plane through org with normal nrm, in segment order.
  brArray<brVector> CrossPlane(brVector const &org, brVector const &nrm) const;
  // Points where the segments meet the unbounded line through p0 (parameter 0) and p1
  // (parameter 1) within tol (below 0: the distance tolerance), each once; the line's
  // parameters in step when params is given.
  brArray<brVector> CrossLine(brVector const &p0, brVector const &p1, brArray<double> *params,
                              double tol) const;
  // Pairs of points, one on each set, at most dist apart, each pair once: this set's points
  // returned, the other set's into otherPnt when given.
  brArray<brVector> Near(brPolyln const &other, brArray<brVector> *otherPnt, double dist) const;
  // The polylines joined into maximal chains through the points where exactly two segment
  // ends meet; every chain shares this set's point array.
  brArray<brPolyln> Connect() const;

  // Drops the points no index uses, renumbered in order of first use (indices outside the
  // point array become -1).
  brPolyln &Reindex();
  // The same as a new set; an index outside the point array throws brErrInvFormat.
  brPolyln Pack() const;
  // Merges points within tol of each other and drops unused ones.
  brPolyln &Unify(double tol);

private:
  brArray<brVector> m_pnt;
  brArray<int> m_idx;
};

#endif
