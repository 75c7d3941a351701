// Restructuring of triangulated polygon shells into four-sided faces: marks, the quad test, face
// pairing, straight lines through vertices, the queue that spreads the vertex decisions, edge
// removal, merge passes and, after the decimation, creases and corners.
#include <cmath>
#include <cstring>

#include "brAtValue.h"
#include "brQEMDecim.h"
#include "brQuadRemesh.h"
#include "brSsOp.h"

using namespace brOpUtil;

namespace {

constexpr double kPi = 3.141592653589793;

// One integer (or none: an attribute without data) under name on e, straight into its table.
void PutInt(brElem *e, char const *name, int const *v) {
  brPtr<brAtData> a(new brAtInt(name));
  if (v) a->SetData(v, 1);
  e->SetAttr(a, 1);
}

// 1 with the value, 2 for an attribute without data, 0 when absent.
int ReadInt(brElem const *e, char const *name, int *v) {
  brPtr<brAtData> a = e ? e->FindAttr(name) : brPtr<brAtData>();
  if (!a) return 0;
  if (a->AtSize() < 1) return 2;
  *v = static_cast<int const *>(a->AtData())[0];
  return 1;
}

// A vector no longer than the distance tolerance becomes the exact zero vector, which is what Zero
// tests for. Callers use this to recognise a direction that does not exist.
brVector Unit(brVector v) {
  double t = Eps()->DistTol();
  if (v.Length2() <= t * t) return brVector();
  return v / v.Length();
}

bool Zero(brVector const &v) { return v.X() == 0 && v.Y() == 0 && v.Z() == 0; }

}  // namespace

// ---- construction, queue, marks --------------------------------------------------------------

brQuadRemesh::brQuadRemesh(brShell *shell) {
  // The shell is kept by id and looked up again through Shell(), because removing edges can take
  // the shell away. The names are shared between element kinds: the first holds lines on
  // half-edges, classes on vertices and cuts on edges; the second holds pair marks on half-edges
  // and the visited mark on vertices; the third holds spokes.
  m_shell = shell ? shell->ElID() : 0;
  if (shell) {
    brCurWorld->MakeTmpName("_%", m_names[0]);
    brCurWorld->MakeTmpName("_%", m_names[1]);
    brCurWorld->MakeTmpName("_%", m_names[2]);
  }
}

brQuadRemesh::~brQuadRemesh() {
  // Clearing attributes can throw, and an exception leaving a destructor would end the program, so
  // it stops here.
  try {
    if (brShell *s = Shell()) {
      for (brVertex *v = s->TopVx(); v; v = v->NextVx()) Flag(v, false);
      for (brEdge *e = s->TopEd(); e; e = e->NextEd()) Flag(e, false);
    }
    ClearMarks();
  } catch (...) {
  }
}

brShell *brQuadRemesh::Shell() const {
  brModel *m = Cur();
  return m && m_shell ? m->FindShl(m_shell) : nullptr;
}

void brQuadRemesh::QueueInit(int n) {
  m_queue.assign(static_cast<size_t>(std::max(n, 0)), nullptr);
  m_push = m_pop = 0;
}

// Popped entries stay in the array and only m_pop moves on, so the array must hold all pushes
// since QueueInit, not just those waiting. It grows by one when that size was too small.
void brQuadRemesh::QueuePush(brVertex *v) {
  if (m_push >= static_cast<int>(m_queue.size())) m_queue.resize(static_cast<size_t>(m_push) + 1);
  m_queue[static_cast<size_t>(m_push++)] = v;
}

brVertex *brQuadRemesh::QueuePop() {
  if (m_pop >= m_push) return nullptr;
  return m_queue[static_cast<size_t>(m_pop++)];
}

void brQuadRemesh::QueueClear() {
  m_queue.clear();
  m_queue.shrink_to_fit();
  m_push = m_pop = 0;
}

void brQuadRemesh::SetLine(brHalf *h, brHalf *line) {
  // No line is stored as id 0, which GetLine turns back into null.
  int id = line ? line->ElID() : 0;
  m_marked = true;
  PutInt(h, m_names[0], &id);
}

brHalf *brQuadRemesh::GetLine(brHalf *h) const {
  int id = 0;
  if (ReadInt(h, m_names[0], &id) != 1 || id <= 0) return nullptr;
  return Cur()->FindHf(id);
}

// The test is one-sided: it asks whether y names z as its line, not whether z names y.
bool brQuadRemesh::A(brHalf *y, brHalf *z) const {
  int id = 0;
  return y && z && ReadInt(y, m_names[0], &id) == 1 && id == z->ElID();
}

// Three forms are kept: 0 removes the attribute, a positive value is stored, and a negative one
// becomes an attribute without data that GetPair reads as -1.
void brQuadRemesh::SetPair(brHalf *h, int value) {
  if (value == 0) {
    h->DelAttr(m_names[1], 1);
    return;
  }
  m_marked = true;
  PutInt(h, m_names[1], value > 0 ? &value : nullptr);
}

int brQuadRemesh::GetPair(brHalf *h) const {
  int v = 0;
  int r = ReadInt(h, m_names[1], &v);
  return r == 1 ? v : r == 2 ? -1 : 0;
}

void brQuadRemesh::SetSpoke(brHalf *h, int value) {
  if (value == 0) {
    h->DelAttr(m_names[2], 1);
    return;
  }
  m_marked = true;
  // The value 2 is stored as an attribute without data, and GetSpoke turns it back into 2.
  PutInt(h, m_names[2], value == 2 ? nullptr : &value);
}

int brQuadRemesh::GetSpoke(brHalf *h) const {
  int v = 0;
  int r = ReadInt(h, m_names[2], &v);
  return r == 1 ? v : r == 2 ? 2 : 0;
}

void brQuadRemesh::SetVisited(brVertex *v) {
  m_marked = true;
  PutInt(v, m_names[1], nullptr);
}

bool brQuadRemesh::IsVisited(brVertex *v) const { return v && v->FindAttr(m_names[1]); }

void brQuadRemesh::SetClass(brVertex *v, int cls) {
  m_marked = true;
  PutInt(v, m_names[0], &cls);
}

int brQuadRemesh::GetClass(brVertex *v) const {
  int c = 0;
  return ReadInt(v, m_names[0], &c) == 1 ? c : 0;
}

// A cut of 0 is stored as well. HasCut can so tell an edge decided against from one not yet
// decided, while GetCut gives 0 for both.
void brQuadRemesh::SetCut(brEdge *e, int cut) {
  m_marked = true;
  PutInt(e, m_names[0], &cut);
}

int brQuadRemesh::GetCut(brEdge *e) const {
  int c = 0;
  return ReadInt(e, m_names[0], &c) == 1 ? c : 0;
}

bool brQuadRemesh::HasCut(brEdge *e) const { return e && e->FindAttr(m_names[0]); }

void brQuadRemesh::ClearMarks() {
  if (!m_marked) return;
  brShell *s = Shell();
  if (!s) return;
  // The flag drops before the walk, so marks set later raise it again and get cleared in their
  // turn.
  m_marked = false;
  auto strip = [&](brElem *e) {
    // The fourth name is empty until SetCreases makes it, hence the test of its first character.
    for (int i = 0; i < 4; i++)
      if (m_names[i][0] && e->FindAttr(m_names[i])) e->DelAttr(m_names[i], 1);
  };
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
    strip(f);
    for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
      brHalf *h0 = l->LpHf(), *h = h0;
      for (int guard = 0; h && guard < 100000000; guard++) {
        strip(h);
        h = h->NextHf();
        if (h == h0) break;
      }
    }
  }
  for (brEdge *e = s->TopEd(); e; e = e->NextEd()) strip(e);
  for (brVertex *v = s->TopVx(); v; v = v->NextVx()) strip(v);
}

// ---- shapes ---------------------------------------------------------------------------------

int brQuadRemesh::LoopSize(brLoop const *l) {
  brHalf *h0 = l ? l->LpHf() : nullptr, *h = h0;
  int n = 0;
  while (h && n < 1000000) {
    n++;
    h = h->NextHf();
    if (h == h0) break;
  }
  return n;
}

int brQuadRemesh::FaceSides(brFace const *f) {
  // Only a face with a surface and a single loop has a side count; all others give 0 and so are
  // neither triangles nor quads.
  if (!f || !f->FcSf() || !f->TopLp() || f->TopLp()->NextLp()) return 0;
  return LoopSize(f->TopLp());
}

bool brQuadRemesh::QuadTest(brVector const &p1, brVector const &p2, brVector const &p3, brVector const &p4,
                            double a, double b, double *score) {
  double t = Eps()->DistTol(), e = Eps()->PrmTol();
  // The four sides as unit vectors in order round the quad. Opposite sides must not run the same
  // way, so h * g and l * f may not exceed the tolerance.
  brVector h = Unit(p2 - p1), l = Unit(p3 - p2), g = Unit(p4 - p3), f = Unit(p1 - p4);
  if (Zero(h) || Zero(l) || Zero(g) || Zero(f)) return false;
  if (h * g > e || l * f > e) return false;
  brVector n = p1.QuadNorm(p2, p3, p4, nullptr, t);
  if (Zero(n)) return false;
  // Each corner has to turn the same way about the common normal, which keeps out concave and
  // self-crossing outlines.
  if (!((f % h) * n > e && (h % l) * n > e && (l % g) * n > e && (g % f) * n > e)) return false;
  // The quad is split along p2-p4, and the two triangles may be folded against each other by at
  // most a.
  brVector na = p1.TriNorm(p2, p4, nullptr, t), nb = p2.TriNorm(p3, p4, nullptr, t);
  if (Zero(na) || Zero(nb) || na * nb < std::cos(a) - e) return false;
  // Corner angles have to lie between b and 180 degrees minus b. With b = kPi / 6 the limit is
  // about 0.866, so 30 to 150 degrees pass.
  double c[4] = {h * l, l * g, g * f, h * f};
  double lim = std::cos(b) + e;
  for (double ci : c)
    if (std::fabs(ci) > lim) return false;
  // Lower is better. The score adds the mean squared corner cosine, the departure of opposite
  // sides from parallel and the fold. A flat square scores 0, a flat rhombus with 60-degree
  // corners 0.25.
  if (score)
    *score = (c[0] * c[0] + c[1] * c[1] + c[2] * c[2] + c[3] * c[3]) / 4 +
             ((h % g).Length2() + (l % f).Length2()) / 2 + (na % nb).Length2();
  return true;
}

// ---- face pairing and lines -------------------------------------------------------------------

void brQuadRemesh::PairFace(brFace *fc, double angle) {
  if (!IsTriangle(fc)) return;
  brHalf *x[3];
  x[0] = fc->OutLp() ? fc->OutLp()->LpHf() : nullptr;
  if (!x[0] || !x[0]->HfEd()) return;
  x[1] = N(x[0]);
  x[2] = N(x[1]);
  brVector q[3] = {Pos(V(x[0])), Pos(V(x[1])), Pos(V(x[2]))};
  int value[3];
  double score[3];
  for (int j = 0; j < 3; j++) {
    value[j] = -1;
    // This high score stands for a side whose quad test failed. Such a side can never be chosen,
    // because it would have to beat the others by a margin and none scores higher.
    score[j] = 10000.0;
    brHalf *o = M(N(x[j]));
    if (!o || LoopSize(o->HfLp()) != 3 || !F(o)->FcSf()) continue;
    value[j] = 0;
    brVector apex = Pos(V(P(o)));
    double sc = 0;
    if (QuadTest(q[j], q[(j + 1) % 3], apex, q[(j + 2) % 3], 2 * angle / 3, kPi / 6, &sc)) score[j] = sc;
  }
  int best = -1;
  double low = 100000.0;
  for (int j = 0; j < 3; j++)
    if (value[j] == 0 && score[j] < low) {
      low = score[j];
      best = j;
    }
  if (best >= 0) {
    // The margin is 3 * sin²(5 degrees), about 0.023. A best score of 0.10 wins only if both
    // others are at least about 0.123; otherwise the choice stays open.
    double margin = 3 * std::pow(std::sin(kPi / 36), 2);
    bool chosen = true;
    for (int j = 0; j < 3; j++)
      if (j != best && !(score[best] <= score[j] - margin)) chosen = false;
    if (chosen)
      for (int j = 0; j < 3; j++) value[j] = j == best ? 2 : value[j] == 0 ? 1 : value[j];
  }
  for (int j = 0; j < 3; j++) SetPair(x[j], value[j]);
}

// Finds for each spoke of v the spoke that continues it in a nearly straight line. Spokes are
// compared by their directions in a common plane, so the bend of the surface at v does not count
// against them.
void brQuadRemesh::VertexLines(brVertex *v) {
  brHalf *h0 = v ? v->VxHf() : nullptr;
  if (!h0) return;
  if (!h0->HfEd()) {
    SetLine(h0, nullptr);
    return;
  }
  std::vector<brHalf *> hs = Outgoing(v);
  int n = static_cast<int>(hs.size());
  std::vector<brVector> far(hs.size()), d(hs.size());
  brVector c = Pos(v);
  for (int k = 0; k < n; k++) far[static_cast<size_t>(k)] = Pos(V(M(hs[static_cast<size_t>(k)])));
  brVector nrm;
  nrm.PlgnNorm(far.data(), n);
  double t = Eps()->DistTol();
  for (int k = 0; k < n; k++) {
    // The part along the normal is taken out. A spoke that nearly vanishes then gets a zero
    // direction and takes no part in the pairing.
    brVector p = far[static_cast<size_t>(k)] - c;
    p = p - (p * nrm) * nrm;
    d[static_cast<size_t>(k)] = p.Length2() <= t * t ? brVector() : p / p.Length();
  }
  std::vector<int> partner(hs.size(), -1);
  for (int k = 0; k < n; k++) {
    brVector const &dk = d[static_cast<size_t>(k)];
    if (Zero(dk)) continue;
    int j1 = -1, j2 = -1;
    double v1 = 10.0, v2 = 10.0;
    for (int j = 0; j < n; j++) {
      if (j == k || Zero(d[static_cast<size_t>(j)])) continue;
      double dot = dk * d[static_cast<size_t>(j)];
      // Keeps the two most opposite spokes; the smaller the dot product, the straighter the
      // continuation.
      if (dot < v1) {
        j2 = j1;
        v2 = v1;
        j1 = j;
        v1 = dot;
      } else if (dot < v2) {
        j2 = j;
        v2 = dot;
      }
    }
    // The best candidate has to open more than 135 degrees. If there is no second candidate, that
    // is enough.
    if (j1 < 0 || !(v1 < -0.7071067811865476)) continue;
    if (j2 < 0) {
      partner[static_cast<size_t>(k)] = j1;
      continue;
    }
    double a1 = std::acos(std::max(v1, -1.0)), a2 = std::acos(std::max(std::min(v2, 1.0), -1.0));
    // Accepted within 5 degrees of straight, or when more than 10 degrees straighter than the
    // runner-up. With 160 and 140 degrees the first wins; with 170 and 165 there is no line.
    if (std::fabs(a1 - kPi) <= kPi / 36 || a1 - a2 > kPi / 18) partner[static_cast<size_t>(k)] = j1;
  }
  for (int k = 0; k < n; k++) {
    int p = partner[static_cast<size_t>(k)];
    // A line counts only when both spokes picked each other, so the links stored here are
    // symmetric.
    bool mutual = p >= 0 && p != k && partner[static_cast<size_t>(p)] == k;
    SetLine(hs[static_cast<size_t>(k)], mutual ? hs[static_cast<size_t>(p)] : nullptr);
  }
}

// ---- the run ---------------------------------------------------------------------------------

// An edge the removal may take: two different faces with surfaces that the operator accepts
// merging, and no attribute seam between them.
bool brQuadRemesh::Removable(brEdge *e) const {
  if (!e) return false;
  brHalf *l = e->LfHf(), *r = e->RtHf();
  if (!l || !r || l->HfLp() == r->HfLp()) return false;
  brFace *fl = F(l), *fr = F(r);
  if (!fl || !fr || fl == fr || !fl->FcSf() || !fr->FcSf()) return false;
  // At least one of the two loops must be the outer loop of its face.
  if (fl->OutLp() != l->HfLp() && fr->OutLp() != r->HfLp()) return false;
  brSurface *a = fl->FcSf(), *b = fr->FcSf();
  // Two automatic surfaces may merge. Otherwise neither may be automatic, and both must agree in
  // orientation and in the surface itself.
  if (!(a->TstAuto() && b->TstAuto()) &&
      (a->TstAuto() || b->TstAuto() || a->TstNorm() != b->TstNorm() || !a->IsSame(*b, 0, 0.0)))
    return false;
  return !brIsSeamEd(e);
}

// Pairs triangles, decides for each edge whether it is cut, then removes the cut edges. Mode 0
// also spreads decisions from classified vertices and ends with the merge passes; a negative mode
// skips the vertex part and ends with creases and corners; a positive mode stops after the
// classification.
void brQuadRemesh::Run(int mode, double angle) {
  brShell *s = Shell();
  if (!s) return;
  brModel *mdl = Cur();
  // The marks come off on every way out, the early returns and exceptions included.
  struct Cleanup {
    brQuadRemesh *q;
    ~Cleanup() {
      try {
        q->ClearMarks();
      } catch (...) {
      }
    }
  } cleanup{this};
  std::vector<int> fcs;
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) fcs.push_back(f->ElID());
  for (int id : fcs)
    if (brFace *f = mdl->FindFc(id)) PairFace(f, angle);
  if (mode >= 0) {
    int count = 0;
    for (brVertex *v = s->TopVx(); v; v = v->NextVx(), count++) VertexLines(v);
    ClassifyShell(s, mode);
    if (mode > 0) return;
    // A vertex is marked visited before it is pushed and is never pushed twice, so the vertex
    // count is room enough and the loop below ends.
    QueueInit(count);
    for (brVertex *v = s->TopVx(); v; v = v->NextVx()) {
      int c = GetClass(v);
      if ((c & 0x10) || c == 32) {
        SetVisited(v);
        QueuePush(v);
      }
    }
    std::vector<brHalf *> L;
    while (QueueSize() > 0) {
      brVertex *w = QueuePop();
      int d = GetClass(w);
      L.clear();
      int r = QueueSpokes(w, L);
      if (r < 0 || (d != 16 && L.empty())) continue;
      for (brHalf *x : Outgoing(w)) {
        // The first decision on an edge stands; later vertices leave it alone. This makes the
        // result depend on the order of the queue.
        if (HasCut(E(x))) continue;
        SetCut(E(x), std::find(L.begin(), L.end(), x) != L.end() ? 1 : 0);
        brVertex *u = V(M(x));
        if (u && !IsVisited(u)) {
          int c = GetClass(u);
          if ((c & 0x10) || (c & 0x40) || c == 32) {
            SetVisited(u);
            QueuePush(u);
          }
        }
      }
      CutOuterEdges(w, d, L);
    }
    QueueClear();
    // A triangle never merges twice.
    for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
      if (!f->TopLp() || f->TopLp()->NextLp() || LoopSize(f->TopLp()) != 3) continue;
      brHalf *h = f->TopLp()->LpHf();
      brEdge *e[3] = {E(h), E(N(h)), E(N(N(h)))};
      if (!e[0] || !e[1] || !e[2] || !HasCut(e[0]) || !HasCut(e[1]) || !HasCut(e[2])) continue;
      // Two cut sides would join the triangle to two neighbours and give a face with too many
      // sides, so all three sides are then kept.
      if ((GetCut(e[0]) == 1) + (GetCut(e[1]) == 1) + (GetCut(e[2]) == 1) >= 2)
        for (brEdge *x : e) SetCut(x, 0);
    }
  }
  // Edges whose two triangles chose each other, unless a neighbouring edge is already cut.
  for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
    if (HasCut(e)) continue;
    // The pair marks of an edge sit on the half-edge before it in each triangle, as PairFace
    // placed them.
    brHalf *h1 = P(e->LfHf()), *h2 = P(e->RtHf());
    int cut = 0;
    if (GetPair(h1) == 2 && GetPair(h2) == 2) {
      cut = -1;
      for (brEdge *x : {E(h1), E(P(h1)), E(h2), E(P(h2))})
        if (x && GetCut(x) != 0) cut = 0;
    }
    SetCut(e, cut);
  }
  brEuler *eu = Eu();
  if (mode <= 0) {
    // Removing an edge changes the lists being walked, so ids are gathered first. Each edge is
    // looked up and tested again at its turn, since earlier removals may have merged the faces on
    // both its sides.
    std::vector<int> eds;
    for (brEdge *e = s->TopEd(); e; e = e->NextEd())
      if (GetCut(e) != 0 && !brIsSeamEd(e)) eds.push_back(e->ElID());
    for (int id : eds) {
      brEdge *e = mdl->FindEd(id);
      if (!e || !Removable(e)) continue;
      eu->KEF(e->RtHf(), e->LfHf(), nullptr);
    }
  }
  if (!Shell()) return;
  if (mode == 0)
    MergePasses(angle);
  else if (mode < 0)
    SetCreases(angle);
}

// ---- merge passes -----------------------------------------------------------------------------

int brQuadRemesh::BadNeighbours(brHalf *const *across, int n) const {
  int k = 0;
  for (int i = 0; i < n; i++) {
    // Only faces that have a surface and are not quads count; a border costs nothing. A face
    // touching several of the sides counts once for each.
    brFace *f = F(M(across[i]));
    if (f && f->FcSf() && !IsQuad(f)) k++;
  }
  return k;
}

bool brQuadRemesh::Quad(brVertex *a, brVertex *b, brVertex *c, brVertex *d, int allowance, double angle) const {
  // The final pass, with a negative allowance, accepts corners from 15 to 165 degrees instead of
  // 30 to 150. Folds up to twice the angle pass, against two thirds of it in PairFace.
  return QuadTest(Pos(a), Pos(b), Pos(c), Pos(d), 2 * angle, allowance < 0 ? kPi / 12 : kPi / 6, nullptr);
}

namespace {
// At most two neighbours that are not quads are ever tolerated, however high the pass number
// climbs; a negative allowance tolerates none.
bool Allowed(int k, int allowance) { return k <= 2 && k <= std::max(allowance, 0); }
}  // namespace

// Merges the triangle with the one across x. All tests come before the edge is removed, so a false
// result means nothing has changed.
bool brQuadRemesh::TryPair(brHalf *x, int allowance, double angle) {
  brHalf *m = M(x);
  if (!m || !IsTriangle(F(m)) || F(m) == F(x)) return false;
  brHalf *across[4] = {N(x), P(x), N(m), P(m)};
  if (!Allowed(BadNeighbours(across, 4), allowance)) return false;
  if (!Removable(E(x))) return false;
  if (!Quad(V(P(x)), V(x), V(P(m)), V(N(x)), allowance, angle)) return false;
  Eu()->KEF(x, m, nullptr);
  return true;
}

// Handles two triangles on adjacent sides of one quad. Removing both shared edges leaves a
// six-sided face, and a new edge along a diagonal of the old quad splits it into two quads. Only
// the side after q is looked at; from the other triangle the first one lies before its quad side,
// so the arrangement is found from one end only.
bool brQuadRemesh::TryTriQuadTri(brHalf *x, int allowance, double angle) {
  brHalf *q = M(x);
  if (!q || !IsQuad(F(q))) return false;
  brHalf *nq = N(q), *pq = P(q), *r = M(nq);
  if (!r || !IsTriangle(F(r)) || F(r) == F(x)) return false;
  brHalf *nr = N(r);
  brHalf *across[6] = {N(x), P(x), pq, N(nq), nr, P(r)};
  if (!Allowed(BadNeighbours(across, 6), allowance)) return false;
  if (!Removable(E(x)) || !Removable(E(r))) return false;
  if (!Quad(V(P(x)), V(x), V(pq), V(N(x)), allowance, angle)) return false;
  if (!Quad(V(P(r)), V(r), V(pq), V(nr), allowance, angle)) return false;
  brEuler *eu = Eu();
  eu->KEF(q, x, nullptr);
  eu->KEF(nq, r, nullptr);
  // The new edge joins the start of nr, the corner where both triangles met, to the opposite quad
  // corner at the start of pq.
  eu->MEF(nr, pq, nullptr);
  return true;
}

// Follows quads from side to opposite side until a second triangle closes the strip, with at most
// three quads between. Two triangles and n quads become n + 1 quads by replacing the rungs with
// diagonals.
bool brQuadRemesh::TryStrip(brHalf *x, int allowance, double angle) {
  brHalf *y = M(x);
  if (!y || !IsQuad(F(y))) return false;
  // rung[i]: the rung half-edges from the P side to the Q side, seen from the first triangle.
  std::vector<brHalf *> rung{x};
  std::vector<brHalf *> sp, sq;  // sp[i]: p(i) -> p(i+1); sq[i]: q(i) -> q(i-1) (sq[0]: q0 -> a0)
  std::vector<brFace *> faces{F(x)};
  sq.push_back(N(x));
  int nq = 0;
  brHalf *last = nullptr;
  for (;;) {
    brFace *f = F(y);
    // A strip that comes back to a face it already holds is refused, as its sides would not form a
    // simple outline.
    if (!f || std::find(faces.begin(), faces.end(), f) != faces.end()) return false;
    faces.push_back(f);
    if (IsTriangle(f)) {
      last = y;
      break;
    }
    if (!IsQuad(f) || ++nq > 3) return false;
    brHalf *opp = N(N(y));
    sp.push_back(N(y));
    sq.push_back(P(y));
    rung.push_back(opp);
    y = M(opp);
    if (!y) return false;
  }
  if (nq < 1) return false;
  sp.push_back(N(last));               // p(n) -> b
  brHalf *bq = P(last), *pa = P(x);    // b -> q(n), a0 -> p0
  for (brHalf *r : rung)
    if (brIsSeamEd(E(r)) || !Removable(E(r))) return false;
  std::vector<brHalf *> across(sp.begin(), sp.end());
  across.insert(across.end(), sq.begin(), sq.end());
  across.push_back(bq);
  across.push_back(pa);
  if (!Allowed(BadNeighbours(across.data(), static_cast<int>(across.size())), allowance)) return false;
  int n = nq;
  std::vector<brVertex *> p(static_cast<size_t>(n) + 1), q(static_cast<size_t>(n) + 1);
  for (int i = 0; i <= n; i++) {
    p[static_cast<size_t>(i)] = V(rung[static_cast<size_t>(i)]);
    q[static_cast<size_t>(i)] = V(N(rung[static_cast<size_t>(i)]));
  }
  brVertex *a0 = V(pa), *b = V(bq);
  auto P_ = [&](int i) { return p[static_cast<size_t>(i)]; };
  auto Q_ = [&](int i) { return q[static_cast<size_t>(i)]; };
  // Re-cutting A: rungs p(i) - q(i+1); re-cutting B: rungs p(i+1) - q(i).
  bool okA = Quad(a0, P_(0), Q_(1), Q_(0), allowance, angle) &&
             Quad(P_(n - 1), P_(n), b, Q_(n), allowance, angle);
  for (int i = 1; okA && i < n; i++) okA = Quad(P_(i - 1), P_(i), Q_(i + 1), Q_(i), allowance, angle);
  bool okB = Quad(a0, P_(0), P_(1), Q_(0), allowance, angle) &&
             Quad(Q_(n - 1), P_(n), b, Q_(n), allowance, angle);
  for (int i = 1; okB && i < n; i++) okB = Quad(Q_(i - 1), P_(i), P_(i + 1), Q_(i), allowance, angle);
  if (!okA && !okB) return false;
  double lenA = 0, lenB = 0;
  for (int i = 0; i < n; i++) {
    lenA += (Pos(P_(i)) - Pos(Q_(i + 1))).Length();
    lenB += (Pos(P_(i + 1)) - Pos(Q_(i))).Length();
  }
  // When both ways pass, the one with the smaller total length of new rungs wins, and a tie goes
  // to A.
  bool useB = !okA || (okB && lenA > lenB);
  brEuler *eu = Eu();
  // All n + 1 rungs go first and leave one face with 2n + 4 sides, which n new edges divide again.
  // The half-edges in sp and sq lie on its outline and so outlast the removal.
  for (brHalf *r : rung) eu->KEF(r, M(r), nullptr);
  for (int i = 0; i < n; i++) {
    if (!useB)
      eu->MEF(sp[static_cast<size_t>(i)], sq[static_cast<size_t>(i) + 1], nullptr);
    else
      eu->MEF(sp[static_cast<size_t>(i) + 1], sq[static_cast<size_t>(i)], nullptr);
  }
  return true;
}

// Tries the simplest change on all three sides before turning to the next kind. It stops at the
// first success, because the triangle is used up by it.
bool brQuadRemesh::MergeTriangle(brFace *t, int allowance, double angle) {
  if (!IsTriangle(t)) return false;
  brHalf *p = t->TopLp()->LpHf();
  brHalf *hs[3] = {p, N(p), P(p)};
  for (brHalf *x : hs)
    if (TryPair(x, allowance, angle)) return true;
  for (brHalf *x : hs)
    if (TryTriQuadTri(x, allowance, angle)) return true;
  for (brHalf *x : hs)
    if (TryStrip(x, allowance, angle)) return true;
  return false;
}

void brQuadRemesh::MergePasses(double angle) {
  brShell *s = Shell();
  if (!s) return;
  brModel *mdl = Cur();
  // The ids are gathered once. A face that has gone is not found later, and one that has become a
  // quad is turned down by MergeTriangle.
  std::vector<int> tris;
  for (brFace *f = s->TopFc(); f; f = f->NextFc())
    if (IsTriangle(f)) tris.push_back(f->ElID());
  auto pass = [&](int allowance) {
    bool merged = false;
    for (int id : tris) {
      brFace *f = mdl->FindFc(id);
      if (f && MergeTriangle(f, allowance, angle)) merged = true;
    }
    return merged;
  };
  bool merged = true;
  // Passes 0 and 1 always run with allowances 0 and 1; further passes follow only as long as the
  // last one merged something. Every merge uses up two triangles, so this ends.
  for (int r = 0; r < 2 || merged; r++) {
    if (!Shell()) return;
    merged = pass(r);
  }
  // A last pass lets sharper corners through, but only where all neighbours are quads.
  if (Shell()) pass(-1);
}

// ---- creases and corners ----------------------------------------------------------------------

void brQuadRemesh::SetCreases(double angle) {
  brShell *s = Shell();
  if (!s) return;
  // The face normals are stored under this name first, so the edge loop does not work them out
  // again for each side. ClearMarks strips them with the other marks.
  brCurWorld->MakeTmpName("F%", m_names[3]);
  double e = Eps()->PrmTol();
  brSsOp *op = brCurWorld->SsOpCell.InUse;
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
    if (!f->FcSf() || !f->TopLp() || f->TopLp()->NextLp()) continue;
    brVector n;
    f->TopLp()->LpNrm(n, nullptr, nullptr);
    if (Zero(n)) continue;
    brPtr<brAtData> a(new brAtVector(m_names[3]));
    a->SetData(&n, 1);
    m_marked = true;
    f->SetAttr(a, 1);
  }
  auto normal = [&](brFace *f, brVector *n) {
    brPtr<brAtData> a = f ? f->FindAttr(m_names[3]) : brPtr<brAtData>();
    if (!a || a->AtSize() < 1) return false;
    *n = *static_cast<brVector const *>(a->AtData());
    return true;
  };
  // The tolerance lowers the limit slightly, so faces meeting at exactly the angle stay smooth.
  // For 60 degrees the limit is about 0.5: normals 75 degrees apart (0.26) make a crease, 30
  // degrees apart (0.87) do not.
  double c = std::cos(angle) - e;
  std::vector<int> eds;
  for (brEdge *ed = s->TopEd(); ed; ed = ed->NextEd()) eds.push_back(ed->ElID());
  brModel *mdl = Cur();
  for (int id : eds) {
    brEdge *ed = mdl->FindEd(id);
    if (!ed || !ed->EdCv() || ed->EdCv()->ElID() == 0) continue;
    brVector na, nb;
    // An edge without a normal on both sides, such as one on the border, keeps the factor it has.
    if (!normal(F(ed->LfHf()), &na) || !normal(F(ed->RtHf()), &nb)) continue;
    if (na * nb < c)
      op->SetEdRndFact(ed->EdCv(), 0.5);
    else
      op->ClrEdRndFact(ed->EdCv(), nullptr);
  }
  // Border tangents both point away from the vertex, so a straight border has a dot product of -1.
  // The border may bend by up to twice the angle; for 45 degrees the limit is about 0, a bend of
  // 90 degrees. The cap at kPi is needed because the cosine would rise again beyond it.
  double turn = -(std::cos(std::min(2 * angle, kPi)) - e);
  std::vector<int> vxs;
  for (brVertex *v = s->TopVx(); v; v = v->NextVx()) vxs.push_back(v->ElID());
  for (int id : vxs) {
    brVertex *v = mdl->FindVx(id);
    if (!v || !v->VxPt() || v->VxPt()->ElID() == 0) continue;
    std::vector<brHalf *> hs = Outgoing(v);
    brHalf *border[2] = {nullptr, nullptr};
    int count = 0;
    for (brHalf *h : hs) {
      brFace *f = F(h), *g = F(M(h));
      if (!f || !f->FcSf() || !g || !g->FcSf()) {
        if (count < 2) border[count] = h;
        count++;
      }
    }
    // The vertex has just two edges and both are border, so it is a tip of the mesh and gets
    // factor 0 whatever its angle.
    if (count == 2 && hs.size() == 2) {
      op->SetVxRndFact(v->VxPt(), 0.0);
    } else if (count == 2) {
      brVector tg[2];
      for (int i = 0; i < 2; i++) {
        brEdge *ed = E(border[i]);
        if (CvAuto(ed))
          tg[i] = Pos(V(M(border[i]))) - Pos(v);
        else
          tg[i] = border[i]->HfCv().StrVec();
        tg[i] = Unit(tg[i]);
      }
      // A border that runs on smoothly loses its corner factor; one that bends too far, or whose
      // direction cannot be told, gets 0.5.
      if (!Zero(tg[0]) && !Zero(tg[1]) && tg[0] * tg[1] < turn)
        op->ClrVxRndFact(v->VxPt(), nullptr);
      else
        op->SetVxRndFact(v->VxPt(), 0.5);
    } else {
      op->ClrVxRndFact(v->VxPt(), nullptr);
    }
  }
  if (brSfSet *ss = s->ShlSs()) op->SetShlRndFact(ss, 0.5, 1);
  // The shell gets this attribute only when the world holds a prototype of that name and of the
  // expected class; the copy made from the prototype is filled with kPi.
  brPtr<brAtData> proto = brCurWorld->FindAttr("S@CrsAng");
  if (proto && proto->AtClass() == 2) {
    brPtr<brAtData> a(proto->Instance());
    double pi = kPi;
    a->SetData(&pi, 1);
    s->SetAttr(a, 0);
  }
}
