// Groups: the ring in the model, membership queries, the enumeration of group paths with
// their placement matrices, and the consistency check.
#include <vector>

#include "brError.h"
#include "brTopo.h"

namespace {

// Links groups into their model's ring and enumerates the routes through the graph formed by their
// parent and child sets. Walk does the work for the path methods: it finds the first or last path,
// or the neighbour of a given one, and returns an empty path when there is none left. GrpPathAt
// and GrpPathIdx count by stepping through that same order, so an index holds only as long as the
// sets do not change. Check confirms that each link is recorded at both ends.
constexpr char kSrc[] = "brGroup.cpp";
constexpr int kLineReg = 500;
constexpr int kLineParent = 510;
constexpr int kLineChild = 520;
constexpr int kLineShell = 530;
constexpr int kLineWalk = 540;
constexpr int kLineMatrix = 550;
constexpr int kLineLayer = 560;

double PrmTol() { return brCurEps ? brCurEps->PrmTol() : 1e-9; }

}  // namespace

brGroup::brGroup(brModel *model)
    : m_mdl(model), m_next(this), m_prev(this), m_par(nullptr), m_ch(nullptr), m_shl(nullptr),
      m_cp(nullptr), m_pc(nullptr), m_lyrs(nullptr) {
  if (model) {
    // The group is inserted after m_grp and takes its place, so m_grp is the last one added and
    // its m_next the first. The old m_next must be read before top->m_next is overwritten.
    brGroup *top = model->m_grp;
    if (top) {
      m_next = top->m_next;
      m_prev = top;
      top->m_next = this;
      m_next->m_prev = this;
    }
    model->m_grp = this;
    model->SetWork(4u);
  }
  SetWork(brWorldWork() & ~2u);
}

// The matrix pair belongs to the group and goes with it.
brGroup::~brGroup() {
  delete m_cp;
  delete m_pc;
  m_cp = m_pc = nullptr;
  if (m_mdl) {
    m_mdl->SetWork(4u);
    if (m_next == this) {
      m_mdl->m_grp = nullptr;
    } else {
      m_prev->m_next = m_next;
      m_next->m_prev = m_prev;
      m_mdl->m_grp = m_prev;
    }
  }
  m_mdl = nullptr;
  m_next = m_prev = nullptr;
}

// A null element asks only whether the set exists. Otherwise the ID finds a candidate and the
// pointers are compared, so another element with the same ID does not count as a member.
brBool brGroup::IsIn(brGrpHash const *set, brTpElem const *e) {
  if (!e) return set ? 1 : 0;
  return set && set->FindID(e->ElID(), nullptr) == e ? 1 : 0;
}

brLayer *brGroup::OneGrpLyr(int i) const {
  if (!m_lyrs) return nullptr;
  brArray<brLayer *> all = m_lyrs->AllLyr();
  // With a single layer the index is ignored, so i = 7 still returns it; with several, an index
  // out of range gives null.
  if (all.Size() == 1) return all[0];
  return i >= 0 && i < all.Size() ? all[i] : nullptr;
}

// One step of the enumeration. Without a given path: the first (or, from the end, the last)
// path; with one: the path after (before) it. The list is built in walking order (bottom-up for
// upward paths), the matrices are accumulated in that order, and upward paths are reversed.
brGrpPath brGroup::Walk(brGrpPath &path, brGrpPath const *given, brMatrix *cp, brMatrix *pc,
                        int down, bool fromEnd) const {
  if (cp) *cp = brMatrix();
  if (pc) *pc = brMatrix();
  auto setOf = [down](brGroup const *g) { return down ? g->m_ch : g->m_par; };
  auto firstOf = [&](brGroup const *g) -> brGroup * {
    brGrpHash *s = setOf(g);
    if (!s) return nullptr;
    return fromEnd ? s->End<brGroup>(nullptr) : s->First<brGroup>(nullptr);
  };
  auto stepOf = [&](brGroup const *owner, brGroup const *member) -> brGroup * {
    return Step<brGroup>(setOf(owner), member, fromEnd ? -1 : 1);
  };
  std::vector<brGroup *> list;
  brGroup *cur = nullptr;
  if (!given) {
    cur = const_cast<brGroup *>(this);
  } else {
    int n = given->Size();
    if (n == 0) return path = brGrpPath();
    brGrpPath const &p = *given;
    // Upward, the given path ends in this group and the topmost step varies fastest. For A, B,
    // this, another parent of B after A is tried first, then another parent of this group after B.
    // The groups below the change are kept, bottom first.
    if (!down) {
      int i = 0;
      brGroup *N = nullptr;
      for (; i + 1 < n; i++)
        if ((N = stepOf(p[i + 1], p[i]))) break;
      if (!N) return path = brGrpPath();
      for (int k = n - 1; k > i; k--) list.push_back(p[k]);
      cur = N;
    } else {
      // Downward the deepest step varies fastest: for this, B, C the next child of B after C is
      // tried, then the next child of this group after B. The groups above the change are kept.
      int k = n - 1;
      brGroup *N = nullptr;
      for (; k >= 1; k--)
        if ((N = stepOf(p[k - 1], p[k]))) break;
      if (!N) return path = brGrpPath();
      for (int j = 0; j < k; j++) list.push_back(p[j]);
      cur = N;
    }
  }
  // Finish along first (last) members; a cycle in a broken graph must not run forever.
  for (long guard = 0; cur; cur = firstOf(cur)) {
    list.push_back(cur);
    if (++guard > 1000000) throw brErrDestroyed(kSrc, kLineWalk);
  }
  // Both directions give the same product order: for T under P, cp is T's matrix times P's and pc
  // is P's times T's, so pc undoes cp as long as each pair is inverse. A group without matrices
  // counts as the unit.
  for (brGroup *g : list) {
    if (!down) {
      if (cp && g->m_cp) *cp = *cp * *g->m_cp;
      if (pc && g->m_pc) *pc = *g->m_pc * *pc;
    } else {
      if (cp && g->m_cp) *cp = *g->m_cp * *cp;
      if (pc && g->m_pc) *pc = *pc * *g->m_pc;
    }
  }
  int n = static_cast<int>(list.size());
  // The result is built apart and stored last, so given may be the same object as path. In both
  // directions the uppermost group comes first.
  brGrpPath r(n);
  for (int i = 0; i < n; i++) r[i] = down ? list[i] : list[n - 1 - i];
  return path = r;
}

brGrpPath brGroup::TopGrpPath(brGrpPath &path, brMatrix *cp, brMatrix *pc, int down) const {
  return Walk(path, nullptr, cp, pc, down, false);
}

brGrpPath brGroup::EndGrpPath(brGrpPath &path, brMatrix *cp, brMatrix *pc, int down) const {
  return Walk(path, nullptr, cp, pc, down, true);
}

brGrpPath brGroup::NextGrpPath(brGrpPath &path, brGrpPath const &given, brMatrix *cp, brMatrix *pc) const {
  // The direction is read from the path: one that ends in this group runs upward, any other
  // downward. A path of this group alone has no step to vary and gives an empty path either way.
  int down = given.Size() > 0 && given[given.Size() - 1] != this;
  return Walk(path, &given, cp, pc, down, false);
}

brGrpPath brGroup::PrevGrpPath(brGrpPath &path, brGrpPath const &given, brMatrix *cp, brMatrix *pc) const {
  int down = given.Size() > 0 && given[given.Size() - 1] != this;
  return Walk(path, &given, cp, pc, down, true);
}

brGrpPath brGroup::GrpPathAt(brGrpPath &path, int n, int down) const {
  if (n < 0) return path = brGrpPath();
  brGrpPath p;
  TopGrpPath(p, nullptr, nullptr, down);
  // Each step starts from the path before it, so the cost grows with n. With three paths, n = 2
  // gives the last and n = 3 an empty one.
  for (int i = 0; i < n && p.Size() > 0; i++) {
    brGrpPath q;
    Walk(q, &p, nullptr, nullptr, down, false);
    p = q;
  }
  return path = p;
}

int brGroup::GrpPathIdx(brGrpPath const &path, int down) const {
  int n = path.Size();
  if (n == 0) return -1;
  // Only the part on the wanted side of this group is compared: in A, this, C that is A, this when
  // going up and this, C when going down. A path without this group gives -1.
  int from = 0, to = -1;
  if (!down) {
    for (int i = n - 1; i >= 0; i--)
      if (path[i] == this) {
        to = i;
        break;
      }
    if (to < 0) return -1;
  } else {
    from = -1;
    for (int i = 0; i < n; i++)
      if (path[i] == this) {
        from = i;
        break;
      }
    if (from < 0) return -1;
    to = n - 1;
  }
  int len = to - from + 1;
  brGrpPath p;
  TopGrpPath(p, nullptr, nullptr, down);
  for (int idx = 0; p.Size() > 0; idx++) {
    if (p.Size() == len) {
      bool same = true;
      for (int i = 0; i < len && same; i++) same = p[i] == path[from + i];
      if (same) return idx;
    }
    brGrpPath q;
    Walk(q, &p, nullptr, nullptr, down, false);
    p = q;
  }
  return -1;
}

int brGroup::Check() const {
  if (ElType() != EL_GROUP || !m_mdl || ElID() < 1 || ElID() > m_mdl->MaxGrpID() ||
      m_mdl->FindGrp(ElID()) != this)
    throw brErrDestroyed(kSrc, kLineReg);
  // A set may be absent but not empty. Each element is also reached a second time from the
  // previous position, so that a set whose iteration does not repeat itself is caught.
  auto walk = [](brGrpHash const *set, int line, auto test) {
    if (!set) return;
    if (set->GrpNum() < 1) throw brErrDestroyed(kSrc, line);
    int pos = -1, prev = -1;
    for (brTpElem *e = set->FirstElem(&pos); e; e = set->NextElem(pos, &pos)) {
      if (!test(e)) throw brErrDestroyed(kSrc, line);
      if (prev >= 0 && set->NextElem(prev, nullptr) != e) throw brErrDestroyed(kSrc, kLineWalk);
      prev = pos;
    }
  };
  auto regGroup = [this](brTpElem *e) {
    return e->ElType() == EL_GROUP && static_cast<brGroup *>(e)->m_mdl == m_mdl &&
           m_mdl->FindGrp(e->ElID()) == e;
  };
  // Parent and child sets must mirror each other: this group has to be in the child set of each
  // parent, and in the parent set of each child.
  walk(m_par, kLineParent, [&](brTpElem *e) {
    return regGroup(e) && IsIn(static_cast<brGroup *>(e)->m_ch, this);
  });
  walk(m_ch, kLineChild, [&](brTpElem *e) {
    return regGroup(e) && IsIn(static_cast<brGroup *>(e)->m_par, this);
  });
  walk(m_shl, kLineShell, [&](brTpElem *e) {
    brShell *s = static_cast<brShell *>(e);
    return e->ElType() == EL_SHELL && e->ElID() >= 1 && e->ElID() <= m_mdl->MaxShlID() &&
           m_mdl->FindShl(e->ElID()) == s && s->ShlMdl() == m_mdl && s->ShlGrp() == this;
  });
  if ((m_cp == nullptr) != (m_pc == nullptr)) throw brErrDestroyed(kSrc, kLineMatrix);
  // The two matrices exist together or not at all, and must be inverse to each other. Their
  // product may differ from the unit by 1000 times the parameter tolerance, 1e-6 by default, which
  // leaves room for accumulated rounding.
  if (m_cp && !(*m_cp * *m_pc).IsUnit(1000.0 * PrmTol())) throw brErrDestroyed(kSrc, kLineMatrix);
  walk(m_lyrs, kLineLayer, [&](brTpElem *e) {
    brLayer *l = static_cast<brLayer *>(e);
    return e->ElType() == EL_LAYER && l->LyrMdl() == m_mdl && m_mdl->FindLyr(e->ElID()) == l &&
           l->IsLyrGrp(this);
  });
  return 0;
}
