// The typed attribute values and their codec text.
#include "brAtValue.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "brError.h"
#include "brGeomElem.h"
#include "brStr.h"
#include "brTopo.h"
#include "brWorld.h"
#include "brCodecIO.h"

namespace {

using brIO::Codec;

// Stores typed attribute values and converts them to and from a counted text or binary form. Plain
// arrays do their own coding, while polylines, polygons and lists of arrays share a loop that
// calls EltSize, EltEncode and EltDecode for each element. Encoding takes one buffer from an upper
// bound and writes into it; decoding fills an empty Instance and returns it only when the whole
// value was read. Truncated input gives null, an impossible count throws. ChgData overwrites
// elements in place and returns the previous ones as a new value.
constexpr char kSrc[] = "brAtData";
constexpr int kLineSetShared = 2110;
constexpr int kLineNoBuf = 2120;
constexpr int kLineLineEnd = 2130;
constexpr int kLineCount = 2140;
constexpr int kLineRange = 2150;
constexpr int kLineRecord = 2160;

// Char has no case of its own and is coded as raw, like any type not listed.
template <class T> constexpr int CodeOf() {
  if constexpr (std::is_same_v<T, int>) return brStrInt;
  else if constexpr (std::is_same_v<T, double>) return brStrDouble;
  else if constexpr (std::is_same_v<T, brVector>) return brStrVector;
  else if constexpr (std::is_same_v<T, brMatrix>) return brStrMatrix;
  else return brStrRaw;
}

// Bytes one element takes at least in the encoding.
template <class T> constexpr int MinBytes(int text) {
  // A number in text can be a single digit, so no more than one byte can be demanded.
  if (text) return 1;
  if constexpr (std::is_same_v<T, char>) return 1;
  else if constexpr (std::is_same_v<T, int>) return 4;
  else if constexpr (std::is_same_v<T, double>) return 8;
  else if constexpr (std::is_same_v<T, brVector>) return 24;
  else return 132;
}

// The line end that must follow a character count in the text form.
void LineEnd(brIO::Reader &r) {
  // The binary form has no line ends, so nothing is skipped there.
  if (!r.text) return;
  int n = r.BreakLen();
  if (n == 0) throw brErrInvFormat(kSrc, kLineLineEnd);
  r.pos += n;
}

// A count above the bytes left cannot be right: refused before any storage is taken.
void CheckCount(brIO::Reader &r, long count, int each) {
  // Dividing the bytes left avoids the overflow that count * each could cause. With 100 bytes left
  // and 24 for each vector, 100 / 24 is 4 and a count of 5 is refused.
  if (count < 0 || count > r.Left() / each) throw brErrInvFormat(kSrc, kLineCount);
}

// The character rule: short printable texts ending in NUL as plain characters, else escaped.
bool Plain(char const *s, int n) {
  // The count includes the closing NUL, so at most 63 visible characters are written plainly.
  if (n < 1 || n > 64 || s[n - 1] != '\0') return false;
  // A NUL inside the text is below 32 and therefore forces the escaped form.
  for (int i = 0; i + 1 < n; i++)
    if (static_cast<unsigned char>(s[i]) < 32 || static_cast<unsigned char>(s[i]) > 126) return false;
  return true;
}

// In text the sign of the count records the form: a plain "abc" with its NUL is written with count
// 4, while a text of four bytes holding a tab gets -4. GetCharCount reads the sign back.
bool PutChars(brIO::Writer &w, char const *s, int n) {
  if (!w.text) return w.Int(n) && w.Put(brStrRaw, n, s);
  bool plain = Plain(s, n);
  return w.Int(plain ? n : -n) && w.LF() && w.Put(plain ? brStrRaw : -2, n, s);
}

// Reads a character count with its line end; code out is -1 or -2. A count with nothing after
// it reads as nothing (-1).
int GetCharCount(brIO::Reader &r, int &code) {
  int n = 0;
  if (!r.Int(n) || r.Left() < 1) return -1;
  LineEnd(r);
  code = brStrRaw;
  if (n < 0) {
    // INT_MIN has no positive counterpart in an int, so negating it would overflow.
    if (n == INT_MIN) throw brErrInvFormat(kSrc, kLineCount);
    n = -n;
    // In the binary form a negative count only loses its sign, and the bytes are still read as
    // raw.
    if (r.text) code = -2;
  }
  return n;
}

char *NewBuf(int n) {
  // At least one byte is requested, so null can only mean that the allocation failed. The buffer
  // is released with std::free.
  char *b = static_cast<char *>(brCalloc(static_cast<std::size_t>(n > 0 ? n : 1), 1));
  if (!b) throw brErrNoMemory(kSrc, kLineNoBuf);
  return b;
}

// Upper bound for n elements, used for both the text and the binary form. Ten ints get 16 * 12 =
// 192 bytes; 100 chars get 2 * (1 + 66 + 18) = 170, which leaves room for escapes.
template <class T> int EncBound(int n) {
  if constexpr (std::is_same_v<T, char>) return 2 * (n / 72 + 2 * ((n - 1) / 3) + 18);
  else if constexpr (std::is_same_v<T, int>) return 16 * (n + 2);
  else if constexpr (std::is_same_v<T, double>) return 32 * (n + 1);
  else if constexpr (std::is_same_v<T, brVector>) return 96 * n + 32;
  else return 512 * n + 32;
}

bool SameBytes(void const *a, void const *b, std::size_t n) { return std::memcmp(a, b, n) == 0; }

// Marks the element that a transform-following value was set on or removed from.
void MarkElem(brAtData const *a, brElem *e) {
  // The value's own size and data are read here, so OnDelAttr must run while the value is still
  // filled.
  if (!e || a->AtSize() <= 0 || !a->AtData() || !brCurWorld) return;
  unsigned w = static_cast<unsigned>(brCurWorld->MdfWork());
  if (!w) return;
  // Accepts null, because a vertex, edge or face may have no shell.
  auto mark = [w](brElem *x) {
    if (x) static_cast<brMemory *>(x)->SetWork(w);
  };
  switch (e->ElType()) {
  case EL_VERTEX:
    mark(e);
    mark(static_cast<brVertex *>(e)->VxShl());
    break;
  case EL_EDGE: {
    brEdge *ed = static_cast<brEdge *>(e);
    mark(e);
    mark(ed->EdShl());
    if (ed->EdCv()) static_cast<brMemory *>(ed->EdCv())->ClrWork(8u);
    break;
  }
  case EL_FACE: {
    brFace *f = static_cast<brFace *>(e);
    mark(e);
    mark(f->FcShl());
    if (f->FcSf()) static_cast<brMemory *>(f->FcSf())->ClrWork(8u);
    break;
  }
  case EL_SHELL: mark(e); break;
  // Bit 2 is withheld from a group: a work value of 6 sets only 4.
  case EL_GROUP: static_cast<brMemory *>(e)->SetWork(w & ~2u); break;
  default: break;
  }
}

}  // namespace

// ---- arrays ------------------------------------------------------------------------

template <class T, bool Inline> T *brAtArrayBase<T, Inline>::Elems() {
  // For inline types the bit says where the data lives. SetData, ChgSize and Decode put a single
  // element in m_one with the bit set, and larger counts in m_val with the bit clear.
  if constexpr (Inline)
    if (TstBit()) return &m_one;
  return m_val.Data();
}

template <class T, bool Inline> void const *brAtArrayBase<T, Inline>::AtData() const {
  if constexpr (Inline)
    if (TstBit()) return &m_one;
  return m_val.Data();
}

template <class T, bool Inline> int brAtArrayBase<T, Inline>::AtSize() const {
  if (Inline && TstBit()) return 1;
  return m_val.Size();
}

template <class T, bool Inline> brBool brAtArrayBase<T, Inline>::IsSame(brAtData const *other) const {
  if (!SameKey(other)) return 0;
  void const *a = AtData(), *b = other->AtData();
  // SameKey has already matched the sizes, so a missing buffer means there are no elements to
  // differ.
  if (!a || !b) return 1;
  if constexpr (Inline) {
    if (TstBit() && AtSize() == 1) {
      T const &x = *static_cast<T const *>(a);
      T const &y = *static_cast<T const *>(b);
      if constexpr (std::is_same_v<T, double>) {
        // By this test 0.0 and -0.0 are the same, whereas the byte comparison used for longer
        // arrays tells them apart.
        return !(x < y) && !(x > y);
      } else {
        return !(x.X() < y.X()) && !(x.X() > y.X()) && !(x.Y() < y.Y()) && !(x.Y() > y.Y()) &&
               !(x.Z() < y.Z()) && !(x.Z() > y.Z());
      }
    }
  }
  return SameBytes(a, b, sizeof(T) * static_cast<std::size_t>(AtSize()));
}

template <class T, bool Inline> int brAtArrayBase<T, Inline>::EncSize(brBool) const {
  return EncBound<T>(AtSize());
}

template <class T, bool Inline> char *brAtArrayBase<T, Inline>::Encode(brBool text, int *length) const {
  int room = EncSize(text);
  char *buf = NewBuf(room);
  brIO::Writer w{text, buf, room};
  int n = AtSize();
  bool ok;
  if constexpr (std::is_same_v<T, char>) {
    ok = PutChars(w, static_cast<char const *>(AtData()), n);
  } else {
    // Matrices always start on a new line after the count; the other types do so only when the
    // codec's precision is not negative.
    bool lf = std::is_same_v<T, brMatrix> || Codec().GetPrec() >= 0;
    ok = w.Int(n) && (!lf || w.LF()) && w.Put(CodeOf<T>(), n, AtData());
  }
  // Nothing else owns the buffer yet, so it must be freed before the throw. A write that fails is
  // reported as lack of memory.
  if (!ok) {
    std::free(buf);
    throw brErrNoMemory(kSrc, kLineNoBuf);
  }
  if (length) *length = w.pos;
  return buf;
}

template <class T, bool Inline> brAtData *brAtArrayBase<T, Inline>::Copy() const {
  // Instance supplies an empty object to fill, so only the value has to be carried over here.
  auto *r = static_cast<brAtArrayBase *>(Instance());
  if constexpr (Inline) {
    if (TstBit()) {
      r->m_one = m_one;
      r->SetBit();
      return r;
    }
  }
  r->m_val = m_val.Copy();
  return r;
}

template <class T, bool Inline>
brAtData *brAtArrayBase<T, Inline>::Decode(brBool text, char const *buf, int length, int *used) const {
  // Cleared first, so a null result always reports that nothing was consumed.
  if (used) *used = 0;
  if (!buf || length < 1) return nullptr;
  brIO::Reader rd{text, buf, length};
  int n = 0, code = CodeOf<T>();
  if constexpr (std::is_same_v<T, char>) {
    n = GetCharCount(rd, code);
    if (n < 0) return nullptr;
  } else {
    // Even a count of 0 must be followed by at least one byte, otherwise the input is taken as cut
    // off.
    if (!rd.Int(n) || rd.Left() < 1) return nullptr;
  }
  if (rd.Left() < 1 && n > 0) return nullptr;
  auto *r = static_cast<brAtArrayBase *>(Instance());
  try {
    if (n >= 1) {
      // Must come before the arrays below are created, as their size is taken straight from the
      // input.
      CheckCount(rd, n, MinBytes<T>(text));
      bool ok;
      if constexpr (Inline) {
        if (n == 1) {
          ok = rd.Get(code, 1, &r->m_one);
          // The bit is set only after a successful read, so m_one is never announced while
          // unfilled.
          if (ok) r->SetBit();
        } else {
          r->m_val = brArray<T>(n);
          ok = rd.Get(code, n, r->m_val.Data());
        }
      } else {
        r->m_val = brArray<T>(n);
        ok = rd.Get(code, n, r->m_val.Data());
      }
      if (!ok) {
        delete r;
        return nullptr;
      }
    }
  } catch (...) {
    // Nobody owns r until it is returned, so a refused count or a failed allocation must delete it
    // here.
    delete r;
    throw;
  }
  if (used) *used = rd.pos;
  return r;
}

template <class T, bool Inline> void brAtArrayBase<T, Inline>::SetData(void const *elems, int count) {
  // One object may sit on several elements, for example after brAtData::Share. Changing it through
  // one holder would change the others too.
  if (RefCnt() > 1) throw brErrInvAttr(kSrc, kLineSetShared);
  T const *src = static_cast<T const *>(elems);
  if (!src || count <= 0) {
    m_val.Clear();
    if constexpr (Inline) m_one = T();
    ClrBit();
    return;
  }
  if constexpr (Inline) {
    if (count == 1) {
      // The element is taken before m_val is cleared, since src may point into that array.
      m_one = src[0];
      m_val.Clear();
      SetBit();
      return;
    }
  }
  ClrBit();
  // An equal count reuses the present storage; any other count takes a new array.
  if (count == m_val.Size()) {
    T *d = m_val.Data();
    for (int i = 0; i < count; i++) d[i] = src[i];
  } else {
    m_val = brArray<T>(src, count);
  }
}

template <class T, bool Inline>
brAtData *brAtArrayBase<T, Inline>::ChgData(void const *elems, int count, int pos) {
  if (!elems || count < 1) return nullptr;
  // Subtracting avoids the overflow that pos + count could bring. With 5 elements and a count of
  // 2, pos may be 0 to 3; a count above the size leaves no valid pos.
  if (pos < 0 || pos > AtSize() - count) throw brErrInvFormat(kSrc, kLineRange);
  brAtData *r = Instance();
  // The old elements must be saved before the loop overwrites them. Passing them back to ChgData
  // at the same pos restores the value.
  r->SetData(static_cast<T const *>(AtData()) + pos, count);
  T *d = Elems();
  T const *src = static_cast<T const *>(elems);
  for (int i = 0; i < count; i++) d[pos + i] = src[i];
  return r;
}

// New elements are zero whatever storage the array takes for them.
template <class T, bool Inline> int brAtArrayBase<T, Inline>::ChgSize(int size) {
  int old = AtSize();
  auto grow = [this](int from, int to) {
    int had = m_val.Size();
    m_val.Resize(to);
    // Filling starts at the old end: growing from 2 to 5 writes elements 2, 3 and 4 and leaves 0
    // and 1 alone.
    for (int i = had > from ? had : from; i < to; i++) m_val[i] = T();
  };
  if constexpr (!Inline) {
    grow(old, size);
    return old;
  } else {
    if (size == old) return old;
    if (size <= 0) {
      m_val.Clear();
      m_one = T();
      ClrBit();
    } else if (size == 1) {
      // The first element survives a shrink to one and has to be read before m_val is cleared.
      // Coming from an empty value, the element is zero.
      if (!TstBit()) m_one = m_val.Size() > 0 ? m_val[0] : T();
      m_val.Clear();
      SetBit();
    } else if (!TstBit()) {
      grow(old, size);
    } else {
      // Going from one element to several moves the value into the array: 2.5 resized to 4 becomes
      // 2.5, 0, 0, 0. Clearing the bit afterwards makes Elems and AtData look at m_val.
      T one = m_one;
      m_val.Clear();
      grow(0, size);
      m_val[0] = one;
      ClrBit();
    }
    return old;
  }
}

// The member bodies are in this source file, so each element type in use must be instantiated
// here. Only double and brVector keep a single element inline.
template class brAtArrayBase<char, false>;
template class brAtArrayBase<int, false>;
template class brAtArrayBase<double, true>;
template class brAtArrayBase<brVector, true>;
template class brAtArrayBase<brMatrix, false>;

// ---- transform-following values ------------------------------------------------------

namespace {
// Applies f to a filled copy and leaves the source untouched. An empty value gives null, the same
// answer the base class gives for values that do not follow transforms.
template <class A, class F> brAtData *TransformCopy(A const *a, F f) {
  if (a->AtSize() <= 0) return nullptr;
  brAtData *r = a->Instance();
  if (!r) return nullptr;
  r->SetData(a->AtData(), a->AtSize());
  // AtData is read-only, but r was created in this call and has no other user, so writing through
  // it disturbs nobody.
  auto *e = const_cast<void *>(r->AtData());
  f(e, r->AtSize());
  return r;
}
}  // namespace

brAtData *brAtTrsPoint::Transform(brMatrix const &m) const {
  return TransformCopy(this, [&m](void *d, int n) {
    for (int i = 0; i < n; i++) static_cast<brVector *>(d)[i].TransPnt(m);
  });
}
void brAtTrsPoint::OnSetAttr(brElem *e) { MarkElem(this, e); }
void brAtTrsPoint::OnDelAttr(brElem *e) { MarkElem(this, e); }

brAtData *brAtTrsVector::Transform(brMatrix const &m) const {
  return TransformCopy(this, [&m](void *d, int n) {
    for (int i = 0; i < n; i++) static_cast<brVector *>(d)[i].TransVec(m);
  });
}
void brAtTrsVector::OnSetAttr(brElem *e) { MarkElem(this, e); }
void brAtTrsVector::OnDelAttr(brElem *e) { MarkElem(this, e); }

brAtData *brAtTrsMatrix::Transform(brMatrix const &m) const {
  return TransformCopy(this, [&m](void *d, int n) {
    for (int i = 0; i < n; i++) static_cast<brMatrix *>(d)[i] *= m;
  });
}
void brAtTrsMatrix::OnSetAttr(brElem *e) { MarkElem(this, e); }
void brAtTrsMatrix::OnDelAttr(brElem *e) { MarkElem(this, e); }

// ---- records and lists -----------------------------------------------------------------

int brAtListBase::EncSize(brBool) const {
  // Summed in 64 bits, because many elements together can pass the int range that buffer lengths
  // are limited to.
  long long s = 32;
  for (int i = 0; i < AtSize(); i++) s += EltSize(i);
  if (s > INT_MAX) throw brErrNoMemory(kSrc, kLineNoBuf);
  return static_cast<int>(s);
}

char *brAtListBase::Encode(brBool text, int *length) const {
  int room = EncSize(text);
  char *buf = NewBuf(room);
  brIO::Writer w{text, buf, room};
  int n = AtSize();
  bool ok = w.Int(n);
  for (int i = 0; ok && i < n; i++) {
    // Each element sees only the room that is left and returns the bytes it wrote; zero or less
    // means failure.
    int k = EltEncode(i, text, buf + w.pos, room - w.pos);
    if (k <= 0) ok = false;
    w.pos += k;
  }
  if (!ok) {
    std::free(buf);
    throw brErrNoMemory(kSrc, kLineNoBuf);
  }
  if (length) *length = w.pos;
  return buf;
}

brAtData *brAtListBase::Decode(brBool text, char const *buf, int length, int *used) const {
  if (used) *used = 0;
  if (!buf || length < 1) return nullptr;
  brIO::Reader rd{text, buf, length};
  int n = 0;
  if (!rd.Int(n) || rd.Left() < 1) return nullptr;
  auto *r = static_cast<brAtListBase *>(Instance());
  try {
    if (n >= 1) {
      // The size of an element is not known here, so only one byte for each can be required.
      CheckCount(rd, n, 1);
      // Creates the slots that EltDecode fills. Polylines and polygons accept only size 1, so a
      // larger count throws here and r is deleted below.
      r->ChgSize(n);
      for (int i = 0; i < n; i++) {
        int k = r->EltDecode(i, text, buf + rd.pos, rd.Left());
        // At least one byte must remain after every element, the last one included.
        if (k <= 0 || k >= rd.Left()) {
          delete r;
          return nullptr;
        }
        rd.pos += k;
      }
    }
  } catch (...) {
    delete r;
    throw;
  }
  if (used) *used = rd.pos;
  return r;
}

namespace {

// One counted array of a record: count, then the values when there are any.
template <class T> bool PutArr(brIO::Writer &w, brArray<T> const &a) {
  // An empty array is written as its count alone, with no line for values; GetArr stops after the
  // count in the same way.
  int n = a.Size();
  return w.LF() && w.Int(n) && (n < 1 || (w.LF() && w.Put(CodeOf<T>(), n, a.Data())));
}

template <class T> bool GetArr(brIO::Reader &r, brArray<T> &a) {
  int n = 0;
  if (!r.Int(n) || r.Left() < 1) return false;
  if (n < 1) {
    a.Clear();
    return true;
  }
  CheckCount(r, n, MinBytes<T>(r.text));
  // Read into a local array, so a failed read leaves the caller's array as it was.
  brArray<T> v(n);
  if (!r.Get(CodeOf<T>(), n, v.Data()) || r.Left() < 1) return false;
  a = v;
  return true;
}

}  // namespace

brAtData *brAtPolyln::Copy() const {
  auto *r = new brAtPolyln(AtName());
  r->m_val = m_val.Copy();
  return r;
}

// The value is exactly one polyline: null or a count below 1 resets it to an empty one, and a
// count above 1 is refused.
void brAtPolyln::SetData(void const *elems, int count) {
  if (RefCnt() > 1) throw brErrInvAttr(kSrc, kLineSetShared);
  if (!elems || count <= 0) {
    m_val = brPolyln();
    return;
  }
  if (count != 1) throw brErrNoSupport(kSrc, kLineRecord);
  m_val = static_cast<brPolyln const *>(elems)->Copy();
}

brAtData *brAtPolyln::ChgData(void const *elems, int count, int pos) {
  if (!elems || count < 1) return nullptr;
  if (count != 1 || pos != 0) throw brErrNoSupport(kSrc, kLineRecord);
  // The copy keeps the old polyline for the caller and must be made before m_val is replaced.
  brAtData *r = Copy();
  m_val = static_cast<brPolyln const *>(elems)->Copy();
  return r;
}

int brAtPolyln::ChgSize(int size) {
  if (size != 1) throw brErrNoSupport(kSrc, kLineRecord);
  return 1;
}

int brAtPolyln::EltSize(int) const {
  // Allows 16 bytes for an index and 96 for a point; the 3 covers the leading zero and the two
  // counts. Four points and five indices give 16 * (5 + 24 + 3) = 512.
  return 16 * (m_val.Idx().Size() + 6 * m_val.Pnt().Size() + 3);
}

int brAtPolyln::EltEncode(int, brBool text, char *buf, int room) const {
  brIO::Writer w{text, buf, room};
  // The leading 0 stands where a polygon writes its flag. EltDecode reads it and ignores its
  // value.
  if (!(w.LF() && w.Int(0) && PutArr(w, m_val.Pnt()) && PutArr(w, m_val.Idx()))) return 0;
  return w.pos;
}

int brAtPolyln::EltDecode(int, brBool text, char const *buf, int length) {
  brIO::Reader r{text, buf, length};
  int zero = 0;
  brArray<brVector> p;
  brArray<int> x;
  if (!r.Int(zero) || r.Left() < 1 || !GetArr(r, p) || !GetArr(r, x)) return 0;
  // Assigned only after both arrays were read, so broken input does not leave half a polyline.
  m_val = brPolyln(p, x);
  return r.pos;
}

brAtData *brAtPolygon::Copy() const {
  auto *r = new brAtPolygon(AtName());
  r->m_val = m_val.Copy();
  return r;
}

void brAtPolygon::SetData(void const *elems, int count) {
  if (RefCnt() > 1) throw brErrInvAttr(kSrc, kLineSetShared);
  if (!elems || count <= 0) {
    m_val = brPolygon();
    return;
  }
  if (count != 1) throw brErrNoSupport(kSrc, kLineRecord);
  m_val = static_cast<brPolygon const *>(elems)->Copy();
}

brAtData *brAtPolygon::ChgData(void const *elems, int count, int pos) {
  if (!elems || count < 1) return nullptr;
  if (count != 1 || pos != 0) throw brErrNoSupport(kSrc, kLineRecord);
  brAtData *r = Copy();
  m_val = static_cast<brPolygon const *>(elems)->Copy();
  return r;
}

int brAtPolygon::ChgSize(int size) {
  if (size != 1) throw brErrNoSupport(kSrc, kLineRecord);
  return 1;
}

int brAtPolygon::EltSize(int) const {
  brPolygon const &p = m_val;
  // The 9 covers the flag and the eight array counts.
  return 16 * (6 * (p.PntSize() + p.NormSize() + p.CrdSize() + p.ColSize()) + p.IdxSize() +
               p.NormIdxSize() + p.CrdIdxSize() + p.ColIdxSize() + 9);
}

int brAtPolygon::EltEncode(int, brBool text, char *buf, int room) const {
  brPolygon &p = const_cast<brPolygon &>(m_val);
  brIO::Writer w{text, buf, room};
  // The order of the arrays is the format: EltDecode must read them in exactly this sequence, as
  // only their counts are stored and no names.
  bool ok = w.LF() && w.Int(p.GetFlag_()) && PutArr(w, p.GetPnt_()) && PutArr(w, p.GetIdx_()) &&
            PutArr(w, p.GetNorm_()) && PutArr(w, p.GetCrd_()) && PutArr(w, p.GetCol_()) &&
            PutArr(w, p.GetNormIdx_()) && PutArr(w, p.GetCrdIdx_()) && PutArr(w, p.GetColIdx_());
  return ok ? w.pos : 0;
}

int brAtPolygon::EltDecode(int, brBool text, char const *buf, int length) {
  brIO::Reader r{text, buf, length};
  int flag = 0;
  brPolygon p;
  if (!r.Int(flag) || r.Left() < 1) return 0;
  if (!(GetArr(r, p.GetPnt_()) && GetArr(r, p.GetIdx_()) && GetArr(r, p.GetNorm_()) &&
        GetArr(r, p.GetCrd_()) && GetArr(r, p.GetCol_()) && GetArr(r, p.GetNormIdx_()) &&
        GetArr(r, p.GetCrdIdx_()) && GetArr(r, p.GetColIdx_())))
    return 0;
  p.GetFlag_() = flag;
  m_val = p;
  return r.pos;
}

template <class T> brBool brAtArrayList<T>::IsSame(brAtData const *other) const {
  if (!SameKey(other)) return 0;
  auto const *o = static_cast<brAtArrayList const *>(other);
  for (int i = 0; i < m_val.Size(); i++) {
    brArray<T> const &a = m_val[i], &b = o->m_val[i];
    // SameKey compared only the number of arrays, so each pair still needs its lengths checked
    // before its bytes.
    if (a.Size() != b.Size()) return 0;
    if (a.Size() > 0 && !SameBytes(a.Data(), b.Data(), sizeof(T) * a.Size())) return 0;
  }
  return 1;
}

template <class T> brAtData *brAtArrayList<T>::Copy() const {
  auto *r = static_cast<brAtArrayList *>(Instance());
  r->m_val = brArray<brArray<T>>(m_val.Size());
  for (int i = 0; i < m_val.Size(); i++) r->m_val[i] = m_val[i].Copy();
  return r;
}

template <class T> void brAtArrayList<T>::SetData(void const *elems, int count) {
  if (RefCnt() > 1) throw brErrInvAttr(kSrc, kLineSetShared);
  if (!elems || count <= 0) {
    m_val.Clear();
    return;
  }
  brArray<T> const *src = static_cast<brArray<T> const *>(elems);
  // The new list is completed before m_val is replaced, so a failed allocation leaves the old one
  // intact.
  brArray<brArray<T>> v(count);
  for (int i = 0; i < count; i++) v[i] = src[i].Copy();
  m_val = v;
}

template <class T> brAtData *brAtArrayList<T>::ChgData(void const *elems, int count, int pos) {
  if (!elems || count < 1) return nullptr;
  if (pos < 0 || pos > AtSize() - count) throw brErrInvFormat(kSrc, kLineRange);
  brAtData *r = Instance();
  r->SetData(m_val.Data() + pos, count);
  brArray<T> const *src = static_cast<brArray<T> const *>(elems);
  for (int i = 0; i < count; i++) m_val[pos + i] = src[i].Copy();
  return r;
}

template <class T> int brAtArrayList<T>::ChgSize(int size) {
  int old = m_val.Resize(size);
  // Entries beyond the old size are emptied explicitly, and a negative old size counts as none.
  for (int i = old < 0 ? 0 : old; i < size; i++) m_val[i] = brArray<T>();
  return old;
}

template <class T> int brAtArrayList<T>::EltSize(int i) const {
  // The bounds mirror EncBound for a single inner array: three ints get 16 * 4 = 64 bytes, three
  // doubles 32 * 3 + 16 = 112.
  int m = m_val[i].Size();
  if constexpr (std::is_same_v<T, char>) return 2 * (m / 72 + 2 * ((m - 1) / 3) + 10);
  else if constexpr (std::is_same_v<T, int>) return 16 * (m + 1);
  else return 32 * m + 16;
}

template <class T> int brAtArrayList<T>::EltEncode(int i, brBool text, char *buf, int room) const {
  brIO::Writer w{text, buf, room};
  brArray<T> const &a = m_val[i];
  bool ok;
  // Characters go through PutChars, so each text in the list chooses between plain and escaped on
  // its own.
  if constexpr (std::is_same_v<T, char>)
    ok = w.LF() && PutChars(w, a.Data(), a.Size());
  else
    ok = w.LF() && w.Int(a.Size()) && w.LF() && w.Put(CodeOf<T>(), a.Size(), a.Data());
  return ok ? w.pos : 0;
}

template <class T> int brAtArrayList<T>::EltDecode(int i, brBool text, char const *buf, int length) {
  brIO::Reader r{text, buf, length};
  int n = 0, code = CodeOf<T>();
  if constexpr (std::is_same_v<T, char>) {
    n = GetCharCount(r, code);
    if (n < 0) return 0;
  } else {
    if (!r.Int(n)) return 0;
  }
  if (r.Left() < 1) return 0;
  // For numbers this also takes a negative count as empty; for characters the sign was already
  // removed.
  if (n < 1) {
    m_val[i].Clear();
    return r.pos;
  }
  CheckCount(r, n, MinBytes<T>(text));
  brArray<T> v(n);
  // The byte demanded after the values matches the check in brAtListBase::Decode, which refuses an
  // element that uses up all the input.
  if (!r.Get(code, n, v.Data()) || r.Left() < 1) return 0;
  m_val[i] = v;
  return r.pos;
}

template class brAtArrayList<char>;
template class brAtArrayList<int>;
template class brAtArrayList<double>;

// Creates an empty value from its stored class code. An unlisted code, such as 5, gives null,
// which the caller must test; an unusable name makes the brAtData constructor throw instead.
brAtData *brAtNewByClass(brAtClass code, char const *name) {
  switch (code) {
  case 0: return new brAtChar(name);
  case 1: return new brAtInt(name);
  case 2: return new brAtDouble(name);
  case 3: return new brAtVector(name);
  case 4: return new brAtMatrix(name);
  case 8: return new brAtTrsPoint(name);
  case 9: return new brAtTrsVector(name);
  case 10: return new brAtTrsMatrix(name);
  case 11: return new brAtPolyln(name);
  case 12: return new brAtPolygon(name);
  case 16: return new brAtCharArray(name);
  case 17: return new brAtIntArray(name);
  case 18: return new brAtDoubleArray(name);
  case -2: return new brAtString(name);
  default: return nullptr;
  }
}
