// The XVL3 element handler framework: attribute readers (brSaxAttr and its kinds) and the
// handler base brSaxElemBase with its reader table and the value operations every handler uses.
// One handler object per element name and reading context; child elements write into the
// enclosing handler's state, found on the handler stack by type code.
#ifndef BR_SAX_ELEM_H
#define BR_SAX_ELEM_H

#include <string>

#include "brArray.h"
#include "brAtData.h"
#include "brFileXVL3Impl.h"
#include "brMatrix.h"
#include "brPtr.h"
#include "brVector.h"

namespace xercesc_3_2 {
class AttributeList;
class DOMElement;
}
namespace xercesc = xercesc_3_2;

#include "brSaxReadCtx.h"

// Element type codes.
enum brSaxElemType {
  SAX_XVL3 = 0,
  SAX_LINKS = 16,
  SAX_MATERIALS = 17,
  SAX_TEXTURES = 18,
  SAX_ENVTEXTURES = 19,
  SAX_ENVIRONMENT = 20,
  SAX_POSITIONS = 22,
  SAX_BINARIES = 23,
  SAX_LINK = 32,
  SAX_MATERIAL = 33,
  SAX_TEXTURE = 34,
  SAX_ENVTEXTURE = 35,
  SAX_VIEWPOINT = 36,
  SAX_LIGHT = 37,
  SAX_POSITION = 38,
  SAX_BINARY = 39,
  SAX_CRDSYS = 48,
  SAX_GROUP = 49,
  SAX_SHELL = 50,
  SAX_LAYER = 51,
  SAX_XYZ = 64,
  SAX_UV = 65,
  SAX_RGB = 66,
  SAX_FACES = 67,
  SAX_EDGES = 68,
  SAX_VERTICES = 69,
  SAX_FACE = 80,
  SAX_EDGE = 81,
  SAX_VTX = 82,
  SAX_TXTTRANSFORM = 83,
  SAX_TXTPROJECTION = 84,
  SAX_SFCMP = 96,
  SAX_CVCMP = 97,
  SAX_POLYGON = 98,
  SAX_POLYLINE = 99,
  SAX_COORD = 112,
  SAX_NORMAL = 113,
  SAX_TEXCOORD = 114,
  SAX_COLOR = 115,
  SAX_ATTRIBUTE = 128,
  SAX_GENERIC = 255
};

// ---- attribute readers ------------------------------------------------------------------------

class brSaxAttr {
public:
  explicit brSaxAttr(char const *name);
  virtual ~brSaxAttr() {}
  brSaxAttr(brSaxAttr const &) = delete;
  brSaxAttr &operator=(brSaxAttr const &) = delete;

  virtual void Reset() = 0;
  virtual void Release() { Reset(); }
  // true when a value was stored.
  virtual bool Parse(brSaxReadCtx *ctx, brXCh const *value) = 0;

  brXCh const *Name() const { return m_name; }

private:
  brXCh m_name[64];
};

class brSaxAttrString : public brSaxAttr {
public:
  brSaxAttrString(char const *name, char **dst) : brSaxAttr(name), m_dst(dst) { *dst = nullptr; }
  ~brSaxAttrString() override { Reset(); }
  void Reset() override;
  bool Parse(brSaxReadCtx *ctx, brXCh const *value) override;

private:
  char **m_dst;
};

class brSaxAttrInt : public brSaxAttr {
public:
  brSaxAttrInt(char const *name, int *dst, int def) : brSaxAttr(name), m_dst(dst), m_def(def) {}
  void Reset() override { *m_dst = m_def; }
  bool Parse(brSaxReadCtx *ctx, brXCh const *value) override;

private:
  int *m_dst;
  int m_def;
};

class brSaxAttrReal : public brSaxAttr {
public:
  brSaxAttrReal(char const *name, double *dst, double def)
      : brSaxAttr(name), m_dst(dst), m_def(def) {}
  void Reset() override { *m_dst = m_def; }
  bool Parse(brSaxReadCtx *ctx, brXCh const *value) override;

private:
  double *m_dst;
  double m_def;
};

class brSaxAttrVector : public brSaxAttr {
public:
  brSaxAttrVector(char const *name, brVector *dst, brVector const &def, int k)
      : brSaxAttr(name), m_dst(dst), m_def(def), m_k(k) {}
  void Reset() override { *m_dst = m_def; }
  bool Parse(brSaxReadCtx *ctx, brXCh const *value) override;

private:
  brVector *m_dst;
  brVector m_def;
  int m_k;
};

class brSaxAttrVectorFlag : public brSaxAttr {
public:
  brSaxAttrVectorFlag(char const *name, brVector *dst, int *flag, brVector const &def)
      : brSaxAttr(name), m_dst(dst), m_flag(flag), m_def(def) {}
  void Reset() override {
    *m_dst = m_def;
    *m_flag = 0;
  }
  bool Parse(brSaxReadCtx *ctx, brXCh const *value) override;

private:
  brVector *m_dst;
  int *m_flag;
  brVector m_def;
};

class brSaxAttrRotation : public brSaxAttr {
public:
  brSaxAttrRotation(char const *name, brVector *axis, double *angle, brVector const &defAxis,
                    double defAngle)
      : brSaxAttr(name), m_axis(axis), m_angle(angle), m_defAxis(defAxis), m_defAngle(defAngle) {}
  void Reset() override {
    *m_axis = m_defAxis;
    *m_angle = m_defAngle;
  }
  bool Parse(brSaxReadCtx *ctx, brXCh const *value) override;

private:
  brVector *m_axis;
  double *m_angle;
  brVector m_defAxis;
  double m_defAngle;
};

class brSaxAttrEnum : public brSaxAttr {
public:
  // names: null-terminated; values: parallel to names, or null for the index.
  brSaxAttrEnum(char const *name, int *dst, char const *const *names, int const *values, int def)
      : brSaxAttr(name), m_dst(dst), m_names(names), m_values(values), m_def(def) {}
  void Reset() override { *m_dst = m_def; }
  bool Parse(brSaxReadCtx *ctx, brXCh const *value) override;

private:
  int *m_dst;
  char const *const *m_names;
  int const *m_values;
  int m_def;
};

class brSaxAttrIntArray : public brSaxAttr {
public:
  brSaxAttrIntArray(char const *name, int const **data, int *count, int initial = -1)
      : brSaxAttr(name), m_data(data), m_count(count), m_initial(initial) {
    *data = nullptr;
    *count = 0;
  }
  void Reset() override;
  bool Parse(brSaxReadCtx *ctx, brXCh const *value) override;

private:
  int const **m_data;
  int *m_count;
  int m_initial;
  brArray<int> m_own;
};

class brSaxAttrIntList : public brSaxAttr {
public:
  brSaxAttrIntList(char const *name, brArray<int> *target, int s, int e)
      : brSaxAttr(name), m_target(target), m_s(s), m_e(e) {}
  void Reset() override { m_target->Resize(m_s + m_e); }
  bool Parse(brSaxReadCtx *ctx, brXCh const *value) override;

private:
  brArray<int> *m_target;
  int m_s, m_e;
};

class brSaxAttrRealList : public brSaxAttr {
public:
  brSaxAttrRealList(char const *name, brArray<double> *target, int s, int e)
      : brSaxAttr(name), m_target(target), m_s(s), m_e(e) {}
  void Reset() override { m_target->Resize(m_s + m_e); }
  bool Parse(brSaxReadCtx *ctx, brXCh const *value) override;

private:
  brArray<double> *m_target;
  int m_s, m_e;
};

// Kernel attributes of a class registered in the world under the key: text, one real, one vector.
class brSaxAttrAtBase : public brSaxAttr {
public:
  brSaxAttrAtBase(char const *name, brPtr<brAtData> *dst, char const *key)
      : brSaxAttr(name), m_dst(dst), m_key(key) {}
  void Reset() override { *m_dst = nullptr; }

protected:
  // A new attribute of the key's class with the destination released; null (destination kept)
  // when the world does not know the key.
  brPtr<brAtData> NewAttr() const;
  brPtr<brAtData> *m_dst;
  char const *m_key;
};

class brSaxAttrAtString : public brSaxAttrAtBase {
public:
  using brSaxAttrAtBase::brSaxAttrAtBase;
  bool Parse(brSaxReadCtx *ctx, brXCh const *value) override;
};

class brSaxAttrAtReal : public brSaxAttrAtBase {
public:
  using brSaxAttrAtBase::brSaxAttrAtBase;
  bool Parse(brSaxReadCtx *ctx, brXCh const *value) override;
};

class brSaxAttrAtVector : public brSaxAttrAtBase {
public:
  using brSaxAttrAtBase::brSaxAttrAtBase;
  bool Parse(brSaxReadCtx *ctx, brXCh const *value) override;
};

// ---- handler base -------------------------------------------------------------------------------

class brSaxElemBase {
public:
  brSaxElemBase(char const *name, brSaxReadCtx *ctx);
  virtual ~brSaxElemBase();
  brSaxElemBase(brSaxElemBase const &) = delete;
  brSaxElemBase &operator=(brSaxElemBase const &) = delete;

  virtual int ElemType() const = 0;
  virtual bool IsProp() const { return false; }
  virtual void RootStart(brSaxElemBase *) {}
  virtual void Start(brSaxStack &, xercesc::AttributeList &) {}
  // Character data of one run between tags, joined and terminated.
  virtual void Chars(brSaxStack &, brXCh const *, int) {}
  // The front of a long run whose rest is still to come, for a handler that reads it as it
  // arrives: the characters it used (the rest comes again with what follows, the last of it
  // through Chars). 0 keeps the whole run for Chars.
  virtual int CharsPart(brSaxStack &, brXCh *, int) { return 0; }
  virtual void End(brSaxStack &) {}
  virtual void RootEnd(brSaxElemBase *) {}

  brXCh const *Name() const { return m_name.c_str(); }
  // The element that keeps unknown markup below this one (the root's and unknown elements'), or
  // null.
  virtual xercesc::DOMElement *DomElem() const { return nullptr; }
  brSaxReadCtx *Ctx() const { return m_ctx; }
  void SetCtx(brSaxReadCtx *ctx) { m_ctx = ctx; }

  void AddAttr(brSaxAttr *reader);
  brSaxAttr *FindAttr(brXCh const *name) const;
  int ReadAttrs(xercesc::AttributeList &at);
  void ResetAttrs();
  void ReleaseAttrs();
  static brSaxElemBase *FindOnStack(int type, brSaxStack const &st);
  static int HashName(brXCh const *name, int m);

  // Values of attribute and character data.
  int ReadVectors(brXCh const *text, brArray<brVector> &target, int k, int m) const;
  // Vectors of k numbers appended to target until one does not scan; the number appended,
  // *used the characters they took.
  static int AppendVectors(brXCh const *text, brArray<brVector> &target, int k, int *used);
  // AppendVectors on the front of a run that goes on: the characters used. A vector that the
  // part's end may cut waits for the rest; where the text stops holding vectors, *stop is set
  // and the whole part counts as used (ReadVectors stops there too). text[n] is the string's
  // terminator; the text is written to while it is read and given back as it was.
  static int AppendVectorsPart(brXCh *text, int n, brArray<brVector> &target, int k, bool *stop);
  int ReadBinary(brXCh const *text, int n, brArray<char> &bytes) const;
  double SnapAngle(double a) const;
  void ReadTransform(xercesc::AttributeList &at, brMatrix &result, int withProjection);
  void ReadTransforms(xercesc::AttributeList &at, brArray<brMatrix> &result);
  brMatrix ScaleRotateMove(brVector const &sc, brVector const &axis, double angle,
                           brVector const &tr) const;

private:
  template <class F> void ReadOtherAttrs(xercesc::AttributeList &at, F f);

  std::u16string m_name;
  brSaxReadCtx *m_ctx;
  brArray<brSaxAttr *> m_readers;
  brSaxAttr *m_table[61];
};

// Unregistered elements: one object per occurrence, deleted at its end. Nothing is built; with a
// DOM document the markup below the root is kept there.
class brSaxElemGeneric : public brSaxElemBase {
public:
  brSaxElemGeneric(brXCh const *name, brSaxReadCtx *ctx);
  int ElemType() const override { return SAX_GENERIC; }
  void Start(brSaxStack &st, xercesc::AttributeList &at) override;
  void Chars(brSaxStack &st, brXCh const *t, int n) override;
  xercesc::DOMElement *DomElem() const override { return m_elem; }

private:
  std::u16string m_tag;
  xercesc::DOMElement *m_elem = nullptr;
};

// Container elements with a type code of their own and nothing else.
class brSaxElemPlain : public brSaxElemBase {
public:
  brSaxElemPlain(char const *name, brSaxReadCtx *ctx, int type)
      : brSaxElemBase(name, ctx), m_type(type) {}
  int ElemType() const override { return m_type; }

private:
  int m_type;
};

#endif
