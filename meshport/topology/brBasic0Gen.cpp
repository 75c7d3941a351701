// Shells with surface sets from an indexed polygon set, built in one pass: the index list is
// analysed on plain tables (vertex fans, boundary loops closed by hole faces, edges, connected
// pieces, and for non-manifold input the pairing of half-edges and the split of vertices into
// fans), and only when every check has passed are the elements made, numbered and linked.
// A mesh that cannot be built gives an empty result and leaves the model as it was; every index
// is checked against its count.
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

using B = brTpBuild;
using G = brGmBuild;

// A failed generation: the caller leaves the model untouched.
struct GenFail {};

[[noreturn]] void Fail() { throw GenFail(); }

// The face table: faces as runs of corners, each corner a vertex, with the opposite half-edge
// (face, corner) where the non-manifold pairing found one.
struct FcTab {
  int nv = 0;
  std::vector<int> first, count;  // per face
  std::vector<int> vert;          // per corner
  std::vector<int> mate;          // per corner: opposite corner (global), -1 none; empty: manifold
  int Next(int c, int f) const { return c + 1 < first[f] + count[f] ? c + 1 : first[f]; }
  int Prev(int c, int f) const { return c > first[f] ? c - 1 : first[f] + count[f] - 1; }
};

struct PntMap {
  std::vector<int> toV;    // per input point: vertex or -1
  std::vector<int> used;   // per vertex (before splits): input point
  std::vector<int> extra;  // per vertex: split copies
};

// Step 1 and 2: used points and the face table.
void MapPoints(brPolygon const &pg, PntMap &pm, FcTab &ft) {
  int np = pg.PntSize(), ni = pg.IdxSize();
  pm.toV.assign(np, -1);
  for (int i = 0; i < ni; i++) {
    int k = pg.GetIdx(i);
    if (k < 0) continue;
    if (k >= np) Fail();
    pm.toV[k] = 0;
  }
  for (int k = 0; k < np; k++)
    if (pm.toV[k] == 0) {
      pm.toV[k] = static_cast<int>(pm.used.size());
      pm.used.push_back(k);
    }
  if (pm.used.empty()) Fail();
  pm.extra.assign(pm.used.size(), 0);
  ft.nv = static_cast<int>(pm.used.size());
  for (int i = 0; i < ni;) {
    if (pg.GetIdx(i) < 0) {
      i++;
      continue;
    }
    int j = i;
    while (j < ni && pg.GetIdx(j) >= 0) j++;
    ft.first.push_back(static_cast<int>(ft.vert.size()));
    ft.count.push_back(j - i);
    for (int k = i; k < j; k++) ft.vert.push_back(pm.toV[pg.GetIdx(k)]);
    i = j;
  }
}

// Non-manifold preparation: pairs the half-edges of every undirected edge and cuts each vertex
// into one vertex per fan of faces joined by paired edges.
void SplitNonManifold(FcTab &ft, PntMap &pm) {
  int nv = ft.nv, nc = static_cast<int>(ft.vert.size()), nf = static_cast<int>(ft.first.size());
  std::vector<int> faceOf(nc);
  for (int f = 0; f < nf; f++)
    for (int c = ft.first[f]; c < ft.first[f] + ft.count[f]; c++) faceOf[c] = f;
  // Wedges grouped by vertex, in face and corner order.
  std::vector<int> wStart(nv + 1, 0);
  for (int c = 0; c < nc; c++) wStart[ft.vert[c] + 1]++;
  for (int v = 0; v < nv; v++) {
    if (wStart[v + 1] == 0) Fail();
    wStart[v + 1] += wStart[v];
  }
  std::vector<int> wCorner(nc), fill(wStart.begin(), wStart.end() - 1);
  for (int c = 0; c < nc; c++) wCorner[fill[ft.vert[c]]++] = c;
  auto outV = [&](int c) { return ft.vert[ft.Next(c, faceOf[c])]; };
  auto inC = [&](int c) { return ft.Prev(c, faceOf[c]); };
  for (int c = 0; c < nc; c++)
    if (outV(c) == ft.vert[inC(c)]) Fail();
  ft.mate.assign(nc, -1);
  // Pairing, one pass per undirected edge v-w (w > v) from its first occurrence on: the k-th
  // half-edge w->v is paired with the k-th half-edge v->w.
  for (int v = 0; v < nv; v++) {
    std::vector<int> seen;
    for (int i = wStart[v]; i < wStart[v + 1]; i++) {
      int c = wCorner[i];
      int cand[2] = {outV(c), ft.vert[inC(c)]};
      for (int s = 0; s < 2; s++) {
        int w = cand[s];
        if (w <= v || std::find(seen.begin(), seen.end(), w) != seen.end()) continue;
        seen.push_back(w);
        std::vector<int> inc, out;  // half-edges named by the corner they start at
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
  std::vector<int> fan(nc, -1), newBase(nv, -1);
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
      pm.extra[v] = fans - 1;
    }
  }
  for (int c = 0; c < nc; c++)
    if (fan[c] > 0) ft.vert[c] = newBase[ft.vert[c]] + fan[c] - 1;
  ft.nv = count;
}

// The analysed topology: spokes per vertex, edges with their two sides, pieces.
struct Topo {
  std::vector<int> sFirst, sCount, sTo, sFace;  // spokes per vertex (sFace: mated only)
  std::vector<char> boundary;
  std::vector<int> sEdge, sSide, sCorner;       // per spoke
  std::vector<int> cSpoke;                       // per corner (input and hole faces)
  int nEdge = 0;
  std::vector<int> eSpoke[2];                    // per edge: spoke of each side
  std::vector<int> shellOfV;
  int nShell = 0;
};

void Analyse(FcTab &ft, Topo &t) {
  int nv = ft.nv, nc = static_cast<int>(ft.vert.size()), nf = static_cast<int>(ft.first.size());
  bool mated = !ft.mate.empty();
  if (nv < 3) Fail();
  std::vector<int> faceOf(nc);
  for (int f = 0; f < nf; f++)
    for (int c = ft.first[f]; c < ft.first[f] + ft.count[f]; c++) faceOf[c] = f;
  std::vector<int> wStart(nv + 1, 0);
  for (int c = 0; c < nc; c++) wStart[ft.vert[c] + 1]++;
  for (int v = 0; v < nv; v++) wStart[v + 1] += wStart[v];
  std::vector<int> wCorner(nc), fill(wStart.begin(), wStart.end() - 1);
  for (int c = 0; c < nc; c++) wCorner[fill[ft.vert[c]]++] = c;
  auto outV = [&](int c) { return ft.vert[ft.Next(c, faceOf[c])]; };
  auto inV = [&](int c) { return ft.vert[ft.Prev(c, faceOf[c])]; };
  t.sFirst.assign(nv, 0);
  t.sCount.assign(nv, 0);
  t.boundary.assign(nv, 0);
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
    t.sFirst[v] = static_cast<int>(t.sTo.size());
    t.sTo.push_back(outV(wCorner[b + chain[0]]));
    t.sFace.push_back(faceOf[wCorner[b + chain[0]]]);
    for (size_t k = 0; k < chain.size(); k++) {
      int c = wCorner[b + chain[k]];
      t.sTo.push_back(inV(c));
      int face = -1;
      if (k + 1 < chain.size()) {
        face = faceOf[wCorner[b + chain[k + 1]]];
      } else if (mated) {
        int mt = ft.mate[ft.Prev(c, faceOf[c])];
        face = mt >= 0 ? faceOf[mt] : -1;
      }
      t.sFace.push_back(face);
    }
    int cnt = static_cast<int>(chain.size()) + 1;
    bool closed = t.sTo[t.sFirst[v]] == t.sTo[t.sFirst[v] + cnt - 1];
    if (closed) {
      t.sTo.pop_back();
      t.sFace.pop_back();
      cnt--;
    } else {
      t.boundary[v] = 1;
    }
    t.sCount[v] = cnt;
  }
  // Step 4: hole faces, one per boundary loop.
  int nb = 0;
  for (int v = 0; v < nv; v++) nb += t.boundary[v];
  std::vector<char> visited(nv, 0);
  for (int v = 0; v < nv; v++) {
    if (!t.boundary[v] || visited[v]) continue;
    std::vector<int> loop;
    int x = v;
    for (int steps = 0;; steps++) {
      if (steps > nb) Fail();
      loop.push_back(x);
      visited[x] = 1;
      int y = t.sTo[t.sFirst[x] + t.sCount[x] - 1];
      if (y == v) break;
      if (!t.boundary[y] || visited[y]) Fail();
      x = y;
    }
    ft.first.push_back(static_cast<int>(ft.vert.size()));
    ft.count.push_back(static_cast<int>(loop.size()));
    for (int y : loop) {
      ft.vert.push_back(y);
      if (mated) ft.mate.push_back(-1);
    }
  }
  // Step 5: the spoke of every corner; every spoke serves exactly one corner.
  int nfAll = static_cast<int>(ft.first.size());
  int ncAll = static_cast<int>(ft.vert.size());
  int ns = static_cast<int>(t.sTo.size());
  t.cSpoke.assign(ncAll, -1);
  t.sCorner.assign(ns, -1);
  for (int f = 0; f < nfAll; f++)
    for (int c = ft.first[f]; c < ft.first[f] + ft.count[f]; c++) {
      int v = ft.vert[c], w = ft.vert[ft.Next(c, f)];
      int hit = -1;
      for (int s = t.sFirst[v]; s < t.sFirst[v] + t.sCount[v]; s++)
        if (t.sTo[s] == w && t.sCorner[s] < 0 && (!mated || t.sFace[s] == f || t.sFace[s] < 0)) {
          hit = s;
          break;
        }
      if (hit < 0) Fail();
      t.cSpoke[c] = hit;
      t.sCorner[hit] = c;
    }
  for (int s = 0; s < ns; s++)
    if (t.sCorner[s] < 0) Fail();
  // Step 6: edges, side 0 at the lower vertex.
  std::vector<int> vOf(ns);
  for (int v = 0; v < nv; v++)
    for (int s = t.sFirst[v]; s < t.sFirst[v] + t.sCount[v]; s++) vOf[s] = v;
  int ne = ns / 2;
  t.sEdge.assign(ns, -1);
  t.sSide.assign(ns, -1);
  t.eSpoke[0].assign(ne, -1);
  t.eSpoke[1].assign(ne, -1);
  for (int v = 0; v < nv; v++)
    for (int s = t.sFirst[v]; s < t.sFirst[v] + t.sCount[v]; s++) {
      if (t.sEdge[s] >= 0) continue;
      if (t.nEdge >= ne) Fail();
      int e = t.nEdge++;
      int w = t.sTo[s];
      // The reverse is the half-edge of the next corner's face that comes back, known from
      // the corner table: the opposite spoke starts at w and leads to v.
      int back = -1;
      for (int r = t.sFirst[w]; r < t.sFirst[w] + t.sCount[w]; r++)
        if (t.sTo[r] == v && t.sEdge[r] < 0) {
          back = r;
          break;
        }
      if (back < 0 || back == s) Fail();
      t.sEdge[s] = e;
      t.sSide[s] = 0;
      t.sEdge[back] = e;
      t.sSide[back] = 1;
      t.eSpoke[0][e] = s;
      t.eSpoke[1][e] = back;
    }
  if (t.nEdge * 2 != ns) Fail();
  // Step 7: pieces, numbered by their lowest vertex.
  std::vector<int> root(nv);
  std::iota(root.begin(), root.end(), 0);
  auto find = [&](int x) {
    while (root[x] != x) x = root[x] = root[root[x]];
    return x;
  };
  for (int e = 0; e < t.nEdge; e++) {
    int a = find(vOf[t.eSpoke[0][e]]), b = find(vOf[t.eSpoke[1][e]]);
    if (a != b) root[std::max(a, b)] = std::min(a, b);
  }
  t.shellOfV.assign(nv, -1);
  std::vector<int> num(nv, -1);
  for (int v = 0; v < nv; v++) {
    int r = find(v);
    if (num[r] < 0) num[r] = t.nShell++;
    t.shellOfV[v] = num[r];
  }
}

// Steps 9 to 11: the elements, their numbers and links, and the outputs.
brArray<brSfSet *> Build(FcTab const &ft, Topo const &t, PntMap const &pm, brPolygon const &pg,
                         int type, int nInput, brArray<brPoint *> *points,
                         brArray<brSurface *> *surfaces, brArray<int> *copies,
                         brArray<brPoint *> *pointList, brModel *m) {
  int nv = ft.nv, nf = static_cast<int>(ft.first.size()), ne = t.nEdge, ns = t.nShell;
  std::vector<brShell *> shl(ns, nullptr);
  std::vector<brSfSet *> set(ns, nullptr);
  std::vector<brFace *> fc(nf, nullptr);
  std::vector<brLoop *> lp(nf, nullptr);
  std::vector<brEdge *> ed(ne, nullptr);
  std::vector<brHalf *> hf(2 * ne, nullptr);
  std::vector<brVertex *> vx(nv, nullptr);
  std::vector<brSurface *> sf(nInput, nullptr);
  std::vector<brCurve *> cv(ne, nullptr);
  std::vector<brPtData *> pd(nv, nullptr);
  std::vector<brPoint *> pt(nv, nullptr);
  // The input point of every generator vertex (split copies take their point's position).
  std::vector<int> srcOf(nv, -1);
  for (size_t u = 0; u < pm.used.size(); u++) srcOf[u] = pm.used[u];
  for (size_t u = 0, next = pm.used.size(); u < pm.used.size(); u++)
    for (int k = 0; k < pm.extra[u]; k++) srcOf[next++] = pm.used[u];
  std::vector<int> faceShell(nf);
  for (int f = 0; f < nf; f++) faceShell[f] = t.shellOfV[ft.vert[ft.first[f]]];
  std::vector<int> edgeShell(ne);
  for (int e = 0; e < ne; e++) {
    int c = t.sCorner[t.eSpoke[0][e]];
    int f = static_cast<int>(std::upper_bound(ft.first.begin(), ft.first.end(), c) - ft.first.begin()) - 1;
    edgeShell[e] = faceShell[f];
  }
  brElHash *hash = m->ElHash();
  static constexpr brElType kKinds[] = {EL_SHELL, EL_SFSET, EL_FACE, EL_LOOP, EL_EDGE, EL_HALF,
                                        EL_VERTEX, EL_SURFACE, EL_CURVE, EL_PTDATA, EL_POINT};
  int saved[11];
  for (int k = 0; k < 11; k++) saved[k] = B::MaxIDOf(m, kKinds[k]);
  // The typed arrays above are the record of what was made: an element is numbered and entered
  // right after its construction, so a rollback finds every entered element there.
  auto num = [&](brElem *e, brElType k) {
    B::SetID(e, ++B::MaxIDOf(m, k));
    hash->InsertRaw(e);
  };
  try {
    hash->Rehash(0, nullptr, nullptr, 3 * nv + 2 * nf + 4 * ne + 2 * ns + nInput);
    for (int i = 0; i < ns; i++) num(shl[i] = new brShell(m), EL_SHELL);
    for (int i = 0; i < ns; i++) {
      set[i] = G::NewSfSetRaw();
      G::SetGmFlag(set[i], 0x80u | (static_cast<unsigned>(type) & 7u), 1);
      num(set[i], EL_SFSET);
    }
    for (int f = 0; f < nf; f++) num(fc[f] = new brFace(shl[faceShell[f]]), EL_FACE);
    for (int f = 0; f < nf; f++) num(lp[f] = new brLoop(fc[f]), EL_LOOP);
    for (int e = 0; e < ne; e++) num(ed[e] = new brEdge(shl[edgeShell[e]]), EL_EDGE);
    for (int h = 0; h < 2 * ne; h++) num(hf[h] = B::NewHalfRaw(), EL_HALF);
    for (int v = 0; v < nv; v++) num(vx[v] = new brVertex(shl[t.shellOfV[v]]), EL_VERTEX);
    for (int j = 0; j < nInput; j++) {
      sf[j] = new brSurface;
      G::SetGmFlag(sf[j], 1u, 1);
      num(sf[j], EL_SURFACE);
    }
    for (int e = 0; e < ne; e++) {
      cv[e] = new brCurve;
      G::SetGmFlag(cv[e], 1u, 1);
      num(cv[e], EL_CURVE);
    }
    for (int v = 0; v < nv; v++) {
      brVector const &p = pg.GetPnt(srcOf[v]);
      num(pd[v] = new brPtData(p.X(), p.Y(), p.Z()), EL_PTDATA);
    }
    for (int v = 0; v < nv; v++) num(pt[v] = new brPoint(pd[v], 0.0), EL_POINT);
  } catch (...) {
    // Half-built: everything made goes again and the counters return.
    auto unnumber = [&](auto const &list) {
      for (auto *e : list)
        if (e && e->ElID() > 0) {
          hash->Remove(e);
          B::SetID(e, 0);
        }
    };
    unnumber(pt);
    unnumber(pd);
    unnumber(cv);
    unnumber(sf);
    unnumber(vx);
    unnumber(hf);
    unnumber(ed);
    unnumber(lp);
    unnumber(fc);
    unnumber(set);
    unnumber(shl);
    // A point releases its datum; a datum without its point goes by itself.
    for (int v = 0; v < nv; v++) {
      if (pt[v])
        delete pt[v];
      else
        delete pd[v];
    }
    for (brCurve *c : cv) delete c;
    for (brSurface *s : sf) delete s;
    for (brVertex *v : vx) delete v;
    for (brHalf *h : hf) delete h;
    for (brEdge *e : ed) delete e;
    for (brLoop *l : lp) delete l;
    for (brFace *f : fc) delete f;
    for (brSfSet *s : set) delete s;
    for (brShell *s : shl) delete s;
    for (int k = 0; k < 11; k++) B::MaxIDOf(m, kKinds[k]) = saved[k];
    throw;
  }
  // Links.
  auto half = [&](int spoke) { return hf[2 * t.sEdge[spoke] + t.sSide[spoke]]; };
  for (int f = 0; f < nf; f++) {
    int c0 = ft.first[f], n = ft.count[f];
    for (int k = 0; k < n; k++) {
      int c = c0 + k;
      brHalf *h = half(t.cSpoke[c]);
      B::NextOf(h) = half(t.cSpoke[c0 + (k + 1) % n]);
      B::PrevOf(h) = half(t.cSpoke[c0 + (k + n - 1) % n]);
      B::HfLpOf(h) = lp[f];
    }
    B::LpHfOf(lp[f]) = half(t.cSpoke[c0]);
    B::OutLpOf(fc[f]) = lp[f];
  }
  for (int e = 0; e < ne; e++) {
    B::LfHfOf(ed[e]) = hf[2 * e];
    B::RtHfOf(ed[e]) = hf[2 * e + 1];
    B::HfEdOf(hf[2 * e]) = ed[e];
    B::HfEdOf(hf[2 * e + 1]) = ed[e];
  }
  for (int v = 0; v < nv; v++) {
    for (int s = t.sFirst[v]; s < t.sFirst[v] + t.sCount[v]; s++) B::SetHfVx(half(s), vx[v]);
    B::VxHfOf(vx[v]) = half(t.sFirst[v]);
  }
  for (int i = 0; i < ns; i++) {
    B::SetShlGm(shl[i], set[i]);
    G::LinkOf(set[i]) = shl[i];
  }
  for (int j = 0; j < nInput; j++) {
    B::SetSurface(fc[j], sf[j]);
    G::LinkOf(sf[j]) = fc[j];
    G::SetGmFlag(sf[j], 0x80u, 1);
  }
  for (int e = 0; e < ne; e++) {
    B::SetCurve(ed[e], cv[e]);
    G::LinkOf(cv[e]) = ed[e];
    G::SetGmFlag(cv[e], 0x80u, 1);
  }
  for (int v = 0; v < nv; v++) {
    pt[v]->LinkPd();
    B::SetPoint(vx[v], pt[v]);
    G::LinkOf(pt[v]) = vx[v];
    G::SetGmFlag(pt[v], 0x80u, 1);
  }
  // Outputs.
  int np = pg.PntSize();
  points->Resize(np);
  for (int k = 0; k < np; k++) {
    int u = pm.toV[k];
    (*points)[k] = u >= 0 && pm.extra[u] == 0 ? pt[u] : nullptr;
  }
  if (copies && pointList) {
    copies->Resize(np);
    std::vector<int> firstSplit(pm.used.size(), 0);
    for (size_t u = 0, next = pm.used.size(); u < pm.used.size(); u++) {
      firstSplit[u] = static_cast<int>(next);
      next += pm.extra[u];
    }
    // Sized once: a brArray grown one by one is copied again every 65536 entries.
    int listed = 0;
    for (int k = 0; k < np; k++) {
      int u = pm.toV[k];
      (*copies)[k] = u < 0 ? 0 : 1 + pm.extra[u];
      if (u >= 0) listed += 1 + pm.extra[u];
    }
    pointList->Resize(0);
    pointList->Resize(listed);
    int at = 0;
    for (int k = 0; k < np; k++) {
      int u = pm.toV[k];
      if (u < 0) continue;
      (*pointList)[at++] = pt[u];
      for (int x = 0; x < pm.extra[u]; x++) (*pointList)[at++] = pt[firstSplit[u] + x];
    }
  }
  if (surfaces) {
    surfaces->Resize(nInput);
    for (int j = 0; j < nInput; j++) (*surfaces)[j] = sf[j];
  }
  brArray<brSfSet *> r(ns);
  for (int i = 0; i < ns; i++) r[i] = set[i];
  return r;
}

brArray<brSfSet *> Generate(brPolygon const &pg, int type, brArray<brPoint *> *points, int nm,
                            brArray<brSurface *> *surfaces, brArray<int> *copies,
                            brArray<brPoint *> *pointList, brModel *m) {
  if (!m || !points) throw brErrInvBasic(kSrc, 10);
  try {
    PntMap pm;
    FcTab ft;
    Topo t;
    MapPoints(pg, pm, ft);
    int nInput = static_cast<int>(ft.first.size());
    if (nm) SplitNonManifold(ft, pm);
    Analyse(ft, t);
    return Build(ft, t, pm, pg, type, nInput, points, surfaces, copies, pointList, m);
  } catch (GenFail const &) {
  } catch (std::bad_alloc const &) {
    throw brErrNoMemory(kSrc, 20);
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
  if (!pNrm && !pCrd && !pCol) return Bas()->GenSfSetsB(pg, type, points, nm, sfs, Cur());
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
