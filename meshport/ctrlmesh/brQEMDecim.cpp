// Edge-collapse decimation by quadric errors.
#include "brQEMDecim.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "brAtValue.h"
#include "brPoison.h"
#include "brWorld.h"

using namespace brOpUtil;

namespace {

double const kInf = std::numeric_limits<double>::infinity();

bool Surfaced(brHalf *h) { return h && h->HfLp()->LpFc()->FcSf(); }

brHalf *Mate(brHalf *h) {
  brEdge *e = h->HfEd();
  if (!e) return nullptr;
  return e->LfHf() == h ? e->RtHf() : e->LfHf();
}

// The half-edges of v's umbrella; the walk ends early at a half-edge without edge. Small fans
// stay in the object itself.
class Umbrella {
public:
  explicit Umbrella(brVertex *v) {
    brHalf *h0 = v ? v->VxHf() : nullptr;
    for (brHalf *h = h0; h && h->HfEd() && m_n < 1000000;) {
      Push(h);
      brHalf *m = Mate(h);
      if (!m) break;
      h = m->NextHf();
      if (h == h0) break;
    }
  }
  Umbrella(Umbrella const &) = delete;
  Umbrella &operator=(Umbrella const &) = delete;
  int size() const { return m_n; }
  brHalf *operator[](int i) const { return Data()[i]; }
  brHalf *const *begin() const { return Data(); }
  brHalf *const *end() const { return Data() + m_n; }

private:
  static constexpr int kIn = 24;
  brHalf *const *Data() const { return m_more.empty() ? m_in : m_more.data(); }
  void Push(brHalf *h) {
    if (m_n < kIn && m_more.empty()) {
      m_in[m_n++] = h;
      return;
    }
    if (m_more.empty()) m_more.assign(m_in, m_in + m_n);
    m_more.push_back(h);
    m_n++;
  }
  brHalf *m_in[kIn];
  std::vector<brHalf *> m_more;
  int m_n = 0;
};

brHalf *Turn(brHalf *h) {
  brHalf *m = Mate(h);
  return m ? m->NextHf() : nullptr;
}

int LoopSize(brLoop *l) {
  int n = 0;
  brHalf *h0 = l->LpHf(), *h = h0;
  do {
    n++;
    h = h->NextHf();
  } while (h && h != h0 && n < 10000000);
  return n;
}

bool ReadVec(brHalf *h, char const *key, brVector *v) {
  brPtr<brAtData> a = h->FindAttr(key);
  if (!a || a->AtSize() < 1) return false;
  *v = *static_cast<brVector const *>(a->AtData());
  return true;
}

void WriteVec(brHalf *h, brPtr<brAtData> const &def, brVector const &v) {
  brPtr<brAtData> a(def->Instance());
  a->SetData(&v, 1);
  h->SetAttr(a, 0);
}

// The normal of h's face: the outer loop's (the loop of h without one).
brVector OwnFaceNormal(brHalf *h) {
  brFace *f = h->HfLp()->LpFc();
  brVector n;
  brLoop *l = f->OutLp() ? f->OutLp() : h->HfLp();
  l->LpNrm(n, nullptr, nullptr);
  return n;
}

// The normal that the smooth test reads at a corner: the corner's own, else the face's.
template <class F> brVector CornerNormal(brHalf *h, F const &faceNormal) {
  brVector v;
  if (ReadVec(h, "H@PntNrm", &v)) return v;
  return faceNormal(h);
}

brVector CornerNormal(brHalf *h) { return CornerNormal(h, OwnFaceNormal); }

template <class F> int SmoothTest(brHalf *h, double c, F const &faceNormal, brVector *na, brVector *nd) {
  brHalf *m = Mate(h);
  if (!m || !Surfaced(h) || !Surfaced(m)) return -1;
  double dt = Eps()->DistTol();
  brVector n[4];
  brHalf *at[4] = {h, m, h->NextHf(), m->NextHf()};
  for (int i = 0; i < 4; i++) {
    n[i] = CornerNormal(at[i], faceNormal);
    if (n[i].IsZero(dt)) return -1;
  }
  double t = c + Eps()->PrmTol();
  if (n[0] * n[3] > t && n[1] * n[2] > t) {
    if (na) *na = n[0];
    if (nd) *nd = n[3];
    return 1;
  }
  return 0;
}

// v.IsZero(0.0): every component exactly zero.
bool IsZeroVec(brVector const &v) { return v.X() == 0.0 && v.Y() == 0.0 && v.Z() == 0.0; }

// a.TriNorm(b, c, nullptr, tol), the same sums in the same order, so the same bits: the unit
// normal by Newell's sums, zero when half the perimeter s or the ratio of the normal's length
// to s is within tol. The edge lengths that give s are taken only when the longest edge does
// not settle both tests with room to spare (s lies between it and 1.5 times it).
brVector TriUnit(brVector const &a, brVector const &b, brVector const &c, double tol) {
  double nx = 0.0, ny = 0.0, nz = 0.0;
  brVector const *q[3] = {&a, &b, &c};
  for (int i = 0; i < 3; i++) {
    brVector const &p = *q[i], &r = *q[i + 1 < 3 ? i + 1 : 0];
    nx += (p.Z() + r.Z()) * (p.Y() - r.Y());
    ny += (p.Z() - r.Z()) * (p.X() + r.X());
    nz += (p.X() - r.X()) * (p.Y() + r.Y());
  }
  brVector N(0.5 * nx, 0.5 * ny, 0.5 * nz);
  double m2 = std::max({(b - a).Length2(), (c - b).Length2(), (a - c).Length2()});
  double len2 = N.Length2(), t2 = tol * tol;
  if (!(m2 > 4.0 * t2 && len2 > 4.0 * t2 * m2)) return a.TriNorm(b, c, nullptr, tol);
  double len = std::sqrt(len2);
  return N / len;
}

brVector UnitOr0(brVector v) {
  double dt = Eps()->DistTol();
  if (v.Length2() <= dt * dt) return brVector();
  return v / v.Length();
}

}  // namespace

bool brIsSeamEd(brEdge *e) {
  return e && Surfaced(e->LfHf()) && Surfaced(e->RtHf()) && e->IsAttrSeam(1004) != 0;
}

int brIsSmoothHf(brHalf *h, double c, std::unordered_map<int, brVector> const *fn, brVector *na,
                 brVector *nd) {
  if (!fn) return SmoothTest(h, c, OwnFaceNormal, na, nd);
  auto stored = [fn](brHalf *x) {
    auto it = fn->find(x->HfLp()->LpFc()->ElID());
    return it != fn->end() ? it->second : brVector();
  };
  return SmoothTest(h, c, stored, na, nd);
}

// ---- quadrics --------------------------------------------------------------------------------

void brQEMDecim::Quad::AddPlane(brVector const &n, double d) {
  double a = n.X(), b = n.Y(), c = n.Z();
  double v[4] = {a, b, c, d};
  int k = 0;
  for (int i = 0; i < 4; i++)
    for (int j = i; j < 4; j++) q[k++] += v[i] * v[j];
}

brQEMDecim::Quad brQEMDecim::QuadSum(Quad const &a, Quad const &b) {
  Quad s = a;
  for (int i = 0; i < 10; i++) s.q[i] += b.q[i];
  return s;
}

double brQEMDecim::QuadEval(Quad const &Q, brVector const &x) {
  double const *q = Q.q;
  double v[4] = {x.X(), x.Y(), x.Z(), 1.0};
  double s = 0;
  int k = 0;
  for (int i = 0; i < 4; i++)
    for (int j = i; j < 4; j++, k++) s += (i == j ? 1.0 : 2.0) * q[k] * v[i] * v[j];
  return s;
}

// ---- context ---------------------------------------------------------------------------------

// The members' own set-up (the node-list cells) asks for storage too: refused, it fails the
// construction with the same error as the lists below.
brQEMDecim::brQEMDecim(brShell *shell, char const *vertexKey, unsigned flags) try {
  if (!shell) return;
  m_shell = shell->ElID();
  brModel *m = Cur();
  (void)m;
  int n = 0, nv = 0, maxEd = 0, maxVx = 0;
  for (brEdge *e = shell->TopEd(); e; e = e->NextEd(), n++) maxEd = std::max(maxEd, e->ElID());
  for (brVertex *v = shell->TopVx(); v; v = v->NextVx(), nv++) maxVx = std::max(maxVx, v->ElID());
  try {
    m_edIx.reserve(static_cast<size_t>(maxEd) + 1);
    m_vxIx.reserve(static_cast<size_t>(maxVx) + 1);
    m_ed.reserve(static_cast<size_t>(n));
    m_vx.reserve(static_cast<size_t>(nv));
    brHugePages(m_edIx);
    brHugePages(m_vxIx);
    brHugePages(m_ed);
    brHugePages(m_vx);
    m_edIx.assign(static_cast<size_t>(maxEd) + 1, -1);
    m_vxIx.assign(static_cast<size_t>(maxVx) + 1, -1);
    // Every edge needs a candidate; the first queueing takes them from the shell in its order.
    for (brEdge *e = shell->TopEd(); e; e = e->NextEd()) Ed(e);
    for (brVertex *v = shell->TopVx(); v; v = v->NextVx()) Vx(v);
    m_allPending = true;
    m_queued.assign(static_cast<size_t>(maxEd) / 64 + 1, 0);
    m_tree.reset(new brQEMTree(n));
    if (vertexKey) m_key = vertexKey;
  } catch (std::bad_alloc const &) {
    throw brErrNoMemory("brQEMDecim", 10);
  }
  m_nrm = brCurWorld->FindAttr("H@PntNrm");
  m_crd = brCurWorld->FindAttr("H@TxtCrd");
  m_col = brCurWorld->FindAttr("H@PntCol");
  m_penalty = (flags & 0x100) != 0;
} catch (std::bad_alloc const &) {
  throw brErrNoMemory("brQEMDecim", 10);
}

// Free node cells are poisoned: each is unpoisoned (its link read after) before the storage goes.
brQEMDecim::~brQEMDecim() {
  for (int cell = m_refFree; cell >= 0;) {
    RefCell &c = m_refs[static_cast<size_t>(cell)];
    brUnpoison(&c, sizeof c);
    cell = c.next;
  }
}

brShell *brQEMDecim::Shell() const { return m_shell ? Cur()->FindShl(m_shell) : nullptr; }

namespace {

// The place of an element in a compact table through the id index; a new entry at the end for
// an element met for the first time.
template <class D> D &Entry(std::vector<int> &ix, std::vector<D> &data, int id) {
  size_t k = static_cast<size_t>(id > 0 ? id : 0);
  if (k >= ix.size()) ix.resize(k + 1, -1);
  if (ix[k] < 0) {
    ix[k] = static_cast<int>(data.size());
    data.emplace_back();
  }
  return data[static_cast<size_t>(ix[k])];
}

}  // namespace

brQEMDecim::EdData &brQEMDecim::Ed(brEdge *e) { return Entry(m_edIx, m_ed, e->ElID()); }

brQEMDecim::VxData &brQEMDecim::Vx(brVertex *v) { return Entry(m_vxIx, m_vx, v->ElID()); }

void brQEMDecim::Queue(brEdge *e) {
  size_t id = static_cast<size_t>(e->ElID());
  if (id / 64 >= m_queued.size()) m_queued.resize(id / 64 + 1, 0);
  m_queued[id / 64] |= uint64_t(1) << (id % 64);
}

bool brQEMDecim::Queued(brEdge *e) const {
  size_t id = static_cast<size_t>(e->ElID());
  return id / 64 < m_queued.size() && (m_queued[id / 64] >> (id % 64) & 1);
}

int brQEMDecim::MostCandidatesOfOneEdge() const {
  std::unordered_map<int, int> count;
  int most = 0;
  for (int node = 0; m_tree && node < m_tree->Capacity(); node++)
    if (m_tree->InTree(node) && m_tree->Tag(node) >= 0) most = std::max(most, ++count[m_tree->Tag(node)]);
  return most;
}

// Whether the edge was queued; it is not afterwards.
bool brQEMDecim::TakeQueued(int edgeId) {
  size_t id = static_cast<size_t>(edgeId);
  if (id / 64 >= m_queued.size()) return false;
  uint64_t bit = uint64_t(1) << (id % 64);
  if (!(m_queued[id / 64] & bit)) return false;
  m_queued[id / 64] &= ~bit;
  return true;
}

// The node lists keep their order: a node is appended, the first one is taken first. The first
// kRefIn stay in the edge's entry, the rest in linked cells.
void brQEMDecim::AddNodeRef(EdData &d, int node) {
  if (d.more < 0 && d.nref < kRefIn) {
    d.ref[d.nref++] = node;
    return;
  }
  int cell;
  if (m_refFree >= 0) {
    cell = m_refFree;
    brUnpoison(&m_refs[static_cast<size_t>(cell)], sizeof(RefCell));
    m_refFree = m_refs[static_cast<size_t>(cell)].next;
    m_refs[static_cast<size_t>(cell)] = {node, -1};
  } else {
    cell = static_cast<int>(m_refs.size());
    m_refs.push_back({node, -1});
  }
  int *link = &d.more;
  while (*link >= 0) link = &m_refs[static_cast<size_t>(*link)].next;
  *link = cell;
}

int brQEMDecim::FirstRef(EdData const &d) const { return d.nref ? d.ref[0] : -1; }

void brQEMDecim::DelNodeRef(EdData &d, int node) {
  for (int i = 0; i < d.nref; i++) {
    if (d.ref[i] != node) continue;
    for (int k = i + 1; k < d.nref; k++) d.ref[k - 1] = d.ref[k];
    d.nref--;
    if (d.more >= 0) {
      RefCell &c = m_refs[static_cast<size_t>(d.more)];
      d.ref[d.nref++] = c.node;
      int cell = d.more;
      d.more = c.next;
      c.next = m_refFree;
      m_refFree = cell;
      brPoison(&c, sizeof c);
    }
    return;
  }
  for (int *link = &d.more; *link >= 0; link = &m_refs[static_cast<size_t>(*link)].next) {
    RefCell &c = m_refs[static_cast<size_t>(*link)];
    if (c.node != node) continue;
    int cell = *link;
    *link = c.next;
    c.next = m_refFree;
    m_refFree = cell;
    brPoison(&c, sizeof c);
    return;
  }
}

bool brQEMDecim::IsSeam(brEdge *e) {
  EdData &d = Ed(e);
  if (!(d.bits & 0x80)) d.bits |= 0x80 | (brIsSeamEd(e) ? 0x40 : 0);
  return d.bits & 0x40;
}

// Nothing has changed yet, so the face normals at the start of the run are those of now. They
// are worked out once per face and kept for the fold test.
void brQEMDecim::Init(double angle) {
  double c = std::cos(angle);
  brShell *s = Shell();
  int nf = 0, maxFc = 0;
  for (brFace *f = s->TopFc(); f; f = f->NextFc(), nf++) maxFc = std::max(maxFc, f->ElID());
  try {
    m_fcIx.reserve(static_cast<size_t>(maxFc) + 1);
    m_fcStart.reserve(static_cast<size_t>(nf));
    brHugePages(m_fcIx);
    brHugePages(m_fcStart);
    m_fcIx.assign(static_cast<size_t>(maxFc) + 1, -1);
  } catch (std::bad_alloc const &) {
    throw brErrNoMemory("brQEMDecim", 20);
  }
  // The fold test keeps the normals in floats (it only asks which side a face turned to); the
  // crease test reads them at full precision.
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
    if (!f->FcSf() || !f->TopLp()) continue;
    brVector n;
    f->TopLp()->LpNrm(n, nullptr, nullptr);
    size_t k = static_cast<size_t>(f->ElID() > 0 ? f->ElID() : 0);
    if (m_fcIx[k] >= 0) continue;
    m_fcIx[k] = static_cast<int>(m_fcStart.size());
    m_fcStart.push_back({static_cast<float>(n.X()), static_cast<float>(n.Y()), static_cast<float>(n.Z())});
  }
  auto faceNormal = [](brHalf *h) {
    brFace *f = h->HfLp()->LpFc();
    brVector n;
    if (f->FcSf() && f->TopLp()) f->TopLp()->LpNrm(n, nullptr, nullptr);
    return n;
  };
  for (brEdge *e = s->TopEd(); e; e = e->NextEd())
    if (SmoothTest(e->LfHf(), c, faceNormal, nullptr, nullptr) == 0) Ed(e).bits |= 0x20;
}

unsigned brQEMDecim::VxClass(brVertex *v) {
  VxData &d = Vx(v);
  if (d.cls) return d.cls;
  int open = 0, valence = 0, seams = 0;
  bool tri = true, cut = false;
  brHalf *h0 = v->VxHf(), *h = h0;
  do {
    if (!h || !h->HfEd()) {
      cut = true;
      break;
    }
    valence++;
    brLoop *l = h->HfLp();
    if (!l->LpFc()->FcSf())
      open++;
    else if (LoopSize(l) != 3)
      tri = false;
    if (IsSeam(h->HfEd())) seams++;
    h = Turn(h);
  } while (h != h0 && valence < 1000000);
  if (cut) tri = false;
  unsigned cls;
  if (tri && valence == 4 && open == 0)
    cls = 0x10;
  else if (tri && open == 1 && valence >= 2 && valence <= 4)
    cls = 0x30;
  else
    cls = open > 0 ? 0x20 : 0;
  if (seams == 0)
    cls |= 0x40;
  else if ((seams == 2 && open == 0) || (seams == 1 && open == 1))
    cls |= 0x80;
  else
    cls |= 0xc0;
  d.cls = static_cast<unsigned char>(cls);
  return cls;
}

brQEMDecim::Quad brQEMDecim::VxQuad(brVertex *v) {
  VxData &d = Vx(v);
  if (d.hasQ) return d.q;
  Quad Q;
  double dt = Eps()->DistTol();
  brVector P0 = Pos(v);
  auto plane = [&](brVector const &n, int times) {
    if (n.IsZero(dt)) return;
    for (int i = 0; i < times; i++) Q.AddPlane(n, -(n * P0));
  };
  for (brHalf *h : Umbrella(v)) {
    brLoop *l = h->HfLp();
    int size = LoopSize(l);
    if (size < 3) continue;
    brVector P1 = Pos(h->NextHf()->HfVx()), Pp = Pos(h->PrevHf()->HfVx());
    if (l->LpFc()->FcSf()) {
      if (size == 3) {
        brVector n = Pp.TriNorm(P0, P1, nullptr, dt);
        plane(n, 1 + (Creased(h->PrevHf()->HfEd()) ? 1 : 0) + (Creased(h->HfEd()) ? 1 : 0));
      } else {
        brVector C;
        brHalf *x = l->LpHf();
        for (int i = 0; i < size; i++, x = x->NextHf()) C += Pos(x->HfVx());
        C = C / size;
        brVector n1 = Pp.TriNorm(P0, C, nullptr, dt), n2 = C.TriNorm(P0, P1, nullptr, dt);
        plane(n1, Creased(h->PrevHf()->HfEd()) ? 2 : 1);
        plane(n2, Creased(h->HfEd()) ? 2 : 1);
      }
    } else {
      brHalf *m = Mate(h), *mp = h->PrevHf()->MateHf();
      if (!m || !mp) continue;
      brVector A = Pos(m->NextHf()->NextHf()->HfVx());
      brVector B = Pos(mp->PrevHf()->HfVx());
      brVector m1 = P1.TriNorm(P0, A, nullptr, dt), m2 = B.TriNorm(P0, Pp, nullptr, dt);
      plane(UnitOr0((P1 - P0) % m1), 2);
      plane(UnitOr0((Pp - P0) % m2), 2);
    }
  }
  d.q = Q;
  d.hasQ = true;
  return Q;
}

bool brQEMDecim::OptFree(Quad const &Q, brVector const &p1, brVector const &p2, brVector *x) {
  double const *q = Q.q;
  double A[3][4] = {{q[0], q[1], q[2], -q[3]}, {q[1], q[4], q[5], -q[6]}, {q[2], q[5], q[7], -q[8]}};
  double tol = Eps()->PrmTol();
  for (int c = 0; c < 3; c++) {
    int p = c;
    for (int r = c + 1; r < 3; r++)
      if (std::fabs(A[r][c]) > std::fabs(A[p][c])) p = r;
    if (!(std::fabs(A[p][c]) > tol)) return false;
    if (p != c)
      for (int k = 0; k < 4; k++) std::swap(A[p][k], A[c][k]);
    for (int r = 0; r < 3; r++) {
      if (r == c) continue;
      double f = A[r][c] / A[c][c];
      for (int k = c; k < 4; k++) A[r][k] -= f * A[c][k];
    }
  }
  brVector r(A[0][3] / A[0][0], A[1][3] / A[1][1], A[2][3] / A[2][2]);
  if (!std::isfinite(r.X()) || !std::isfinite(r.Y()) || !std::isfinite(r.Z())) return false;
  brVector m = (p1 + p2) * 0.5;
  double r2 = (p1 - m).Length2(), d2 = (r - m).Length2(), dt = Eps()->DistTol();
  if (d2 > r2 && d2 > dt * dt) r = m + (r - m) * std::sqrt(r2 / d2);
  *x = r;
  return true;
}

brVector brQEMDecim::OptSeg(Quad const &Q, brVector const &p1, brVector const &p2) {
  double dt = Eps()->DistTol();
  // Error along p(t) = p1 + t (p2 - p1): a t^2 + b t + c.
  double e0 = QuadEval(Q, p1), e1 = QuadEval(Q, p2), eh = QuadEval(Q, (p1 + p2) * 0.5);
  double a = 2 * e0 + 2 * e1 - 4 * eh, b = -3 * e0 - e1 + 4 * eh;
  if (std::fabs(a) > dt) {
    double t = -b / (2 * a);
    if (!(t >= 0)) return p1;
    if (t <= 1) return p1 + t * (p2 - p1);
    return p2;
  }
  if (eh > e0 + dt || eh > e1 + dt) return e0 <= e1 ? p1 : p2;
  return (p1 + p2) * 0.5;
}

bool brQEMDecim::IsLocked(brEdge *e) {
  brHalf *L = e->LfHf(), *R = e->RtHf();
  brVertex *w1 = L->HfVx(), *w2 = R->HfVx();
  unsigned c1 = VxClass(w1), c2 = VxClass(w2), k1 = c1 & 0xc0, k2 = c2 & 0xc0;
  bool seam = IsSeam(e);
  if (k1 == 0xc0 && k2 == 0xc0) return true;
  if (k1 == 0xc0 && k2 == 0x80 && !seam) return true;
  if (k1 == 0x80 && (k2 == 0xc0 || k2 == 0x80) && !seam) return true;
  if ((c1 & 0x20) && (c2 & 0x20) && Surfaced(L) && Surfaced(R)) return true;
  if (L->NextHf() == R || R->NextHf() == L) return true;
  Umbrella u2(w2);
  brHalf *skip = L->NextHf();
  for (brHalf *a : Umbrella(w1)) {
    if (a == L || a == R->NextHf()) continue;
    brLoop *la = a->HfLp();
    if (la == L->HfLp() || la == R->HfLp()) continue;
    for (brHalf *b : u2)
      if (b != R && b != skip && b->HfLp() == la && a->PrevHf()->HfVx() != w2 && b->PrevHf()->HfVx() != w1)
        return true;
  }
  return false;
}

// The number of half-edges around v, kept until a collapse nearby changes it.
int brQEMDecim::Valence(brVertex *v) {
  VxData &d = Vx(v);
  if (d.val >= 0) return d.val;
  int n = 0;
  brHalf *h0 = v->VxHf(), *h = h0;
  do {
    n++;
    brHalf *m = Mate(h);
    if (!m) break;
    h = m->NextHf();
  } while (h && h != h0 && n < 1000000);
  d.val = n;
  return n;
}

int brQEMDecim::EdValence(brEdge *e) { return e ? Valence(e->LfHf()->HfVx()) + Valence(e->RtHf()->HfVx()) : 0; }

// The lock test as of the cached error: both hold until a collapse nearby clears them.
bool brQEMDecim::Locked(brEdge *e) {
  if (!(Ed(e).bits & 4)) {
    unsigned char bits = 4 | (IsLocked(e) ? 8 : 0);  // the test may add entries to the table
    Ed(e).bits |= bits;
  }
  return Ed(e).bits & 8;
}

bool brQEMDecim::Folds(brEdge *e, brVector const &x) {
  double dt = Eps()->DistTol();
  double const limit = -0.8660254037844386;
  for (brHalf *own : {e->RtHf(), e->LfHf()}) {
    brVertex *u = own->HfVx();
    brVector pu = Pos(u);
    Umbrella um(u);
    int n = um.size();
    // The far ends of the umbrella, each read once: the pairs share them.
    m_ends.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) {
      brHalf *m = Mate(um[i]);
      m_ends[static_cast<size_t>(i)] = m ? Pos(m->HfVx()) : brVector();
    }
    for (int i = 0; i < n; i++) {
      brHalf *t = um[i], *t2 = Turn(t);
      if (!t2 || t == own || t2 == own || t->HfEd() == t2->HfEd()) continue;
      int j = i + 1 < n ? i + 1 : 0;
      brVector const &px = m_ends[static_cast<size_t>(i)];
      brVector py = um[j] == t2 ? m_ends[static_cast<size_t>(j)] : Pos(Mate(t2)->HfVx());
      brVector o = TriUnit(pu, py, px, dt);
      if (IsZeroVec(o)) continue;
      brVector nw = TriUnit(x, py, px, dt);
      if (o * nw <= limit) return true;
      // The face must also keep the side it faced when the run started: the limit above lets
      // one collapse turn a thin triangle by up to 150 degrees, and turns add up from collapse
      // to collapse, so a face could end up folded over or without area.
      size_t fid = static_cast<size_t>(t2->HfLp()->LpFc()->ElID());
      if (fid < m_fcIx.size() && m_fcIx[fid] >= 0) {
        std::array<float, 3> const &sf = m_fcStart[static_cast<size_t>(m_fcIx[fid])];
        brVector st(sf[0], sf[1], sf[2]);
        if (!IsZeroVec(st) && !(st * nw > 0)) return true;
      }
    }
  }
  return false;
}

void brQEMDecim::EdCost(brEdge *e) {
  EdData &d = Ed(e);
  if ((d.bits & 3) == 3) return;
  brHalf *L = e->LfHf(), *R = e->RtHf();
  brVertex *w1 = L->HfVx(), *w2 = R->HfVx();
  brVector p1 = Pos(w1), p2 = Pos(w2);
  unsigned c1 = VxClass(w1), c2 = VxClass(w2), k1 = c1 & 0xc0, k2 = c2 & 0xc0;
  Quad Q = QuadSum(VxQuad(w1), VxQuad(w2));
  brVector x;
  auto freeOpt = [&] {
    if (!OptFree(Q, p1, p2, &x)) x = OptSeg(Q, p1, p2);
  };
  if (k1 > k2) {
    x = p1;
  } else if (k2 > k1) {
    x = p2;
  } else if (k1 == 0x80) {
    x = OptSeg(Q, p1, p2);
  } else if ((c1 & 0x20) || (c2 & 0x20)) {
    bool o1 = c1 & 0x20, o2 = c2 & 0x20;
    if (o1 && !o2) {
      x = p1;
    } else if (o2 && !o1) {
      x = p2;
    } else {
      auto few = [](brVertex *v) {
        brHalf *h = v->VxHf();
        return h && h->HfEd() && Turn(h) == h->PrevHf()->MateHf();
      };
      bool f1 = few(w1), f2 = few(w2);
      if (f1 && !f2)
        x = p1;
      else if (f2 && !f1)
        x = p2;
      else
        freeOpt();
    }
  } else {
    freeOpt();
  }
  double err = Locked(e) ? kInf : QuadEval(Q, x);
  if (k1 == 0x80 && k2 == 0x80 && m_penalty && !IsSeam(e) && std::isfinite(err)) err += 20000.0;
  if (err < kInf && !NoFold(e, x)) err = kInf;
  EdData &dd = Ed(e);
  dd.pos = x;
  dd.err = err;
  dd.bits |= 3;
}

double brQEMDecim::EdError(brEdge *e) {
  EdCost(e);
  return Ed(e).err;
}

brVector brQEMDecim::EdPosition(brEdge *e) {
  EdCost(e);
  return Ed(e).pos;
}

double brQEMDecim::Cost(brEdge *e) { return EdError(e); }

// ---- candidates ------------------------------------------------------------------------------

brHalf *brQEMDecim::TriPrev(brHalf *h) {
  if (!h || !Surfaced(h)) return nullptr;
  brHalf *n = h->NextHf();
  if (n == h || n->NextHf() == h || n->NextHf()->NextHf() != h) return nullptr;
  return h->PrevHf();
}

bool brQEMDecim::IsRingEd(brEdge *e) {
  brHalf *L = e->LfHf(), *R = e->RtHf();
  if (!(VxClass(L->HfVx()) & 0x10) || !(VxClass(R->HfVx()) & 0x10)) return false;
  return Creased(R->NextHf()->HfEd()) == Creased(L->PrevHf()->HfEd()) &&
         Creased(R->PrevHf()->HfEd()) == Creased(L->NextHf()->HfEd());
}

namespace {

void AddCost(double &sum, double c) { sum = std::isfinite(sum) && std::isfinite(c) ? sum + c : kInf; }

}  // namespace

bool brQEMDecim::GrowRing(brEdge *e, bool forwards, std::vector<int> &list, double &sum) {
  brHalf *h;
  if (forwards) {
    Queue(e);
    list.insert(list.begin(), e->ElID());
    sum = Cost(e);
    h = e->LfHf();
  } else {
    h = e->RtHf();
  }
  if (!Surfaced(h)) return false;
  for (int guard = 0; guard < 10000000; guard++) {
    brHalf *m = h->NextHf()->NextHf()->MateHf();
    if (!m) return false;
    h = m;
    brEdge *f = h->HfEd();
    if (f == e) return true;
    if (Locked(f)) return false;
    auto add = [&] {
      if (forwards)
        list.insert(list.begin(), f->ElID());
      else
        list.push_back(f->ElID());
      AddCost(sum, Cost(f));
    };
    if (IsRingEd(f)) {
      Queue(f);
      add();
      if (!Surfaced(h)) return false;
    } else {
      add();
      return false;
    }
  }
  return false;
}

// A ring of edges across a strip of regular triangles, grown both ways from e unless it
// closes; the error is the mean of its members' costs.
void brQEMDecim::RingCand(brEdge *e, double *err, std::vector<int> &list) {
  double sum = 0;
  if (!GrowRing(e, true, list, sum)) GrowRing(e, false, list, sum);
  *err = sum / static_cast<double>(list.size());
}

// One side of an ordinary candidate: in front, e itself and then the edge before it in its
// left triangle; at the back, the edge before it in its right triangle. A neighbour joins only
// when it is neither a ring edge nor locked (nor, at the back, already the first member).
void brQEMDecim::AddTriEd(brEdge *e, bool front, std::vector<int> &list, double &sum) {
  brHalf *h;
  if (front) {
    Queue(e);
    list.push_back(e->ElID());
    sum = Cost(e);
    h = e->LfHf();
  } else {
    h = e->RtHf();
  }
  brHalf *t = TriPrev(h);
  if (!t) return;
  brEdge *f = t->HfEd();
  if (IsRingEd(f) || Locked(f)) return;
  if (front) {
    list.insert(list.begin(), f->ElID());
  } else {
    if (f->ElID() == list.front()) return;
    list.push_back(f->ElID());
  }
  AddCost(sum, Cost(f));
}

// An edge with the neighbouring edges of its two triangles; none when a neighbour is a free
// ring edge (the ring's candidate takes e's place).
void brQEMDecim::PairCand(brEdge *e, double *err, std::vector<int> &list) {
  brHalf *tl = TriPrev(e->LfHf()), *tr = TriPrev(e->RtHf());
  auto ringNext = [&](brHalf *t) { return t && IsRingEd(t->HfEd()) && !Locked(t->HfEd()); };
  if (ringNext(tl) || ringNext(tr)) {
    Queue(e);
    return;
  }
  double sum = 0;
  AddTriEd(e, true, list, sum);
  AddTriEd(e, false, list, sum);
  *err = sum / static_cast<double>(list.size());
}

void brQEMDecim::MakeCand(brEdge *e, double *err, std::vector<int> &list) {
  list.clear();
  if (Queued(e)) return;
  double sum = 0;
  if (Locked(e)) {
    Queue(e);
    list.push_back(e->ElID());
    sum = Cost(e);
  } else if (IsRingEd(e)) {
    RingCand(e, &sum, list);
  } else {
    PairCand(e, &sum, list);
    if (list.empty()) return;
  }
  if (!list.empty()) {
    brModel *m = Cur();
    for (int end : {0, 1}) {
      brEdge *f = m->FindEd(end ? list.back() : list.front());
      if (f && !IsRingEd(f) && TriPrev(f->LfHf()) && TriPrev(f->RtHf())) sum *= 1.4142135623730951;
    }
  }
  *err = sum;
}

void brQEMDecim::NextCand(std::vector<int> &out) {
  out.clear();
  brModel *m = Cur();
  for (;;) {
    m_work.swap(m_pending);
    m_pending.clear();
    brEdge *all = nullptr;
    if (m_allPending) {
      m_allPending = false;
      if (brShell *s = Shell()) all = s->TopEd();
    }
    for (size_t i = 0; all || i < m_work.size();) {
      brEdge *e;
      if (all) {
        e = all;
        all = all->NextEd();
      } else {
        e = m->FindEd(m_work[i++]);
      }
      if (!e) continue;
      double err = 0;
      MakeCand(e, &err, m_cand);
      if (m_cand.empty()) continue;
      int n = static_cast<int>(m_cand.size());
      brEdge *first = m->FindEd(m_cand.front());
      brEdge *last = m_cand.front() == m_cand.back() ? first : m->FindEd(m_cand.back());
      int endVal = EdValence(first) + EdValence(last);
      // A ring marks all its edges; another candidate is the one of the edge it was made for,
      // its starter, which the tree keeps with it.
      int starter = n > 1 && IsRingEd(e) ? -1 : e->ElID();
      int node = starter >= 0 ? Remade(e, err, n, endVal) : -1;
      if (node < 0) node = m_tree->Insert(err, m_cand.data(), n, endVal, starter);
      for (int x : m_cand)
        if (brEdge *f = m->FindEd(x)) AddNodeRef(Ed(f), node);
    }
    DropStale();
    double key = 0;
    int node = m_tree->Min(&key);
    if (!(key < kInf)) return;
    // A candidate whose first edge went with an earlier collapse is stale: it would come back
    // as the least error forever. It leaves the tree, and its other edges get new candidates.
    if (m_tree->Size(node) == 0 || !m->FindEd(m_tree->IdData(node)[0])) {
      DropCand(node, nullptr);
      continue;
    }
    int const *ids = m_tree->IdData(node);
    out.assign(ids, ids + m_tree->Size(node));
    return;
  }
}

// The candidates holding the edge leave the tree; the edges that started them need new ones.
// Only the starters are re-queued, not every edge of the removed candidates in turn: that
// would spread from candidate to overlapping candidate over the whole shell at every collapse.
void brQEMDecim::Dequeue(brEdge *e) {
  if (!TakeQueued(e->ElID())) return;
  m_pending.push_back(e->ElID());
  for (int node; (node = FirstRef(Ed(e))) >= 0;) DropCand(node, e, true);
}

// The re-make of e's candidate against the node it had before: the same list, error and end
// valence keep the node where it stands in the tree (most candidates around a collapse come
// out unchanged); otherwise the old node goes. The node kept, else -1.
int brQEMDecim::Remade(brEdge *e, double err, int n, int endVal) {
  EdData &d = Ed(e);
  int old = d.stale;
  if (old < 0) return -1;
  d.stale = -1;
  // (The node is the one e started: DropCand leaves it on its starter's entry only.)
  bool same = m_tree->Size(old) == n && m_tree->Key(old) == err && m_tree->EndVal(old) == endVal &&
              std::equal(m_cand.begin(), m_cand.end(), m_tree->IdData(old));
  if (same) return old;
  m_tree->Remove(old);
  return -1;
}

// Nodes whose starters made no candidate again (the edge went, or joined another candidate)
// leave the tree.
void brQEMDecim::DropStale() {
  for (auto const &[node, id] : m_stale) {
    EdData &d = m_ed[static_cast<size_t>(m_edIx[static_cast<size_t>(id)])];
    if (d.stale != node) continue;
    d.stale = -1;
    m_tree->Remove(node);
  }
  m_stale.clear();
}

// A candidate leaves the tree and the edges that hold it; the edge that started it other than
// `gone` is queued for a new one, and every edge of a ring is dequeued.
void brQEMDecim::DropCand(int node, brEdge *gone, bool keep) {
  brModel *m = Cur();
  int const *p = m_tree->IdData(node);
  m_ids.assign(p, p + m_tree->Size(node));
  int starter = m_tree->Tag(node);
  for (int id : m_ids) {
    size_t k = static_cast<size_t>(id);
    if (k < m_edIx.size() && m_edIx[k] >= 0) DelNodeRef(m_ed[static_cast<size_t>(m_edIx[k])], node);
  }
  // A candidate with a starter stays in the tree until that edge's re-make shows whether it
  // changed (see Remade).
  size_t sk = static_cast<size_t>(starter);
  if (keep && starter >= 0 && sk < m_edIx.size() && m_edIx[sk] >= 0 &&
      m_ed[static_cast<size_t>(m_edIx[sk])].stale < 0) {
    m_ed[static_cast<size_t>(m_edIx[sk])].stale = node;
    m_stale.emplace_back(node, starter);
  } else {
    m_tree->Remove(node);
  }
  if (starter < 0) {
    // A ring's end members are edges outside the ring that started candidates of their own:
    // those go as well (a member is dequeued, not only queued again), or each re-make of the
    // ring would leave another candidate of the same edge behind, with the valences of its
    // time.
    std::vector<int> ring(m_ids);
    for (int id : ring) {
      brEdge *f = m->FindEd(id);
      if (f && f != gone) Dequeue(f);
    }
    return;
  }
  for (int id : m_ids) {
    if (id != starter) continue;
    brEdge *f = m->FindEd(id);
    if (!f || f == gone) continue;
    if (!TakeQueued(id)) continue;
    m_pending.push_back(id);
  }
}

// The candidates around v leave the tree: those of v's edges and of the triangle edges next
// to them.
void brQEMDecim::DequeueAround(brVertex *v) {
  for (brHalf *h : Umbrella(v)) {
    Dequeue(h->HfEd());
    for (brHalf *x : {h, Mate(h)}) {
      brHalf *t = TriPrev(x);
      if (!t) continue;
      Dequeue(t->HfEd());
      if (brHalf *t2 = TriPrev(Mate(t))) Dequeue(t2->HfEd());
    }
  }
}

// The candidates around v leave the tree, and the cached costs of v's edges go.
void brQEMDecim::Stale(brVertex *v) {
  DequeueAround(v);
  for (brHalf *h : Umbrella(v)) Ed(h->HfEd()).bits &= ~15;
}

// ---- cache warm-up ---------------------------------------------------------------------------

namespace {

inline void Fetch(void const *p) {
  if (p) __builtin_prefetch(p);
}

}  // namespace

// A collapse and the re-made candidates around it read the faces around the vertices up to two
// edges from its ends, the points of those vertices and of the ring beyond, and the work-table
// entries and tree leaves of the candidates there. In a large shell next to none of it is in
// the caches, and each walk reads one element after another. So those elements are asked for
// beforehand: the umbrella walks of a ring of vertices advance one step at a time all
// together, so that their memory reads overlap, and each kind of table entry is asked for in
// one sweep once its index is known. Only cache hints: nothing is changed.
void brQEMDecim::Warm(brEdge *e) {
  std::vector<brVertex *> &vs = m_warmVx;
  std::vector<WarmWalk> &ws = m_warmWalks;
  vs.clear();
  m_warmEd.clear();
  m_warmLp.clear();
  brVertex *seen[256] = {};
  auto add = [&](brVertex *v) {
    if (!v || vs.size() >= 200) return;
    size_t k = (reinterpret_cast<uintptr_t>(v) >> 4) * 0x9E3779B97F4A7C15ull >> 56;
    while (seen[k]) {
      if (seen[k] == v) return;
      k = (k + 1) & 255;
    }
    seen[k] = v;
    vs.push_back(v);
    Fetch(v);
  };
  add(e->LfHf()->HfVx());
  add(e->RtHf()->HfVx());
  size_t from = 0;
  for (int ring = 0; ring < 3; ring++) {
    size_t to = vs.size();
    ws.clear();
    for (size_t i = from; i < to; i++)
      if (brHalf *h = vs[i]->VxHf()) {
        ws.push_back({h, h, nullptr, nullptr, 0});
        Fetch(h);
      }
    size_t live = ws.size();
    while (live) {
      for (size_t i = 0; i < live; i++) {
        WarmWalk &w = ws[i];
        w.ed = w.h->HfEd();
        Fetch(w.ed);
        brLoop *l = w.h->HfLp();
        Fetch(l);
        if (l) m_warmLp.push_back(l);
        if (w.ed) m_warmEd.push_back(w.ed);
      }
      for (size_t i = 0; i < live; i++) {
        WarmWalk &w = ws[i];
        w.m = Mate(w.h);
        if (!w.m) continue;
        Fetch(w.m);
        size_t id = static_cast<size_t>(w.ed->ElID());
        if (id < m_edIx.size()) Fetch(&m_edIx[id]);
      }
      for (size_t i = 0; i < live;) {
        WarmWalk &w = ws[i];
        brHalf *n = w.m ? w.m->NextHf() : nullptr;
        if (w.m) add(w.m->HfVx());
        if (!n || n == w.h0 || ++w.steps > 64) {
          ws[i] = ws[--live];
          continue;
        }
        w.h = n;
        Fetch(n);
        i++;
      }
    }
    from = to;
  }
  // The points, their data and the vertex table entries.
  for (brVertex *v : vs) {
    Fetch(v->VxPt());
    size_t id = static_cast<size_t>(v->ElID());
    if (id < m_vxIx.size()) Fetch(&m_vxIx[id]);
  }
  for (brVertex *v : vs) {
    if (brPoint *p = v->VxPt()) Fetch(p->PtData());
    size_t id = static_cast<size_t>(v->ElID());
    if (id < m_vxIx.size() && m_vxIx[id] >= 0) Fetch(&m_vx[static_cast<size_t>(m_vxIx[id])]);
  }
  // The edge table entries, then the candidates holding those edges: their handles, then their
  // leaves; and the faces.
  for (brEdge *f : m_warmEd) {
    size_t id = static_cast<size_t>(f->ElID());
    if (id < m_edIx.size() && m_edIx[id] >= 0) Fetch(&m_ed[static_cast<size_t>(m_edIx[id])]);
  }
  for (int pass = 0; pass < 2; pass++)
    for (brEdge *f : m_warmEd) {
      size_t id = static_cast<size_t>(f->ElID());
      if (id >= m_edIx.size() || m_edIx[id] < 0) continue;
      EdData const &d = m_ed[static_cast<size_t>(m_edIx[id])];
      for (int i = 0; i < d.nref; i++) {
        if (pass)
          m_tree->FetchLeaf(d.ref[i]);
        else
          m_tree->Fetch(d.ref[i]);
      }
    }
  for (brLoop *l : m_warmLp) Fetch(l->LpFc());
  for (brLoop *l : m_warmLp) {
    size_t id = l->LpFc() ? static_cast<size_t>(l->LpFc()->ElID()) : 0;
    if (id && id < m_fcIx.size()) Fetch(&m_fcIx[id]);
  }
}

// ---- vertex-id lists -------------------------------------------------------------------------

void brQEMDecim::GetVtxIds(brVertex *v, std::vector<int> &W) {
  if (m_key.empty() || !v) return;
  brPtr<brAtData> a = v->FindAttr(m_key.c_str());
  if (!a) return;
  int const *p = static_cast<int const *>(a->AtData());
  W.insert(W.end(), p, p + a->AtSize());
}

void brQEMDecim::SetVtxIds(brVertex *v, std::vector<int> const &W) {
  if (m_key.empty() || !v) return;
  brPtr<brAtData> a(new brAtInt(m_key.c_str()));
  a->SetData(W.data(), static_cast<int>(W.size()));
  v->SetAttr(a, 0);
}

// ---- corner attributes -----------------------------------------------------------------------

// The value at x in the face of h from the end values a (at h) and b (at h's next), and a
// third value and point: the third corner of a triangle, else the means over the face.
void brQEMDecim::InterpVec(brHalf *h, brVector const &a, brVector const &b, char const *key,
                           brVector const &x, brVector *out) {
  double dt = Eps()->DistTol(), pt = Eps()->PrmTol();
  brLoop *l = h->HfLp();
  int n = LoopSize(l);
  brVector pa = Pos(h->HfVx()), pb = Pos(h->NextHf()->HfVx()), p3, v3;
  if (n == 3) {
    brHalf *t = h->NextHf()->NextHf();
    p3 = Pos(t->HfVx());
    if (!ReadVec(t, key, &v3)) v3 = (a + b) * 0.5;
  } else {
    brHalf *t = l->LpHf();
    for (int i = 0; i < n; i++, t = t->NextHf()) {
      brVector v;
      if (ReadVec(t, key, &v)) v3 += v;
      p3 += Pos(t->HfVx());
    }
    p3 = p3 / n;
    v3 = v3 / n;
  }
  double s = 0, t = 0;
  if ((x - p3).CrossLine(pa - p3, pb - p3, s, t, dt, pt))
    *out = v3 + s * (a - v3) + t * (b - v3);
  else
    *out = (a + b) * 0.5;
}

void brQEMDecim::MoveAttrs(brHalf *h1, brHalf *h2, brVector const &x, double c) {
  if (!m_nrm && !m_crd && !m_col) return;
  brHalf *sides[2] = {h1, h2};
  // Whether a side has a value of the key at both ends of the edge: only such a side gets a new
  // one, so the tests around both ends are made only when a side does (most meshes have
  // no corner normals, and the smooth test of a corner without one measures two faces).
  auto anySide = [&](char const *key) {
    brVector a, b;
    for (brHalf *h : sides)
      if (ReadVec(h, key, &a) && ReadVec(h->NextHf(), key, &b)) return true;
    return false;
  };
  // Normals: sums of the corner normals along the smooth walks around both ends.
  if (m_nrm && anySide("H@PntNrm")) {
    std::unordered_map<brHalf *, bool> pass;
    for (brHalf *s : sides)
      for (brHalf *g : Umbrella(s->HfVx())) pass[g] = brIsSmoothHf(g, c, nullptr, nullptr, nullptr) == 1;
    auto passes = [&](brHalf *g) {
      auto it = pass.find(g);
      return it != pass.end() && it->second;
    };
    brVector nv[2];
    bool have[2] = {false, false};
    std::vector<brHalf *> walk[2][2];
    for (int s = 0; s < 2; s++) {
      brHalf *h = sides[s], *o = sides[1 - s], *n = h->NextHf();
      brVector a, b;
      if (!ReadVec(h, "H@PntNrm", &a) || !ReadVec(n, "H@PntNrm", &b)) continue;
      // Around the start of h, away from the edge.
      std::vector<brHalf *> &wa = walk[s][0];
      wa.push_back(h);
      brVector suma = CornerNormal(h);
      for (brHalf *g = h;;) {
        brHalf *p = g->PrevHf()->MateHf();
        if (!p || p == h || !passes(p)) break;
        wa.push_back(p);
        suma += CornerNormal(p);
        g = p;
      }
      std::vector<brHalf *> &wb = walk[s][1];
      wb.push_back(n);
      brVector sumb = CornerNormal(n);
      for (brHalf *g = n; passes(g);) {
        brHalf *q = Turn(g);
        if (!q || q == o) break;
        wb.push_back(q);
        sumb += CornerNormal(q);
        g = q;
      }
      // Each end's sum is its averaged normal: how many corners stand there does not weigh.
      brVector v;
      InterpVec(h, UnitOr0(suma), UnitOr0(sumb), "H@PntNrm", x, &v);
      nv[s] = UnitOr0(v);
      have[s] = true;
    }
    if (have[0] && have[1] && passes(h1)) nv[0] = nv[1] = UnitOr0(nv[0] + nv[1]);
    for (int s = 0; s < 2; s++)
      if (have[s])
        for (auto const &w : walk[s])
          for (brHalf *g : w) WriteVec(g, m_nrm, nv[s]);
  }
  // Texture coordinates and colours: interpolated, shared across a non-seam edge.
  std::pair<brPtr<brAtData>, char const *> defs[2] = {{m_crd, "H@TxtCrd"}, {m_col, "H@PntCol"}};
  for (auto const &d : defs) {
    if (!d.first || !anySide(d.second)) continue;
    std::unordered_map<brHalf *, bool> seam;
    for (brHalf *s : sides)
      for (brHalf *g : Umbrella(s->HfVx())) seam[g] = brIsSeamEd(g->HfEd());
    auto passes = [&](brHalf *g) { return !seam[g]; };
    brVector nv[2];
    bool have[2] = {false, false};
    std::vector<brHalf *> walk[2];
    for (int s = 0; s < 2; s++) {
      brHalf *h = sides[s], *o = sides[1 - s], *n = h->NextHf();
      brVector a, b;
      if (!ReadVec(h, d.second, &a) || !ReadVec(n, d.second, &b)) continue;
      if (&d == &defs[0])  // texture coordinates
        InterpTxt(h, a, b, x, &nv[s]);
      else
        InterpVec(h, a, b, d.second, x, &nv[s]);
      have[s] = true;
      walk[s].push_back(h);
      for (brHalf *g = h;;) {
        brHalf *p = g->PrevHf()->MateHf();
        if (!p || p == h || !passes(p)) break;
        walk[s].push_back(p);
        g = p;
      }
      walk[s].push_back(n);
      for (brHalf *g = n; passes(g);) {
        brHalf *q = Turn(g);
        if (!q || q == o) break;
        walk[s].push_back(q);
        g = q;
      }
    }
    if (have[0] && have[1] && !brIsSeamEd(h1->HfEd())) nv[0] = nv[1] = (nv[0] + nv[1]) * 0.5;
    for (int s = 0; s < 2; s++)
      if (have[s])
        for (brHalf *g : walk[s]) WriteVec(g, d.first, nv[s]);
  }
}

// ---- collapse --------------------------------------------------------------------------------

int brQEMDecim::Collapse(std::vector<int> const &ids, double angle) {
  double c = std::cos(angle);
  int removed = 0;
  bool any = false;
  brModel *mdl = Cur();
  brEuler *eu = Eu();
  for (size_t idx = 0; idx < ids.size(); idx++) {
    brEdge *e = mdl->FindEd(ids[idx]);
    if (!e) continue;
    if (idx == 0) Warm(e);
    any = true;
    if (idx == 0 && IsLocked(e)) return -1;
    // A later member is measured again after the collapses before it: one that would now
    // fold a neighbour or is locked stays.
    if (idx > 0 && !(EdError(e) < kInf)) continue;
    brHalf *h1 = e->LfHf(), *h2 = e->RtHf();
    brVertex *w1 = h1->HfVx(), *w2 = h2->HfVx();
    int L1 = h1->HfLp()->ElID(), L2 = h2->HfLp()->ElID();
    Quad Q1 = VxQuad(w1), Q = QuadSum(Q1, VxQuad(w2));
    brVector x = EdPosition(e);
    if (w1 != w2) MoveAttrs(h1, h2, x, c);
    for (brVertex *w : {w1, w2}) {
      brPoint q = PtAt(x);
      eu->ChgPtData(w, &q);
      Vx(w).cls = 0;
      Vx(w).val = -1;
      Vx(w).hasQ = false;
    }
    std::vector<int> W;
    GetVtxIds(w1, W);
    Dequeue(e);
    if (w1 == w2) {
      brFace *f1 = h1->HfLp()->LpFc(), *f2 = h2->HfLp()->LpFc();
      if (f1->FcSf() && !f2->FcSf()) {
        brSurface empty;
        eu->MkFcSf(f2, &empty);
      } else if (!f1->FcSf() && f2->FcSf()) {
        eu->SetFcSfData(f2);
      }
      eu->KEF(h1, h2, nullptr);
      Vx(w1).q = Q1;
    } else {
      GetVtxIds(w2, W);
      eu->JVKE(h2, h1);
      removed++;
      Vx(w1).q = Q;
    }
    Vx(w1).hasQ = true;
    // Faces of one or two sides left by the collapse go.
    for (int lid : {L1, L2}) {
      for (int guard = 0; guard < 1000000; guard++) {
        brLoop *l = mdl->FindLp(lid);
        if (!l) break;
        brHalf *h = l->LpHf();
        if (!h || !h->HfEd()) break;
        int n = LoopSize(l);
        if (n >= 3) break;
        if (n == 1) {
          brHalf *m = Mate(h);
          lid = m->HfLp()->ElID();
          Dequeue(h->HfEd());
          eu->KEF(m, h, nullptr);
          continue;
        }
        if (h->HfVx() != w1 && h->NextHf()->HfVx() == w1) h = h->NextHf();
        brHalf *nx = h->NextHf();
        Dequeue(h->HfEd());
        eu->KEF(Mate(h), h, nullptr);
        if (nx->PrevHf() != Mate(nx)) break;
        GetVtxIds(nx->HfVx(), W);
        int nl = nx->HfLp()->ElID();
        Dequeue(nx->HfEd());
        eu->KEV(nx, nullptr, nullptr);
        removed++;
        if (!w1->VxHf() || !w1->VxHf()->HfEd()) {
          brFace *f = w1->VxHf() ? w1->VxHf()->HfLp()->LpFc() : nullptr;
          if (f && f->FcSf()) eu->SetFcSfData(f);
          if (w1->VxHf()) eu->KVFSS(w1->VxHf(), nullptr, nullptr, nullptr);
          return -1;
        }
        lid = nl;
      }
    }
    // The neighbourhood's classes, quadrics, seams and candidates are stale: every vertex of
    // the faces around w1, each once (a second visit would find nothing left to do).
    std::vector<brVertex *> &near = m_near;
    near.clear();
    for (brHalf *h : Umbrella(w1)) {
      Ed(h->HfEd()).bits &= ~0xc0;
      brHalf *g = h, *g0 = h;
      int guard = 0;
      do {
        brVertex *u = g->HfVx();
        if (std::find(near.begin(), near.end(), u) == near.end()) {
          near.push_back(u);
          Vx(u).cls = 0;
          Vx(u).val = -1;
          Stale(u);
        }
        g = g->NextHf();
      } while (g && g != g0 && ++guard < 1000000);
    }
    brVertex *surv = w1;
    brHalf *wh = w1->VxHf();
    if (wh && wh->HfEd() && wh->PrevHf() == Mate(wh)) {
      brVertex *u = Mate(wh)->HfVx();
      GetVtxIds(u, W);
      Dequeue(wh->HfEd());
      eu->KEV(wh, nullptr, nullptr);
      removed++;
      surv = u;
    }
    SetVtxIds(surv, W);
  }
  if (!any && removed == 0) return -2;
  return removed;
}

// ---- run -------------------------------------------------------------------------------------

// Storage of the working lists that cannot be had fails the run as the kernel's memory error, as
// the tree's does: callers catch the kernel's errors.
void brQEMDecim::Run(double ratio, double angle) {
  try {
    Steps(ratio, angle);
  } catch (std::bad_alloc const &) {
    throw brErrNoMemory("brQEMDecim", 30);
  }
}

void brQEMDecim::Steps(double ratio, double angle) {
  brShell *s = Shell();
  if (!s) return;
  if (!s->TopEd()) {
    Eu()->KillShl(s);
    return;
  }
  if (!(angle >= 0)) angle = 0;
  if (angle > 3.141592653589793) angle = 3.141592653589793;
  int n = 0;
  for (brVertex *v = s->TopVx(); v; v = v->NextVx()) n++;
  m_initial = m_current = n;
  Init(angle);
  std::vector<int> ids;
  while (static_cast<double>(m_current) / m_initial > ratio && m_current > 16) {
    NextCand(ids);
    if (ids.empty()) break;
    int k = Collapse(ids, angle);
    if (k < 0) break;
    m_current -= k;
  }
  s = Shell();
  if (!s) return;
  std::vector<int> two;
  for (brVertex *v = s->TopVx(); v; v = v->NextVx()) {
    brHalf *h = v->VxHf();
    if (!h || !h->HfEd() || h->NextHf() == h) continue;
    brHalf *m = Mate(h);
    if (h->PrevHf()->MateHf() == m->NextHf() && Surfaced(h) && Surfaced(m)) two.push_back(v->ElID());
  }
  brModel *mdl = Cur();
  for (int id : two) {
    brVertex *v = mdl->FindVx(id);
    if (!v) continue;
    brHalf *h = v->VxHf();
    if (h->NextHf() == h) {
      Eu()->KillShl(v->VxShl());
      return;
    }
    Eu()->KVE(h, nullptr);
  }
}
