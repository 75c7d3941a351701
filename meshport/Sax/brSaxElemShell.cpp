// "Group" and "Shell": groups of the model's group tree with their transforms, and shells built
// at the end of their element from the buffers their children filled.
#include <xercesc/sax/AttributeList.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "brCsOp.h"
#include "brEuler0.h"
#include "brError.h"
#include "brSaxReadCtx.h"
#include "brModel.h"
#include "brPropOp.h"
#include "brSaxElems.h"
#include "brSsOp.h"
#include "brTopo.h"
#include "brWorld.h"

namespace {

constexpr char kSrc[] = "brSaxElemShell";
constexpr char kSrcGrp[] = "brSaxElemGroup";
constexpr double kPi = 3.14159265358979323846;

char const *const kFalseTrue[] = {"false", "true", nullptr};
char const *const kGrpTypes[] = {"general", "assembly", "instance", "part", "object", nullptr};
char const *const kShlTypes[] = {"SS_POLYGON", "SS_BREVANE", "SS_GREGORY", "SS_COMPO",
                                 "CS_POLYLN",  "CS_BEZIER",  "CS_COMPO",   nullptr};
char const *const kTsTypes[] = {"quick", "default", "adaptive", "abstract", "analytic", nullptr};
char const *const kCrdModes[] = {"world3D", "camera3D", "ndc2D", nullptr};

brEuler0 *Eu() { return static_cast<brEuler0 *>(brCurWorld->EulerCell.InUse); }
brSsOp *Ss() { return brCurWorld->SsOpCell.InUse; }
brCsOp *Cs() { return brCurWorld->CsOpCell.InUse; }

brSaxElemXVL3 *RootOf(brSaxStack const &st) {
  brSaxElemBase *r = brSaxElemBase::FindOnStack(SAX_XVL3, st);
  return r && r->ElemType() == SAX_XVL3 ? static_cast<brSaxElemXVL3 *>(r) : nullptr;
}

// The vertex of point index i, or brErrInvFormat when the file names none.
brVertex *VxOf(brArray<brPoint *> const &pts, int i) {
  if (i < 0 || i >= pts.Size() || !pts[i] || !pts[i]->PtVx()) throw brErrInvFormat(kSrc, 100);
  return pts[i]->PtVx();
}

// The edge joining two vertices, found among the half-edges that start at a.
brEdge *EdgeBetween(brVertex *a, brVertex *b) {
  brHalf *h0 = a->VxHf();
  if (!h0) return nullptr;
  brHalf *h = h0;
  int guard = 0;
  do {
    brEdge *e = h->HfEd();
    if (e && e->LfHf() && e->RtHf()) {
      brVertex *u = e->LfHf()->HfVx(), *v = e->RtHf()->HfVx();
      if ((u == a && v == b) || (u == b && v == a)) return e;
    }
    brHalf *m = h->MateHf();
    if (!m) break;
    h = m->NextHf();
  } while (h && h != h0 && ++guard < 100000);
  return nullptr;
}

// Attributes of elements the read made go through the element, which journals the names its
// model's open step records and sets the others straight.
void SetAt(brElem *e, brPtr<brAtData> const &a) { e->SetAttr(a, 0); }

bool IsRef(brAtData const *a) { return a && a->AtName()[0] && a->AtName()[1] == '%'; }

// The next null-ended group of an attribute list, from *pos on.
template <class F> void NextGroup(brArray<brPtr<brAtData>> const &list, int *pos, F f) {
  while (*pos < list.Size()) {
    brAtData *a = list[(*pos)++];
    if (!a) return;
    f(a);
  }
}

}  // namespace

// ---- Group ------------------------------------------------------------------------------------

brSaxElemGroup::brSaxElemGroup(brSaxReadCtx *ctx) : brSaxElemBase("Group", ctx) {
  AddAttr(new brSaxAttrString("Id", &m_id));
  AddAttr(new brSaxAttrString("Ref", &m_ref));
  AddAttr(new brSaxAttrEnum("type", &m_type, kGrpTypes, nullptr, 0));
  AddAttr(new brSaxAttrEnum("visibility", &m_vis, kFalseTrue, nullptr, 1));
  AddAttr(new brSaxAttrEnum("axisDraw", &m_axis, kFalseTrue, nullptr, 0));
  AddAttr(new brSaxAttrString("url", &m_url));
}

brSaxElemGroup::~brSaxElemGroup() {}

void brSaxElemGroup::RootStart(brSaxElemBase *) {
  m_groups.Clear();
  m_pending.Clear();
}

brGroup *brSaxElemGroup::Innermost() const {
  for (int i = m_groups.Size() - 1; i >= 0; i--)
    if (m_groups[i]) return m_groups[i];
  return nullptr;
}

void brSaxElemGroup::MarkSkipped() {
  // The mark tells the assembly after the parse which groups held only skipped shells.
  if (brGroup *g = Innermost()) Ctx()->NoteSkippedGroup(g->ElID());
}

void brSaxElemGroup::Start(brSaxStack &st, xercesc::AttributeList &at) {
  brSaxElemXVL3 *root = RootOf(st);
  m_mat = brMatrix();
  ReadTransform(at, m_mat, 0);
  brGroup *g = nullptr;
  brSaxReadCtx *c = Ctx();
  brModel *m = root ? root->Model() : nullptr;
  if (m && m_ref) {
    int key = root->IDs()->Find(m, m_ref, nullptr, EL_GROUP);
    if (key > 0) g = m->FindGrp(key & 0xFFFFFF);
  } else if (m) {
    brPropOp *op = brPropOp::Cur();
    g = Eu()->GENGRP();
    Eu()->TRSGRP(g, m_mat);
    Eu()->CHGGRP(g, m_type);
    op->SetUserID(g, m_id);
    op->SetVisOff(g, m_vis == 0);
    op->SetAxsDrw(g, m_axis);
    if (m_url) {
      char const *base = nullptr;
      if (c->TargetModel() && op->GetTxtURL(m)) base = op->GetTxtURL(m);
      else if (c->BaseURL()[0]) base = c->BaseURL();
      char *rel = base ? brFileXVL3Impl::RelativeURL(base, c->DocPath(), m_url, 0) : nullptr;
      op->SetGrpURL(g, rel ? rel : m_url);
      std::free(rel);
    }
    if (m_id && *m_id) root->IDs()->Add(m, (EL_GROUP << 24) | g->ElID());
    if (c->MergeMode() == 0x40) {
      if (c->LinkTarget() && !c->FirstGroup()) {
        c->SetFirstGroup(g);
        Eu()->ADDGRP(c->LinkTarget(), g, nullptr);
      }
      if (m_url) {
        std::string base(c->FileURL());
        size_t p = base.rfind('/');
        base = p == std::string::npos ? std::string() : base.substr(0, p + 1);
        std::string joined = base + m_url;
        char norm[brXVL3PathMax];
        if (joined.size() < static_cast<size_t>(brXVL3PathMax)) {
          c->QueueLink(g, brFileXVL3Impl::NormalizePath(joined.c_str(), norm) ? norm : joined.c_str());
        }
      }
    }
  }
  if (g) {
    if (brGroup *outer = Innermost()) {
      if (g->TopPrGrp()) Eu()->RELGRP(g->TopPrGrp(), g);
      Eu()->ADDGRP(outer, g, nullptr);
    }
  }
  // A reference that found nothing keeps its place on the stack without a group.
  m_groups.Insert(g, -1);
  m_pending.Insert(brPtr<brAtData>(), -1);
  (void)kSrcGrp;
}

void brSaxElemGroup::End(brSaxStack &) {
  if (m_groups.Size() == 0) return;
  brGroup *g = m_groups[m_groups.Size() - 1];
  while (m_pending.Size() > 0) {
    brPtr<brAtData> a = m_pending.Remove(-1);
    if (!a) break;
    if (g) SetAt(g, a);
  }
  m_groups.Remove(-1);
}

// ---- Shell --------------------------------------------------------------------------------------

brSaxElemShell::brSaxElemShell(brSaxReadCtx *ctx) : brSaxElemBase("Shell", ctx) {
  AddAttr(new brSaxAttrEnum("Type", &m_type, kShlTypes, nullptr, -1));
  AddAttr(new brSaxAttrString("Id", &m_id));
  AddAttr(new brSaxAttrEnum("visibility", &m_vis, kFalseTrue, nullptr, 1));
  AddAttr(new brSaxAttrVectorFlag("linkPos", &m_linkPos, &m_linkGiven, brVector(0, 0, 0)));
  AddAttr(new brSaxAttrString("dimStr", &m_dimStr));
  AddAttr(new brSaxAttrVectorFlag("dimPos", &m_dimPos, &m_dimGiven, brVector(0, 0, 0)));
  AddAttr(new brSaxAttrReal("ORnd", &m_oRnd, 0.0));
  AddAttr(new brSaxAttrReal("creaseAngle", &m_crease, 0.0));
  AddAttr(new brSaxAttrEnum("tsType", &m_tsType, kTsTypes, nullptr, -1));
  AddAttr(new brSaxAttrInt("divNum", &m_divNum, -1));
  AddAttr(new brSaxAttrReal("divTol", &m_divTol, -1.0));
  AddAttr(new brSaxAttrReal("CATDistanceMax", &m_catMax, 0.0));
  AddAttr(new brSaxAttrEnum("crdMode", &m_crd, kCrdModes, nullptr, 0));
}

brSaxElemShell::~brSaxElemShell() {}

void brSaxElemShell::Start(brSaxStack &, xercesc::AttributeList &at) {
  SfKind = CvKind = -1;
  CtrlMesh = HasIds = false;
  ReadAttrs(at);
  switch (m_type) {
  case 0: SfKind = 0; break;
  case 1: SfKind = 0; CtrlMesh = true; break;
  case 2: SfKind = 1; break;
  case 3: SfKind = 2; break;
  case 4: case 5: case 6: CvKind = m_type - 4; break;
  default: break;
  }
  if (!(m_crease >= 0)) m_crease = 0;
  if (m_crease > kPi) m_crease = kPi;
  m_crease = SnapAngle(m_crease);
  Pg = brPolygon();
  Pg.GetFlag_() = 3;
  FaceRecs = 0;
  LoopRecs.Clear();
  Ed = brPolyln();
  EdCurves.Clear();
  EdCurveRun.Clear();
  EdRuns = 0;
  FcSurfaces.Clear();
  FcSurfaceRec.Clear();
  VxPoints.Clear();
  RmPoints.Clear();
  ShlAttrs.Clear();
  FcAttrs.Clear();
  FcAttrRec.Clear();
  EdAttrs.Clear();
  StartAttrs.Clear();
  EndAttrs.Clear();
  VxAttrs.Clear();
}

void brSaxElemShell::End(brSaxStack &st) {
  brSaxElemXVL3 *root = RootOf(st);
  if (!root || !root->Model()) return;
  brModel *m = root->Model();
  brSaxElemBase *gh = FindOnStack(SAX_GROUP, st);
  brArray<brPoint *> pts;  // the kernel point of every point index
  brArray<brShell *> shells = SfKind >= 0 ? BuildSurface(m, root, pts) : BuildCurve(m, root, pts);
  if (shells.Size() == 0) return;  // an empty shell element builds nothing
  brPropOp *op = brPropOp::Cur();
  brGroup *g = gh ? static_cast<brSaxElemGroup *>(gh)->Innermost() : nullptr;
  // Every piece of a disconnected shell element is one kernel shell; each gets the group and
  // the element's settings.
  for (int k = 0; k < shells.Size(); k++) {
    brShell *s = shells[k];
    if (g) Eu()->ADDSHL(g, s, nullptr);
    op->SetUserID(s, m_id);
    if (m_id && *m_id) root->IDs()->Add(m, (EL_SHELL << 24) | s->ElID());
    op->SetVisOff(s, m_vis == 0);
    if (m_linkGiven) op->SetLnkPos(s, m_linkPos);
    if (m_dimStr) op->SetDimStr(s, m_dimStr);
    if (m_dimGiven) op->SetDimPos(s, m_dimPos);
    brSfSet *set = s->ShlSs();
    if ((SfKind == 0 || SfKind == 1) && (m_oRnd != 0 || CtrlMesh) && set)
      Ss()->SetShlRndFact(set, m_oRnd, CtrlMesh ? 1 : 0);
    if (SfKind == 0) {
      if (m_crease != 0) op->SetCrsAng(s, m_crease);
      if (m_catMax != 0) {
        brPtr<brAtData> a(new brAtDouble("S@CATMax"));
        a->SetData(&m_catMax, 1);
        SetAt(s, a);
      }
    }
    op->SetTsMode(s, m_tsType, m_divNum, m_divTol);
    op->SetShlCrd(s, m_crd);
    for (int i = ShlAttrs.Size() - 1; i >= 0; i--)
      if (ShlAttrs[i]) SetAt(s, k == 0 ? ShlAttrs[i] : brPtr<brAtData>(ShlAttrs[i]->Copy()));
  }
  // Temporary vertices go once the shells are set up, before a control mesh is rounded.
  RemoveVertices(pts);
  for (int k = 0; k < shells.Size(); k++) {
    brShell *s = shells[k];
    brSfSet *set = s->ShlSs();
    // A control mesh: rounded in place (mode 1), or rounded as a copy that the hidden polygon
    // set stays paired with (mode 2); other modes keep the polygon set marked by its factor.
    if (CtrlMesh && set) {
      int mode = Ctx()->CtrlMode();
      if (mode == 1) {
        Ss()->PolyToCtrlSet(set);
      } else if (mode == 2) {
        brSfSet *copy = Ss()->CopySS(set);
        Ss()->PolyToCtrlSet(copy);
        Ss()->LinkPolySet(set, copy);
        int vis = op->IsVisOff(s);
        op->SetVisOff(s, 1);
        op->SetVisOff(copy->SsShl(), vis);
      }
    }
  }
}

namespace {
// The surface-set type a surface kind is built as: polygon set 0, Gregory set 2 for Gregory and
// composite shells alike (a face takes an explicit composite surface only in a Gregory set; type
// 1, the control mesh, comes only from converting a polygon set).
int SetTypeOf(int surfaceKind) { return surfaceKind >= 1 ? 2 : surfaceKind; }

// A composite reference's placement and its type word (number in bits 0-23, orientation in
// bits 24-31), or false when the entry is no such reference.
bool RefOf(brAtData const *a, brMatrix *m, int *number, int *orient) {
  if (!IsRef(a) || a->AtClass() != 4 || a->AtSize() < 1) return false;
  *m = *static_cast<brMatrix const *>(a->AtData());
  unsigned w = static_cast<unsigned>(m->Prj());
  m->Prj_() = 0;
  *number = static_cast<int>(w & 0xFFFFFFu);
  *orient = static_cast<int>(w) >> 24;
  return true;
}
}  // namespace

brCurve &brSaxElemShell::LastRunCurve() {
  int run = EdRuns - 1;
  int n = EdCurveRun.Size();
  if (n == 0 || EdCurveRun[n - 1] != run) {
    EdCurves.Insert(brCurve(), -1);
    EdCurveRun.Insert(run, -1);
  }
  return EdCurves[EdCurves.Size() - 1];
}

brSurface &brSaxElemShell::LastFaceSurface() {
  int rec = FaceRecs - 1;
  int n = FcSurfaceRec.Size();
  if (n == 0 || FcSurfaceRec[n - 1] != rec) {
    FcSurfaces.Insert(brSurface(), -1);
    FcSurfaceRec.Insert(rec, -1);
  }
  return FcSurfaces[FcSurfaces.Size() - 1];
}

// The surface a face record gave: a plane stands for the face's own boundary surface, made a
// composite patch through the corners of that surface.
void brSaxElemShell::SetFaceSurface(brFace *f, brSurface &rec) {
  if (rec.TstAuto() || !rec.SfData()) {
    // No datum of its own: the face keeps the generated surface, unless the face is marked
    // no-good ("NG" turned its record over); that one gives its surface up and stays an opening.
    if (rec.TstNorm() && f->FcSf()) Eu()->SetFcSfData(f);
    return;
  }
  if (rec.SfType() == 1) {
    brSurface gen = f->GenSurface(1, 0);
    if (!gen.SfData()) return;
    brArray<double> u(2), v(2);
    u[0] = v[0] = 0.0;
    u[1] = v[1] = 1.0;
    brArray<brVector> c(4), none;
    for (int i = 0; i < 4; i++) gen.Eval(i & 1, i >> 1, &c[i], nullptr, nullptr, nullptr);
    rec = brSurface();
    rec.SetCompoPrm(u, v, c, none, none, none, 0.0);
  }
  Eu()->ChgSfData(f, &rec);
}

brArray<brShell *> brSaxElemShell::BuildSurface(brModel *m, brSaxElemXVL3 *root,
                                                brArray<brPoint *> &pts) {
  brArray<brShell *> out;
  int ni = Pg.IdxSize();
  if (ni == 0 && VxPoints.Size() == 0) return out;
  int np = Pg.PntSize();
  // Every index names a point; a run of fewer than three corners makes no face.
  for (int i = 0; i < ni; i++)
    if (Pg.GetIdx(i) >= np) throw brErrInvFormat(kSrc, 200);
  // Normal indices without normals pick points. (No normals and no normal indices: no corner
  // gets a normal, as when every index were -1.)
  if (SfKind == 0 && Pg.NormSize() == 0 && Pg.NormIdxSize() != 0) Pg.GetNorm_() = Pg.GetPnt_();
  // Attribute index lists that do not run parallel to the points' list cannot be used.
  if (Pg.NormIdxSize() != 0 && Pg.NormIdxSize() != ni) Pg.ClrNormIdx();
  if (Pg.CrdIdxSize() != 0 && Pg.CrdIdxSize() != ni) Pg.ClrCrdIdx();
  if (Pg.ColIdxSize() != 0 && Pg.ColIdxSize() != ni) Pg.ClrColIdx();
  // The faces leave an index list empty when none of them has one: -1 for every corner, so
  // no corner takes those values (the generator would pick them by the point indices).
  if (Pg.NormIdxSize() == 0 && Pg.NormSize() != 0) Pg.ClrNorm();
  if (Pg.CrdIdxSize() == 0 && Pg.CrdSize() != 0) Pg.ClrCrd();
  if (Pg.ColIdxSize() == 0 && Pg.ColSize() != 0) Pg.ClrCol();
  auto checkIdx = [&](brArray<int> &ix, int n) {
    for (int i = 0; i < ix.Size(); i++)
      if (ix[i] >= n) throw brErrInvFormat(kSrc, 210);
  };
  checkIdx(Pg.GetNormIdx_(), Pg.NormSize());
  checkIdx(Pg.GetCrdIdx_(), Pg.CrdSize());
  checkIdx(Pg.GetColIdx_(), Pg.ColSize());

  brArray<brSurface *> sfs;
  brArray<brSfSet *> sets;
  // Without a history the faces are found by number: the generator makes a face with a surface
  // of every run, in order and numbered on from the model's last face, so no list of them is
  // held beside the new elements.
  bool byId = !(m && m->LcHst());
  int fc0 = m ? m->MaxFcID() : 0, sf0 = m ? m->MaxID(EL_SURFACE) : 0, nRun = 0;
  if (ni > 0) {
    // A model that keeps a history records the generation as one undoable operation.
    if (!byId)
      sets = Ss()->GenSfSetIdx(Pg, 0.0, SetTypeOf(SfKind), &pts, &sfs);
    else
      sets = Eu()->GenSfSets(Pg, SetTypeOf(SfKind), &pts, nullptr, 0);
    if (sets.Size() == 0) throw brErrInvFormat(kSrc, 220);  // the generator refused the mesh
    if (byId) nRun = m->MaxID(EL_SURFACE) - sf0;
  } else {
    pts.Resize(np);
    for (int i = 0; i < np; i++) pts[i] = nullptr;
  }
  SetEdgeRuns(true, pts, Pg.GetPnt_(), root);
  // Faces: records of one or more loops; the generator made a face of every loop, in order.
  int pos = 0, run = 0;
  int fpos = 0, frec = 0, srec = 0;
  int lrec = 0;
  for (int r = 0; r < FaceRecs; r++) {
    int s;
    if (lrec + 1 < LoopRecs.Size() && LoopRecs[lrec] == r) {
      s = LoopRecs[lrec + 1];
      lrec += 2;
    } else {
      int j = pos;
      while (j < ni && Pg.GetIdx(j) >= 0) j++;
      s = j - pos + 1;
    }
    if (s < 0 || pos + s > ni) throw brErrInvFormat(kSrc, 230);
    brFace *face = nullptr;
    int i = pos;
    while (i < pos + s) {
      int j = i;
      while (j < pos + s && Pg.GetIdx(j) >= 0) j++;
      if (j - i >= 3) {
        brFace *f = byId ? (run < nRun ? m->FindFc(fc0 + 1 + run) : nullptr)
                         : run < sfs.Size() && sfs[run] ? sfs[run]->SfFc() : nullptr;
        if (!f) throw brErrInvFormat(kSrc, 240);
        // The first three points must run along the face's loop.
        brVertex *a = VxOf(pts, Pg.GetIdx(i)), *b = VxOf(pts, Pg.GetIdx(i + 1)),
                 *c = VxOf(pts, Pg.GetIdx(i + 2));
        brHalf *h0 = f->OutLp()->LpHf(), *h = h0;
        bool hit = false;
        int guard = 0;
        do {
          if (h->HfVx() == a && h->NextHf()->HfVx() == b && h->NextHf()->NextHf()->HfVx() == c) hit = true;
          h = h->NextHf();
        } while (!hit && h != h0 && ++guard <= j - i);
        if (!hit) throw brErrInvFormat(kSrc, 250);
        if (!face)
          face = f;
        else
          Eu()->KFMRH(face, f->OutLp());
        run++;
      } else if (j > i) {
        throw brErrInvFormat(kSrc, 260);
      }
      i = j + 1;
    }
    while (srec < FcSurfaceRec.Size() && FcSurfaceRec[srec] < r) srec++;
    if (face && srec < FcSurfaceRec.Size() && FcSurfaceRec[srec] == r) SetFaceSurface(face, FcSurfaces[srec]);
    bool grouped = frec < FcAttrRec.Size() && FcAttrRec[frec] == r;
    if (grouped) frec++;
    if (face && grouped)
      NextGroup(FcAttrs, &fpos, [&](brAtData *a) {
        brMatrix mat;
        int num = 0, t = 0;
        if (!RefOf(a, &mat, &num, &t)) {
          SetAt(face, a);
          return;
        }
        // A surface referred to before its definition: placed now that the document has it.
        auto it = root->SfTab.find(num);
        if (it == root->SfTab.end() || !it->second.SfData()) return;
        brSurface sf = it->second;
        if (t % 4 != 0) sf.TurnPrm(t % 4);
        if (t >= 4) sf.Reverse();
        sf.Trans(mat);
        SetFaceSurface(face, sf);
      });
    else if (grouped)
      NextGroup(FcAttrs, &fpos, [](brAtData *) {});
    pos += s;
  }
  // Vertices named by "Vtx": a lone vertex of its own for a point no face uses.
  int vpos = 0;
  for (int k = 0; k < VxPoints.Size(); k++) {
    int v = VxPoints[k];
    if (v < 0 || v >= np) throw brErrInvFormat(kSrc, 270);
    if (!pts[v] || !pts[v]->PtVx()) {
      brPoint p;
      p.SetPnt(Pg.GetPnt(v), 0.0);
      brHalf *h = Eu()->MVFSS(SetTypeOf(SfKind), &p, nullptr);
      pts[v] = h->HfVx()->VxPt();
    }
    brVertex *vx = pts[v]->PtVx();
    NextGroup(VxAttrs, &vpos, [&](brAtData *a) { SetAt(vx, a); });
  }
  // The shells made, first the one of the first point.
  for (int i = 0; i < sets.Size(); i++) {
    brShell *s = sets[i]->SsShl();
    if (s) out.Insert(s, -1);
  }
  for (int k = 0; k < VxPoints.Size(); k++) {
    brShell *s = pts[VxPoints[k]]->PtVx()->VxShl();
    bool have = false;
    for (int i = 0; i < out.Size(); i++) have = have || out[i] == s;
    if (!have) out.Insert(s, -1);
  }
  return out;
}

brArray<brShell *> brSaxElemShell::BuildCurve(brModel *m, brSaxElemXVL3 *root,
                                              brArray<brPoint *> &pts) {
  brArray<brShell *> out;
  int ni = Ed.IdxSize(), np = Ed.PntSize();
  if (ni == 0 && VxPoints.Size() == 0) return out;
  for (int i = 0; i < ni; i++)
    if (Ed.GetIdx(i) >= np) throw brErrInvFormat(kSrc, 300);
  brArray<brCvSeq *> seqs;
  if (ni > 0) {
    if (m && m->LcHst())
      seqs = Cs()->GenCvSeqIdx(Ed, 0.0, CvKind, &pts, nullptr);
    else
      seqs = Eu()->GenCvSeqs(Ed, CvKind, &pts, nullptr);
    if (seqs.Size() == 0) throw brErrInvFormat(kSrc, 310);
  } else {
    pts.Resize(np);
    for (int i = 0; i < np; i++) pts[i] = nullptr;
  }
  SetEdgeRuns(false, pts, Ed.GetPnt_(), root);
  int vpos = 0;
  brVertex *first = nullptr;
  for (int k = 0; k < VxPoints.Size(); k++) {
    int v = VxPoints[k];
    if (v < 0 || v >= np) throw brErrInvFormat(kSrc, 320);
    if (k == 0 && pts[v]) first = pts[v]->PtVx();
    if (!pts[v] || !pts[v]->PtVx()) {
      brPoint p;
      p.SetPnt(Ed.GetPnt(v), 0.0);
      brHalf *h = Eu()->MVFCS(CvKind, &p);
      if (first) Eu()->KFMRH(first->VxHf()->HfLp()->LpFc(), h->HfLp());
      pts[v] = h->HfVx()->VxPt();
      if (k == 0) first = pts[v]->PtVx();
    }
    brVertex *vx = pts[v]->PtVx();
    NextGroup(VxAttrs, &vpos, [&](brAtData *a) { SetAt(vx, a); });
  }
  for (int i = 0; i < seqs.Size(); i++) {
    brShell *s = seqs[i]->CsShl();
    if (s) out.Insert(s, -1);
  }
  if (out.Size() == 0 && first) out.Insert(first->VxShl(), -1);
  return out;
}

void brSaxElemShell::SetEdgeRuns(bool surface, brArray<brPoint *> const &pts,
                                 brArray<brVector> const &, brSaxElemXVL3 *root) {
  brArray<int> &ix = Ed.GetIdx_();
  int n = ix.Size();
  int epos = 0, spos = 0, npos = 0, curve = 0;
  // In a surface shell every run is one edge: two indices and the closing -1.
  for (int k = 0, i = 0; i < n; k++) {
    int j = i;
    while (j < n && ix[j] >= 0) j++;
    if (surface && j - i != 2) throw brErrInvFormat(kSrc, 400);
    if (!surface && j - i < 2) {
      i = j + 1;
      NextGroup(EdAttrs, &epos, [](brAtData *) {});
      continue;
    }
    brVertex *a = VxOf(pts, ix[i]), *b = VxOf(pts, ix[i + 1]);
    brEdge *e = EdgeBetween(a, b);
    if (!e) throw brErrInvFormat(kSrc, 410);
    bool swapped = e->LfHf()->HfVx() != a;
    if (swapped) Eu()->XCHGHF(e);
    while (curve < EdCurveRun.Size() && EdCurveRun[curve] < k) curve++;
    if (curve < EdCurveRun.Size() && EdCurveRun[curve] == k && EdCurves[curve].CvData())
      Eu()->ReplaceEdCv(e, &EdCurves[curve]);
    NextGroup(EdAttrs, &epos, [&](brAtData *at) {
      brMatrix mat;
      int num = 0, t = 0;
      if (!RefOf(at, &mat, &num, &t)) {
        SetAt(e, at);
        return;
      }
      // A curve referred to before its definition: placed and fitted to the edge's ends.
      auto it = root->CvTab.find(num);
      if (it == root->CvTab.end() || !it->second.CvData()) return;
      brCurve cv = it->second;
      if (t == 1) cv.Reverse();
      cv.Trans(mat);
      double d = brCurWorld->Eps()->DistTol();
      brVector sp = e->LfHf()->HfVx()->VxPt()->PosPrm(), ep = e->RtHf()->HfVx()->VxPt()->PosPrm();
      if (!(cv.StrPnt() - sp).IsZero(d)) cv = cv.ChgPnt(1, sp, 0);
      if (!(cv.EndPnt() - ep).IsZero(d)) cv = cv.ChgPnt(2, ep, 0);
      Eu()->ReplaceEdCv(e, &cv);
    });
    if (surface && SfKind <= 1) {
      NextGroup(StartAttrs, &spos, [&](brAtData *at) { SetAt(e->LfHf(), at); });
      NextGroup(EndAttrs, &npos, [&](brAtData *at) { SetAt(e->RtHf(), at); });
    }
    if (swapped && surface) Eu()->XCHGHF(e);
    i = j + 1;
  }
}

void brSaxElemShell::RemoveVertices(brArray<brPoint *> &pts) {
  // Only a vertex between exactly two edges can go; any other refuses the shell before a first
  // vertex went.
  std::vector<bool> named(pts.Size(), false);
  for (int k = 0; k < RmPoints.Size(); k++) {
    brVertex *v = VxOf(pts, RmPoints[k]);
    if (v->VxHfNum() != 2 || !v->VxHf() || !v->VxHf()->HfEd()) throw brErrInvFormat(kSrc, 510);
    if (named[RmPoints[k]]) throw brErrInvFormat(kSrc, 520);  // named twice
    named[RmPoints[k]] = true;
  }
  for (int k = 0; k < RmPoints.Size(); k++) {
    brVertex *v = VxOf(pts, RmPoints[k]);
    brHalf *h = v->VxHf();
    brEdge *e1 = h ? h->HfEd() : nullptr;
    brHalf *mt = h ? h->MateHf() : nullptr;
    brHalf *n = mt ? mt->NextHf() : nullptr;
    brEdge *e2 = n ? n->HfEd() : nullptr;
    if (!e1 || !e2 || e1 == e2) throw brErrInvFormat(kSrc, 500);
    brArray<brPtr<brAtData>> all = e2->AllAttr();
    for (int i = 0; i < all.Size(); i++)
      if (all[i] && !e1->FindAttr(all[i]->AtName())) SetAt(e1, all[i]);
    Eu()->KVE(n, nullptr);
    pts[RmPoints[k]] = nullptr;  // the point went with its vertex
  }
}
