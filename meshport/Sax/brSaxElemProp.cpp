// Property elements: records of the model's property tables defined by "Id" or referred to by
// "Ref", their placement in the table, and the naming pass at the root's end; materials and
// textures.
#include <xercesc/sax/AttributeList.hpp>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "brError.h"
#include "brSaxReadCtx.h"
#include "brModel.h"
#include "brPropOp.h"
#include "brPropTab.h"
#include "brSaxElems.h"
#include "brSaxPropTab.h"
#include "brWorld.h"

namespace {

// Reads property elements, which either define a table record through an Id or attach an existing
// one through a Ref. The shared base class does most of the work: RootStart notes how many records
// the table already holds, Start hands references to the enclosing element, End picks an index and
// lets the derived class's Store place the record, and RootEnd gives default-named or clashing
// records their final names. The count noted at the start must stay unchanged until RootEnd, since
// it separates earlier records from the ones this document adds.
constexpr char kSrc[] = "brSaxElemProp";
using namespace brSaxProp;

brSaxElemXVL3 *RootOf(brSaxStack const &st) { return brSaxRootOf(st); }

char const *const kFalseTrue[] = {"false", "true", nullptr};
char const *const kMappings[] = {"normal", "environment", "reflection", nullptr};
int const kMappingValues[] = {0, 4096, 8192};
char const *const kFiles[] = {"PIXEL", "pixel", "JPEG", "jpeg", "PNG", "png",
                              "BMP",   "bmp",   "TIFF", "tiff", nullptr};
// The format numbers share no bits with the mapping numbers, so Store can join the two with a
// bitwise or: environment with PNG gives 4096 | 258 = 4354.
int const kFileValues[] = {256, 256, 257, 257, 258, 258, 259, 259, 260, 260};

}  // namespace

// ---- base -------------------------------------------------------------------------------------

brSaxElemProp::brSaxElemProp(char const *name, brSaxReadCtx *ctx) : brSaxElemBase(name, ctx) {
  AddAttr(new brSaxAttrString("Id", &m_id));
  AddAttr(new brSaxAttrString("Ref", &m_ref));
}

brSaxElemProp::~brSaxElemProp() {}

brModel *brSaxElemProp::Model() const { return CurModel(); }

// With current false this returns the count noted at the root's start, otherwise the count in the
// table now. Slot 0 is not counted, so a table of 5 entries gives 4, and a missing table gives 0.
int brSaxElemProp::Count(bool current) const {
  if (!current) return m_count;
  brModel *m = Model();
  if (!m) return 0;
  brPtr<brAtData> t = m->FindAttr(TabName());
  return t && t->AtSize() > 0 ? t->AtSize() - 1 : 0;
}

void brSaxElemProp::NoteCount() { m_count = Count(true); }

void brSaxElemProp::NoteMergeCount() { m_mergeCount = Count(true); }

void brSaxElemProp::RootStart(brSaxElemBase *) {
  NoteCount();
  brSaxReadCtx *c = Ctx();
  if (c->MergeMode() == 0x40 && !c->LinkTarget())
    NoteMergeCount();
  else
    m_mergeCount = 0;
}

brPtr<brAtData> brSaxElemProp::MakeRefAttr(int index) const {
  brPropTabOpBase op(TabName(), IdxName(), Model());
  return op.MakeIdxAttr(index, 0);
}

// Returns N for a name made of the default prefix and a positive number N, and 0 for other names,
// which End then treats as ordinary ones. A number at or above kMaxIndex ends the read with an
// error, because it would become a table index.
int brSaxElemProp::DefaultNumber(char const *name) const {
  if (!name) return 0;
  char const *p = DefaultPrefix();
  size_t n = std::strlen(p);
  if (std::strncmp(name, p, n) != 0 || !AllDigits(name + n)) return 0;
  long v = Number(name + n);
  if (v <= 0) return 0;
  if (v >= kMaxIndex) throw brErrInvFormat(kSrc, 100);
  return static_cast<int>(v);
}

long brSaxElemProp::NumberedName(char const *name) {
  if (!name || !AllDigits(name)) return 0;
  long v = Number(name);
  return v > 0 ? v : 0;
}

bool brSaxElemProp::IsDefaultName(char const *nm) const {
  if (!nm) return false;
  size_t n = std::strlen(DefaultPrefix());
  if (std::strncmp(nm, DefaultPrefix(), n) != 0 || !AllDigits(nm + n)) return false;
  return Number(nm + n) > 0;
}

void brSaxElemProp::Start(brSaxStack &st, xercesc::AttributeList &at) {
  // The handler serves one element after another, so an attribute left from the previous record
  // must not reach this one.
  m_recAttr = nullptr;
  if (brArray<brMatrix> *t = TransformsTarget())
    ReadTransforms(at, *t);
  else if (brMatrix *m = TransformTarget())
    ReadTransform(at, *m, 1);
  else
    ReadAttrs(at);
  if (!m_ref) return;
  brSaxElemXVL3 *root = RootOf(st);
  if (!root || !root->Model()) return;
  int key = root->IDs()->Find(root->Model(), m_ref, nullptr, PropKind());
  if (key == 0) return;
  brPtr<brAtData> a = MakeRefAttr(key & 0xFFFFFF);
  if (!a) return;
  brSaxElemShell *s = static_cast<brSaxElemShell *>(FindOnStack(SAX_SHELL, st));
  // The innermost owner is tested first, because the enclosing elements are on the stack as well:
  // a reference inside a face would also match its shell. The lists common to faces, edges or
  // vertices come next, then the shell, the group and the layer.
  if (s && FindOnStack(SAX_FACE, st)) {
    s->FcAttrs.Insert(a, -1);
  } else if (s && FindOnStack(SAX_EDGE, st)) {
    s->EdAttrs.Insert(a, -1);
  } else if (s && FindOnStack(SAX_VTX, st)) {
    s->VxAttrs.Insert(a, -1);
  } else if (brSaxElemBase *mb = FindOnStack(SAX_FACES, st)) {
    static_cast<brSaxElemMembers *>(mb)->Common.Insert(a, -1);
  } else if (brSaxElemBase *mb2 = FindOnStack(SAX_EDGES, st)) {
    static_cast<brSaxElemMembers *>(mb2)->Common.Insert(a, -1);
  } else if (brSaxElemBase *mb3 = FindOnStack(SAX_VERTICES, st)) {
    static_cast<brSaxElemMembers *>(mb3)->Common.Insert(a, -1);
  } else if (s) {
    s->ShlAttrs.Insert(a, -1);
  } else if (brSaxElemBase *g = FindOnStack(SAX_GROUP, st)) {
    static_cast<brSaxElemGroup *>(g)->AddPending(a);
  } else if (brSaxElemBase *l = FindOnStack(SAX_LAYER, st)) {
    static_cast<brSaxElemLayer *>(l)->AddPending(a);
  }
}

void brSaxElemProp::End(brSaxStack &st) {
  if (m_ref || !m_id) return;
  brSaxElemXVL3 *root = RootOf(st);
  if (!root || !root->Model()) return;
  brSaxReadCtx *c = Ctx();
  int n = DefaultNumber(m_id);
  int c0 = Count(false);
  int index = 0;
  if (n >= 1) {
    // A default number counts within its own document, so it is moved past the records already
    // there: number 3 with 10 earlier records lands at index 13.
    if (static_cast<long>(n) + c0 >= kMaxIndex) throw brErrInvFormat(kSrc, 200);
    if (c->MergeMode() == 0x40 && c->LinkTarget()) {
      // In a linked document the slot counted from the merge count is tried first; a result below
      // 1 leads to the slot past the noted records instead.
      index = Store(n + MergeCount(), 1, root);
      if (index < 1) index = Store(n + c0, 0, root);
    } else {
      index = Store(n + c0, 0, root);
    }
  } else if (c->AttrMode() == 8) {
    // The record is added even if its name is already in use; RootEnd sorts out the clash
    // afterwards.
    index = Store(0, 0, root);
  } else {
    int d = 0;
    // Only records from before this document are compared, so two elements with the same Id in one
    // document do not match each other here.
    for (int i = 1; i <= c0 && !d; i++) {
      brPropData const *r = Record(i);
      if (r && r->IsAlive() && r->PropName() && std::strcmp(r->PropName(), m_id) == 0) d = i;
    }
    if (d) {
      // Mode 2 creates no new record and keeps the earlier one; an attribute mode of 4 sends the
      // new record to the same index with mode 0 instead.
      Store(d, c->AttrMode() == 4 ? 0 : 2, root);
      index = d;
    } else {
      index = Store(0, 0, root);
    }
  }
  // The kind goes into the high bits and the index into the low 24, the form that Start takes
  // apart when it resolves a Ref.
  if (index > 0) root->IDs()->Add(root->Model(), (PropKind() << 24) | index);
  m_recAttr = nullptr;
}

void brSaxElemProp::RootEnd(brSaxElemBase *) {
  brSaxReadCtx *c = Ctx();
  int c0 = Count(false);
  auto isDefault = [this](char const *nm) { return !nm || IsDefaultName(nm); };
  char num[16];
  if (c->MergeMode() == 0x40 && c->LinkTarget())
    for (int i = MergeCount() + 1; i <= c0; i++) {
      brPropData const *r = Record(i);
      if (r && r->IsAlive() && isDefault(r->PropName())) {
        std::snprintf(num, sizeof num, "%d", i);
        SetRecordName(i, num);
      }
    }
  int now = Count(true);
  // Records past the noted count came from this document. Those without a name, or with a default
  // one, are named after their index, so the record at 13 is called "13".
  for (int i = c0 + 1; i <= now; i++) {
    brPropData const *r = Record(i);
    if (!r || !r->IsAlive()) continue;
    char const *nm = r->PropName();
    if (isDefault(nm)) {
      std::snprintf(num, sizeof num, "%d", i);
      SetRecordName(i, num);
      continue;
    }
    if (c->AttrMode() != 8) continue;
    int const len = static_cast<int>(std::strlen(nm));
    int be = brAtIDBase::BaseEnd(nm);
    // A name may end in a blank, a percent sign and a number; be is where the base stops, and
    // skipping two characters leads to the number.
    long own = be < len ? Number(nm + be + 2) : 0;
    int same = 0;
    bool exact = false;
    long largest = 0;
    for (int j = 1; j <= c0; j++) {
      brPropData const *o = Record(j);
      if (!o || !o->IsAlive() || !o->PropName() || isDefault(o->PropName())) continue;
      int oe = brAtIDBase::BaseEnd(o->PropName());
      if (oe != be || std::strncmp(o->PropName(), nm, static_cast<size_t>(be)) != 0) continue;
      same++;
      if (std::strcmp(o->PropName(), nm) == 0) exact = true;
      if (o->PropName()[oe]) {
        long v = Number(o->PropName() + oe + 2);
        if (v > largest) largest = v;
      }
    }
    if (!same) continue;
    long k;
    // The new number starts above the largest earlier one, and the record's own number keeps the
    // new records apart. With "Red" and "Red %2" present, a new "Red" becomes "Red %3", "Red %1"
    // becomes "Red %4" and "Red %2" becomes "Red %5". A plain name without an exact match stays as
    // it is.
    if (be < len)
      k = own + 1;
    else if (exact)
      k = 1;
    else
      continue;
    // The caller learns which records were renamed and what they were called before.
    if (brArray<int> *keys = c->RenameKeys()) keys->Insert(i + (PropKind() << 24), -1);
    if (brArray<brArray<char>> *names = c->RenameNames())
      names->Insert(brArray<char>(nm, len + 1), -1);
    // The base and " %" with the number: the base's length and 64 bytes hold it.
    std::unique_ptr<char[]> renamed(new (std::nothrow) char[static_cast<size_t>(be) + 64]);
    if (!renamed) throw brErrNoMemory(kSrc, 466);
    std::memcpy(renamed.get(), nm, static_cast<size_t>(be));
    // The base was copied without a terminator; snprintf writes it together with the suffix.
    std::snprintf(renamed.get() + be, 64, " %%%ld", largest + k);
    SetRecordName(i, renamed.get());
  }
}

// ---- Material ---------------------------------------------------------------------------------

brSaxElemMaterial::brSaxElemMaterial(brSaxReadCtx *ctx) : brSaxElemProp("Material", ctx) {
  AddAttr(new brSaxAttrReal("ambientIntensity", &m_amb, 0.2));
  AddAttr(new brSaxAttrVector("diffuseColor", &m_dif, brVector(0.8, 0.8, 0.8), 3));
  AddAttr(new brSaxAttrVector("emissiveColor", &m_emi, brVector(0, 0, 0), 3));
  AddAttr(new brSaxAttrReal("shininess", &m_shin, 0.2));
  AddAttr(new brSaxAttrVector("specularColor", &m_spc, brVector(0, 0, 0), 3));
  AddAttr(new brSaxAttrReal("transparency", &m_trs, 0.0));
}

brPropData const *brSaxElemMaterial::Record(int i) const {
  return RecordOf<brMaterial>(Model(), TabName(), i);
}

int brSaxElemMaterial::Store(int index, int mode, brSaxElemBase *) {
  if (mode == 2) return index;
  brMaterial rec(m_id, m_amb, m_dif, m_emi, m_shin, m_spc, m_trs);
  if (m_recAttr) rec.SetPropAttr(m_recAttr);
  return PlaceRecord(*this, rec, index, mode);
}

void brSaxElemMaterial::SetRecordName(int i, char const *name) {
  RenameRecord<brMaterial>(*this, i, name);
}

// ---- Texture, EnvTexture ----------------------------------------------------------------------

brSaxElemTextureBase::brSaxElemTextureBase(char const *name, brSaxReadCtx *ctx, Kind const &kind)
    : brSaxElemProp(name, ctx), m_kind(kind) {
  AddAttr(new brSaxAttrString("url", &m_url));
  AddAttr(new brSaxAttrString("bin", &m_bin));
  AddAttr(new brSaxAttrEnum("repeatS", &m_repS, kFalseTrue, nullptr, 1));
  AddAttr(new brSaxAttrEnum("repeatT", &m_repT, kFalseTrue, nullptr, 1));
  AddAttr(new brSaxAttrEnum("mapping", &m_mapping, kMappings, kMappingValues, 0));
  AddAttr(new brSaxAttrEnum("file", &m_file, kFiles, kFileValues, 257));
  AddAttr(new brSaxAttrReal("blend", &m_blend, 1.0));
}

brSaxElemTextureBase::~brSaxElemTextureBase() {}

brPropData const *brSaxElemTextureBase::Record(int i) const {
  return RecordOf<brTexture>(Model(), TabName(), i);
}

int brSaxElemTextureBase::Store(int index, int mode, brSaxElemBase *rootBase) {
  if (mode == 2) return index;
  brSaxReadCtx *c = Ctx();
  std::string data;
  int type;
  if (m_bin) {
    data = m_bin;
    type = m_mapping;
  } else {
    char const *base = nullptr;
    brPropOp *op = brPropOp::Cur();
    // When reading into a target model, the base address set on the model is preferred, then the
    // context's base; without either the address stays as written.
    if (c->TargetModel() && op->GetTxtURL(Model())) base = op->GetTxtURL(Model());
    else if (c->BaseURL()[0]) base = c->BaseURL();
    char *rel = base && m_url ? brFileXVL3Impl::RelativeURL(base, c->DocPath(), m_url, 1) : nullptr;
    data = rel ? rel : (m_url ? m_url : "");
    // The resolved address has been copied into data, so its buffer is released here; free accepts
    // null.
    std::free(rel);
    type = m_mapping | m_file;
  }
  // S takes bit 0 and T takes bit 1, so repeating both ways gives 3.
  int rep = m_repS | m_repT << 1;
  double blend = m_mapping == 0 ? 1.0 : m_blend;
  brTexture rec(m_id, type, rep, data.c_str(), static_cast<int>(data.size()) + 1, blend);
  if (m_recAttr) rec.SetPropAttr(m_recAttr);
  brSaxElemXVL3 *root = static_cast<brSaxElemXVL3 *>(rootBase);
  bool resolved = ResolveBlocks(rec, root);
  int used = PlaceRecord(*this, rec, index, mode);
  // The named block has not been read yet, so the record's key is kept for ResolveBinaries to
  // complete it.
  if (mode == 0 && m_bin && !resolved && used > 0) root->Unresolved.Insert(used | PropKind() << 24, -1);
  return used;
}

void brSaxElemTextureBase::ResolveBinaries(brSaxElemBase *rootBase) {
  brSaxElemXVL3 *root = static_cast<brSaxElemXVL3 *>(rootBase);
  // Pending blocks come first, so that the search for equal records compares completed data.
  ResolvePending<brTexture>(*this, root);
  DropEqualAdded<brTexture>(*this, root);
}

void brSaxElemTextureBase::SetRecordName(int i, char const *name) {
  RenameRecord<brTexture>(*this, i, name);
}
