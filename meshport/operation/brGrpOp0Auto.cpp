// Group and layer operations: plain edits through the Euler operators, deletion and copying of
// group and layer trees, group kinds, unique identifier texts, and the layer process marks.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "brAtIDBase.h"
#include "brAtValue.h"
#include "brGrpOp0.h"
#include "brOpUtil.h"

using namespace brOpUtil;

namespace {

// Passed with a number to the errors raised here; the number tells the throw sites apart. Failures
// of kernel arrays carry brArrayImpl::kSrc instead.
constexpr char kSrc[] = "brGrpOp0Auto";
// Mark bit for tree walks. The placement code gives kHasBox the same value, so the two uses must
// not overlap in time.
constexpr unsigned kWork = 0x10u;

// The identifier table over the current model: a key names an element by its type (top byte)
// and id (low 24 bits); its text is the element's "_@UserID".
class IDTable : public brAtIDBase {
public:
  IDTable() : brAtIDBase("M%IDHash") {}
};

// Type 3 with id 5 gives 0x03000005. The mask drops id bits above the low 24, so keys stay
// distinct only for ids below 0x1000000.
int KeyOf(brElem const *e) { return (static_cast<int>(e->ElType()) << 24) | (e->ElID() & 0xFFFFFF); }

// The elements of one type in the current model. Vertices, edges and faces are those the
// model's points, curves and surfaces lead to: a face without a surface (an opening) is none.
std::vector<brElem *> CollectElems(brModel *m, int type);

// The elements of one kind are a kernel array: storage it cannot get is the array's error.
std::vector<brElem *> ElemsOf(brModel *m, int type) {
  try {
    return CollectElems(m, type);
  } catch (std::bad_alloc const &) {
    throw brErrNoMemory(brArrayImpl::kSrc, brArrayImpl::kLineAny);
  }
}

std::vector<brElem *> CollectElems(brModel *m, int type) {
  std::vector<brElem *> out;
  switch (type) {
    case EL_VERTEX:
      for (brShell *s = m->TopShl(); s; s = s->NextShl())
        for (brVertex *v = s->TopVx(); v; v = v->NextVx())
          if (v->VxPt()) out.push_back(v);
      break;
    case EL_EDGE:
      for (brShell *s = m->TopShl(); s; s = s->NextShl())
        for (brEdge *e = s->TopEd(); e; e = e->NextEd())
          if (e->EdCv()) out.push_back(e);
      break;
    case EL_FACE:
      for (brShell *s = m->TopShl(); s; s = s->NextShl())
        for (brFace *f = s->TopFc(); f; f = f->NextFc())
          if (f->FcSf()) out.push_back(f);
      break;
    case EL_LAYER:
      for (brLayer *l = m->TopLyr(); l; l = l->NextLyr()) out.push_back(l);
      break;
    case EL_SHELL:
      for (brShell *s = m->TopShl(); s; s = s->NextShl()) out.push_back(s);
      break;
    case EL_GROUP:
      for (brGroup *g = m->TopGrp(); g; g = g->NextGrp()) out.push_back(g);
      break;
    default:
      break;
  }
  return out;
}

void SetWork(brGroup *g, bool on) {
  if (on)
    static_cast<brMemory *>(g)->SetWork(kWork);
  else
    static_cast<brMemory *>(g)->ClrWork(kWork);
}
bool Work(brGroup const *g) { return g->TstWork(kWork) != 0; }

void ClearWorkAll(brModel *m) {
  for (brGroup *g = m->TopGrp(); g; g = g->NextGrp()) SetWork(g, false);
}

// Every group met on the downward paths from g, g first, each once. With skipLeaves the last
// group of a path (one without children) is left out.
std::vector<brGroup *> SubtreeOf(brGroup *g, bool skipLeaves) {
  // Walks with an explicit stack, so tree depth costs heap rather than call stack. The result is
  // in pre-order with g at index 0, which DelGrp and the tree copy rely on. A childless g is kept
  // even with skipLeaves.
  std::vector<brGroup *> out;
  std::vector<brGroup *> stack{g};
  std::unordered_set<brGroup *> seen;
  while (!stack.empty()) {
    brGroup *x = stack.back();
    stack.pop_back();
    // A shared group can be pushed by several parents before it is popped, so the duplicate test
    // belongs here and not at the push.
    if (!seen.insert(x).second) continue;
    if (!(skipLeaves && x != g && x->ChGrpNum() == 0)) out.push_back(x);
    brArray<brGroup *> ch = x->AllChGrp();
    // Pushed last to first, so the first child is popped first: children A, B are pushed as B, A
    // and listed as A, B.
    for (int i = ch.Size() - 1; i >= 0; i--) stack.push_back(ch[i]);
  }
  return out;
}

// Reads the id of the copy that CopyGrpTree left on the original o under the temporary name t; 0
// when the attribute is missing or empty.
int NewGrpIdOf(brGroup *o, char const *t) {
  brPtr<brAtData> a = o->FindAttr(t);
  return a && a->AtSize() >= 1 ? *static_cast<int const *>(a->AtData()) : 0;
}

// Writes a single int. A key the world knows gets an instance of its registered prototype; an
// unknown one, such as a temporary name, gets a plain int attribute.
void SetInt(brElem *e, char const *key, int v) {
  brPtr<brAtData> proto = brCurWorld->FindAttr(key);
  brPtr<brAtData> a(proto ? proto->Instance() : new brAtInt(key));
  a->SetData(&v, 1);
  e->SetAttr(a, 0);
}

// Keeps "absent" apart from "present but empty": the first returns false, the second returns true
// with *count 0 and *v untouched. IsProcessGroupB depends on that difference, so callers must
// preset *v.
bool GetInt(brElem *e, char const *key, int *v, int *count) {
  brPtr<brAtData> a = e->FindAttr(key);
  if (!a) return false;
  if (count) *count = a->AtSize();
  if (a->AtSize() >= 1) *v = *static_cast<int const *>(a->AtData());
  return true;
}

void Remove(brElem *e, char const *key) {
  if (e->FindAttr(key)) e->DelAttr(key, 0);
}

}  // namespace

// ---- plain edits --------------------------------------------------------------------------------

brGroup *brGrpOp0::GenGrp() { return Eu()->GENGRP(); }
// The return value is 0 on every normal return and says nothing about the operator's outcome.
int brGrpOp0::AddGrp(brGroup *p, brGroup *c, brGroup *before) {
  Eu()->ADDGRP(p, c, before);
  return 0;
}
brGroup *brGrpOp0::RelGrp(brGroup *p, brGroup *c) { return Eu()->RELGRP(p, c); }
int brGrpOp0::AddShl(brGroup *g, brShell *s, brShell *before) {
  Eu()->ADDSHL(g, s, before);
  return 0;
}
brShell *brGrpOp0::RelShl(brGroup *g, brShell *s) { return Eu()->RELSHL(g, s); }
void brGrpOp0::TrsGrp(brGroup *g, brMatrix const *m) {
  // The null test must come before the dereference in the call below.
  if (!m) throw brErrInvMatrix(kSrc, 20);
  Eu()->TRSGRP(g, *m);
}
int brGrpOp0::ChgGrp(brGroup *g, int type) { return Eu()->CHGGRP(g, type); }

// ---- deletion and copies ------------------------------------------------------------------------

namespace {

// Cuts every link of g to parents, children, shells and layers before deleting it. Children and
// shells are released, not deleted, so they survive without g. Each loop asks for the first link
// again and ends because the release removes it.
void DelGrpAlone(brGroup *g) {
  brEuler *eu = Eu();
  while (brGroup *p = g->TopPrGrp()) eu->RELGRP(p, g);
  while (brGroup *c = g->TopChGrp()) eu->RELGRP(g, c);
  while (brShell *s = g->TopShl()) eu->RELSHL(g, s);
  while (g->GrpLyrNum() > 0) eu->RELLGRP(g->OneGrpLyr(0), g);
  eu->DELGRP(g);
}

}  // namespace

// With subtree 0 just g goes, its children and shells staying in the model. Otherwise g goes
// together with the groups below it that hang solely under doomed groups, and the shells of those
// groups are killed as well.
void brGrpOp0::DelGrp(brGroup *g, int subtree) {
  if (!subtree) {
    DelGrpAlone(g);
    return;
  }
  brModel *m = g->GrpMdl();
  // A mark left on a group outside the subtree would make it pass for a doomed parent below.
  ClearWorkAll(m);
  std::vector<brGroup *> list = SubtreeOf(g, false);
  for (brGroup *x : list) SetWork(x, true);
  // Starts at 1 because g itself goes even when it has parents elsewhere. A group with an unmarked
  // parent is still in use, so it and everything below it are unmarked. With children A and B of
  // g, where B also hangs under an outside X, g and A go while B and its subtree stay. Unmarking
  // whole subtrees makes the visiting order irrelevant.
  for (size_t i = 1; i < list.size(); i++) {
    brArray<brGroup *> ps = list[i]->AllPrGrp();
    bool outside = false;
    for (int k = 0; k < ps.Size(); k++) outside |= !Work(ps[k]);
    if (outside)
      for (brGroup *x : SubtreeOf(list[i], false)) SetWork(x, false);
  }
  // Ids rather than pointers are kept, because each deletion below may take other listed groups
  // with it; a lookup that finds nothing is skipped.
  std::vector<int> ids;
  for (brGroup *x : list)
    if (Work(x)) ids.push_back(x->ElID());
  ClearWorkAll(m);
  for (int id : ids) {
    brGroup *x = static_cast<brGroup *>(m->FindElem(id, EL_GROUP));
    if (!x) continue;
    while (brShell *s = x->TopShl()) Eu()->KillShl(s);
    DelGrpAlone(x);
  }
}

// Filters by the second character of the key: "G@AxsDrw" and "Y*_TopLayer" qualify,
// "M+_MaterialPriority" does not. Qualifying attributes are copied when they allow it. For a shell
// those are passed over, leaving at most the identifier text and "_!VisOff" to be written here.
void brGrpOp0::CopyElemAttrs(brElem *from, brElem *to, int withUserID) {
  brArray<brPtr<brAtData>> all = from->AllAttr();
  for (int i = 0; i < all.Size(); i++) {
    brAtData *a = all[i];
    char const *key = a->AtName();
    // The test of key[0] keeps key[1] from being read beyond the end of an empty key.
    char kind = key && key[0] ? key[1] : 0;
    if (kind == '$' || kind == '*' || kind == '@' || kind == '^') {
      // The order attribute of a layer describes the source's own members, so a layer copy does
      // not take it; CopyLyrTree rebuilds the order itself.
      if (from->ElType() == EL_LAYER && std::strcmp(key, "Y@LyrOdr") == 0) continue;
      if (a->CopyOk()) {
        if (from->ElType() != EL_SHELL) to->SetAttr(brPtr<brAtData>(a->Copy()), 0);
      } else if (withUserID && std::strcmp(key, "_@UserID") == 0) {
        to->SetAttr(brPtr<brAtData>(a->Copy()), 0);
      }
    } else if (std::strcmp(key, "_!VisOff") == 0) {
      to->SetAttr(brPtr<brAtData>(a->Copy()), 0);
    }
  }
}

// Any non-zero deep becomes mode 1. Mode 2 is not reachable from here; UnshareGrp asks for it
// directly.
brGroup *brGrpOp0::CopyGrp(brGroup *g, int deep) { return CopyGrpTree(g, deep ? 1 : 0); }

// Mode 0 makes one new group that shares g's children. Mode 1 copies the whole subtree with its
// shells. Mode 2 does the same but leaves childless groups below g uncopied and shared. The tree
// modes first make all copies, noting each copy's id on its original, and then rebuild the links
// among the copies.
brGroup *brGrpOp0::CopyGrpTree(brGroup *g, int mode) {
  brEuler *eu = Eu();
  brModel *m = g->GrpMdl();
  // Taken before anything is made, so that MakeUniqueIDs below renames the new elements and leaves
  // the existing names alone.
  int maxGrp = m->MaxGrpID(), maxShl = m->MaxShlID();
  if (mode == 0) {
    // A shell belongs to one group, so the copy could not take the source's shells. The Euler
    // operator that would refuse the first of them is asked now, before anything is made, so the
    // copy is refused with its error rather than left half-made.
    if (brShell *s = g->TopShl()) eu->ADDSHL(g, s, nullptr);
    brGroup *c = eu->GENGRP();
    if (g->MatCP()) eu->TRSGRP(c, *g->MatCP());
    CopyElemAttrs(g, c, 1);
    brArray<brGroup *> ch = g->AllChGrp();
    for (int i = 0; i < ch.Size(); i++) eu->ADDGRP(c, ch[i], nullptr);
    MakeUniqueIDs(EL_GROUP, maxGrp, nullptr, nullptr);
    return c;
  }
  char t[64] = {0};
  brCurWorld->MakeTmpName("G%", t);
  ClearWorkAll(m);
  std::vector<brGroup *> list = SubtreeOf(g, mode == 2);
  std::unordered_set<brGroup *> listed(list.begin(), list.end());
  std::vector<brGroup *> copies;
  // All copies exist before the first link is made, since a child's copy may come later in the
  // list than its parent's.
  for (brGroup *o : list) {
    brGroup *n = eu->GENGRP();
    if (o->MatCP()) eu->TRSGRP(n, *o->MatCP());
    CopyElemAttrs(o, n, 1);
    brArray<brShell *> ss = o->AllShl();
    for (int i = 0; i < ss.Size(); i++) {
      brShell *sc = eu->CPYSHL(ss[i]);
      CopyElemAttrs(ss[i], sc, 1);
      // A shell belongs to one group, so whatever group the copied shell was put in must release
      // it before n takes it.
      if (sc->ShlGrp()) eu->RELSHL(sc->ShlGrp(), sc);
      eu->ADDSHL(n, sc, nullptr);
    }
    brPtr<brAtData> a(new brAtInt(t));
    int id = n->ElID();
    a->SetData(&id, 1);
    o->SetAttr(a, 0);
    copies.push_back(n);
  }
  auto copyOf = [&](brGroup *o) {
    return static_cast<brGroup *>(m->FindElem(NewGrpIdOf(o, t), EL_GROUP));
  };
  for (size_t i = 0; i < list.size(); i++) {
    brGroup *n = copies[i];
    brArray<brGroup *> ch = list[i]->AllChGrp();
    for (int k = 0; k < ch.Size(); k++) {
      // A child outside the list, which is a childless one in mode 2, is linked itself, so
      // original and copy share it.
      brGroup *target = listed.count(ch[k]) ? copyOf(ch[k]) : ch[k];
      // The test keeps a child from being added to the same copy twice.
      if (target && !n->IsChGrp(target)) eu->ADDGRP(n, target, nullptr);
    }
  }
  // The same links seen from the child's side, adding what the loop above left out. Index 0 is
  // skipped, so the copy of g comes back without parents, and parents outside the copied set are
  // ignored.
  for (size_t i = 1; i < list.size(); i++) {
    brArray<brGroup *> ps = list[i]->AllPrGrp();
    for (int k = 0; k < ps.Size(); k++) {
      if (!listed.count(ps[k])) continue;
      brGroup *cp = copyOf(ps[k]);
      if (cp && !copies[i]->IsPrGrp(cp)) eu->ADDGRP(cp, copies[i], nullptr);
    }
  }
  ClearWorkAll(m);
  // Mode 2 leaves duplicate names behind. ArrangeGrps and ReduceGrps, which reach it through
  // UnshareGrps, make the names unique once at their end.
  if (mode == 1) {
    MakeUniqueIDs(EL_GROUP, maxGrp, nullptr, nullptr);
    MakeUniqueIDs(EL_SHELL, maxShl, nullptr, nullptr);
  }
  return copies.empty() ? nullptr : copies[0];
}

// ---- kinds --------------------------------------------------------------------------------------

int brGrpOp0::PlainChildNum(brGroup *g) {
  int n = 0;
  brArray<brGroup *> ch = g->AllChGrp();
  for (int i = 0; i < ch.Size(); i++)
    if (!ch[i]->FindAttr("G@AxsDrw")) n++;
  return n;
}

// A stored type wins; otherwise the kind follows from the shape. 4 has a parent, shells and no
// plain children. 3 has no shells and just part-like children, 1 has no shells and no part-like
// child, and 0 is the rest. Kind 2 can come solely from a stored type. Children marked "G@AxsDrw"
// are ignored: a shell-less group over two childless shell groups is 3, and 0 if one of the two is
// a subassembly instead.
int brGrpOp0::GrpKind(brGroup *g) {
  if (!g) throw brErrInvGroup(kSrc, 30);
  // This lets MakeInstances freeze the kinds with CHGGRP before it changes the tree, and lets
  // DissolveAssemblies return to derived kinds by storing 0.
  if (g->GrpType() != 0) return g->GrpType();
  int P = g->PrGrpNum(), C = g->ChGrpNum(), S = g->ShlNum();
  if (P >= 1 && S >= 1 && (C == 0 || PlainChildNum(g) == 0)) return 4;
  if (S != 0) return 0;
  brArray<brGroup *> ch = g->AllChGrp();
  auto partLike = [](brGroup *c) { return c->ShlNum() >= 1 && (c->ChGrpNum() == 0 || PlainChildNum(c) == 0); };
  // Stays true when there is no plain child, so an empty group without shells counts as 3.
  bool all = true;
  for (int i = 0; i < ch.Size(); i++)
    if (!ch[i]->FindAttr("G@AxsDrw") && !partLike(ch[i])) all = false;
  if (all) return 3;
  int counted = 0;
  for (int i = 0; i < ch.Size(); i++) {
    if (ch[i]->FindAttr("G@AxsDrw")) continue;
    // At least one child is not part-like at this point, so a part-like one makes the mixture that
    // has kind 0.
    if (partLike(ch[i])) return 0;
    counted++;
  }
  return counted >= 1 ? 1 : 0;
}

// ---- identifier texts ---------------------------------------------------------------------------

char const *brGrpOp0::GetUserID(brElem *e) {
  // The returned pointer leads into the attribute's own storage. A caller that is about to change
  // or delete the attribute, or its element, must copy the text first. A null element, a missing
  // attribute and an empty one all give null.
  brPtr<brAtData> a = e ? e->FindAttr("_@UserID") : brPtr<brAtData>();
  if (!a || a->AtSize() < 1) return nullptr;
  return static_cast<char const *>(a->AtData());
}

// A null or empty text removes the attribute. Without a registered prototype the old text stays as
// it is.
void brGrpOp0::SetUserID(brElem *e, char const *text) {
  if (!e) return;
  // Set before the text is looked at, so the model's flag is raised for a group even when the text
  // is removed or turns out unchanged.
  if (e->ElType() == EL_GROUP) brTpBuild::SetElFlag(static_cast<brGroup *>(e)->GrpMdl(), 4u, 1);
  if (!text || !*text) {
    Remove(e, "_@UserID");
    return;
  }
  brPtr<brAtData> proto = brCurWorld->FindAttr("_@UserID");
  if (!proto) return;
  brPtr<brAtData> a(proto->Instance());
  // The length includes the closing zero, because GetUserID hands the data out as a C string.
  a->SetData(text, static_cast<int>(std::strlen(text)) + 1);
  e->SetAttr(a, 0);
}

// Gives equal identifier texts distinct names in the current model. With from >= 0 just the
// elements with a larger id may be renamed. With from < 0 all numbering is stripped and dealt out
// anew. The optional arrays receive the key and the former text of each changed element, at
// matching positions, so they must have equal lengths on entry.
void brGrpOp0::MakeUniqueIDs(int elType, int from, brArray<int> *keys,
                             brArray<brArray<char>> *oldTexts) {
  brModel *m = Cur();
  if (!m) return;
  std::vector<brElem *> elems = ElemsOf(m, elType);
  if (elems.empty()) return;
  bool full = from < 0;
  // The brPtr owns the table; tab is a plain view of it and is valid while table lives.
  brPtr<brAtData> table(new IDTable);
  IDTable *tab = static_cast<IDTable *>(static_cast<brAtData *>(table));
  char u[64] = {0};
  // In a full renumbering the new names wait under this temporary key, so every element still
  // shows its bare base text while the names are being dealt out.
  if (full) brCurWorld->MakeTmpName("_%", u);
  // Entries the caller already had in keys lie before this index and are left out of the duplicate
  // removal at the end.
  int firstKey = keys ? keys->Size() : 0;
  auto note = [&](brElem *e, char const *text) {
    if (keys) keys->Insert(KeyOf(e), -1);
    if (oldTexts) {
      size_t n = std::strlen(text) + 1;
      oldTexts->Insert(brArray<char>(text, static_cast<int>(n)), -1);
    }
  };
  for (brElem *e : elems) {
    char const *t = GetUserID(e);
    if (!t) continue;
    if (full) {
      // For "Wheel %3" the base ends at 5, where t[5] is the space before the percent sign; for
      // "Wheel" t[5] is the closing zero and nothing is stripped.
      int end = brAtIDBase::BaseEnd(t);
      if (t[end]) {
        // Any length of text: the base is copied out before the attribute changes.
        std::vector<char> base(t, t + end);
        base.push_back(0);
        // The old text must be noted first, because t points into the attribute that SetUserID
        // replaces.
        note(e, t);
        SetUserID(e, base.data());
      }
    }
    // Every named element is entered, including those not to be renamed, so that new names avoid
    // theirs as well.
    tab->Add(m, KeyOf(e));
  }
  // The texts change only by taking the names handed out: the table may keep what it learns.
  brAtIDBase::NamingPass pass(*tab);
  for (brElem *e : elems) {
    if (e->ElID() <= from) continue;
    char const *t = GetUserID(e);
    if (!t) continue;
    // The result is malloc storage owned by this loop, freed below whether or not the name
    // changed. A null result leaves the element's name alone.
    char *r = tab->UniqueName(m, KeyOf(e), t, full ? 0 : 1);
    if (!r) continue;
    if (std::strcmp(r, t) != 0) {
      note(e, t);
      if (full) {
        // Parked under u instead of written to the identifier, so the texts the table was built on
        // hold still until the pass is over.
        brPtr<brAtData> a(new brAtChar(u));
        a->SetData(r, static_cast<int>(std::strlen(r)) + 1);
        e->SetAttr(a, 1);
      } else {
        SetUserID(e, r);
      }
    }
    std::free(r);
  }
  if (!full) return;
  for (brElem *e : elems) {
    if (e->ElID() <= from) continue;
    brPtr<brAtData> a = e->FindAttr(u);
    if (!a) continue;
    std::vector<char> text(static_cast<char const *>(a->AtData()),
                           static_cast<char const *>(a->AtData()) + a->AtSize());
    // The text was copied before its attribute goes, and the extra zero ends it whatever the
    // attribute's size.
    text.push_back(0);
    e->DelAttr(u, 1);
    SetUserID(e, text.data());
  }
  // A full run can note an element twice, once when stripped and once when numbered. The first
  // entry has the real former text: "Bolt %4" is noted, then "Bolt", and the second is dropped.
  if (keys) {
    std::unordered_set<int> seen;
    for (int i = firstKey; i < keys->Size();) {
      if (!seen.insert((*keys)[i]).second) {
        // The index stays where it is after a removal because the next entry has moved into this
        // slot. oldTexts loses the same position to stay in step.
        keys->Remove(i);
        if (oldTexts && i < oldTexts->Size()) oldTexts->Remove(i);
      } else {
        i++;
      }
    }
  }
}

// ---- layers -------------------------------------------------------------------------------------

brLayer *brGrpOp0::GenLyr() { return Eu()->GENLYR(); }
void brGrpOp0::AddLyr(brLayer *p, brLayer *c, brLayer *before) { Eu()->ADDLYR(p, c, before); }
brLayer *brGrpOp0::RelLyr(brLayer *p, brLayer *c) { return Eu()->RELLYR(p, c); }
void brGrpOp0::AddLGrp(brLayer *l, brGroup *g, brGroup *before) { Eu()->ADDLGRP(l, g, before); }
brGroup *brGrpOp0::RelLGrp(brLayer *l, brGroup *g) { return Eu()->RELLGRP(l, g); }
void brGrpOp0::AddLShl(brLayer *l, brShell *s, brShell *before) { Eu()->ADDLSHL(l, s, before); }
brShell *brGrpOp0::RelLShl(brLayer *l, brShell *s) { return Eu()->RELLSHL(l, s); }
void brGrpOp0::MoveLyrElems(brLayer *l, brArray<brTpElem *> const *order) {
  if (!order) throw brErrInvLayer(kSrc, 40);
  Eu()->MoveLyrElems(l, *order);
}
brArray<brTpElem *> brGrpOp0::ListLyrElems(brLayer *l) { return Eu()->ListLyrElems(l); }

namespace {

// l and the layers below it, by the stack walk: the last entry taken, its children pushed.
std::vector<brLayer *> LayerTree(brLayer *l) {
  // A parent comes before everything below it and l is at index 0; among siblings the last one
  // comes first. There is no duplicate test because a layer has a single parent.
  std::vector<brLayer *> list, stack{l};
  while (!stack.empty()) {
    brLayer *x = stack.back();
    stack.pop_back();
    list.push_back(x);
    for (brLayer *c = x->TopChLyr(); c; c = c->NextSibLyr()) stack.push_back(c);
  }
  return list;
}

// The layers directly below l are released and survive it; DelLyr then deletes them in their own
// turn when the whole tree is to go.
void DelLyrAlone(brLayer *l) {
  brEuler *eu = Eu();
  if (l->PrLyr()) eu->RELLYR(l->PrLyr(), l);
  while (brLayer *c = l->TopChLyr()) eu->RELLYR(l, c);
  eu->DELLYR(l);
}

}  // namespace

void brGrpOp0::DelLyr(brLayer *l, int subtree) {
  if (!subtree) {
    DelLyrAlone(l);
    return;
  }
  brModel *m = l->LyrMdl();
  // The tree is listed in full before the first deletion, since deleting a layer cuts the child
  // and sibling links the walk follows.
  std::vector<int> ids;
  for (brLayer *x : LayerTree(l)) ids.push_back(x->ElID());
  for (int id : ids)
    if (brLayer *x = static_cast<brLayer *>(m->FindElem(id, EL_LAYER))) DelLyrAlone(x);
}

// Copies layers but not their contents: the copy refers to the same groups and shells as the
// source. Without deep the layers below l are left out; with deep they are copied and linked in
// the same structure.
brLayer *brGrpOp0::CopyLyrTree(brLayer *l, int deep) {
  brEuler *eu = Eu();
  brModel *m = l->LyrMdl();
  int maxLyr = m->MaxLyrID();
  // Adds all groups first and all shells after them, so a mixed order is lost here and both
  // branches restore it afterwards.
  auto fill = [&](brLayer *o, brLayer *n) {
    CopyElemAttrs(o, n, 1);
    brArray<brGroup *> gs = o->AllLyrGrp();
    for (int i = 0; i < gs.Size(); i++) eu->ADDLGRP(n, gs[i], nullptr);
    brArray<brShell *> ss = o->AllLyrShl();
    for (int i = 0; i < ss.Size(); i++) eu->ADDLSHL(n, ss[i], nullptr);
  };
  if (!deep) {
    brLayer *c = eu->GENLYR();
    fill(l, c);
    brArray<brTpElem *> order = l->AllLyrElem();
    std::vector<brTpElem *> keep;
    brArray<brGroup *> cg = c->AllLyrGrp();
    brArray<brShell *> cs = c->AllLyrShl();
    // The source order is replayed with one cursor per type. If the source holds G1, S1, G2, the
    // copy holds G1, G2, S1 after fill, and the walk picks cg[0], cs[0], cg[1], which is G1, S1,
    // G2 again. Child layers in the source order are passed over, as the copy has none.
    int gi = 0, si = 0;
    for (int i = 0; i < order.Size(); i++) {
      if (order[i]->ElType() == EL_GROUP && gi < cg.Size()) keep.push_back(cg[gi++]);
      else if (order[i]->ElType() == EL_SHELL && si < cs.Size()) keep.push_back(cs[si++]);
    }
    // The order is applied just when the list covers every member of the copy; otherwise the copy
    // keeps the order fill gave it.
    if (static_cast<int>(keep.size()) == c->LyrElemNum()) eu->MoveLyrElems(c, ToArr(keep));
    MakeUniqueIDs(EL_LAYER, maxLyr, nullptr, nullptr);
    return c;
  }
  char t[64] = {0};
  brCurWorld->MakeTmpName("Y%", t);
  std::vector<brLayer *> list = LayerTree(l);
  std::vector<brLayer *> copies;
  for (brLayer *o : list) {
    brLayer *n = eu->GENLYR();
    fill(o, n);
    // Leaves the copy's id on the original, so copyOf can get from a source child to its copy once
    // all copies exist.
    SetInt(o, t, n->ElID());
    copies.push_back(n);
  }
  auto copyOf = [&](brLayer *o) {
    int id = 0;
    GetInt(o, t, &id, nullptr);
    return static_cast<brLayer *>(m->FindElem(id, EL_LAYER));
  };
  for (size_t i = 0; i < list.size(); i++)
    for (brLayer *k = list[i]->TopChLyr(); k; k = k->NextSibLyr())
      if (brLayer *kc = copyOf(k)) eu->ADDLYR(copies[i], kc, nullptr);
  for (size_t i = 0; i < list.size(); i++) {
    brLayer *n = copies[i];
    brArray<brTpElem *> order = list[i]->AllLyrElem();
    brArray<brGroup *> cg = n->AllLyrGrp();
    brArray<brShell *> cs = n->AllLyrShl();
    // The copy's child layers were linked in the source's sibling order, so this cursor moves in
    // step with the layers met below.
    brLayer *cl = n->TopChLyr();
    int gi = 0, si = 0;
    std::vector<brTpElem *> want;
    for (int k = 0; k < order.Size(); k++) {
      switch (order[k]->ElType()) {
        case EL_LAYER:
          if (cl) {
            want.push_back(cl);
            cl = cl->NextSibLyr();
          }
          break;
        case EL_GROUP:
          if (gi < cg.Size()) want.push_back(cg[gi++]);
          break;
        // Whatever is neither layer nor group is taken for a shell.
        default:
          if (si < cs.Size()) want.push_back(cs[si++]);
          break;
      }
    }
    if (static_cast<int>(want.size()) == n->LyrElemNum()) eu->MoveLyrElems(n, ToArr(want));
  }
  MakeUniqueIDs(EL_LAYER, maxLyr, nullptr, nullptr);
  // The list holds at least l, so there is a first copy, and it is the copy of l.
  return copies[0];
}

// ---- process marks ------------------------------------------------------------------------------

void brGrpOp0::SetTopLayer(brElem *e, int on) {
  // The mark is the attribute's presence: the stored 0 comes back from GetTopLayer as 1, and a
  // missing attribute as 0.
  if (on)
    SetInt(e, "Y*_TopLayer", 0);
  else
    Remove(e, "Y*_TopLayer");
}

// Stored one lower than given and read back one higher: 3 is stored as 2 and GetTopProcess returns
// 3. 0 means "not set" and removes the attribute.
void brGrpOp0::SetTopProcess(brElem *e, int n) {
  if (n)
    SetInt(e, "Y*_TopProcess", n - 1);
  else
    Remove(e, "Y*_TopProcess");
}

int brGrpOp0::GetTopLayer(brElem *e) {
  int v = 0, n = 0;
  return GetInt(e, "Y*_TopLayer", &v, &n) && n >= 1 ? v + 1 : 0;
}

int brGrpOp0::GetTopProcess(brElem *e) {
  int v = 0, n = 0;
  return GetInt(e, "Y*_TopProcess", &v, &n) && n >= 1 ? v + 1 : 0;
}

// The three flags share one int: 4 for A, 1 for B and 2 for C.
int brGrpOp0::IsProcessGroupA(brElem *e) {
  int v = 0, n = 0;
  if (!GetInt(e, "Y*_ProcessGroup", &v, &n) || n < 1) return 0;
  return (v & 4) ? 1 : 0;
}

int brGrpOp0::IsProcessGroupB(brElem *e) {
  int v = 0, n = 0;
  if (!GetInt(e, "Y*_ProcessGroup", &v, &n)) return 0;
  // An attribute that is present but holds no value counts as B. This is why GetInt reports the
  // count apart from the presence.
  if (n < 1) return 1;
  return (v & 1) ? 1 : 0;
}

int brGrpOp0::IsProcessGroupC(brElem *e) {
  int v = 0, n = 0;
  if (!GetInt(e, "Y*_ProcessGroup", &v, &n) || n < 1) return 0;
  // B overrides C, so a stored 3 reads as B and not C.
  return (v & 2) && !(v & 1) ? 1 : 0;
}

namespace {

// Keeps the stored form consistent with the readers: C is dropped when B is set, and no bits at
// all means no attribute.
void StoreProcessBits(brElem *e, int v) {
  if (v & 1) v &= ~2;
  if (v)
    SetInt(e, "Y*_ProcessGroup", v);
  else
    Remove(e, "Y*_ProcessGroup");
}

}  // namespace

void brGrpOp0::SetProcessGroupA(brElem *e, int on) {
  // The value is rebuilt from the readers rather than edited in place, which also normalises what
  // was stored. From a raw 3, switching A on reads B as 1 and C as 0 and stores 5; an empty
  // attribute turns into a real B bit.
  int v = (on ? 4 : 0) | (IsProcessGroupB(e) ? 1 : 0) | (IsProcessGroupC(e) ? 2 : 0);
  StoreProcessBits(e, v);
}

// Switching B on erases a C that was set, and switching it off later does not bring C back: 2
// becomes 1, then 0, and the attribute goes.
void brGrpOp0::SetProcessGroupB(brElem *e, int on) {
  int v = (on ? 1 : 0) | (IsProcessGroupA(e) ? 4 : 0) | (IsProcessGroupC(e) ? 2 : 0);
  StoreProcessBits(e, v);
}

void brGrpOp0::SetProcessGroupC(brElem *e, int on) {
  // While B is set, switching C on has no lasting effect, since StoreProcessBits strips the bit
  // again.
  int b0 = IsProcessGroupB(e);
  int v = (on ? 2 : 0) | (IsProcessGroupA(e) ? 4 : 0) | (b0 ? 1 : 0);
  StoreProcessBits(e, v);
}

// ---- arrangement of the group tree --------------------------------------------------------------

namespace {

// The text before a numbering suffix (" %<digits>" at the end); any length.
std::string BaseText(char const *t) {
  return std::string(t, t + brAtIDBase::BaseEnd(t));
}

bool HasSuffix(char const *t) { return t[brAtIDBase::BaseEnd(t)] != 0; }

// The equal-group chains of one arrangement step under their temporary name.
struct Chain {
  // t is the attribute name the records of this chain set are stored under. The records stay on
  // the groups until Clear is called.
  explicit Chain(char const *name) : t(name) {}
  std::string t;
  bool Has(brGroup *g) const { return g->FindAttr(t.c_str()); }
  // The members of head's chain in order.
  std::vector<brGroup *> Members(brGroup *head) const {
    // The head itself is not in the result. The walk starts at the head's first-member field and
    // follows the next fields until an id of 0, and it stops early at a member that no longer
    // exists.
    std::vector<brGroup *> out;
    for (int id = brGrpOp0::ChainFirst(head, t.c_str()); id;) {
      brGroup *g = static_cast<brGroup *>(Cur()->FindElem(id, EL_GROUP));
      if (!g) break;
      out.push_back(g);
      id = brGrpOp0::ChainNext(g, t.c_str());
      // An upper bound, so links that form a ring cannot keep the walk going forever.
      if (out.size() > 100000000) break;
    }
    return out;
  }
  void Clear(brModel *m) {
    for (brGroup *g = m->TopGrp(); g; g = g->NextGrp())
      if (Has(g)) g->DelAttr(t.c_str(), 1);
  }
};

// Plain pointers, good for as long as no group is deleted. Walks that move or delete groups work
// from ids instead.
std::vector<brGroup *> AllGrps(brModel *m) {
  std::vector<brGroup *> out;
  for (brGroup *g = m->TopGrp(); g; g = g->NextGrp()) out.push_back(g);
  return out;
}

brGroup *GrpById(int id) { return static_cast<brGroup *>(Cur()->FindElem(id, EL_GROUP)); }

// The ids of a list of groups, for a walk that calls out: see EachGrpById.
std::vector<int> IdsOf(brArray<brGroup *> const &gs) {
  std::vector<int> out;
  for (int i = 0; i < gs.Size(); i++) out.push_back(gs[i]->ElID());
  return out;
}

// Every group of the model as it stood when the walk began, each looked up again by its id when
// its turn comes: an attribute hook that the operator tells of one group may delete another.
template <class F> void EachGrpById(brModel *m, F f) {
  std::vector<int> ids;
  for (brGroup *g = m->TopGrp(); g; g = g->NextGrp()) ids.push_back(g->ElID());
  for (int id : ids)
    if (brGroup *g = GrpById(id)) f(g);
}

// Groups with an identifier text bucketed by base text, each bucket in model order: equal
// groups share a base text, so only a bucket's members need comparing.
std::unordered_map<std::string, std::vector<brGroup *>> BucketByBase(std::vector<brGroup *> const &gs) {
  std::unordered_map<std::string, std::vector<brGroup *>> out;
  for (brGroup *g : gs)
    if (char const *t = brGrpOp0::GetUserID(g)) out[BaseText(t)].push_back(g);
  return out;
}

void LinkSameGrps(Chain &c, int flag);

// Takes the number off an identifier when no other group considered shares its base text. With a
// flag and a chain set just the chain heads are considered, so members do not hold a head's number
// in place: for an equal "Wheel %1" and "Wheel %2" the head becomes "Wheel" and the member keeps
// its text.
void StripUniqueSuffix(int flag, Chain *c) {
  brModel *m = Cur();
  std::vector<brGroup *> gs;
  for (brGroup *g : AllGrps(m))
    if (!flag || !c || brGrpOp0::ChainHead(g, c->t.c_str()) == 0) gs.push_back(g);
  // The buckets stay valid while names change below, because stripping a suffix does not change
  // the base text they are keyed by.
  auto buckets = BucketByBase(gs);
  for (brGroup *g : gs) {
    char const *t = brGrpOp0::GetUserID(g);
    if (!t || !HasSuffix(t)) continue;
    auto const &b = buckets[BaseText(t)];
    bool other = false;
    for (brGroup *x : b) other |= x != g;
    if (other) continue;
    // A copy of its own, since t points into the attribute about to be replaced.
    std::string base = BaseText(t);
    brGrpOp0::SetUserID(g, base.c_str());
  }
}

// Gives every group a chain record. The first group of an equal set in model order becomes the
// head, with head field 0, and later equals are appended to it. A group without an identifier text
// ends up as a head with no members.
void LinkSameGrps(Chain &c, int flag) {
  brModel *m = Cur();
  std::vector<brGroup *> gs = AllGrps(m);
  auto buckets = BucketByBase(gs);
  for (brGroup *g : gs) {
    // A group that already has a record was appended to an earlier head and must not start a chain
    // of its own.
    if (c.Has(g)) continue;
    brGrpOp0::NewChainRec(g, c.t.c_str());
    char const *t = brGrpOp0::GetUserID(g);
    if (!t) continue;
    auto const &b = buckets[BaseText(t)];
    bool after = false;
    for (brGroup *g2 : b) {
      if (g2 == g) {
        after = true;
        continue;
      }
      // Candidates before g have been heads or members already, so just later ones without a
      // record are compared.
      if (!after || c.Has(g2)) continue;
      if (brGrpOp0::SameGrp(g, g2, 1)) brGrpOp0::AppendToChain(g, g2, c.t.c_str());
    }
  }
  if (flag > 0) StripUniqueSuffix(1, &c);
}

// Orders instances by the id of their first child, then by matrix entries, then by their own id,
// so that SameGrp can pair two child lists position by position. The own id as last key keeps the
// order strict for equal placements.
int CmpInstance(brGroup *a, brGroup *b) {
  brGroup *fa = a->TopChGrp(), *fb = b->TopChGrp();
  int ia = fa ? fa->ElID() : 0, ib = fb ? fb->ElID() : 0;
  if (ia != ib) return ia < ib ? -1 : 1;
  brMatrix *ma = a->MatCP(), *mb = b->MatCP();
  if (!ma || !mb) {
    // Exactly one matrix is missing here, and the instance without one sorts first.
    if (ma != mb) return ma ? 1 : -1;
    return a->ElID() < b->ElID() ? -1 : (a->ElID() > b->ElID() ? 1 : 0);
  }
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      if (ma->M(i, j) != mb->M(i, j)) return ma->M(i, j) < mb->M(i, j) ? -1 : 1;
  return a->ElID() < b->ElID() ? -1 : (a->ElID() > b->ElID() ? 1 : 0);
}

// The child-to-root matrix of g along its first parents, g's own placement included.
brMatrix PathMatrix(brGroup *g) {
  // The product grows from g outwards: with placement A on g and B on its parent the result is A *
  // B. Further parents are ignored, so the matrix is the full answer just for groups that are not
  // shared along the way. The set ends the climb if it meets a group again.
  brMatrix m;
  std::unordered_set<brGroup *> seen;
  for (brGroup *x = g; x && seen.insert(x).second; x = x->TopPrGrp())
    if (x->MatCP()) m = m * *x->MatCP();
  return m;
}

std::string URLOf(brGroup *g, bool *has) {
  // *has separates a group without a URL from one whose URL is an empty text; the returned string
  // is empty in both cases.
  brPtr<brAtData> a = g->FindAttr("G@GrpURL");
  *has = a && a->AtSize() > 0;
  if (!*has) return std::string();
  char const *p = static_cast<char const *>(a->AtData());
  return std::string(p, p + std::strlen(p));
}

}  // namespace

// ---- equal-group chain records: head, first or previous member, last or next member, by id ----

namespace {

// A record is four ints: 0 the head's id, 1 the first member in a head or the previous one in a
// member, 2 the last member in a head or the next one in a member. A missing or short record reads
// as 0, which also means "none" or "is a head".
int ChainField(brGroup *g, char const *t, int i) {
  brPtr<brAtData> a = g->FindAttr(t);
  return a && a->AtSize() >= 4 ? static_cast<int const *>(a->AtData())[i] : 0;
}

// Replaces the whole attribute, carrying the other three values over. Without a record it starts
// from zeros, which is how NewChainRec creates one by setting field 3.
void SetChainField(brGroup *g, char const *t, int i, int v) {
  int f[4] = {0, 0, 0, 0};
  if (g->FindAttr(t))
    for (int k = 0; k < 4; k++) f[k] = ChainField(g, t, k);
  f[i] = v;
  brPtr<brAtData> a(new brAtInt(t));
  a->SetData(f, 4);
  g->SetAttr(a, 1);
}

}  // namespace

void brGrpOp0::NewChainRec(brGroup *g, char const *t) { SetChainField(g, t, 3, 0); }
int brGrpOp0::ChainHead(brGroup *g, char const *t) { return ChainField(g, t, 0); }
int brGrpOp0::ChainFirst(brGroup *g, char const *t) { return ChainField(g, t, 1); }
// Meaningful for members; in a head this field has the last member, so a walk must start with
// ChainFirst.
int brGrpOp0::ChainNext(brGroup *g, char const *t) { return ChainField(g, t, 2); }

// With head 10, appending 11 gives 11 = {10, 0, 0} and head = {0, 11, 11}. Appending 12 gives 12 =
// {10, 11, 0}, sets next of 11 to 12 and leaves the head as {0, 11, 12}.
void brGrpOp0::AppendToChain(brGroup *head, brGroup *g, char const *t) {
  // Read before anything is written, because the head's last-member field is overwritten below and
  // the old last member still has to be linked to g.
  int last = ChainField(head, t, 2);
  NewChainRec(g, t);
  SetChainField(g, t, 0, head->ElID());
  SetChainField(g, t, 1, last);
  SetChainField(g, t, 2, 0);
  if (last)
    if (brGroup *l = GrpById(last)) SetChainField(l, t, 2, g->ElID());
  SetChainField(head, t, 2, g->ElID());
  if (!ChainFirst(head, t)) SetChainField(head, t, 1, g->ElID());
}

int brGrpOp0::CmpPtr(brGroup *a, brGroup *b) {
  // std::less gives a total order even for unrelated pointers, which a plain < does not promise.
  // The order depends on addresses, so it serves to compare sets and not to produce a lasting
  // sequence.
  std::less<brGroup *> lt;
  return lt(a, b) ? -1 : lt(b, a) ? 1 : 0;
}

void brGrpOp0::DelGrpURL(brGroup *g) {
  if (g->FindAttr("G@GrpURL")) g->DelAttr("G@GrpURL", 0);
}

// All modes need both identifier texts and an equal base text. Mode 0 asks no more. Mode 1 also
// wants the very same child groups in any order. Mode 2 wants children that pair up with the same
// first child and the same placement within a tolerance.
bool brGrpOp0::SameGrp(brGroup *a, brGroup *b, int mode) {
  // Equal counts are settled here, so the mode 2 loop may index vb by the size of va.
  if (mode > 0 && a->ChGrpNum() != b->ChGrpNum()) return false;
  char const *ta = GetUserID(a), *tb = GetUserID(b);
  if (!ta || !tb) return false;
  if (std::strcmp(ta, tb) != 0 && BaseText(ta) != BaseText(tb)) return false;
  if (mode == 0) return true;
  brArray<brGroup *> ca = a->AllChGrp(), cb = b->AllChGrp();
  std::vector<brGroup *> va(ca.Data(), ca.Data() + ca.Size()), vb(cb.Data(), cb.Data() + cb.Size());
  if (mode == 1) {
    auto less = [](brGroup *x, brGroup *y) { return CmpPtr(x, y) < 0; };
    std::sort(va.begin(), va.end(), less);
    std::sort(vb.begin(), vb.end(), less);
    return va == vb;
  }
  auto less = [](brGroup *x, brGroup *y) { return CmpInstance(x, y) < 0; };
  std::sort(va.begin(), va.end(), less);
  std::sort(vb.begin(), vb.end(), less);
  double tol = 1000 * Eps()->PrmTol();
  for (size_t i = 0; i < va.size(); i++) {
    if (va[i]->TopChGrp() != vb[i]->TopChGrp()) return false;
    // An instance without a matrix is compared as a default brMatrix.
    brMatrix ma = va[i]->MatCP() ? *va[i]->MatCP() : brMatrix();
    brMatrix mb = vb[i]->MatCP() ? *vb[i]->MatCP() : brMatrix();
    if (!ma.IsSame(mb, tol)) return false;
  }
  return true;
}

// Brings the tree into the shape the other steps start from. Loose shells get a group, groups with
// both children and shells push the shells into a new child, and shells in a parentless group or
// beside deeper siblings go one level down. Each step collects its groups before changing any,
// because the moves create groups and alter the answers.
void brGrpOp0::NormaliseGrps() {
  brEuler *eu = Eu();
  brModel *m = Cur();
  // What each step collects is kept by id and looked up again when its turn comes: an attribute
  // hook told of one move may delete a shell or group collected further on.
  std::vector<int> loose;
  for (brShell *s = m->TopShl(); s; s = s->NextShl())
    if (!s->ShlGrp()) loose.push_back(s->ElID());
  if (!loose.empty()) {
    // One new group takes all loose shells. It has no parent, so the last step moves them into a
    // child of it, and the result is a group over a shell group.
    brGroup *g = eu->GENGRP();
    for (int id : loose)
      if (brShell *s = m->FindShl(id)) eu->ADDSHL(g, s, nullptr);
  }
  auto moveShells = [&](brGroup *g) {
    brGroup *c = eu->GENGRP();
    eu->ADDGRP(g, c, nullptr);
    while (brShell *s = g->TopShl()) {
      // Released before it is added, because a shell belongs to one group. The loop ends when g
      // has no shell left.
      eu->RELSHL(g, s);
      eu->ADDSHL(c, s, nullptr);
    }
  };
  std::vector<int> mixed;
  for (brGroup *g = m->TopGrp(); g; g = g->NextGrp())
    if (g->ChGrpNum() > 0 && g->ShlNum() > 0) mixed.push_back(g->ElID());
  for (int id : mixed)
    if (brGroup *g = GrpById(id)) moveShells(g);
  // A group with shells moves them down when it has no parent, or when a parent of it has a
  // child with children of its own. Each parent's answer is worked out once: a parent of
  // thousands of children would otherwise walk its children once for every child.
  std::unordered_map<brGroup *, bool> deepParent;
  auto hasDeepChild = [&](brGroup *p) {
    auto [it, fresh] = deepParent.try_emplace(p, false);
    if (fresh) {
      brArray<brGroup *> sib = p->AllChGrp();
      for (int k = 0; k < sib.Size() && !it->second; k++) it->second = sib[k]->ChGrpNum() > 0;
    }
    return it->second;
  };
  // Gathered completely before the first move, since moveShells gives a group a child and would
  // make the cached answers of hasDeepChild stale.
  std::vector<int> high;
  for (brGroup *g = m->TopGrp(); g; g = g->NextGrp()) {
    if (g->ShlNum() == 0) continue;
    bool want = g->PrGrpNum() == 0;
    brArray<brGroup *> ps = want ? brArray<brGroup *>() : g->AllPrGrp();
    for (int i = 0; i < ps.Size() && !want; i++) want = hasDeepChild(ps[i]);
    if (want) high.push_back(g->ElID());
  }
  for (int id : high)
    if (brGroup *g = GrpById(id)) moveShells(g);
}

// Turns each set of equal groups into one shared body b and light instances of it. W1 and W2, both
// over A and B, become W1 over b and W2 over b, with b over A and B. The chain head supplies the
// children, type and name of b.
void brGrpOp0::MakeInstances() {
  brEuler *eu = Eu();
  brModel *m = Cur();
  char t[64] = {0};
  brCurWorld->MakeTmpName("G%", t);
  Chain c(t);
  LinkSameGrps(c, 1);
  // The kinds are stored before any link moves, because GrpKind would derive something else from
  // the tree once the children have gone to b. The heads below are chosen and b is typed by these
  // stored values.
  EachGrpById(m, [&](brGroup *g) { eu->CHGGRP(g, GrpKind(g)); });
  // Heads and members are kept by id and looked up when their turn comes: an attribute hook told
  // of one move may delete a group collected further on.
  std::vector<int> heads;
  // Kind 4 groups hold shells, not children, and are left as they are.
  for (brGroup *g = m->TopGrp(); g; g = g->NextGrp())
    if (ChainHead(g, t) == 0 && g->GrpType() != 4) heads.push_back(g->ElID());
  for (int hid : heads) {
    brGroup *h = GrpById(hid);
    if (!h) continue;
    std::vector<int> members{hid};
    for (brGroup *x : c.Members(h)) members.push_back(x->ElID());
    brGroup *b = eu->GENGRP();
    eu->CHGGRP(b, h->GrpType());
    if (char const *txt = GetUserID(h)) {
      // The text is copied because the pointer leads into the head's attribute.
      std::string keep(txt);
      SetUserID(b, keep.c_str());
    }
    while (brGroup *ch = h->TopChGrp()) {
      eu->RELGRP(h, ch);
      eu->ADDGRP(b, ch, nullptr);
    }
    for (int id : members) {
      brGroup *x = GrpById(id);
      if (!x) continue;
      while (brGroup *ch = x->TopChGrp()) eu->RELGRP(x, ch);
      eu->ADDGRP(x, b, nullptr);
      // Type 2 marks the group as an instance. Its name now lives on b, so the instance's own is
      // dropped.
      eu->CHGGRP(x, 2);
      DelUserID(x);
    }
  }
  c.Clear(m);
}

void brGrpOp0::MergeSameAssemblies() {
  brModel *m = Cur();
  // Merges one pair per round and then searches afresh. A merge deletes groups, which makes the
  // collected pointers useless, and it can make two groups further up equal.
  for (;;) {
    std::vector<brGroup *> asms;
    for (brGroup *g : AllGrps(m))
      if (g->GrpType() == 1) asms.push_back(g);
    auto buckets = BucketByBase(asms);
    brGroup *g1 = nullptr, *g2 = nullptr;
    for (brGroup *g : asms) {
      // The search compares each assembly with later ones of its bucket just as LinkSameGrps does,
      // but with mode 2, which looks through the instances at what they place.
      char const *t = GetUserID(g);
      if (!t) continue;
      auto const &b = buckets[BaseText(t)];
      bool after = false;
      for (brGroup *x : b) {
        if (x == g) {
          after = true;
          continue;
        }
        if (after && SameGrp(g, x, 2)) {
          g2 = x;
          break;
        }
      }
      if (g2) {
        g1 = g;
        break;
      }
    }
    if (!g1) break;
    brEuler *eu = Eu();
    // Looked up again after each call: an attribute hook told of a move may delete a group.
    int id1 = g1->ElID(), id2 = g2->ElID();
    // Puts g1 in the place of g2 under each of g2's parents. It ends when g2 has no parent left or
    // has itself been deleted.
    while ((g2 = GrpById(id2)) != nullptr) {
      brGroup *p = g2->TopPrGrp();
      if (!p) break;
      int pid = p->ElID();
      eu->RELGRP(p, g2);
      g1 = GrpById(id1);
      p = GrpById(pid);
      // A parent g1 already has (or g1 itself) is skipped: ADDGRP refuses it, halfway through the merge.
      if (g1 && p && !g1->IsPrGrp(p) && p != g1) eu->ADDGRP(p, g1, nullptr);
    }
    // The instances below g2 are deleted one by one without what they refer to, so the shared
    // bodies stay for g1.
    for (int id : g2 ? IdsOf(g2->AllChGrp()) : std::vector<int>())
      if (brGroup *x = GrpById(id)) DelGrp(x, 0);
    if ((g2 = GrpById(id2)) != nullptr) DelGrp(g2, 0);
    // With one namesake fewer, a base text may now stand alone, and its number is then dropped.
    StripUniqueSuffix(0, nullptr);
  }
}

// Removes each group of stored type 1 or 3 and links its children straight to all of its parents,
// which also take over its name. This undoes the level that MakeInstances put in.
void brGrpOp0::DissolveAssemblies() {
  brEuler *eu = Eu();
  brModel *m = Cur();
  std::vector<int> ids;
  for (brGroup *g : AllGrps(m))
    if (g->GrpType() == 1 || g->GrpType() == 3) ids.push_back(g->ElID());
  for (int id : ids) {
    brGroup *d = GrpById(id);
    if (!d) continue;
    char const *x0 = GetUserID(d);
    // Copied now, since it is handed to every parent and d may be gone by then.
    std::string x = x0 ? x0 : "";
    // Parents and children by id, each looked up when its turn comes: a hook may delete one.
    std::vector<int> ps = IdsOf(d->AllPrGrp());
    for (int pid : ps)
      if (brGroup *p = GrpById(pid)) {
        eu->RELGRP(p, d);
        // A nameless assembly passes null, which removes the parent's text rather than leaving an
        // old one.
        if ((p = GrpById(pid)) != nullptr) SetUserID(p, x0 ? x.c_str() : nullptr);
      }
    std::vector<int> ch = IdsOf(d->AllChGrp());
    for (int cid : ch)
      if (brGroup *c = GrpById(cid)) eu->RELGRP(d, c);
    // Every parent gets every child: two parents and three children make six links, less those
    // that exist already.
    for (int pid : ps)
      for (int cid : ch) {
        brGroup *p = GrpById(pid), *c = GrpById(cid);
        if (p && c && !c->IsPrGrp(p)) eu->ADDGRP(p, c, nullptr);
      }
    if ((d = GrpById(id)) != nullptr) DelGrp(d, 0);
  }
  // Every group is told, also one that has type 0 already (the operator records no change then,
  // but the attribute hooks hear of each group).
  EachGrpById(m, [&](brGroup *g) { eu->CHGGRP(g, 0); });
}

void brGrpOp0::UnshareGrps() {
  brModel *m = Cur();
  std::vector<int> roots;
  for (brGroup *g = m->TopGrp(); g; g = g->NextGrp())
    if (g->PrGrpNum() == 0 && g->ChGrpNum() > 0) roots.push_back(g->ElID());
  for (int id : roots)
    if (brGroup *r = GrpById(id)) UnshareGrp(r);
  // Once the tree is unshared, just groups of kind 3 keep a URL.
  for (brGroup *g : AllGrps(m))
    if (GrpKind(g) != 3) DelGrpURL(g);
}

// Makes sure each group with children has one parent: the first parent keeps the original and each
// further one gets a copy. A group under P1, P2 and P3 stays under P1, and P2 and P3 get one copy
// each. Childless groups stay shared, which is left to UnshareParts.
void brGrpOp0::UnshareGrp(brGroup *top) {
  brEuler *eu = Eu();
  // Post-order without recursion: the depth of the tree is the data's.
  std::vector<std::pair<int, bool>> stack{{top->ElID(), false}};
  while (!stack.empty()) {
    auto [id, done] = stack.back();
    stack.pop_back();
    brGroup *g = GrpById(id);
    if (!g) continue;
    // First visit: the group goes back marked done, beneath its children, so these are treated
    // before it. Childless children are not pushed at all.
    if (!done) {
      stack.push_back({id, true});
      brArray<brGroup *> ch = g->AllChGrp();
      for (int i = ch.Size() - 1; i >= 0; i--)
        if (ch[i]->ChGrpNum() > 0) stack.push_back({ch[i]->ElID(), false});
      continue;
    }
    std::vector<int> ps = IdsOf(g->AllPrGrp());
    for (size_t i = 1; i < ps.size(); i++) {
      brGroup *p = GrpById(ps[i]);
      if (!p || !(g = GrpById(id))) continue;
      brGroup *c = CopyGrpTree(g, 2);
      int cid = c->ElID();
      // Making the copy calls hooks, so both groups are looked up again before the link is moved
      // from the original to the copy.
      if (!(p = GrpById(ps[i])) || !(g = GrpById(id))) continue;
      eu->RELGRP(p, g);
      p = GrpById(ps[i]);
      c = GrpById(cid);
      if (p && c) eu->ADDGRP(p, c, nullptr);
    }
  }
}

// Drops URLs in three rounds. First from groups without a parent or with shells, then from a whole
// chain whose members disagree, and last from two different chains that carry the same URL.
void brGrpOp0::CheckGrpURLs() {
  brModel *m = Cur();
  char t[64] = {0};
  brCurWorld->MakeTmpName("G%", t);
  Chain c(t);
  // Flag 0, so the check links equal groups without touching their names.
  LinkSameGrps(c, 0);
  for (brGroup *g : AllGrps(m))
    if (g->PrGrpNum() == 0 || g->ShlNum() > 0) DelGrpURL(g);
  for (brGroup *h : AllGrps(m)) {
    if (h->ShlNum() > 0 || ChainHead(h, t) != 0) continue;
    bool hh = false;
    std::string uh = URLOf(h, &hh);
    std::vector<brGroup *> mem = c.Members(h);
    bool differ = false;
    for (brGroup *x : mem) {
      bool hx = false;
      std::string ux = URLOf(x, &hx);
      // Members disagree when one has a URL and the head has none or the reverse, or when both
      // have one and the texts differ.
      if (hx != hh || (hx && ux != uh)) {
        differ = true;
        break;
      }
    }
    if (differ) {
      DelGrpURL(h);
      for (brGroup *x : mem) DelGrpURL(x);
    }
  }
  // A head stores 0 as its head id, so its own id stands in; head and members then give the same
  // number and can be compared.
  auto headOf = [&](brGroup *g) { return ChainHead(g, t) ? ChainHead(g, t) : g->ElID(); };
  auto dropChain = [&](brGroup *g) {
    brGroup *h = GrpById(headOf(g));
    if (!h) return;
    DelGrpURL(h);
    for (brGroup *x : c.Members(h)) DelGrpURL(x);
  };
  std::vector<brGroup *> gs = AllGrps(m);
  std::unordered_map<std::string, std::vector<size_t>> byURL;
  for (size_t i = 0; i < gs.size(); i++) {
    bool has = false;
    std::string u = URLOf(gs[i], &has);
    if (has) byURL[u].push_back(i);
  }
  for (size_t i = 0; i < gs.size(); i++) {
    bool has = false;
    std::string u = URLOf(gs[i], &has);
    if (!has) continue;
    for (size_t j : byURL[u]) {
      if (j <= i) continue;
      bool hd = false;
      // Read again because an earlier dropChain may have removed it since the index was built.
      // Equal URLs within one chain are expected and are left alone.
      std::string ud = URLOf(gs[j], &hd);
      if (!hd || ud != u || headOf(gs[i]) == headOf(gs[j])) continue;
      dropChain(gs[i]);
      dropChain(gs[j]);
      break;
    }
  }
  c.Clear(m);
}

// Gathers all placement on the kind 3 groups. Each gets its full path matrix as its own, and then
// the groups that are neither 3 nor 4 lose theirs. With A on a kind 3 group and B on its parent,
// the group ends at A * B and the parent at nothing. Kind 4 groups keep their own placement.
void brGrpOp0::MovePlacementUp() {
  brEuler *eu = Eu();
  brModel *m = Cur();
  // By id, each looked up when its turn comes: a hook told of a move may delete a group.
  std::vector<int> gs, kinds;
  for (brGroup *g = m->TopGrp(); g; g = g->NextGrp()) {
    gs.push_back(g->ElID());
    kinds.push_back(GrpKind(g));
  }
  for (size_t i = 0; i < gs.size(); i++) {
    brGroup *g = kinds[i] == 3 ? GrpById(gs[i]) : nullptr;
    if (!g) continue;
    // Taken before g's own placement is undone, since the path includes it.
    brMatrix path = PathMatrix(g);
    if (g->MatPC()) {
      // A copy is passed because TRSGRP changes the very placement this pointer belongs to.
      brMatrix back = *g->MatPC();
      eu->TRSGRP(g, back);
    }
    if ((g = GrpById(gs[i])) != nullptr) eu->TRSGRP(g, path);
  }
  // A loop of its own after the first: resetting a parent earlier would take its share out of the
  // paths still to be computed.
  for (size_t i = 0; i < gs.size(); i++) {
    brGroup *g = kinds[i] != 3 && kinds[i] != 4 ? GrpById(gs[i]) : nullptr;
    if (g && g->MatPC()) {
      brMatrix back = *g->MatPC();
      eu->TRSGRP(g, back);
    }
  }
}

// Flattens the tree under each root: kind 3 groups found deeper are hung directly below the root,
// and the kind 1 groups between are deleted. The material index a kind 3 group takes from above
// must be settled before the deletion, because that cuts the parent links the search climbs.
void brGrpOp0::CollapseAssemblies() {
  brModel *m = Cur();
  std::vector<std::pair<brGroup *, brGroup *>> pairs;
  std::vector<int> doomed;
  for (brGroup *r : AllGrps(m)) {
    if (r->PrGrpNum() != 0) continue;
    std::vector<brGroup *> stack;
    brArray<brGroup *> ch = r->AllChGrp();
    for (int i = ch.Size() - 1; i >= 0; i--) stack.push_back(ch[i]);
    // One set per root, so a group reached from two roots is paired with both. It may then be
    // listed twice as doomed, and the second lookup by id finds nothing.
    std::unordered_set<brGroup *> seen;
    while (!stack.empty()) {
      brGroup *d = stack.back();
      stack.pop_back();
      if (!seen.insert(d).second) continue;
      int k = GrpKind(d);
      // Roots themselves are not pushed, so a kind 1 root is not deleted.
      if (k == 3 && !r->IsChGrp(d)) pairs.push_back({r, d});
      if (k == 1) doomed.push_back(d->ElID());
      brArray<brGroup *> cc = d->AllChGrp();
      for (int i = cc.Size() - 1; i >= 0; i--) stack.push_back(cc[i]);
    }
  }
  brPtr<brAtData> pri = m->FindAttr("M+_MaterialPriority");
  bool upper = pri && pri->AtSize() > 0 &&
               std::strcmp(static_cast<char const *>(pri->AtData()), "uppergroup") == 0;
  for (auto const &pr : pairs) {
    brGroup *a = pr.second;
    std::vector<brGroup *> path;
    std::unordered_set<brGroup *> seen;
    // path[0] is the group itself and the last entry is the topmost group along its first parents.
    for (brGroup *x = a; x && seen.insert(x).second; x = x->TopPrGrp()) path.push_back(x);
    brPtr<brAtData> found;
    // The setting "uppergroup" searches from the nearest parent upwards; anything else searches
    // from the top down. Both leave out path[0], so the group's own index does not count.
    if (upper) {
      for (size_t i = 1; i < path.size() && !found; i++) found = path[i]->FindAttr("_@MtlIdx");
    } else {
      // With a path of 3 the index takes the values 2 and 1 and the loop stops before 0.
      for (size_t i = path.size(); i-- > 1 && !found;) found = path[i]->FindAttr("_@MtlIdx");
    }
    if (found)
      a->SetAttr(found, 0);
    else if (a->FindAttr("_@MtlIdx"))
      a->DelAttr("_@MtlIdx", 0);
  }
  // The pairs by id: deleting the assemblies (and the hooks told of it) may delete a group of one.
  std::vector<std::pair<int, int>> pairIds;
  for (auto const &pr : pairs) pairIds.push_back({pr.first->ElID(), pr.second->ElID()});
  for (int id : doomed)
    if (brGroup *g = GrpById(id)) DelGrp(g, 0);
  for (auto const &pr : pairIds) {
    brGroup *r = GrpById(pr.first), *a = GrpById(pr.second);
    if (r && a && !r->IsChGrp(a)) AddGrp(r, a, nullptr);
  }
}

// Gives each kind 4 group a single parent by making a new group with copied shells for every
// parent after the first. With bake the path placement then goes into the shells themselves and
// all groups are reset.
void brGrpOp0::UnshareParts(int bake) {
  brEuler *eu = Eu();
  brModel *m = Cur();
  // Parts, parents and shells by id, each looked up when its turn comes: an attribute hook told
  // of a move or copy may delete one collected further on.
  auto shellIds = [](brGroup *g) {
    std::vector<int> out;
    for (brShell *s = g->TopShl(); s; s = g->NextShl(s)) out.push_back(s->ElID());
    return out;
  };
  // Listed before any copy is made, so the new groups are not visited in their turn.
  std::vector<int> parts;
  for (brGroup *g = m->TopGrp(); g; g = g->NextGrp())
    if (GrpKind(g) == 4) parts.push_back(g->ElID());
  for (int id : parts) {
    brGroup *part = GrpById(id);
    if (!part) continue;
    std::vector<int> ps = IdsOf(part->AllPrGrp());
    for (size_t i = 1; i < ps.size(); i++) {
      if (!GrpById(ps[i]) || !(part = GrpById(id))) continue;
      brGroup *b = eu->GENGRP();
      if (part->MatCP()) eu->TRSGRP(b, *part->MatCP());
      brGroup *p = GrpById(ps[i]);
      if (!p || !(part = GrpById(id))) continue;
      CopyElemAttrs(part, b, 1);
      eu->RELGRP(p, part);
      eu->ADDGRP(p, b, nullptr);
      if (!(part = GrpById(id))) continue;
      for (int sid : shellIds(part)) {
        brShell *sh = m->FindShl(sid);
        if (!sh) continue;
        brShell *sc = eu->CPYSHL(sh);
        CopyElemAttrs(sh, sc, 1);
        // CPYSHL may have put the copy in a group already, and it must leave that one before b can
        // take it.
        if (sc->ShlGrp()) eu->RELSHL(sc->ShlGrp(), sc);
        eu->ADDSHL(b, sc, nullptr);
      }
    }
  }
  if (!bake) return;
  EachGrpById(m, [&](brGroup *g) {
    if (GrpKind(g) != 4) return;
    // PathMatrix climbs first parents, so this relies on the groups above being unshared as well;
    // ReduceGrps runs UnshareGrps first for that reason.
    brMatrix path = PathMatrix(g);
    for (int sid : shellIds(g))
      if (brShell *s = m->FindShl(sid)) eu->TRSSHL(s, path);
  });
  // The placements are reset after every shell has been moved, because each path still needed the
  // matrices of the groups above it.
  EachGrpById(m, [&](brGroup *g) {
    if (g->MatPC()) {
      brMatrix back = *g->MatPC();
      eu->TRSGRP(g, back);
    }
  });
}

// Notes the parents of all axis groups first and cuts the links in a second loop, so every record
// shows the tree as it was before the first release.
brGrpOp0::AxsRecs brGrpOp0::DetachAxsGrps() {
  brEuler *eu = Eu();
  AxsRecs rec;
  for (brGroup *g : AllGrps(Cur())) {
    if (!g->FindAttr("G@AxsDrw")) continue;
    brArray<brGroup *> ps = g->AllPrGrp();
    std::vector<int> pid;
    for (int i = 0; i < ps.Size(); i++) pid.push_back(ps[i]->ElID());
    rec.push_back({g->ElID(), pid});
  }
  for (auto const &r : rec) {
    // A hook told of one release may have deleted a later axis group.
    brGroup *g = GrpById(r.first);
    if (!g) continue;
    while (brGroup *p = g->TopPrGrp()) eu->RELGRP(p, g);
  }
  return rec;
}

void brGrpOp0::ReattachAxsGrps(AxsRecs const &rec) {
  brEuler *eu = Eu();
  // Groups or parents that the arrangement removed are skipped, and a link that exists again
  // already is not doubled.
  for (auto const &r : rec) {
    brGroup *g = GrpById(r.first);
    if (!g) continue;
    for (int pid : r.second)
      if (brGroup *p = GrpById(pid))
        if (!g->IsPrGrp(p)) eu->ADDGRP(p, g, nullptr);
  }
}

namespace {

// The axis-drawing groups leave the tree for the arrangement and come back to the parents they
// had, also when a step throws.
class AxisBracket {
public:
  // Detaching happens on construction, but there is no destructor to undo it; Bracketed calls
  // Reattach on both the normal and the failing path.
  AxisBracket() : m_rec(brGrpOp0::DetachAxsGrps()) {}
  void Reattach() {
    brGrpOp0::ReattachAxsGrps(m_rec);
    // Emptied so that a second call has nothing to do.
    m_rec.clear();
  }

private:
  brGrpOp0::AxsRecs m_rec;
};

template <class F> void Bracketed(F steps) {
  AxisBracket axes;
  try {
    steps();
  } catch (...) {
    // A kernel error while reattaching is swallowed here so that the first error, the one worth
    // reporting, is the one passed on.
    try {
      axes.Reattach();
    } catch (brError const &) {
    }
    throw;
  }
  // Outside the try, so an error in reattaching after successful steps does reach the caller.
  axes.Reattach();
}

}  // namespace

// Runs one arrangement step with the axis groups taken out. An unlisted mode changes nothing
// beyond detaching and reattaching them.
void brGrpOp0::ArrangeGrps(int mode) {
  if (!Cur()) throw brErrInvModel(kSrc, 60);
  Bracketed([&] {
    switch (mode) {
      case -1: CheckGrpURLs(); break;
      case 0: NormaliseGrps(); break;
      case 1: MakeInstances(); break;
      case 2: MergeSameAssemblies(); break;
      case 3: DissolveAssemblies(); break;
      case 4: UnshareGrps(); break;
      default: break;
    }
    // Unsharing copies groups together with their names, so the names are made distinct
    // afterwards.
    if (mode == 4) MakeUniqueIDs(EL_GROUP, 0, nullptr, nullptr);
  });
}

// Levels 0 to 5 normalise and unshare first. Level 1 adds the placement move, 2 also the collapse,
// 3 also the baking; 4 bakes without collapsing, and 5 unshares parts but keeps the placements.
// Any other level just makes names unique.
void brGrpOp0::ReduceGrps(int level) {
  if (!Cur()) throw brErrInvModel(kSrc, 61);
  Bracketed([&] {
    if (level >= 0 && level <= 5) {
      NormaliseGrps();
      // Must precede the placement steps: PathMatrix follows first parents, so a group that is
      // still shared would get the path of one parent alone.
      UnshareGrps();
      if (level >= 1 && level <= 4) MovePlacementUp();
      if (level == 2 || level == 3) CollapseAssemblies();
      if (level == 3 || level == 4) UnshareParts(1);
      if (level == 5) UnshareParts(0);
    }
    MakeUniqueIDs(EL_GROUP, 0, nullptr, nullptr);
    // UnshareParts copies shells with their names from level 3 on, so these have to be made
    // distinct too.
    if (level > 2) MakeUniqueIDs(EL_SHELL, 0, nullptr, nullptr);
  });
}

// ---- automatic placement ------------------------------------------------------------------------

brBox brGrpOp0::BoxFromCorners(brVector const &a, brVector const &b, brMatrix const *m) {
  // Any two opposite corners will do: (3, 0, 5) and (1, 2, 4) give the box from (1, 0, 4) to (3,
  // 2, 5).
  brBox box(brVector(std::min(a.X(), b.X()), std::min(a.Y(), b.Y()), std::min(a.Z(), b.Z())),
            brVector(std::max(a.X(), b.X()), std::max(a.Y(), b.Y()), std::max(a.Z(), b.Z())), 0,
            Eps()->DistTol());
  if (m) box.Transform(*m);
  return box;
}

std::vector<brPlaceRec> brGrpOp0::NewPlaceRecs(std::size_t n, int line) {
  try {
    return std::vector<brPlaceRec>(n);
  } catch (std::bad_alloc const &) {
    throw brErrNoMemory(kSrc, line);
  } catch (std::length_error const &) {
    throw brErrNoMemory(kSrc, line);
  }
}

namespace {

// They give the diagonal directions unit length: 2 * kC * kC and 3 * kD * kD are both 1. A
// distance along any direction is thus a true length.
constexpr double kC = 0.7071067811865476, kD = 0.5773502691896258;

// A direction with one bit for each signed axis it leans to.
struct PlaceDir {
  brVector v;
  int mask;
};

// The order is part of the contract: 0 to 5 are the axes in the order +X, -X, +Y, -Y, +Z, -Z, 6 to
// 17 the two-axis diagonals and 18 to 25 the three-axis ones. ChooseDirs addresses them by these
// ranges. A diagonal's mask joins those of its axes: +X with +Y is 0x01 | 0x04 = 0x05.
const PlaceDir brPlaceDirs[26] = {
    {{1, 0, 0}, 0x01},     {{-1, 0, 0}, 0x02},    {{0, 1, 0}, 0x04},     {{0, -1, 0}, 0x08},
    {{0, 0, 1}, 0x10},     {{0, 0, -1}, 0x20},    {{kC, kC, 0}, 0x05},   {{-kC, kC, 0}, 0x06},
    {{kC, -kC, 0}, 0x09},  {{-kC, -kC, 0}, 0x0A}, {{0, kC, kC}, 0x14},   {{0, -kC, kC}, 0x18},
    {{0, kC, -kC}, 0x24},  {{0, -kC, -kC}, 0x28}, {{kC, 0, kC}, 0x11},   {{-kC, 0, kC}, 0x12},
    {{kC, 0, -kC}, 0x21},  {{-kC, 0, -kC}, 0x22}, {{kD, kD, kD}, 0x15},  {{-kD, kD, kD}, 0x16},
    {{kD, -kD, kD}, 0x19}, {{-kD, -kD, kD}, 0x1A}, {{kD, kD, -kD}, 0x25}, {{-kD, kD, -kD}, 0x26},
    {{kD, -kD, -kD}, 0x29}, {{-kD, -kD, -kD}, 0x2A}};

brBox Moved(brBox const &b, brVector const &d) { return brGrpOp0::BoxFromCorners(b.MinPnt() + d, b.MaxPnt() + d); }

brVector Extent(brBox const &b) { return b.MaxPnt() - b.MinPnt(); }

double Comp(brVector const &v, int i) { return i == 0 ? v.X() : i == 1 ? v.Y() : v.Z(); }

// Bits 0, 1 and 2 of the index pick the high X, Y and Z: corner 5 is high X, low Y, high Z.
void Corners(brBox const &b, brVector out[8]) {
  brVector lo = b.MinPnt(), hi = b.MaxPnt();
  for (int i = 0; i < 8; i++)
    out[i] = brVector(i & 1 ? hi.X() : lo.X(), i & 2 ? hi.Y() : lo.Y(), i & 4 ? hi.Z() : lo.Z());
}

// Up to four indices into brPlaceDirs, tried in the order J, H, I, D, with -1 for none. When all
// four are -1, PlaceRecs goes along the vector free instead.
struct Choice {
  int J = -1, H = -1, I = -1, D = -1;
  brVector free;
};

// One shared bit is enough to block: a mask of 0x01 rules out +X and every diagonal leaning to +X.
bool Allowed(int dir, int mask) { return (brPlaceDirs[dir].mask & mask) == 0; }

// Picks the directions a record may be moved in, judged by where its box lies from the anchor's
// centre. Mode 0 goes straight to scoring. Other modes try the hint vector first and then the axis
// of an elongated or flat box, and score when neither decides.
Choice ChooseDirs(brPlaceRec const &r, brBox const &anchor, int mode) {
  Choice c;
  brVector off = (mode == 0 ? r.boxA : r.boxB).CenPnt() - anchor.CenPnt();
  if (mode != 0) {
    int k = brGrpOp0::AxisClass(r.boxB);
    bool toRuleC = r.hint.IsZero(Eps()->DistTol());
    if (!toRuleC && k > 0) {
      brVector ax(k == 1, k == 2, k == 3);
      auto near = [](brVector const &a, brVector const &b) {
        return std::fabs(a.X() - b.X()) <= 0.01 && std::fabs(a.Y() - b.Y()) <= 0.01 &&
               std::fabs(a.Z() - b.Z()) <= 0.01;
      };
      // A hint along the box's own axis, either way, adds nothing to the axis rule below and is
      // dropped in its favour.
      toRuleC = near(r.hint, ax) || near(r.hint, -ax);
    }
    if (!toRuleC) {
      // G collects the bits of all directions on the hint's side, N those on the opposite side.
      // For the hint (0, 0, 1) a mask of 0x20 touches N alone, so the hint is taken as it is; 0x10
      // touches G alone, so it is reversed. If neither side is touched the offset decides, and if
      // both are, the next rule applies.
      int G = 0, N = 0;
      for (auto const &d : brPlaceDirs) {
        if (r.hint * d.v > 0.01) G |= d.mask;
        if (-(r.hint * d.v) > 0.01) N |= d.mask;
      }
      bool gb = (G & r.mask) != 0, nb = (N & r.mask) != 0;
      if (!gb || !nb) {
        if (!gb && !nb)
          c.free = r.hint * off >= 0 ? r.hint : -r.hint;
        else
          c.free = gb ? -r.hint : r.hint;
        return c;
      }
    }
    if (k > 0) {
      // For k = 3 these are 4 and 5, the table entries for +Z and -Z.
      int pos = 2 * (k - 1), neg = pos + 1;
      bool pf = Allowed(pos, r.mask), nf = Allowed(neg, r.mask);
      double along = Comp(off, k - 1);
      // With both ways open the box moves to the side it already lies on; with one open it takes
      // that one; with none the scoring below has to find a way.
      if (pf && nf) {
        c.J = along >= 0 ? pos : neg;
        return c;
      }
      if (pf || nf) {
        c.J = pf ? pos : neg;
        return c;
      }
    }
  }
  brVector ext = Extent(anchor);
  double dt = Eps()->DistTol();
  // The floor keeps a flat anchor from causing a division by zero.
  double e[3] = {std::max(ext.X(), dt), std::max(ext.Y(), dt), std::max(ext.Z(), dt)};
  // The offset is measured in anchor extents, so a long side does not dominate. With an anchor of
  // 10 x 2 x 2 and an offset of (2, 1, 0), +X scores 0.2 and +Y scores 0.5.
  auto score = [&](int d) {
    double s = 0;
    for (int i = 0; i < 3; i++) s += Comp(brPlaceDirs[d].v, i) * Comp(off, i) / e[i];
    return s;
  };
  auto best = [&](int from, int to, int skip1, int skip2, int skip3) {
    int b = -1;
    // Directions scoring -1 or less are not taken. The strict comparison gives ties to the lower
    // index, so a centred box takes the first allowed direction.
    double bs = -1.0;
    for (int d = from; d <= to; d++) {
      if (d == skip1 || d == skip2 || d == skip3 || !Allowed(d, r.mask)) continue;
      double s = score(d);
      if (s > bs) {
        bs = s;
        b = d;
      }
    }
    return b;
  };
  c.J = best(0, 5, -1, -1, -1);
  c.H = best(6, 17, -1, -1, -1);
  c.I = best(18, 25, -1, -1, -1);
  // The best of all the directions not picked yet, as a fourth choice.
  c.D = best(0, 25, c.J, c.H, c.I);
  // Mode 2 keeps to the axis direction whenever there is one.
  if (mode == 2 && c.J >= 0) c.H = c.I = c.D = -1;
  return c;
}

// Tells whether record g, moved by t along u, keeps the gap to the records a to g - 1. Their boxA
// already includes their own moves, because PlaceRecs updates it.
bool FitsAt(std::vector<brPlaceRec> const &recs, int a, int g, brVector const &u, double t,
            double gap, int mode) {
  // Slightly less than the gap, so that a box standing exactly one gap away still passes.
  double w = gap - Eps()->SecTol();
  brBox moved = Moved(recs[g].boxA, u * t);
  brBox wide = moved;
  wide.Offset(w);
  int kg = mode != 0 ? brGrpOp0::AxisClass(recs[g].boxA) : 0;
  brBox along = moved;
  if (kg > 0) {
    // Absolute values, because a negative component would shrink the box on that side instead of
    // growing it. Boxes of the same axis class thus need the gap along u only.
    brVector d(std::fabs(u.X()) * w, std::fabs(u.Y()) * w, std::fabs(u.Z()) * w);
    along = brGrpOp0::BoxFromCorners(moved.MinPnt() - d, moved.MaxPnt() + d);
  }
  for (int i = a; i < g; i++) {
    brBox const &test = kg > 0 && brGrpOp0::AxisClass(recs[i].boxA) == kg ? along : wide;
    if (test.IsCrossBox(recs[i].boxA)) return false;
  }
  return true;
}

// Finds how far g must go along u to lie wholly beyond the records before it. R is their farthest
// reach from the anchor's centre. With the centre at 0 and a reach of 10 along +X, a box from 2 to
// 5 needs 8; adding a gap of 1 puts it at 11 to 14. A box already beyond gives 0.
double ClearDist(std::vector<brPlaceRec> const &recs, int a, int g, brVector const &u,
                 brBox const &anchor) {
  brVector C = anchor.CenPnt();
  double R = 0;
  brVector p[8];
  for (int i = a; i < g; i++) {
    Corners(recs[i].boxA, p);
    for (auto const &q : p) R = std::max(R, u * (q - C));
  }
  brVector P = C + u * R;
  double out = 0;
  Corners(recs[g].boxA, p);
  for (auto const &q : p) out = std::max(out, u * (P - q));
  return out;
}

}  // namespace

// Finds the axis across which the box is nearly square: 1 for X, 2 for Y, 3 for Z, or 0 when no
// two extents are within a ratio of 1.25. A box of 10 x 40 x 11 has its best ratio 1.1 between Z
// and X and gives 2. A cube gives 3, since ties keep the first candidate.
int brGrpOp0::AxisClass(brBox const &b) {
  brVector e = Extent(b);
  double x = e.X(), y = e.Y(), z = e.Z();
  // A box without thickness in some direction has no usable ratio, and leaving here also avoids
  // dividing by zero.
  if (x <= 0 || y <= 0 || z <= 0) return 0;
  double rxy = std::max(x / y, y / x), ryz = std::max(y / z, z / y), rzx = std::max(z / x, x / z);
  double r = rxy;
  int k = 3;
  if (ryz < r) {
    r = ryz;
    k = 1;
  }
  if (rzx < r) {
    r = rzx;
    k = 2;
  }
  return r <= 1.25 ? k : 0;
}

brBox brGrpOp0::ShlBox(brShell *s) {
  brBox b;
  s->BndBox(b, 0);
  bool plain = (s->ShlSs() && s->ShlSs()->SsType() == 0) || (s->ShlCs() && s->ShlCs()->CsType() == 0);
  if (plain) return b;
  for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
    brCurve *c = e->EdCv();
    if (!c || c->TstAuto() || !c->CvData() || c->CvType() == 1) continue;
    // The sampled points can only enlarge the box, covering curves that bulge beyond the box
    // obtained above.
    for (double t : {0.25, 0.5, 0.75}) {
      brVector p;
      c->Eval(t, &p, nullptr, nullptr);
      b.AddPnt(p);
    }
  }
  return b;
}

// Moves the records a + 1 to b apart, one after the other; recs[a] stays and each record must
// clear those before it. The caller sorts them so that the ones to disturb least come first. Moves
// are written to disp and boxA; no group is touched here.
void brGrpOp0::PlaceRecs(std::vector<brPlaceRec> &recs, int a, int b, brBox const &anchor,
                         double gap, int mode) {
  // The distance last used in each direction. It starts at 0, so a record that is already clear
  // stays where it is, and records going the same way line up at one distance while they fit.
  double dist[26] = {0};
  std::vector<std::pair<brVector, double>> frees;
  double dt = Eps()->DistTol();
  for (int g = a + 1; g <= b; g++) {
    brPlaceRec &r = recs[g];
    r.disp = brVector();
    // Skipped records keep a zero move but still stand in the way of later ones, since FitsAt
    // tests every record from a on.
    if ((!r.group && !r.layer) || r.mask == 63 || (r.layer && IsProcessGroupA(r.layer))) continue;
    Choice c = ChooseDirs(r, anchor, mode);
    if (c.J < 0 && c.H < 0 && c.I < 0 && c.D < 0) {
      brVector v = c.free;
      int found = -1;
      for (size_t i = 0; i < frees.size(); i++)
        if ((frees[i].first - v).IsZero(dt)) found = static_cast<int>(i);
      // Up to 12 free directions have a remembered distance; any beyond that are computed afresh
      // for each record.
      if (found < 0 && frees.size() < 12) {
        frees.push_back({v, 0.0});
        found = static_cast<int>(frees.size()) - 1;
      }
      double t;
      if (found >= 0) {
        if (FitsAt(recs, a, g, v, frees[found].second, gap, mode)) {
          t = frees[found].second;
        } else {
          t = gap + ClearDist(recs, a, g, v, anchor);
          frees[found].second = t;
        }
      } else {
        t = gap + ClearDist(recs, a, g, v, anchor);
      }
      r.disp = v * t;
    } else {
      int cand[4] = {c.J, c.H, c.I, c.D};
      // The first candidate that fits at its remembered distance wins, in order of preference.
      int chosen = -1;
      double t = 0;
      for (int d : cand)
        if (d >= 0 && FitsAt(recs, a, g, brPlaceDirs[d].v, dist[d], gap, mode)) {
          chosen = d;
          t = dist[d];
          break;
        }
      // None fits, so the candidate with the shortest way out is taken and a new row is opened
      // there, one gap beyond what has been placed.
      if (chosen < 0) {
        double bestT = 0;
        for (int d : cand) {
          if (d < 0) continue;
          double cd = ClearDist(recs, a, g, brPlaceDirs[d].v, anchor);
          if (chosen < 0 || cd < bestT) {
            chosen = d;
            bestT = cd;
          }
        }
        t = bestT + gap;
      }
      dist[chosen] = t;
      r.disp = brPlaceDirs[chosen].v * t;
    }
    // Later records are tested against this box, so it has to show the moved position.
    r.boxA = Moved(r.boxA, r.disp);
  }
}

namespace {

void PutBox(brGroup *g, char const *name, brBox const &b) {
  brPtr<brAtData> a(new brAtVector(name));
  brVector v[2] = {b.MinPnt(), b.MaxPnt()};
  a->SetData(v, 2);
  g->SetAttr(a, 1);
}

// The box stored under name, placed by m when given.
bool GetBox(brGroup *g, char const *name, brBox *b, brMatrix const *m) {
  brPtr<brAtData> a = g->FindAttr(name);
  if (!a || a->AtSize() < 2) return false;
  brVector const *v = static_cast<brVector const *>(a->AtData());
  *b = brGrpOp0::BoxFromCorners(v[0], v[1], m);
  return true;
}

// Work bits of the placement: the group has a box, the group is placed.
constexpr unsigned kHasBox = 0x10u, kPlaced = 0x20u;

double Volume(brBox const &b) {
  brVector e = Extent(b);
  return e.X() * e.Y() * e.Z();
}

}  // namespace

// Bottom-up placement from root: each group once, its children first.
void brGrpOp0::PlaceGrpTree(brGroup *root, std::unordered_map<brGroup *, std::pair<int, int>> &depth, int limit,
                            double gap, char const *maskName, char const *boxName) {
  brEuler *eu = Eu();
  // Groups by id, each looked up when its turn comes: an attribute hook told of a move may delete
  // a group still waiting.
  std::vector<std::pair<int, bool>> post{{root->ElID(), false}};
  while (!post.empty()) {
    auto [id, ready] = post.back();
    post.pop_back();
    brGroup *G = GrpById(id);
    // A shared group can wait on the stack several times; the bit makes sure it is placed once.
    if (!G || G->TstWork(kPlaced)) continue;
    if (!ready) {
      post.push_back({id, true});
      brArray<brGroup *> ch = G->AllChGrp();
      for (int i = ch.Size() - 1; i >= 0; i--)
        if (!ch[i]->TstWork(kPlaced)) post.push_back({ch[i]->ElID(), false});
      continue;
    }
    static_cast<brMemory *>(G)->SetWork(kPlaced);
    brArray<brGroup *> ch = G->AllChGrp();
    std::vector<int> chIds = IdsOf(ch);
    int n = ch.Size();
    bool any = false;
    for (int i = 0; i < n; i++) any |= ch[i]->TstWork(kHasBox) != 0;
    // No child has a box, so there is nothing to spread; the box from the group's own shells, if
    // any, stays as it is.
    if (!any) continue;
    // One record per child and a last one for G's own shells, which has no group and is therefore
    // not moved.
    std::vector<brPlaceRec> recs = NewPlaceRecs(static_cast<std::size_t>(n) + 1, 71);
    brBox anchor;
    bool have = false;
    for (int i = 0; i <= n; i++) {
      brPlaceRec &r = recs[i];
      brBox b;
      // A child's box is stored in the child's own coordinates, so its placement brings it into
      // those of G, where all records are compared.
      bool has = i < n ? (ch[i]->TstWork(kHasBox) && GetBox(ch[i], boxName, &b, ch[i]->MatCP()))
                       : GetBox(G, boxName, &b, nullptr);
      if (i < n) r.group = ch[i];
      if (has) {
        r.boxA = r.boxB = b;
        int v = 0, cnt = 0;
        r.mask = i < n && maskName && GetInt(ch[i], maskName, &v, &cnt) && cnt > 0 ? v : 0;
        // The key sorts the records into three classes: -2 has no box, -1 is barred in every
        // direction, and the rest get at least 1 below. A barred child counts for the anchor and
        // the final box but stays outside the range handed to PlaceRecs.
        r.key = r.mask == 63 ? -1.0 : 0.0;
        if (!have)
          anchor = b;
        else
          anchor.AddBox(b);
        have = true;
      } else {
        r.mask = 63;
        r.key = -2.0;
      }
      r.index = i;
    }
    double g = gap;
    if (g < 0) {
      brVector e = Extent(anchor);
      // A negative gap is a share of the anchor's largest extent: -0.1 with an extent of 50 gives
      // 5.
      g = -g * std::max({e.X(), e.Y(), e.Z()});
    }
    // Lower bound for the volume, so a flat box does not cause a division by zero.
    double sec3 = std::pow(Eps()->SecTol(), 3);
    for (brPlaceRec &r : recs)
      if (r.mask != 63)
        r.key = 1 + (r.boxA.CenPnt() - anchor.CenPnt()).Length() / std::max(Volume(r.boxA), sec3);
    std::stable_sort(recs.begin(), recs.end(),
                     [](brPlaceRec const &x, brPlaceRec const &y) { return x.key < y.key; });
    // The first movable record after sorting. It becomes the fixed start of PlaceRecs, which moves
    // the ones after it.
    int s = -1;
    for (int i = 0; i <= n && s < 0; i++)
      if (recs[i].key >= 0) s = i;
    auto dh = depth[G];
    // The pair is depth and height. Limit 0 admits all groups; limit 2 admits depths up to 1;
    // limit -1 admits heights above 2. A group not admitted keeps its children in place but still
    // gets a box for its parent.
    bool admit = limit == 0 || (limit > 0 && dh.first <= limit - 1) || (limit < 0 && dh.second > 1 - limit);
    if (s >= 0 && (dh.first || dh.second) && admit) {
      PlaceRecs(recs, s, n, anchor, g, 0);
      for (int i = s + 1; i <= n; i++) {
        // Sorting has mixed the records, so index leads back to the child's id. G's own record has
        // no group and is passed over.
        brGroup *c = recs[i].group ? GrpById(chIds[recs[i].index]) : nullptr;
        if (c && !recs[i].disp.IsZero(0.0)) {
          brMatrix t;
          t.Move(recs[i].disp);
          eu->TRSGRP(c, t);
        }
      }
      if (!(G = GrpById(id))) continue;
    }
    brBox u;
    bool first = true;
    for (brPlaceRec const &r : recs) {
      // Leaves out the records without a box (-2) and keeps the barred ones (-1).
      if (r.key < -1.5) continue;
      if (first)
        u = r.boxA;
      else
        u.AddBox(r.boxA);
      first = false;
    }
    if (!first) {
      // The union after the moves is what G's parent will see as the size of G, and it replaces
      // the box made from G's own shells.
      PutBox(G, boxName, u);
      static_cast<brMemory *>(G)->SetWork(kHasBox);
    }
  }
}

// Spreads the groups below given, or all of the model when given is null. It stores a box on each
// group with shells, works out depth and height, and lets PlaceGrpTree move the children from the
// bottom up. The boxes and work bits are removed again on success and on failure.
void brGrpOp0::AutoPlaceGrp(brGroup *given, int limit, double gap, char const *maskName) {
  brEuler *eu = Eu();
  brModel *m = Cur();
  if (!m) throw brErrInvModel(kSrc, 70);
  char boxName[64] = {0};
  brCurWorld->MakeTmpName("_%", boxName);
  brGroup *root = given;
  bool temp = !given;
  if (temp) {
    // By id: an attribute hook told of one of them may delete another.
    std::vector<int> tops, loose;
    try {
      for (brGroup *g = m->TopGrp(); g; g = g->NextGrp())
        if (g->PrGrpNum() == 0) tops.push_back(g->ElID());
      for (brShell *s = m->TopShl(); s; s = s->NextShl())
        if (!s->ShlGrp()) loose.push_back(s->ElID());
    } catch (std::bad_alloc const &) {
      throw brErrNoMemory(brArrayImpl::kSrc, brArrayImpl::kLineAny);
    }
    // A temporary root takes in every parentless group and every loose shell, so the whole model
    // can be handled as one tree. It is deleted alone at the end, which releases them again.
    root = eu->GENGRP();
    for (int id : tops)
      if (brGroup *g = GrpById(id)) eu->ADDGRP(root, g, nullptr);
    for (int id : loose)
      if (brShell *s = m->FindShl(id)) eu->ADDSHL(root, s, nullptr);
  }
  std::unordered_map<brGroup *, std::pair<int, int>> depth;
  // Asks for no storage: it also runs when storage ran out.
  auto cleanup = [&] {
    for (brGroup *g = m->TopGrp(); g; g = g->NextGrp()) {
      static_cast<brMemory *>(g)->ClrWork(kHasBox | kPlaced);
      if (g->FindAttr(boxName)) g->DelAttr(boxName, 1);
    }
  };
  try {
    for (brGroup *g : AllGrps(m)) {
      // Bits left from other work would make a group look boxed or placed already.
      static_cast<brMemory *>(g)->ClrWork(kHasBox | kPlaced);
      depth[g] = {0, 0};
      brArray<brShell *> ss = g->AllShl();
      if (ss.Size() == 0) continue;
      brBox b = ShlBox(ss[0]);
      for (int i = 1; i < ss.Size(); i++) b.AddBox(ShlBox(ss[i]));
      PutBox(g, boxName, brGrpOp0::BoxFromCorners(b.MinPnt(), b.MaxPnt()));
      static_cast<brMemory *>(g)->SetWork(kHasBox);
    }
    // Depth (shortest distance from the root) and height, over the paths through children.
    {
      std::unordered_map<brGroup *, int> best;
      std::vector<std::pair<brGroup *, int>> stack{{root, 0}};
      std::vector<brGroup *> order;
      while (!stack.empty()) {
        auto [g, d] = stack.back();
        stack.pop_back();
        auto it = best.find(g);
        // Reached before by a way at least as short. A shorter way passes and is followed again,
        // so that the depths below are lowered too.
        if (it != best.end() && it->second <= d) continue;
        best[g] = d;
        brArray<brGroup *> ch = g->AllChGrp();
        for (int i = 0; i < ch.Size(); i++) stack.push_back({ch[i], d + 1});
      }
      for (auto const &kv : best) depth[kv.first].first = kv.second;
      // Height: the longest way down to a leaf, children first.
      std::unordered_map<brGroup *, int> height;
      std::vector<std::pair<brGroup *, bool>> post{{root, false}};
      std::unordered_set<brGroup *> entered;
      while (!post.empty()) {
        auto [g, done] = post.back();
        post.pop_back();
        // By now all children have their height: a leaf has 1 and each level above adds one.
        if (done) {
          int h = 1;
          brArray<brGroup *> ch = g->AllChGrp();
          for (int i = 0; i < ch.Size(); i++) h = std::max(h, height[ch[i]] + 1);
          height[g] = h;
          continue;
        }
        if (!entered.insert(g).second) continue;
        post.push_back({g, true});
        brArray<brGroup *> ch = g->AllChGrp();
        for (int i = 0; i < ch.Size(); i++) post.push_back({ch[i], false});
      }
      for (auto const &kv : height) depth[kv.first].second = kv.second;
      // A given root counts as depth 1 and its children as 2, whereas a temporary root stays at 0
      // with the model's own top groups at 1.
      if (given) {
        for (auto &kv : depth)
          if (kv.second.first) kv.second.first++;
        depth[root].first = 1;
      }
      int rh = 0;
      brArray<brGroup *> ch = root->AllChGrp();
      for (int i = 0; i < ch.Size(); i++) rh = std::max(rh, depth[ch[i]].second);
      depth[root].second = 1 + rh;
    }
    PlaceGrpTree(root, depth, limit, gap, maskName, boxName);
  } catch (...) {
    cleanup();
    if (temp) DelGrp(root, 0);
    // The placement's own lists are kernel arrays: storage they cannot get is the array's error.
    try {
      // Rethrows the error in hand so that a plain bad_alloc can be turned into the kernel's
      // error; anything else passes through unchanged.
      throw;
    } catch (std::bad_alloc const &) {
      throw brErrNoMemory(brArrayImpl::kSrc, brArrayImpl::kLineAny);
    }
  }
  cleanup();
  if (temp) DelGrp(root, 0);
}

// ---- layers of a process tree -------------------------------------------------------------------

int brGrpOp0::LyrKind(brLayer *l, int *out) {
  // Set before the null test, so the caller has a defined value even when the call throws.
  if (out) *out = -1;
  if (!l) throw brErrInvLayer(kSrc, 80);
  if (l->LyrShlNum() > 0) return -1;
  brLayer *root = l;
  // The counter bounds the climb should the parent links form a ring.
  for (int guard = 0; root->PrLyr() && guard < 1000000; guard++) root = root->PrLyr();
  if (GetTopProcess(root) == 0) return -1;
  bool isRoot = root == l;
  auto flagA = [this](brLayer *x) { return IsProcessGroupA(x) != 0; };
  auto flagB = [this](brLayer *x) { return IsProcessGroupB(x) != 0; };
  brArray<brTpElem *> members = l->AllLyrElem();
  auto asLayer = [](brTpElem *e) { return e && e->ElType() == EL_LAYER ? static_cast<brLayer *>(e) : nullptr; };
  if (flagB(l)) {
    // A B layer is a bottom layer: it can be neither the root nor have layers below it.
    if (isRoot || l->TopChLyr()) return -1;
    if (out) *out = 4;
    return 4;
  }
  int kind;
  if (flagA(l)) {
    if (isRoot) return -1;
    if (out) *out = 3;
    for (int i = 0; i < members.Size(); i++)
      if (brLayer *x = asLayer(members[i]); x && !flagB(x)) return 0;
    kind = 3;
  } else {
    brLayer *first = members.Size() > 0 ? asLayer(members[0]) : nullptr;
    // The root, or a layer whose first member is a layer without B, is an upper level of kind 1.
    // Every member must then be a layer with neither A nor B.
    if (isRoot || (first && !flagB(first))) {
      if (out) *out = 1;
      for (int i = 0; i < members.Size(); i++) {
        brLayer *x = asLayer(members[i]);
        if (!x || flagB(x) || flagA(x)) return 0;
      }
      return 1;
    }
    if (out) *out = 2;
    kind = 2;
  }
  // After the check above this can fail for kind 2 alone: an unflagged sublayer that starts with a
  // layer without B would itself be of kind 1, which has no place below kind 2.
  for (int i = 0; i < members.Size(); i++) {
    brLayer *x = asLayer(members[i]);
    if (!x || flagB(x) || flagA(x)) continue;
    if (brLayer *f = asLayer(x->TopLyrElem()); f && !flagB(f)) return 0;
  }
  return kind;
}

namespace {

// The groups met walking the members depth first, descending into layers that are no process
// group C, each group once; the walk stops at the member stop.
std::vector<brGroup *> WalkGroups(brGrpOp0 *op, brLayer *l, brTpElem const *stop) {
  // The stack holds each open layer with the position of its next member, so the walk can resume a
  // layer after finishing one below it. Groups are listed where they are first met.
  std::vector<brGroup *> out;
  std::unordered_set<brGroup *> seen;
  std::vector<std::pair<brLayer *, int>> stack{{l, 0}};
  while (!stack.empty()) {
    auto &[x, pos] = stack.back();
    brArray<brTpElem *> ms = x->AllLyrElem();
    if (pos >= ms.Size()) {
      stack.pop_back();
      continue;
    }
    // The position advances before anything is pushed: push_back may move the stack's storage, and
    // the references x and pos must not be used after it.
    brTpElem *e = ms[pos++];
    // The stop counts just among the direct members of l, not when it turns up deeper.
    if (e == stop && stack.size() == 1) break;
    if (e->ElType() == EL_GROUP) {
      brGroup *g = static_cast<brGroup *>(e);
      if (seen.insert(g).second) out.push_back(g);
    } else if (e->ElType() == EL_LAYER && !op->IsProcessGroupC(static_cast<brLayer *>(e))) {
      stack.push_back({static_cast<brLayer *>(e), 0});
    }
  }
  return out;
}

}  // namespace

// Lists all groups of l and the layers below it, passing over C layers. The same list is returned
// and, if asked for, stored in *out.
brArray<brGroup *> brGrpOp0::LyrOpA(brArray<brGroup *> *out, brLayer *l) {
  if (!l || IsProcessGroupC(l)) throw brErrInvLayer(kSrc, 81);
  brArray<brGroup *> r = ToArr(WalkGroups(this, l, nullptr));
  if (out) *out = r;
  return r;
}

// Lists the groups that come before l within its parent. l must be of kind 3 and the parent of
// kind 2, neither marked C; the error number tells which of the two failed, 82 for l and 83 for
// the parent.
brArray<brGroup *> brGrpOp0::LyrOpB(brArray<brGroup *> *out, brLayer *l) {
  if (!l || LyrKind(l, nullptr) != 3 || IsProcessGroupC(l)) throw brErrInvLayer(kSrc, 82);
  brLayer *p = l->PrLyr();
  if (!p || LyrKind(p, nullptr) != 2 || IsProcessGroupC(p)) throw brErrInvLayer(kSrc, 83);
  brArray<brGroup *> r = ToArr(WalkGroups(this, p, l));
  if (out) *out = r;
  return r;
}
