// Shells with surface sets from an indexed polygon set, built in one pass: the index list is
// analysed on plain tables (vertex fans, boundary loops closed by hole faces, edges, connected
// pieces, and for non-manifold input the pairing of half-edges and the split of vertices into
// fans), and only when every check has passed are the elements made, numbered and linked.
// A mesh that cannot be built gives an empty result and leaves the model as it was; every index
// is checked against its count.
//
// The tables are sized from counts taken beforehand and each goes as soon as its step is done:
// while the elements are made, only the corners (vertex and half-edge of each), the faces' first
// corners and a few numbers per vertex remain. The elements themselves are not listed again: a
// kind's ids are handed out one after the other, so the model's index by id finds the i-th
// element made of a kind.
#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>
#include <vector>

#include "brBasic0.h"
#include "brEuler0.h"
#include "brPolygon.h"

using namespace brOps;

namespace {

constexpr char kSrc[] = "brBasic0Gen";
constexpr char kSrcMain[] = "brBasic0GenMain";
constexpr char kSrcNM[] = "brBasic0GenNM";

using B = brTpBuild;
using G = brGmBuild;

// A failed generation: the caller leaves the model untouched.
struct GenFail {};

[[noreturn]] void Fail() { throw GenFail(); }

// The face table: faces as runs of corners, each corner a vertex, with the opposite half-edge
// (face, corner) where the non-manifold pairing found one.
struct brGenFcTab {
  int nv = 0;
  std::vector<int> first;  // per face its first corner, then one past the last corner
  std::vector<int> vert;   // per corner
  std::vector<int> mate;   // per corner: opposite corner (global), -1 none; empty: manifold
  // Once the input faces have been given up (DropInput), the table holds the hole faces only,
  // numbered from 0 and their corners from 0; the input faces are read from the polygon again.
  int droppedFaces = 0, droppedCorners = 0;
  int Faces() const { return static_cast<int>(first.size()) - 1; }
  int Next(int c, int f) const { return c + 1 < first[f + 1] ? c + 1 : first[f]; }
  int Prev(int c, int f) const { return c > first[f] ? c - 1 : first[f + 1] - 1; }
  // The face of every corner.
  std::vector<int> FaceOf() const {
    std::vector<int> faceOf(vert.size());
    for (int f = 0, nf = Faces(); f < nf; f++)
      for (int c = first[f]; c < first[f + 1]; c++) faceOf[c] = f;
    return faceOf;
  }
};

// What the generation is asked for: the polygon set, the surface-set type and the model.
struct brGenSrc {
  brPolygon const &pg;
  int type;
  brModel *m;
};

struct brGenPntMap {
  std::vector<int> toV;    // per input point: vertex or -1
  std::vector<int> used;   // per vertex (before splits): input point
  std::vector<int> extra;  // per vertex: split copies; empty when none was split
  int Extra(int u) const { return extra.empty() ? 0 : extra[u]; }
};

// Corners grouped by vertex, in face and corner order: the corners of v are
// corner[start[v]] .. corner[start[v + 1] - 1].
struct Wedges {
  std::vector<int> start, corner;
  explicit Wedges(brGenFcTab const &ft) : start(ft.nv + 1, 0), corner(ft.vert.size()) {
    int nv = ft.nv, nc = static_cast<int>(ft.vert.size());
    for (int c = 0; c < nc; c++) start[ft.vert[c] + 1]++;
    for (int v = 0; v < nv; v++) start[v + 1] += start[v];
    for (int c = 0; c < nc; c++) corner[start[ft.vert[c]]++] = c;
    for (int v = nv; v > 0; v--) start[v] = start[v - 1];
    start[0] = 0;
  }
};

// Step 1 and 2: used points and the face table.
void MapPoints(brPolygon const &pg, brGenPntMap &pm, brGenFcTab &ft) {
  int np = pg.PntSize(), ni = pg.IdxSize();
  pm.toV.assign(np, -1);
  int nf = 0, nc = 0;
  for (int i = 0; i < ni; i++) {
    int k = pg.GetIdx(i);
    if (k < 0) continue;
    if (k >= np) Fail();
    pm.toV[k] = 0;
    if (i == 0 || pg.GetIdx(i - 1) < 0) nf++;
    nc++;
  }
  int nu = 0;
  for (int k = 0; k < np; k++) nu += pm.toV[k] == 0;
  if (nu == 0) Fail();
  pm.used.reserve(nu);
  for (int k = 0; k < np; k++)
    if (pm.toV[k] == 0) {
      pm.toV[k] = static_cast<int>(pm.used.size());
      pm.used.push_back(k);
    }
  ft.nv = nu;
  ft.first.reserve(nf + 1);
  ft.vert.reserve(nc);
  for (int i = 0; i < ni; i++) {
    int k = pg.GetIdx(i);
    if (k < 0) continue;
    if (i == 0 || pg.GetIdx(i - 1) < 0) ft.first.push_back(static_cast<int>(ft.vert.size()));
    ft.vert.push_back(pm.toV[k]);
  }
  ft.first.push_back(static_cast<int>(ft.vert.size()));
}

// The non-manifold splitter: pairs the half-edges of every undirected edge and cuts each vertex
// into one vertex per fan of faces joined by paired edges. Its work tables: the corners of every
// vertex (the wedges), the fan of every corner and the first new vertex of every split vertex;
// the pairing goes into the face table's mates.
class brGenNM {
public:
  brGenNM(brGenFcTab &ft, brGenPntMap &pm) : m_ft(ft), m_pm(pm), m_wg(ft) {}
  void Split();

private:
  brGenFcTab &m_ft;
  brGenPntMap &m_pm;
  Wedges m_wg;
  std::vector<int> m_fan, m_newBase;
};

void brGenNM::Split() {
  brGenFcTab &ft = m_ft;
  brGenPntMap &pm = m_pm;
  int nv = ft.nv, nc = static_cast<int>(ft.vert.size());
  std::vector<int> faceOf = ft.FaceOf();
  std::vector<int> const &wStart = m_wg.start, &wCorner = m_wg.corner;
  for (int v = 0; v < nv; v++)
    if (wStart[v + 1] == wStart[v]) Fail();
  auto outV = [&](int c) { return ft.vert[ft.Next(c, faceOf[c])]; };
  auto inC = [&](int c) { return ft.Prev(c, faceOf[c]); };
  for (int c = 0; c < nc; c++)
    if (outV(c) == ft.vert[inC(c)]) Fail();
  ft.mate.assign(nc, -1);
  // Pairing, one pass per undirected edge v-w (w > v) from its first occurrence on: the k-th
  // half-edge w->v is paired with the k-th half-edge v->w.
  std::vector<int> seen, inc, out;
  for (int v = 0; v < nv; v++) {
    seen.clear();
    for (int i = wStart[v]; i < wStart[v + 1]; i++) {
      int c = wCorner[i];
      int cand[2] = {outV(c), ft.vert[inC(c)]};
      for (int s = 0; s < 2; s++) {
        int w = cand[s];
        if (w <= v || std::find(seen.begin(), seen.end(), w) != seen.end()) continue;
        seen.push_back(w);
        inc.clear();  // half-edges named by the corner they start at
        out.clear();
        for (int k = i; k < wStart[v + 1]; k++) {
          int d = wCorner[k];
          if (ft.vert[inC(d)] == w) inc.push_back(inC(d));
          if (outV(d) == w && (k > i || s == 0)) out.push_back(d);
        }
        for (size_t k = 0; k < inc.size() && k < out.size(); k++) {
          ft.mate[inc[k]] = out[k];
          ft.mate[out[k]] = inc[k];
        }
      }
    }
  }
  // Fans per vertex; fans after the first become new vertices.
  m_fan.assign(nc, -1);
  m_newBase.assign(nv, -1);
  std::vector<int> &fan = m_fan, &newBase = m_newBase;
  int count = nv;
  for (int v = 0; v < nv; v++) {
    int fans = 0;
    for (;;) {
      int start = -1;
      for (int i = wStart[v]; i < wStart[v + 1]; i++)
        if (fan[wCorner[i]] < 0 && ft.mate[wCorner[i]] < 0) {
          start = wCorner[i];
          break;
        }
      if (start < 0)
        for (int i = wStart[v]; i < wStart[v + 1]; i++)
          if (fan[wCorner[i]] < 0) {
            start = wCorner[i];
            break;
          }
      if (start < 0) break;
      for (int c = start; c >= 0 && fan[c] < 0;) {
        fan[c] = fans;
        int mt = ft.mate[inC(c)];
        if (mt < 0 || mt == start) break;
        c = ft.vert[mt] == v ? mt : -1;
      }
      fans++;
    }
    if (fans > 1) {
      newBase[v] = count;
      count += fans - 1;
      if (pm.extra.empty()) pm.extra.assign(pm.used.size(), 0);
      pm.extra[v] = fans - 1;
    }
  }
  for (int c = 0; c < nc; c++)
    if (fan[c] > 0) ft.vert[c] = newBase[ft.vert[c]] + fan[c] - 1;
  ft.nv = count;
}

// The analysed topology, as far as the elements need it: the half-edge of every corner (edge e
// has half-edges 2e, side 0 at its lower vertex, and 2e + 1), the first half-edge of every
// vertex's fan, and the connected pieces.
struct brGenTopo {
  std::vector<int> cHalf;     // per corner (input and hole faces)
  std::vector<int> vHalf;     // per vertex
  int nEdge = 0;
  int nShell = 0;
  std::vector<int> shellOfV;  // per vertex; empty when there is one piece
  std::vector<int> shellOfE;  // per edge; empty when there is one piece
  int ShellOfV(int v) const { return shellOfV.empty() ? 0 : shellOfV[v]; }
  int ShellOfE(int e) const { return shellOfE.empty() ? 0 : shellOfE[e]; }
};

void Analyse(brGenFcTab &ft, brGenTopo &t) {
  int nv = ft.nv, nc = static_cast<int>(ft.vert.size());
  bool mated = !ft.mate.empty();
  if (nv < 3) Fail();
  // Spokes: the half-edges out of every vertex in fan order (sFace: the face on the spoke's
  // left, mated input only).
  std::vector<int> sFirst(nv + 1, 0), sTo, sFace;
  std::vector<char> boundary(nv, 0);
  int nb = 0;
  {
    std::vector<int> faceOf = ft.FaceOf();
    Wedges wg(ft);
    std::vector<int> const &wStart = wg.start, &wCorner = wg.corner;
    auto outV = [&](int c) { return ft.vert[ft.Next(c, faceOf[c])]; };
    auto inV = [&](int c) { return ft.vert[ft.Prev(c, faceOf[c])]; };
    sTo.reserve(nc + nv);
    if (mated) sFace.reserve(nc + nv);
    // Step 3: one fan per vertex.
    std::vector<char> usedW;
    std::vector<int> chain;
    for (int v = 0; v < nv; v++) {
      int b = wStart[v], n = wStart[v + 1] - b;
      if (n == 0) Fail();
      usedW.assign(n, 0);
      chain.clear();
      int start = 0;
      if (!mated) {
        if (n > 1)
          for (int i = 0; i < n; i++) {
            int o = outV(wCorner[b + i]);
            bool matched = false;
            for (int j = 0; j < n && !matched; j++)
              if (j != i && inV(wCorner[b + j]) == o) matched = true;
            if (!matched) {
              start = i;
              break;
            }
          }
      } else {
        for (int i = 0; i < n; i++)
          if (ft.mate[wCorner[b + i]] < 0) {
            start = i;
            break;
          }
      }
      int cur = start;
      usedW[cur] = 1;
      chain.push_back(cur);
      for (int k = 1; k < n; k++) {
        int next = -1;
        if (!mated) {
          int want = inV(wCorner[b + cur]);
          for (int j = 0; j < n; j++)
            if (!usedW[j] && j != cur && outV(wCorner[b + j]) == want) {
              next = j;
              break;
            }
        } else {
          int mt = ft.mate[ft.Prev(wCorner[b + cur], faceOf[wCorner[b + cur]])];
          if (mt >= 0)
            for (int j = 0; j < n; j++)
              if (!usedW[j] && wCorner[b + j] == mt) {
                next = j;
                break;
              }
        }
        if (next < 0) Fail();
        usedW[next] = 1;
        chain.push_back(next);
        cur = next;
      }
      sFirst[v] = static_cast<int>(sTo.size());
      sTo.push_back(outV(wCorner[b + chain[0]]));
      if (mated) sFace.push_back(faceOf[wCorner[b + chain[0]]]);
      for (size_t k = 0; k < chain.size(); k++) {
        int c = wCorner[b + chain[k]];
        sTo.push_back(inV(c));
        if (!mated) continue;
        int face = -1;
        if (k + 1 < chain.size()) {
          face = faceOf[wCorner[b + chain[k + 1]]];
        } else {
          int mt = ft.mate[ft.Prev(c, faceOf[c])];
          face = mt >= 0 ? faceOf[mt] : -1;
        }
        sFace.push_back(face);
      }
      int cnt = static_cast<int>(chain.size()) + 1;
      bool closed = sTo[sFirst[v]] == sTo[sFirst[v] + cnt - 1];
      if (closed) {
        sTo.pop_back();
        if (mated) sFace.pop_back();
      } else {
        boundary[v] = 1;
        nb++;
      }
    }
    sFirst[nv] = static_cast<int>(sTo.size());
  }
  // Step 4: hole faces, one per boundary loop.
  if (nb > 0) {
    std::vector<int> holeVert, holeEnd;
    holeVert.reserve(nb);
    std::vector<char> visited(nv, 0);
    for (int v = 0; v < nv; v++) {
      if (!boundary[v] || visited[v]) continue;
      int x = v;
      for (int steps = 0;; steps++) {
        if (steps > nb) Fail();
        holeVert.push_back(x);
        visited[x] = 1;
        int y = sTo[sFirst[x + 1] - 1];
        if (y == v) break;
        if (!boundary[y] || visited[y]) Fail();
        x = y;
      }
      holeEnd.push_back(static_cast<int>(holeVert.size()));
    }
    ft.first.reserve(ft.first.size() + holeEnd.size());
    ft.vert.reserve(ft.vert.size() + holeVert.size());
    if (mated) ft.mate.reserve(ft.mate.size() + holeVert.size());
    int base = static_cast<int>(ft.vert.size());
    for (int y : holeVert) ft.vert.push_back(y);
    if (mated) ft.mate.resize(ft.vert.size(), -1);
    ft.first.pop_back();
    ft.first.push_back(base);
    for (int end : holeEnd) ft.first.push_back(base + end);
  }
  std::vector<char>().swap(boundary);
  // Step 5: the spoke of every corner; every spoke serves exactly one corner.
  int nfAll = ft.Faces();
  int ncAll = static_cast<int>(ft.vert.size());
  int ns = static_cast<int>(sTo.size());
  std::vector<int> cSpoke(ncAll, -1);
  {
    std::vector<char> taken(ns, 0);
    for (int f = 0; f < nfAll; f++)
      for (int c = ft.first[f]; c < ft.first[f + 1]; c++) {
        int v = ft.vert[c], w = ft.vert[ft.Next(c, f)];
        int hit = -1;
        for (int s = sFirst[v]; s < sFirst[v + 1]; s++)
          if (sTo[s] == w && !taken[s] && (!mated || sFace[s] == f || sFace[s] < 0)) {
            hit = s;
            break;
          }
        if (hit < 0) Fail();
        cSpoke[c] = hit;
        taken[hit] = 1;
      }
    for (int s = 0; s < ns; s++)
      if (!taken[s]) Fail();
  }
  std::vector<int>().swap(sFace);
  // Step 6: edges, side 0 at the lower vertex; step 7: pieces, numbered by their lowest vertex.
  int ne = ns / 2;
  std::vector<int> sHalf(ns, -1);
  std::vector<int> root(nv);
  std::iota(root.begin(), root.end(), 0);
  auto find = [&](int x) {
    while (root[x] != x) x = root[x] = root[root[x]];
    return x;
  };
  for (int v = 0; v < nv; v++)
    for (int s = sFirst[v]; s < sFirst[v + 1]; s++) {
      if (sHalf[s] >= 0) continue;
      if (t.nEdge >= ne) Fail();
      int e = t.nEdge++;
      int w = sTo[s];
      // The reverse: the first spoke of w back to v; without the pairing it must not have an
      // edge already (two edges between one pair of vertices cannot be told apart), with it the
      // first one without an edge.
      int back = -1;
      for (int r = sFirst[w]; r < sFirst[w + 1]; r++)
        if (sTo[r] == v && (!mated || sHalf[r] < 0)) {
          back = r;
          break;
        }
      if (back < 0 || back == s || sHalf[back] >= 0) Fail();
      sHalf[s] = 2 * e;
      sHalf[back] = 2 * e + 1;
      int a = find(v), b = find(w);
      if (a != b) root[std::max(a, b)] = std::min(a, b);
    }
  if (t.nEdge * 2 != ns) Fail();
  std::vector<int>().swap(sTo);
  {
    std::vector<int> num(nv, -1), shellOfV(nv);
    for (int v = 0; v < nv; v++) {
      int r = find(v);
      if (num[r] < 0) num[r] = t.nShell++;
      shellOfV[v] = num[r];
    }
    if (t.nShell > 1) {
      t.shellOfE.resize(ne);
      for (int v = 0; v < nv; v++)
        for (int s = sFirst[v]; s < sFirst[v + 1]; s++)
          if (sHalf[s] % 2 == 0) t.shellOfE[sHalf[s] / 2] = shellOfV[v];
      t.shellOfV.swap(shellOfV);
    }
  }
  std::vector<int>().swap(root);
  // What the elements need: the half-edge of every corner and of every vertex.
  for (int c = 0; c < ncAll; c++) cSpoke[c] = sHalf[cSpoke[c]];
  t.cHalf.swap(cSpoke);
  t.vHalf.resize(nv);
  for (int v = 0; v < nv; v++) t.vHalf[v] = sHalf[sFirst[v]];
}

// Without split vertices the input faces' corners are the polygon's own indices in order, so
// their part of the table goes before the elements are made; the hole faces stay.
void DropInput(brGenFcTab &ft, brGenPntMap const &pm, int nInput) {
  if (!pm.extra.empty()) return;
  int nc = ft.first[nInput];
  std::vector<int> first(ft.first.begin() + nInput, ft.first.end());
  for (int &c : first) c -= nc;
  std::vector<int> vert(ft.vert.begin() + nc, ft.vert.end());
  ft.first.swap(first);
  ft.vert.swap(vert);
  std::vector<int>().swap(ft.mate);
  ft.droppedFaces = nInput;
  ft.droppedCorners = nc;
}

// The faces' corners in order, face after face: each face's first corner and its vertices.
class FaceWalk {
public:
  FaceWalk(brGenFcTab const &ft, brPolygon const &pg, brGenPntMap const &pm) : m_ft(ft), m_pg(pg), m_pm(pm) {}
  int Faces() const { return m_ft.droppedFaces + m_ft.Faces(); }
  // The next face: its first corner; its vertices in Vert().
  int Next() {
    int f = m_face++, c0;
    m_vert.clear();
    if (f < m_ft.droppedFaces) {
      int ni = m_pg.IdxSize();
      while (m_pos < ni && m_pg.GetIdx(m_pos) < 0) m_pos++;
      for (; m_pos < ni && m_pg.GetIdx(m_pos) >= 0; m_pos++) m_vert.push_back(m_pm.toV[m_pg.GetIdx(m_pos)]);
      c0 = m_corner;
      m_corner += static_cast<int>(m_vert.size());
      return c0;
    }
    f -= m_ft.droppedFaces;
    for (int c = m_ft.first[f]; c < m_ft.first[f + 1]; c++) m_vert.push_back(m_ft.vert[c]);
    return m_ft.droppedCorners + m_ft.first[f];
  }
  std::vector<int> const &Vert() const { return m_vert; }
  // Room for a face of n corners, so that walking asks nothing more of the heap.
  void Reserve(int n) { m_vert.reserve(static_cast<size_t>(n)); }

private:
  brGenFcTab const &m_ft;
  brPolygon const &m_pg;
  brGenPntMap const &m_pm;
  int m_face = 0, m_pos = 0, m_corner = 0;
  std::vector<int> m_vert;
};

// The elements a generation makes, kind by kind: the i-th of a kind is the one numbered i + 1
// above the model's running maximum of that kind before the generation.
constexpr brElType kKinds[] = {EL_SHELL, EL_SFSET, EL_FACE, EL_LOOP, EL_EDGE, EL_HALF,
                               EL_VERTEX, EL_SURFACE, EL_CURVE, EL_PTDATA, EL_POINT};
enum { kShl, kSet, kFace, kLoop, kEdge, kHalf, kVert, kSurf, kCurve, kPtData, kPoint, kNum };

struct brGenElems {
  explicit brGenElems(brModel *m) : hash(m->ElHash()) {
    for (int k = 0; k < kNum; k++) saved[k] = B::MaxIDOf(m, kKinds[k]);
  }
  brElem *At(int k, int i) const { return hash->Find(kKinds[k], saved[k] + 1 + i); }
  brElHash *hash;
  int saved[kNum];
};

// Steps 9 to 11: the elements, their numbers and links, and the outputs.
brArray<brSfSet *> Build(brGenSrc const &src, brGenFcTab const &ft, brGenTopo &t, brGenPntMap &pm,
                         int nInput, brArray<brPoint *> *points, brArray<brSurface *> *surfaces,
                         brArray<int> *copies, brArray<brPoint *> *pointList) {
  brPolygon const &pg = src.pg;
  brModel *m = src.m;
  int nv = ft.nv, nf = FaceWalk(ft, pg, pm).Faces(), ne = t.nEdge, ns = t.nShell;
  int nUsed = static_cast<int>(pm.used.size());
  // The input point of every split copy (a vertex below nUsed is its own point's).
  std::vector<int> srcOf;
  if (nv > nUsed) {
    srcOf.resize(nv - nUsed);
    for (int u = 0, next = 0; u < nUsed; u++)
      for (int k = 0; k < pm.Extra(u); k++) srcOf[next++] = pm.used[u];
  }
  // Everything the links and the outputs need is taken before the first element is made: once
  // the elements are in the model, nothing may be refused any more (a half-linked shell could
  // not be taken back).
  int maxCorners = 0;
  {
    FaceWalk sizes(ft, pg, pm);
    for (int f = 0; f < nf; f++) {
      sizes.Next();
      maxCorners = std::max(maxCorners, static_cast<int>(sizes.Vert().size()));
    }
  }
  FaceWalk walk(ft, pg, pm);
  walk.Reserve(maxCorners);
  std::vector<brHalf *> ring;
  ring.reserve(static_cast<size_t>(maxCorners));
  int np = pg.PntSize();
  bool listing = copies && pointList;
  std::vector<int> firstSplit;
  int listed = 0;
  if (listing) {
    firstSplit.resize(nUsed);
    for (int u = 0, next = nUsed; u < nUsed; u++) {
      firstSplit[u] = next;
      next += pm.Extra(u);
    }
    for (int k = 0; k < np; k++)
      if (pm.toV[k] >= 0) listed += 1 + pm.Extra(pm.toV[k]);
  }
  // The outputs are filled here and handed over at the end: a handle copy shares the storage.
  brArray<brPoint *> outPoints(np), outList(listing ? listed : 0);
  brArray<int> outCopies(listing ? np : 0);
  brArray<brSurface *> outSurfaces(surfaces ? nInput : 0);
  brArray<brSfSet *> r(ns);
  brGenElems elems(m);
  brElHash *hash = elems.hash;
  int const *saved = elems.saved;
  auto at = [&](int k, int i) { return elems.At(k, i); };
  auto shl = [&](int i) { return static_cast<brShell *>(at(kShl, i)); };
  auto half = [&](int h) { return static_cast<brHalf *>(at(kHalf, h)); };
  // An element is numbered and entered right after its construction, so a rollback finds every
  // element made in the index; the one in between is held here.
  brElem *pending = nullptr;
  int pendingKind = -1;
  auto num = [&](brElem *e, int k) {
    pending = e;
    pendingKind = k;
    B::SetID(e, ++B::MaxIDOf(m, kKinds[k]));
    hash->InsertRaw(e);
    pending = nullptr;
  };
  try {
    hash->Rehash(0, nullptr, nullptr, 3 * nv + 2 * nf + 4 * ne + 2 * ns + nInput);
    for (int i = 0; i < ns; i++) num(new brShell(m), kShl);
    for (int i = 0; i < ns; i++) {
      brSfSet *set = G::NewSfSetRaw();
      G::SetGmFlag(set, 0x80u | (static_cast<unsigned>(src.type) & 7u), 1);
      num(set, kSet);
    }
    if (ns == 1) {
      for (int f = 0; f < nf; f++) num(new brFace(shl(0)), kFace);
    } else {
      FaceWalk byShell(ft, pg, pm);
      for (int f = 0; f < nf; f++) {
        byShell.Next();
        num(new brFace(shl(t.ShellOfV(byShell.Vert()[0]))), kFace);
      }
    }
    for (int f = 0; f < nf; f++) num(new brLoop(static_cast<brFace *>(at(kFace, f))), kLoop);
    for (int e = 0; e < ne; e++) num(new brEdge(shl(t.ShellOfE(e))), kEdge);
    for (int h = 0; h < 2 * ne; h++) num(B::NewHalfRaw(), kHalf);
    for (int v = 0; v < nv; v++) num(new brVertex(shl(t.ShellOfV(v))), kVert);
    for (int j = 0; j < nInput; j++) {
      brSurface *sf = new brSurface;
      G::SetGmFlag(sf, 1u, 1);
      num(sf, kSurf);
    }
    for (int e = 0; e < ne; e++) {
      brCurve *cv = new brCurve;
      G::SetGmFlag(cv, 1u, 1);
      num(cv, kCurve);
    }
    for (int v = 0; v < nv; v++) {
      brVector const &p = pg.GetPnt(v < nUsed ? pm.used[v] : srcOf[v - nUsed]);
      num(new brPtData(p.X(), p.Y(), p.Z()), kPtData);
    }
    for (int v = 0; v < nv; v++) num(new brPoint(static_cast<brPtData *>(at(kPtData, v)), 0.0), kPoint);
  } catch (...) {
    // Half-built: everything made goes again and the counters return. A point releases its
    // datum, so the data leave the index first and only those without a point go by themselves.
    auto made = [&](int k) { return B::MaxIDOf(m, kKinds[k]) - saved[k]; };
    auto drop = [&](int k, int from, int to, bool del) {
      for (int i = from; i < to; i++)
        if (brElem *e = at(k, i)) {
          hash->Remove(e);
          B::SetID(e, 0);
          if (e == pending) pending = nullptr;
          if (del) delete e;
        }
    };
    auto dropPending = [&](int k) {
      if (!pending || pendingKind != k) return;
      B::SetID(pending, 0);
      delete pending;
      pending = nullptr;
    };
    // (A point being entered when it failed was counted already and holds its datum.)
    int withPoint = made(kPoint);
    drop(kPtData, 0, withPoint, false);
    drop(kPtData, withPoint, made(kPtData), true);
    dropPending(kPtData);
    for (int k = kPoint; k >= kShl; k--) {
      if (k == kPtData) continue;
      drop(k, 0, made(k), true);
      dropPending(k);
    }
    for (int k = 0; k < kNum; k++) B::MaxIDOf(m, kKinds[k]) = saved[k];
    throw;
  }
  // Links. Every spoke is the half-edge of exactly one corner, so each half-edge takes its start
  // vertex from its corner.
  for (int f = 0; f < nf; f++) {
    int c0 = walk.Next(), n = static_cast<int>(walk.Vert().size());
    brFace *fc = static_cast<brFace *>(at(kFace, f));
    brLoop *lp = static_cast<brLoop *>(at(kLoop, f));
    ring.resize(n);
    for (int k = 0; k < n; k++) ring[k] = half(t.cHalf[c0 + k]);
    for (int k = 0; k < n; k++) {
      brHalf *h = ring[k];
      B::NextOf(h) = ring[k + 1 < n ? k + 1 : 0];
      B::PrevOf(h) = ring[k > 0 ? k - 1 : n - 1];
      B::HfLpOf(h) = lp;
      B::SetHfVx(h, static_cast<brVertex *>(at(kVert, walk.Vert()[k])));
    }
    B::LpHfOf(lp) = ring[0];
    B::OutLpOf(fc) = lp;
    if (f < nInput) {
      brSurface *sf = static_cast<brSurface *>(at(kSurf, f));
      B::SetSurface(fc, sf);
      G::LinkOf(sf) = fc;
      G::SetGmFlag(sf, 0x80u, 1);
    }
  }
  for (int e = 0; e < ne; e++) {
    brEdge *ed = static_cast<brEdge *>(at(kEdge, e));
    brHalf *lf = half(2 * e), *rt = half(2 * e + 1);
    B::LfHfOf(ed) = lf;
    B::RtHfOf(ed) = rt;
    B::HfEdOf(lf) = ed;
    B::HfEdOf(rt) = ed;
    brCurve *cv = static_cast<brCurve *>(at(kCurve, e));
    B::SetCurve(ed, cv);
    G::LinkOf(cv) = ed;
    G::SetGmFlag(cv, 0x80u, 1);
  }
  for (int v = 0; v < nv; v++) {
    brVertex *vx = static_cast<brVertex *>(at(kVert, v));
    B::VxHfOf(vx) = half(t.vHalf[v]);
    brPoint *pt = static_cast<brPoint *>(at(kPoint, v));
    pt->LinkPd();
    B::SetPoint(vx, pt);
    G::LinkOf(pt) = vx;
    G::SetGmFlag(pt, 0x80u, 1);
  }
  for (int i = 0; i < ns; i++) {
    brSfSet *set = static_cast<brSfSet *>(at(kSet, i));
    B::SetShlGm(shl(i), set);
    G::LinkOf(set) = shl(i);
  }
  // Outputs.
  auto point = [&](int v) { return static_cast<brPoint *>(at(kPoint, v)); };
  for (int k = 0; k < np; k++) {
    int u = pm.toV[k];
    outPoints[k] = u >= 0 && pm.Extra(u) == 0 ? point(u) : nullptr;
  }
  if (listing) {
    int pos = 0;
    for (int k = 0; k < np; k++) {
      int u = pm.toV[k];
      outCopies[k] = u < 0 ? 0 : 1 + pm.Extra(u);
      if (u < 0) continue;
      outList[pos++] = point(u);
      for (int x = 0; x < pm.Extra(u); x++) outList[pos++] = point(firstSplit[u] + x);
    }
    *copies = outCopies;
    *pointList = outList;
  }
  if (surfaces) {
    for (int j = 0; j < nInput; j++) outSurfaces[j] = static_cast<brSurface *>(at(kSurf, j));
    *surfaces = outSurfaces;
  }
  *points = outPoints;
  for (int i = 0; i < ns; i++) r[i] = static_cast<brSfSet *>(at(kSet, i));
  return r;
}

brArray<brSfSet *> Generate(brPolygon const &pg, int type, brArray<brPoint *> *points, int nm,
                            brArray<brSurface *> *surfaces, brArray<int> *copies,
                            brArray<brPoint *> *pointList, brModel *m) {
  if (!m || !points) throw brErrInvBasic(kSrc, 10);
  // A work table refused is reported by the module its stage belongs to: the tables and the
  // elements, the fans, loops, edges and pieces, or the split of a non-manifold mesh.
  char const *stage = kSrc;
  try {
    brGenPntMap pm;
    brGenFcTab ft;
    brGenTopo t;
    MapPoints(pg, pm, ft);
    int nInput = ft.Faces();
    if (nm) {
      stage = kSrcNM;
      brGenNM(ft, pm).Split();
    }
    stage = kSrcMain;
    Analyse(ft, t);
    stage = kSrc;
    DropInput(ft, pm, nInput);
    return Build(brGenSrc{pg, type, m}, ft, t, pm, nInput, points, surfaces, copies, pointList);
  } catch (GenFail const &) {
  } catch (std::bad_alloc const &) {
    throw brErrNoMemory(stage, 20);
  }
  points->Resize(0);
  points->Resize(pg.PntSize());
  for (int k = 0; k < pg.PntSize(); k++) (*points)[k] = nullptr;
  if (surfaces) surfaces->Resize(0);
  return brArray<brSfSet *>();
}

}  // namespace

brArray<brSfSet *> brBasic0::GenSfSetsA(brPolygon const &pg, int type, brArray<brPoint *> *points,
                                         int nm, brArray<brSurface *> *surfaces,
                                         brArray<int> *copies, brArray<brPoint *> *pointList,
                                         brModel *m) {
  return Generate(pg, type, points, nm, surfaces, copies, pointList, m);
}

brArray<brSfSet *> brBasic0::GenSfSetsB(brPolygon const &pg, int type, brArray<brPoint *> *points,
                                         int nm, brArray<brSurface *> *surfaces, brModel *m) {
  return Generate(pg, type, points, nm, surfaces, nullptr, nullptr, m);
}

brArray<brSfSet *> brBasic0::GenSfSets(brPolygon const &pg, int type, brArray<brPoint *> *points,
                                        int nm, brModel *m) {
  return Generate(pg, type, points, nm, nullptr, nullptr, nullptr, m);
}

// ---- the Euler entry: generation, then the corner attributes ------------------------------

brArray<brSfSet *> brEuler0::GenSfSets(brPolygon const &pg, int type, brArray<brPoint *> *points,
                                        brArray<brSurface *> *surfaces, int nm) {
  brArray<brSurface *> local;
  brArray<brSurface *> *sfs = surfaces ? surfaces : &local;
  sfs->Resize(0);
  brWorld *w = brCurWorld;
  brPtr<brAtData> pNrm = type == 0 && pg.NormSize() > 0 ? w->FindAttr("H@PntNrm") : nullptr;
  brPtr<brAtData> pCrd = pg.CrdSize() > 0 ? w->FindAttr("H@TxtCrd") : nullptr;
  brPtr<brAtData> pCol = pg.ColSize() > 0 ? w->FindAttr("H@PntCol") : nullptr;
  // Without corner attributes the surfaces are listed only for a caller that asks for them.
  if (!pNrm && !pCrd && !pCol) return Bas()->GenSfSetsB(pg, type, points, nm, surfaces, Cur());
  brArray<int> copies;
  brArray<brPoint *> list;
  brArray<brSfSet *> r = Bas()->GenSfSetsA(pg, type, points, nm, sfs, &copies, &list, Cur());
  if (r.Size() == 0) return r;
  int ni = pg.IdxSize();
  brArray<int> const &nIdx = pg.NormIdxSize() == ni ? const_cast<brPolygon &>(pg).GetNormIdx_() : const_cast<brPolygon &>(pg).GetIdx_();
  brArray<int> const &tIdx = pg.CrdIdxSize() == ni ? const_cast<brPolygon &>(pg).GetCrdIdx_() : const_cast<brPolygon &>(pg).GetIdx_();
  brArray<int> const &cIdx = pg.ColIdxSize() == ni ? const_cast<brPolygon &>(pg).GetColIdx_() : const_cast<brPolygon &>(pg).GetIdx_();
  std::vector<brPtr<brAtData>> cNrm(pNrm ? pg.NormSize() : 0), cCrd(pCrd ? pg.CrdSize() : 0),
      cCol(pCol ? pg.ColSize() : 0);
  double tol = brCurEps ? brCurEps->DistTol() : 1e-6;
  int face = 0;
  for (int i = 0; i < ni;) {
    if (pg.GetIdx(i) < 0) {
      i++;
      continue;
    }
    int j = i;
    while (j < ni && pg.GetIdx(j) >= 0) j++;
    int f = face++;
    if (j - i >= 3 && f < sfs->Size() && (*sfs)[f] && (*sfs)[f]->SfFc()) {
      brHalf *h = (*sfs)[f]->SfFc()->OutLp()->LpHf();
      for (int k = i; k < j; k++, h = h->NextHf()) {
        if (pNrm && k < nIdx.Size()) {
          int W = nIdx[k];
          if (W >= 0 && W < pg.NormSize()) {
            if (!cNrm[W]) {
              brVector n = pg.GetNorm(W);
              double l2 = n.X() * n.X() + n.Y() * n.Y() + n.Z() * n.Z();
              if (l2 <= tol * tol)
                n = brVector(0, 0, 0);
              else
                n = n / std::sqrt(l2);
              if (!n.IsZero(0.0)) {
                cNrm[W] = pNrm->Copy();
                cNrm[W]->SetData(&n, 1);
              }
            }
            if (cNrm[W]) h->SetAttr(cNrm[W], 0);
          }
        }
        if (pCrd && k < tIdx.Size()) {
          int W = tIdx[k];
          if (W >= 0 && W < pg.CrdSize()) {
            if (!cCrd[W]) {
              cCrd[W] = pCrd->Copy();
              cCrd[W]->SetData(&pg.GetCrd(W), 1);
            }
            h->SetAttr(cCrd[W], 0);
          }
        }
        if (pCol && k < cIdx.Size()) {
          int W = cIdx[k];
          if (W >= 0 && W < pg.ColSize()) {
            brVector const &c = pg.GetCol(W);
            if (!cCol[W] && !(c.X() == 0.0 && c.Y() == 0.0 && c.Z() == 0.0)) {
              cCol[W] = pCol->Copy();
              cCol[W]->SetData(&c, 1);
            }
            if (cCol[W]) h->SetAttr(cCol[W], 0);
          }
        }
      }
    }
    i = j;
  }
  return r;
}
