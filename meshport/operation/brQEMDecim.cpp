// Edge-collapse decimation by quadric errors.
#include "brQEMDecim.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "brAtValue.h"
#include "brWorld.h"

using namespace brOpUtil;

namespace {

// Thins out a shell by collapsing edges, cheapest first, where the cost is the squared distance to
// the planes gathered at both ends. Run drives it: Init marks creases, NextCand turns pending
// edges into candidates in a tree and returns the cheapest, and Collapse carries it out. Classes,
// quadrics and costs are worked out on demand and cached by element id. After each collapse the
// surroundings are uncached and their edges queued again, so the next NextCand measures them anew.
// Init must come before the first cost, because creases weigh in the quadrics and decide which
// edges form rings.
double const kInf = std::numeric_limits<double>::infinity();

// A face without a surface stands for the open side of a border, so this is the test for real
// material beside a half-edge.
bool Surfaced(brHalf *h) { return h && h->HfLp()->LpFc()->FcSf(); }

// The half-edges of v's umbrella; the walk ends early at a half-edge without edge.
std::vector<brHalf *> Umbrella(brVertex *v) { return Outgoing(v); }

// Steps to the next half-edge leaving the same vertex, or gives null where there is no mate to
// cross.
brHalf *Turn(brHalf *h) { return h->MateHf() ? h->MateHf()->NextHf() : nullptr; }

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

// With a map, a face missing from it gives a zero vector, which callers treat as undecided.
// Without one the normal is calculated from the outer loop, or from h's own loop if the face has
// no outer one.
brVector FaceNormal(brHalf *h, std::unordered_map<int, brVector> const *fn) {
  brFace *f = h->HfLp()->LpFc();
  if (fn) {
    auto it = fn->find(f->ElID());
    return it != fn->end() ? it->second : brVector();
  }
  brVector n;
  brLoop *l = f->OutLp() ? f->OutLp() : h->HfLp();
  l->LpNrm(n, nullptr, nullptr);
  return n;
}

// The normal that the smooth test reads at a corner.
brVector CornerNormal(brHalf *h, std::unordered_map<int, brVector> const *fn) {
  brVector v;
  if (ReadVec(h, "H@PntNrm", &v)) return v;
  return FaceNormal(h, fn);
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

// Returns 1 for smooth, 0 for a crease and -1 when a side or a normal is missing. The normals
// across the edge are compared at both ends, and both must pass. With c = 0.866 (30 degrees), unit
// normals 20 degrees apart give 0.940 and pass, 40 degrees apart give 0.766 and make a crease.
// With c = 1 even equal unit normals do not pass.
int brIsSmoothHf(brHalf *h, double c, std::unordered_map<int, brVector> const *fn, brVector *na,
                 brVector *nd) {
  brHalf *m = h->MateHf();
  if (!m || !Surfaced(h) || !Surfaced(m)) return -1;
  double dt = Eps()->DistTol();
  brVector n[4];
  brHalf *at[4] = {h, m, h->NextHf(), m->NextHf()};
  for (int i = 0; i < 4; i++) {
    n[i] = CornerNormal(at[i], fn);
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

// ---- quadrics --------------------------------------------------------------------------------

void brQEMDecim::Quad::AddPlane(brVector const &n, double d) {
  // Adds the products of (a, b, c, d) with itself. Only the upper triangle of the symmetric 4 by 4
  // matrix is kept, row by row: aa, ab, ac, ad, bb, bc, bd, cc, cd, dd. OptFree picks its
  // coefficients by these positions.
  double a = n.X(), b = n.Y(), c = n.Z();
  double v[4] = {a, b, c, d};
  int k = 0;
  for (int i = 0; i < 4; i++)
    for (int j = i; j < 4; j++) q[k++] += v[i] * v[j];
}

// Off-diagonal terms count twice, as only one of each pair is stored. For unit normals the result
// is the sum of squared distances: the plane z = 1 has n = (0,0,1) and d = -1, and at z = 3 gives
// 9 - 6 + 1 = 4.
double brQEMDecim::Quad::Eval(brVector const &x) const {
  double v[4] = {x.X(), x.Y(), x.Z(), 1.0};
  double s = 0;
  int k = 0;
  for (int i = 0; i < 4; i++)
    for (int j = i; j < 4; j++, k++) s += (i == j ? 1.0 : 2.0) * q[k] * v[i] * v[j];
  return s;
}

// ---- context ---------------------------------------------------------------------------------

brQEMDecim::brQEMDecim(brShell *shell, char const *vertexKey, unsigned flags) {
  if (!shell) return;
  m_shell = shell->ElID();
  brModel *m = Cur();
  m_ed.resize(static_cast<size_t>(m->MaxEdID()) + 1);
  m_vx.resize(static_cast<size_t>(m->MaxVxID()) + 1);
  int n = 0;
  // Each edge starts out pending, so the first NextCand builds candidates for the whole shell.
  for (brEdge *e = shell->TopEd(); e; e = e->NextEd(), n++) m_pending.push_back(e->ElID());
  m_tree.reset(new brQEMTree(n));
  m_nrm = brCurWorld->FindAttr("H@PntNrm");
  m_crd = brCurWorld->FindAttr("H@TxtCrd");
  m_col = brCurWorld->FindAttr("H@PntCol");
  if (vertexKey) m_key = vertexKey;
  m_penalty = (flags & 0x100) != 0;
}

brQEMDecim::~brQEMDecim() = default;

// Looked up by id on each call, because a collapse can remove the shell.
brShell *brQEMDecim::Shell() const { return m_shell ? Cur()->FindShl(m_shell) : nullptr; }

// Grows the table for ids created later. Growing moves the entries, so a reference from an earlier
// call must not be used after a call that may grow it.
brQEMDecim::EdData &brQEMDecim::Ed(brEdge *e) {
  size_t id = static_cast<size_t>(e->ElID());
  if (id >= m_ed.size()) m_ed.resize(id + 1);
  return m_ed[id];
}

brQEMDecim::VxData &brQEMDecim::Vx(brVertex *v) {
  size_t id = static_cast<size_t>(v->ElID());
  if (id >= m_vx.size()) m_vx.resize(id + 1);
  return m_vx[id];
}

// Bit 0x80 says the answer is known, bit 0x40 holds it. Collapse clears both around the surviving
// vertex.
bool brQEMDecim::IsSeam(brEdge *e) {
  EdData &d = Ed(e);
  if (!(d.bits & 0x80)) d.bits |= 0x80 | (brIsSeamEd(e) ? 0x40 : 0);
  return d.bits & 0x40;
}

void brQEMDecim::Init(double angle) {
  double c = std::cos(angle);
  brShell *s = Shell();
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
    if (!f->FcSf() || !f->TopLp()) continue;
    brVector n;
    f->TopLp()->LpNrm(n, nullptr, nullptr);
    m_fcNrm[f->ElID()] = n;
  }
  // Only a definite 0 marks a crease; undecided edges stay unmarked. Face normals come from the
  // map filled above. The marks are set once here and not measured again during the run.
  for (brEdge *e = s->TopEd(); e; e = e->NextEd())
    if (brIsSmoothHf(e->LfHf(), c, &m_fcNrm, nullptr, nullptr) == 0) Ed(e).bits |= 0x20;
}

// Packs two classes into one byte. The low part is 0x10 for an inner vertex with four triangles,
// 0x30 for a border vertex with two to four edges and only triangles, 0x20 for other border
// vertices, 0 otherwise. The high part is 0x40 without seams, 0x80 where one seam passes through
// or ends at the border, 0xc0 for other seam patterns. An inner four-triangle vertex with two seam
// edges gets 0x90. The result is never 0, so 0 can mean not yet known.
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

// Built from the faces around v only once. After a collapse the survivor is given the sum of both
// quadrics instead, so the error keeps referring to the planes gathered before.
brQEMDecim::Quad brQEMDecim::VxQuad(brVertex *v) {
  VxData &d = Vx(v);
  if (d.hasQ) return d.q;
  Quad Q;
  double dt = Eps()->DistTol();
  brVector P0 = Pos(v);
  auto plane = [&](brVector const &n, int times) {
    // The planes pass through v itself, so its own quadric is zero at its present position.
    // Degenerate faces add nothing.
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
        // Each crease beside the corner adds the plane once more, so a triangle between two
        // creases counts three times and holds its place better.
        plane(n, 1 + (Creased(h->PrevHf()->HfEd()) ? 1 : 0) + (Creased(h->HfEd()) ? 1 : 0));
      } else {
        // A larger face is split around the mean of its corners, and the two pieces that touch v
        // are used, each doubled if its outer edge is a crease.
        brVector C;
        brHalf *x = l->LpHf();
        for (int i = 0; i < size; i++, x = x->NextHf()) C += Pos(x->HfVx());
        C = C / size;
        brVector n1 = Pp.TriNorm(P0, C, nullptr, dt), n2 = C.TriNorm(P0, P1, nullptr, dt);
        plane(n1, Creased(h->PrevHf()->HfEd()) ? 2 : 1);
        plane(n2, Creased(h->HfEd()) ? 2 : 1);
      }
    } else {
      brHalf *m = h->MateHf(), *mp = h->PrevHf()->MateHf();
      if (!m || !mp) continue;
      // On the open side, A and B are the third corners of the triangles across the two border
      // edges. The planes added stand upright on those triangles along the border, so that pulling
      // the border inwards costs error although the surface is flat.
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

// Looks for the point of least error by setting the gradient to zero, which gives three linear
// equations solved by elimination with row exchange. Returns false and leaves x alone if there is
// no single solution, as on a flat patch; EdCost then falls back on OptSeg.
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
  // Keeps the point within the sphere that has the edge as diameter. With ends (0,0,0) and
  // (2,0,0), a solution (1,3,0) is 3 from the middle and is pulled back to (1,1,0).
  if (d2 > r2 && d2 > dt * dt) r = m + (r - m) * std::sqrt(r2 / d2);
  *x = r;
  return true;
}

brVector brQEMDecim::OptSeg(Quad const &Q, brVector const &p1, brVector const &p2) {
  double dt = Eps()->DistTol();
  // Error along p(t) = p1 + t (p2 - p1): a t^2 + b t + c.
  double e0 = Q.Eval(p1), e1 = Q.Eval(p2), eh = Q.Eval((p1 + p2) * 0.5);
  // The parabola through the errors at both ends and the middle. Errors 1, 9 and 1 (middle) give a
  // = 16 and b = -8, so the least error is at t = 0.25.
  double a = 2 * e0 + 2 * e1 - 4 * eh, b = -3 * e0 - e1 + 4 * eh;
  if (std::fabs(a) > dt) {
    double t = -b / (2 * a);
    if (!(t >= 0)) return p1;
    if (t <= 1) return p1 + t * (p2 - p1);
    return p2;
  }
  // The error is nearly constant here: the cheaper end is taken if the middle is worse, otherwise
  // the middle.
  if (eh > e0 + dt || eh > e1 + dt) return e0 <= e1 ? p1 : p2;
  return (p1 + p2) * 0.5;
}

// Refuses collapses that would damage a seam, pinch the border or break the topology. Two vertices
// on seams may join only along a seam edge, and two of class 0xc0 not even then.
bool brQEMDecim::IsLocked(brEdge *e) {
  brHalf *L = e->LfHf(), *R = e->RtHf();
  brVertex *w1 = L->HfVx(), *w2 = R->HfVx();
  unsigned c1 = VxClass(w1), c2 = VxClass(w2), k1 = c1 & 0xc0, k2 = c2 & 0xc0;
  bool seam = IsSeam(e);
  if (k1 == 0xc0 && k2 == 0xc0) return true;
  if (k1 == 0xc0 && k2 == 0x80 && !seam) return true;
  if (k1 == 0x80 && (k2 == 0xc0 || k2 == 0x80) && !seam) return true;
  // Both ends lie on the border but the edge runs through material, so joining them would pinch
  // the shell.
  if ((c1 & 0x20) && (c2 & 0x20) && Surfaced(L) && Surfaced(R)) return true;
  // An end with no other edge: its two half-edges follow each other directly.
  if (L->NextHf() == R || R->NextHf() == L) return true;
  std::vector<brHalf *> bs;
  for (brHalf *b : Umbrella(w2))
    if (b != R && b != L->NextHf()) bs.push_back(b);
  for (brHalf *a : Umbrella(w1)) {
    if (a == L || a == R->NextHf()) continue;
    brLoop *la = a->HfLp();
    if (la == L->HfLp() || la == R->HfLp()) continue;
    // Another loop that holds both ends, not as neighbours along it, would touch itself at the
    // joined vertex.
    for (brHalf *b : bs)
      if (b->HfLp() == la && a->PrevHf()->HfVx() != w2 && b->PrevHf()->HfVx() != w1) return true;
  }
  return false;
}

// Compares the normals around both ends before and after the move to x. A turn of 150 degrees or
// more (cosine -0.866 or less) counts as a fold. The faces beside the edge itself are skipped, and
// so are those that had no normal before.
bool brQEMDecim::Folds(brEdge *e, brVector const &x) {
  double dt = Eps()->DistTol();
  double const limit = -0.8660254037844386;
  for (brHalf *own : {e->RtHf(), e->LfHf()}) {
    brVertex *u = own->HfVx();
    brVector pu = Pos(u);
    std::vector<brHalf *> um = Umbrella(u);
    int n = static_cast<int>(um.size());
    for (int i = 0; i < n; i++) {
      brHalf *t = um[i], *t2 = Turn(t);
      if (!t2 || t == own || t2 == own || t->HfEd() == t2->HfEd()) continue;
      brVector px = Pos(t->MateHf()->HfVx()), py = Pos(t2->MateHf()->HfVx());
      brVector o = pu.TriNorm(py, px, nullptr, dt);
      if (o.IsZero(0.0)) continue;
      brVector nw = x.TriNorm(py, px, nullptr, dt);
      if (o * nw <= limit) return true;
    }
  }
  return false;
}

// Stores target and error together, and bits 3 mark both as valid. The position is settled first,
// since the error is measured there; a locked or folding edge keeps its position but gets infinite
// error.
void brQEMDecim::EdCost(brEdge *e) {
  EdData &d = Ed(e);
  if ((d.bits & 3) == 3) return;
  brHalf *L = e->LfHf(), *R = e->RtHf();
  brVertex *w1 = L->HfVx(), *w2 = R->HfVx();
  brVector p1 = Pos(w1), p2 = Pos(w2);
  unsigned c1 = VxClass(w1), c2 = VxClass(w2), k1 = c1 & 0xc0, k2 = c2 & 0xc0;
  Quad Q = VxQuad(w1);
  Q += VxQuad(w2);
  brVector x;
  auto freeOpt = [&] {
    if (!OptFree(Q, p1, p2, &x)) x = OptSeg(Q, p1, p2);
  };
  // The classes rank by value: 0xc0 outranks 0x80, which outranks 0x40. The higher ranked end
  // stays put and the other one comes to it, so seams keep their course.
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
      // True when turning either way from h reaches the same half-edge, so v has at most two
      // edges. Such a border corner keeps its position against an ordinary border vertex.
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
  double err = IsLocked(e) ? kInf : Q.Eval(x);
  if (k1 == 0x80 && k2 == 0x80 && m_penalty && !IsSeam(e) && std::isfinite(err)) err += 20000.0;
  if (Folds(e, x)) err = kInf;
  // Fetched again, because the calls above may have grown the table and left d dangling.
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
  // The edge before h in a surfaced triangle. Null for other loops, which also ends the search for
  // neighbouring edges.
  if (!h || !Surfaced(h)) return nullptr;
  brHalf *n = h->NextHf();
  if (n == h || n->NextHf() == h || n->NextHf()->NextHf() != h) return nullptr;
  return h->PrevHf();
}

// Both ends must have the regular bit 0x10, and at each end the two edges beside e must both be
// creases or both not.
bool brQEMDecim::IsRingEd(brEdge *e) {
  brHalf *L = e->LfHf(), *R = e->RtHf();
  if (!(VxClass(L->HfVx()) & 0x10) || !(VxClass(R->HfVx()) & 0x10)) return false;
  return Creased(R->NextHf()->HfEd()) == Creased(L->PrevHf()->HfEd()) &&
         Creased(R->PrevHf()->HfEd()) == Creased(L->NextHf()->HfEd());
}

namespace {

// Once a cost is infinite the sum stays so, and the whole candidate is barred.
void AddCost(double &sum, double c) { sum = std::isfinite(sum) && std::isfinite(c) ? sum + c : kInf; }

}  // namespace

// Walks across a strip of triangles from edge to edge and returns true if it comes back to e. The
// forward walk enters e and prepends; the backward walk starts on the other side and appends, so
// the list stays in strip order. A locked edge ends the walk and is left out, while an edge that
// is no ring edge ends it but is still listed.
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
    if (IsLocked(f)) return false;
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

// Builds the list of edges to collapse together and their mean error. A locked edge stands alone
// with infinite cost, a ring edge brings its whole strip, and others bring the preceding edge of
// the triangle on each side. An empty list means e is already queued or is left to a ring beside
// it; err is then not written.
std::vector<int> brQEMDecim::MakeCand(brEdge *e, double *err) {
  std::vector<int> list;
  if (Queued(e)) return list;
  double sum = 0;
  if (IsLocked(e)) {
    Queue(e);
    list.push_back(e->ElID());
    sum = Cost(e);
  } else if (IsRingEd(e)) {
    if (!GrowRing(e, true, list, sum)) GrowRing(e, false, list, sum);
    sum /= static_cast<double>(list.size());
  } else {
    brHalf *tl = TriPrev(e->LfHf()), *tr = TriPrev(e->RtHf());
    auto ringNext = [&](brHalf *t) { return t && IsRingEd(t->HfEd()) && !IsLocked(t->HfEd()); };
    if (ringNext(tl) || ringNext(tr)) {
      Queue(e);
      return list;
    }
    Queue(e);
    list.push_back(e->ElID());
    sum = Cost(e);
    if (tl) {
      brEdge *f = tl->HfEd();
      if (!IsRingEd(f) && !IsLocked(f)) {
        list.insert(list.begin(), f->ElID());
        AddCost(sum, Cost(f));
      }
    }
    if (tr) {
      brEdge *f = tr->HfEd();
      if (!IsRingEd(f) && !IsLocked(f) && f->ElID() != list.front()) {
        list.push_back(f->ElID());
        AddCost(sum, Cost(f));
      }
    }
    sum /= static_cast<double>(list.size());
  }
  if (!list.empty()) {
    brModel *m = Cur();
    // Each end of the list that is no ring edge and has triangles on both sides raises the cost by
    // the root of 2. Costs 3, 5 and 4 have the mean 4, and two such ends make it 8. A list of one
    // edge is tested twice.
    for (int end : {0, 1}) {
      brEdge *f = m->FindEd(end ? list.back() : list.front());
      if (f && !IsRingEd(f) && TriPrev(f->LfHf()) && TriPrev(f->RtHf())) sum *= 1.4142135623730951;
    }
  }
  *err = sum;
  return list;
}

std::vector<int> brQEMDecim::NextCand() {
  brModel *m = Cur();
  for (;;) {
    std::vector<int> pending;
    // Swapped out first, so that edges queued during this round wait for the next one.
    pending.swap(m_pending);
    for (int id : pending) {
      brEdge *e = m->FindEd(id);
      if (!e) continue;
      double err = 0;
      std::vector<int> list = MakeCand(e, &err);
      if (list.empty()) continue;
      int node = m_tree->Insert(err, ToArr(list));
      if (static_cast<size_t>(node) >= m_starter.size()) m_starter.resize(static_cast<size_t>(node) + 1, -1);
      // A ring marks all its edges; another candidate is the one of the edge it was made for.
      m_starter[static_cast<size_t>(node)] = list.size() > 1 && IsRingEd(e) ? -1 : e->ElID();
      for (int x : list)
        if (brEdge *f = m->FindEd(x)) Ed(f).refs.push_back(node);
    }
    double key = 0;
    int node = m_tree->Min(&key);
    // Nothing left that may be collapsed: the empty list ends the loop in Run.
    if (!(key < kInf)) return {};
    brArray<int> const &ids = m_tree->Ids(node);
    // A candidate whose first edge went with an earlier collapse is stale: it would come back
    // as the least error forever. It leaves the tree, and its other edges get new candidates.
    if (ids.Size() == 0 || !m->FindEd(ids[0])) {
      DropCand(node, nullptr);
      continue;
    }
    std::vector<int> out(ids.Size());
    for (int i = 0; i < ids.Size(); i++) out[i] = ids[i];
    return out;
  }
}

// The candidates holding the edge leave the tree; the edges that started them need new ones.
// Only the starters are re-queued, not every edge of the removed candidates in turn: that
// would spread from candidate to overlapping candidate over the whole shell at every collapse.
void brQEMDecim::Dequeue(brEdge *e) {
  EdData &d = Ed(e);
  if (!(d.bits & 0x10)) return;
  d.bits &= ~0x10;
  m_pending.push_back(e->ElID());
  while (!Ed(e).refs.empty()) DropCand(Ed(e).refs.front(), e);
}

// A candidate leaves the tree and the edges that hold it; the edge that started it (every
// edge of a ring) other than `gone` is queued for a new one.
void brQEMDecim::DropCand(int node, brEdge *gone) {
  brModel *m = Cur();
  // A copy, because the ids are still needed after the node is removed.
  brArray<int> ids = m_tree->Ids(node);
  int starter = static_cast<size_t>(node) < m_starter.size() ? m_starter[node] : -1;
  for (int i = 0; i < ids.Size(); i++) {
    size_t id = static_cast<size_t>(ids[i]);
    if (id >= m_ed.size()) continue;
    std::vector<int> &r = m_ed[id].refs;
    auto it = std::find(r.begin(), r.end(), node);
    if (it != r.end()) r.erase(it);
  }
  m_tree->Remove(node);
  for (int i = 0; i < ids.Size(); i++) {
    brEdge *f = m->FindEd(ids[i]);
    // With starter 7 and the edges 5, 7 and 9 only 7 is queued again; with starter -1, a ring, all
    // of them are.
    if (!f || f == gone || (starter >= 0 && ids[i] != starter)) continue;
    EdData &fd = Ed(f);
    if (!(fd.bits & 0x10)) continue;
    fd.bits &= ~0x10;
    m_pending.push_back(f->ElID());
  }
}

// Reaches two triangles out from each edge of v, because candidates reach beyond their starting
// edge through TriPrev and may hold edges whose cost has changed.
void brQEMDecim::DequeueAround(brVertex *v) {
  for (brHalf *h : Umbrella(v)) {
    Dequeue(h->HfEd());
    for (brHalf *x : {h, h->MateHf()}) {
      brHalf *t = TriPrev(x);
      if (!t) continue;
      Dequeue(t->HfEd());
      if (brHalf *t2 = TriPrev(t->MateHf())) Dequeue(t2->HfEd());
    }
  }
}

void brQEMDecim::Uncache(brVertex *v) {
  for (brHalf *h : Umbrella(v)) Ed(h->HfEd()).bits &= ~3;
}

// ---- vertex-id lists -------------------------------------------------------------------------

void brQEMDecim::GetVtxIds(brVertex *v, std::vector<int> &W) {
  // Appends to W, so that Collapse can merge the lists of several vertices into one.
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

void brQEMDecim::MoveAttrs(brHalf *h1, brHalf *h2, brVector const &x, double c) {
  // Must run before the collapse, while both faces beside the edge and their corner values still
  // exist.
  if (!m_nrm && !m_crd && !m_col) return;
  double dt = Eps()->DistTol(), pt = Eps()->PrmTol();
  // The value at x in the face of h from the end values a (at h) and b (at h's next).
  auto interp = [&](brHalf *h, brVector const &a, brVector const &b, char const *key,
                    brVector *out) {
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
    // s and t weigh the two ends against the third point: s = 1, t = 0 gives a, and one half each
    // gives the mean of a and b. If no solution is found, the mean is used directly.
    if ((x - p3).CrossLine(pa - p3, pb - p3, s, t, dt, pt))
      *out = v3 + s * (a - v3) + t * (b - v3);
    else
      *out = (a + b) * 0.5;
  };
  brHalf *sides[2] = {h1, h2};
  // Normals: sums of the corner normals along the smooth walks around both ends.
  if (m_nrm) {
    // The smooth tests are made ahead of the writing, because they read the very normals that are
    // replaced below.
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
      brVector suma = CornerNormal(h, nullptr);
      // Collects corners that share one normal until a crease, a missing mate or a full turn. The
      // walk at the other end stops in the same way, and also at the collapsing edge.
      for (brHalf *g = h;;) {
        brHalf *p = g->PrevHf()->MateHf();
        if (!p || p == h || !passes(p)) break;
        wa.push_back(p);
        suma += CornerNormal(p, nullptr);
        g = p;
      }
      std::vector<brHalf *> &wb = walk[s][1];
      wb.push_back(n);
      brVector sumb = CornerNormal(n, nullptr);
      for (brHalf *g = n; passes(g);) {
        brHalf *q = Turn(g);
        if (!q || q == o) break;
        wb.push_back(q);
        sumb += CornerNormal(q, nullptr);
        g = q;
      }
      brVector v;
      interp(h, suma, sumb, "H@PntNrm", &v);
      nv[s] = UnitOr0(v);
      have[s] = true;
    }
    // Across a smooth edge both sides get one common normal; across a crease each side keeps its
    // own.
    if (have[0] && have[1] && passes(h1)) nv[0] = nv[1] = UnitOr0(nv[0] + nv[1]);
    for (int s = 0; s < 2; s++)
      if (have[s])
        for (auto const &w : walk[s])
          for (brHalf *g : w) WriteVec(g, m_nrm, nv[s]);
  }
  // Texture coordinates and colours: interpolated, shared across a non-seam edge.
  std::pair<brPtr<brAtData>, char const *> defs[2] = {{m_crd, "H@TxtCrd"}, {m_col, "H@PntCol"}};
  for (auto const &d : defs) {
    if (!d.first) continue;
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
      interp(h, a, b, d.second, &nv[s]);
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
    // Seams divide values here as creases do for normals: without one, both sides take the mean.
    if (have[0] && have[1] && !brIsSeamEd(h1->HfEd())) nv[0] = nv[1] = (nv[0] + nv[1]) * 0.5;
    for (int s = 0; s < 2; s++)
      if (have[s])
        for (brHalf *g : walk[s]) WriteVec(g, d.first, nv[s]);
  }
}

// ---- collapse --------------------------------------------------------------------------------

int brQEMDecim::Collapse(std::vector<int> const &ids, double angle) {
  // Returns the number of vertices removed, -1 if the run must stop, or -2 if none of the edges
  // exists any more. The ids are looked up one by one, as an earlier collapse may have removed a
  // later edge. A locked first edge stops the run, while a later one is merely passed over.
  double c = std::cos(angle);
  int removed = 0;
  bool any = false;
  brModel *mdl = Cur();
  brEuler *eu = Eu();
  for (size_t idx = 0; idx < ids.size(); idx++) {
    brEdge *e = mdl->FindEd(ids[idx]);
    if (!e) continue;
    any = true;
    if (idx == 0 && IsLocked(e)) return -1;
    // A later member is measured again after the collapses before it: one that would now
    // fold a neighbour or is locked stays.
    if (idx > 0 && !(EdError(e) < kInf)) continue;
    brHalf *h1 = e->LfHf(), *h2 = e->RtHf();
    brVertex *w1 = h1->HfVx(), *w2 = h2->HfVx();
    int L1 = h1->HfLp()->ElID(), L2 = h2->HfLp()->ElID();
    // Quadrics and target are read before the ends move, because a quadric not yet cached is built
    // from the current positions.
    Quad Q1 = VxQuad(w1), Q = Q1;
    Q += VxQuad(w2);
    brVector x = EdPosition(e);
    if (w1 != w2) MoveAttrs(h1, h2, x, c);
    for (brVertex *w : {w1, w2}) {
      brPoint q = PtAt(x);
      eu->ChgPtData(w, &q);
      Vx(w).cls = 0;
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
      // A closed edge has only one vertex. It keeps Q1, since Q holds the same quadric twice.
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
        // The edge of a one-sided face goes, and the loop across it is examined next, as it has
        // lost a side too.
        if (n == 1) {
          brHalf *m = h->MateHf();
          lid = m->HfLp()->ElID();
          Dequeue(h->HfEd());
          eu->KEF(m, h, nullptr);
          continue;
        }
        if (h->HfVx() != w1 && h->NextHf()->HfVx() == w1) h = h->NextHf();
        brHalf *nx = h->NextHf();
        Dequeue(h->HfEd());
        eu->KEF(h->MateHf(), h, nullptr);
        // If the remaining edge is now a spur, it goes with its vertex, whose ids are collected
        // first; otherwise this side is done.
        if (nx->PrevHf() != nx->MateHf()) break;
        GetVtxIds(nx->HfVx(), W);
        int nl = nx->HfLp()->ElID();
        Dequeue(nx->HfEd());
        eu->KEV(nx, nullptr, nullptr);
        removed++;
        // No edge is left at the survivor, so the remains are removed and the run ends.
        if (!w1->VxHf() || !w1->VxHf()->HfEd()) {
          brFace *f = w1->VxHf() ? w1->VxHf()->HfLp()->LpFc() : nullptr;
          if (f && f->FcSf()) eu->SetFcSfData(f);
          if (w1->VxHf()) eu->KVFSS(w1->VxHf(), nullptr, nullptr, nullptr);
          return -1;
        }
        lid = nl;
      }
    }
    // The neighbourhood's classes, quadrics, seams and candidates are stale.
    for (brHalf *h : Umbrella(w1)) {
      Ed(h->HfEd()).bits &= ~0xc0;
      brHalf *g = h, *g0 = h;
      int guard = 0;
      do {
        brVertex *u = g->HfVx();
        // Only the class is reset for the corners of the faces around w1. Their quadrics stay
        // cached, so the planes gathered so far are not lost.
        Vx(u).cls = 0;
        DequeueAround(u);
        Uncache(u);
        g = g->NextHf();
      } while (g && g != g0 && ++guard < 1000000);
    }
    brVertex *surv = w1;
    brHalf *wh = w1->VxHf();
    // The survivor itself hangs on a single edge: it is removed as well, and its neighbour
    // inherits the collected ids.
    if (wh && wh->HfEd() && wh->PrevHf() == wh->MateHf()) {
      brVertex *u = wh->MateHf()->HfVx();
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

void brQEMDecim::Run(double ratio, double angle) {
  brShell *s = Shell();
  if (!s) return;
  if (!s->TopEd()) {
    Eu()->KillShl(s);
    return;
  }
  // Written so that a value that is not a number also becomes 0.
  if (!(angle >= 0)) angle = 0;
  if (angle > 3.141592653589793) angle = 3.141592653589793;
  int n = 0;
  for (brVertex *v = s->TopVx(); v; v = v->NextVx()) n++;
  m_initial = m_current = n;
  Init(angle);
  // With 100 vertices and a ratio of 0.25 the loop ends at 25 or fewer. With 40 it would aim at 10
  // but ends at 16 or fewer. One candidate can remove several vertices, so the count may fall
  // below the goal.
  while (static_cast<double>(m_current) / m_initial > ratio && m_current > 16) {
    std::vector<int> ids = NextCand();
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
    brHalf *m = h->MateHf();
    // Finds vertices with just two edges and surfaces on both sides. Their ids are collected
    // first, because removing them during the walk would disturb the list.
    if (h->PrevHf()->MateHf() == m->NextHf() && Surfaced(h) && Surfaced(m)) two.push_back(v->ElID());
  }
  brModel *mdl = Cur();
  for (int id : two) {
    brVertex *v = mdl->FindVx(id);
    if (!v) continue;
    brHalf *h = v->VxHf();
    // The earlier removals have left an edge that closes on itself, so the rest of the shell is
    // dropped and the other ids with it.
    if (h->NextHf() == h) {
      Eu()->KillShl(v->VxShl());
      return;
    }
    Eu()->KVE(h, nullptr);
  }
}
