/*
 * Holds sets of polygon faces as one point array and one index list in which a negative entry ends
 * a face, and builds, merges, renumbers, triangulates and transforms them. The norm, crd and col
 * values are optional: they are reached through their own index lists, position by position beside
 * idx, or by point index when such a list is empty. NextFace drives the face walk in Triangulate,
 * which cuts triangles and flat quadrilaterals itself and hands other faces to CutFace, whose
 * pieces return through Merge. CutFace calls through brPolygonCut, so that pointer must be set
 * before such faces can be cut.
 */
#include "brPolygon.h"

#include <vector>

#include "brError.h"
#include "brGeomEps.h"
#include "brMatrix.h"
#include "brPolygonErr.h"

namespace E = brGeomEps;

namespace {

// Builds the result from the raw data and length instead of the array's own copy constructor; an
// empty source gives a default array.
template <class T>
brArray<T> Fresh(brArray<T> const &a) {
  return a.Size() > 0 ? brArray<T>(a.Data(), a.Size()) : brArray<T>();
}

template <class T>
brArray<T> Fresh(T const *p, int n) {
  // A null pointer or a count of zero or less gives an empty array, which is how a caller of the
  // raw pointer constructor leaves an attribute out.
  return (p && n > 0) ? brArray<T>(p, n) : brArray<T>();
}

int FlagOf(brBool ccw, brBool cvx) {
  return (ccw ? brPolygon::Ccw : 0) | (cvx ? brPolygon::Cvx : 0);
}

// Appends src to dst and adds off to every appended entry that is not negative.
void AppendIndices(brArray<int> &dst, brArray<int> const &src, int count, int off) {
  if (count <= 0) return;
  int base = dst.Size();
  // Position -1 appends, and the loop below relies on that when it starts at the old size.
  dst.Insert(src.Data(), count, -1);
  if (off == 0) return;
  // The pointer is taken after the insert, because growing the array may move its storage. With
  // off 4, appended entries 0 1 2 -1 become 4 5 6 -1, so separators survive.
  int *d = dst.Data();
  for (int i = base; i < base + count; i++)
    if (d[i] >= 0) d[i] += off;
}

// The index lists of one optional attribute of Merge (see there).
void MergeAttrIndex(brArray<int> &mine, brArray<int> const &other, brArray<int> const &myIdx,
                    int myIdxCount, brArray<int> const &otherIdx, int off) {
  bool haveMine = mine.Size() > 0, haveOther = other.Size() > 0;
  // Without a list on either side the values stay parallel to the points, and Merge appends both
  // in the same order, so there is nothing to write.
  if (!haveMine && !haveOther) return;
  if (haveMine && haveOther) {
    AppendIndices(mine, other, other.Size(), off);
  } else if (haveMine) {
    // The other set reads its values by point index, so its idx serves as the missing list. The
    // value of its point k now sits at off + k.
    AppendIndices(mine, otherIdx, otherIdx.Size(), off);
  } else {
    // This set's old corners keep their parallel attributes through their point indices.
    AppendIndices(mine, myIdx, myIdxCount, 0);
    AppendIndices(mine, other, other.Size(), off);
  }
}

// Value of an attribute for index list position pos, or zero when it cannot be read.
brVector AttrAt(brArray<brVector> const &vals, brArray<int> const &list, int pos) {
  // A list shorter than idx is tolerated: positions past its end read as zero, as do separators
  // and entries outside the value array.
  if (pos < 0 || pos >= list.Size()) return brVector();
  int k = list[pos];
  return (k >= 0 && k < vals.Size()) ? vals[k] : brVector();
}

void AddAttr(brArray<brVector> &a, brVector const &v) {
  // The copy keeps the value intact even when v refers to an element of a and Resize moves the
  // storage.
  brVector c = v;
  a.Resize(a.Size() + 1);
  a[a.Size() - 1] = c;
}

// Counterpart of AttrAt for an attribute without an index list: k is a point index, and a point
// beyond the end of the values gets zero.
brVector ValueAt(brArray<brVector> const &vals, int k) {
  return (k >= 0 && k < vals.Size()) ? vals[k] : brVector();
}

// Renumbering map over one array for the compacting mode of Reindex.
class Compactor {
public:
  // An entry of -1 in map means that the old index has not been numbered yet.
  Compactor(int n) : map(n > 0 ? n : 0, -1), next(0) {}
  // New index of old index k (-1 for k outside the array); first use numbers it.
  int Use(int k, bool &fresh) {
    fresh = false;
    // Separators come back as -1, so a renumbered list keeps its face ends.
    if (k < 0 || k >= static_cast<int>(map.size())) return -1;
    if (map[k] < 0) {
      // Numbers are handed out in order of first use: asking for 7, 3, 7 gives 0, 1, 0, with fresh
      // true, true, false. The caller must append the value when fresh is set, or its array falls
      // out of step with the numbers.
      map[k] = next++;
      fresh = true;
    }
    return map[k];
  }

private:
  std::vector<int> map;
  int next;
};

}  // namespace

// An empty set starts with both flags, so it can receive a Ccw set in Merge and keeps Cvx until a
// set without it is merged in.
brPolygon::brPolygon() : flag(Ccw | Cvx) {}

brPolygon &brPolygon::operator=(brPolygon const &p) {
  if (&p == this) return *this;
  pnt = p.pnt;
  idx = p.idx;
  norm = p.norm;
  crd = p.crd;
  col = p.col;
  normIdx = p.normIdx;
  crdIdx = p.crdIdx;
  colIdx = p.colIdx;
  flag = p.flag;
  return *this;
}

brPolygon::brPolygon(brArray<brVector> const &p, brArray<int> const &i, brBool ccw, brBool cvx)
    : pnt(Fresh(p)), idx(Fresh(i)), flag(FlagOf(ccw, cvx)) {}

// The normals have no index list here, so normal k belongs to point k.
brPolygon::brPolygon(brArray<brVector> const &p, brArray<int> const &i,
                     brArray<brVector> const &n, brBool ccw, brBool cvx)
    : pnt(Fresh(p)), idx(Fresh(i)), norm(Fresh(n)), flag(FlagOf(ccw, cvx)) {}

brPolygon::brPolygon(brArray<brVector> const &p, brArray<int> const &i,
                     brArray<brVector> const &n, brArray<brVector> const &c, brBool ccw,
                     brBool cvx)
    : pnt(Fresh(p)), idx(Fresh(i)), norm(Fresh(n)), crd(Fresh(c)), flag(FlagOf(ccw, cvx)) {}

brPolygon::brPolygon(brArray<brVector> const &p, brArray<int> const &i,
                     brArray<brVector> const &n, brArray<brVector> const &c,
                     brArray<brVector> const &o, brBool ccw, brBool cvx)
    : pnt(Fresh(p)), idx(Fresh(i)), norm(Fresh(n)), crd(Fresh(c)), col(Fresh(o)),
      flag(FlagOf(ccw, cvx)) {}

// ni and ci run beside i: the entry at a given position names the value for the corner at the same
// position of i. The lengths are not compared here.
brPolygon::brPolygon(brArray<brVector> const &p, brArray<int> const &i,
                     brArray<brVector> const &n, brArray<brVector> const &c,
                     brArray<int> const &ni, brArray<int> const &ci, brBool ccw, brBool cvx)
    : pnt(Fresh(p)), idx(Fresh(i)), norm(Fresh(n)), crd(Fresh(c)), normIdx(Fresh(ni)),
      crdIdx(Fresh(ci)), flag(FlagOf(ccw, cvx)) {}

brPolygon::brPolygon(brArray<brVector> const &p, brArray<int> const &i,
                     brArray<brVector> const &n, brArray<brVector> const &c,
                     brArray<brVector> const &o, brArray<int> const &ni, brArray<int> const &ci,
                     brArray<int> const &oi, brBool ccw, brBool cvx)
    : pnt(Fresh(p)), idx(Fresh(i)), norm(Fresh(n)), crd(Fresh(c)), col(Fresh(o)),
      normIdx(Fresh(ni)), crdIdx(Fresh(ci)), colIdx(Fresh(oi)), flag(FlagOf(ccw, cvx)) {}

// Pointers come in pairs with their counts, and the three index lists follow the values they refer
// to. A null pointer or zero count leaves that member empty.
brPolygon::brPolygon(brVector const *p, int np, int const *i, int ni, brVector const *n, int nn,
                     brVector const *c, int nc, brVector const *o, int no, int const *nix,
                     int nnix, int const *cix, int ncix, int const *oix, int noix, brBool ccw,
                     brBool cvx)
    : pnt(Fresh(p, np)), idx(Fresh(i, ni)), norm(Fresh(n, nn)), crd(Fresh(c, nc)),
      col(Fresh(o, no)), normIdx(Fresh(nix, nnix)), crdIdx(Fresh(cix, ncix)),
      colIdx(Fresh(oix, noix)), flag(FlagOf(ccw, cvx)) {}

brPolygon brPolygon::Copy() const {
  brPolygon r;
  r.pnt = pnt.Copy();
  r.idx = idx.Copy();
  r.norm = norm.Copy();
  r.crd = crd.Copy();
  r.col = col.Copy();
  r.normIdx = normIdx.Copy();
  r.crdIdx = crdIdx.Copy();
  r.colIdx = colIdx.Copy();
  r.flag = flag;
  return r;
}

// Empties the arrays but leaves flag as it was, so a cleared set keeps its orientation, convexity
// and error state.
brPolygon &brPolygon::Clear() {
  pnt.Clear();
  idx.Clear();
  norm.Clear();
  crd.Clear();
  col.Clear();
  normIdx.Clear();
  crdIdx.Clear();
  colIdx.Clear();
  return *this;
}

// Finds the next face at or after pos, sets the half-open range start to end and returns its
// corner count, or 0 when none is left. Callers continue by passing end as the next pos. For 0 1 2
// -1 -1 3 4 5 the faces are 0 to 3 and 5 to 8: repeated separators are skipped, and the last face
// needs no closing one.
int brPolygon::NextFace(int pos, int &start, int &end) const {
  int n = idx.Size();
  if (pos < 0) pos = 0;
  while (pos < n && idx[pos] < 0) pos++;
  if (pos >= n) {
    start = end = n;
    return 0;
  }
  start = pos;
  while (pos < n && idx[pos] >= 0) pos++;
  end = pos;
  return end - start;
}

brPolygon &brPolygon::Merge(brPolygon const &other) {
  // Merging a set into itself reads a snapshot, since the appends change the source.
  if (&other == this) {
    brPolygon snap = Copy();
    return Merge(snap);
  }
  // An empty receiver takes on whatever attributes the other set has. Otherwise both must have
  // values for the same attributes, even if other is empty, because a corner without a value could
  // not be indexed.
  bool empty = pnt.Size() == 0 && idx.Size() == 0;
  if (!empty && ((norm.Size() > 0) != (other.norm.Size() > 0) ||
                 (crd.Size() > 0) != (other.crd.Size() > 0) ||
                 (col.Size() > 0) != (other.col.Size() > 0)))
    throw brErrInvPolygon(brPolygonErr::kModule, brPolygonErr::kLineMergeAttr);
  if (TstCcw() != other.TstCcw())
    throw brErrInvPolygon(brPolygonErr::kModule, brPolygonErr::kLineMergeCcw);

  // The attribute and orientation checks come before this first change, so a refused merge leaves
  // the set as it was.
  if (!other.TstCvx()) ClrCvx();
  if (other.TstErr()) SetErr();
  // The old sizes are the offsets for the appended indices and must be read before the arrays
  // grow.
  int P = pnt.Size(), I = idx.Size(), N = norm.Size(), T = crd.Size(), C = col.Size();

  AddPnt(other.pnt);
  AppendIndices(idx, other.idx, other.idx.Size(), P);
  AddNorm(other.norm);
  MergeAttrIndex(normIdx, other.normIdx, idx, I, other.idx, N);
  AddCrd(other.crd);
  MergeAttrIndex(crdIdx, other.crdIdx, idx, I, other.idx, T);
  AddCol(other.col);
  MergeAttrIndex(colIdx, other.colIdx, idx, I, other.idx, C);
  return *this;
}

// Drops unused points and renumbers the rest in order of first use. Attribute lists survive when
// keep is set; otherwise, if there are such lists, the set is expanded to one point per corner so
// that points and values share one index.
brPolygon brPolygon::Reindex(brBool keep) const {
  brPolygon r;
  r.flag = flag;
  int np = pnt.Size(), ni = idx.Size();
  // Without points or indices the result is an empty set that still carries the flags.
  if (np == 0 || ni == 0) return r;

  brArray<brVector> const *vals[3] = {&norm, &crd, &col};
  brArray<int> const *lists[3] = {&normIdx, &crdIdx, &colIdx};
  brArray<brVector> *rvals[3] = {&r.norm, &r.crd, &r.col};
  brArray<int> *rlists[3] = {&r.normIdx, &r.crdIdx, &r.colIdx};
  bool anyList = false;
  for (int a = 0; a < 3; a++)
    if (lists[a]->Size() > 0) anyList = true;

  r.idx.Resize(ni);
  if (keep || !anyList) {
    Compactor pm(np);
    for (int i = 0; i < ni; i++) {
      bool fresh;
      int old = idx[i];
      int k = pm.Use(old, fresh);
      // The new point lands at position k, since the map and r.pnt both count up from zero
      // together.
      if (fresh) {
        r.AddPnt(pnt[old]);
        // Values without a list are parallel to the points, so they must move along with them;
        // listed values are renumbered separately below.
        for (int a = 0; a < 3; a++)
          if (vals[a]->Size() > 0 && lists[a]->Size() == 0)
            AddAttr(*rvals[a], ValueAt(*vals[a], old));
      }
      r.idx[i] = k;
    }
    for (int a = 0; a < 3; a++) {
      brArray<int> const &l = *lists[a];
      if (l.Size() == 0 || vals[a]->Size() == 0) continue;
      // Values have their own numbering, independent of the points, so each list gets a separate
      // map. Values that no entry names are dropped.
      Compactor am(vals[a]->Size());
      rlists[a]->Resize(l.Size());
      for (int i = 0; i < l.Size(); i++) {
        bool fresh;
        int old = l[i];
        int k = am.Use(old, fresh);
        if (fresh) AddAttr(*rvals[a], (*vals[a])[old]);
        (*rlists[a])[i] = k;
      }
    }
    return r;
  }

  // Expanding: one point (and one value of each attribute) per corner.
  for (int i = 0; i < ni; i++) {
    int k = idx[i];
    // Separators stay -1, and an index beyond the points turns into one as well.
    if (k < 0 || k >= np) {
      r.idx[i] = -1;
      continue;
    }
    // The size before the append is the new point's index. The list 0 1 2 -1 0 2 3 -1 becomes 0 1
    // 2 -1 3 4 5 -1 with six points, points 0 and 2 being stored twice.
    r.idx[i] = r.pnt.Size();
    r.AddPnt(pnt[k]);
    for (int a = 0; a < 3; a++) {
      if (vals[a]->Size() == 0) continue;
      brVector v = lists[a]->Size() > 0 ? AttrAt(*vals[a], *lists[a], i) : ValueAt(*vals[a], k);
      AddAttr(*rvals[a], v);
    }
  }
  return r;
}

// Turns the faces into groups of four entries, three corners and a separator, which is the form
// that brPlgnArea, Cross and Dist read. A set without the Ccw flag is refused.
brPolygon brPolygon::Triangulate() const {
  if (!TstCcw()) throw brErrInvPolygon(brPolygonErr::kModule, brPolygonErr::kLineTriCcw);
  brPolygon r;
  r.flag = flag | Cvx;
  // Only attributes reached through their own index list travel into the corner form.
  bool carry[3] = {normIdx.Size() > 0 && norm.Size() > 0, crdIdx.Size() > 0 && crd.Size() > 0,
                   colIdx.Size() > 0 && col.Size() > 0};
  brArray<brVector> const *vals[3] = {&norm, &crd, &col};
  brArray<int> const *lists[3] = {&normIdx, &crdIdx, &colIdx};
  brArray<brVector> *rvals[3] = {&r.norm, &r.crd, &r.col};
  double planTol = 100.0 * E::Sec();
  int np = pnt.Size();

  int s = 0, e = 0;
  for (int n = NextFace(0, s, e); n > 0; n = NextFace(e, s, e)) {
    // Faces with fewer than three corners enclose nothing and are left out.
    if (n < 3) continue;
    bool inRange = true;
    // NextFace yields no negative entries, so the upper bound is the one left to check.
    for (int i = s; i < e; i++)
      if (idx[i] >= np) inRange = false;
    if (!inRange) continue;  // a face naming a missing point has no geometry to cut
    // Appends fresh points for the first count corners, with their carried values, and returns the
    // index of the first. Points are not shared between faces, so values can stay parallel to the
    // points.
    auto corners = [&](int count) {
      int t = r.pnt.Size();
      for (int i = 0; i < count; i++) {
        r.AddPnt(pnt[idx[s + i]]);
        for (int a = 0; a < 3; a++)
          if (carry[a]) AddAttr(*rvals[a], AttrAt(*vals[a], *lists[a], s + i));
      }
      return t;
    };
    auto tri = [&](int a, int b, int c) {
      r.AddIdx(a);
      r.AddIdx(b);
      r.AddIdx(c);
      r.AddIdx(-1);
    };
    if (n == 3) {
      int t = corners(3);
      tri(t, t + 1, t + 2);
      continue;
    }
    if (n == 4) {
      brVector const &P0 = pnt[idx[s]], &P1 = pnt[idx[s + 1]], &P2 = pnt[idx[s + 2]],
                     &P3 = pnt[idx[s + 3]];
      if (P0.IsPlanar(P1, P2, P3, planTol)) {
        int t = corners(4);
        // The cut runs along the shorter diagonal, and a tie goes to P0-P2. For (0,0) (2,0) (5,4)
        // (0,2) the squared diagonals are 41 and 8, so the cut joins P1 and P3. Both triangles
        // keep the turning sense of the face.
        if ((P2 - P0).Length2() > (P3 - P1).Length2()) {
          tri(t, t + 1, t + 3);
          tri(t + 1, t + 2, t + 3);
        } else {
          tri(t, t + 1, t + 2);
          tri(t, t + 2, t + 3);
        }
        continue;
      }
    }
    // Merge shifts the piece's indices past the points already in r.
    r.Merge(CutFace(s, n, carry));
  }
  return r;
}

// Link to the general face cutter. While it is null, CutFace throws.
brPolygonCutFn brPolygonCut = nullptr;

// Half the length of the cross product of two sides: perpendicular sides of 3 and 4 give 6, and
// corners on one line give 0.
double brTriArea(brVector const &p0, brVector const &p1, brVector const &p2) {
  return 0.5 * ((p1 - p0) % (p2 - p0)).Length();
}

double brPlgnArea(brPolygon const &p) {
  double sum = 0.0;
  int np = p.pnt.Size();
  auto ok = [np](int k) { return k >= 0 && k < np; };
  // Groups of four are assumed and the fourth entry is not examined, so other faces must go
  // through Triangulate first. A last triangle without its separator is not counted, and groups
  // naming a missing point are skipped.
  for (int i = 0; i + 3 < p.idx.Size(); i += 4) {
    int a = p.idx[i], b = p.idx[i + 1], c = p.idx[i + 2];
    if (ok(a) && ok(b) && ok(c)) sum += brTriArea(p.pnt[a], p.pnt[b], p.pnt[c]);
  }
  return sum;
}

// The caller must have checked that the n indices from s name existing points, because they are
// read here without a test. carry has three entries, in the order norm, crd, col.
brPolygon brPolygon::CutFace(int s, int n, bool const *carry) const {
  brArray<brVector> corners(n);
  // attrs points into these buffers, so they must live until the cutter returns.
  brArray<brVector> values[3];
  brArray<brVector> const *vals[3] = {&norm, &crd, &col};
  brArray<int> const *lists[3] = {&normIdx, &crdIdx, &colIdx};
  // A null entry stands for an attribute that is not carried.
  brVector const *attrs[3] = {nullptr, nullptr, nullptr};
  for (int i = 0; i < n; i++) corners[i] = pnt[idx[s + i]];
  for (int a = 0; a < 3; a++) {
    if (!carry[a]) continue;
    values[a].Resize(n);
    for (int i = 0; i < n; i++) values[a][i] = AttrAt(*vals[a], *lists[a], s + i);
    attrs[a] = values[a].Data();
  }
  // Faces of five or more corners and warped quadrilaterals are covered by the world's
  // surface library, which this level reaches only through the link the world sets.
  brPolygon piece;
  if (!brPolygonCut || !brPolygonCut(n, corners.Data(), attrs, piece))
    throw brErrNoModule(brPolygonErr::kModule, brPolygonErr::kLineTriGeneral);
  // What the library adds beyond the carried attributes would make the merge refuse the piece.
  brArray<brVector> *pvals[3] = {&piece.norm, &piece.crd, &piece.col};
  brArray<int> *plists[3] = {&piece.normIdx, &piece.crdIdx, &piece.colIdx};
  for (int a = 0; a < 3; a++)
    if (!carry[a]) {
      pvals[a]->Clear();
      plists[a]->Clear();
    }
  return piece;
}

// Points and normals go through different transforms, TransPnt and TransVec; crd, col and the
// flags stay unchanged.
brPolygon &brPolygon::Trans(brMatrix const &m) {
  for (int i = 0, n = pnt.Size(); i < n; i++) pnt[i].TransPnt(m);
  for (int i = 0, n = norm.Size(); i < n; i++) norm[i].TransVec(m);
  return *this;
}
