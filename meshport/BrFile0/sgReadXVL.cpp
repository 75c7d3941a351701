// VRML 97 scene to kernel model: viewpoints become cameras, shapes become surface-set and
// curve-sequence shells with their material and texture records, grouping nodes become groups.
#include "sgReadXVL.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "SgAppearance.h"
#include "SgClassInfo.h"
#include "SgColor.h"
#include "SgCoordinate.h"
#include "SgGroup.h"
#include "SgImageTexture.h"
#include "SgIndexedFaceSet.h"
#include "SgIndexedLineSet.h"
#include "SgLOD.h"
#include "SgMaterial.h"
#include "SgNode.h"
#include "SgNormal.h"
#include "SgPartition.h"
#include "SgPixelTexture.h"
#include "SgRouter.h"
#include "SgShape.h"
#include "SgSwitch.h"
#include "SgText.h"
#include "SgTextureCoordinate.h"
#include "SgTextureTransform.h"
#include "SgTransform.h"
#include "SgViewpoint.h"
#include "brAtValue.h"
#include "brFileXVL3SaxRead.h"
#include "brAuxOp.h"
#include "brCsOp.h"
#include "brError.h"
#include "brFileBase.h"
#include "brGeomElem.h"
#include "brGrpOp.h"
#include "brMdlOp0.h"
#include "brModel.h"
#include "brPolygon.h"
#include "brPolyln.h"
#include "brPropOp.h"
#include "brSsOp.h"
#include "brStr.h"
#include "brTopo.h"
#include "brVector.h"
#include "brWorld.h"

namespace {

brEuler *Eu() { return brCurWorld->EulerCell.InUse; }
brBasic *Bas() { return brCurWorld->BasicCell.InUse; }
brGrpOp *Grp() { return brCurWorld->GrpOpCell.InUse; }
brSsOp *Ss() { return brCurWorld->SsOpCell.InUse; }
brCsOp *Cs() { return brCurWorld->CsOpCell.InUse; }
brPropOp *Prop() { return brPropOp::Cur(); }

bool Kind(SgNode const *n, char const *cls) { return n && SgClassInfo::IsKindOf(n->ClassInfo(), cls) != 0; }
SgNode *NodeOf(SgSFNode const &f) { return *f.Get(); }
bool IsTrue(SgSFBool const &b) { return *b.Get() == SG_TRUE; }

char const *DefName(SgNode const *n) {
  char const *d = n ? n->DefineName() : nullptr;
  return d && *d ? d : nullptr;
}
// The element's user id: the first DEF name given, one leading '_' skipped.
void SetUserIdFrom(brElem *e, SgNode const *first, SgNode const *second) {
  char const *d = DefName(first);
  if (!d) d = DefName(second);
  if (!d) return;
  if (*d == '_') d++;
  if (*d) Prop()->SetUserID(e, d);
}

// An axis normalised, or the zero vector when it is too short to have a direction.
brVector Axis(float x, float y, float z) {
  brVector a(x, y, z);
  double tol = brCurEps ? brCurEps->DistTol() : 1e-6;
  double l2 = a * a;
  if (l2 <= tol * tol) return brVector(0, 0, 0);
  return a / std::sqrt(l2);
}

// A rotation value of the runtime as the kernel takes it: the axis normalised (or the zero vector)
// and the angle.
brVector sgRotationValue(SgRotation const &r, double *angle) {
  *angle = r.angle;
  return Axis(r.axis.x, r.axis.y, r.axis.z);
}

brArray<int> Terminated(SgMFInt const &list) {
  int n = list.GetCount();
  brArray<int> r;
  if (n == 0) return r;
  bool open = list.GetArray()[n - 1] >= 0;
  r.Resize(n + (open ? 1 : 0));
  std::memcpy(r.Data(), list.GetArray(), sizeof(int) * static_cast<size_t>(n));
  if (open) r[n] = -1;
  return r;
}

// One entry per corner of the point index list, for values given per face: face j takes L[j], or
// entry j itself when L is empty (VRML 97), or 0 for a face past the end of a shorter L.
brArray<int> PerFace(SgMFInt const &L, brArray<int> const &idx) {
  brArray<int> r;
  r.Resize(idx.Size());
  int const *l = L.GetArray();
  int n = L.GetCount(), face = 0;
  for (int k = 0; k < idx.Size(); k++) {
    if (idx[k] < 0) {
      r[k] = -1;
      face++;
    } else {
      r[k] = n == 0 ? face : face < n ? l[face] : 0;
    }
  }
  return r;
}

// Whether every entry is a separator or an index below n.
bool InRange(brArray<int> const &list, int n) {
  for (int k = 0; k < list.Size(); k++)
    if (list[k] < -1 || list[k] >= n) return false;
  return true;
}

// Values per corner, when given per vertex with their own index list, else per face. Indices
// past the values are left to the builders, which give those corners no value of their own (a
// normal is then computed from the face) rather than losing the face set.
brArray<int> AttrIndex(SgMFInt const &index, bool perVertex, brArray<int> const &idx, int coordCount) {
  if (perVertex) return index.GetCount() == coordCount ? Terminated(index) : brArray<int>();
  return PerFace(index, idx);
}

// "_Mtl", "_Txt", a leading '_', a leading number or nothing: no name.
std::string RecordName(SgNode const *node, SgNode const *appearance) {
  char const *d = DefName(node);
  if (!d) d = DefName(appearance);
  if (!d || *d == '_') return std::string();
  int num;
  if (std::sscanf(d, "%d", &num) == 1) return std::string();
  return d;
}

bool NamedByIndex(char const *name) {
  if (!name || !*name) return true;
  int num;
  return std::sscanf(name, "%d", &num) == 1;
}

sgVrmlReader *gCurrentRead = nullptr;

// The read in progress, or one for this call alone on the current model; fallback when there is
// no current model.
template <class F, class R> R WithReader(F f, R fallback) {
  if (sgVrmlReader *r = sgVrmlReader::Current()) return f(*r);
  brModel *m = brCurWorld ? brCurWorld->CurMdl() : nullptr;
  if (!m) return fallback;
  sgVrmlReader r(m);
  return f(r);
}

}  // namespace

sgVrmlReader::sgVrmlReader(brModel *model) : m_model(model), m_outer(gCurrentRead) { gCurrentRead = this; }

sgVrmlReader::~sgVrmlReader() { gCurrentRead = m_outer; }

sgVrmlReader *sgVrmlReader::Current() { return gCurrentRead; }

brArray<brSfSet *> sgFaceSetToSfSets(SgNode *node) {
  return WithReader([node](sgVrmlReader &r) { return r.FaceSetToSfSets(node); }, brArray<brSfSet *>());
}

brArray<brCvSeq *> sgLineSetToCvSeqs(SgNode *node) {
  return WithReader([node](sgVrmlReader &r) { return r.LineSetToCvSeqs(node); }, brArray<brCvSeq *>());
}

brCvSeq *sgTextToCvSeq(SgNode *node) {
  return WithReader([node](sgVrmlReader &r) { return r.TextToCvSeq(node); }, static_cast<brCvSeq *>(nullptr));
}

int sgGroupToGrp(SgNode *node, double tol, int mode, brGroup **out) {
  brGroup *local = nullptr;
  brGroup **to = out ? out : &local;
  *to = nullptr;
  return WithReader([&](sgVrmlReader &r) { return r.GroupToGrp(node, tol, mode, to); }, 0);
}

brArray<brShell *> sgShapesToShls(SgNode *node, double tol, int mode) {
  return WithReader([&](sgVrmlReader &r) { return r.ShapesToShls(node, tol, mode); }, brArray<brShell *>());
}

brGroup *sgMakeGrp(SgNode *node) {
  return WithReader([node](sgVrmlReader &r) { return r.MakeGrp(node); }, static_cast<brGroup *>(nullptr));
}

// ---- materials, textures, text ----------------------------------------------------------------

int sgVrmlReader::MaterialIndex(SgNode *appearance) {
  if (!Kind(appearance, "SgAppearance")) return 0;
  SgNode *node = NodeOf(static_cast<SgAppearance *>(appearance)->material);
  if (!Kind(node, "SgMaterial")) return 0;
  auto hit = m_mtl.find(node);
  if (hit != m_mtl.end()) return hit->second;
  auto *mat = static_cast<SgMaterial *>(node);
  auto col = [](SgSFColor const &c) { return brVector(c.Get()->r, c.Get()->g, c.Get()->b); };
  std::string name = RecordName(node, appearance);
  brMaterial rec(name.c_str(), *mat->ambientIntensity.Get(), col(mat->diffuseColor), col(mat->emissiveColor),
                 *mat->shininess.Get(), col(mat->specularColor), *mat->transparency.Get());
  int idx = Prop()->SetMtlTab(m_model, rec, 0);
  m_mtl[node] = idx;
  return idx;
}

int sgVrmlReader::TextureIndex(SgNode *appearance, brMatrix *trs, bool *hasTrs) {
  *hasTrs = false;
  if (!Kind(appearance, "SgAppearance")) return 0;
  auto *app = static_cast<SgAppearance *>(appearance);
  SgNode *node = NodeOf(app->texture);
  int idx = 0;
  auto hit = m_txt.find(node);
  if (hit != m_txt.end()) {
    idx = hit->second;
  } else if (Kind(node, "SgPixelTexture") || Kind(node, "SgImageTexture")) {
    std::string name = RecordName(node, appearance);
    int rep = 0;
    brTexture rec;
    if (Kind(node, "SgPixelTexture")) {
      auto *px = static_cast<SgPixelTexture *>(node);
      SgImage const *img = px->image.Get();
      // The byte count of the pixels the image actually holds.
      size_t bytes = img->Pixels() ? img->ByteSize() : 0;
      char head[64];
      int n = std::snprintf(head, sizeof head, "%d %d %d ", bytes ? img->Width() : 0, bytes ? img->Height() : 0,
                            bytes ? img->Components() : 0);
      std::string data(head, static_cast<size_t>(n));
      if (bytes) data.append(reinterpret_cast<char const *>(img->Pixels()), bytes);
      rep = (IsTrue(px->repeatS) ? 1 : 0) | (IsTrue(px->repeatT) ? 2 : 0);
      rec = brTexture(name.c_str(), 0, rep, data.data(), static_cast<int>(data.size()), 1.0);
    } else {
      auto *im = static_cast<SgImageTexture *>(node);
      char const *given = im->url.UrlCount() > 0 ? im->url.GetArray()[0].Get() : "";
      // The name as a URL gives it: "%20" and the like stand for the characters they escape.
      std::string file = given ? given : "";
      if (file.find("://") == std::string::npos)
        file = brUrlDecode(file);
      else if (!brXVL3LocalPath(given, &file))
        file = given;
      char const *url = file.c_str();
      char copy[1024];
      std::snprintf(copy, sizeof copy, "%s", url);
      char const *dot = brStrRChr(copy, '.');
      char const *slash = brStrRChr(copy, '/');
      int type = 0;
      if (dot && !(slash && slash >= dot)) {
        std::string ext;
        for (char const *p = dot + 1; *p; p++) ext += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        if (ext == "jpg" || ext == "jpeg" || ext == "jpe" || ext == "jfif")
          type = 257;
        else if (ext == "png")
          type = 258;
      }
      if (type) {
        rep = (IsTrue(im->repeatS) ? 1 : 0) | (IsTrue(im->repeatT) ? 2 : 0);
        rec = brTexture(name.c_str(), type, rep, url, -1, 1.0);
      }
    }
    if (rec.TxtType() != 0 || Kind(node, "SgPixelTexture")) {
      idx = Prop()->SetTxtTab(m_model, rec, 0);
      m_txt[node] = idx;
    }
  }
  SgNode *tt = NodeOf(app->textureTransform);
  if (idx != 0 && Kind(tt, "SgTextureTransform")) {
    auto *t = static_cast<SgTextureTransform *>(tt);
    SgVec2f c = *t->center.Get(), s = *t->scale.Get(), tr = *t->translation.Get();
    brMatrix m;
    m.Move(brVector(-c.x, -c.y, 0));
    m.Scale(s.x, s.y, 1.0);
    m.Rotate(brVector(0, 0, 1), *t->rotation.Get());
    m.Move(brVector(c.x, c.y, 0));
    m.Move(brVector(tr.x, tr.y, 0));
    *trs = m;
    *hasTrs = true;
  }
  return idx;
}

void sgVrmlReader::NameRecords() {
  brPropOp *op = Prop();
  int next = 0;
  int n = op->GetMtlNum(m_model, &next);
  for (int i = 1; i <= n; i++) {
    brMaterial r = op->GetMtlTab(m_model, i);
    if (r.MtlFlag() != 0) continue;
    char const *name = r.MtlName();
    if (name && *name && !NamedByIndex(name)) continue;
    char text[16];
    std::snprintf(text, sizeof text, "%d", i);
    r.SetPropName(text);
    op->SetMtlTab(m_model, r, i);
  }
  n = op->GetTxtNum(m_model, &next);
  for (int i = 1; i <= n; i++) {
    brTexture r = op->GetTxtTab(m_model, i);
    if (r.TxtFlag() != 0) continue;
    char const *name = r.TxtName();
    if (name && *name && !NamedByIndex(name)) continue;
    char text[16];
    std::snprintf(text, sizeof text, "%d", i);
    r.SetPropName(text);
    op->SetTxtTab(m_model, r, i);
  }
}

brCvSeq *sgVrmlReader::TextToCvSeq(SgNode *shape) {
  if (!Kind(shape, "SgShape")) return nullptr;
  auto *sh = static_cast<SgShape *>(shape);
  SgNode *geo = NodeOf(sh->geometry);
  if (!Kind(geo, "SgText")) return nullptr;
  auto *text = static_cast<SgText *>(geo);
  std::string joined;
  for (int i = 0; i < text->string.GetCount(); i++)
    if (char const *s = text->string.GetArray()[i].Get()) joined += s;
  brAuxOp aux;
  brVector origin(0, 0, 0);
  brShell *shell = aux.MakeLnkShl(nullptr, nullptr, &origin, &origin, joined.c_str(), nullptr, nullptr);
  if (!shell) return nullptr;
  SetUserIdFrom(shell, geo, shape);
  if (int m = MaterialIndex(NodeOf(sh->appearance))) Prop()->SetMtlIdx(shell, m);
  return shell->ShlCs();
}

// ---- face and line sets ---------------------------------------------------------------------

brArray<brSfSet *> sgVrmlReader::FaceSetToSfSets(SgNode *shape) {
  brArray<brSfSet *> none;
  if (!Kind(shape, "SgShape")) return none;
  auto *sh = static_cast<SgShape *>(shape);
  SgNode *geo = NodeOf(sh->geometry);
  if (!Kind(geo, "SgIndexedFaceSet")) return none;
  auto *fs = static_cast<SgIndexedFaceSet *>(geo);
  SgNode *coord = NodeOf(fs->coord);
  if (!Kind(coord, "SgCoordinate")) return none;
  int nci = fs->coordIndex.GetCount();
  if (nci == 0) return none;

  SgMFVec3f const &pt = static_cast<SgCoordinate *>(coord)->point;
  brArray<brVector> pnt;
  pnt.Resize(pt.GetCount());
  for (int i = 0; i < pt.GetCount(); i++) {
    SgVec3f const &p = pt.GetArray()[i];
    pnt[i] = brVector(p.x, p.y, p.z);
  }
  brArray<int> idx = Terminated(fs->coordIndex);
  // A bad index refuses the face set rather than reaching outside the lists.
  if (!InRange(idx, pnt.Size())) return none;

  brArray<brVector> norm, crd, col;
  brArray<int> nIdx, tIdx, cIdx;
  bool normalsGiven = false, colorsGiven = false, separate = false;
  SgNode *nn = NodeOf(fs->normal);
  if (Kind(nn, "SgNormal")) {
    SgMFVec3f const &v = static_cast<SgNormal *>(nn)->vector;
    norm.Resize(v.GetCount());
    for (int i = 0; i < v.GetCount(); i++) {
      SgVec3f const &a = v.GetArray()[i];
      norm[i] = Axis(a.x, a.y, a.z);
    }
    if (norm.Size() > 0) {
      normalsGiven = true;
      nIdx = AttrIndex(fs->normalIndex, IsTrue(fs->normalPerVertex), idx, nci);
    }
  }
  SgNode *tn = NodeOf(fs->texCoord);
  if (Kind(tn, "SgTextureCoordinate")) {
    SgMFVec2f const &v = static_cast<SgTextureCoordinate *>(tn)->point;
    crd.Resize(v.GetCount());
    for (int i = 0; i < v.GetCount(); i++) crd[i] = brVector(v.GetArray()[i].x, v.GetArray()[i].y, 0);
    if (fs->texCoordIndex.GetCount() == nci) {
      tIdx = Terminated(fs->texCoordIndex);
      for (int k = 0; k < nci; k++)
        if (tIdx[k] != idx[k]) separate = true;
    }
  }
  SgNode *cn = NodeOf(fs->color);
  if (Kind(cn, "SgColor")) {
    SgMFColor const &v = static_cast<SgColor *>(cn)->color;
    col.Resize(v.GetCount());
    for (int i = 0; i < v.GetCount(); i++) col[i] = brVector(v.GetArray()[i].r, v.GetArray()[i].g, v.GetArray()[i].b);
    if (col.Size() > 0) {
      colorsGiven = true;
      cIdx = AttrIndex(fs->colorIndex, IsTrue(fs->colorPerVertex), idx, nci);
    }
  }
  // The record shares the lists gathered here instead of copying them: with a large face set the
  // copies would stand beside the model while it is built.
  brPolygon pg;
  pg.GetPnt_() = pnt;
  pg.GetIdx_() = idx;
  pg.GetNorm_() = norm;
  pg.GetCrd_() = crd;
  pg.GetCol_() = col;
  pg.GetNormIdx_() = nIdx;
  pg.GetCrdIdx_() = tIdx;
  pg.GetColIdx_() = cIdx;
  pg.SetCcw().SetCvx();
  brArray<brPoint *> pts;
  brArray<brSurface *> sfs;
  brArray<brSfSet *> sets = Eu()->GenSfSets(pg, 0, &pts, &sfs, 0);
  // A mesh the manifold builder refuses (an edge met more than twice) is built and sewn apart.
  if (sets.Size() == 0) sets = Ss()->GenSfSetIdx(pg, 0.0, 0, nullptr, &sfs);

  double crease = *fs->creaseAngle.Get();
  SgNode *app = NodeOf(sh->appearance);
  int m = MaterialIndex(app);
  brMatrix trs;
  bool hasTrs = false;
  int t = TextureIndex(app, &trs, &hasTrs);
  // Every face of the sets gets the same indices: one index attribute of each kind serves them
  // all, each face holding it in its own table.
  brPropOp *op = Prop();
  brPtr<brAtData> mtl = m ? op->MakeMtlIdx(m) : brPtr<brAtData>();
  brPtr<brAtData> txt = t ? op->MakeTxtIdx(t, separate ? 1 : 0) : brPtr<brAtData>();
  brPtr<brAtData> env = colorsGiven ? op->MakeEnvIdx(-1, 1) : brPtr<brAtData>();
  for (int i = 0; i < sets.Size(); i++) {
    brShell *s = sets[i]->SsShl();
    if (!s) continue;
    if (!normalsGiven && crease > 0) op->SetCrsAng(s, crease);
    SetUserIdFrom(s, geo, shape);
    for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
      if (!f->FcSf()) continue;
      if (m) op->SetMtlIdx(f, mtl);
      if (t) {
        op->SetTxtIdx(f, txt);
        if (hasTrs) op->SetTxtTrs(f, trs, nullptr);
      }
      if (colorsGiven) op->SetEnvIdx(f, env);
    }
  }
  return sets;
}

brArray<brCvSeq *> sgVrmlReader::LineSetToCvSeqs(SgNode *shape) {
  brArray<brCvSeq *> none;
  if (!Kind(shape, "SgShape")) return none;
  auto *sh = static_cast<SgShape *>(shape);
  SgNode *geo = NodeOf(sh->geometry);
  if (!Kind(geo, "SgIndexedLineSet")) return none;
  auto *ls = static_cast<SgIndexedLineSet *>(geo);
  SgNode *coord = NodeOf(ls->coord);
  if (!Kind(coord, "SgCoordinate") || ls->coordIndex.GetCount() == 0) return none;
  SgMFVec3f const &pt = static_cast<SgCoordinate *>(coord)->point;
  brArray<brVector> pnt;
  pnt.Resize(pt.GetCount());
  for (int i = 0; i < pt.GetCount(); i++) pnt[i] = brVector(pt.GetArray()[i].x, pt.GetArray()[i].y, pt.GetArray()[i].z);
  brArray<int> idx = Terminated(ls->coordIndex);
  if (!InRange(idx, pnt.Size())) return none;
  brPolyln pl(pnt, idx);
  brArray<brPoint *> pts;
  brArray<brCurve *> cvs;
  brArray<brCvSeq *> seqs = Eu()->GenCvSeqs(pl, 0, &pts, &cvs);
  if (seqs.Size() == 0) seqs = Cs()->GenCvSeqIdx(pl, 0.0, 0, nullptr, &cvs);
  int m = MaterialIndex(NodeOf(sh->appearance));
  brPtr<brAtData> mtl = m ? Prop()->MakeMtlIdx(m) : brPtr<brAtData>();
  for (int i = 0; i < seqs.Size(); i++) {
    brShell *s = seqs[i]->CsShl();
    if (!s) continue;
    SetUserIdFrom(s, geo, shape);
    if (m)
      for (brEdge *e = s->TopEd(); e; e = e->NextEd()) Prop()->SetMtlIdx(e, mtl);
  }
  return seqs;
}

// ---- grouping nodes -------------------------------------------------------------------------

namespace {

enum GroupKind { kNone, kGroup, kSwitch, kLOD };

GroupKind KindOfGroup(SgNode *n) {
  if (Kind(n, "SgGroup")) return kGroup;
  if (Kind(n, "SgSwitch")) return kSwitch;
  if (Kind(n, "SgLOD")) return kLOD;
  return kNone;
}

SgMFNode const *ChildrenOf(SgNode *n, GroupKind k) {
  if (k == kGroup) return &static_cast<SgGroup *>(n)->children;
  if (k == kSwitch) return &static_cast<SgSwitch *>(n)->choice;
  if (k == kLOD) return &static_cast<SgLOD *>(n)->level;
  return nullptr;
}

// Which children are drawn: a switch its chosen one, an LOD its first (most detailed) level.
bool ChildHidden(SgNode *n, GroupKind k, int pos) {
  if (k == kSwitch) return pos != *static_cast<SgSwitch *>(n)->whichChoice.Get();
  if (k == kLOD) return pos != 0;
  return false;
}

// The transform's matrix; false when it cannot be inverted (a zero scale), which would make the
// group's matrix singular.
bool TransformMatrix(SgTransform *t, brMatrix *out) {
  SgVec3f c = *t->center.Get(), s = *t->scale.Get(), tr = *t->translation.Get();
  double rAngle = 0.0, qAngle = 0.0;
  brVector R = sgRotationValue(*t->rotation.Get(), &rAngle);
  brVector Q = sgRotationValue(*t->scaleOrientation.Get(), &qAngle);
  try {
    brMatrix m;
    m.Move(brVector(-c.x, -c.y, -c.z));
    m.Rotate(Q, -qAngle);
    m.Scale(s.x, s.y, s.z);
    m.Rotate(Q, qAngle);
    m.Rotate(R, rAngle);
    m.Move(brVector(c.x, c.y, c.z));
    m.Move(brVector(tr.x, tr.y, tr.z));
    for (int i = 0; i < 16; i++)
      if (!std::isfinite(m.M_(i / 4, i % 4))) return false;
    brMatrix inv = m;
    inv.Inverse(brCurEps ? brCurEps->PrmTol() : 1e-9);
    *out = m;
    return true;
  } catch (brError const &) {
    return false;
  }
}

}  // namespace

brGroup *sgVrmlReader::MakeGrp(SgNode *node) {
  brMatrix m;
  bool isTransform = Kind(node, "SgTransform");
  if (isTransform && !TransformMatrix(static_cast<SgTransform *>(node), &m)) return nullptr;
  brGroup *g = Grp()->GenGrp();
  SetUserIdFrom(g, node, nullptr);
  if (isTransform) Grp()->TrsGrp(g, &m);
  return g;
}

void sgVrmlReader::ShapeShells(SgNode *child, bool hidden, brArray<brSfSet *> &sfs, brArray<brCvSeq *> &cvs) {
  brArray<brSfSet *> a = sgFaceSetToSfSets(child);
  brArray<brCvSeq *> b = sgLineSetToCvSeqs(child);
  brCvSeq *c = sgTextToCvSeq(child);
  if (c) b.Insert(c, -1);
  for (int i = 0; i < a.Size(); i++) {
    if (hidden && a[i]->SsShl()) Prop()->SetVisOff(a[i]->SsShl(), 1);
    sfs.Insert(a[i], -1);
  }
  for (int i = 0; i < b.Size(); i++) {
    if (hidden && b[i]->CsShl()) Prop()->SetVisOff(b[i]->CsShl(), 1);
    cvs.Insert(b[i], -1);
  }
}

void sgVrmlReader::Join(brArray<brSfSet *> &sfs, brArray<brCvSeq *> &cvs, double tol, int mode) {
  if (mode == 2) return;
  if (sfs.Size() > 0) sfs = Ss()->UniteSS(sfs, tol, mode == 0 ? 1 : 0, 1);
  if (cvs.Size() > 0) cvs = Cs()->UniteCS(cvs, tol);
}

brArray<brShell *> sgVrmlReader::ShapesToShls(SgNode *node, double tol, int mode) {
  brArray<brShell *> out;
  GroupKind k = KindOfGroup(node);
  if (k == kNone) return out;
  if (k == kSwitch && *static_cast<SgSwitch *>(node)->whichChoice.Get() < 0) return out;
  SgMFNode const *list = ChildrenOf(node, k);
  brArray<brSfSet *> sfs;
  brArray<brCvSeq *> cvs;
  for (int i = 0; i < list->GetCount(); i++) {
    SgNode *child = list->GetArray()[i];
    if (Kind(child, "SgShape")) ShapeShells(child, ChildHidden(node, k, i), sfs, cvs);
  }
  // Switch choices and LOD levels stay apart: only the Group family joins its shapes.
  if (k == kGroup) Join(sfs, cvs, tol, mode);
  for (int i = 0; i < sfs.Size(); i++)
    if (brShell *s = sfs[i]->SsShl()) out.Insert(s, -1);
  for (int i = 0; i < cvs.Size(); i++)
    if (brShell *s = cvs[i]->CsShl()) out.Insert(s, -1);
  return out;
}

int sgVrmlReader::GroupToGrp(SgNode *node, double tol, int mode, brGroup **out) {
  *out = nullptr;
  if (!node) return 0;
  GroupKind k = KindOfGroup(node);
  if (k == kNone) return 0;
  if (k == kSwitch && *static_cast<SgSwitch *>(node)->whichChoice.Get() < 0) return 0;
  brGroup *g = sgMakeGrp(node);
  // A transform that cannot be inverted drops its content; the rest of the scene goes on.
  if (!g) return 0;
  *out = g;
  brArray<brShell *> shells = sgShapesToShls(node, tol, mode);
  for (int i = 0; i < shells.Size(); i++) Grp()->AddShl(g, shells[i], nullptr);
  int count = shells.Size();
  SgMFNode const *list = ChildrenOf(node, k);
  for (int i = 0; i < list->GetCount(); i++) {
    brGroup *cg = nullptr;
    count += sgGroupToGrp(list->GetArray()[i], tol, mode, &cg);
    if (!cg) continue;
    Grp()->AddGrp(g, cg, nullptr);
    if (ChildHidden(node, k, i)) Prop()->SetVisOff(cg, 1);
  }
  return count;
}

// ---- cameras and viewer-following transforms ---------------------------------------------------

void sgVrmlReader::MakeCamera(SgNode *node, bool newModel) {
  auto *vp = static_cast<SgViewpoint *>(node);
  char const *desc = vp->description.Get()->Get();
  double angle = 0.0;
  brVector axis = sgRotationValue(*vp->orientation.Get(), &angle);
  SgVec3f p = *vp->position.Get();
  brVector pos(p.x, p.y, p.z);
  brVector look(0, 0, 1);
  look.Rotate(axis, angle);
  double sec = brCurEps ? brCurEps->SecTol() : 1e-3;
  double gaze = std::fabs(look * (-1.0 * pos));
  if (gaze < sec) gaze = sec;
  brPropOp *op = Prop();
  std::string name = desc && *desc ? desc : "";
  if (name.empty()) {
    int next = 0;
    op->GetCamNum(m_model, &next);
    name = std::to_string(next);
  }
  brCamera cam(name.c_str(), *vp->fieldOfView.Get(), pos, axis, angle, gaze, 0, 0, nullptr, nullptr, nullptr,
               nullptr, nullptr);
  int idx = op->SetCamTab(m_model, cam, 0);
  if (newModel && idx == 1) {
    op->SetCamCur(m_model, 1);
    brPtr<brAtData> proto = brCurWorld->FindAttr("M+_Projection");
    brPtr<brAtData> a = proto ? brPtr<brAtData>(proto->Copy()) : brPtr<brAtData>(new brAtString("M+_Projection"));
    a->SetData("perspective", 12);
    // Set directly on the model: a new model keeps no history of its own during the read.
    Bas()->SETAT(m_model, a);
  }
}

void sgVrmlReader::MarkViewerFollowers(SgPartition &part) {
  SgRouter *router = part.Router();
  if (!router) return;
  std::vector<std::string> pos, ori;
  auto add = [](std::vector<std::string> &v, std::string const &s) {
    for (auto const &x : v)
      if (x == s) return;
    v.push_back(s);
  };
  for (int i = 0; i < router->RouteCount(); i++) {
    SgNode *src = nullptr, *dst = nullptr;
    char se[256] = {}, te[256] = {};
    if (router->GetRoute(&src, se, &dst, te, i) != 0) break;
    if (!Kind(src, "SgProximitySensor") || !Kind(dst, "SgTransform")) continue;
    char const *d = dst->DefineName();
    std::string name = d ? d : "";
    if (std::strstr(se, "position") && std::strstr(te, "translation")) add(pos, name);
    if (std::strstr(se, "orientation") && std::strstr(te, "rotation")) add(ori, name);
  }
  brPropOp *op = Prop();
  for (auto const &name : pos) {
    bool both = false;
    for (auto const &o : ori) both = both || o == name;
    if (!both) continue;
    for (brGroup *g = m_model->TopGrp(); g; g = g->NextGrp()) {
      char const *id = op->GetUserID(g);
      if (!id || name != id) continue;
      brGrpPath path, cur;
      g->TopGrpPath(path, nullptr, nullptr, 1);
      while (path.Size() > 0) {
        for (int i = 0; i < path.Size(); i++) {
          brArray<brShell *> shells = path[i]->AllShl();
          for (int j = 0; j < shells.Size(); j++) op->SetShlCrd(shells[j], 1);
        }
        cur = path;
        g->NextGrpPath(path, cur, nullptr, nullptr);
      }
    }
  }
}

// ---- the read ---------------------------------------------------------------------------------

brModel *sgReadVRML(brModel *model, char const *path, double tol, int mode, char const *name) {
  if (!path) return nullptr;
  // A partition that cannot be set up for want of storage is a load that failed.
  std::unique_ptr<SgPartition> held;
  try {
    held = std::make_unique<SgPartition>();
  } catch (std::bad_alloc const &) {
    return nullptr;
  }
  SgPartition &part = *held;
  int const loaded = part.Load(path);
  if (*part.LoadError()) brFileNoteProblem(part.LoadError());
  if (loaded != 0) return nullptr;
  brWorld *w = brCurWorld;
  if (!w) return nullptr;
  auto *mdlOp = static_cast<brMdlOp0 *>(w->MdlOpCell.InUse);
  bool created = !model;
  if (created) model = mdlOp->NewMdl(w, 0);
  brModel *prev = mdlOp->SetCurMdl(model);
  int shlMark = model->MaxShlID(), grpMark = model->MaxGrpID(), lyrMark = model->MaxLyrID();
  brHstOp *hst = w->HstOpCell.InUse;
  // A model with a local history gets a step that a failure can cancel; a new model keeps no
  // records of its own making (a failure deletes it whole).
  bool cancelable = model->LcHst() != nullptr;
  hst->OpenHst(model, cancelable ? 1 : 0, 0);
  bool made = false;
  try {
    sgVrmlReader rd(model);
    brArray<brSfSet *> rootSfs;
    brArray<brCvSeq *> rootCvs;
    // Counted once: the count walks the whole list of root nodes.
    for (int i = 0, roots = part.NumRootNodes(); i < roots; i++) {
      SgNode *n = part.RootNode(i);
      if (Kind(n, "SgViewpoint")) {
        rd.MakeCamera(n, created);
      } else if (Kind(n, "SgShape")) {
        sgVrmlReader::ShapeShells(n, false, rootSfs, rootCvs);
      } else {
        brGroup *g = nullptr;
        sgGroupToGrp(n, tol, mode, &g);
      }
    }
    rd.MarkViewerFollowers(part);
    sgVrmlReader::Join(rootSfs, rootCvs, tol, mode);
    rd.NameRecords();
    made = model->MaxShlID() > shlMark || model->MaxGrpID() > grpMark;
    if (made) {
      std::vector<brShell *> shells;
      std::vector<brGroup *> groups;
      for (brShell *s = model->TopShl(); s; s = s->NextShl())
        if (s->ElID() > shlMark && !s->ShlGrp()) shells.push_back(s);
      for (brGroup *g = model->TopGrp(); g; g = g->NextGrp())
        if (g->ElID() > grpMark && g->PrGrpNum() == 0) groups.push_back(g);
      brGroup *wrap = Eu()->GENGRP();
      brFileBase::SetFileUserID(wrap, name ? name : path);
      for (brShell *s : shells) Eu()->ADDSHL(wrap, s, nullptr);
      for (brGroup *g : groups) Eu()->ADDGRP(wrap, g, nullptr);
    }
    // New user ids that clash with the model's are renamed; a new model registers all afresh.
    Grp()->MakeUniqueIDs(41, created ? -1 : grpMark, nullptr, nullptr);
    Grp()->MakeUniqueIDs(40, created ? -1 : shlMark, nullptr, nullptr);
    if (made && !created && model->MdlScl() != 1.0)
      brFileBase::ScaleNewElems(1.0 / model->MdlScl(), grpMark + 1, shlMark + 1);
    hst->CloseHst(model, nullptr);
  } catch (...) {
    // The read takes back what it did: its step is undone, the model it made goes.
    try {
      if (cancelable) {
        hst->CancelHst(model);
      } else {
        if (!created) brFileBase::DeleteNewElems(grpMark + 1, shlMark + 1, lyrMark + 1);
        hst->CloseHst(model, nullptr);
      }
      mdlOp->SetCurMdl(prev);
      if (created) Eu()->DelMdl(model, nullptr);
    } catch (...) {
    }
    // The read's own lists and names are kernel arrays and records: storage they cannot get is
    // the kernel's memory error, as every failure of the read is a kernel error.
    try {
      throw;
    } catch (std::bad_alloc const &) {
      throw brErrNoMemory(brArrayImpl::kSrc, brArrayImpl::kLineAny);
    }
  }
  if (created && !model->LcHst()) Eu()->NewLcHst(model);
  mdlOp->SetCurMdl(prev);
  if (made) return model;
  if (created) Eu()->DelMdl(model, nullptr);
  return nullptr;
}
