// Attribute values: names, storage, the value defaults and the rules by which registered
// prototypes follow the Euler operators.
#include "brAtData.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "brError.h"
#include "brTopo.h"

namespace {

// Keeps the names, the pooled storage and the default behaviour of attribute values. The second
// character of a name decides how it is stored and compared, and the first which element types may
// carry it. The hooks for topology edits act through a prototype: its name selects the attribute,
// and small helpers such as Share, Move and Drop apply the change. These helpers test the owner
// type, so a hook can list the elements an edit touches and only the fitting ones react. Pre hooks
// settle what a surviving element keeps before they drop the values of the others.
constexpr char kSrc[] = "brAtData";
constexpr int kLineName = 1746;
constexpr int kLineNameMem = 1741;
constexpr int kLineHeap = 1790;
constexpr int kLineChgData = 1810;
constexpr int kLineChgSize = 1820;

// The comma expression throws the index away and uses it only to repeat the initializer, giving 32
// pools built with the same arguments.
template <std::size_t... I> constexpr std::array<brMemPool, 32> MakePools(std::index_sequence<I...>) {
  return {{((void)I, brMemPool(128, 1024, brAllocAttr))...}};
}
// Pool i holds blocks of 4 * (i + 1) bytes: 4 bytes go to pool 0 and 128 bytes to pool 31.
std::array<brMemPool, 32> gPools = MakePools(std::make_index_sequence<32>{});

bool IsSystemFlag(char c) { return c == '!' || c == '%' || c == '@' || c == '^'; }
bool IsUserFlag(char c) { return c == '#' || c == '$' || c == '*' || c == '+'; }

}  // namespace

void *brAtData::operator new(std::size_t size) {
  // Rounds up to a multiple of four, so 13 bytes become 16 and come from pool 3.
  std::size_t s = (size + 3) / 4 * 4;
  if (s >= 4 && s <= 128) return PoolNew(s, gPools[(s - 1) / 4]);
  void *p = brAllocFails(brAllocAttr) ? nullptr : std::malloc(s ? s : 1);
  if (!p) throw brErrNoMemory(kSrc, kLineHeap);
  return p;
}

void brAtData::operator delete(void *p, std::size_t size) {
  if (!p || size == 0) return;
  // The rounding must match operator new, or a block would go back to a pool of another size.
  std::size_t s = (size + 3) / 4 * 4;
  if (s <= 128)
    PoolDelete(p, gPools[(s - 1) / 4]);
  else
    std::free(p);
}

void brAtData::FlushPool() {
  for (auto &p : gPools) PoolFlush(p);
}

// System names keep eight bytes and a ninth character; a shorter name is padded with NUL and
// never read past its end.
brAtData::brAtData(char const *name) : m_name(m_inl) {
  // The zeroed buffer also supplies the closing NUL of an inline user name, which is copied
  // without it.
  std::memset(m_inl, 0, sizeof m_inl);
  if (!name || !name[0] || !name[1]) throw brErrInvAttr(kSrc, kLineName);
  char f = name[1];
  if (IsSystemFlag(f)) {
    std::size_t n = std::strlen(name);
    std::memcpy(m_inl, name, n < 8 ? n : 8);
    // The ninth character is stored but plays no part in SameName.
    if (n > 8) m_inl[8] = name[8];
  } else if (IsUserFlag(f)) {
    std::size_t n = std::strlen(name);
    // Up to 11 characters stay inline; from 12 on the name gets its own heap block, which the
    // destructor frees.
    if (n > 11) {
      char *h = static_cast<char *>(brMalloc(n + 1));
      if (!h) throw brErrNoMemory(kSrc, kLineNameMem);
      std::memcpy(h, name, n + 1);
      m_name = h;
    } else {
      std::memcpy(m_inl, name, n);
    }
  } else {
    throw brErrInvAttr(kSrc, kLineName);
  }
}

brAtData::~brAtData() {
  if (m_name != m_inl) std::free(m_name);
}

brAtType brAtData::AtType(char const *name) {
  if (!name || !name[0]) return 0;
  char f = name[1];
  return (f == '$' || f == '*' || f == '@' || f == '^') ? 1 : 0;
}

brBool brAtData::IsUser(char const *name) { return name && name[0] && IsUserFlag(name[1]); }
brBool brAtData::IsTemp(char const *name) { return name && name[0] && (name[1] == '%' || name[1] == '^'); }
brBool brAtData::IsSaved(char const *name) { return name && name[0] && (name[1] == '+' || name[1] == '*'); }

// Bit t - 20 stands for element type t. An unlisted letter sets the low 28 bits, which admits
// types 20 to 47.
int brAtData::OwnerMask() const {
  switch (m_name[0]) {
  case 'V': return 1 << (EL_VERTEX - 20);
  case 'H': return 1 << (EL_HALF - 20);
  case 'E': return 1 << (EL_EDGE - 20);
  case 'L': return 1 << (EL_LOOP - 20);
  case 'F': return 1 << (EL_FACE - 20);
  case 'Y': return 1 << (EL_LAYER - 20);
  case 'S': return 1 << (EL_SHELL - 20);
  case 'G': return 1 << (EL_GROUP - 20);
  case 'M': return 1 << (EL_MODEL - 20);
  case 'W': return 1 << (EL_WORLD - 20);
  default: return 0x0FFFFFFF;
  }
}

// System names compare their first eight bytes (NUL-padded, so a short name never reads past
// its end); user names compare whole.
brBool brAtData::SameName(char const *a, char const *b) {
  if (!a || !b || !a[0] || !b[0]) return 0;
  bool ua = IsUserFlag(a[1]), ub = IsUserFlag(b[1]);
  if (ua != ub) return 0;
  if (ua) return std::strcmp(a, b) == 0;
  // Up to the first difference or NUL: the same answer as comparing the NUL-padded words, and
  // the library's comparison reads no byte past either name's end.
  return std::strncmp(a, b, 8) == 0;
}

brBool brAtData::SameKey(brAtData const *other) const {
  return other && SameName(AtName(), other->AtName()) && AtSize() == other->AtSize();
}

// Measures by encoding once and discarding the result. A class whose Encode asks EncSize for its
// room must override this, or the two would call each other endlessly.
int brAtData::EncSize(brBool text) const {
  int n = 0;
  char *b = Encode(text, &n);
  std::free(b);
  return n + 16;
}

// Gives an empty value of the same kind. A class whose Copy starts from Instance needs its own
// Instance for the same reason.
brAtData *brAtData::Instance() const {
  brAtData *c = Copy();
  c->SetData(nullptr, 0);
  return c;
}

brAtData *brAtData::ChgData(void const *, int, int) { throw brErrNoSupport(kSrc, kLineChgData); }
int brAtData::ChgSize(int) { throw brErrNoSupport(kSrc, kLineChgSize); }
brAtData *brAtData::Transform(brMatrix const &) const { return nullptr; }

// ---- hook rules ---------------------------------------------------------------------

bool brAtData::Owns(brElem const *e) const {
  // Null is owned by nobody, which lets hooks pass on a missing neighbour unchecked.
  if (!e) return false;
  int t = e->ElType();
  if (t < 20) return false;
  return (OwnerMask() & (1 << (t - 20))) != 0;
}

// Hands the same object to dst without copying it. When src has no value, dst keeps its own,
// unlike in TakeOrClear.
void brAtData::Share(brElem *src, brElem *dst) const {
  if (!Owns(src) || !Owns(dst)) return;
  brPtr<brAtData> a = src->FindAttr(AtName());
  if (a) dst->SetAttr(a, 0);
}

void brAtData::Move(brElem *src, brElem *dst) const {
  if (!Owns(src) || !Owns(dst)) return;
  brPtr<brAtData> a = src->DelAttr(AtName(), 0);
  if (a) dst->SetAttr(a, 0);
}

void brAtData::Drop(brElem *e) const {
  if (Owns(e)) e->DelAttr(AtName(), 0);
}

void brAtData::TakeOrClear(brElem *src, brElem *dst) const {
  if (!Owns(src) || !Owns(dst)) return;
  brPtr<brAtData> a = src->FindAttr(AtName());
  if (a)
    dst->SetAttr(a, 0);
  else
    dst->DelAttr(AtName(), 0);
}

// Only a can change: it keeps its value if b has an equal one, and a null b counts as having none.
void brAtData::KeepIfSame(brElem *a, brElem *b) const {
  if (!Owns(a)) return;
  brPtr<brAtData> x = a->FindAttr(AtName());
  brPtr<brAtData> y = b ? b->FindAttr(AtName()) : brPtr<brAtData>();
  if (!(x && y && x->IsSame(y))) a->DelAttr(AtName(), 0);
}

void brAtData::DelVFSAttr(brHalf *h) {
  if (!h) return;
  brVertex *v = h->HfVx();
  brLoop *l = h->HfLp();
  if (v) Drop(v->VxShl());
  if (l) Drop(l->LpFc());
  Drop(l);
  Drop(h);
  Drop(v);
}

void brAtData::PreKEV(brHalf *h) {
  if (!h) return;
  Drop(h->HfEd());
  Drop(h);
  Drop(h->MateHf());
  Drop(h->HfVx());
}

// Equal flags share the old edge's value with the new edge; p0 alone moves it there. With p1 alone
// nothing changes.
void brAtData::PostMVE(brHalf *h, int p0, int p1) {
  brEdge *e1 = h->HfEd(), *e0 = h->PrevHf()->HfEd();
  brHalf *m = h->MateHf();
  if (p0 == p1) {
    Share(e0, e1);
    Move(m->NextHf(), m);
  } else if (p0) {
    Move(e0, e1);
    Move(m->NextHf(), m);
    Move(h->PrevHf(), h);
  }
}

// Reverses PostMVE: e0 keeps a value both edges agree on, or takes that of e1 when only p0 is set.
// The drops come last because these steps still read e1, m and h.
void brAtData::PreKVE(brHalf *h, int p0, int p1) {
  brEdge *e1 = h->HfEd(), *e0 = h->PrevHf()->HfEd();
  brHalf *m = h->MateHf();
  if (p0 == p1)
    KeepIfSame(e0, e1);
  else if (p0)
    TakeOrClear(e1, e0);
  Drop(e1);
  if (p0 == p1) {
    Share(m, m->NextHf());
  } else if (p0) {
    Move(m, m->NextHf());
    Move(h, h->PrevHf());
  }
  Drop(m);
  Drop(h);
  Drop(h->HfVx());
}

void brAtData::PostSVME(brHalf *h1, brHalf *h2) { Share(h2->HfVx(), h1->HfVx()); }

void brAtData::PreJVKE(brHalf *h1, brHalf *h2) {
  Drop(h1->HfEd());
  Drop(h1);
  Drop(h2);
  // The comparison needs the value of h1's vertex, so it must precede the drop below.
  KeepIfSame(h2->HfVx(), h1->HfVx());
  Drop(h1->HfVx());
}

// Only whether d1 and d2 are zero matters. If both or neither are, the faces share the value; d1
// alone moves it to f2, d2 alone leaves it on f1.
void brAtData::PostMEF(brHalf *h1, brHalf *h2, int d1, int d2) {
  brFace *f1 = h1->HfLp()->LpFc(), *f2 = h2->HfLp()->LpFc();
  brEdge *e = h1->HfEd();
  if ((d1 != 0) == (d2 != 0))
    Share(f1, f2);
  else if (d1)
    Move(f1, f2);
  if ((d1 != 0) != (d2 != 0)) {
    brEdge *s = d1 ? h1->NextHf()->HfEd() : h2->NextHf()->HfEd();
    // The neighbouring half can lie on the new edge itself, which then has nothing to inherit.
    if (s != e) Share(s, e);
  }
  if (d1 && !d2 && h1->NextHf() != h1) Move(h1->NextHf(), h2);
  if (d2 && !d1 && h2->NextHf() != h2) Move(h2->NextHf(), h1);
}

void brAtData::PreKEF(brHalf *h1, brHalf *h2, int d1, int d2) {
  brFace *f1 = h1->HfLp()->LpFc(), *f2 = h2->HfLp()->LpFc();
  brEdge *e = h1->HfEd();
  if ((d1 != 0) == (d2 != 0))
    KeepIfSame(f1, f2);
  else if (d1)
    TakeOrClear(f2, f1);
  Drop(f2);
  Drop(h2->HfLp());
  if ((d1 != 0) != (d2 != 0)) {
    brEdge *s = d1 ? h1->NextHf()->HfEd() : h2->NextHf()->HfEd();
    if (s != e) KeepIfSame(s, e);
  }
  Drop(e);
  if (d1 && !d2 && h1->NextHf() != h1) TakeOrClear(h2, h1->NextHf());
  if (d2 && !d1 && h2->NextHf() != h2) TakeOrClear(h1, h2->NextHf());
  Drop(h1);
  Drop(h2);
}

void brAtData::PreKEMR(brHalf *h1, brHalf *h2) {
  Drop(h1->HfEd());
  Drop(h1);
  Drop(h2);
}

void brAtData::PreMEKR(brHalf *, brHalf *h2) { Drop(h2->HfLp()); }

// The value of f2 or its shell is dropped, and a differing one on the f1 side goes too. If the f2
// side has none, f1 keeps its own.
void brAtData::PreKFMRH(brFace *f1, brLoop *l2) {
  brFace *f2 = l2->LpFc();
  brShell *s1 = f1->FcShl(), *s2 = f2->FcShl();
  if (s1 != s2 && Owns(s2)) {
    brPtr<brAtData> b = s2->FindAttr(AtName());
    if (b) {
      brPtr<brAtData> a = s1->FindAttr(AtName());
      if (a && !a->IsSame(b)) Drop(s1);
      Drop(s2);
    }
  }
  if (Owns(f2)) {
    brPtr<brAtData> b = f2->FindAttr(AtName());
    if (b) {
      brPtr<brAtData> a = f1->FindAttr(AtName());
      if (a && !a->IsSame(b)) Drop(f1);
      Drop(f2);
    }
  }
}

void brAtData::PostMFKRH(brFace *f1, brLoop *l2) {
  brFace *f2 = l2->LpFc();
  if (f1->FcShl() != f2->FcShl()) Share(f1->FcShl(), f2->FcShl());
  Share(f1, f2);
}

void brAtData::PostCPYSHL(brShell *src, brShell *copy) { Share(src, copy); }
void brAtData::OnKillShl(brShell *s) { Drop(s); }
void brAtData::OnDELGRP(brGroup *g) { Drop(g); }
void brAtData::OnDELLYR(brLayer *y) { Drop(y); }
