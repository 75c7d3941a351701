// Edges and vertices: their rings in the shell, the checks, the attribute seams that end
// face segments and feature lines, and the stored polyline of a wire edge.
#include "brAtValue.h"
#include "brError.h"
#include "brGeomElem.h"
#include "brTopo.h"

namespace {

// Links edges and vertices into circular lists reached from their shell, checks their topology,
// and decides where attributes or model modes divide faces and feature lines. The segment tests
// look at modes and shell geometry first and then fall back on the seam tests; on a shell without
// a curve sequence, a vertex asks the edges around it until one is a seam. Seam answers for option
// 271 are cached in work bits 4 and 8 of the element, provided that model mode 256 is on and work
// bit 2 of the shell is clear.
constexpr char kSrc[] = "brEdge.cpp";
constexpr int kLineType = 900;
constexpr int kLineReg = 905;
constexpr int kLineHalves = 910;
constexpr int kLineHalfEdge = 915;
constexpr int kLineCurve = 920;
constexpr int kLineSpace = 925;
constexpr int kLineOwner = 930;
constexpr int kLineIndex = 935;
constexpr char kSrcVx[] = "brVertex.cpp";
constexpr int kLineVxType = 950;
constexpr int kLineVxReg = 955;
constexpr int kLineVxHalf = 960;
constexpr int kLineVxFan = 965;
constexpr int kLineVxPoint = 970;

// Without a current tolerance set, fixed defaults apply here and in PrmTol.
double DistTol() { return brCurEps ? brCurEps->DistTol() : 1e-6; }
double PrmTol() { return brCurEps ? brCurEps->PrmTol() : 1e-9; }

brFace *FaceOf(brHalf const *h) { return h && h->HfLp() ? h->HfLp()->LpFc() : nullptr; }

// Whether an attribute keeps its value in the storage of value class c: the property
// attributes answer -1 as their class and their value class through BaseClass.
bool Holds(brAtData const *a, int c) { return a->AtClass() == c || a->BaseClass() == c; }

// Integer value of an attribute; has tells whether it exists.
int IntOf(brElem const *e, char const *name, bool &has) {
  brPtr<brAtData> a = e ? e->FindAttr(name) : brPtr<brAtData>();
  has = static_cast<bool>(a);
  if (!a || a->AtSize() < 1) return 0;
  if (Holds(a, 1)) return *static_cast<int const *>(a->AtData());
  return 0;
}

// An attribute present on one side only is a difference; absent on both is not. The common value
// is set only when both exist and agree: 5 and 5 give 5, while 5 and a missing one give 0.
bool DiffInt(brElem const *a, brElem const *b, char const *name, int *common) {
  bool ha, hb;
  int va = IntOf(a, name, ha), vb = IntOf(b, name, hb);
  if (common) *common = ha && hb && va == vb ? va : 0;
  if (ha != hb) return true;
  return ha && va != vb;
}

// A null element counts as having no attribute. Vectors are compared within the distance
// tolerance, values of another class by the attribute's own comparison.
bool DiffVec(brElem const *a, brElem const *b, char const *name) {
  brPtr<brAtData> x = a ? a->FindAttr(name) : brPtr<brAtData>();
  brPtr<brAtData> y = b ? b->FindAttr(name) : brPtr<brAtData>();
  if (!x && !y) return false;
  if (!x || !y || x->AtSize() < 1 || y->AtSize() < 1) return true;
  if (!Holds(x, 3) || !Holds(y, 3)) return !x->IsSame(y);
  return !static_cast<brVector const *>(x->AtData())->IsSame(*static_cast<brVector const *>(y->AtData()), DistTol());
}

// Projection or transform matrices of two faces: a difference in presence, type or values.
bool DiffMat(brElem const *a, brElem const *b, char const *name, bool typeToo) {
  brPtr<brAtData> x = a->FindAttr(name), y = b->FindAttr(name);
  if (!x && !y) return false;
  if (!x || !y || x->AtSize() < 1 || y->AtSize() < 1) return true;
  // Only value classes 4 and 10 may be read as a matrix below; another class counts as a
  // difference.
  if ((!Holds(x, 4) && !Holds(x, 10)) || (!Holds(y, 4) && !Holds(y, 10))) return true;
  brMatrix const &m = *static_cast<brMatrix const *>(x->AtData());
  brMatrix const &n = *static_cast<brMatrix const *>(y->AtData());
  if (typeToo && m.Prj() != n.Prj()) return true;
  return !m.IsSame(n, PrmTol());
}

}  // namespace

// The shell points at the newest edge, whose next is the oldest, so insertion needs no search:
// with e1, e2 in the ring, e3 goes between e2 and e1 and becomes the new entry. Without a shell
// the edge forms a ring of its own.
brEdge::brEdge(brShell *shell)
    : m_shl(shell), m_next(this), m_prev(this), m_lf(nullptr), m_rt(nullptr), m_cv(nullptr) {
  if (shell) {
    brEdge *top = shell->m_ed;
    if (top) {
      m_next = top->m_next;
      m_prev = top;
      top->m_next = this;
      m_next->m_prev = this;
    }
    shell->m_ed = this;
  }
  unsigned w = brWorldWork();
  SetWork(w);
  if (shell) shell->SetWork(w);
}

brEdge::~brEdge() {
  if (m_shl) {
    if (m_next == this) {
      m_shl->m_ed = nullptr;
    } else {
      m_prev->m_next = m_next;
      m_next->m_prev = m_prev;
      // The shell's entry moves to the previous edge, so it never points at the one being
      // destroyed.
      m_shl->m_ed = m_prev;
    }
    m_shl->SetWork(brWorldWork());
  }
  m_shl = nullptr;
  m_next = m_prev = nullptr;
}

// Throws when registration, half-edges or curve ownership are broken. A missing curve, or one that
// does not suit the shell's geometry, is reported as -2, unless the curve's own check already gave
// another nonzero result.
int brEdge::Check() const {
  if (ElType() != EL_EDGE) throw brErrDestroyed(kSrc, kLineType);
  brModel *m = PrMdl();
  if (!m || ElID() < 1 || ElID() > m->MaxEdID() || m->FindEd(ElID()) != this)
    throw brErrDestroyed(kSrc, kLineReg);
  if (!m_lf || !m_rt || m_lf == m_rt) throw brErrDestroyed(kSrc, kLineHalves);
  if (m_lf->HfEd() != this || m_rt->HfEd() != this) throw brErrDestroyed(kSrc, kLineHalfEdge);
  if (!m_cv) return -2;
  if (m_cv->ElType() != EL_CURVE) throw brErrDestroyed(kSrc, kLineCurve);
  if (m_cv->CvData() && m_cv->CvData()->SpType() != 0) throw brErrDestroyed(kSrc, kLineSpace);
  if (m_cv->CvEd() != this) throw brErrDestroyed(kSrc, kLineOwner);
  int r = m_cv->Check();
  brGmElem *g = m_shl->ShlGm();
  // Stays -1 for a shell without a surface set or curve sequence; then no curve fits.
  int t = -1;
  if (g && g->ElType() == EL_SFSET) t = static_cast<brSfSet *>(g)->SsType();
  if (g && g->ElType() == EL_CVSEQ) t = static_cast<brCvSeq *>(g)->CsType();
  bool fits = false;
  int kind = m_cv->TstAuto() ? 0 : m_cv->CvType();
  if (t == 0) fits = m_cv->TstAuto();
  if (t == 1) fits = m_cv->TstAuto() || kind == 2;
  if (t == 2) fits = m_cv->TstAuto() || (kind >= 2 && kind <= 5);
  if (fits) return r;
  return r ? r : -2;
}

int brEdge::IsPoint() const { return m_cv && m_cv->IsPoint(nullptr, 0.0) ? 1 : 0; }

// Returns 1 when the attributes selected by the option bits separate the two faces, else 0. An
// edge of a curve shell, or one lacking a face or surface on either side, counts as a seam
// whatever the option. Option 271 is 0x10F, that is the bits 0x1, 0x2, 0x4, 0x8 and 0x100.
int brEdge::IsAttrSeam(int option) {
  if (m_shl->ShlCs()) return 1;
  brModel *m = PrMdl();
  bool cache = option == 271 && m && m->TstMode(256) && !m_shl->TstWork(2u);
  if (cache) {
    if (TstWork(4u)) return TstWork(8u) ? 0 : 1;
    // Bit 4 says an answer is stored, bit 8 that it is "no seam". Storing "seam" beforehand lets
    // every early return below leave the right answer; only the end of the method sets bit 8.
    SetWork(4u);
    ClrWork(8u);
  }
  brFace *fl = FaceOf(m_lf), *fr = FaceOf(m_rt);
  if (!fl || !fr || !fl->FcSf() || !fr->FcSf()) return 1;
  int o = option;
  // Finer tests need the index comparison they build on: 0x80 alone becomes 0xA8, and 0x200 brings
  // in 0x100.
  if (o & (0x10 | 0x20 | 0x40 | 0x80)) o |= 0x8;
  if (o & 0x80) o |= 0x20;
  if (o & 0x200) o |= 0x100;
  if ((o & 0x1) && (fl->FindAttr("_@UserID") || fr->FindAttr("_@UserID"))) return 1;
  if ((o & 0x2) && (fl->FindAttr("_@LnkIdx") || fr->FindAttr("_@LnkIdx"))) return 1;
  if ((o & 0x4) && DiffInt(fl, fr, "_@MtlIdx", nullptr)) return 1;
  int t = 0;
  if (o & 0x8) {
    if (DiffInt(fl, fr, "F@TxtIdx", &t)) return 1;
    if ((o & 0x10) && t < 0) return 1;
  }
  bool compared = false;
  // The common index is 0 when neither face has one, so projection and transform are then not
  // compared.
  if (t != 0) {
    if ((o & 0x20) && (fl->FindAttr("F@TxtPrj") || fr->FindAttr("F@TxtPrj"))) {
      // Equal projections on the faces make the comparison of stored corner coordinates below
      // unnecessary.
      compared = true;
      if (DiffMat(fl, fr, "F@TxtPrj", true)) return 1;
    }
    if ((o & 0x40) && DiffMat(fl, fr, "F@TxtTrs", false)) return 1;
  }
  if (!compared && (o & 0x80)) {
    // The mates run in opposite directions, so the start of one half-edge lies at the same vertex
    // as the start of the other's next; both ends are compared this way.
    if (DiffVec(m_lf, m_rt->NextHf(), "H@TxtCrd") || DiffVec(m_lf->NextHf(), m_rt, "H@TxtCrd")) return 1;
  }
  if (o & 0x100) {
    int e = 0;
    if (DiffInt(fl, fr, "F@EnvIdx", &e)) return 1;
    if (e < 0 && (o & 0x200)) {
      if (DiffVec(m_lf, m_rt->NextHf(), "H@PntCol") || DiffVec(m_lf->NextHf(), m_rt, "H@PntCol")) return 1;
    }
  }
  if (cache) SetWork(8u);
  return 0;
}

// With mode 0x8000 only edges of curve shells count. Otherwise every edge counts until modes 256
// and 512 are both on and work bit 2 of the shell is clear; from there the surface type's mode or
// an attribute seam decides.
int brEdge::IsSegEdge() {
  brModel *m = PrMdl();
  if (!m) return 1;
  if (m->TstMode(0x8000)) return m_shl->ShlCs() ? 1 : 0;
  if (!m->TstMode(256) || m_shl->TstWork(2u) || !m->TstMode(512)) return 1;
  brSfSet *s = m_shl->ShlSs();
  if (s) {
    int t = s->SsType();
    if ((t == 0 && m->TstMode(4096)) || (t == 1 && m->TstMode(8192)) || (t == 2 && m->TstMode(0x4000)))
      return 1;
  }
  return IsAttrSeam(271);
}

// Applies only to a lone wire edge, whose two half-edges follow each other, in a curve shell of
// type 0 with stored points. Returns 0 otherwise; a null out merely asks whether a polyline
// exists.
int brEdge::EdPolyln(brPolyln *out) const {
  if (!m_lf || !m_rt || m_lf->NextHf() != m_rt || m_lf->PrevHf() != m_rt) return 0;
  brCvSeq *cs = m_shl->ShlCs();
  if (!cs || cs->CsType() != 0) return 0;
  brPtr<brAtData> pnt = m_shl->FindAttr("S@PmdPnt");
  if (!pnt) return 0;
  if (!out) return 1;
  brArray<brVector> pts;
  if (pnt->AtClass() == 3 || pnt->AtClass() == 8)
    pts = brArray<brVector>(static_cast<brVector const *>(pnt->AtData()), pnt->AtSize());
  brPtr<brAtData> ix = FindAttr("E@PmdIdx");
  brArray<int> idx;
  if (ix && ix->AtClass() == 1) idx = brArray<int>(static_cast<int const *>(ix->AtData()), ix->AtSize());
  // Indices refer to the shell's shared point array: with 4 points, index 3 is accepted and 4
  // throws.
  for (int i = 0; i < idx.Size(); i++)
    if (idx[i] >= pts.Size()) throw brErrInvFormat(kSrc, kLineIndex);
  *out = brPolyln(pts, idx).Pack();
  return 1;
}

// ---- vertices ---------------------------------------------------------------------------

brVertex::brVertex(brShell *shell)
    : m_shl(shell), m_next(this), m_prev(this), m_hf(nullptr), m_pt(nullptr) {
  if (shell) {
    brVertex *top = shell->m_vx;
    if (top) {
      m_next = top->m_next;
      m_prev = top;
      top->m_next = this;
      m_next->m_prev = this;
    }
    shell->m_vx = this;
  }
  unsigned w = brWorldWork();
  SetWork(w);
  if (shell) shell->SetWork(w);
}

// Closes the ring over this vertex and leaves the shell on its predecessor, or on null if it was
// the last.
brVertex::~brVertex() {
  if (m_shl) {
    if (m_next == this) {
      m_shl->m_vx = nullptr;
    } else {
      m_prev->m_next = m_next;
      m_next->m_prev = m_prev;
      m_shl->m_vx = m_prev;
    }
    m_shl->SetWork(brWorldWork());
  }
  m_shl = nullptr;
  m_next = m_prev = nullptr;
}

// Walks round the vertex by going to the mate and then to its next half-edge, checking that each
// one starts here and that its neighbours link back. Returns -2 when only the point is missing.
int brVertex::Check() const {
  if (ElType() != EL_VERTEX) throw brErrDestroyed(kSrcVx, kLineVxType);
  brModel *m = PrMdl();
  if (!m || ElID() < 1 || ElID() > m->MaxVxID() || m->FindVx(ElID()) != this)
    throw brErrDestroyed(kSrcVx, kLineVxReg);
  if (!m_hf) throw brErrDestroyed(kSrcVx, kLineVxHalf);
  brHalf *h = m_hf;
  long guard = 0;
  do {
    if (h->ElType() != EL_HALF || h->HfVx() != this || !h->PrevHf() || !h->NextHf() ||
        h->PrevHf()->NextHf() != h || h->NextHf()->PrevHf() != h || ++guard > 100000000)
      throw brErrDestroyed(kSrcVx, kLineVxFan);
    // A half-edge without an edge has no mate to turn through, so the walk ends here.
    if (!h->HfEd()) break;
    brHalf *mate = h->MateHf();
    if (!mate) throw brErrDestroyed(kSrcVx, kLineVxFan);
    h = mate->NextHf();
  } while (h != m_hf);
  if (!m_pt) return -2;
  if (m_pt->ElType() != EL_POINT || (m_pt->PtData() && m_pt->PtData()->SpType() != 0) ||
      m_pt->PtVx() != this)
    throw brErrDestroyed(kSrcVx, kLineVxPoint);
  return m_pt->Check();
}

int brVertex::IsAttrSeam(int option) {
  if (m_shl->ShlCs()) {
    brHalf *h = m_hf;
    brEdge *e = h ? h->HfEd() : nullptr;
    // If the previous half-edge is the mate, a single edge meets this vertex: the chain ends here.
    if (!e || h->PrevHf() == h->MateHf()) return 1;
    brHalf *h2 = h->MateHf()->NextHf();
    brEdge *f = h2 ? h2->HfEd() : nullptr;
    // Turning once more must lead back to the first half-edge; otherwise more than two edges meet
    // and the vertex is a seam.
    if (!f || f == e || !h2->MateHf() || h2->MateHf()->NextHf() != h) return 1;
    // A chain corner compares its two edges on what the option asks for.
    if ((option & 0x1) && (e->FindAttr("_@UserID") || f->FindAttr("_@UserID"))) return 1;
    if ((option & 0x2) && (e->FindAttr("_@LnkIdx") || f->FindAttr("_@LnkIdx"))) return 1;
    if ((option & 0x4) && DiffInt(e, f, "_@MtlIdx", nullptr)) return 1;
    return 0;
  }
  brModel *m = PrMdl();
  bool cache = option == 271 && m && m->TstMode(256) && !m_shl->TstWork(2u);
  if (cache) {
    if (TstWork(4u)) return TstWork(8u) ? 0 : 1;
    // Same scheme as for edges: "seam" is stored first and withdrawn only after the full turn
    // finds none.
    SetWork(4u);
    ClrWork(8u);
  }
  if (!m_hf || !m_hf->HfEd()) return 1;
  brHalf *h = m_hf;
  long guard = 0;
  do {
    if (!h->HfEd() || h->HfEd()->IsAttrSeam(271)) return 1;
    brHalf *mate = h->MateHf();
    if (!mate || ++guard > 100000000) return 1;
    h = mate->NextHf();
  } while (h && h != m_hf);
  if (cache) SetWork(8u);
  return 0;
}

// Mirrors the edge test with mode 1024 in place of 512. Under mode 0x8000 only a vertex of a curve
// shell whose half-edge has no edge counts.
int brVertex::IsSegVx() {
  brModel *m = PrMdl();
  if (!m) return 1;
  if (m->TstMode(0x8000)) return m_shl->ShlCs() && m_hf && !m_hf->HfEd() ? 1 : 0;
  if (!m->TstMode(256)) return 1;
  if (m_shl->TstWork(2u) || !m->TstMode(1024)) return 1;
  brSfSet *s = m_shl->ShlSs();
  if (s) {
    int t = s->SsType();
    if ((t == 0 && m->TstMode(4096)) || (t == 1 && m->TstMode(8192)) || (t == 2 && m->TstMode(0x4000)))
      return 1;
  }
  return IsAttrSeam(271) ? 1 : 0;
}
