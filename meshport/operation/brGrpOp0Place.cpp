// Automatic placement of the members of process layers: member frames, member boxes kept in a
// box cache, the placement of one layer, and the translation of a whole process tree.
#include <algorithm>
#include <cstring>

#include "brAtValue.h"
#include "brGrpOp0.h"
#include "brOpUtil.h"

using namespace brOpUtil;

namespace {

// Places the members of a process layer one after another and turns the result into translations
// of groups. AutoPlace clears the box caches, lets CollectPlace walk the process tree through
// CalcAutoPlace, and moves groups only once the displacements are known. CalcAutoPlace brings the
// member boxes into the frame of the first member, hands them to PlaceRecs and caches the united
// box, which a parent process then reads like the box of a single part. AutoLayer runs the same
// calculation for a layer of groups and only reports the displacements. Matrix products read left
// to right: the left factor applies first.
constexpr char kSrc[] = "brGrpOp0Auto";
constexpr char kCtgBox[] = "_%CtgBox";

template <class E> [[noreturn]] void Fail(int line, brElem const *e) {
  E err(kSrc, line);
  if (e) err.SetElID(e->ElID());
  throw err;
}

brLayer *AsLayer(brTpElem *e) { return e && e->ElType() == EL_LAYER ? static_cast<brLayer *>(e) : nullptr; }
brGroup *AsGroup(brTpElem *e) { return e && e->ElType() == EL_GROUP ? static_cast<brGroup *>(e) : nullptr; }

brBox Norm(brVector const &a, brVector const &b) {
  return brBox(brVector(std::min(a.X(), b.X()), std::min(a.Y(), b.Y()), std::min(a.Z(), b.Z())),
               brVector(std::max(a.X(), b.X()), std::max(a.Y(), b.Y()), std::max(a.Z(), b.Z())), 0,
               Eps()->DistTol());
}

// A turn can leave the two corners out of order. If (0,0,0) and (2,1,1) become (0,0,0) and
// (-1,2,1), Norm restores the box from (-1,0,0) to (0,2,1).
brBox Mapped(brBox b, brMatrix const &m) {
  b.Transform(m);
  return Norm(b.MinPnt(), b.MaxPnt());
}

// The first box replaces u instead of being added, so that a default-built box takes no part in
// the union.
void Unite(brBox &u, bool &have, brBox const &b) {
  if (have)
    u.AddBox(b);
  else
    u = b;
  have = true;
}

brMatrix Ident() { return brMatrix(); }

// The cache attribute: its vectors, or false when the element carries none.
bool ReadCache(brElem *e, char const *name, std::vector<brVector> &v) {
  // An entry without vectors still gives true: it records that the element was measured and has no
  // box, unlike an element not measured yet.
  brPtr<brAtData> a = e->FindAttr(name);
  if (!a) return false;
  brVector const *p = static_cast<brVector const *>(a->AtData());
  v.assign(p, p + a->AtSize());
  return true;
}

void WriteCache(brElem *e, char const *name, std::vector<brVector> const &v) {
  brPtr<brAtData> a(new brAtVector(name));
  a->SetData(v.empty() ? nullptr : v.data(), static_cast<int>(v.size()));
  e->SetAttr(a, 1);
}

// The layout ElemBoxes reads back: corners of box A at 0 and 1, of box B at 2 and 3, the hint at
// 4. Its test for exactly five vectors depends on this.
std::vector<brVector> Entry(brBox const &a, brBox const &b, brVector const &hint) {
  return {a.MinPnt(), a.MaxPnt(), b.MinPnt(), b.MaxPnt(), hint};
}

brVector Turned(brVector v, brMatrix const &m) { return v.Trans(m, 0); }

}  // namespace

// toTop leads from the frame that holds the element to the top of the group tree, fromTop leads
// back. A layer borrows the frame of a group: its first group for kind 4, its first member for
// kind 2, the first member of its parent for kind 3. Without such a group both matrices stay
// identity.
void brGrpOp0::ElemFrame(brTpElem *e, brMatrix &toTop, brMatrix &fromTop) {
  toTop = fromTop = Ident();
  brGroup *g = AsGroup(e);
  if (brLayer *l = AsLayer(e)) {
    int k = LyrKind(l, nullptr);
    brTpElem *first = nullptr;
    if (k == 4) {
      g = l->TopLyrGrp();
    } else if (k == 2 || k == 3) {
      first = k == 2 ? l->TopLyrElem() : (l->PrLyr() ? l->PrLyr()->TopLyrElem() : nullptr);
      if (brLayer *fl = AsLayer(first)) {
        if (LyrKind(fl, nullptr) != 4) Fail<brErrInvLayer>(100, fl);
        g = fl->TopLyrGrp();
      } else {
        g = AsGroup(first);
      }
    } else {
      Fail<brErrInvLayer>(101, l);
    }
  }
  if (!g) return;
  brGrpPath path;
  brMatrix c, p;
  g->TopGrpPath(path, &c, &p, 0);
  toTop = (g->MatPC() ? *g->MatPC() : Ident()) * c;
  fromTop = p * (g->MatCP() ? *g->MatCP() : Ident());
}

// Returns 1 with the boxes and hint mapped by m1 and then m2, or 0 when there is nothing to
// measure. The cached values do not contain m1 and m2, so one entry serves calls with different
// target frames. A layer of kind 2 or 3 can only be read from the cache, so CalcAutoPlace must
// have handled it before.
int brGrpOp0::ElemBoxes(brTpElem *e, brMatrix const &m1, brMatrix const &m2, char const *cache,
                        brBox &boxA, brBox &boxB, brVector &hint) {
  boxA = boxB = brBox();
  hint = brVector();
  std::vector<brVector> v;
  if (!ReadCache(e, cache, v)) {
    if (brGroup *g = AsGroup(e)) {
      // Every path down to a leaf, with the leaf's shells mapped into the group's parent frame.
      brBox q, r;
      bool have = false;
      brGrpPath path, next;
      brMatrix cp;
      g->TopGrpPath(path, &cp, nullptr, 1);
      for (long guard = 0; path.Size() > 0 && guard < 10000000; guard++) {
        brArray<brShell *> shells = path[path.Size() - 1]->AllShl();
        for (int i = 0; i < shells.Size(); i++) {
          std::vector<brVector> sb;
          brBox b;
          if (ReadCache(shells[i], cache, sb) && sb.size() == 2) {
            b = Norm(sb[0], sb[1]);
          } else {
            b = ShlBox(shells[i]);
            WriteCache(shells[i], cache, {b.MinPnt(), b.MaxPnt()});
          }
          brBox inParent = Mapped(b, cp);
          // This second box serves only the choice of axis below. Taken in the group's own frame,
          // it does not depend on how the group is turned in its parent.
          brBox inOwn = g->MatPC() ? Mapped(b, cp * *g->MatPC()) : inParent;
          if (have) {
            q.AddBox(inParent);
            r.AddBox(inOwn);
          } else {
            q = inParent;
            r = inOwn;
          }
          have = true;
        }
        if (g->ChGrpNum() == 0) break;
        g->NextGrpPath(next, path, &cp, nullptr);
        path = next;
      }
      if (!have) {
        WriteCache(g, cache, {});
        return 0;
      }
      static const brVector axes[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
      // Class 0 gives a zero hint, which stands for no axis; 1, 2 and 3 give X, Y and Z. The axis
      // is then turned into the parent frame, where the cached boxes are.
      brVector h = axes[AxisClass(r)];
      if (g->MatCP()) h = Turned(h, *g->MatCP());
      v = Entry(q, q, h);
      WriteCache(g, cache, v);
    } else if (brLayer *l = AsLayer(e)) {
      if (LyrKind(l, nullptr) != 4) Fail<brErrInvLayer>(110, l);
      brArray<brGroup *> gs = l->AllLyrGrp();
      if (gs.Size() == 0) {
        WriteCache(l, cache, {});
        return 0;
      }
      brMatrix t0, f0;
      // The frame of the first group is the common one: each group goes up with its own t and down
      // with f0, so the boxes can be united.
      ElemFrame(gs[0], t0, f0);
      brBox u;
      bool have = false;
      brVector common;
      bool same = true;
      for (int i = 0; i < gs.Size(); i++) {
        brMatrix t, f;
        ElemFrame(gs[i], t, f);
        brBox a, b;
        brVector h;
        if (!ElemBoxes(gs[i], t, f0, cache, a, b, h)) {
          same = false;
          continue;
        }
        Unite(u, have, a);
        if (i == 0) common = h;
        // The layer keeps a hint only if all its groups have a box and the same non-zero hint; X,
        // X, Y gives zero. If the first group is empty, common stays unset, but same is then
        // already false.
        same = same && !h.IsZero(Eps()->DistTol()) && h.IsSame(common, Eps()->DistTol());
      }
      if (!have) {
        WriteCache(l, cache, {});
        return 0;
      }
      v = Entry(u, u, same ? common : brVector());
      WriteCache(l, cache, v);
    } else {
      return 0;
    }
  }
  if (v.size() != 5) return 0;
  brMatrix m = m1 * m2;
  boxA = Mapped(Norm(v[0], v[1]), m);
  boxB = Mapped(Norm(v[2], v[3]), m);
  hint = Turned(v[4], m);
  return 1;
}

// Works out the displacement of each member and moves none. Kind 2 is placed against its own first
// member. Kind 3 continues its parent, so what comes before it is gathered into l for the
// calculation and taken out again through the history. The outputs run parallel, one entry per
// member of l itself, and frameToTop and topToFrame are those of the first record.
void brGrpOp0::CalcAutoPlace(brLayer *l, double gap, brMatrix &frameToTop, brMatrix &topToFrame,
                             brArray<brTpElem *> &outMembers, brArray<brMatrix> &outTo,
                             brArray<brMatrix> &outFrom, brArray<brVector> &outDisp,
                             char const *mask, char const *cache) {
  if (!l) Fail<brErrInvLayer>(120, nullptr);
  if (!cache) cache = kCtgBox;
  // The cache name also selects the placing mode: the shared name gives 2, another one, as
  // AutoLayer passes, gives 1.
  int mode = std::strcmp(cache, kCtgBox) == 0 ? 2 : 1;
  int kind = LyrKind(l, nullptr);
  if ((kind != 2 && kind != 3) || IsProcessGroupC(l)) Fail<brErrInvLayer>(121, l);
  brLayer *root = l;
  for (int guard = 0; root->PrLyr() && guard < 1000000; guard++) root = root->PrLyr();
  bool reverse = GetTopProcess(root) == 2;

  std::vector<brTpElem *> members;
  {
    brArray<brTpElem *> all = l->AllLyrElem();
    for (int i = 0; i < all.Size(); i++)
      if (!(AsLayer(all[i]) && IsProcessGroupC(all[i]))) members.push_back(all[i]);
  }
  if (members.empty()) {
    frameToTop = topToFrame = Ident();
    outMembers = brArray<brTpElem *>();
    outTo = outFrom = brArray<brMatrix>();
    outDisp = brArray<brVector>();
    // The empty entry keeps a parent process from calculating this layer again and makes ElemBoxes
    // return 0 for it.
    WriteCache(l, cache, {});
    return;
  }

  brHstOp *hst = brCurWorld->HstOpCell.InUse;
  int mark = 0;
  bool trial = kind == 3;
  int inserted = 0;
  brBox anchor;
  // The mark comes before the first change, so that both the normal end and the handler below can
  // restore the layers.
  if (trial) mark = hst->PutMark();
  try {
    if (trial) {
      // Gather the parent's members before this layer as this layer's first member, place,
      // and undo the gathering afterwards.
      brLayer *parent = l->PrLyr();
      brArray<brTpElem *> pm = parent->AllLyrElem();
      {
        brMatrix t, f;
        ElemFrame(pm[0], t, f);
        brBox b;
        brVector h;
        ElemBoxes(pm[0], t, f, cache, anchor, b, h);
      }
      std::vector<brTpElem *> front;
      if (mode == 2) {
        brEuler *eu = Eu();
        std::vector<brTpElem *> before;
        for (int i = 0; i < pm.Size() && pm[i] != l; i++) before.push_back(pm[i]);
        for (brTpElem *x : before) {
          if (brLayer *xl = AsLayer(x)) {
            eu->RELLYR(parent, xl);
            eu->ADDLYR(l, xl, nullptr);
          } else if (brGroup *xg = AsGroup(x)) {
            eu->RELLGRP(parent, xg);
            eu->ADDLGRP(l, xg, nullptr);
          } else {
            Fail<brErrInvLayer>(122, nullptr);
          }
        }
        std::vector<brTpElem *> order(before);
        order.insert(order.end(), members.begin(), members.end());
        // The gathered members must stand in front of l's own, because the first member supplies
        // the common frame.
        brArray<brTpElem *> o = ToArr(order);
        MoveLyrElems(l, &o);
        for (brTpElem *x : before)
          if (!(AsLayer(x) && IsProcessGroupC(x))) front.push_back(x);
      } else {
        // Mode 1 does not take over the parent's members one by one: the groups from LyrOpB go
        // into one new layer, which counts as a single leading member.
        brArray<brGroup *> gs = LyrOpB(nullptr, l);
        brLayer *nl = GenLyr();
        SetProcessGroupB(nl, 1);
        for (int i = 0; i < gs.Size(); i++) AddLGrp(nl, gs[i], nullptr);
        AddLyr(l, nl, l->TopChLyr());
        std::vector<brTpElem *> order{nl};
        order.insert(order.end(), members.begin(), members.end());
        brArray<brTpElem *> o = ToArr(order);
        MoveLyrElems(l, &o);
        front.push_back(nl);
      }
      SetProcessGroupA(l, 0);
      if (LyrKind(l, nullptr) != 2) Fail<brErrInvLayer>(123, nullptr);
      inserted = static_cast<int>(front.size());
      members.insert(members.begin(), front.begin(), front.end());
    }

    // Sub-processes are placed first.
    for (brTpElem *x : members) {
      brLayer *xl = AsLayer(x);
      if (!xl) continue;
      int k = LyrKind(xl, nullptr);
      if (k == 2 || k == 3) {
        // A sub-process with an entry is not calculated again. The outputs of the call are
        // dropped, since only the box entry it writes is needed below.
        if (!xl->FindAttr(cache)) {
          brMatrix a, b;
          brArray<brTpElem *> m;
          brArray<brMatrix> t, f;
          brArray<brVector> d;
          CalcAutoPlace(xl, gap, a, b, m, t, f, d, mask, cache);
        }
      } else if (k != 4) {
        Fail<brErrInvLayer>(124, xl);
      }
    }

    int n = static_cast<int>(members.size());
    std::vector<brPlaceRec> recs = NewPlaceRecs(static_cast<std::size_t>(n), 125);
    int maskValue = 0;
    if (mask) {
      brPtr<brAtData> a = l->FindAttr(mask);
      if (a && a->AtSize() > 0 && a->AtClass() == 1) maskValue = *static_cast<int const *>(a->AtData());
    }
    brMatrix common;
    for (int i = 0; i < n; i++) {
      brPlaceRec &r = recs[static_cast<size_t>(i)];
      ElemFrame(members[static_cast<size_t>(i)], r.toTop, r.fromTop);
      if (i == 0) common = r.fromTop;
      r.index = i;
      r.mask = maskValue;
      r.key = i;
      // A later member without boxes keeps neither group nor layer and stays out of the united
      // box. The first one must have boxes, or the call throws.
      if (ElemBoxes(members[static_cast<size_t>(i)], r.toTop, common, cache, r.boxA, r.boxB, r.hint)) {
        r.group = AsGroup(members[static_cast<size_t>(i)]);
        r.layer = AsLayer(members[static_cast<size_t>(i)]);
      } else if (i == 0) {
        Fail<brErrInvGroup>(126, l);
      }
    }
    if (!trial) anchor = recs[0].boxA;
    // A negative gap is relative to the longest side of the anchor: -0.1 with an anchor of 4 by 2
    // by 1 gives 0.4.
    if (gap < 0) {
      brVector e = anchor.MaxPnt() - anchor.MinPnt();
      gap = -gap * std::max({e.X(), e.Y(), e.Z()});
    }
    // The first record stays in front: 0, 1, 2, 3 becomes 0, 3, 2, 1.
    if (reverse) std::reverse(recs.begin() + 1, recs.end());
    PlaceRecs(recs, 0, n - 1, anchor, gap, mode);
    // Back to member order, because the loops below pair recs[i] with members[i].
    std::sort(recs.begin(), recs.end(), [](brPlaceRec const &a, brPlaceRec const &b) { return a.index < b.index; });

    brBox ua, ub;
    bool ha = false, hb = false;
    for (brPlaceRec const &r : recs) {
      if (!r.group && !r.layer) continue;
      Unite(ua, ha, r.boxA);
      Unite(ub, hb, r.boxB);
    }
    WriteCache(l, cache, Entry(ua, ub, brVector()));

    frameToTop = recs[0].toTop;
    topToFrame = recs[0].fromTop;
    int from = trial ? inserted : 0;
    std::vector<brTpElem *> om;
    std::vector<brMatrix> ot, of;
    std::vector<brVector> od;
    for (int i = from; i < n; i++) {
      om.push_back(members[static_cast<size_t>(i)]);
      ot.push_back(recs[static_cast<size_t>(i)].toTop);
      of.push_back(recs[static_cast<size_t>(i)].fromTop);
      od.push_back(recs[static_cast<size_t>(i)].disp);
    }
    // The results are already copied out, so the undo does not touch them. Clearing trial keeps
    // the handler from undoing the same mark again if one of the copies below throws.
    if (trial) hst->UndoMark(mark);
    trial = false;
    outMembers = ToArr(om);
    outTo = ToArr(ot);
    outFrom = ToArr(of);
    outDisp = ToArr(od);
  } catch (...) {
    if (trial) hst->UndoMark(mark);
    throw;
  }
}

void brGrpOp0::AutoLayer(brLayer *l, double gap, brMatrix &frameToTop, brMatrix &topToFrame,
                         brArray<brGroup *> &members, brArray<brMatrix> &toTop,
                         brArray<brMatrix> &fromTop, brArray<brVector> &disp, char const *mask) {
  // Child layers and shells are refused because the members are cast to groups below without a
  // test.
  if (!l || l->TopChLyr() || l->LyrShlNum() > 0) Fail<brErrInvLayer>(130, nullptr);
  char name[64] = {0};
  brCurWorld->MakeTmpName("_%", name);
  brArray<brTpElem *> m;
  CalcAutoPlace(l, gap, frameToTop, topToFrame, m, toTop, fromTop, disp, mask, name);
  brArray<brGroup *> gs(m.Size());
  for (int i = 0; i < m.Size(); i++) gs[i] = static_cast<brGroup *>(m[i]);
  members = gs;
}

// Appends pairs of a group and its displacement, turned into the frame of the group's parent. A
// group in a nested process can appear more than once: first with the move of the whole
// sub-process, then with its own. AutoPlace applies these one after the other.
void brGrpOp0::CollectPlace(brLayer *l, double gap, char const *mask,
                            std::vector<std::pair<brGroup *, brVector>> &out) {
  int kind = LyrKind(l, nullptr);
  brMatrix f, finv;
  brArray<brTpElem *> members;
  brArray<brMatrix> to, from;
  brArray<brVector> disp;
  CalcAutoPlace(l, gap, f, finv, members, to, from, disp, mask, kCtgBox);
  for (int i = 0; i < members.Size(); i++) {
    // The first member of a kind 2 layer is the reference the others are placed against, so it
    // gets no move.
    if (kind == 2 && i == 0) continue;
    if (brGroup *g = AsGroup(members[i])) {
      out.push_back({g, Turned(disp[i], f * from[i])});
      continue;
    }
    brLayer *x = AsLayer(members[i]);
    if (!x) continue;
    int k = LyrKind(x, nullptr);
    if (k != 2 && k != 3 && k != 4) Fail<brErrInvLayer>(140, nullptr);
    // Layers of kind 2 and 4 move as one body: each group gets the same displacement, expressed in
    // its own parent frame. Kind 3 gets its moves from the recursive call alone.
    if (k != 3) {
      brArray<brGroup *> gs = LyrOpA(nullptr, x);
      for (int j = 0; j < gs.Size(); j++) {
        brGrpPath path;
        brMatrix p;
        gs[j]->TopGrpPath(path, nullptr, &p, 0);
        brMatrix m = f * p;
        if (gs[j]->MatCP()) m = m * *gs[j]->MatCP();
        out.push_back({gs[j], Turned(disp[i], m)});
      }
    }
    if (k == 2 || k == 3) CollectPlace(x, gap, mask, out);
  }
}

void brGrpOp0::AutoPlace(brLayer *l, double gap, char const *mask) {
  if (!l) Fail<brErrInvLayer>(150, nullptr);
  // Boxes cached by an earlier call describe the parts before its moves: start afresh.
  brModel *m = Cur();
  for (brGroup *g = m->TopGrp(); g; g = g->NextGrp())
    if (g->FindAttr(kCtgBox)) g->DelAttr(kCtgBox, 1);
  for (brLayer *x = m->TopLyr(); x; x = x->NextLyr())
    if (x->FindAttr(kCtgBox)) x->DelAttr(kCtgBox, 1);
  for (brShell *s = m->TopShl(); s; s = s->NextShl())
    if (s->FindAttr(kCtgBox)) s->DelAttr(kCtgBox, 1);
  std::vector<std::pair<brGroup *, brVector>> pairs;
  // Collecting is finished before the first group moves, since the frames and cached boxes
  // describe the unmoved parts.
  CollectPlace(l, gap, mask, pairs);
  for (auto const &[g, v] : pairs) {
    brMatrix t;
    t.Move(v);
    TrsGrp(g, &t);
  }
}
