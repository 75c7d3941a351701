// Wire shells with curve sequences from points and index lists. The whole build is first played
// on plain tables (vertices, edges, half-edge rings, the merging of shells that a polyline joins,
// the rings of the model's shells), then every element is allocated, and only then numbered and
// linked: an index outside the points or a failed allocation leaves the model as it was.
#include <new>
#include <vector>

#include "brBasic0.h"
#include "brEuler0.h"
#include "brPolyln.h"

using namespace brOps;

namespace {

constexpr char kSrc[] = "brBasic0CvSeq";

using B = brTpBuild;
using G = brGmBuild;

// A circular list over table indices: a new member goes right behind the anchor and becomes it,
// as the element constructors do.
struct Ring {
  std::vector<int> nx, pv;
  int Add(int e, int top) {
    if (top < 0) {
      nx[e] = pv[e] = e;
    } else {
      nx[e] = nx[top];
      pv[e] = top;
      pv[nx[top]] = e;
      nx[top] = e;
    }
    return e;
  }
  // The ring anchored at `in` goes in front of the anchor `at`; the result's anchor is `in`.
  int Splice(int in, int at) {
    if (in < 0) return at;
    if (at < 0) return in;
    int inLast = pv[in], before = pv[at];
    nx[before] = in;
    pv[in] = before;
    nx[inLast] = at;
    pv[at] = inLast;
    return in;
  }
};

struct Plan {
  // Shells in the order they were started; merged ones point at the shell they went into.
  std::vector<int> shlInto, shlEd, shlVx;
  // The model's shell ring: node `sentinel` stands for the shells the model had before.
  Ring mdl;
  int sentinel = -1, mdlTop = -1;
  // Vertices: input point, first shell, ring links, half-edge.
  std::vector<int> vxPnt, vxShl, vxHf;
  Ring vx;
  // Edges: first shell, ring links; half-edges 2e (from V) and 2e+1 (from W).
  std::vector<int> edShl;
  Ring ed;
  Ring hf;
  std::vector<int> hfLp;
  // Faces in making order: shell, and the half-edge that their loop names.
  std::vector<int> fcShl, fcHf;
  std::vector<int> toV;  // per input point

  std::vector<int> hfVx;  // start vertex of each half-edge

  // The shell that a started shell went into, halving the path on the way.
  int Shell(int s) {
    while (shlInto[s] != s) {
      shlInto[s] = shlInto[shlInto[s]];
      s = shlInto[s];
    }
    return s;
  }
};

int NewShell(Plan &p) {
  int s = static_cast<int>(p.shlInto.size());
  p.shlInto.push_back(s);
  p.shlEd.push_back(-1);
  p.shlVx.push_back(-1);
  // The model ring is sized up front (shells plus the sentinel); see Simulate.
  p.mdlTop = p.mdl.Add(s, p.mdlTop);
  return s;
}

int NewVertex(Plan &p, int s, int k) {
  int v = static_cast<int>(p.vxPnt.size());
  p.vxPnt.push_back(k);
  p.vxShl.push_back(s);
  p.vxHf.push_back(-1);
  p.vx.nx.push_back(-1);
  p.vx.pv.push_back(-1);
  p.shlVx[s] = p.vx.Add(v, p.shlVx[s]);
  p.toV[k] = v;
  return v;
}

// Chains a new half-edge pair around an end vertex: `out` leaves the vertex, `in` arrives.
void ChainAt(Plan &p, int v, int out, int in) {
  int h = p.vxHf[v];
  if (h < 0) {
    p.vxHf[v] = out;
    p.hf.nx[in] = out;
    p.hf.pv[out] = in;
  } else {
    int before = p.hf.pv[h];
    p.hf.nx[before] = out;
    p.hf.pv[out] = before;
    p.hf.nx[in] = h;
    p.hf.pv[h] = in;
  }
}

void NewEdge(Plan &p, int s, int V, int W) {
  int e = static_cast<int>(p.edShl.size());
  p.edShl.push_back(s);
  p.ed.nx.push_back(-1);
  p.ed.pv.push_back(-1);
  p.shlEd[s] = p.ed.Add(e, p.shlEd[s]);
  for (int i = 0; i < 2; i++) {
    p.hf.nx.push_back(-1);
    p.hf.pv.push_back(-1);
  }
  int h0 = 2 * e, h1 = 2 * e + 1;
  p.hfVx.push_back(V);
  p.hfVx.push_back(W);
  ChainAt(p, V, h0, h1);
  ChainAt(p, W, h1, h0);
}

// W's shell (no faces yet) goes into V's shell: its rings are spliced in and it is deleted,
// which moves the model's anchor to the shell before it.
void Merge(Plan &p, int into, int from) {
  p.shlEd[into] = p.ed.Splice(p.shlEd[from], p.shlEd[into]);
  p.shlVx[into] = p.vx.Splice(p.shlVx[from], p.shlVx[into]);
  p.shlEd[from] = p.shlVx[from] = -1;
  p.shlInto[from] = into;
  int nx = p.mdl.nx[from], pv = p.mdl.pv[from];
  if (nx == from) {
    p.mdlTop = -1;
  } else {
    p.mdl.nx[pv] = nx;
    p.mdl.pv[nx] = pv;
    p.mdlTop = pv;
  }
}

// Plays the build on the tables; false when an index names no point.
bool Simulate(Plan &p, brPolyln const &lines, bool hadShells) {
  int np = lines.PntSize(), ni = lines.IdxSize();
  for (int i = 0; i < ni; i++)
    if (lines.GetIdx(i) >= np) return false;
  p.toV.assign(np > 0 ? np : 0, -1);
  // Every segment may start one shell at most.
  size_t shells = static_cast<size_t>(ni > 0 ? ni : 0) + 1;
  p.mdl.nx.assign(shells + 1, -1);
  p.mdl.pv.assign(shells + 1, -1);
  if (hadShells) {
    p.sentinel = static_cast<int>(shells);
    p.mdlTop = p.mdl.Add(p.sentinel, -1);
  }
  for (int i = 0; i + 1 < ni; i++) {
    int f = lines.GetIdx(i), g = lines.GetIdx(i + 1);
    // A repeated point makes nothing: a vertex of its own would have no half-edge.
    if (f < 0 || g < 0 || f == g) continue;
    int V = p.toV[f], W = p.toV[g];
    if (V < 0) {
      int s = W >= 0 ? p.Shell(p.vxShl[W]) : NewShell(p);
      V = NewVertex(p, s, f);
    }
    int sv = p.Shell(p.vxShl[V]);
    if (W >= 0) {
      int sw = p.Shell(p.vxShl[W]);
      if (sw != sv) Merge(p, sv, sw);
    } else {
      W = NewVertex(p, sv, g);
    }
    if (W != V) NewEdge(p, sv, V, W);
  }
  // Faces: one per ring of half-edges, shell by shell, edge by edge from the anchor.
  p.hfLp.assign(p.hf.nx.size(), -1);
  for (size_t s = 0; s < p.shlInto.size(); s++) {
    if (p.shlInto[s] != static_cast<int>(s) || p.shlEd[s] < 0) continue;
    int e0 = p.shlEd[s], e = e0;
    do {
      for (int h : {2 * e, 2 * e + 1}) {
        if (p.hfLp[h] >= 0) continue;
        int f = static_cast<int>(p.fcShl.size());
        p.fcShl.push_back(static_cast<int>(s));
        p.fcHf.push_back(h);
        int x = h;
        do {
          p.hfLp[x] = f;
          x = p.hf.nx[x];
        } while (x != h);
      }
      e = p.ed.nx[e];
    } while (e != e0);
  }
  return true;
}

// What the build allocates, in table order; released as a whole when an allocation fails.
struct Made {
  std::vector<brShell *> shl;  // per started shell; null for merged ones
  std::vector<brCvSeq *> cs;
  std::vector<brVertex *> vx;
  std::vector<brPtData *> pd;
  std::vector<brPoint *> pt;
  std::vector<brEdge *> ed;
  std::vector<brCurve *> cv;
  std::vector<brHalf *> hf;
  std::vector<brFace *> fc;
  std::vector<brLoop *> lp;

  void Release() {
    for (size_t v = 0; v < pt.size(); v++) {
      if (pt[v])
        delete pt[v];  // takes its datum along
      else
        delete pd[v];
    }
    for (brCurve *c : cv) delete c;
    for (brHalf *h : hf) delete h;
    for (brVertex *v : vx) delete v;
    for (brEdge *e : ed) delete e;
    for (brLoop *l : lp) delete l;
    for (brFace *f : fc) delete f;
    for (brCvSeq *c : cs) delete c;
    // Last made first: each is the model's anchor when it goes, so the ring comes back whole.
    for (auto it = shl.rbegin(); it != shl.rend(); ++it) delete *it;
  }
};

brArray<brCvSeq *> Build(Plan &p, brPolyln const &lines, int type,
                         brArray<brPoint *> *points, brModel *m) {
  size_t ns = p.shlInto.size(), nv = p.vxPnt.size(), ne = p.edShl.size(), nf = p.fcShl.size();
  Made mk;
  mk.shl.assign(ns, nullptr);
  mk.cs.assign(ns, nullptr);
  mk.vx.assign(nv, nullptr);
  mk.pd.assign(nv, nullptr);
  mk.pt.assign(nv, nullptr);
  mk.ed.assign(ne, nullptr);
  mk.cv.assign(ne, nullptr);
  mk.hf.assign(2 * ne, nullptr);
  mk.fc.assign(nf, nullptr);
  mk.lp.assign(nf, nullptr);
  brShell *oldTop = m->TopShl();
  brShell *oldNext = oldTop ? B::NextOf(oldTop) : nullptr;
  try {
    brElHash *hash = m->ElHash();
    size_t live = 0;
    for (size_t s = 0; s < ns; s++) live += p.shlInto[s] == static_cast<int>(s) ? 2 : 0;
    hash->Rehash(0, nullptr, nullptr, static_cast<int>(live + 3 * nv + 4 * ne + 2 * nf));
    for (size_t s = 0; s < ns; s++) {
      if (p.shlInto[s] != static_cast<int>(s)) continue;
      mk.shl[s] = new brShell(m);
      mk.cs[s] = G::NewCvSeqRaw();
    }
    for (size_t v = 0; v < nv; v++) {
      mk.vx[v] = new brVertex(nullptr);
      brVector const &q = lines.GetPnt(p.vxPnt[v]);
      mk.pd[v] = new brPtData(q.X(), q.Y(), q.Z());
      mk.pt[v] = new brPoint(mk.pd[v], m->MdlTol());
    }
    for (size_t e = 0; e < ne; e++) {
      mk.ed[e] = new brEdge(nullptr);
      mk.cv[e] = new brCurve;
      mk.hf[2 * e] = B::NewHalfRaw();
      mk.hf[2 * e + 1] = B::NewHalfRaw();
    }
    for (size_t f = 0; f < nf; f++) {
      mk.fc[f] = new brFace(mk.shl[p.fcShl[f]]);
      mk.lp[f] = new brLoop(mk.fc[f]);
    }
  } catch (...) {
    mk.Release();
    throw;
  }
  // Numbers, kind by kind in making order; a merged shell and its sequence used theirs too.
  brElHash *hash = m->ElHash();
  auto num = [&](brElem *e, brElType k) {
    int &max = B::MaxIDOf(m, k);
    ++max;
    if (!e) return;
    B::SetID(e, max);
    hash->InsertRaw(e);
  };
  for (size_t s = 0; s < ns; s++) {
    num(mk.shl[s], EL_SHELL);
    num(mk.cs[s], EL_CVSEQ);
  }
  for (size_t v = 0; v < nv; v++) {
    num(mk.vx[v], EL_VERTEX);
    num(mk.pt[v], EL_POINT);
    num(mk.pd[v], EL_PTDATA);
  }
  for (size_t e = 0; e < ne; e++) {
    num(mk.ed[e], EL_EDGE);
    num(mk.cv[e], EL_CURVE);
    num(mk.hf[2 * e], EL_HALF);
    num(mk.hf[2 * e + 1], EL_HALF);
  }
  for (size_t f = 0; f < nf; f++) {
    num(mk.fc[f], EL_FACE);
    num(mk.lp[f], EL_LOOP);
  }
  // The model's shell ring as the plan left it.
  auto realShl = [&](int k, bool next) -> brShell * {
    if (k == p.sentinel) return next ? oldNext : oldTop;
    return mk.shl[k];
  };
  if (p.mdlTop >= 0) {
    int k = p.mdlTop;
    do {
      if (k == p.sentinel) {
        B::NextOf(oldTop) = realShl(p.mdl.nx[k], true);
        B::PrevOf(oldNext) = realShl(p.mdl.pv[k], false);
      } else {
        B::NextOf(mk.shl[k]) = realShl(p.mdl.nx[k], true);
        B::PrevOf(mk.shl[k]) = realShl(p.mdl.pv[k], false);
      }
      k = p.mdl.nx[k];
    } while (k != p.mdlTop);
    B::TopShlOf(m) = realShl(p.mdlTop, false);
  }
  unsigned csType = 0x80u | (static_cast<unsigned>(type) & 7u);
  for (size_t s = 0; s < ns; s++) {
    brShell *sh = mk.shl[s];
    if (!sh) continue;
    G::SetGmFlag(mk.cs[s], csType, 1);
    B::SetShlGm(sh, mk.cs[s]);
    G::LinkOf(mk.cs[s]) = sh;
    B::TopEdOf(sh) = p.shlEd[s] >= 0 ? mk.ed[p.shlEd[s]] : nullptr;
    B::TopVxOf(sh) = p.shlVx[s] >= 0 ? mk.vx[p.shlVx[s]] : nullptr;
  }
  for (size_t v = 0; v < nv; v++) {
    brVertex *x = mk.vx[v];
    B::ShlOf(x) = mk.shl[p.Shell(p.vxShl[v])];
    B::NextOf(x) = mk.vx[p.vx.nx[v]];
    B::PrevOf(x) = mk.vx[p.vx.pv[v]];
    B::VxHfOf(x) = mk.hf[p.vxHf[v]];
    brPoint *pt = mk.pt[v];
    pt->LinkPd();
    B::SetPoint(x, pt);
    G::LinkOf(pt) = x;
    G::SetGmFlag(pt, 0x80u, 1);
    Mark(x);
  }
  for (size_t e = 0; e < ne; e++) {
    brEdge *x = mk.ed[e];
    B::ShlOf(x) = mk.shl[p.Shell(p.edShl[e])];
    B::NextOf(x) = mk.ed[p.ed.nx[e]];
    B::PrevOf(x) = mk.ed[p.ed.pv[e]];
    brHalf *h0 = mk.hf[2 * e], *h1 = mk.hf[2 * e + 1];
    B::LfHfOf(x) = h0;
    B::RtHfOf(x) = h1;
    B::HfEdOf(h0) = B::HfEdOf(h1) = x;
    brCurve *c = mk.cv[e];
    G::SetGmFlag(c, 0x81u, 1);  // automatic: straight between the vertices
    B::SetCurve(x, c);
    G::LinkOf(c) = x;
    Mark(x);
  }
  for (size_t h = 0; h < 2 * ne; h++) {
    brHalf *x = mk.hf[h];
    B::NextOf(x) = mk.hf[p.hf.nx[h]];
    B::PrevOf(x) = mk.hf[p.hf.pv[h]];
    B::HfLpOf(x) = mk.lp[p.hfLp[h]];
    B::SetHfVx(x, mk.vx[p.hfVx[h]]);
  }
  for (size_t f = 0; f < nf; f++) {
    B::LpHfOf(mk.lp[f]) = mk.hf[p.fcHf[f]];
    B::OutLpOf(mk.fc[f]) = mk.lp[f];
  }
  // Outputs: the point of every used input point, the sequences of the shells still standing.
  int np = lines.PntSize();
  points->Resize(0);
  points->Resize(np > 0 ? np : 0);
  for (int k = 0; k < np; k++) (*points)[k] = p.toV[k] >= 0 ? mk.pt[p.toV[k]] : nullptr;
  brArray<brCvSeq *> out;
  for (size_t s = 0; s < ns; s++)
    if (mk.shl[s]) out.Insert(mk.cs[s], -1);
  return out;
}

}  // namespace

brArray<brCvSeq *> brBasic0::GenCvSeqs(brPolyln const &lines, int type, brArray<brPoint *> *points,
                                        brModel *m) {
  if (!m) throw brErrInvBasic(kSrc, 10);
  brArray<brPoint *> local;
  brArray<brPoint *> *pts = points ? points : &local;
  try {
    Plan p;
    if (!Simulate(p, lines, m->TopShl() != nullptr)) {
      int np = lines.PntSize();
      pts->Resize(0);
      pts->Resize(np > 0 ? np : 0);
      for (int k = 0; k < np; k++) (*pts)[k] = nullptr;
      return brArray<brCvSeq *>();
    }
    return Build(p, lines, type, pts, m);
  } catch (std::bad_alloc const &) {
    throw brErrNoMemory(kSrc, 20);
  }
}

// ---- the Euler entry: the build, then the curve of every segment --------------------------

brArray<brCvSeq *> brEuler0::GenCvSeqs(brPolyln const &lines, int type, brArray<brPoint *> *points,
                                        brArray<brCurve *> *curves) {
  brArray<brPoint *> local;
  brArray<brPoint *> *pts = points ? points : &local;
  if (curves) curves->Clear();
  brArray<brCvSeq *> r = Bas()->GenCvSeqs(lines, type, pts, Cur());
  if (!curves || r.Size() == 0) return r;
  int pos = 0, first = 0, end = 0;
  while (lines.NextLine(pos, first, end) > 0) {
    for (int i = first; i + 1 < end; i++) {
      brPoint *a = (*pts)[lines.GetIdx(i)], *b = (*pts)[lines.GetIdx(i + 1)];
      brVertex *va = a ? a->PtVx() : nullptr, *vb = b ? b->PtVx() : nullptr;
      if (!va || !vb || va == vb) continue;
      // Around va from spoke to spoke until the mate starts at vb.
      brHalf *h0 = va->VxHf(), *h = h0;
      brEdge *hit = nullptr;
      do {
        brHalf *mt = h->MateHf();
        if (!mt) break;
        if (mt->HfVx() == vb) {
          hit = h->HfEd();
          break;
        }
        h = mt->NextHf();
      } while (h != h0);
      if (hit) curves->Insert(hit->EdCv(), -1);
    }
    pos = end;
  }
  return r;
}
