// Layers: the model's layer ring, the layer tree, group and shell membership, member order.
#include "brError.h"
#include "brTopo.h"

namespace {

constexpr char kSrc[] = "brLayer.cpp";
constexpr int kLineReg = 600;
constexpr int kLineTree = 610;
constexpr int kLineGroup = 620;
constexpr int kLineShell = 630;
constexpr int kLineOrder = 640;

// Finds e by its id and steps from its position. The result is null when e is not a member, even
// though a sorted set still reports an insertion position then.
template <class T> T *StepIn(brGrpHash const *set, brTpElem const *e, int dir) {
  if (!set || !e) return nullptr;
  int pos;
  if (!set->FindID(e->ElID(), &pos) || pos < 0) return nullptr;
  return dir > 0 ? set->Next<T>(pos, nullptr) : set->Prev<T>(pos, nullptr);
}

// Counts from 0 by walking from the first member, because an indexed set may hold holes and array
// position n need not be member n. The cost grows with n.
template <class T> T *Nth(brGrpHash const *set, int n) {
  if (!set || n < 0) return nullptr;
  int pos = -1;
  T *e = set->First<T>(&pos);
  for (int i = 0; e && i < n; i++) e = set->Next<T>(pos, &pos);
  return e;
}

}  // namespace

// The model points at the newest layer, and that layer's m_next is the oldest. With layers 1 and 2
// in the ring, layer 3 gets next 1 and prev 2, and the model then points at 3. The old m_next has
// to be read before top->m_next is overwritten.
brLayer::brLayer(brModel *model)
    : m_mdl(model), m_next(this), m_prev(this), m_par(nullptr), m_top(nullptr), m_end(nullptr),
      m_nextSib(nullptr), m_prevSib(nullptr), m_grps(nullptr), m_shls(nullptr) {
  if (model) {
    brLayer *top = model->m_lyr;
    if (top) {
      m_next = top->m_next;
      m_prev = top;
      top->m_next = this;
      m_next->m_prev = this;
    }
    model->m_lyr = this;
  }
  // Takes over the world's work bits except the one with value 2.
  SetWork(brWorldWork() & ~2u);
}

brLayer::~brLayer() {
  if (m_mdl) {
    if (m_next == this) {
      m_mdl->m_lyr = nullptr;
    } else {
      m_prev->m_next = m_next;
      m_next->m_prev = m_prev;
      // The model's entry moves to the predecessor whichever layer goes, so it never keeps
      // pointing at the one being destroyed.
      m_mdl->m_lyr = m_prev;
    }
  }
  m_mdl = nullptr;
  m_next = m_prev = nullptr;
}

brGroup *brLayer::NextLyrGrp(brGroup const *g) const { return StepIn<brGroup>(m_grps, g, 1); }
brGroup *brLayer::PrevLyrGrp(brGroup const *g) const { return StepIn<brGroup>(m_grps, g, -1); }
brGroup *brLayer::OneLyrGrp(int n) const { return Nth<brGroup>(m_grps, n); }
// A null argument asks whether the layer has a group set at all. Otherwise the id lookup must
// return this very object, since a different group could carry the same id.
brBool brLayer::IsLyrGrp(brGroup const *g) const {
  if (!g) return m_grps ? 1 : 0;
  return m_grps && m_grps->FindID(g->ElID(), nullptr) == g ? 1 : 0;
}
brShell *brLayer::NextLyrShl(brShell const *s) const { return StepIn<brShell>(m_shls, s, 1); }
brShell *brLayer::PrevLyrShl(brShell const *s) const { return StepIn<brShell>(m_shls, s, -1); }
brShell *brLayer::OneLyrShl(int n) const { return Nth<brShell>(m_shls, n); }
brBool brLayer::IsLyrShl(brShell const *s) const {
  if (!s) return m_shls ? 1 : 0;
  return m_shls && m_shls->FindID(s->ElID(), nullptr) == s ? 1 : 0;
}

// Counts direct children only, by walking the sibling list each time.
int brLayer::ChildNum() const {
  int n = 0;
  for (brLayer *c = m_top; c; c = c->m_nextSib) ++n;
  return n;
}

int brLayer::LyrElemNum() const { return ChildNum() + LyrGrpNum() + LyrShlNum(); }

// The order attribute must hold exactly the members the layer has; one that disagrees is
// refused instead of being followed past the ends of the member lists.
brArray<brTpElem *> brLayer::AllLyrElem() const {
  int nc = ChildNum(), ng = LyrGrpNum(), ns = LyrShlNum();
  brArray<brTpElem *> r(nc + ng + ns);
  brPtr<brAtData> odr = FindAttr("Y@LyrOdr");
  int k = 0;
  if (odr && odr->AtClass() == 1) {
    int const *code = static_cast<int const *>(odr->AtData());
    int n = odr->AtSize();
    if (n != r.Size()) throw brErrInvFormat(kSrc, kLineOrder);
    brLayer *c = m_top;
    brGroup *g = TopLyrGrp();
    brShell *s = TopLyrShl();
    // One cursor per list moves forward as its code comes up: codes 1, 0, 1 yield the first group,
    // the first child, then the second group. Since n equals the total and a cursor that has run
    // out throws, a completed pass has used each member exactly once.
    for (int j = 0; j < n; j++) {
      brTpElem *e;
      if (code[j] == 0) {
        e = c;
        if (c) c = c->m_nextSib;
      } else if (code[j] == 1) {
        e = g;
        if (g) g = NextLyrGrp(g);
      } else {
        e = s;
        if (s) s = NextLyrShl(s);
      }
      if (!e) throw brErrInvFormat(kSrc, kLineOrder);
      r[j] = e;
    }
    return r;
  }
  // Without an order attribute the children come first, then groups, then shells; TopLyrElem falls
  // back to the same sequence and must stay in step with it.
  for (brLayer *c = m_top; c; c = c->m_nextSib) r[k++] = c;
  for (int i = 0; i < ng; i++) r[k++] = OneLyrGrp(i);
  for (int i = 0; i < ns; i++) r[k++] = OneLyrShl(i);
  return r;
}

// Looks only at the first order code and does not compare the attribute with the member counts, as
// AllLyrElem does. An empty order gives null.
brTpElem *brLayer::TopLyrElem() const {
  brPtr<brAtData> odr = FindAttr("Y@LyrOdr");
  if (odr && odr->AtClass() == 1) {
    if (odr->AtSize() < 1) return nullptr;
    int c = static_cast<int const *>(odr->AtData())[0];
    if (c == 0) return m_top;
    if (c == 1) return TopLyrGrp();
    if (c == 2) return TopLyrShl();
    return nullptr;
  }
  if (m_top) return m_top;
  if (brGroup *g = TopLyrGrp()) return g;
  return TopLyrShl();
}

// Reports damage by throwing, with a value that names the area: registration, tree, groups or
// shells. Registration comes first, since the later tests rely on m_mdl being set.
int brLayer::Check() const {
  if (ElType() != EL_LAYER || !m_mdl || ElID() < 1 || ElID() > m_mdl->MaxLyrID() ||
      m_mdl->FindLyr(ElID()) != this)
    throw brErrDestroyed(kSrc, kLineReg);
  if ((m_top == nullptr) != (m_end == nullptr)) throw brErrDestroyed(kSrc, kLineTree);
  for (brLayer *c = m_top; c; c = c->m_nextSib) {
    if (c->ElType() != EL_LAYER || c->m_par != this) throw brErrDestroyed(kSrc, kLineTree);
    // Links must agree in both directions, and a child without a previous or next sibling must be
    // the parent's m_top or m_end.
    if ((c->m_prevSib ? c->m_prevSib->m_nextSib : m_top) != c) throw brErrDestroyed(kSrc, kLineTree);
    if ((c->m_nextSib ? c->m_nextSib->m_prevSib : m_end) != c) throw brErrDestroyed(kSrc, kLineTree);
  }
  auto walk = [](brGrpHash const *set, int line, auto test) {
    if (!set) return;
    // A layer without members is expected to have no set at all, so a set that exists but is empty
    // counts as damage.
    if (set->GrpNum() < 1) throw brErrDestroyed(kSrc, line);
    int pos = -1, prev = -1;
    for (brTpElem *e = set->FirstElem(&pos); e; e = set->NextElem(pos, &pos)) {
      if (!test(e)) throw brErrDestroyed(kSrc, line);
      if (prev >= 0 && set->NextElem(prev, nullptr) != e) throw brErrDestroyed(kSrc, line);
      prev = pos;
    }
  };
  walk(m_grps, kLineGroup, [&](brTpElem *e) {
    brGroup *g = static_cast<brGroup *>(e);
    // Membership is kept on both sides: the group's own layer set has to lead back to this layer.
    return e->ElType() == EL_GROUP && g->GrpMdl() == m_mdl && m_mdl->FindGrp(e->ElID()) == g &&
           g->LyrSet() && g->LyrSet()->FindID(ElID(), nullptr) == this;
  });
  walk(m_shls, kLineShell, [&](brTpElem *e) {
    brShell *s = static_cast<brShell *>(e);
    return e->ElType() == EL_SHELL && s->ShlMdl() == m_mdl && m_mdl->FindShl(e->ElID()) == s &&
           s->LyrSet() && s->LyrSet()->FindID(ElID(), nullptr) == this;
  });
  return 0;
}
