// The operation-record family: the record pool, the name comparison, the common reading steps
// and the forms of every record shape (int fields, attribute values, geometry element copies,
// transformations).
#include "brOpData.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "../BrModel0/brCodecIO.h"
#include "brError.h"
#include "brGeomElem.h"
#include "brModel.h"
#include "brWorld.h"

namespace {

constexpr char kSrc[] = "brOpData";
constexpr int kLineNoBuf = 120;     // an encoder buffer
constexpr int kLineNoRec = 130;     // a record from the heap
constexpr int kLineShift = 140;     // a shifted number past the int range
constexpr int kLineNoAttr = 160;    // an attribute name that the world does not know

// 32 pools of 4 to 128 bytes, 128 slots per chunk.
brMemPool gPools[32] = {
#define BR_POOL brMemPool(128, 256)
    BR_POOL, BR_POOL, BR_POOL, BR_POOL, BR_POOL, BR_POOL, BR_POOL, BR_POOL,
    BR_POOL, BR_POOL, BR_POOL, BR_POOL, BR_POOL, BR_POOL, BR_POOL, BR_POOL,
    BR_POOL, BR_POOL, BR_POOL, BR_POOL, BR_POOL, BR_POOL, BR_POOL, BR_POOL,
    BR_POOL, BR_POOL, BR_POOL, BR_POOL, BR_POOL, BR_POOL, BR_POOL, BR_POOL,
#undef BR_POOL
};

// The buffer is zeroed and at least one byte long, even for a room of 0 or less. The caller owns
// it and must give it back with std::free.
char *NewBuf(int room) {
  char *b = static_cast<char *>(brCalloc(static_cast<std::size_t>(room > 0 ? room : 1), 1));
  if (!b) throw brErrNoMemory(kSrc, kLineNoBuf);
  return b;
}

// Raw bytes copied into a writer (values already in their own form).
bool PutBytes(brIO::Writer &w, char const *p, int n) {
  if (n < 1) return true;
  // One byte beyond the value must stay free. With room 10 and pos 4, a value of 5 bytes fits and
  // one of 6 is refused.
  if (w.room - w.pos < n + 1) return false;
  std::memcpy(w.buf + w.pos, p, static_cast<std::size_t>(n));
  w.pos += n;
  return true;
}

// Text form: one line break (LF or CR/LF) that a writer put in front of a part.
void SkipBreak(brIO::Reader &r) {
  // Binary input has no separators, so a byte equal to LF there belongs to the value and must not
  // be skipped.
  if (!r.text || r.Left() < 1) return;
  if (r.buf[r.pos] == '\r' && r.Left() > 1 && r.buf[r.pos + 1] == '\n')
    r.pos += 2;
  else if (r.buf[r.pos] == '\n')
    ++r.pos;
}

// A read that must leave at least one byte for what follows.
bool GetMid(brIO::Reader &r, int code, int n, void *v) { return r.Get(code, n, v) && r.Left() > 0; }

// Null without a world or a current model. ShiftId and WithModelTol take that as nothing to
// adjust, not as an error.
brModel *CurModel() { return brCurWorld ? brCurWorld->CurMdl() : nullptr; }

// An unknown name throws here, so a null prototype from DecAttrHead can only mean that the head
// itself was unreadable.
brPtr<brAtData> Proto(char const *name) {
  brPtr<brAtData> p = brCurWorld ? brCurWorld->FindAttr(name) : brPtr<brAtData>();
  if (!p) throw brErrFileInvAttr(kSrc, kLineNoAttr);
  return p;
}

// An attribute value in its own form behind a line break (text form): used bytes or 0.
int ReadValue(brIO::Reader &r, brAtData const &proto, brPtr<brAtData> &out) {
  // The position moves past the value and out is set only once the value has decoded and its
  // length lies within the input. A return of 0 leaves out as it was.
  SkipBreak(r);
  if (r.Left() < 1) return 0;
  int used = 0;
  brPtr<brAtData> v(proto.Decode(r.text, r.buf + r.pos, r.Left(), &used));
  if (!v || used < 1 || used > r.Left()) return 0;
  r.pos += used;
  out = v;
  return used;
}

// A name padded with blanks to fifteen characters.
void Pad15(char const *name, char *out) {
  // The output needs 16 bytes. A longer name is cut to 15 characters, which is why EncAttrHead
  // uses this form only for names shorter than 16.
  std::memset(out, ' ', 15);
  out[15] = '\0';
  std::size_t n = std::strlen(name);
  std::memcpy(out, name, n < 15 ? n : 15);
}

// Undoes the padding of Pad15. Blanks inside the name stay, but blanks that ended the original
// name are lost as well.
void TrimBlanks(char *s) {
  for (int i = static_cast<int>(std::strlen(s)) - 1; i >= 0 && s[i] == ' '; --i) s[i] = '\0';
}

// Maps the field letters of a record form to element kinds. A letter not listed gives EL_NONE,
// which ShiftId leaves alone, so fields that are not element numbers pass through unchanged.
brElType KindOf(char c) {
  switch (c) {
    case 'H': return EL_HALF;
    case 'V': return EL_VERTEX;
    case 'E': return EL_EDGE;
    case 'L': return EL_LOOP;
    case 'F': return EL_FACE;
    case 'S': case 'k': return EL_SHELL;
    case 'G': case 'g': return EL_GROUP;
    case 'Y': case 'y': return EL_LAYER;
    case 's': return EL_SURFACE;
    case 'c': return EL_CURVE;
    case 'p': return EL_POINT;
    case 'Q': return EL_SFSET;
    case 'C': return EL_CVSEQ;
    default: return EL_NONE;
  }
}

}  // namespace

// ---- pool ------------------------------------------------------------------------------------

void *brOpData::operator new(std::size_t size) {
  // Sizes are rounded up to a multiple of 4, one pool for each multiple: 20 bytes give class 4
  // with 20-byte slots, 125 to 128 give class 31. From 129 bytes on the heap is used. A size of 0
  // wraps to a huge class and so takes the heap branch too.
  std::size_t cls = (size - 1) / 4;
  if (cls < 32) return PoolNew(cls * 4 + 4, gPools[cls]);
  void *p = brMalloc(size == 0 ? 4 : (size + 3) / 4 * 4);
  if (!p) throw brErrNoMemory(kSrc, kLineNoRec);
  return p;
}

// The class is worked out from the size by the same formula as in operator new. Both must change
// together, or a slot would go back to the wrong pool or a pool slot to std::free.
void brOpData::operator delete(void *p, std::size_t size) {
  if (!p || size == 0) return;
  std::size_t cls = (size - 1) / 4;
  if (cls < 32)
    PoolDelete(p, gPools[cls]);
  else
    std::free(p);
}

// Flushes the memory behind every pooled record, so no such record may be in use when this is
// called.
void brOpData::FreePools() {
  for (brMemPool &p : gPools) PoolFlush(p);
}

// ---- common reading ----------------------------------------------------------------------------

int brOpData::MatchName(brBool text, char const *buf, int length) const {
  // Three outcomes: 0 when no complete name with input behind it can be read, -1 when the name is
  // another one, otherwise the offset at which the fields begin. That offset is what Finish
  // expects as nameLen.
  brIO::Reader r{text, buf, length < 0 ? 0 : length};
  char name[8] = {};
  if (!buf || !r.Get(brStrChar, 7, name) || r.Left() < 1) return 0;
  return std::memcmp(name, OpName(0), 7) == 0 ? r.pos : -1;
}

// Takes ownership of rec: it is returned on success and deleted on every other way out, whether
// reading fails, the length is implausible or something throws. On success used counts the name as
// well as the fields, so a caller such as ParseBlock can step straight to the next record.
brOpData *brOpData::Finish(brOpData *rec, int nameLen, int release, brBool text, brBool shiftIds,
                           char const *buf, int length, int *used) {
  int n;
  try {
    n = rec->ReadFields(release, text, buf + nameLen, length - nameLen);
  } catch (...) {
    delete rec;
    throw;
  }
  if (n <= 0 || n > length - nameLen) {
    delete rec;
    if (used) *used = 0;
    return nullptr;
  }
  // Shifting has to wait until the fields are read, since it changes the numbers in place. It must
  // run only once per record, because a second pass would add the offset again.
  if (shiftIds) {
    try {
      rec->ShiftIds();
    } catch (...) {
      delete rec;
      throw;
    }
  }
  if (used) *used = nameLen + n;
  return rec;
}

// Moves a number read from a file behind those the current model already uses: id 5 with a largest
// number of 100 becomes 105. The sum is formed in long long, so that one outside the int range
// throws instead of overflowing.
void brOpData::ShiftId(int &id, brElType t) {
  brModel *m = CurModel();
  if (!m || t == EL_NONE) return;
  long long v = static_cast<long long>(id) + m->MaxID(t);
  if (v > INT_MAX || v < INT_MIN) throw brErrInvFormat(kSrc, kLineShift);
  id = static_cast<int>(v);
}

// Narrows a plain int to an element kind that has a counter for shifting. Other values, the
// geometry data kinds among them, give EL_NONE, and ShiftId then does nothing.
brElType brOpData::CounterOf(int type) {
  switch (type) {
    case EL_POINT: case EL_CURVE: case EL_SURFACE: case EL_CVSEQ: case EL_SFSET:
    case EL_VERTEX: case EL_HALF: case EL_EDGE: case EL_LOOP: case EL_FACE:
    case EL_LAYER: case EL_SHELL: case EL_GROUP:
      return static_cast<brElType>(type);
    default:
      return EL_NONE;
  }
}

// ---- int-field records ---------------------------------------------------------------------------

namespace brOpIntIO {

// out must not be the same array as v: the exchanges below read v after out has been partly
// written, and would otherwise duplicate one value.
void Invert(brOpForm const &f, int const *v, int *out) {
  for (int i = 0; i < f.n; ++i) out[i] = v[i];
  switch (f.inv) {
    case 1:
      out[0] = v[1];
      out[1] = v[0];
      break;
    case 2:
      // Exchanges the first pair with the second: 7, 3, 7, 5 becomes 7, 5, 7, 3. Fields from the
      // fifth on keep the values copied above.
      out[0] = v[2];
      out[1] = v[3];
      out[2] = v[0];
      out[3] = v[1];
      break;
    case 3:
      // Only the second field changes sign; the first still names the same thing.
      out[1] = -v[1];
      break;
    default:
      break;
  }
}

char *Encode(brOpForm const &f, int const *v, brBool text, brBool inverse, int *length) {
  // The work array limits a form to 32 fields. The stored values are not changed; only this copy
  // is inverted.
  int w[32];
  if (inverse)
    Invert(f, v, w);
  else
    for (int i = 0; i < f.n; ++i) w[i] = v[i];
  // 24 bytes per number leave ample room for the text form, where an int takes at most 11
  // characters plus separators. The 16 cover the name and the spare byte.
  int room = 16 + f.n * 24;
  char *buf = NewBuf(room);
  brIO::Writer out{text, buf, room};
  if (!(out.Chars(inverse ? f.invName.s : f.name.s, 7) && out.Put(brStrInt, f.n, w))) {
    std::free(buf);
    throw brErrNoMemory(kSrc, kLineNoBuf);
  }
  if (length) *length = out.pos;
  return buf;
}

int Read(brOpForm const &f, int *v, int release, brBool text, char const *buf, int length) {
  brIO::Reader r{text, buf, length < 0 ? 0 : length};
  // Records from before release 2 may hold fewer numbers. The fields they lack are set to 0 below,
  // so that the rest of the code sees a full record.
  int n = (f.oldN > 0 && release < 2) ? f.oldN : f.n;
  if (!r.Get(brStrInt, n, v)) return 0;
  for (int i = n; i < f.n; ++i) v[i] = 0;
  // The older ring-move form: loop, target face, own face.
  if (f.inv == 2 && v[3] == 0) {
    // All three values are saved first because the targets overlap the sources. Old 7, 5, 3
    // becomes 7, 3, 7, 5, 0: loop and own face, then loop and target face, the pair order that
    // Invert exchanges. The test looks at v[3] and not at the release, and the form needs room for
    // five fields.
    int a = v[0], b = v[1], c = v[2];
    v[0] = a;
    v[1] = c;
    v[2] = a;
    v[3] = b;
    v[4] = 0;
  }
  return r.pos;
}

// For the letters g, k and y a value of 0 or less is no element number and stays. The other
// letters are shifted whatever their value: with a largest number of 100, a 0 under k stays 0 but
// a 0 under F becomes 100.
void Shift(brOpForm const &f, int *v) {
  for (int i = 0; i < f.n; ++i) {
    char c = f.kinds[i];
    bool posOnly = c == 'g' || c == 'k' || c == 'y';
    if (posOnly && v[i] <= 0) continue;
    brOpData::ShiftId(v[i], KindOf(c));
  }
}

}  // namespace brOpIntIO

// ---- attribute records ------------------------------------------------------------------------

namespace {

// The writer's buffer for a head, two values and their separators.
int AttrRoom(char const *name, int values) { return 96 + static_cast<int>(std::strlen(name)) + values; }

}  // namespace

// The attribute head: name, number and type (bit 0x10000 for a name of 16 characters or
// more), then the attribute name padded to 15 characters, or its length and its characters.
bool brOpData::EncAttrHead(brIO::Writer &w, char const *op, int id, int type, char const *name) {
  // The flag bit travels inside the type number and tells DecAttrHead which name form follows. A
  // name of 15 characters is written in the padded field, one of 16 sets the bit and is written
  // with its length.
  int nl = static_cast<int>(std::strlen(name));
  int iv[2] = {id, nl >= 16 ? (type | 0x10000) : type};
  if (!(w.Chars(op, 7) && w.Put(brStrInt, 2, iv))) return false;
  if (w.text && !w.Tab()) return false;
  if (nl < 16) {
    char pad[16];
    Pad15(name, pad);
    return w.Chars(pad, 15);
  }
  return w.Int(nl) && (!w.text || w.Tab()) && w.Chars(name, nl);
}

// Reads the head after the record name into id, type and name: the attribute prototype, or
// null when the head cannot be read completely.
brPtr<brAtData> brOpData::DecAttrHead(brIO::Reader &r, int &id, int &type, brArray<char> &name) {
  int iv[2];
  if (!GetMid(r, brStrInt, 2, iv)) return brPtr<brAtData>();
  id = iv[0];
  type = iv[1];
  // The flag belongs to the file form only, so it is removed before the type reaches the record.
  if (type & 0x10000) {
    type &= ~0x10000;
    int n = 0;
    // A length below 1 names no characters that could be read: the head is unreadable.
    if (!GetMid(r, brStrInt, 1, &n) || n < 1) return brPtr<brAtData>();
    if (r.text) ++r.pos;  // the tab in front of the characters
    // Equality is refused as well, because at least one byte of the value must follow the name.
    // The test also bounds n + 1 in the allocation below.
    if (n >= r.Left()) return brPtr<brAtData>();  // checked before anything is allocated
    name = brArray<char>(n + 1);
    if (!GetMid(r, brStrChar, n, name.Data())) return brPtr<brAtData>();
    name[n] = '\0';
  } else {
    name = brArray<char>(16);
    if (!GetMid(r, brStrChar, 15, name.Data())) return brPtr<brAtData>();
    name[15] = '\0';
    TrimBlanks(name.Data());
  }
  return Proto(name.Data());
}

// The record keeps its own copy, so later changes to the caller's attribute do not reach it. A
// null attribute gives a record without a value, which IsValid reports as invalid. The temporary
// flag set here makes WriteBlock remove the record from its step after writing it.
brOpAttrBase::brOpAttrBase(int el, int type, brAtData const *attr)
    : m_id(el), m_type(type), m_val(attr ? attr->Copy() : nullptr) {
  if (m_val && brAtData::AtType(m_val->AtName()) == 0) SetTemp();
}

// The prototype can disappear after the record was made, for instance when TempCleanup unregisters
// temporary attributes. WriteBlock then drops the record instead of writing a name that no reader
// could resolve.
brBool brOpAttrBase::IsValid() const {
  return m_val && brCurWorld && brCurWorld->FindAttr(m_val->AtName()) ? 1 : 0;
}

// A record without a value, or whose value gives no encoding, returns null with length 0, which
// WriteBlock skips. A buffer that cannot be had or filled throws instead. The value's own buffer
// is freed on both paths before the result is tested.
char *brOpAttrBase::EncodeAs(char const *op, brBool text, int *length) const {
  if (length) *length = 0;
  if (!m_val) return nullptr;
  int vlen = 0;
  char *val = m_val->Encode(text, &vlen);
  if (!val) return nullptr;
  int room = AttrRoom(m_val->AtName(), vlen);
  char *buf = static_cast<char *>(brCalloc(static_cast<std::size_t>(room), 1));
  brIO::Writer w{text, buf, room};
  bool ok = buf && EncAttrHead(w, op, m_id, m_type, m_val->AtName()) && (!text || w.LF()) &&
            PutBytes(w, val, vlen);
  std::free(val);
  if (!ok) {
    std::free(buf);
    throw brErrNoMemory(kSrc, kLineNoBuf);
  }
  if (length) *length = w.pos;
  return buf;
}

// Number and type are stored before the value is known to be good, so after a return of 0 the
// record is half filled and must be discarded, as Finish does.
int brOpAttrBase::ReadFields(int, brBool text, char const *buf, int length) {
  brIO::Reader r{text, buf, length < 0 ? 0 : length};
  brArray<char> name;
  brPtr<brAtData> proto = DecAttrHead(r, m_id, m_type, name);
  if (!proto || !ReadValue(r, *proto, m_val)) return 0;
  if (brAtData::AtType(m_val->AtName()) == 0) SetTemp();
  return r.pos;
}

// ---- change-attribute record ------------------------------------------------------------------

brOpCHGAT::brOpCHGAT() : m_id(0), m_type(0), m_a1(0), m_a2(0), m_name{} {}

brOpCHGAT::brOpCHGAT(int el, int type, char const *name, int arg1, int arg2,
                     brAtData const *newPart, brAtData const *oldPart)
    : m_id(el), m_type(type), m_a1(arg1), m_a2(arg2), m_name{},
      m_new(newPart ? newPart->Copy() : nullptr), m_old(oldPart ? oldPart->Copy() : nullptr) {
  // Copies at most 15 characters; the zeroed array supplies the terminator when the name is that
  // long or longer.
  if (name) std::strncpy(m_name, name, 15);
  if (brAtData::AtType(m_name) == 0) SetTemp();
}

brBool brOpCHGAT::IsValid() const {
  return brCurWorld && brCurWorld->FindAttr(m_name) ? 1 : 0;
}

// The inverse form is the record that undoes this one: the second argument negated and the
// two parts exchanged, so that it reads back as a record whose Redo is this record's Undo.
char *brOpCHGAT::Encode(brBool text, brBool inverse, int *length) const {
  if (length) *length = 0;
  // Both parts are required, since Undo and Redo each hand over the pair. With either one absent
  // there is nothing to write and the result is null.
  brAtData const *first = inverse ? m_old : m_new;
  brAtData const *second = inverse ? m_new : m_old;
  if (!first || !second) return nullptr;
  int l1 = 0, l2 = 0;
  char *v1 = first->Encode(text, &l1);
  char *v2 = v1 ? second->Encode(text, &l2) : nullptr;
  int room = AttrRoom(m_name, l1 + l2);
  char *buf = v2 ? static_cast<char *>(brCalloc(static_cast<std::size_t>(room), 1)) : nullptr;
  brIO::Writer w{text, buf, room};
  int iv[4] = {m_id, m_type, m_a1, inverse ? -m_a2 : m_a2};
  char pad[16];
  Pad15(m_name, pad);
  // Unlike the int records, both directions carry the same record name; only the sign of the
  // second argument and the order of the parts differ. The test of buf comes first so that nothing
  // is written when a part could not be encoded.
  bool ok = buf && w.Chars(kForm.name.s, 7) && w.Put(brStrInt, 4, iv) && (!text || w.Tab()) &&
            w.Chars(pad, 15) && (!text || w.LF()) && PutBytes(w, v1, l1) &&
            (!text || w.LF()) && PutBytes(w, v2, l2);
  std::free(v1);
  std::free(v2);
  if (!ok) {
    std::free(buf);
    throw brErrNoMemory(kSrc, kLineNoBuf);
  }
  if (length) *length = w.pos;
  return buf;
}

int brOpCHGAT::ReadFields(int, brBool text, char const *buf, int length) {
  brIO::Reader r{text, buf, length < 0 ? 0 : length};
  int iv[4];
  if (!GetMid(r, brStrInt, 4, iv) || !GetMid(r, brStrChar, 15, m_name)) return 0;
  m_id = iv[0];
  m_type = iv[1];
  m_a1 = iv[2];
  m_a2 = iv[3];
  m_name[15] = '\0';
  TrimBlanks(m_name);
  // One prototype decodes both parts, new before old, matching the order in Encode. An unknown
  // name throws, while an unreadable part returns 0.
  brPtr<brAtData> proto = Proto(m_name);
  if (!ReadValue(r, *proto, m_new) || !ReadValue(r, *proto, m_old)) return 0;
  if (brAtData::AtType(m_name) == 0) SetTemp();
  return r.pos;
}

int brOpCHGAT::Redo() {
  Target()->ReplayCHGAT(m_id, m_type, m_name, m_a1, m_a2, m_new, m_old);
  return 0;
}

// The mirror of Redo: where that passes 3, new, old, this passes -3, old, new. It has to agree
// with the inverse form written by Encode.
int brOpCHGAT::Undo() {
  Target()->ReplayCHGAT(m_id, m_type, m_name, m_a1, -m_a2, m_old, m_new);
  return 0;
}

// ---- geometry element records ------------------------------------------------------------------

namespace brOpGeomIO {

// The copies belong to the caller and are released with the matching Free below. Null stays null.
brSurface *CopyOf(brSurface const *s) { return s ? new brSurface(s->Copy()) : nullptr; }
brCurve *CopyOf(brCurve const *c) { return c ? new brCurve(c->Copy()) : nullptr; }
brPoint *CopyOf(brPoint const *p) {
  if (!p) return nullptr;
  return new brPoint(p->PtData() ? p->PtData()->Copy() : nullptr, p->PtTol());
}
void Free(brSurface *s) { delete s; }
void Free(brCurve *c) { delete c; }
void Free(brPoint *p) { delete p; }
char *Print(brSurface const *s, brBool text, int *length) { return s->Print(text, length); }
char *Print(brCurve const *c, brBool text, int *length) { return c->Print(text, length); }
char *Print(brPoint const *p, brBool text, int *length) { return p->Print(text, length); }

namespace {
// The element is read into a new object and replaces el only when the read has succeeded, so a
// failure leaves the old element in place. The ids are overwritten earlier and are not restored.
template <class E> int ReadAny(int *ids, E *&el, brBool text, char const *buf, int length) {
  brIO::Reader r{text, buf, length < 0 ? 0 : length};
  if (!GetMid(r, brStrInt, 2, ids)) return 0;
  SkipBreak(r);
  if (r.Left() < 1) return 0;
  E *e = new E();
  int used = 0;
  try {
    e->Read(text, r.buf + r.pos, r.Left(), &used);
  } catch (...) {
    delete e;
    throw;
  }
  if (used < 1 || used > r.Left()) {
    delete e;
    return 0;
  }
  delete el;
  el = e;
  return r.pos + used;
}

// Shifted curves and points take at least the current model's tolerance.
template <class E> E *WithModelTol(E *el, bool hasData, double tol) {
  brModel *m = CurModel();
  // The tolerance is only ever raised: 1e-6 in a model with 1e-5 gives a new element with 1e-5,
  // while 1e-4 stays. The old element is deleted in the first case, so the caller must go on with
  // the returned pointer.
  if (!el || !hasData || !m || !(tol < m->MdlTol())) return el;
  E *c = new E(el->WithTol(m->MdlTol()));
  delete el;
  return c;
}
}  // namespace

int ReadRec(int *ids, brSurface *&el, brBool text, char const *buf, int length) {
  return ReadAny(ids, el, text, buf, length);
}
int ReadRec(int *ids, brCurve *&el, brBool text, char const *buf, int length) {
  return ReadAny(ids, el, text, buf, length);
}
int ReadRec(int *ids, brPoint *&el, brBool text, char const *buf, int length) {
  return ReadAny(ids, el, text, buf, length);
}

// Surfaces pass through unchanged; the overload lets the same record code serve all three element
// types.
brSurface *ModelTol(brSurface *s) { return s; }
brCurve *ModelTol(brCurve *c) { return c ? WithModelTol(c, c->CvData() != nullptr, c->CvTol()) : c; }
brPoint *ModelTol(brPoint *p) { return p ? WithModelTol(p, p->PtData() != nullptr, p->PtTol()) : p; }

// Takes over elem and frees it on success and failure alike, so the caller must not use it
// afterwards. A null elem counts as a failed encoding and throws.
char *Encode(char const *name, int const *ids, char *elem, int elemLen, brBool text, int *length) {
  int room = 64 + elemLen;
  char *buf = static_cast<char *>(brCalloc(static_cast<std::size_t>(room), 1));
  brIO::Writer w{text, buf, room};
  bool ok = buf && elem && w.Chars(name, 7) && w.Put(brStrInt, 2, ids) && (!text || w.LF()) &&
            PutBytes(w, elem, elemLen);
  std::free(elem);
  if (!ok) {
    std::free(buf);
    throw brErrNoMemory(kSrc, kLineNoBuf);
  }
  if (length) *length = w.pos;
  return buf;
}

}  // namespace brOpGeomIO

// ---- transformation records ------------------------------------------------------------------

brOpXfVals brOpXfBase::Inverse(brOpXfLayout const &l, brOpXfVals const &x) {
  // Starts from a full copy, so the id and whatever the layout does not invert carry over. Under v
  // only the first vector is negated and further vectors stay; under r a factor of 4 becomes 0.25.
  brOpXfVals r = x;
  switch (l.inv) {
    case 'v': r.v[0] = -x.v[0]; break;
    case 'a': r.d = -x.d; break;
    case 'r': r.d = 1.0 / x.d; break;
    case 'm': r.m.Inverse(brCurEps ? brCurEps->PrmTol() : 1e-9); break;
    default: break;
  }
  return r;
}

char *brOpXfBase::EncodeAs(brOpXfLayout const &l, char const *name, brOpXfVals const &x,
                           brBool text, int *length) {
  int room = 1024;
  char *buf = NewBuf(room);
  brIO::Writer w{text, buf, room};
  // The parts follow a fixed order: id, vectors, number, matrix. ReadAs reads them in the same
  // order, and the line break before the matrix is the one it skips.
  bool ok = w.Chars(name, 7) && w.Int(x.id) && w.Put(brStrVector, l.vecs, x.v) &&
            (!l.dbl || w.Put(brStrDouble, 1, &x.d)) && (!l.mat || ((!text || w.LF()) &&
            w.Put(brStrMatrix, 1, &x.m)));
  if (!ok) {
    std::free(buf);
    throw brErrNoMemory(kSrc, kLineNoBuf);
  }
  if (length) *length = w.pos;
  return buf;
}

int brOpXfBase::ReadAs(brOpXfLayout const &l, brOpXfVals &x, brBool text, char const *buf, int length) {
  brIO::Reader r{text, buf, length < 0 ? 0 : length};
  // Every read but the last must leave input for the next one.
  int parts = 1 + (l.vecs > 0) + l.dbl + l.mat;
  // With vectors and a number but no matrix, parts starts at 3. The id brings it to 2 and the
  // vectors to 1, and both need input behind them; the number brings it to 0 and may end the
  // input. Several vectors count as one part because a single read fetches them.
  auto get = [&](int code, int n, void *v) {
    bool ok = r.Get(code, n, v) && (--parts == 0 || r.Left() > 0);
    return ok;
  };
  if (!get(brStrInt, 1, &x.id)) return 0;
  if (l.vecs > 0 && !get(brStrVector, l.vecs, x.v)) return 0;
  if (l.dbl && !get(brStrDouble, 1, &x.d)) return 0;
  if (l.mat) {
    SkipBreak(r);
    if (!get(brStrMatrix, 1, &x.m)) return 0;
  }
  return r.pos;
}
