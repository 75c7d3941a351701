// Attribute readers and the handler base: reader table, attribute dispatch, stack look-up and
// the value operations (vector runs, base64, angle snapping, transforms).
#include <xercesc/dom/DOM.hpp>
#include <xercesc/sax/AttributeList.hpp>
#include <xercesc/util/TransService.hpp>

#include <cmath>
#include <cstring>
#include <vector>

#include "brError.h"
#include "brSaxReadCtx.h"
#include "brSaxElem.h"
#include "brWorld.h"

using xercesc::AttributeList;

namespace {

constexpr char kSrcAttr[] = "brSaxAttr";
constexpr char kSrcElem[] = "brSaxElemBase";
constexpr double kPi = 3.14159265358979323846;

// Cuts the name at room - 1 units, so the closing zero has a place. The cast keeps bytes above 127
// from turning into negative values.
void Widen(brXCh *out, char const *in, int room) {
  int i = 0;
  for (; in[i] && i < room - 1; i++) out[i] = static_cast<unsigned char>(in[i]);
  out[i] = 0;
}

// The value as UTF-8 text on the heap (delete[]); brErrNoMemory when it cannot be made.
char *ToUtf8(brXCh const *v) {
  try {
    xercesc::TranscodeToStr t(reinterpret_cast<XMLCh const *>(v), "UTF-8");
    XMLSize_t n = t.length();
    // The transcoder's text dies with it at the end of the block, so the caller gets its own copy.
    char *out = new char[n + 1];
    std::memcpy(out, t.str(), n);
    out[n] = 0;
    return out;
  } catch (...) {
    throw brErrNoMemory(kSrcAttr, 90);
  }
}

}  // namespace

// ---- readers --------------------------------------------------------------------------------

brSaxAttr::brSaxAttr(char const *name) { Widen(m_name, name, 64); }

void brSaxAttrString::Reset() {
  delete[] *m_dst;
  *m_dst = nullptr;
}

bool brSaxAttrString::Parse(brSaxReadCtx *, brXCh const *value) {
  // Converted before the old text is freed: if this throws, the member still holds its earlier
  // value.
  char *s = ToUtf8(value);
  delete[] *m_dst;
  *m_dst = s;
  return true;
}

bool brSaxAttrInt::Parse(brSaxReadCtx *, brXCh const *value) {
  // Scanned into a local, so a text that is not a number leaves the target as it was.
  int v = 0;
  if (!brFileXVL3Impl::ScanInt(value, &v)) return false;
  *m_dst = v;
  return true;
}

bool brSaxAttrReal::Parse(brSaxReadCtx *, brXCh const *value) {
  double v = 0.0;
  if (!brFileXVL3Impl::ScanReal(value, &v)) return false;
  *m_dst = v;
  return true;
}

bool brSaxAttrVector::Parse(brSaxReadCtx *, brXCh const *value) {
  return brFileXVL3Impl::ScanVector(value, m_dst, m_k) != 0;
}

// The flag records that the attribute occurred; it is set even when its value does not scan.
bool brSaxAttrVectorFlag::Parse(brSaxReadCtx *, brXCh const *value) {
  *m_flag = 1;
  return brFileXVL3Impl::ScanVector(value, m_dst, 3) != 0;
}

bool brSaxAttrRotation::Parse(brSaxReadCtx *, brXCh const *value) {
  return brFileXVL3Impl::ScanAxisAngle(value, m_axis, m_angle) != 0;
}

bool brSaxAttrEnum::Parse(brSaxReadCtx *, brXCh const *value) {
  // The name list ends with a null. The result is the index of the match, or the entry of m_values
  // at that index; an unknown name leaves the target unchanged.
  for (int i = 0; m_names[i]; i++)
    if (brFileXVL3Impl::CompareName(value, m_names[i]) == 0) {
      *m_dst = m_values ? m_values[i] : i;
      return true;
    }
  return false;
}

void brSaxAttrIntArray::Reset() {
  *m_data = nullptr;
  *m_count = 0;
  if (m_initial >= 0) m_own.Resize(m_initial);
}

bool brSaxAttrIntArray::Parse(brSaxReadCtx *, brXCh const *value) {
  std::vector<int> v;
  int x = 0, used = 0, n;
  // The scanner returns the number of units it consumed, and 0 ends the list at the first text
  // that is no number.
  while ((n = brFileXVL3Impl::ScanInt(value + used, &x)) != 0) {
    v.push_back(x);
    used += n;
  }
  if (v.empty()) return false;
  // The buffer grows but does not shrink here, so its size can exceed the list just read: *m_count
  // is the valid length. *m_data points into this buffer, and another Parse overwrites it.
  if (m_own.Size() < static_cast<int>(v.size())) m_own.Resize(static_cast<int>(v.size()));
  std::memcpy(m_own.Data(), v.data(), v.size() * sizeof(int));
  *m_data = m_own.Data();
  *m_count = static_cast<int>(v.size());
  return true;
}

namespace {

template <class T, class Scan>
bool ParseList(brArray<T> *target, int s, brXCh const *value, Scan scan) {
  std::vector<T> v;
  T x{};
  int used = 0, n;
  while ((n = scan(value + used, &x)) != 0) {
    v.push_back(x);
    used += n;
  }
  if (v.empty()) return false;
  int cnt = target->Size();
  // A negative position counts from the end. In a list of 2, -1 gives 2 (append), -2 gives 1, and
  // a plain 1 also lands between the two entries. Results outside the list are moved to its nearer
  // end. Values are inserted, not replaced, so parsing twice without a reset in between adds up.
  int pos = s < 0 ? cnt + s + 1 : s;
  if (pos < 0) pos = 0;
  if (pos > cnt) pos = cnt;
  target->Insert(v.data(), static_cast<int>(v.size()), pos);
  return true;
}

}  // namespace

bool brSaxAttrIntList::Parse(brSaxReadCtx *, brXCh const *value) {
  return ParseList(m_target, m_s, value, brFileXVL3Impl::ScanInt);
}

bool brSaxAttrRealList::Parse(brSaxReadCtx *, brXCh const *value) {
  return ParseList(m_target, m_s, value, brFileXVL3Impl::ScanReal);
}

brPtr<brAtData> brSaxAttrAtBase::NewAttr() const {
  if (!brCurWorld) return nullptr;
  // The key must already be registered with the world, as the new attribute is an instance of that
  // prototype. Otherwise the result is null and the reader reports failure.
  brPtr<brAtData> proto = brCurWorld->FindAttr(m_key);
  if (!proto) return nullptr;
  // The value goes in while the new attribute has no other holder.
  brPtr<brAtData> a = proto->Instance();
  *m_dst = nullptr;
  return a;
}

bool brSaxAttrAtString::Parse(brSaxReadCtx *, brXCh const *value) {
  brPtr<brAtData> a = NewAttr();
  if (!a) return false;
  char *s = ToUtf8(value);
  // SetData may throw, and the converted text has no other owner, so it is freed on both paths.
  try {
    a->SetData(s, static_cast<int>(std::strlen(s)) + 1);
  } catch (...) {
    delete[] s;
    throw;
  }
  delete[] s;
  *m_dst = a;
  return true;
}

bool brSaxAttrAtReal::Parse(brSaxReadCtx *, brXCh const *value) {
  brPtr<brAtData> a = NewAttr();
  if (!a) return false;
  double d = 0.0;
  // On a failed scan the target stays null, since NewAttr has already cleared it.
  if (!brFileXVL3Impl::ScanReal(value, &d)) return false;
  a->SetData(&d, 1);
  *m_dst = a;
  return true;
}

bool brSaxAttrAtVector::Parse(brSaxReadCtx *, brXCh const *value) {
  brPtr<brAtData> a = NewAttr();
  if (!a) return false;
  brVector v;
  if (!brFileXVL3Impl::ScanVector(value, &v, 3)) return false;
  a->SetData(&v, 1);
  *m_dst = a;
  return true;
}

// ---- handler base -------------------------------------------------------------------------

brSaxElemBase::brSaxElemBase(char const *name, brSaxReadCtx *ctx) : m_ctx(ctx) {
  for (char const *p = name; *p; p++) m_name.push_back(static_cast<unsigned char>(*p));
  // A null slot marks the end of a probe sequence, so the table must be empty before the first
  // AddAttr.
  for (auto &c : m_table) c = nullptr;
}

brSaxElemBase::~brSaxElemBase() {
  // m_readers owns the readers; m_table holds the same pointers for look-up and must not free
  // them.
  for (int i = 0; i < m_readers.Size(); i++) delete m_readers[i];
}

int brSaxElemBase::HashName(brXCh const *name, int m) {
  int h = 0;
  // Computes (h * 65536 + unit) mod m, in long long so that the shift cannot overflow. For "id"
  // and m = 61, 'i' (105) gives 44, then 44 * 65536 + 100 gives 31.
  for (; *name; name++) h = static_cast<int>(((static_cast<long long>(h) << 16) + *name) % m);
  return h;
}

// Takes ownership of the reader, also when it throws. A collision moves on to the next slot,
// wrapping from 60 to 0, and FindAttr must probe in the same way.
void brSaxElemBase::AddAttr(brSaxAttr *reader) {
  int h = HashName(reader->Name(), 61);
  for (int probe = 0; probe < 61; probe++, h = (h + 1) % 61) {
    brSaxAttr *o = m_table[h];
    if (!o) {
      try {
        // Entered in the owning list before the table: if this throws, the table holds no pointer
        // to the deleted reader.
        m_readers.Insert(reader, -1);
      } catch (...) {
        delete reader;  // not yet the handler's: nothing else would free it
        throw;
      }
      m_table[h] = reader;
      return;
    }
    // A second reader for a name replaces the first, so a derived handler can override one. The
    // owning list must be updated before the old reader is deleted, or the destructor would free
    // it again.
    if (brFileXVL3Impl::CompareWide(o->Name(), reader->Name()) == 0) {
      for (int i = 0; i < m_readers.Size(); i++)
        if (m_readers[i] == o) m_readers[i] = reader;
      m_table[h] = reader;
      delete o;
      return;
    }
  }
  delete reader;
  throw brErrOverflow(kSrcElem, 120);
}

brSaxAttr *brSaxElemBase::FindAttr(brXCh const *name) const {
  int h = HashName(name, 61);
  for (int probe = 0; probe < 61; probe++, h = (h + 1) % 61) {
    brSaxAttr *o = m_table[h];
    // An empty slot proves the name absent, because slots are replaced but not emptied. If all 61
    // are filled, an unknown name ends in brErrOverflow below, so a handler should register at
    // most 60 names.
    if (!o) return nullptr;
    if (brFileXVL3Impl::CompareWide(o->Name(), name) == 0) return o;
  }
  throw brErrOverflow(kSrcElem, 140);
}

int brSaxElemBase::ReadAttrs(AttributeList &at) {
  XMLSize_t n = at.getLength();
  for (XMLSize_t i = 0; i < n; i++) {
    // Names without a reader are skipped and parse failures are not reported. The returned count
    // is that of all attributes present, known or not.
    brSaxAttr *r = FindAttr(reinterpret_cast<brXCh const *>(at.getName(i)));
    if (r) r->Parse(m_ctx, reinterpret_cast<brXCh const *>(at.getValue(i)));
  }
  return static_cast<int>(n);
}

void brSaxElemBase::ResetAttrs() {
  for (int i = 0; i < m_readers.Size(); i++) m_readers[i]->Reset();
}

void brSaxElemBase::ReleaseAttrs() {
  // Runs in the reverse order of registration.
  for (int i = m_readers.Size() - 1; i >= 0; i--) m_readers[i]->Release();
}

// Type 0 asks for the bottom entry, the root of the stack. Other types are searched from the top,
// so the innermost element of a type wins.
brSaxElemBase *brSaxElemBase::FindOnStack(int type, brSaxStack const &st) {
  int n = st.Size();
  if (n == 0) return nullptr;
  if (type == 0) return st[0];
  for (int i = n - 1; i >= 0; i--)
    if (st[i]->ElemType() == type) return st[i];
  return nullptr;
}

int brSaxElemBase::ReadVectors(brXCh const *text, brArray<brVector> &target, int k, int m) const {
  // m is the expected count. With m = 3, a text of 5 vectors fills three places and appends two,
  // returning 5. A text of 2 returns 2 while the target keeps size 3, so callers must go by the
  // result and not by the size.
  target.Resize(m);
  int used = 0, read = 0, n;
  brVector v;
  for (; read < m && text && (n = brFileXVL3Impl::ScanVector(text + used, &v, k)) != 0; read++) {
    used += n;
    target[read] = v;
  }
  if (read < m || !text) return read;
  return read + AppendVectors(text + used, target, k, &n);
}

int brSaxElemBase::AppendVectors(brXCh const *text, brArray<brVector> &target, int k, int *used) {
  // Gathered in small batches: the target grows once per batch, not once per vector.
  constexpr int kBatch = 256;
  brVector batch[kBatch];
  int got = 0, total = 0, n;
  *used = 0;
  for (;;) {
    n = brFileXVL3Impl::ScanVector(text + *used, &batch[got], k);
    if (n != 0) {
      *used += n;
      got++;
    }
    // Flushes a full batch, or the rest once the scan ends: 600 vectors go in as 256, 256 and 88.
    // Emptying a full batch here also keeps batch[got] in range for the next scan.
    if (got == kBatch || (n == 0 && got > 0)) {
      target.Insert(batch, got, -1);
      total += got;
      got = 0;
    }
    if (n == 0) return total;
  }
}

// Returns how many units are used up; the caller must put the rest in front of the next part. For
// k = 3 and "1 2 3 4 5 6", the cut falls after the 5, the first vector is stored, and "4 5 6"
// remains to be read again.
int brSaxElemBase::AppendVectorsPart(brXCh *text, int n, brArray<brVector> &target, int k, bool *stop) {
  // Only the text up to its last blank is read: every number before it ends where it would end
  // in the whole run.
  int cut = n;
  while (cut > 0 && !brFileXVL3Impl::IsBlank(text[cut - 1])) cut--;
  // Without a blank the only number may go on in the next part, so nothing is consumed.
  if (cut == 0) return 0;
  brXCh kept = text[cut];
  // If the part ends in a blank, cut equals n and this writes to text[n]: the buffer needs a
  // writable unit past the part. The old unit is put back before returning.
  text[cut] = 0;
  int used = 0;
  AppendVectors(text, target, k, &used);
  // The vector that did not scan: cut by the part's end when every number of it scans and
  // blanks alone follow them; anything else stops the run's vectors here.
  int j = used, u;
  double d;
  while ((u = brFileXVL3Impl::ScanReal(text + j, &d)) != 0) j += u;
  while (j < cut && brFileXVL3Impl::IsBlank(text[j])) j++;
  text[cut] = kept;
  if (j == cut) return used;
  *stop = true;
  return n;
}

// Returns the number of decoded bytes, which is also the new size of the block. Null or empty text
// returns 0 and leaves the block as it was.
int brSaxElemBase::ReadBinary(brXCh const *text, int n, brArray<char> &bytes) const {
  if (!text || n <= 0) return 0;
  bytes.Resize(n);
  int cap = n;
  // Text that is not base64 throughout gives an empty block, never the bytes before the fault.
  if (m_ctx->DecodeBase64(text, reinterpret_cast<unsigned char *>(bytes.Data()), &cap) == 0) cap = 0;
  bytes.Resize(cap);
  return cap;
}

// Angles in files are often rounded to a few decimals, which would tilt a quarter turn slightly.
// Values between the exact multiple and its rounded form become exact: 1.5708 gives pi/2, while
// 1.5709 is left alone. For pi the range lies below the exact value, because 3.14159 is rounded
// down. Negative angles are not snapped.
double brSaxElemBase::SnapAngle(double a) const {
  if (m_ctx->PrecisionFlag()) return a;
  double z = brCurEps ? brCurEps->ZeroTol() : 1e-14;
  if (a >= kPi / 2 && a <= 1.5708 + z) return kPi / 2;
  if (a >= 3.14159 - z && a <= kPi) return kPi;
  if (a >= 3 * kPi / 2 && a <= 4.71239 + z) return 3 * kPi / 2;
  if (a >= 2 * kPi && a <= 6.28319 + z) return 2 * kPi;
  return a;
}

namespace {

struct NameIs {
  brXCh const *n;
  bool operator()(char const *s) const { return brFileXVL3Impl::CompareName(n, s) == 0; }
};

brVector UnitAxis(brVector a) {
  double tol = brCurEps ? brCurEps->DistTol() : 1e-6;
  double l2 = a * a;
  // An axis no longer than the tolerance has no usable direction. The zero vector returned for it
  // tells ScaleRotateMove to leave out the rotation.
  if (l2 <= tol * tol) return brVector(0, 0, 0);
  return a / std::sqrt(l2);
}

// Items of a list value, each ended by ";" (the last may end the text instead).
std::vector<brVector> ReadItems(brXCh const *v, int k, std::vector<double> *angles) {
  std::vector<brVector> out;
  int i = 0;
  while (v[i]) {
    brVector x;
    double a = 0.0;
    int n = angles ? brFileXVL3Impl::ScanAxisAngle(v + i, &x, &a)
                   : brFileXVL3Impl::ScanVector(v + i, &x, k);
    // The list ends at the first item that does not scan; the items before it are kept.
    if (n == 0) break;
    out.push_back(x);
    // Pushed together with the axis, so both lists share their indices.
    if (angles) angles->push_back(a);
    i += n;
    while (v[i] && v[i] != ';') i++;
    if (v[i] == ';') i++;
  }
  return out;
}

}  // namespace

// Registered attributes go to their readers, every other one to f (name, value).
template <class F> void brSaxElemBase::ReadOtherAttrs(AttributeList &at, F f) {
  XMLSize_t n = at.getLength();
  for (XMLSize_t i = 0; i < n; i++) {
    brXCh const *name = reinterpret_cast<brXCh const *>(at.getName(i));
    brXCh const *val = reinterpret_cast<brXCh const *>(at.getValue(i));
    // A name registered by the handler does not reach f: a handler that has its own "scale" reader
    // hides that attribute from the transform readers.
    if (brSaxAttr *r = FindAttr(name))
      r->Parse(m_ctx, val);
    else
      f(name, val);
  }
}

// A point is scaled, then rotated (a zero axis rotates nothing), then moved.
brMatrix brSaxElemBase::ScaleRotateMove(brVector const &sc, brVector const &axis, double angle,
                                        brVector const &tr) const {
  brMatrix m;
  m.Scale(sc.X(), sc.Y(), sc.Z());
  brVector u = UnitAxis(axis);
  if (!(u * u == 0.0)) m.Rotate(u, SnapAngle(angle));
  m.Move(tr);
  return m;
}

// The transform can be written in three forms: translation, rotation and scale; origin and axes;
// or a matrix. Without any of them the result is a default matrix that carries just the projection
// type.
void brSaxElemBase::ReadTransform(AttributeList &at, brMatrix &result, int withProjection) {
  int mode = -1, prj = 0;
  brVector tr(0, 0, 0), axis(0, 0, 1), sc(1, 1, 1);
  double angle = 0.0;
  brVector org(0, 0, 0), ax(1, 0, 0), ay(0, 1, 0), az(0, 0, 1);
  ReadOtherAttrs(at, [&](brXCh const *name, brXCh const *val) {
    NameIs is{name};
    // Does not choose a form, so it can stand beside any of them. A sphere gives 2, a cylinder 3,
    // any other value 1, and an absent attribute leaves 0.
    if (withProjection && is("prjType")) {
      prj = brFileXVL3Impl::CompareName(val, "sphere") == 0     ? 2
            : brFileXVL3Impl::CompareName(val, "cylinder") == 0 ? 3
                                                                : 1;
      return;
    }
    int m = is("translation") || is("rotation") || is("scale")                   ? 0
            : is("origin") || is("x-axis") || is("y-axis") || is("z-axis") ? 1
            : is("matrix")                                                  ? 2
                                                                            : -1;
    if (m < 0) return;
    // The first attribute recognised fixes the form, and those of other forms are ignored: with
    // "origin" ahead of "scale", the scale has no effect.
    if (mode < 0) mode = m;
    if (m != mode) return;
    if (is("translation"))
      brFileXVL3Impl::ScanVector(val, &tr, 3);
    else if (is("rotation"))
      brFileXVL3Impl::ScanAxisAngle(val, &axis, &angle);
    else if (is("scale"))
      brFileXVL3Impl::ScanVector(val, &sc, 3);
    else if (is("origin"))
      brFileXVL3Impl::ScanVector(val, &org, 3);
    else if (is("x-axis"))
      brFileXVL3Impl::ScanVector(val, &ax, 3);
    else if (is("y-axis"))
      brFileXVL3Impl::ScanVector(val, &ay, 3);
    else if (is("z-axis"))
      brFileXVL3Impl::ScanVector(val, &az, 3);
    else {
      // Four groups of four reals: x-axis, y-axis, z-axis, origin; the fourth of each unused.
      double d[16];
      int used = 0, k = 0;
      for (; k < 16; k++) {
        int u = brFileXVL3Impl::ScanReal(val + used, &d[k]);
        if (!u) break;
        used += u;
        while (val[used] == ';') used++;
      }
      // All or nothing: with fewer than 16 numbers, axes and origin keep their defaults.
      if (k == 16) {
        ax = brVector(d[0], d[1], d[2]);
        ay = brVector(d[4], d[5], d[6]);
        az = brVector(d[8], d[9], d[10]);
        org = brVector(d[12], d[13], d[14]);
      }
    }
  });
  brMatrix m;
  if (mode == 0) {
    m = ScaleRotateMove(sc, axis, angle, tr);
  } else if (mode == 1 || mode == 2) {
    m = brMatrix(org, ax, ay, az, 0.001, 0.0001, 0);
  }
  // Set after the matrix is built, because the assignments above replace it as a whole.
  m.Prj_() = prj;
  result = m;
}

void brSaxElemBase::ReadTransforms(AttributeList &at, brArray<brMatrix> &result) {
  int mode = -1;
  std::vector<brVector> tr, sc, axes, org, xa, ya, za;
  std::vector<double> ang;
  ReadOtherAttrs(at, [&](brXCh const *name, brXCh const *val) {
    NameIs is{name};
    int m = is("translations") || is("rotations") || is("scales")                ? 0
            : is("origins") || is("x-axes") || is("y-axes") || is("z-axes") ? 1
                                                                              : -1;
    if (m < 0) return;
    if (mode < 0) mode = m;
    if (m != mode) return;
    if (is("translations")) tr = ReadItems(val, 3, nullptr);
    else if (is("rotations")) axes = ReadItems(val, 3, (ang.clear(), &ang));
    else if (is("scales")) sc = ReadItems(val, 3, nullptr);
    else if (is("origins")) org = ReadItems(val, 3, nullptr);
    else if (is("x-axes")) xa = ReadItems(val, 3, nullptr);
    else if (is("y-axes")) ya = ReadItems(val, 3, nullptr);
    else za = ReadItems(val, 3, nullptr);
  });
  // Translations or origins alone decide how many matrices there are: three translations with one
  // scale give three matrices, the last two unscaled, and scales without translations give none.
  size_t cnt = mode == 0 ? tr.size() : mode == 1 ? org.size() : 0;
  result.Resize(static_cast<int>(cnt));
  // A shorter list gives the single-transform defaults to the matrices it does not reach.
  auto at_ = [](std::vector<brVector> const &v, size_t i, brVector d) { return i < v.size() ? v[i] : d; };
  for (size_t i = 0; i < cnt; i++) {
    brMatrix m;
    if (mode == 0) {
      m = ScaleRotateMove(at_(sc, i, brVector(1, 1, 1)), at_(axes, i, brVector(0, 0, 1)),
                          i < ang.size() ? ang[i] : 0.0, tr[i]);
    } else {
      m = brMatrix(org[i], at_(xa, i, brVector(1, 0, 0)), at_(ya, i, brVector(0, 1, 0)),
                   at_(za, i, brVector(0, 0, 1)), 0.001, 0.0001, 0);
    }
    result[static_cast<int>(i)] = m;
  }
}

brSaxElemGeneric::brSaxElemGeneric(brXCh const *name, brSaxReadCtx *ctx)
    : brSaxElemBase("", ctx), m_tag(name) {}

void brSaxElemGeneric::Start(brSaxStack &st, AttributeList &at) {
  xercesc::DOMDocument *doc = Ctx()->DomDocument();
  if (!doc) return;
  xercesc::DOMElement *parent = nullptr;
  if (st.Size() > 0) {
    brSaxElemBase *top = st[st.Size() - 1];
    // Generic elements are mirrored into the DOM just below the root element or another generic
    // one. If the parent has no DOM node, this element gets none either, which cuts off the whole
    // subtree.
    if (top->ElemType() != SAX_XVL3 && top->ElemType() != SAX_GENERIC) return;
    parent = top->DomElem();
    if (!parent) return;
  }
  // The document owns the node, so the handler does not free it. With an empty stack it is created
  // but not attached here.
  m_elem = doc->createElement(reinterpret_cast<XMLCh const *>(m_tag.c_str()));
  for (XMLSize_t i = 0; i < at.getLength(); i++) m_elem->setAttribute(at.getName(i), at.getValue(i));
  if (parent) parent->appendChild(m_elem);
}

void brSaxElemGeneric::Chars(brSaxStack &, brXCh const *t, int n) {
  xercesc::DOMDocument *doc = Ctx()->DomDocument();
  if (!doc || !m_elem || n <= 0) return;
  // Lines lose the blanks and tabs they begin with; line feeds before the first kept unit go.
  std::u16string out;
  // Each call begins as if at a line start, so blanks at the start of a run of characters are
  // dropped. " \n\t ab\n  c" becomes "ab\nc"; blanks inside a line stay.
  bool lineStart = true;
  for (int i = 0; i < n; i++) {
    brXCh u = t[i];
    if (lineStart && (u == ' ' || u == '\t')) continue;
    if (u == '\n') {
      if (!out.empty()) out.push_back(u);
      lineStart = true;
      continue;
    }
    lineStart = false;
    out.push_back(u);
  }
  // Text made up of blanks, tabs and line feeds alone creates no node.
  if (out.empty()) return;
  m_elem->appendChild(doc->createTextNode(reinterpret_cast<XMLCh const *>(out.c_str())));
}
