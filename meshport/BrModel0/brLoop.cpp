// Loops and half-edges: the loop list of a face, the checks, the loop normal with its cache,
// the centre, the orientation, boundary descriptions, and the half-edge queries.
#include <cmath>

#include "brAtValue.h"
#include "brError.h"
#include "brGeomElem.h"
#include "brLpCross.h"
#include "brTopo.h"

namespace {

constexpr char kSrc[] = "brLoop.cpp";
constexpr int kLineType = 800;
constexpr int kLineReg = 805;
constexpr int kLineFirst = 810;
constexpr int kLineRing = 815;
// Half-edge checks report under a source name of their own, which keeps their errors apart from
// those of the loop checks.
constexpr char kSrcHalf[] = "brHalf.cpp";
constexpr int kLineHalfType = 850;
constexpr int kLineHalfReg = 855;

// Falls back to 1e-6 when no current tolerance object is set.
double DistTol() { return brCurEps ? brCurEps->DistTol() : 1e-6; }

// One segment's share of the area vector; a single term depends on the origin, and only the sum
// round a closed loop has a meaning. For the unit square run counterclockwise in XY, the side from
// (1,0) to (1,1) gives Z = 0.5 * 1 * 2 = 1 and the others 0, so the sum points along +Z with
// length 1.
brVector LineArea(brVector const &a, brVector const &b) {
  return brVector(0.5 * (b.Z() - a.Z()) * (a.Y() + b.Y()), 0.5 * (b.X() - a.X()) * (a.Z() + b.Z()),
                  0.5 * (b.Y() - a.Y()) * (a.X() + b.X()));
}

// Leaves p untouched when the half-edge has no vertex or the vertex has no position.
bool Corner(brHalf const *h, brVector &p) {
  brVertex *v = h ? h->HfVx() : nullptr;
  if (!v || !v->VxPt() || !v->VxPt()->PtData()) return false;
  p = v->VxPt()->PosPrm();
  return true;
}

}  // namespace

brLoop::brLoop(brFace *face) : m_fc(nullptr), m_next(this), m_prev(this), m_hf(nullptr) {
  if (face) LinkLp(face);
}

brLoop::~brLoop() { UnlinkLp(); }

// The old top is read before SetTop replaces it; the loop then goes in behind it and becomes the
// new top. The face must not be null.
brFace *brLoop::LinkLp(brFace *face) {
  brLoop *top = face->m_lp;
  face->SetTop(this);  // first: it may throw, with nothing changed
  m_fc = face;
  if (top) {
    m_next = top->m_next;
    m_prev = top;
    top->m_next = this;
    m_next->m_prev = this;
  } else {
    m_next = m_prev = this;
  }
  return face;
}

// Ends with null ring links, so the loop needs LinkLp before it can be walked as a ring again. A
// second call changes nothing, as m_fc is null by then.
void brLoop::UnlinkLp() {
  if (m_fc) {
    if (m_next == this) {
      m_fc->SetTop(nullptr, true);
    } else {
      m_prev->m_next = m_next;
      m_next->m_prev = m_prev;
      m_fc->SetTop(m_prev, true);
    }
  }
  m_fc = nullptr;
  m_next = m_prev = nullptr;
}

int brLoop::Check() const {
  if (ElType() != EL_LOOP) throw brErrDestroyed(kSrc, kLineType);
  brModel *m = PrMdl();
  if (!m || ElID() < 1 || ElID() > m->MaxLpID() || m->FindLp(ElID()) != this)
    throw brErrDestroyed(kSrc, kLineReg);
  if (!m_hf) throw brErrDestroyed(kSrc, kLineFirst);
  int code = 0;
  brHalf *h = m_hf;
  long guard = 0;
  // Both neighbours are tested for null before their back links are followed. The guard ends a
  // walk that never returns to m_hf.
  do {
    if (h->ElType() != EL_HALF || h->HfLp() != this || !h->PrevHf() || !h->NextHf() ||
        h->PrevHf()->NextHf() != h || h->NextHf()->PrevHf() != h || ++guard > 100000000)
      throw brErrDestroyed(kSrc, kLineRing);
    code = brChkCombine(code, h->Check());
    h = h->NextHf();
  } while (h != m_hf);
  return code;
}

// Adds up area vectors round the ring, whose direction is the normal and whose length is the area.
// Only a plain request for the normal of the face's outer loop may use the stored value; asking
// for area or chord forces the computation. A degenerate loop gives zero for all results.
brVector brLoop::LpNrm(brVector &normal, double *area, brVector *chord) const {
  if (area) *area = 0.0;
  if (chord) *chord = brVector();
  brModel *m = PrMdl();
  bool cacheable = !area && !chord && m_fc && m_fc->OutLp() == this;
  if (cacheable && m_fc->TstWork(4u)) {
    brPtr<brAtData> a = m_fc->FindAttr("F!OutNrm");
    if (a && a->AtSize() > 0 && a->AtClass() == 3) return normal = *static_cast<brVector const *>(a->AtData());
  }
  double sum = 0.0, longest = -1.0;
  brVector A, ch;
  brHalf *h = m_hf;
  while (h && h->HfEd()) {
    brVector c, b;
    if (!Corner(h, c) || !Corner(h->NextHf(), b)) break;
    brCurve *cv = h->HfEd()->EdCv();
    double len;
    // Straight sides are measured corner to corner; a curved one is approximated by two chords
    // through its point at 0.5.
    if (!cv || !cv->CvData() || cv->TstAuto() || cv->CvType() == 1) {
      len = (b - c).Length();
    } else {
      brVector mid;
      cv->Eval(0.5, &mid, nullptr, nullptr);
      len = (b - mid).Length() + (mid - c).Length();
    }
    sum += len;
    // With equal lengths the later side wins. The chord is the difference of its corners even when
    // the side is curved.
    if (len >= longest) {
      longest = len;
      ch = b - c;
    }
    if (cv) {
      brVector av = cv->AreaVec(0.0, 1.0);
      // AreaVec follows the edge's own direction, so the half-edge that runs against it subtracts.
      // LineArea needs no such sign because c and b are already in loop order.
      if (h->HfEd()->LfHf() == h)
        A += av;
      else
        A -= av;
    } else {
      A += LineArea(c, b);
    }
    h = h->NextHf();
    if (h == m_hf) break;
  }
  double s = 0.5 * sum, dt = DistTol();
  double al = A.Length();
  // Area over half the perimeter estimates the width, which must exceed the tolerance. A strip of
  // 10 by 1e-7 has s near 10 and area 1e-6, so its width of 1e-7 fails against 1e-6 and the normal
  // becomes zero.
  if (std::fabs(s) > dt && al / s > dt) {
    normal = A / al;
    if (area) *area = al;
    if (chord) *chord = ch;
  } else {
    normal = brVector();
    if (area) *area = 0.0;
    if (chord) *chord = brVector();
  }
  if (cacheable && m && m->TstMode(128)) {
    brAtVector *a = new brAtVector("F!OutNrm");
    brPtr<brAtData> keep(a);
    a->SetData(&normal, 1);
    m_fc->SetAttr(keep, 0);
    // The bit is set only after the attribute is in place, because the lookup above takes the bit
    // as leave to read it. A zero normal is stored as well.
    m_fc->SetWork(4u);
  }
  return normal;
}

// Averages the corners, which is not the centre of area: a square from 0 to 2 with an extra vertex
// at (1,0) gives (1,0.8) instead of (1,1).
brVector brLoop::CenPnt(brVector &c) const {
  c = brVector();
  int n = 0;
  brHalf *h = m_hf;
  if (!h) return c;
  do {
    brVector p;
    if (Corner(h, p)) c += p;
    ++n;
    h = h->NextHf();
  } while (h && h != m_hf);
  if (n) c /= n;
  return c;
}

// Takes the loop with the largest area as the reference. Returns 1 for that loop and for loops
// turning the same way, 2 for the opposite sense, and 0 without a surface or when this loop has no
// normal of its own.
int brLoop::LpOrient() const {
  if (!m_fc || !m_fc->FcSf()) return 0;
  double best = -1.0;
  brLoop const *big = nullptr;
  brVector bigN, myN;
  for (brLoop *l = m_fc->TopLp(); l; l = l->NextLp()) {
    double a;
    brVector n;
    l->LpNrm(n, &a, nullptr);
    if (l == this) myN = n;
    // Of loops with equal area the last one visited becomes the reference.
    if (a >= best) {
      best = a;
      big = l;
      bigN = n;
    }
  }
  if (big == this) return 1;
  if (myN.IsZero()) return 0;
  if (bigN.IsZero() || bigN * myN <= 0.0) return 2;
  return 1;
}

brBound brLoop::Bound(brBool round, brBool tex) const { return GetBound(round, tex ? 2 : 0); }

// Flag 1 adds corner normals, 2 texture coordinates and 4 colours. A loop whose face has no
// surface yields the curves alone, since flags and round are cleared.
brBound brLoop::GetBound(int round, int flags) const {
  if (!m_hf || !m_hf->HfEd()) return brBound();
  int type = -1;
  if (m_fc && m_fc->FcSf()) {
    if (brSfSet *ss = m_fc->FcShl()->ShlSs()) type = ss->SsType();
  } else {
    flags = 0;
    round = 0;
  }
  brVector nrm;
  if (flags & 1) LpNrm(nrm, nullptr, nullptr);
  int n = 0;
  brHalf *h = m_hf;
  do {
    ++n;
    h = h->NextHf();
  } while (h && h != m_hf);
  brBound b(n, flags);
  h = m_hf;
  for (int i = 0; i < n; i++, h = h->NextHf()) {
    b.Curve(i) = h->HfCv();
    if (flags & 1) {
      brPtr<brAtData> a = type == 0 ? h->FindAttr("H@PntNrm") : brPtr<brAtData>();
      // The loop normal stands in wherever a corner has no usable normal attribute.
      b.PntNorm(i) = a && a->BaseClass() == 3 && a->AtSize() > 0 ? *static_cast<brVector const *>(a->AtData()) : nrm;
    }
    if (flags & 2) {
      brPtr<brAtData> a = h->FindAttr("H@TxtCrd");
      if (a && a->AtSize() > 0 && (a->BaseClass() == 3 || a->BaseClass() == 8 || a->BaseClass() == 9)) {
        brVector v = *static_cast<brVector const *>(a->AtData());
        b.Coord(i) = brVector(v.X(), v.Y(), 0.0);
      } else if (a && a->AtSize() >= 2 && a->BaseClass() == 2) {
        double const *d = static_cast<double const *>(a->AtData());
        b.Coord(i) = brVector(d[0], d[1], 0.0);
      } else {
        // The third component tells the cases apart: 0 for coordinates that were found, 1 for a
        // corner without any.
        b.Coord(i) = brVector(0.0, 0.0, 1.0);
      }
    }
    if (flags & 4) {
      brPtr<brAtData> a = h->FindAttr("H@PntCol");
      if (a && a->BaseClass() == 3 && a->AtSize() > 0) b.Color(i) = *static_cast<brVector const *>(a->AtData());
    }
  }
  // Control meshes and Gregory sets: cross-boundary tangents on the sides.
  if (round && (type == 1 || type == 2)) brLpCross(this).Build(b);
  return b;
}

// ---- half-edges ------------------------------------------------------------------------

brModel *brHalf::PrMdl() const {
  return m_vx && m_vx->VxShl() ? m_vx->VxShl()->ShlMdl() : nullptr;
}

// Returns the curve in the direction of the loop, reversed when this is not the edge's left
// half-edge, and an empty curve when there is none.
brCurve brHalf::HfCv() const {
  if (!m_ed || !m_ed->EdCv()) return brCurve();
  if (m_ed->LfHf() == this) return *m_ed->EdCv();
  return m_ed->EdCv()->Reversed();
}

brPoint brHalf::HfPt() const {
  if (!m_vx || !m_vx->VxPt()) return brPoint();
  return *m_vx->VxPt();
}

int brHalf::Continuity(brHalf const *next, int order) const {
  if (!next || !m_ed || !next->m_ed || !m_ed->EdCv() || !next->m_ed->EdCv()) return 0;
  bool l1 = m_ed->LfHf() == this, l2 = next->m_ed->LfHf() == next;
  if (l1 && l2) return m_ed->EdCv()->Continuity(*next->m_ed->EdCv(), order);
  // When both run against their edges, the same joint is passed in the other direction by the
  // unreversed curves, so swapping the two saves building reversed copies.
  if (!l1 && !l2) return next->m_ed->EdCv()->Continuity(*m_ed->EdCv(), order);
  return HfCv().Continuity(next->HfCv(), order);
}

// Edges without a curve are still compared here, as empty curves, whereas Continuity answers 0 for
// them.
int brHalf::IsSameCv(brHalf const *next, int order) const {
  if (!next || !m_ed || !next->m_ed) return 0;
  return HfCv().Continuity(next->HfCv(), order);
}

int brHalf::JointType(brHalf const *next, brVector const &normal) const {
  if (!next) return 0;
  return HfCv().JointType(next->HfCv(), normal);
}

// Passes only if the model, reached through the vertex's shell, finds this very object under its
// id.
int brHalf::Check() const {
  if (ElType() != EL_HALF) throw brErrDestroyed(kSrcHalf, kLineHalfType);
  brModel *m = PrMdl();
  if (m && ElID() > 0 && ElID() <= m->MaxHfID() && m->FindHf(ElID()) == this) return 0;
  throw brErrDestroyed(kSrcHalf, kLineHalfReg);
}
