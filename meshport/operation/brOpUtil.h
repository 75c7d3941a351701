// Helpers shared by the operation sets: the current world's sets and tolerances, and arrays
// gathered in vectors handed out as kernel arrays.
#ifndef BR_OP_UTIL_H
#define BR_OP_UTIL_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "brArray.h"
#include "brAtValue.h"
#include "brEuler.h"
#include "brGeomElem.h"
#include "brTopo.h"
#include "brWorld.h"

namespace brOpUtil {

inline brEuler *Eu() { return brCurWorld->EulerCell.InUse; }
inline brEps *Eps() { return brCurWorld->Eps(); }
inline brModel *Cur() { return brCurWorld->CurMdl(); }

// An edge without a curve of its own data: straight between its vertices.
inline bool CvAuto(brEdge const *e) { return !e->EdCv() || e->EdCv()->TstAuto() || !e->EdCv()->CvData(); }

inline brVector Pos(brVertex const *v) { return v && v->VxPt() ? v->VxPt()->PosPrm() : brVector(); }

// The half-edges leaving v in rotation order (next: the mate's next); a lone vertex's half-edge
// (no edge) ends the walk, and so does a rotation that never closes.
inline std::vector<brHalf *> Outgoing(brVertex *v) {
  std::vector<brHalf *> out;
  brHalf *h0 = v ? v->VxHf() : nullptr;
  for (brHalf *h = h0; h && h->HfEd() && out.size() < 1000000;) {
    out.push_back(h);
    brHalf *m = h->MateHf();
    if (!m) break;
    h = m->NextHf();
    if (h == h0) break;
  }
  return out;
}

// The two integers of a pairing attribute ("S!RndLst", "V!RndLst"): the partner's id and the
// change-list link.
inline bool ReadPair(brElem *e, char const *key, int *partner, int *link) {
  brPtr<brAtData> a = e->FindAttr(key);
  if (!a || a->AtSize() < 2) return false;
  int const *v = static_cast<int const *>(a->AtData());
  *partner = v[0];
  *link = v[1];
  return true;
}

inline void WritePair(brElem *e, char const *key, int partner, int link) {
  brPtr<brAtData> a(new brAtInt(key));
  int v[2] = {partner, link};
  a->SetData(v, 2);
  e->SetAttr(a, 0);
}

template <class T> brArray<T> ToArr(std::vector<T> const &v) {
  return brArray<T>(v.data(), static_cast<int>(v.size()));
}

// A point value at p with the current model's tolerance, as the Euler operators take it.
inline brPoint PtAt(brVector const &p) {
  brPoint q;
  q.SetPnt(p, Cur()->MdlTol());
  return q;
}

// The length of the diagonal of the box of the points (0 for none).
inline double BoxDiag(std::vector<brVector> const &pts) {
  if (pts.empty()) return 0.0;
  brVector lo = pts[0], hi = pts[0];
  for (brVector const &p : pts) {
    lo = brVector(std::min(lo.X(), p.X()), std::min(lo.Y(), p.Y()), std::min(lo.Z(), p.Z()));
    hi = brVector(std::max(hi.X(), p.X()), std::max(hi.Y(), p.Y()), std::max(hi.Z(), p.Z()));
  }
  return (hi - lo).Length();
}

// A tolerance argument settled: a negative one is relative to the diagonal of the points' box,
// and none is below the distance tolerance.
inline double SettleTol(double tol, std::vector<brVector> const &pts) {
  if (tol < 0) tol = -tol * BoxDiag(pts);
  return std::max(tol, Eps()->DistTol());
}

// The corners of the boxes of the side curves of the boundaries.
inline std::vector<brVector> BoundBoxPoints(brArray<brBound> const &bounds) {
  std::vector<brVector> pts;
  for (int i = 0; i < bounds.Size(); i++)
    for (int k = 0; k < bounds[i].Size(0); k++) {
      brBox b = bounds[i].Curve(k).BndBox(0);
      pts.push_back(b.MinPnt());
      pts.push_back(b.MaxPnt());
    }
  return pts;
}

// The sweep order of records with a key and an id (members `key` and `id`): by key, then by id
// (less), and then every run of keys, each within tol of the one before, by id. Keys within the
// tolerance counted as equal would be no order (they chain); runs are, and two coincident
// elements, whose keys differ in rounding only, still meet in the order of their ids. A run's
// first key is given to its members: it stands for them in the sweep's window, which so ends at
// the first run beyond it.
template <class T, class Less> void SortKeyRuns(std::vector<T> &list, double tol, Less less) {
  std::sort(list.begin(), list.end(), less);
  for (size_t a = 0, end = list.size(); a < end;) {
    size_t b = a + 1;
    while (b < end && list[b].key - list[b - 1].key <= tol) b++;
    if (b - a > 1) {
      double first = list[a].key;
      std::sort(list.begin() + static_cast<std::ptrdiff_t>(a), list.begin() + static_cast<std::ptrdiff_t>(b),
                [](T const &x, T const &y) { return x.id < y.id; });
      for (size_t k = a; k < b; k++) list[k].key = first;
    }
    a = b;
  }
}

// The positions of the vertices of the shells.
inline std::vector<brVector> VertexPositions(std::vector<brShell *> const &shells) {
  std::vector<brVector> pts;
  for (brShell *s : shells)
    for (brVertex *v = s->TopVx(); v; v = v->NextVx()) pts.push_back(Pos(v));
  return pts;
}

// Runs a repair on each shell behind a history mark: a repair that throws is undone and its
// shell taken as it was. The ids of the shells that still exist afterwards.
template <class F> std::vector<int> RepairEach(std::vector<brShell *> const &shells, F repair) {
  brModel *m = Cur();
  brHstOp *hst = brCurWorld->HstOpCell.InUse;
  std::vector<int> ids;
  for (brShell *s : shells) {
    int id = s->ElID();
    int mark = hst->PutMark();
    try {
      bool kept = repair(s);
      hst->ClrMark(mark);
      if (kept) ids.push_back(id);
    } catch (brError const &) {
      hst->UndoMark(mark);
      if (m->FindShl(id)) ids.push_back(id);
    }
  }
  return ids;
}

// A uniform grid of cells over space; far and non-finite coordinates share the border cells.
class CellGrid {
public:
  explicit CellGrid(double cell) : m_cell(cell > 0 && std::isfinite(cell) ? cell : 1.0) {}
  long long Cell(double v) const {
    double c = std::floor(v / m_cell);
    if (!(c > -1e15)) c = -1e15;
    if (c > 1e15) c = 1e15;
    return static_cast<long long>(c);
  }
  static unsigned long long Key(long long x, long long y, long long z) {
    return (static_cast<unsigned long long>(x) * 73856093ull) ^
           (static_cast<unsigned long long>(y) * 19349663ull) ^
           (static_cast<unsigned long long>(z) * 83492791ull);
  }
  void Add(brVector const &p, int idx) { m_map[Key(Cell(p.X()), Cell(p.Y()), Cell(p.Z()))].push_back(idx); }
  // Every entry of the cells whose box, widened by pad, overlaps the box from a to b.
  void AddBox(brVector const &a, brVector const &b, double pad, int idx) {
    // A box over many cells (far or non-finite corners) is listed for every cell instead.
    long long span = std::max({Cell(std::max(a.X(), b.X()) + pad) - Cell(std::min(a.X(), b.X()) - pad),
                               Cell(std::max(a.Y(), b.Y()) + pad) - Cell(std::min(a.Y(), b.Y()) - pad),
                               Cell(std::max(a.Z(), b.Z()) + pad) - Cell(std::min(a.Z(), b.Z()) - pad)});
    if (!(span >= 0 && span <= 8)) {
      m_big.push_back(idx);
      return;
    }
    for (long long x = Cell(std::min(a.X(), b.X()) - pad); x <= Cell(std::max(a.X(), b.X()) + pad); x++)
      for (long long y = Cell(std::min(a.Y(), b.Y()) - pad); y <= Cell(std::max(a.Y(), b.Y()) + pad); y++)
        for (long long z = Cell(std::min(a.Z(), b.Z()) - pad); z <= Cell(std::max(a.Z(), b.Z()) + pad); z++)
          m_map[Key(x, y, z)].push_back(idx);
  }
  // Every entry of the cells that the segment from a to b, widened by pad, passes through: the
  // segment goes in pieces no longer than a cell, each listed for the cells of its box. A
  // segment of more than kMaxPieces cells (far or non-finite ends) is listed for every cell.
  void AddSegment(brVector const &a, brVector const &b, double pad, int idx) {
    double pieces = std::ceil(a.Dist(b) / m_cell);
    if (!(pieces <= kMaxPieces)) {
      m_big.push_back(idx);
      return;
    }
    int n = std::max(1, static_cast<int>(pieces));
    m_keys.clear();
    brVector d = b - a;
    for (int k = 0; k < n; k++) {
      brVector p = a + d * (static_cast<double>(k) / n), q = k + 1 == n ? b : a + d * (static_cast<double>(k + 1) / n);
      for (long long x = Cell(std::min(p.X(), q.X()) - pad); x <= Cell(std::max(p.X(), q.X()) + pad); x++)
        for (long long y = Cell(std::min(p.Y(), q.Y()) - pad); y <= Cell(std::max(p.Y(), q.Y()) + pad); y++)
          for (long long z = Cell(std::min(p.Z(), q.Z()) - pad); z <= Cell(std::max(p.Z(), q.Z()) + pad); z++)
            m_keys.push_back(Key(x, y, z));
    }
    std::sort(m_keys.begin(), m_keys.end());
    m_keys.erase(std::unique(m_keys.begin(), m_keys.end()), m_keys.end());
    for (unsigned long long k : m_keys) m_map[k].push_back(idx);
  }
  // The entries of p's cell (with the boxes listed for every cell), sorted and each once.
  void At(brVector const &p, std::vector<int> &out) const {
    out = m_big;
    auto it = m_map.find(Key(Cell(p.X()), Cell(p.Y()), Cell(p.Z())));
    if (it != m_map.end()) out.insert(out.end(), it->second.begin(), it->second.end());
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }
  // The entries of p's cell and its 26 neighbours, sorted and each once.
  void Near(brVector const &p, std::vector<int> &out) const {
    out.clear();
    long long cx = Cell(p.X()), cy = Cell(p.Y()), cz = Cell(p.Z());
    for (long long dx = -1; dx <= 1; dx++)
      for (long long dy = -1; dy <= 1; dy++)
        for (long long dz = -1; dz <= 1; dz++) {
          auto it = m_map.find(Key(cx + dx, cy + dy, cz + dz));
          if (it != m_map.end()) out.insert(out.end(), it->second.begin(), it->second.end());
        }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }

private:
  static constexpr double kMaxPieces = 4096;
  double m_cell;
  std::unordered_map<unsigned long long, std::vector<int>> m_map;
  std::vector<int> m_big;
  std::vector<unsigned long long> m_keys;
};

}  // namespace brOpUtil

#endif
