// Models: rings, counters and lookups, the mode word with its caches, the consistency check,
// the group-cycle test and the bounding boxes of shells, groups and chosen shells.
#include "brModel.h"

#include "brPropKey.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "brAtValue.h"
#include "brError.h"
#include "brGeomElem.h"
#include "brTmpMark.h"
#include "brTopo.h"

namespace {

constexpr char kSrc[] = "brModel.cpp";
constexpr int kLineType = 300;
constexpr int kLineLayer = 310;
constexpr int kLineGroup = 320;
constexpr int kLineShell = 330;
constexpr int kLineCycle = 340;

double DistTol() { return brCurEps ? brCurEps->DistTol() : 1e-6; }

// Counts the ring first so that the array is sized once, then fills it. Both walks end when next
// returns null, so next must not be a raw link that runs round the closed ring. A null top gives
// an empty array.
template <class T, class Next> brArray<T *> Ring(T *top, Next next) {
  brArray<T *> r;
  int n = 0;
  for (T *e = top; e; e = next(e)) ++n;
  r.Resize(n);
  int k = 0;
  for (T *e = top; e && k < n; e = next(e)) r[k++] = e;
  return r;
}

}  // namespace

brModel::brModel(brWorld *world)
    : brTpEnv(world), m_hst(nullptr), m_tol(0.0), m_scl(1.0), m_lyr(nullptr), m_grp(nullptr),
      m_shl(nullptr), m_maxGeo{}, m_maxTop{}, m_hash(nullptr), m_mode(0) {
  m_hash = brElHash::NewIdTable();
}

brModel::~brModel() { delete m_hash; }

// The rings are closed, so the element before the top is the last one; in a ring of one that is
// the top itself.
brLayer *brModel::LastLyr() const { return m_lyr ? m_lyr->m_prev : nullptr; }
brGroup *brModel::LastGrp() const { return m_grp ? m_grp->m_prev : nullptr; }
brShell *brModel::LastShl() const { return m_shl ? m_shl->m_prev : nullptr; }

brArray<brLayer *> brModel::AllLyr() const {
  return Ring(m_lyr, [](brLayer *l) { return l->NextLyr(); });
}
brArray<brGroup *> brModel::AllGrp() const {
  return Ring(m_grp, [](brGroup *g) { return g->NextGrp(); });
}
brArray<brShell *> brModel::AllShl() const {
  return Ring(m_shl, [](brShell *s) { return s->NextShl(); });
}

// The casts of these lookups are not checked at run time, so the type code passed to FindElem must
// match the type cast to.
brLayer *brModel::FindLyr(int id) const { return static_cast<brLayer *>(FindElem(id, EL_LAYER)); }
brGroup *brModel::FindGrp(int id) const { return static_cast<brGroup *>(FindElem(id, EL_GROUP)); }
brShell *brModel::FindShl(int id) const { return static_cast<brShell *>(FindElem(id, EL_SHELL)); }
brFace *brModel::FindFc(int id) const { return static_cast<brFace *>(FindElem(id, EL_FACE)); }
brLoop *brModel::FindLp(int id) const { return static_cast<brLoop *>(FindElem(id, EL_LOOP)); }
brEdge *brModel::FindEd(int id) const { return static_cast<brEdge *>(FindElem(id, EL_EDGE)); }
brHalf *brModel::FindHf(int id) const { return static_cast<brHalf *>(FindElem(id, EL_HALF)); }
brVertex *brModel::FindVx(int id) const { return static_cast<brVertex *>(FindElem(id, EL_VERTEX)); }
brSfSet *brModel::FindSs(int id) const { return static_cast<brSfSet *>(FindElem(id, EL_SFSET)); }
brCvSeq *brModel::FindCs(int id) const { return static_cast<brCvSeq *>(FindElem(id, EL_CVSEQ)); }
brSurface *brModel::FindSf(int id) const { return static_cast<brSurface *>(FindElem(id, EL_SURFACE)); }
brCurve *brModel::FindCv(int id) const { return static_cast<brCurve *>(FindElem(id, EL_CURVE)); }
brPoint *brModel::FindPt(int id) const { return static_cast<brPoint *>(FindElem(id, EL_POINT)); }
brSfData *brModel::FindSd(int id) const { return static_cast<brSfData *>(FindElem(id, EL_SFDATA)); }
brCvData *brModel::FindCd(int id) const { return static_cast<brCvData *>(FindElem(id, EL_CVDATA)); }
brPtData *brModel::FindPd(int id) const { return static_cast<brPtData *>(FindElem(id, EL_PTDATA)); }

brSfSet *brModel::TopSs() const {
  for (brShell *s = m_shl; s; s = s->NextShl())
    if (brSfSet *x = s->ShlSs()) return x;
  return nullptr;
}
// Walks the ring backwards through m_prev, which does not turn null at the end. The stop is the
// test against m_shl, made after that shell has been looked at, so a ring of one is still
// searched.
brSfSet *brModel::LastSs() const {
  if (!m_shl) return nullptr;
  brShell *s = LastShl();
  for (;;) {
    if (brSfSet *x = s->ShlSs()) return x;
    if (s == m_shl) return nullptr;
    s = s->m_prev;
  }
}
brCvSeq *brModel::TopCs() const {
  for (brShell *s = m_shl; s; s = s->NextShl())
    if (brCvSeq *x = s->ShlCs()) return x;
  return nullptr;
}
brCvSeq *brModel::LastCs() const {
  if (!m_shl) return nullptr;
  brShell *s = LastShl();
  for (;;) {
    if (brCvSeq *x = s->ShlCs()) return x;
    if (s == m_shl) return nullptr;
    s = s->m_prev;
  }
}

// A shell may answer null, as one with a curve sequence does for TopSf; the search then moves on
// to the next shell instead of ending.
#define BR_MODEL_TOP_LAST(Name, T, FirstOf, LastOf)                   \
  T *brModel::Top##Name() const {                              \
    for (brShell *s = m_shl; s; s = s->NextShl())              \
      if (T *x = s->FirstOf()) return x;                       \
    return nullptr;                                            \
  }                                                            \
  T *brModel::Last##Name() const {                             \
    if (!m_shl) return nullptr;                                \
    brShell *s = LastShl();                                    \
    for (;;) {                                                 \
      if (T *x = s->LastOf()) return x;                        \
      if (s == m_shl) return nullptr;                          \
      s = s->m_prev;                                           \
    }                                                          \
  }
BR_MODEL_TOP_LAST(Sf, brSurface, TopSf, EndSf)
BR_MODEL_TOP_LAST(Cv, brCurve, TopCv, EndCv)
BR_MODEL_TOP_LAST(Pt, brPoint, TopPt, EndPt)
#undef BR_MODEL_TOP_LAST

namespace {
template <class T> brArray<T *> FromHash(brElHash *h, brElType t) {
  brArray<brElem *> all = h ? h->AllElem(t) : brArray<brElem *>();
  brArray<T *> r(all.Size());
  for (int i = 0; i < all.Size(); i++) r[i] = static_cast<T *>(all[i]);
  return r;
}
}  // namespace

// With fromHash the id table answers; without it the shells are walked, so the result follows ring
// order and holds just what is attached to a shell. Insert at -1 appends.
brArray<brSfSet *> brModel::AllSs(int fromHash) const {
  if (fromHash) return FromHash<brSfSet>(m_hash, EL_SFSET);
  brArray<brSfSet *> r;
  for (brShell *s = m_shl; s; s = s->NextShl())
    if (brSfSet *x = s->ShlSs()) r.Insert(x, -1);
  return r;
}

brArray<brCvSeq *> brModel::AllCs(int fromHash) const {
  if (fromHash) return FromHash<brCvSeq>(m_hash, EL_CVSEQ);
  brArray<brCvSeq *> r;
  for (brShell *s = m_shl; s; s = s->NextShl())
    if (brCvSeq *x = s->ShlCs()) r.Insert(x, -1);
  return r;
}

brArray<brSurface *> brModel::AllSf(int fromHash) const {
  if (fromHash) return FromHash<brSurface>(m_hash, EL_SURFACE);
  brArray<brSurface *> r;
  for (brShell *s = m_shl; s; s = s->NextShl())
    for (brFace *f = s->TopFc(); f; f = f->NextFc())
      if (f->FcSf()) r.Insert(f->FcSf(), -1);
  return r;
}

brArray<brCurve *> brModel::AllCv(int fromHash) const {
  if (fromHash) return FromHash<brCurve>(m_hash, EL_CURVE);
  brArray<brCurve *> r;
  for (brShell *s = m_shl; s; s = s->NextShl())
    for (brEdge *e = s->TopEd(); e; e = e->NextEd())
      if (e->EdCv()) r.Insert(e->EdCv(), -1);
  return r;
}

brArray<brPoint *> brModel::AllPt(int fromHash) const {
  if (fromHash) return FromHash<brPoint>(m_hash, EL_POINT);
  brArray<brPoint *> r;
  for (brShell *s = m_shl; s; s = s->NextShl())
    for (brVertex *v = s->TopVx(); v; v = v->NextVx())
      if (v->VxPt()) r.Insert(v->VxPt(), -1);
  return r;
}

// Switches a mode bit and drops the cached data that depends on it. The switch compares the whole
// mask, so pass one bit per call: 0x0003 would change the mode word but match no case and leave
// the caches as they are.
void brModel::SetMode(int bits, int on) {
  if ((on ? 1 : 0) == TstMode(bits)) return;
  if (on)
    m_mode |= static_cast<unsigned>(bits);
  else
    m_mode &= ~static_cast<unsigned>(bits);
  if (!m_shl) return;
  for (brShell *s = m_shl; s; s = s->NextShl()) {
    switch (bits) {
    case 0x0001:
      if (on) break;
      for (brFace *f = s->TopFc(); f; f = f->NextFc())
        if (brSurface *sf = f->FcSf()) {
          sf->ClrWork(0xF0u);
          sf->DropAuto();
        }
      break;
    case 0x0002:
      if (on) break;
      for (brEdge *e = s->TopEd(); e; e = e->NextEd())
        if (brCurve *c = e->EdCv()) {
          c->ClrWork(0xF0u);
          c->DropAuto();
        }
      break;
    case 0x0004:
      if (on) break;
      for (brFace *f = s->TopFc(); f; f = f->NextFc())
        if (brSurface *sf = f->FcSf()) {
          // The mark sits on the surface while the cached data hangs on the face as attributes, so
          // both are cleared together.
          sf->ClrWork(8u);
          f->DelAttr("F!PlgNum", 0);
          f->DelAttr("F!PlgTol", 0);
          f->DelAttr("F!PlgDat", 0);
        }
      break;
    case 0x0008:
      if (on) break;
      for (brEdge *e = s->TopEd(); e; e = e->NextEd())
        if (brCurve *c = e->EdCv()) {
          c->ClrWork(8u);
          e->DelAttr("E!PlnNum", 0);
          e->DelAttr("E!PlnTol", 0);
          e->DelAttr("E!PlnDat", 0);
        }
      break;
    case 0x0010:
      if (on) break;
      for (brFace *f = s->TopFc(); f; f = f->NextFc())
        if (brSurface *sf = f->FcSf()) {
          sf->ClrWork(4u);
          f->DelAttr("F!BndBox", 0);
        }
      break;
    case 0x0020:
      if (on) break;
      for (brEdge *e = s->TopEd(); e; e = e->NextEd())
        if (brCurve *c = e->EdCv()) {
          c->ClrWork(4u);
          e->DelAttr("E!BndBox", 0);
        }
      break;
    case 0x0080:
      if (on) break;
      for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
        // Here the mark is on the face itself, so faces without surface are cleared as well.
        f->ClrWork(4u);
        f->DelAttr("F!OutNrm", 0);
      }
      break;
    case 0x0100: {
      // Unlike the cases above, this one works in both directions: segments are checked and
      // rebuilt whether the bit went on or off.
      brWorld *w = MdlWld();
      if (w && w->EulerCell.InUse) {
        w->EulerCell.InUse->ChkSegMode(s);
        w->EulerCell.InUse->MakeSegs(s);
      }
      brSfSet *ss = s->ShlSs();
      if (!w || !ss) break;
      int t = ss->SsType();
      // World modes 0x1000, 0x2000 and 0x4000 exempt shells whose set has type 0, 1 and 2 from the
      // marking below.
      if ((t == 0 && w->TstMode(0x1000)) || (t == 1 && w->TstMode(0x2000)) ||
          (t == 2 && w->TstMode(0x4000)))
        break;
      unsigned wk = static_cast<unsigned>(w->MdfWork()) & ~2u;
      s->SetWork(wk);
      for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
        f->SetWork(wk);
        for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
          brHalf *h0 = l->LpHf();
          brHalf *h = h0;
          // The half-edges form a ring, so the walk ends on coming back to h0; a half-edge without
          // edge ends it early.
          while (h) {
            if (!h->HfEd()) break;
            if (h->HfVx()) h->HfVx()->SetWork(wk);
            h->HfEd()->SetWork(wk);
            h = h->NextHf();
            if (h == h0) break;
          }
        }
      }
      break;
    }
    default: return;
    }
  }
}

int brModel::TstClrMode(int bits) {
  int t = TstMode(bits);
  SetMode(bits, 0);
  return t;
}

// Iterative depth-first walk over child links: no recursion depth set by the data.
void brModel::SpreadGrpFlag(int bits) {
  unsigned b = static_cast<unsigned>(bits) & 0xFFFFu;
  std::vector<brGroup *> stack;
  for (brGroup *g = m_grp; g; g = g->NextGrp()) {
    // Bit 4 is the visited mark of this walk. It must be clear on entry, or a group is passed
    // over, and it is cleared on all groups at the end.
    if (g->TstWork(4u) || !g->TstWork(b)) continue;
    stack.push_back(g);
    while (!stack.empty()) {
      brGroup *x = stack.back();
      stack.pop_back();
      // A group with two parents can be stacked twice before its first visit, so the mark is
      // tested again here.
      if (x->TstWork(4u)) continue;
      x->SetWork(b | 4u);
      brArray<brGroup *> ch = x->AllChGrp();
      for (int i = ch.Size() - 1; i >= 0; i--)
        if (!ch[i]->TstWork(4u)) stack.push_back(ch[i]);
    }
  }
  for (brGroup *g = m_grp; g; g = g->NextGrp()) g->ClrWork(4u);
}

void brModel::ClrGrpFlag(int bits) {
  for (brGroup *g = m_grp; g; g = g->NextGrp()) g->ClrWork(static_cast<unsigned>(bits));
}

void brModel::ClrShlFlag(int bits) {
  for (brShell *s = m_shl; s; s = s->NextShl()) s->ClrWork(static_cast<unsigned>(bits));
}

// Broken links or registration throw; findings of the parts come back as codes merged by
// brChkCombine. The group ring is tested before ChkGrpCycle, because that walk follows the same
// ring and needs its links intact.
int brModel::Check() const {
  brWorld *w = MdlWld();
  if (ElType() != EL_MODEL || ElID() < 1 || !w || ElID() > w->MaxMdlID() || w->FindMdl(ElID()) != this)
    throw brErrDestroyed(kSrc, kLineType);
  int code = 0;
  for (brLayer *l = m_lyr; l; l = l->NextLyr()) {
    if (l->ElType() != EL_LAYER || l->m_mdl != this || l->m_prev->m_next != l || l->m_next->m_prev != l)
      throw brErrDestroyed(kSrc, kLineLayer);
    code = brChkCombine(code, l->Check());
  }
  for (brGroup *g = m_grp; g; g = g->NextGrp()) {
    if (g->ElType() != EL_GROUP || g->m_mdl != this || g->m_prev->m_next != g || g->m_next->m_prev != g)
      throw brErrDestroyed(kSrc, kLineGroup);
    code = brChkCombine(code, g->Check());
  }
  for (brShell *s = m_shl; s; s = s->NextShl()) {
    if (s->ElType() != EL_SHELL || s->m_mdl != this || s->m_prev->m_next != s || s->m_next->m_prev != s)
      throw brErrDestroyed(kSrc, kLineShell);
    code = brChkCombine(code, s->Check());
  }
  if (ChkGrpCycle() == -1) throw brErrDestroyed(kSrc, kLineCycle);
  return code;
}

// Tarjan's strongly connected components over child links, with an explicit stack: -1 when
// a component holds more than one group or a group is its own child.
int brModel::ChkGrpCycle() const {
  if (!m_grp) return 0;
  // The groups are numbered under a temporary name, as every marking walk of the kernel takes
  // one: the world's serial moves on, so later temporary names follow it.
  brNewTmpTag("G%");
  // num is the order of first visit, low the smallest such number found so far through groups
  // still on comp.
  std::unordered_map<brGroup const *, int> num, low;
  std::unordered_map<brGroup const *, bool> onStack;
  std::vector<brGroup const *> comp;
  struct Frame {
    brGroup const *g;
    brArray<brGroup *> ch;
    int next;
  };
  int counter = 0;
  for (brGroup const *root = m_grp; root; root = root->NextGrp()) {
    if (num.count(root)) continue;
    std::vector<Frame> frames;
    auto enter = [&](brGroup const *g) {
      num[g] = low[g] = ++counter;
      comp.push_back(g);
      onStack[g] = true;
      frames.push_back(Frame{g, g->AllChGrp(), 0});
    };
    enter(root);
    while (!frames.empty()) {
      // enter may grow frames and so move its storage, which leaves f dangling. Nothing may use f
      // after that call; the continue below fetches it anew.
      Frame &f = frames.back();
      if (f.next < f.ch.Size()) {
        brGroup const *c = f.ch[f.next++];
        // A group that is its own child forms a component of size 1, which the size test below
        // would let pass.
        if (c == f.g) return -1;
        if (!num.count(c))
          enter(c);
        else if (onStack[c] && num[c] < low[f.g])
          low[f.g] = num[c];
        continue;
      }
      brGroup const *g = f.g;
      frames.pop_back();
      // The return step of the recursion: the parent takes over a smaller low from its finished
      // child.
      if (!frames.empty() && low[g] < low[frames.back().g]) low[frames.back().g] = low[g];
      // Equal numbers mark the first visited group of a component. If A has child B and B has
      // child A, B takes low 1 from A and closes nothing; back at A, comp gives up B and A, the
      // size is 2 and the answer is -1. Without a cycle, a group shared by two parents is already
      // off comp when the second parent meets it, so sharing alone is not reported.
      if (low[g] == num[g]) {
        int size = 0;
        for (;;) {
          brGroup const *x = comp.back();
          comp.pop_back();
          onStack[x] = false;
          ++size;
          if (x == g) break;
        }
        if (size > 1) return -1;
      }
    }
  }
  return 0;
}

// ---- bounding boxes -------------------------------------------------------------------

namespace {

// Gives the largest extent of the box, or a step from the series when round is set; halving
// applies just to the rounded form. Extents 30, 70 and 10 give 70 unrounded, 50 rounded, and 20
// with halving, as 35 lies between 20 and 50.
double StepOf(brBox const &b, bool halve, int round) {
  brVector d = b.MaxPnt() - b.MinPnt();
  double s = std::fmax(d.X(), std::fmax(d.Y(), d.Z()));
  if (!round) return s;
  if (halve) s /= 2.0;
  static double const series[] = {0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5,
                                  10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000,
                                  50000, 100000, 200000, 500000, 1000000};
  // The series must ascend, as the last value not above s wins. Extents below 0.001 still give
  // 0.001, those above 1000000 give 1000000.
  double r = series[0];
  for (double v : series)
    if (v <= s) r = v;
  return r;
}

// The first box replaces run instead of being merged, because run starts as a box at the origin
// that would otherwise stretch the result.
void Grow(brBox &run, bool &first, brBox const &b) {
  if (first) {
    run = b;
    first = false;
  } else {
    run.AddBox(b);
  }
}

// The attribute on the element hides it whatever its value. On layers the value decides: -1 hides,
// and one layer that shows wins over those that hide. A layer without the attribute has no vote,
// so with one layer at -1 and one without it the element is hidden.
int IsVisible(brElem const *e, brGrpHash const *lyrs) {
  char const *vis = brPropKey(9);
  if (e->FindAttr(vis)) return 0;
  if (!lyrs) return 1;
  bool hidden = false, shown = false;
  int pos = -1;
  for (brTpElem *l = lyrs->FirstElem(&pos); l; l = lyrs->NextElem(pos, &pos)) {
    brPtr<brAtData> a = l->FindAttr(vis);
    if (!a) continue;
    // Empty data or data of another base class reads as 0, which counts as shown.
    int v = a->AtSize() > 0 && a->BaseClass() == 1 ? static_cast<int const *>(a->AtData())[0] : 0;
    if (v == -1)
      hidden = true;
    else
      shown = true;
  }
  return hidden && !shown ? 0 : 1;
}

}  // namespace

int brModel::IsShlVisible(brShell const *s) const { return IsVisible(s, s->LyrSet()); }

// One hidden group on the path hides the placement; an empty path counts as visible.
int brModel::IsPathVisible(brGrpPath const &path) const {
  for (int i = 0; i < path.Size(); i++)
    if (!IsVisible(path[i], path[i]->LyrSet())) return 0;
  return 1;
}

// Grows one box in shell coordinates, one over the placements and one over the visible placements.
// With selection 0 all shells take part, with 1 the marked shells in placements through the chosen
// group, with 2 the marked shells in all placements. Outputs may be null, and the placement walk
// is skipped when none needs it.
int brModel::CalcBox(brBox *shl, brBox *grp, brBox *vis, double *shlStep, double *grpStep,
                     int round, int selection) {
  double dt = DistTol();
  // These stay at the origin when nothing grows them: with all placements hidden, vis receives
  // this box although the call returns 1.
  brBox zero(brVector(), brVector(), 0, dt);
  brBox rs = zero, rg = zero, rv = zero;
  bool fs = true, fg = true, fv = true;
  int selected = 0;
  for (brShell *s = m_shl; s; s = s->NextShl()) {
    if (selection && !s->TstWork(0x80u)) continue;
    ++selected;
    brBox b;
    s->BndBox(b, 1);
    int v = IsShlVisible(s);
    if (shl || shlStep) Grow(rs, fs, b);
    if (grp || grpStep || vis) {
      brGrpPath path;
      brMatrix cp;
      s->TopGrpPath(path, &cp, nullptr);
      // Runs at least once, so a shell in no group counts with its empty path and identity matrix.
      for (;;) {
        // With a chosen group only the placements through that group count.
        bool through = true;
        if (selection == 1 && path.Size() > 0) {
          through = false;
          for (int i = 0; i < path.Size() && !through; i++)
            through = m_selGrp ? path[i] == m_selGrp : path[i]->TstWork(0x80u) != 0;
        }
        if (through) {
          brBox t = b;
          t.Transform(cp);
          Grow(rg, fg, t);
          if (v && IsPathVisible(path)) Grow(rv, fv, t);
        }
        if (path.Size() == 0) break;
        // A separate object, since path is still read as the given path while the next one is
        // written.
        brGrpPath next;
        s->NextGrpPath(next, path, &cp, nullptr);
        if (next.Size() == 0) break;
        path = next;
      }
    }
  }
  if (!selected) {
    // With no shell chosen the outputs get a box at the origin, using the model's own tolerance if
    // it is positive; the return value 0 tells this from a real box of zero size.
    double t = m_tol > 0.0 ? m_tol : dt;
    brBox z(brVector(), brVector(), 0, t);
    if (shl) *shl = z;
    if (grp) *grp = z;
    if (vis) *vis = z;
    if (shlStep) *shlStep = 0.0;
    if (grpStep) *grpStep = 0.0;
    return 0;
  }
  if (shl) *shl = rs;
  if (grp) *grp = rg;
  if (vis) *vis = rv;
  if (shlStep) *shlStep = StepOf(rs, false, round);
  if (grpStep) *grpStep = StepOf(rg, true, round);
  return 1;
}

int brModel::BndBox(brBox *shl, brBox *grp, brBox *vis, double *shlStep, double *grpStep, int round) {
  return CalcBox(shl, grp, vis, shlStep, grpStep, round, 0);
}

// Marks the groups on the paths of g, and their shells, with work bit 0x80, then lets CalcBox
// measure the marked shells. The marks can take in more than g's own shells; m_selGrp narrows the
// placed boxes to paths that contain g. A null g marks nothing and so gives the answer for no
// chosen shell.
int brModel::GrpBndBox(brGroup *g, brBox *shl, brBox *grp, brBox *vis, double *shlStep,
                       double *grpStep, int round) {
  // Marks left by an earlier use of bit 0x80 would choose extra shells.
  for (brGroup *x = m_grp; x; x = x->NextGrp()) x->ClrWork(0x80u);
  for (brShell *s = m_shl; s; s = s->NextShl()) s->ClrWork(0x80u);
  if (g) {
    brGrpPath path;
    g->TopGrpPath(path, nullptr, nullptr, 1);
    while (path.Size() > 0) {
      for (int i = 0; i < path.Size(); i++) {
        brGroup *x = path[i];
        x->SetWork(0x80u);
        brArray<brShell *> ss = x->AllShl();
        for (int k = 0; k < ss.Size(); k++) ss[k]->SetWork(0x80u);
      }
      brGrpPath next;
      g->NextGrpPath(next, path, nullptr, nullptr);
      path = next;
    }
  }
  m_selGrp = g;
  int r = CalcBox(shl, grp, vis, shlStep, grpStep, round, 1);
  m_selGrp = nullptr;
  for (brShell *s = m_shl; s; s = s->NextShl()) s->ClrWork(0x80u);
  for (brGroup *x = m_grp; x; x = x->NextGrp()) x->ClrWork(0x80u);
  return r;
}

// Marking makes duplicates in the list harmless: a shell listed twice is still met once in the
// ring. Selection 2 leaves out the path test, so placements through any group count.
int brModel::ShlBndBox(brArray<brShell *> const &shells, brBox *shl, brBox *grp, brBox *vis,
                       double *shlStep, double *grpStep, int round) {
  for (brShell *s = m_shl; s; s = s->NextShl()) s->ClrWork(0x80u);
  for (int i = 0; i < shells.Size(); i++)
    if (shells[i]) shells[i]->SetWork(0x80u);
  int r = CalcBox(shl, grp, vis, shlStep, grpStep, round, 2);
  for (brShell *s = m_shl; s; s = s->NextShl()) s->ClrWork(0x80u);
  return r;
}
