// Property attributes of elements: indices into the model's tables, corner values, texture
// transforms and projections, shell, group and model settings, texts and visibility marks.
#include <cstring>

#include "brAtValue.h"
#include "brEps.h"
#include "brModel.h"
#include "brPropAttr.h"
#include "brPropOp.h"
#include "brPropTab.h"
#include "brTopo.h"
#include "brWorld.h"

namespace {

// Null when there is no world. Find, Take and Store accept a null element, so the model settings
// that use this need no further test.
brModel *CurMdl() { return brCurWorld ? brCurWorld->CurMdl() : nullptr; }

// Built anew for each call, so it works on the model that is current at that moment.
brPropTabOpBase IdxOp(char const *idx) { return brPropTabOpBase(nullptr, idx, CurMdl()); }

// Puts a newly made attribute of class A on the element and does nothing for a null element. V and
// n must fit what class A stores.
template <class A, class V> void Store(brElem *e, char const *name, V const *v, int n) {
  if (!e) return;
  brPtr<brAtData> a(new A(name));
  a->SetData(v, n);
  e->SetAttr(a, 0);
}

brPtr<brAtData> Find(brElem *e, char const *name) {
  return e ? e->FindAttr(name) : brPtr<brAtData>();
}
// Removes the attribute and returns it, so the Clr methods can still read the value they delete.
// Find is the same lookup without the removal.
brPtr<brAtData> Take(brElem *e, char const *name) {
  return e ? e->DelAttr(name, 0) : brPtr<brAtData>();
}

// Falls back to dflt when the attribute is missing, empty or has no data. The cast is unchecked,
// so V must be the type the matching Set stored.
template <class V> V First(brPtr<brAtData> const &a, V dflt) {
  if (!a || a->AtSize() < 1 || !a->AtData()) return dflt;
  return static_cast<V const *>(a->AtData())[0];
}

bool IsNull(brVector const &v) { return v.X() == 0.0 && v.Y() == 0.0 && v.Z() == 0.0; }

// Extends a 24-bit number to a signed int: 0xFFFFFF becomes 0xFFFFFF - 0x1000000 = -1, while 5
// stays 5.
int SignedIdx(int word) { return (word & 0x800000) ? word - 0x1000000 : word; }

// Four ints: type, number and the tolerance's two halves, low word first.
void PackTs(int *w, int type, int num, double tol) {
  w[0] = type;
  w[1] = num;
  // Copied as bytes because the tolerance is a double spread over w[2] and w[3].
  std::memcpy(w + 2, &tol, sizeof tol);
}
// The result says only whether the attribute exists. With fewer than four ints it still returns 1
// and leaves the outputs untouched, so callers should preset them. Null outputs are skipped.
int UnpackTs(brPtr<brAtData> const &a, int *type, int *num, double *tol) {
  if (!a) return 0;
  if (a->AtSize() >= 4 && a->AtData()) {
    int const *w = static_cast<int const *>(a->AtData());
    if (type) *type = w[0];
    if (num) *num = w[1];
    if (tol) std::memcpy(tol, w + 2, sizeof *tol);
  }
  return 1;
}

double PrmTol() { return brCurEps ? brCurEps->PrmTol() : 1e-9; }
double DistTol() { return brCurEps ? brCurEps->DistTol() : 1e-6; }

}  // namespace

// ---- indices -------------------------------------------------------------------------------

#define BR_PROP_IDX_IMPL(Kind, Name)                                                     \
  void brPropOp::Set##Kind##Idx(brElem *e, int idx) { IdxOp(Name).SetPropIdx(e, idx, 0); } \
  int brPropOp::Clr##Kind##Idx(brElem *e) { return IdxOp(Name).ClrPropIdx(e, nullptr); } \
  int brPropOp::Get##Kind##Idx(brElem *e) { return IdxOp(Name).GetPropIdx(e, nullptr); }
// Each use defines a Set, Clr and Get method that differ only in the attribute name. These indices
// carry no flag: Set stores 0 and the other two pass no place for one.
BR_PROP_IDX_IMPL(Lnk, "_@LnkIdx")
BR_PROP_IDX_IMPL(Mtl, "_@MtlIdx")
BR_PROP_IDX_IMPL(Cam, "G@CamIdx")
BR_PROP_IDX_IMPL(Lit, "G@LitIdx")
#undef BR_PROP_IDX_IMPL

void brPropOp::SetTxtIdx(brFace *f, int idx, int flag) { SetTxtIdx(f, MakeTxtIdx(idx, flag)); }

int brPropOp::ClrTxtIdx(brFace *f, int *flag) {
  int fl = 0;
  int r = IdxOp("F@TxtIdx").ClrPropIdx(f, &fl);
  // The flag is kept as 0x80 and handed back as 0 or 1: (0x80 >> 7) & 1 = 1.
  if (flag) *flag = (fl >> 7) & 1;
  return r;
}

int brPropOp::GetTxtIdx(brFace *f, int *flag) {
  int fl = 0;
  int r = IdxOp("F@TxtIdx").GetPropIdx(f, &fl);
  if (flag) *flag = (fl >> 7) & 1;
  return r;
}

void brPropOp::SetEnvIdx(brFace *f, int idx, int flag) { SetEnvIdx(f, MakeEnvIdx(idx, flag)); }

int brPropOp::ClrEnvIdx(brFace *f, int *flag) {
  int fl = 0;
  int r = IdxOp("F@EnvIdx").ClrPropIdx(f, &fl);
  if (flag) *flag = (fl >> 7) & 1;
  // The stored index has only 24 bits, so a negative one must get its sign back here.
  return SignedIdx(r);
}

int brPropOp::GetEnvIdx(brFace *f, int *flag) {
  int fl = 0;
  int r = IdxOp("F@EnvIdx").GetPropIdx(f, &fl);
  if (flag) *flag = (fl >> 7) & 1;
  return SignedIdx(r);
}

// Making and attaching are separate steps, so a caller can build the attribute once and pass it to
// SetMtlIdx for many elements.
brPtr<brAtData> brPropOp::MakeMtlIdx(int idx) { return IdxOp("_@MtlIdx").MakeIdxAttr(idx, 0); }
void brPropOp::SetMtlIdx(brElem *e, brPtr<brAtData> const &made) { IdxOp("_@MtlIdx").SetPropIdx(e, made); }

brPtr<brAtData> brPropOp::MakeTxtIdx(int idx, int flag) {
  return IdxOp("F@TxtIdx").MakeIdxAttr(idx, flag ? 0x80 : 0);
}
void brPropOp::SetTxtIdx(brFace *f, brPtr<brAtData> const &made) { IdxOp("F@TxtIdx").SetPropIdx(f, made); }

brPtr<brAtData> brPropOp::MakeEnvIdx(int idx, int flag) {
  // A negative index is cut to 24 bits and forces the flag on. For idx = -1 this stores 0xFFFFFF
  // with 0x80, and GetEnvIdx returns -1 with flag 1 even if the caller passed flag 0.
  return IdxOp("F@EnvIdx").MakeIdxAttr(idx & 0xFFFFFF, (flag || idx < 0) ? 0x80 : 0);
}
void brPropOp::SetEnvIdx(brFace *f, brPtr<brAtData> const &made) { IdxOp("F@EnvIdx").SetPropIdx(f, made); }

// ---- vectors -------------------------------------------------------------------------------

namespace {
// Returns whether the attribute was there. When it was not, *out keeps its old value.
int TakeVec(brPtr<brAtData> const &a, brVector *out) {
  if (!a) return 0;
  if (out) *out = First(a, brVector());
  return 1;
}
}  // namespace

void brPropOp::SetLnkPos(brElem *e, brVector const &p) { Store<brAtPropPos>(e, "_@LnkPos", &p, 1); }
int brPropOp::ClrLnkPos(brElem *e, brVector *out) { return TakeVec(Take(e, "_@LnkPos"), out); }
int brPropOp::GetLnkPos(brElem *e, brVector *out) { return TakeVec(Find(e, "_@LnkPos"), out); }
void brPropOp::SetDimPos(brShell *s, brVector const &p) { Store<brAtPropPos>(s, "S@DimPos", &p, 1); }
int brPropOp::ClrDimPos(brShell *s, brVector *out) { return TakeVec(Take(s, "S@DimPos"), out); }
int brPropOp::GetDimPos(brShell *s, brVector *out) { return TakeVec(Find(s, "S@DimPos"), out); }

void brPropOp::SetTxtCrd(brHalf *h, brVector const &st) { Store<brAtCrnVec>(h, "H@TxtCrd", &st, 1); }
// A missing coordinate reads as (0, 0, 1), not as the zero vector. SetTxtCrd therefore stores
// every value, zeros included.
brVector brPropOp::ClrTxtCrd(brHalf *h) { return First(Take(h, "H@TxtCrd"), brVector(0, 0, 1)); }
brVector brPropOp::GetTxtCrd(brHalf *h) { return First(Find(h, "H@TxtCrd"), brVector(0, 0, 1)); }

void brPropOp::SetPntCol(brHalf *h, brVector const &c) {
  // A zero colour is kept as no attribute at all. GetPntCol returns the zero vector for a missing
  // one, so readers see the same value.
  if (IsNull(c))
    Take(h, "H@PntCol");
  else
    Store<brAtCrnVec>(h, "H@PntCol", &c, 1);
}
brVector brPropOp::ClrPntCol(brHalf *h) { return First(Take(h, "H@PntCol"), brVector()); }
brVector brPropOp::GetPntCol(brHalf *h) { return First(Find(h, "H@PntCol"), brVector()); }

void brPropOp::SetPntNrm(brHalf *h, brVector const &n) {
  // Removing replaces storing here too, so a zero normal cannot be told from one that was never
  // set.
  if (IsNull(n))
    Take(h, "H@PntNrm");
  else
    Store<brAtCrnVec>(h, "H@PntNrm", &n, 1);
}
brVector brPropOp::ClrPntNrm(brHalf *h) { return First(Take(h, "H@PntNrm"), brVector()); }
brVector brPropOp::GetPntNrm(brHalf *h) { return First(Find(h, "H@PntNrm"), brVector()); }

// ---- matrices ------------------------------------------------------------------------------

void brPropOp::SetTxtTrs(brFace *f, brMatrix const &m, brVector const *v) {
  // A vector within the distance tolerance of zero counts as none.
  bool noVec = !v || v->IsZero(DistTol());
  if (m.IsUnit(PrmTol()) && noVec) {
    ClrTxtTrs(f, nullptr);
    return;
  }
  brMatrix c = m;
  // The vector travels in the first three rows of the matrix's fourth column: (2, 3, 4) goes to
  // (0,3), (1,3) and (2,3). Whatever m had there is overwritten in the copy; without a vector it
  // stays.
  if (!noVec) {
    c.M_(0, 3) = v->X();
    c.M_(1, 3) = v->Y();
    c.M_(2, 3) = v->Z();
  }
  Store<brAtTxtTrs>(f, "F@TxtTrs", &c, 1);
}

namespace {
// Undoes the packing of SetTxtTrs. The column is zeroed in the result even when the caller passes
// no v, so the returned matrix never contains the vector.
brMatrix Unpack(brPtr<brAtData> const &a, brVector *v) {
  brMatrix m = First(a, brMatrix());
  if (v) *v = brVector(m.M_(0, 3), m.M_(1, 3), m.M_(2, 3));
  m.M_(0, 3) = m.M_(1, 3) = m.M_(2, 3) = 0.0;
  return m;
}
}  // namespace

brMatrix brPropOp::ClrTxtTrs(brFace *f, brVector *v) { return Unpack(Take(f, "F@TxtTrs"), v); }
brMatrix brPropOp::GetTxtTrs(brFace *f, brVector *v) { return Unpack(Find(f, "F@TxtTrs"), v); }

void brPropOp::SetTxtPrj(brFace *f, brMatrix const &m) {
  // Projection type 0 means there is nothing to keep, so an earlier projection is removed.
  if (m.PrjType() == 0)
    Take(f, "F@TxtPrj");
  else
    Store<brAtTxtPrj>(f, "F@TxtPrj", &m, 1);
}
brMatrix brPropOp::ClrTxtPrj(brFace *f) { return First(Take(f, "F@TxtPrj"), brMatrix()); }
brMatrix brPropOp::GetTxtPrj(brFace *f) { return First(Find(f, "F@TxtPrj"), brMatrix()); }

void brPropOp::SetCrdSys(brMatrix const &m, int which) {
  brModel *md = CurMdl();
  if (!md) return;
  // A unit matrix is its own inverse, so neither direction needs storing and the pair is dropped.
  if (m.IsUnit(PrmTol())) {
    ClrCrdSys(0);
    return;
  }
  brMatrix pair[2] = {m, m};
  // Slot 0 and slot 1 hold the two directions. For which = 0, m stays in slot 0 and slot 1 is
  // inverted; for any other value it is the reverse. Readers can then fetch either direction
  // without inverting.
  pair[which == 0 ? 1 : 0].Inverse(PrmTol());
  Store<brAtMatrix>(md, "M@CrdSys", pair, 2);
}

namespace {
brMatrix Pick(brPtr<brAtData> const &a, int which) {
  int i = which == 0 ? 0 : 1;
  if (!a || a->AtSize() <= i || !a->AtData()) return brMatrix();
  return static_cast<brMatrix const *>(a->AtData())[i];
}
}  // namespace

// Removes both directions, whichever one is asked for; the argument only selects the one returned.
brMatrix brPropOp::ClrCrdSys(int which) { return Pick(Take(CurMdl(), "M@CrdSys"), which); }
brMatrix brPropOp::GetCrdSys(int which) { return Pick(Find(CurMdl(), "M@CrdSys"), which); }

// ---- scalars and settings ------------------------------------------------------------------

void brPropOp::SetCrsAng(brShell *s, double a) {
  // Zero is what GetCrsAng returns for a missing attribute, so it is not stored.
  if (a == 0.0)
    Take(s, "S@CrsAng");
  else
    Store<brAtPropReal>(s, "S@CrsAng", &a, 1);
}
double brPropOp::ClrCrsAng(brShell *s) { return First(Take(s, "S@CrsAng"), 0.0); }
double brPropOp::GetCrsAng(brShell *s) { return First(Find(s, "S@CrsAng"), 0.0); }

void brPropOp::SetTsMode(brShell *s, int type, int num, double tol) {
  // All three values must be unset to remove the mode. (-1, -1, -1.0) removes it, while (-1, 3,
  // -1.0) is stored with its unset parts as they are.
  if (type == -1 && num < 0 && tol < 0.0) {
    Take(s, "S@TsMode");
    return;
  }
  int w[4];
  PackTs(w, type, num, tol);
  Store<brAtTsMode>(s, "S@TsMode", w, 4);
}
int brPropOp::ClrTsMode(brShell *s, int *type, int *num, double *tol) {
  return UnpackTs(Take(s, "S@TsMode"), type, num, tol);
}
int brPropOp::GetTsMode(brShell *s, int *type, int *num, double *tol) {
  return UnpackTs(Find(s, "S@TsMode"), type, num, tol);
}

void brPropOp::SetShlCrd(brShell *s, int mode) {
  if (mode == 0)
    Take(s, "S@ShlCrd");
  else
    Store<brAtInt>(s, "S@ShlCrd", &mode, 1);
}
int brPropOp::ClrShlCrd(brShell *s) { return First(Take(s, "S@ShlCrd"), 0); }
int brPropOp::GetShlCrd(brShell *s) { return First(Find(s, "S@ShlCrd"), 0); }

void brPropOp::SetAxsDrw(brGroup *g, int v) {
  if (v == 0)
    Take(g, "G@AxsDrw");
  else
    Store<brAtInt>(g, "G@AxsDrw", &v, 1);
}
// Reports presence, not the stored number: after SetAxsDrw(g, 5) this returns 1.
int brPropOp::ClrAxsDrw(brGroup *g) { return Take(g, "G@AxsDrw") ? 1 : 0; }
int brPropOp::GetAxsDrw(brGroup *g) { return Find(g, "G@AxsDrw") ? 1 : 0; }

void brPropOp::SetCamCur(brModel *m, int idx) {
  // Index 0 stands for no current camera, which is also what GetCamCur returns when the attribute
  // is missing.
  if (idx == 0)
    Take(m, brPropKey(6));
  else
    Store<brAtInt>(m, brPropKey(6), &idx, 1);
}
int brPropOp::ClrCamCur(brModel *m) { return First(Take(m, brPropKey(6)), 0); }
int brPropOp::GetCamCur(brModel *m) { return First(Find(m, brPropKey(6)), 0); }

// Uses the same four ints as SetTsMode but stores any values, so unset ones do not remove the
// attribute; ClrTsFile does that.
void brPropOp::SetTsFile(brModel *m, int type, int num, double tol) {
  int w[4];
  PackTs(w, type, num, tol);
  Store<brAtInt>(m, "M!TsFile", w, 4);
}
int brPropOp::ClrTsFile(brModel *m, int *type, int *num, double *tol) {
  return UnpackTs(Take(m, "M!TsFile"), type, num, tol);
}
int brPropOp::GetTsFile(brModel *m, int *type, int *num, double *tol) {
  return UnpackTs(Find(m, "M!TsFile"), type, num, tol);
}

// ---- texts ---------------------------------------------------------------------------------

namespace {
// The pointer leads into the attribute's own data. It is usable only while the element keeps that
// attribute, so callers must copy the text before changing or clearing it.
char const *Text(brPtr<brAtData> const &a) {
  return a && a->AtSize() > 0 ? static_cast<char const *>(a->AtData()) : nullptr;
}
}  // namespace

void brPropOp::SetText(brElem *e, char const *name, char const *text, bool emptyIsNull) {
  if (!e) return;
  // For names that ask for it, an empty text means removal. SetDimStr does not, so an empty
  // dimension text is stored as a single NUL.
  if (emptyIsNull && text && !text[0]) text = nullptr;
  brPtr<brAtData> a = e->FindAttr(name);
  if (!text && !a) return;
  if (text && a) {
    std::size_t n = std::strlen(text) + 1;
    // An unchanged text returns before anything is touched, so the element keeps its attribute and
    // the group's model is not marked.
    if (a->AtSize() == static_cast<int>(n) && std::memcmp(a->AtData(), text, n) == 0) return;
  }
  // Lets go of the looked-up reference. While it is held, the count tested below could not drop to
  // 1 and the old attribute would never be reused.
  a = brPtr<brAtData>();
  brPtr<brAtData> old = e->DelAttr(name, 0);
  // A group's identifier that changes or goes marks its model, as making a group does.
  if (e->ElType() == EL_GROUP && std::strcmp(name, "_@UserID") == 0) {
    brModel *m = static_cast<brGroup *>(e)->GrpMdl();
    if (m) static_cast<brMemory *>(m)->SetWork(4u);
  }
  if (!text) return;
  brPtr<brAtData> n;
  if (old && old->RefCnt() == 1) {
    // Reused only once this is its single holder: the value of a shared one cannot change.
    n = old;
    // Leaves n as the only holder before SetData changes the value.
    old = brPtr<brAtData>();
  } else if (std::strcmp(name, "_@UserID") == 0) {
    // A new attribute takes the class that belongs to its name; names without a class of their own
    // use the plain text one.
    n = new brAtUserID(name);
  } else if (std::strcmp(name, "S@DimStr") == 0) {
    n = new brAtDimStr(name);
  } else {
    n = new brAtChar(name);
  }
  // The length includes the NUL, which the comparison above and the readers of the text rely on.
  n->SetData(text, static_cast<int>(std::strlen(text)) + 1);
  e->SetAttr(n, 0);
}

void brPropOp::SetUserID(brElem *e, char const *id) { SetText(e, "_@UserID", id, true); }
char const *brPropOp::GetUserID(brElem *e) { return Text(Find(e, "_@UserID")); }
void brPropOp::SetDimStr(brShell *s, char const *t) { SetText(s, "S@DimStr", t, false); }
char const *brPropOp::GetDimStr(brShell *s) { return Text(Find(s, "S@DimStr")); }
void brPropOp::SetGrpURL(brGroup *g, char const *url) { SetText(g, "G@GrpURL", url, true); }
char const *brPropOp::GetGrpURL(brGroup *g) { return Text(Find(g, "G@GrpURL")); }

// ---- visibility ----------------------------------------------------------------------------

brPtr<brAtData> brPropOp::NewMark(int const *value) const {
  // Bit 0 of m_flags selects the attribute class, under the same key either way. With a null value
  // the mark carries no data and its presence alone counts.
  brPtr<brAtData> a;
  if (m_flags & 1)
    a = new brAtPropIdx(brPropKey(9));
  else
    a = new brAtInt(brPropKey(9));
  if (value) a->SetData(value, 1);
  return a;
}

void brPropOp::MarkElem(brElem *e) const {
  // Only the low 16 bits of m_mdfBit are passed on. When bit 0 of m_flags is set, no element is
  // marked.
  if (e && !(m_flags & 1)) static_cast<brMemory *>(e)->SetWork(static_cast<unsigned>(m_mdfBit) & 0xFFFFu);
}

void brPropOp::MarkLayer(brLayer *l) const {
  if (!l || (m_flags & 1)) return;
  // A layer's setting affects what lies on it, so the mark goes to each of its groups and shells.
  brArray<brGroup *> gs = l->AllLyrGrp();
  for (int i = 0; i < gs.Size(); i++) MarkElem(gs[i]);
  brArray<brShell *> ss = l->AllLyrShl();
  for (int i = 0; i < ss.Size(); i++) MarkElem(ss[i]);
}

void brPropOp::SetVisOff(brElem *e, int off) {
  if (!e) return;
  if (off == 0) {
    ClrVisOff(e);
    return;
  }
  // Has to be asked before SetAttr puts the new mark on. The element is marked as modified only
  // when it goes from visible to off, not when it was off already.
  bool had = e->FindAttr(brPropKey(9));
  e->SetAttr(NewMark(nullptr), 0);
  if (!had) MarkElem(e);
}

// Returns 1 only if a mark was really removed, and only then is the element marked as modified.
int brPropOp::ClrVisOff(brElem *e) {
  if (!e || !e->DelAttr(brPropKey(9), 0)) return 0;
  MarkElem(e);
  return 1;
}

int brPropOp::IsVisOff(brElem *e) { return Find(e, brPropKey(9)) ? 1 : 0; }

void brPropOp::SetLyrVisOff(brLayer *l, int value) {
  if (!l) return;
  if (value == 0) {
    ClrLyrVisOff(l);
    return;
  }
  brPtr<brAtData> old = l->SetAttr(NewMark(&value), 0);
  // SetAttr returns the attribute it replaced. Going from 2 to 2 marks nothing, while 2 to 3 or a
  // first setting marks the layer's contents. The default 0 cannot match, since a value of 0 has
  // already left above.
  if (!(old && First(old, 0) == value)) MarkLayer(l);
}

// Returns the value that was removed, or 0 when there was none; the contents are marked only if
// something was removed.
int brPropOp::ClrLyrVisOff(brLayer *l) {
  brPtr<brAtData> old = Take(l, brPropKey(9));
  if (!old) return 0;
  MarkLayer(l);
  return First(old, 0);
}

int brPropOp::GetLyrVisOff(brLayer *l) { return First(Find(l, brPropKey(9)), 0); }
