// "Attribute": one typed kernel attribute for the element that encloses it, given as text
// ("value") or as base64 character data; "TextureProjection" and "TextureTransform": the
// texture placement matrices of faces.
#include <xercesc/sax/AttributeList.hpp>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "brAtValue.h"
#include "brError.h"
#include "brModel.h"
#include "brSaxElems.h"
#include "brWorld.h"

namespace {

constexpr char kSrc[] = "brSaxElemAttribute";

// The element-property list of an older writer lacks its section header: a list of three or
// more texts whose second text is not "section" gets one in front.
brPtr<brAtData> WithSectionHeader(brPtr<brAtData> const &a) {
  // Three conditions guard the change: the exact attribute name, class 16, which makes the cast of
  // the data to an array of texts valid, and at least three entries. When one fails, the caller
  // gets its own attribute back.
  if (std::strcmp(a->AtName(), "_*_ElementProperty") != 0 || a->AtClass() != 16 ||
      a->AtSize() < 3)
    return a;
  brArray<char> const *v = static_cast<brArray<char> const *>(a->AtData());
  if (v[1].Size() > 0 && std::strncmp(v[1].Data(), "section", static_cast<size_t>(v[1].Size())) == 0 &&
      (v[1].Size() == 7 || v[1][7] == 0))
    return a;
  brArray<brArray<char>> now;
  // Each text goes in with its closing zero, so "section" takes 8 bytes. The old entries follow in
  // their order: a list of 5 texts becomes one of 8.
  for (char const *t : {"", "section", "Pro/E"})
    now.Insert(brArray<char>(t, static_cast<int>(std::strlen(t)) + 1), -1);
  for (int i = 0; i < a->AtSize(); i++) now.Insert(v[i], -1);
  brPtr<brAtData> out(new brAtCharArray("_*_ElementProperty"));
  out->SetData(now.Data(), now.Size());
  return out;
}

// A value that does not decode adds nothing; the read goes on.
brPtr<brAtData> Decoded(brPtr<brAtData> const &proto, int text, char const *buf, int n) {
  int used = 0;
  // Just a format fault is turned into a null result. Other exceptions, such as brErrNoMemory,
  // pass on to the caller.
  try {
    return brPtr<brAtData>(proto->Decode(text, buf, n, &used));
  } catch (brErrInvFormat const &) {
    return brPtr<brAtData>();
  }
}

}  // namespace

brSaxElemAttribute::brSaxElemAttribute(brSaxReadCtx *ctx) : brSaxElemBase("Attribute", ctx) {
  // The base class owns these readers. Each one puts a heap copy of its text into the member, and
  // after a Reset an attribute that does not occur leaves its member null, which Start tests.
  AddAttr(new brSaxAttrString("class", &m_class));
  AddAttr(new brSaxAttrString("type", &m_type));
  AddAttr(new brSaxAttrString("key", &m_key));
  AddAttr(new brSaxAttrString("value", &m_value));
}

brSaxElemAttribute::~brSaxElemAttribute() {}

// parentAt: the stack position of the element that encloses the Attribute element.
bool brSaxElemAttribute::HandOn(brSaxStack const &st, int parentAt, brPtr<brAtData> const &a) {
  static int const kOwners[] = {SAX_VTX, SAX_EDGE, SAX_FACE, SAX_SHELL, SAX_GROUP, SAX_LAYER};
  for (int type : kOwners) {
    brSaxElemBase *o = FindOnStack(type, st);
    if (!o) continue;
    if (type == SAX_GROUP) {
      static_cast<brSaxElemGroup *>(o)->AddPending(a);
      return true;
    }
    if (type == SAX_LAYER) {
      static_cast<brSaxElemLayer *>(o)->AddPending(a);
      return true;
    }
    // Vertex, edge, face and shell attributes are all gathered by the innermost shell. Without one
    // the attribute is dropped, even if a group or layer is open.
    brSaxElemShell *s = static_cast<brSaxElemShell *>(FindOnStack(SAX_SHELL, st));
    if (!s) return false;
    (type == SAX_VTX    ? s->VxAttrs
     : type == SAX_EDGE ? s->EdAttrs
     : type == SAX_FACE ? s->FcAttrs
                        : s->ShlAttrs)
        .Insert(a, -1);
    return true;
  }
  if (parentAt < 0 || parentAt >= st.Size()) return false;
  brSaxElemBase *p = st[parentAt];
  if (p->IsProp()) {
    static_cast<brSaxElemProp *>(p)->SetRecordAttr(a);
    return true;
  }
  if (p->ElemType() == SAX_XVL3) {
    brModel *m = static_cast<brSaxElemXVL3 *>(p)->Model();
    if (!m) return false;
    m->SetAttr(a, 0);
    return true;
  }
  return false;
}

void brSaxElemAttribute::Start(brSaxStack &st, xercesc::AttributeList &at) {
  // Cleared before the first early return, so that character data following a refused start is
  // ignored by Chars.
  m_proto = nullptr;
  static int const kOwners[] = {SAX_VTX, SAX_EDGE, SAX_FACE, SAX_SHELL, SAX_GROUP, SAX_LAYER};
  bool owner = false;
  for (int type : kOwners) owner = owner || FindOnStack(type, st);
  brSaxElemBase *parent = st.Size() > 0 ? st[st.Size() - 1] : nullptr;
  bool toModel = !owner && parent && parent->ElemType() == SAX_XVL3;
  if (!owner && !(parent && (parent->IsProp() || toModel))) return;
  ReadAttrs(at);
  if (!m_type || !m_key) return;
  long code = m_class ? std::strtol(m_class, nullptr, 10) : 0;
  // Type and key are joined without a separator: "F@" and "TxtPrj" give "F@TxtPrj".
  std::string name = std::string(m_type) + m_key;
  brSaxElemXVL3 *root = brSaxRootOf(st);
  brModel *m = root ? root->Model() : nullptr;
  if (!m) return;
  // An attribute the model already has is kept unless the mode is 4. As m_proto is still null
  // here, the character data is skipped too.
  if (toModel && m->FindAttr(name.c_str()) && Ctx()->AttrMode() != 4) return;
  // A name that is already registered keeps its registered class; the "class" given in the file
  // counts just for a new name.
  brPtr<brAtData> proto = brCurWorld->FindAttr(name.c_str());
  if (!proto) {
    int c = static_cast<int>(code);
    bool known = (c >= 0 && c <= 4) || (c >= 8 && c <= 12) || (c >= 16 && c <= 18);
    // Narrowing could turn a large number into a known class: with a 64-bit long, 4294967296
    // becomes 0. Comparing with the unnarrowed code rejects it, and the attribute is registered
    // under class -2.
    if (code != c) known = false;
    proto = brPtr<brAtData>(brAtNewByClass(known ? c : -2, name.c_str()));
    brCurWorld->RegAttr(proto);
  }
  m_proto = proto;
  if (!m_value) return;
  brPtr<brAtData> inst;
  size_t len = std::strlen(m_value);
  if (len == 0) {
    inst = brPtr<brAtData>(proto->Instance());
  } else if (proto->BaseClass() == 0) {
    inst = brPtr<brAtData>(proto->Instance());
    inst->SetData(m_value, static_cast<int>(len) + 1);
  } else {
    std::string text = std::string(m_value) + " ";
    inst = Decoded(proto, 1, text.c_str(), static_cast<int>(text.size()));
    if (!inst || inst->AtSize() < 1) return;
  }
  // The element itself is not on the stack yet, so its parent is the top entry. In Chars it is on
  // the stack, and the parent sits one lower.
  HandOn(st, st.Size() - 1, inst);
}

void brSaxElemAttribute::Chars(brSaxStack &st, brXCh const *t, int n) {
  if (!m_proto || n <= 0) return;
  brArray<char> bytes;
  int got;
  try {
    // The count sets the size of the byte buffer; it is not passed to the decoder as the length of
    // the text.
    got = ReadBinary(t, n + 16, bytes);
  } catch (std::bad_alloc const &) {
    throw brErrNoMemory(kSrc, 200);
  } catch (brErrNoMemory const &) {
    // The decoded bytes' buffer is this handler's: its failure names the handler.
    throw brErrNoMemory(kSrc, 200);
  }
  brPtr<brAtData> inst;
  // Class -2 has no decoding: its bytes are stored as they come.
  if (m_proto->BaseClass() == -2) {
    inst = brPtr<brAtData>(m_proto->Instance());
    inst->SetData(bytes.Data(), got);
  } else {
    // The decoder may look one byte past the data: the buffer has room for it.
    bytes.Resize(got + 1);
    bytes[got] = 0;
    inst = Decoded(m_proto, 0, bytes.Data(), got + 1);
  }
  if (!inst) return;
  inst = WithSectionHeader(inst);
  HandOn(st, st.Size() - 2, inst);
}

// ---- texture placement --------------------------------------------------------------------------

brSaxElemTxtPlace::brSaxElemTxtPlace(char const *name, brSaxReadCtx *ctx, int type)
    : brSaxElemBase(name, ctx), m_type(type) {}

// Inside a face the matrix joins that shell's face attributes. Outside a face but inside the faces
// element it goes to Common. Elsewhere it is dropped.
void brSaxElemTxtPlace::Place(brSaxStack const &st, brMatrix const &mat, brPtr<brAtData> const &a) {
  a->SetData(&mat, 1);
  brSaxElemShell *s = static_cast<brSaxElemShell *>(FindOnStack(SAX_SHELL, st));
  if (!s) return;
  if (FindOnStack(SAX_FACE, st))
    s->FcAttrs.Insert(a, -1);
  else if (brSaxElemBase *fs = FindOnStack(SAX_FACES, st))
    static_cast<brSaxElemMembers *>(fs)->Common.Insert(a, -1);
}

brSaxElemTextureProjection::brSaxElemTextureProjection(brSaxReadCtx *ctx)
    : brSaxElemTxtPlace("TextureProjection", ctx, SAX_TXTPROJECTION) {}

void brSaxElemTextureProjection::Start(brSaxStack &st, xercesc::AttributeList &at) {
  brMatrix mat;
  ReadTransform(at, mat, 1);
  Place(st, mat, brPtr<brAtData>(new brAtTxtPrj("F@TxtPrj")));
}

brSaxElemTextureTransform::brSaxElemTextureTransform(brSaxReadCtx *ctx)
    : brSaxElemTxtPlace("TextureTransform", ctx, SAX_TXTTRANSFORM) {
  AddAttr(new brSaxAttrVector("center", &m_center, brVector(0, 0, 0), 2));
  AddAttr(new brSaxAttrVector("scale", &m_scale, brVector(1, 1, 1), 2));
  AddAttr(new brSaxAttrReal("rotation", &m_rot, 0.0));
  AddAttr(new brSaxAttrVector("translation", &m_trans, brVector(0, 0, 0), 2));
}

void brSaxElemTextureTransform::Start(brSaxStack &st, xercesc::AttributeList &at) {
  brMatrix mat;
  ReadAttrs(at);
  // The readers scan two components, so the third is fixed here: no shift and no scaling along z.
  m_center.Z_() = 0;
  m_scale.Z_() = 1;
  m_trans.Z_() = 0;
  // Scaling and rotation act about the centre, hence the move there and back. With centre (0.5,
  // 0.5), scale 2 and no rotation or translation, (1, 0.5) goes to (0.5, 0), (1, 0) and then (1.5,
  // 0.5).
  mat.Move(-m_center);
  mat.Scale(m_scale.X(), m_scale.Y(), m_scale.Z());
  mat.Rotate(brVector(0, 0, 1), SnapAngle(m_rot));
  mat.Move(m_center);
  mat.Move(m_trans);
  double tol = brCurEps ? brCurEps->DistTol() : 1e-6;
  // The centre rides in the column the affine transform does not use, to be read back.
  if (!(m_center * m_center <= tol * tol)) {
    // Written after the last move, and just for a centre farther than the tolerance from the
    // origin.
    mat.M_(0, 3) = m_center.X();
    mat.M_(1, 3) = m_center.Y();
    mat.M_(2, 3) = m_center.Z();
  }
  Place(st, mat, brPtr<brAtData>(new brAtTxtTrs("F@TxtTrs")));
}
