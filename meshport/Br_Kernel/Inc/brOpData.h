// brOpData: the reversible operation records that a model's history keeps, one per raw change
// of the model. A record knows its code and seven-character name and those of its inverse,
// writes itself in a text or a binary form through the value codec, is read back by name
// through a prototype of its class, and replays itself forwards (Redo) or backwards (Undo)
// through the replay bodies of the world's basic-operation object.
#ifndef BR_OP_DATA_H
#define BR_OP_DATA_H

#include <cstddef>

#include "brAtData.h"
#include "brElem.h"
#include "brMatrix.h"
#include "brMemory.h"
#include "brOpList.h"
#include "brPtr.h"
#include "brReplay.h"
#include "brVector.h"

class brSurface;
class brCurve;
class brPoint;
namespace brIO {
struct Writer;
struct Reader;
}  // namespace brIO

// A record name: seven characters padded with blanks and a NUL.
struct brOpName {
  char s[8];
};
constexpr brOpName brOpPad(char const *n) {
  brOpName r{};
  int i = 0;
  for (; n[i] && i < 7; ++i) r.s[i] = n[i];
  for (; i < 7; ++i) r.s[i] = ' ';
  r.s[7] = '\0';
  return r;
}

// What a record class is: names and codes of both directions, and for the int-field records
// the kind letter of every field (brOpList.h), the inverse form and the fields of old releases.
struct brOpForm {
  brOpName name;
  brOpName invName;
  int code;
  int invCode;
  int n;
  char kinds[33];
  int inv;
  int oldN;
};
constexpr brOpForm brOpMakeForm(char const *name, char const *partner, int code,
                                char const *kinds = "", int inv = 0, int oldN = 0) {
  brOpForm f{brOpPad(name), brOpPad(partner), code, code, 0, {}, inv, oldN};
  bool self = true;
  for (int i = 0; name[i] || partner[i]; ++i)
    if (name[i] != partner[i]) self = false;
  if (!self) f.invCode = code ^ 0x300;  // kinds 1 and 2 of one family and member
  while (kinds[f.n] && f.n < 32) {
    f.kinds[f.n] = kinds[f.n];
    ++f.n;
  }
  return f;
}

class brOpData : public brMemory {
public:
  unsigned RefCnt() const { return static_cast<unsigned>(GetCnt()); }
  brBool IsTemp() const { return TstBit(); }

  virtual brBool IsValid() const { return 1; }
  virtual int OpCode(brBool inverse) const = 0;
  virtual char const *OpName(brBool inverse) const = 0;
  // A new heap buffer (release it with std::free) holding the record in the text or binary
  // form, under the inverse's name and with the inverse's values when inverse is set.
  virtual char *Encode(brBool text, brBool inverse, int *length) const = 0;
  // Called on a prototype: one record of the prototype's class read from buf; null with *used
  // 0 when nothing complete is there, -1 when buf holds another record's name.
  virtual brOpData *Decode(int release, brBool text, brBool shiftIds, char const *buf, int length,
                           int *used) const = 0;
  virtual int Undo() = 0;
  virtual int Redo() = 0;

  // Name comparison with the forward name: bytes of the name, 0 when no name with a byte behind
  // it is there, -1 when it is another name.
  int MatchName(brBool text, char const *buf, int length) const;

  // Record pool: 32 size classes of 4 to 128 bytes, larger records from the heap.
  static void *operator new(std::size_t size);
  static void operator delete(void *p, std::size_t size);
  static void FreePools();

  // id += the current model's running maximum of kind t (nothing for EL_NONE or without a
  // current model); brErrInvFormat when the sum leaves the int range.
  static void ShiftId(int &id, brElType t);
  // The counter kind of an element-type field (attribute records); EL_NONE when not shifted.
  static brElType CounterOf(int type);

protected:
  brOpData() {}
  ~brOpData() override {}
  brOpData(brOpData const &) = delete;
  brOpData &operator=(brOpData const &) = delete;

  unsigned IncRefCnt() { return static_cast<unsigned>(IncCnt()); }
  unsigned DecRefCnt() { return static_cast<unsigned>(DecCnt()); }
  void SetTemp() { SetBit(); }
  void ClrTemp() { ClrBit(); }

  // Reading after the name: the bytes used, 0 when the fields cannot be read completely.
  virtual int ReadFields(int release, brBool text, char const *buf, int length) = 0;
  // Adds the current model's running maxima to the element numbers.
  virtual void ShiftIds() {}

  template <class Self>
  brOpData *DecodeAs(int release, brBool text, brBool shiftIds, char const *buf, int length,
                     int *used) const {
    int n = MatchName(text, buf, length);
    if (n <= 0) {
      if (used) *used = n;
      return nullptr;
    }
    // Not "new Self()": value-initialisation would zero the pool slot index in the header.
    return Finish(new Self, n, release, text, shiftIds, buf, length, used);
  }
  static brOpData *Finish(brOpData *rec, int nameLen, int release, brBool text, brBool shiftIds,
                          char const *buf, int length, int *used);
  // The attribute head of the set- and delete-attribute records: the record name, the element
  // number and type (bit 0x10000 for a name of 16 characters or more), then the attribute name
  // padded to 15 characters, or its length and its characters. false when the writer is full.
  static bool EncAttrHead(brIO::Writer &w, char const *op, int id, int type, char const *name);
  // Reads the head after the record name into id, type and name: the attribute prototype, or
  // null when the head cannot be read completely; brErrFileInvAttr for a name the world does
  // not know.
  static brPtr<brAtData> DecAttrHead(brIO::Reader &r, int &id, int &type, brArray<char> &name);
  static brReplay *Target() { return brReplay::World(); }

  template <class> friend class brPtr;
};

// ---- records whose fields are all ints ------------------------------------------------------

namespace brOpIntIO {
char *Encode(brOpForm const &f, int const *v, brBool text, brBool inverse, int *length);
int Read(brOpForm const &f, int *v, int release, brBool text, char const *buf, int length);
void Shift(brOpForm const &f, int *v);
// The inverse form's values (the Undo arguments of a self-inverse record).
void Invert(brOpForm const &f, int const *v, int *out);
}  // namespace brOpIntIO

struct brOpFields {};  // tag: the fields come as an array

template <class Self, int N> class brOpInts : public brOpData {
public:
  brOpInts() : m_f{} {}
  template <class... A>
    requires(sizeof...(A) == N)
  explicit brOpInts(A... a) : m_f{static_cast<int>(a)...} {}
  brOpInts(brOpFields, int const *v) : m_f{} {
    for (int i = 0; i < N; ++i) m_f[i] = v[i];
  }

  int Field(int i) const { return m_f[i]; }
  int const *Fields() const { return m_f; }

  int OpCode(brBool inv) const override { return inv ? Self::kForm.invCode : Self::kForm.code; }
  char const *OpName(brBool inv) const override {
    return inv ? Self::kForm.invName.s : Self::kForm.name.s;
  }
  char *Encode(brBool text, brBool inv, int *length) const override {
    return brOpIntIO::Encode(Self::kForm, m_f, text, inv, length);
  }
  brOpData *Decode(int release, brBool text, brBool shift, char const *buf, int length,
                   int *used) const override {
    return DecodeAs<Self>(release, text, shift, buf, length, used);
  }
  int Redo() override {
    (Target()->*Self::kRedo)(m_f);
    return Mark();
  }
  int Undo() override {
    int v[N];
    brOpIntIO::Invert(Self::kForm, m_f, v);
    (Target()->*Self::kUndo)(v);
    return Mark();
  }

protected:
  int ReadFields(int release, brBool text, char const *buf, int length) override {
    return brOpIntIO::Read(Self::kForm, m_f, release, text, buf, length);
  }
  void ShiftIds() override { brOpIntIO::Shift(Self::kForm, m_f); }
  // The mark record answers its mark number from both directions.
  int Mark() const { return Self::kForm.code == 0 ? m_f[0] : 0; }

  int m_f[N];
};

#define BR_OP_INT_CLASS(N, P, C, F, I, O)                                      \
  class brOp##N final : public brOpInts<brOp##N, sizeof(F) - 1> {             \
  public:                                                                      \
    static constexpr brOpForm kForm = brOpMakeForm(#N, #P, C, F, I, O);        \
    static constexpr auto kRedo = &brReplay::Replay##N;                        \
    static constexpr auto kUndo = &brReplay::Replay##P;                        \
    using brOpInts::brOpInts;                                                  \
  };
BR_OP_INT_LIST(BR_OP_INT_CLASS)
#undef BR_OP_INT_CLASS

// ---- set- and delete-attribute records ---------------------------------------------------------

class brOpAttrBase : public brOpData {
public:
  int ElID() const { return m_id; }
  int ElTypeField() const { return m_type; }
  brAtData *AtValue() const { return m_val; }
  brBool IsValid() const override;

protected:
  brOpAttrBase() : m_id(0), m_type(0) {}
  brOpAttrBase(int el, int type, brAtData const *attr);
  char *EncodeAs(char const *name, brBool text, int *length) const;
  int ReadFields(int release, brBool text, char const *buf, int length) override;
  void ShiftIds() override { ShiftId(m_id, CounterOf(m_type)); }

  int m_id;
  int m_type;
  brPtr<brAtData> m_val;
};

template <class Self> class brOpAttr : public brOpAttrBase {
public:
  brOpAttr() {}
  brOpAttr(int el, int type, brAtData const *attr) : brOpAttrBase(el, type, attr) {}
  int OpCode(brBool inv) const override { return inv ? Self::kForm.invCode : Self::kForm.code; }
  char const *OpName(brBool inv) const override {
    return inv ? Self::kForm.invName.s : Self::kForm.name.s;
  }
  char *Encode(brBool text, brBool inv, int *length) const override {
    return EncodeAs(OpName(inv), text, length);
  }
  brOpData *Decode(int release, brBool text, brBool shift, char const *buf, int length,
                   int *used) const override {
    return DecodeAs<Self>(release, text, shift, buf, length, used);
  }
  int Redo() override {
    (Target()->*Self::kRedo)(m_id, m_type, m_val);
    return 0;
  }
  int Undo() override {
    (Target()->*Self::kUndo)(m_id, m_type, m_val);
    return 0;
  }
};

#define BR_OP_ATTR_CLASS(N, P, C)                                \
  class brOp##N final : public brOpAttr<brOp##N> {               \
  public:                                                        \
    static constexpr brOpForm kForm = brOpMakeForm(#N, #P, C);   \
    static constexpr auto kRedo = &brReplay::Replay##N;          \
    static constexpr auto kUndo = &brReplay::Replay##P;          \
    using brOpAttr::brOpAttr;                                    \
  };
BR_OP_ATTR_LIST(BR_OP_ATTR_CLASS)
#undef BR_OP_ATTR_CLASS

// ---- change-attribute record -------------------------------------------------------------------

class brOpCHGAT final : public brOpData {
public:
  static constexpr brOpForm kForm = brOpMakeForm("CHGAT", "CHGAT", 0x0002);
  brOpCHGAT();
  brOpCHGAT(int el, int type, char const *name, int arg1, int arg2, brAtData const *newPart,
            brAtData const *oldPart);

  int ElID() const { return m_id; }
  int ElTypeField() const { return m_type; }
  int Arg1() const { return m_a1; }
  int Arg2() const { return m_a2; }
  char const *AtName() const { return m_name; }
  brAtData *NewPart() const { return m_new; }
  brAtData *OldPart() const { return m_old; }

  brBool IsValid() const override;
  int OpCode(brBool) const override { return kForm.code; }
  char const *OpName(brBool) const override { return kForm.name.s; }
  char *Encode(brBool text, brBool inverse, int *length) const override;
  brOpData *Decode(int release, brBool text, brBool shift, char const *buf, int length,
                   int *used) const override {
    return DecodeAs<brOpCHGAT>(release, text, shift, buf, length, used);
  }
  int Redo() override;
  int Undo() override;

protected:
  int ReadFields(int release, brBool text, char const *buf, int length) override;
  void ShiftIds() override { ShiftId(m_id, CounterOf(m_type)); }

private:
  int m_id;
  int m_type;
  int m_a1;
  int m_a2;
  char m_name[16];
  brPtr<brAtData> m_new;
  brPtr<brAtData> m_old;
};

// ---- make and kill records of surfaces, curves and points ------------------------------------

// The record's own copy of a geometry element (with its own copy of the datum), its record,
// its reading and the tolerance rule of shifted curves and points.
namespace brOpGeomIO {
brSurface *CopyOf(brSurface const *s);
brCurve *CopyOf(brCurve const *c);
brPoint *CopyOf(brPoint const *p);
void Free(brSurface *s);
void Free(brCurve *c);
void Free(brPoint *p);
char *Print(brSurface const *s, brBool text, int *length);
char *Print(brCurve const *c, brBool text, int *length);
char *Print(brPoint const *p, brBool text, int *length);
// The two numbers and the element record behind them (a new element in el): the bytes used,
// 0 when they cannot be read completely.
int ReadRec(int *ids, brSurface *&el, brBool text, char const *buf, int length);
int ReadRec(int *ids, brCurve *&el, brBool text, char const *buf, int length);
int ReadRec(int *ids, brPoint *&el, brBool text, char const *buf, int length);
brSurface *ModelTol(brSurface *s);
brCurve *ModelTol(brCurve *c);
brPoint *ModelTol(brPoint *p);
char *Encode(char const *name, int const *ids, char *elem, int elemLen, brBool text, int *length);
}  // namespace brOpGeomIO

template <class Self, class E> class brOpGeom : public brOpData {
public:
  brOpGeom() : m_ids{}, m_el(nullptr) {}
  brOpGeom(int id, int datum, E const *el) : m_ids{id, datum}, m_el(brOpGeomIO::CopyOf(el)) {}
  ~brOpGeom() override { brOpGeomIO::Free(m_el); }

  int ElID() const { return m_ids[0]; }
  int DatumID() const { return m_ids[1]; }
  E const *Elem() const { return m_el; }

  int OpCode(brBool inv) const override { return inv ? Self::kForm.invCode : Self::kForm.code; }
  char const *OpName(brBool inv) const override {
    return inv ? Self::kForm.invName.s : Self::kForm.name.s;
  }
  char *Encode(brBool text, brBool inv, int *length) const override {
    if (!m_el) {
      if (length) *length = 0;
      return nullptr;
    }
    int n = 0;
    char *el = brOpGeomIO::Print(m_el, text, &n);
    return brOpGeomIO::Encode(OpName(inv), m_ids, el, n, text, length);
  }
  brOpData *Decode(int release, brBool text, brBool shift, char const *buf, int length,
                   int *used) const override {
    return DecodeAs<Self>(release, text, shift, buf, length, used);
  }
  int Redo() override {
    (Target()->*Self::kRedo)(m_ids[0], m_ids[1], m_el);
    return 0;
  }
  int Undo() override {
    (Target()->*Self::kUndo)(m_ids[0], m_ids[1], m_el);
    return 0;
  }

protected:
  int ReadFields(int, brBool text, char const *buf, int length) override {
    return brOpGeomIO::ReadRec(m_ids, m_el, text, buf, length);
  }
  void ShiftIds() override {
    ShiftId(m_ids[0], Self::kKind);
    if (m_ids[1] > 0) ShiftId(m_ids[1], static_cast<brElType>(Self::kKind - 3));
    m_el = brOpGeomIO::ModelTol(m_el);
  }

private:
  int m_ids[2];
  E *m_el;
};

#define BR_OP_GEOM_CLASS(N, P, C, E)                                              \
  class brOp##N final : public brOpGeom<brOp##N, E> {                             \
  public:                                                                         \
    static constexpr brOpForm kForm = brOpMakeForm(#N, #P, C);                    \
    static constexpr brElType kKind = E##Kind;                                    \
    static constexpr auto kRedo = &brReplay::Replay##N;                           \
    static constexpr auto kUndo = &brReplay::Replay##P;                           \
    using brOpGeom::brOpGeom;                                                     \
  };
constexpr brElType brSurfaceKind = EL_SURFACE;
constexpr brElType brCurveKind = EL_CURVE;
constexpr brElType brPointKind = EL_POINT;
BR_OP_GEOM_LIST(BR_OP_GEOM_CLASS)
#undef BR_OP_GEOM_CLASS

// ---- transformations of shells and groups ----------------------------------------------------

// Values of a transformation record; which ones a class uses, and how its inverse is made, is
// in its layout.
struct brOpXfVals {
  int id = 0;
  brVector v[2];
  double d = 0.0;
  brMatrix m;
};
inline brOpXfVals brOpXf(int id, brVector const &a = brVector(), brVector const &b = brVector(),
                         double d = 0.0, brMatrix const &m = brMatrix()) {
  brOpXfVals x;
  x.id = id;
  x.v[0] = a;
  x.v[1] = b;
  x.d = d;
  x.m = m;
  return x;
}
struct brOpXfLayout {
  int vecs;     // vectors, written with one codec call
  bool dbl;     // a double after them
  bool mat;     // a matrix (text form: a line feed in front)
  char inv;     // inverse: 'v' vector negated, 'a' angle negated, 'r' factor inverted,
                // '=' the same values, 'm' matrix inverted
  brElType kind;
};

class brOpXfBase : public brOpData {
public:
  brOpXfVals const &Vals() const { return m_x; }

protected:
  brOpXfBase() {}
  explicit brOpXfBase(brOpXfVals const &x) : m_x(x) {}
  // The values of the inverse operation; brErrInvMatrix for a matrix that does not invert.
  static brOpXfVals Inverse(brOpXfLayout const &l, brOpXfVals const &x);
  static char *EncodeAs(brOpXfLayout const &l, char const *name, brOpXfVals const &x, brBool text,
                        int *length);
  static int ReadAs(brOpXfLayout const &l, brOpXfVals &x, brBool text, char const *buf, int length);

  brOpXfVals m_x;
};

template <class Self> class brOpXform : public brOpXfBase {
public:
  brOpXform() {}
  explicit brOpXform(brOpXfVals const &x) : brOpXfBase(x) {}
  int OpCode(brBool) const override { return Self::kForm.code; }
  char const *OpName(brBool) const override { return Self::kForm.name.s; }
  char *Encode(brBool text, brBool inv, int *length) const override {
    return EncodeAs(Self::kLayout, Self::kForm.name.s, inv ? Inverse(Self::kLayout, m_x) : m_x,
                    text, length);
  }
  brOpData *Decode(int release, brBool text, brBool shift, char const *buf, int length,
                   int *used) const override {
    return DecodeAs<Self>(release, text, shift, buf, length, used);
  }
  int Redo() override {
    Self::Play(Target(), m_x);
    return 0;
  }
  int Undo() override {
    Self::Play(Target(), Inverse(Self::kLayout, m_x));
    return 0;
  }

protected:
  int ReadFields(int, brBool text, char const *buf, int length) override {
    return ReadAs(Self::kLayout, m_x, text, buf, length);
  }
  void ShiftIds() override { ShiftId(m_x.id, Self::kLayout.kind); }
};

class brOpMVSHL final : public brOpXform<brOpMVSHL> {
public:
  static constexpr brOpForm kForm = brOpMakeForm("MVSHL", "MVSHL", 0x3000);
  static constexpr brOpXfLayout kLayout{1, false, false, 'v', EL_SHELL};
  brOpMVSHL() {}
  brOpMVSHL(int shl, brVector const &v) : brOpXform(brOpXf(shl, v)) {}
  static void Play(brReplay *r, brOpXfVals const &x) { r->ReplayMVSHL(x.id, x.v[0]); }
};
class brOpROTSHL final : public brOpXform<brOpROTSHL> {
public:
  static constexpr brOpForm kForm = brOpMakeForm("ROTSHL", "ROTSHL", 0x3001);
  static constexpr brOpXfLayout kLayout{2, true, false, 'a', EL_SHELL};
  brOpROTSHL() {}
  brOpROTSHL(int shl, brVector const &pnt, brVector const &axis, double angle)
      : brOpXform(brOpXf(shl, pnt, axis, angle)) {}
  static void Play(brReplay *r, brOpXfVals const &x) { r->ReplayROTSHL(x.id, x.v[0], x.v[1], x.d); }
};
class brOpSCLSHL final : public brOpXform<brOpSCLSHL> {
public:
  static constexpr brOpForm kForm = brOpMakeForm("SCLSHL", "SCLSHL", 0x3002);
  static constexpr brOpXfLayout kLayout{1, true, false, 'r', EL_SHELL};
  brOpSCLSHL() {}
  brOpSCLSHL(int shl, brVector const &ctr, double f) : brOpXform(brOpXf(shl, ctr, brVector(), f)) {}
  static void Play(brReplay *r, brOpXfVals const &x) { r->ReplaySCLSHL(x.id, x.v[0], x.d); }
};
class brOpMIRSHL final : public brOpXform<brOpMIRSHL> {
public:
  static constexpr brOpForm kForm = brOpMakeForm("MIRSHL", "MIRSHL", 0x3003);
  static constexpr brOpXfLayout kLayout{2, false, false, '=', EL_SHELL};
  brOpMIRSHL() {}
  brOpMIRSHL(int shl, brVector const &pnt, brVector const &nrm) : brOpXform(brOpXf(shl, pnt, nrm)) {}
  static void Play(brReplay *r, brOpXfVals const &x) { r->ReplayMIRSHL(x.id, x.v[0], x.v[1]); }
};
class brOpTRSSHL final : public brOpXform<brOpTRSSHL> {
public:
  static constexpr brOpForm kForm = brOpMakeForm("TRSSHL", "TRSSHL", 0x3005);
  static constexpr brOpXfLayout kLayout{0, false, true, 'm', EL_SHELL};
  brOpTRSSHL() {}
  brOpTRSSHL(int shl, brMatrix const &m) : brOpXform(brOpXf(shl, brVector(), brVector(), 0.0, m)) {}
  static void Play(brReplay *r, brOpXfVals const &x) { r->ReplayTRSSHL(x.id, x.m); }
};
class brOpTRSGRP final : public brOpXform<brOpTRSGRP> {
public:
  static constexpr brOpForm kForm = brOpMakeForm("TRSGRP", "TRSGRP", 0x5003);
  static constexpr brOpXfLayout kLayout{0, false, true, 'm', EL_GROUP};
  brOpTRSGRP() {}
  brOpTRSGRP(int grp, brMatrix const &m) : brOpXform(brOpXf(grp, brVector(), brVector(), 0.0, m)) {}
  static void Play(brReplay *r, brOpXfVals const &x) { r->ReplayTRSGRP(x.id, x.m); }
};

#endif
