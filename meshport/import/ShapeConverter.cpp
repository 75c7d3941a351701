// Model to shape: shells by group path, faces tessellated and appended as triangles with their
// materials.
#include "ShapeConverter.h"

#include <cmath>
#include <memory>
#include <string>

#include "LoadContext.h"
#include "brAtData.h"
#include "brGeomElem.h"
#include "brGrpOp.h"
#include "brModel.h"
#include "brPolygon.h"
#include "brPropOp.h"
#include "brWorld.h"
#include "kaxCoreKernel.h"
#include "kaxMaterial.h"
#include "kaxPolygon.h"
#include "kaxShape.h"
#include "kaxVertex.h"

namespace {

char const *const kUpperGroup = "uppergroup";
char const *const kLowerGroup = "lowergroup";
char const *const kFace = "face";

brPropOp *Prop() { return brPropOp::Cur(); }

// The model's material priority text; "face" without one.
std::string PriorityText(brModel *m) {
  brPtr<brAtData> a = m ? m->FindAttr("M+_MaterialPriority") : brPtr<brAtData>();
  if (!a || !a->AtData() || a->AtSize() <= 0) return kFace;
  char const *text = static_cast<char const *>(a->AtData());
  return std::string(text, strnlen(text, static_cast<size_t>(a->AtSize())));
}

bool Hidden(brElem *e) { return Prop()->IsVisOff(e) != 0; }

// Points by the matrix, normals by its inverse transpose (row vectors: n' = n (M^-1)^T), unit
// again. The inverse transpose keeps a normal on the side it was on, out of a solid also where the
// matrix mirrors; the triangles' corners are then taken in the reverse order (AddPolygon), so that
// they face that side too, as they faced it in the file.
void Place(brPolygon &pg, brMatrix const &m, brMatrix const &inv) {
  for (int i = 0; i < pg.PntSize(); i++) pg.GetPnt(i).TransPnt(m);
  for (int i = 0; i < pg.NormSize(); i++) {
    brVector &n = pg.GetNorm(i);
    double c[3];
    for (int j = 0; j < 3; j++)
      c[j] = n.X() * inv.M(j, 0) + n.Y() * inv.M(j, 1) + n.Z() * inv.M(j, 2);
    n = brVector(c[0], c[1], c[2]);
    n.Unit();
  }
}

// The determinant of the matrix's linear part: below 0 for a mirroring matrix.
double Det3(brMatrix const &m) {
  auto a = [&m](int i, int j) { return m.M(i, j); };
  return a(0, 0) * (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) - a(0, 1) * (a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) +
         a(0, 2) * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
}

// The most the matrix's linear part lengthens a vector (its largest singular value): the root of
// the largest eigenvalue of L L^T, a symmetric matrix, taken in closed form.
double Stretch(brMatrix const &m) {
  double s[3][3];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) s[i][j] = m.M(i, 0) * m.M(j, 0) + m.M(i, 1) * m.M(j, 1) + m.M(i, 2) * m.M(j, 2);
  double off = s[0][1] * s[0][1] + s[0][2] * s[0][2] + s[1][2] * s[1][2];
  double q = (s[0][0] + s[1][1] + s[2][2]) / 3.0;
  double p2 = (s[0][0] - q) * (s[0][0] - q) + (s[1][1] - q) * (s[1][1] - q) + (s[2][2] - q) * (s[2][2] - q) + 2.0 * off;
  if (!(p2 > 0.0)) return std::sqrt(std::fmax(q, 0.0));
  double p = std::sqrt(p2 / 6.0);
  double b[3][3];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) b[i][j] = (s[i][j] - (i == j ? q : 0.0)) / p;
  double r = 0.5 * (b[0][0] * (b[1][1] * b[2][2] - b[1][2] * b[2][1]) - b[0][1] * (b[1][0] * b[2][2] - b[1][2] * b[2][0]) +
                    b[0][2] * (b[1][0] * b[2][1] - b[1][1] * b[2][0]));
  double phi = r <= -1.0 ? M_PI / 3.0 : r >= 1.0 ? 0.0 : std::acos(r) / 3.0;
  return std::sqrt(std::fmax(q + 2.0 * p * std::cos(phi), 0.0));
}

bool PathHidden(brGrpPath const &path) {
  for (int i = 0; i < path.Size(); i++)
    if (Hidden(path[i])) return true;
  return false;
}

}  // namespace

void ShapeConverter::Prepare(brModel *model) {
  brCurWorld->GrpOpCell.InUse->ArrangeGrps(0);
  Prop()->UnifyTxtTab(model);
  // The load's own model goes once converted, and the conversion walks it without finding
  // anything by id: its element table is given back now, before the shape's lists are made
  // beside the model (a million faces hold about 40 MB of table).
  if (m_lc) brTpBuild::EmptyTable(model);
}

void ShapeConverter::Clear() {
  m_shapeMtl.clear();
  m_looseMtl.clear();
  m_texture.clear();
}

void ShapeConverter::Division(int *num, int *mode, double *tol) const {
  *num = 4;
  *mode = 1;
  *tol = 0.0;
  if (!m_lc) return;
  XVL_DIV_Info const &d = m_lc->RefDivInfo();
  *num = d.divNum;
  *mode = d.mode >= 0 && d.mode <= 3 ? d.mode : 1;
  *tol = d.tol;
}

// Room at the start for a point per corner of every face (a planar face's tessellation keeps its
// corners): every growth of the lists builds and copies all their elements again, which for a large
// model costs more than filling them.
void ShapeConverter::Reserve(kaxShape &shape, brModel *model) {
  unsigned long corners = 0;
  for (brShell *s = model->TopShl(); s; s = s->NextShl())
    for (brFace *f = s->TopFc(); f; f = f->NextFc())
      for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
        brHalf *const first = l->LpHf();
        brHalf *h = first;
        unsigned long k = 0;
        // A broken ring is counted no further than the model's elements could reach.
        while (h && k < 0x1000000ul) {
          k++;
          h = h->NextHf();
          if (h == first) break;
        }
        corners += k;
      }
  if (corners == 0 || corners > 0x30000000ul) return;
  // One over: the lists grow when a run would fill them to the last place.
  unsigned n = static_cast<unsigned>(corners + 1);
  auto reserve = [n](auto &list) {
    if (list.GetBufferSize() < list.GetLength() + n) list.Allocate(list.GetLength() + n, false);
  };
  reserve(shape.Positions());
  reserve(shape.Normals());
  reserve(shape.Vertices());
}

kaxShape *ShapeConverter::MakeShape() {
  brModel *model = brCurWorld ? brCurWorld->CurMdl() : nullptr;
  if (!model) return nullptr;
  Prepare(model);
  m_shapeMtl.clear();
  m_texture.clear();
  std::unique_ptr<kaxShape> shape(new kaxShape);
  Reserve(*shape, model);
  for (brShell *s = model->TopShl(); s; s = s->NextShl()) ShellToShape(*shape, s);
  if (shape->Positions().GetLength() == 0) return nullptr;
  shape->CulcBoundingShape();
  return shape.release();
}

bool ShapeConverter::ShellToShape(kaxShape &shape, brShell *shell) {
  if (Hidden(shell)) return true;
  brGrpPath path, given;
  brMatrix cp;
  shell->TopGrpPath(path, &cp, nullptr);
  for (;;) {
    if (!PathHidden(path)) Faces(shape, shell, cp, path);
    if (path.Size() == 0) break;
    given = path;
    shell->NextGrpPath(path, given, &cp, nullptr);
    if (path.Size() == 0) break;
  }
  return true;
}

void ShapeConverter::ShellPartToShape(kaxShape &shape, brShell *shell, brMatrix const &m) {
  if (Hidden(shell)) return;
  brGrpPath path;
  shell->TopGrpPath(path, nullptr, nullptr);
  Faces(shape, shell, m, path);
}

// Every visible face with a surface, tessellated and placed by the matrix. The polygons are placed
// after the tessellation, which leaves the model where it was and gives what moving the shell by
// the matrix, tessellating it there and moving it back gives: the same points and corner normals
// (where the tessellation chooses by lengths, an uneven scale may cut a cell along its other
// diagonal, and the normals a patch averages may differ by a little). Where the matrix mirrors, the
// moved surface is turned over and its triangles and normals would face into a solid; here they
// keep facing the side they faced in the file.
void ShapeConverter::Faces(kaxShape &shape, brShell *shell, brMatrix const &m, brGrpPath const &path) {
  std::string priority = PriorityText(shell->ShlMdl());
  double tol = brCurEps ? brCurEps->PrmTol() : 1e-9;
  bool move = !m.IsUnit(tol);
  // Normals follow the inverse transpose, so that a scaled placement keeps them across the faces.
  brMatrix inv = m;
  if (move) inv.Inverse(tol);
  // A mirroring matrix would turn the triangles inside out: their corners are taken reversed.
  bool const mirrors = move && Det3(m) < 0.0;
  int num = 4, mode = 1;
  double div = 0.0;
  Division(&num, &mode, &div);
  // The tolerance holds where the faces are placed: here, before the placement lengthens them, it
  // is divided by the most the matrix lengthens (for an even scale exactly its factor).
  if (move && div > 0.0) {
    double stretch = Stretch(m);
    if (stretch > 0.0 && std::isfinite(stretch)) div /= stretch;
  }
  Priority kind = PriorityKind(priority.c_str());
  // Faces in a row mostly share their material: its shape entry is looked up once per run.
  int lastM = 0, lastMid = -1, lastTmid = -1;
  bool haveLast = false;
  for (brFace *f = shell->TopFc(); f; f = f->NextFc()) {
    if (!f->FcSf() || Hidden(f)) continue;
    // Made in place from the result: no copy of its lists per face.
    brPolygon pg = f->FcSf()->PlgnCache(1, 1, 7, mode, num, div);
    if (pg.PntSize() == 0) continue;
    if (move) Place(pg, m, inv);
    int flag = 0;
    int mi = MaterialByPriority(f, shell, path, kind);
    int t = Prop()->GetTxtIdx(f, &flag);
    // A textured face asks each time: its texture may load on the way.
    if (t != 0 || !haveLast || mi != lastM) {
      MaterialIDs(shape, mi, t, &lastMid, &lastTmid);
      lastM = mi;
      haveLast = t == 0;
    }
    AddPolygon(shape, pg, lastMid, lastTmid, t, mirrors);
  }
}

ShapeConverter::Priority ShapeConverter::PriorityKind(char const *priority) {
  std::string p(priority ? priority : "");
  if (p == kUpperGroup) return Priority::Upper;
  if (p == kLowerGroup) return Priority::Lower;
  if (p == kFace) return Priority::Face;
  return Priority::None;
}

int ShapeConverter::MaterialByPriority(brFace *face, brShell *shell, brGrpPath const &path, Priority priority) {
  brPropOp *op = Prop();
  auto groupsDown = [&]() {
    for (int i = 0; i < path.Size(); i++)
      if (int m = op->GetMtlIdx(path[i])) return m;
    return 0;
  };
  auto groupsUp = [&]() {
    for (int i = path.Size() - 1; i >= 0; i--)
      if (int m = op->GetMtlIdx(path[i])) return m;
    return 0;
  };
  int m = 0;
  if (priority == Priority::Upper) {
    if (!(m = groupsDown()) && !(m = op->GetMtlIdx(face))) m = op->GetMtlIdx(shell);
  } else if (priority == Priority::Lower) {
    if (!(m = groupsUp()) && !(m = op->GetMtlIdx(face))) m = op->GetMtlIdx(shell);
  } else if (priority == Priority::Face) {
    if (!(m = op->GetMtlIdx(face)) && !(m = op->GetMtlIdx(shell))) m = groupsUp();
  }
  return m;
}

void ShapeConverter::AddPolygon(kaxShape &shape, brPolygon const &pg, int m, int t) {
  int mid = -1, tmid = -1;
  MaterialIDs(shape, m, t, &mid, &tmid);
  AddPolygon(shape, pg, mid, tmid, t);
}

void ShapeConverter::AddPolygon(kaxShape &shape, brPolygon const &pg, int mid, int tmid, int t, bool turned) {
  // The tables are taken once: each of the shape's table accessors counts as a change.
  katArray<kadPosition> &positions = shape.Positions();
  katArray<kadVector3> &normals = shape.Normals();
  katArray<kadPoint> &coords = shape.TexCoords();
  katArray<kaxVertex> &vertices = shape.Vertices();
  unsigned const P = positions.GetLength(), N = normals.GetLength(), T = coords.GetLength();
  int np = pg.PntSize();
  if (np == 0) return;
  // A polygon whose lists do not cover its points, or whose indices leave them, is skipped whole.
  if (pg.NormSize() != 0 && pg.NormSize() < np) return;
  if (t != 0 && pg.CrdSize() < np) return;
  for (int k = 0; k < pg.IdxSize(); k++)
    if (pg.GetIdx(k) < -1 || pg.GetIdx(k) >= np) return;
  // The polygon's points go in as one block per list: one growth test each, not one per point.
  unsigned const n = static_cast<unsigned>(np);
  kadPosition *pos = positions.Room(n);
  kadVector3 *nrm = normals.Room(n);
  kaxVertex *vtx = vertices.Room(n);
  kadPoint *crd = t != 0 ? coords.Room(n) : nullptr;
  if (!pos || !nrm || !vtx || (t != 0 && !crd)) return;
  bool normalsGiven = pg.NormSize() != 0;
  for (unsigned i = 0; i < n; i++) {
    brVector const &p = pg.GetPnt(static_cast<int>(i));
    pos[i] = kadPosition(float(p.X()), float(p.Y()), float(p.Z()));
    brVector nv = normalsGiven ? pg.GetNorm(static_cast<int>(i)) : brVector(0, 0, 0);
    nrm[i] = kadVector3(float(nv.X()), float(nv.Y()), float(nv.Z()));
    if (crd) {
      brVector const &c = pg.GetCrd(static_cast<int>(i));
      crd[i] = kadPoint(float(c.X()), float(c.Y()));
    }
    vtx[i] = kaxVertex(P + i, N + i, crd ? T + i : kaxVertex::kNone);
  }
  positions.Extend(n);
  normals.Extend(n);
  vertices.Extend(n);
  if (crd) coords.Extend(n);
  katPtrArray<kaxDrawObject> &objects = shape.DrawObjects();
  int k = 0, ni = pg.IdxSize();
  while (k < ni) {
    int take[4], got = 0;
    while (k < ni && got < 4) {
      take[got++] = pg.GetIdx(k++);
      if (take[got - 1] == -1) break;
    }
    if (take[0] == -1 || got < 3 || take[1] < 0 || take[2] < 0) continue;
    auto *tri = turned ? new kaxTriangle(P + take[2], P + take[1], P + take[0])
                       : new kaxTriangle(P + take[0], P + take[1], P + take[2]);
    tri->SetMaterialID(static_cast<unsigned>(mid));
    if (t != 0) tri->SetMaterialID(static_cast<unsigned>(tmid));
    objects.Append(tri);
  }
}

void ShapeConverter::MaterialIDs(kaxShape &shape, int m, int t, int *materialId, int *texturedId) {
  *materialId = -1;
  *texturedId = -1;
  Cache &c = Materials();
  std::string key = "M" + std::to_string(m);
  auto hit = c.find(key);
  if (hit != c.end()) {
    *materialId = static_cast<int>(hit->second);
  } else {
    kaxMaterial mat(kadColor(0, 0, 0, 1), kadColor(0, 0, 0, 1), kadColor(0, 0, 0, 1), 10.0f);
    if (m != 0) {
      brMaterial rec = Prop()->GetMtlTab(brCurWorld->CurMdl(), m);
      if (rec.MtlFlag() != 0) return;
      float a = float(1.0 - rec.Trspcy());
      auto col = [a](brVector const &v) { return kadColor(float(v.X()), float(v.Y()), float(v.Z()), a); };
      mat.SetColor(col(rec.DifCol()));
      mat.SetSpecular(col(rec.SpcCol()));
      mat.SetEmission(col(rec.EmiCol()));
    } else {
      mat.SetColor(kadColor(1, 1, 1, 1));
      mat.SetEmission(kadColor(0, 0, 0, 1));
      mat.SetSpecular(kadColor(0.1f, 0.1f, 0.1f, 1));
    }
    unsigned idx = shape.Materials().Append(mat);
    c[key] = idx;
    *materialId = static_cast<int>(idx);
  }
  if (t == 0) return;
  int texId = -1;
  bool now = LoadTexture(t, &texId);
  std::string lkey = "T" + std::to_string(t);
  if (now)
    *materialId = static_cast<int>(TextureMaterial(shape, t, texId, true));
  else if (c.find(lkey) == c.end() && texId != -1)
    *materialId = static_cast<int>(TextureMaterial(shape, t, texId, false));
  auto th = c.find(lkey);
  if (th != c.end()) *texturedId = static_cast<int>(th->second);
}

unsigned ShapeConverter::TextureMaterial(kaxShape &shape, int t, int textureId, bool loadedNow) {
  kaxMaterial mat(kadColor(1, 1, 1, 1), kadColor(0.1f, 0.1f, 0.1f, 1), kadColor(0, 0, 0, 1), 10.0f);
  mat.SetTextureID(static_cast<unsigned>(textureId));
  unsigned idx = shape.Materials().Append(mat);
  Materials()["T" + std::to_string(t)] = idx;
  if (loadedNow && textureId != -1 && m_lc && m_lc->RefKernel())
    m_lc->RefKernel()->RefTextureManager().Unlock(static_cast<unsigned>(textureId));
  return idx;
}
