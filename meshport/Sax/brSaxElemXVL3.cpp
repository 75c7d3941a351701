// The root element "XVL3": prepares the model and the identifier table of a read, and hands the
// model over at its end; Cancel takes a read back.
#include <xercesc/dom/DOM.hpp>
#include <xercesc/sax/AttributeList.hpp>

#include <cstring>

#include "brError.h"
#include "brSaxReadCtx.h"
#include "brHistory.h"
#include "brModel.h"
#include "brPropOp.h"
#include "brSaxElems.h"
#include "brTopo.h"
#include "brWorld.h"

namespace {

constexpr char kSrc[] = "brSaxElemXVL3";

// An entry's position is the number kept in m_tsType, so "adaptive" gives 2; reordering the list
// would change what SetTsFile stores and GetTsFile is compared with.
char const *const kTsTypes[] = {"quick", "default", "adaptive", "abstract", "analytic", nullptr};

brEuler *Eu() { return brCurWorld->EulerCell.InUse; }
brHstOp *Hst() { return brCurWorld->HstOpCell.InUse; }

}  // namespace

char const *brSaxIDTable::UserID(brModel *model, int code) const {
  // The code packs the kind in its top byte and the number in the low 24 bits: 0x02000005 is kind
  // 2, number 5. The unsigned cast keeps a set top bit from being shifted in as a sign.
  int type = static_cast<int>(static_cast<unsigned>(code) >> 24);
  if (type >= 1 && type <= 7) return brAtIDHash::UserID(model, code);
  if (!model || (type != EL_LAYER && type != EL_SHELL && type != EL_GROUP)) return nullptr;
  brElem *e = model->FindElem(code & 0xFFFFFF, static_cast<brElType>(type));
  brPropOp *op = brPropOp::Cur();
  return e && op ? op->GetUserID(e) : nullptr;
}

brSaxElemXVL3 *brSaxRootOf(brSaxStack const &st) {
  brSaxElemBase *r = brSaxElemBase::FindOnStack(SAX_XVL3, st);
  return r && r->ElemType() == SAX_XVL3 ? static_cast<brSaxElemXVL3 *>(r) : nullptr;
}

// The first block in document order wins when ids repeat, and a null id matches none. The pointer
// goes into Blocks, so adding a block or calling Clear can invalidate it.
brSaxElemXVL3::Block const *brSaxElemXVL3::FindBlock(char const *id) const {
  for (Block const &b : Blocks)
    if (id && b.id == id) return &b;
  return nullptr;
}

brSaxElemXVL3::brSaxElemXVL3(brSaxReadCtx *ctx) : brSaxElemBase("XVL3", ctx) {
  AddAttr(new brSaxAttrInt("version", &m_version, 1));
  AddAttr(new brSaxAttrReal("scale", &m_scale, 1.0));
  AddAttr(new brSaxAttrRealList("shellBox", &m_shellBox, 0, 0));
  AddAttr(new brSaxAttrRealList("groupBox", &m_groupBox, 0, 0));
  AddAttr(new brSaxAttrRealList("visibleBox", &m_visBox, 0, 0));
  AddAttr(new brSaxAttrEnum("tsType", &m_tsType, kTsTypes, nullptr, -1));
  AddAttr(new brSaxAttrInt("divNum", &m_divNum, -1));
  AddAttr(new brSaxAttrReal("divTol", &m_divTol, -1.0));
  AddAttr(new brSaxAttrString("CATBarTitle", &m_barTitle));
  AddAttr(new brSaxAttrInt("CATBarMode", &m_barMode, 0));
  AddAttr(new brSaxAttrRealList("CATBarScale", &m_barScale, 0, 0));
}

brSaxElemXVL3::~brSaxElemXVL3() {
  try {
    // m_model is set only between Start and a completed End, so this takes back an unfinished read
    // and leaves a delivered model alone. Nothing may be thrown out of a destructor.
    if (m_model) Cancel();
  } catch (...) {
  }
}

void brSaxElemXVL3::Clear() {
  m_model = m_prev = nullptr;
  m_newModel = false;
  m_grpMark = m_shlMark = m_lyrMark = 0;
  m_ratio = 1.0;
  m_ids = nullptr;
  m_dom = nullptr;
  Blocks.clear();
  Unresolved.Clear();
  CvTab.clear();
  SfTab.clear();
}

void brSaxElemXVL3::Start(brSaxStack &, xercesc::AttributeList &at) {
  if (m_model) Cancel();  // a second root in one context: the first read is not finished
  Clear();
  m_ids = brPtr<brAtData>(new brSaxIDTable("M%IDHash"));
  brSaxReadCtx *c = Ctx();
  // Precision is taken straight from the list because PrepareRead needs it before ReadAttrs has
  // run.
  XMLCh const *prec = at.getValue(reinterpret_cast<XMLCh const *>(u"precision"));
  int precision = prec && brFileXVL3Impl::CompareName(reinterpret_cast<brXCh const *>(prec), "double") == 0;
  brModel *target = c->TargetModel();
  brModel *m = c->PrepareRead(target, precision);
  m_newModel = target == nullptr;
  m_prev = Eu()->SetCurMdl(m);
  m_model = m;
  // What the model held before this read, taken before anything here can fail: a cancel takes
  // back only what lies above these marks.
  m_grpMark = m->MaxGrpID();
  m_shlMark = m->MaxShlID();
  m_lyrMark = m->MaxLyrID();
  brEps *eps = brCurWorld->Eps();
  double tol = precision ? eps->DistTol() : eps->SecTol();
  // The tolerance is only ever raised; the negated test also replaces a NaN.
  if (!(m->MdlTol() >= tol)) Eu()->SetMdlTol(m, tol);
  // Opens the history step that End or Cancel must close. An exception from here on, such as the
  // version error below, leaves m_model set, so Cancel can still undo the read.
  Hst()->OpenHst(m, m->LcHst() ? 1 : 0, 0);
  ReadAttrs(at);
  if (m_version > 3) throw brErrInvVersion(kSrc, 120);
  // Factor from file units to model units: a file scale of 1000 in a model of scale 10 gives 100.
  // A model scale of zero gives 1 instead of a division by zero.
  m_ratio = m->MdlScl() != 0.0 ? m_scale / m->MdlScl() : 1.0;
  // Three boxes of seven numbers go into one array of 21; a missing visible box is replaced by the
  // group box. A model being merged into keeps its own boxes.
  if (m_shellBox.Size() == 7 && m_groupBox.Size() == 7 && !target) {
    double box[21];
    for (int i = 0; i < 7; i++) {
      box[i] = m_shellBox[i];
      box[7 + i] = m_groupBox[i];
      box[14 + i] = m_visBox.Size() == 7 ? m_visBox[i] : m_groupBox[i];
    }
    brPtr<brAtData> a(new brAtDouble("M!BoxIni"));
    a->SetData(box, 21);
    m->SetAttr(a, 0);
  }
  brPropOp *op = brPropOp::Cur();
  if (m_tsType == -1) {
    c->ClearTessMode();
  } else {
    int num = m_divNum < 1 ? 4 : m_divNum;
    double dt = m_divTol < 0 ? 0.0 : m_divTol;
    // A target that already has shells keeps its tessellation settings, and the mode is cleared
    // unless type, number and tolerance all match exactly. Otherwise the file's settings are
    // stored, with 4 and 0.0 standing in for an unset number and tolerance.
    if (target && target->TopShl()) {
      int t = 0, n = 0;
      double d = 0;
      if (!op->GetTsFile(target, &t, &n, &d) || t != m_tsType || n != num || d != dt)
        c->ClearTessMode();
    } else {
      op->SetTsFile(m, m_tsType, num, dt);
    }
  }
  if (!target || !target->TopShl()) {
    if (m_barTitle && *m_barTitle && *m_barTitle != '$') {
      int len = static_cast<int>(std::strlen(m_barTitle));
      brArray<char> buf(len + 16);
      int got = 0;
      if (brCurWorld->Str()->DecodeBase64(m_barTitle, len + 1, buf.Data(), len + 16, &got) && got > 0) {
        brPtr<brAtData> a(new brAtChar("M!CATTtl"));
        a->SetData(buf.Data(), got);
        m->SetAttr(a, 0);
      }
    }
    if (m_barMode != 0) {
      brPtr<brAtData> a(new brAtInt("M!CATBar"));
      a->SetData(&m_barMode, 1);
      m->SetAttr(a, 0);
    }
    int n = m_barScale.Size();
    // A single number is a half range, spread over nine evenly spaced values: 2 gives -2, -1.5, up
    // to 2. Nine triples follow, making 36 numbers. Zero stores the attribute without data, and a
    // negative number stores nothing.
    if (n == 1) {
      double c0 = m_barScale[0];
      if (c0 == 0) {
        m->SetAttr(brPtr<brAtData>(new brAtDouble("M!CATScl")), 0);
      } else if (c0 > 0) {
        static double const cols[27] = {0, 0, 1, 0, 0.5, 1, 0, 1, 1, 0, 1, 0.5, 0, 1, 0,
                                        0.5, 1, 0, 1, 1, 0, 1, 0.5, 0, 1, 0, 0};
        double v[36];
        for (int i = 0; i < 9; i++) v[i] = c0 * (i - 4) * 0.25;
        for (int i = 0; i < 27; i++) v[9 + i] = cols[i];
        brPtr<brAtData> a(new brAtDouble("M!CATScl"));
        a->SetData(v, 36);
        m->SetAttr(a, 0);
      }
    } else if (n > 1) {
      // Each value comes with three further numbers, so the values fill the first quarter of the
      // list: 36 numbers hold 9 values.
      int k = n / 4;
      double pt = eps->PrmTol();
      // A tiny negative value right before an exact zero becomes zero. Going upwards, each test
      // sees its successor unchanged, so of two tiny negatives before a zero only the second is
      // altered.
      for (int i = 0; i + 1 < k; i++)
        if (m_barScale[i] >= -pt && m_barScale[i] < 0 && m_barScale[i + 1] == 0) m_barScale[i] = 0;
      brPtr<brAtData> a(new brAtDouble("M!CATScl"));
      a->SetData(m_barScale.Data(), n);
      m->SetAttr(a, 0);
    }
  }
  if (xercesc::DOMDocument *doc = c->DomDocument()) {
    m_dom = doc->createElement(reinterpret_cast<XMLCh const *>(u"XVL3"));
    doc->appendChild(m_dom);
  }
}

void brSaxElemXVL3::End(brSaxStack &) {
  brSaxReadCtx *c = Ctx();
  brModel *m = m_model;
  if (!m) return;
  // Thrown before the step is closed, so Cancel can still take everything back.
  if (c->MergeMode() == 0x40 && c->LinkTarget() && !c->FirstGroup()) throw brErrFileNoRead(kSrc, 300);
  brPropOp *op = brPropOp::Cur();
  auto dropUnderscore = [op](brElem *e) {
    char const *u = op->GetUserID(e);
    if (u && u[0] == '_') op->SetUserID(e, nullptr);
  };
  // Only elements numbered above the marks belong to this read; older ones keep their identifiers
  // even if these start with an underscore.
  for (brLayer *l = m->TopLyr(); l; l = l->NextLyr())
    if (l->ElID() > m_lyrMark) dropUnderscore(l);
  for (brGroup *g = m->TopGrp(); g; g = g->NextGrp())
    if (g->ElID() > m_grpMark) dropUnderscore(g);
  for (brShell *s = m->TopShl(); s; s = s->NextShl())
    if (s->ElID() > m_shlMark) {
      dropUnderscore(s);
      if (c->ShellList()) c->ShellList()->Insert(s, -1);
    }
  // Merged elements are scaled while the step is still open, so the change belongs to the same
  // step as their creation. A new model gets its scale set as a whole instead, after the step is
  // closed.
  if (!m_newModel && m_ratio != 1.0) c->ScaleNewElems(m_ratio, m_grpMark + 1, m_shlMark + 1);
  Hst()->CloseHst(m, nullptr);
  if (m_newModel && m_ratio != 1.0) Eu()->SetMdlScl(m, m_ratio);
  if (m_newModel && c->CtrlMode() != 2 && !m->LcHst()) Eu()->NewLcHst(m);
  c->SetResult(m);
  Eu()->SetCurMdl(m_prev);
  // Forgetting the model here keeps the destructor or a later Start from cancelling a finished
  // read.
  Clear();
}

void brSaxElemXVL3::Cancel() {
  brModel *m = m_model;
  if (m && brCurWorld) {
    // Three ways back: a model with local history cancels the step, an existing one without it has
    // the new elements deleted by number, and a model made for this read is deleted whole.
    if (m->LcHst() && !m_newModel) {
      Hst()->CancelHst(m);
    } else if (!m_newModel) {
      // The layers, shells and groups this read made; then the step.
      Ctx()->DeleteNewElems(m_grpMark + 1, m_shlMark + 1, m_lyrMark + 1);
      Hst()->CloseHst(m, nullptr);
    } else {
      // A failure to close the step is ignored because the model is deleted next anyway.
      try {
        Hst()->CloseHst(m, nullptr);
      } catch (brError const &) {
      }
      // The model stops being current before it is deleted. If it was itself the previous model,
      // m_prev is nulled so that the call below does not select a deleted one.
      Eu()->SetCurMdl(m_prev);
      Eu()->DelMdl(m, nullptr);
      m_prev = m_prev == m ? nullptr : m_prev;
    }
    Eu()->SetCurMdl(m_prev);
  }
  Clear();
  ResetAttrs();
  ReleaseAttrs();
}
