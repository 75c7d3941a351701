// Shells: rings of faces, edges and vertices, layer and group membership, placement through
// the group paths, the bounding box and the consistency check.
#include <cstring>

#include "brAtValue.h"
#include "brError.h"
#include "brGeomElem.h"
#include "brTopo.h"

namespace {

constexpr char kSrc[] = "brShell.cpp";
constexpr int kLineReg = 400;
constexpr int kLineTops = 410;
constexpr int kLineFace = 420;
constexpr int kLineEdge = 430;
constexpr int kLineVertex = 440;
constexpr int kLineGeom = 450;
constexpr int kLineLayer = 460;

double DistTol() { return brCurEps ? brCurEps->DistTol() : 1e-6; }

}  // namespace

// Work flags for a new element; without a current world none are set.
unsigned brWorldWork() { return brCurWorld ? static_cast<unsigned>(brCurWorld->MdfWork()) : 0u; }

brShell::brShell(brModel *model)
    : m_mdl(model), m_next(this), m_prev(this), m_grp(nullptr), m_fc(nullptr), m_ed(nullptr),
      m_vx(nullptr), m_gm(nullptr), m_seg(nullptr), m_lyrs(nullptr) {
  // The new shell is linked in behind the old top and becomes the top itself. Shells A, B, C built
  // in turn are therefore walked as C, A, B.
  if (model) {
    brShell *top = model->m_shl;
    if (top) {
      m_next = top->m_next;
      m_prev = top;
      top->m_next = this;
      m_next->m_prev = this;
    }
    model->m_shl = this;
  }
  SetWork(brWorldWork());
}

// Takes the shell out of the ring; the model's top becomes the shell before this one, or null when
// the ring had no other.
brShell::~brShell() {
  m_seg = nullptr;
  if (m_mdl) {
    if (m_next == this) {
      m_mdl->m_shl = nullptr;
    } else {
      m_prev->m_next = m_next;
      m_next->m_prev = m_prev;
      m_mdl->m_shl = m_prev;
    }
  }
  m_mdl = nullptr;
  m_next = m_prev = nullptr;
}

brFace *brShell::EndFc() const { return m_fc ? m_fc->m_prev : nullptr; }
brEdge *brShell::EndEd() const { return m_ed ? m_ed->PrevEdRaw() : nullptr; }
brVertex *brShell::EndVx() const { return m_vx ? m_vx->PrevVxRaw() : nullptr; }

brSurface *brShell::TopSf() const {
  if (ShlCs()) return nullptr;
  for (brFace *f = m_fc; f; f = f->NextFc())
    if (f->FcSf()) return f->FcSf();
  return nullptr;
}

// Goes back through m_prev, which runs round the ring, so the test against m_fc ends the walk
// after that face has been looked at.
brSurface *brShell::EndSf() const {
  if (ShlCs() || !m_fc) return nullptr;
  for (brFace *f = EndFc();; f = f->m_prev) {
    if (f->FcSf()) return f->FcSf();
    if (f == m_fc) return nullptr;
  }
}

brCurve *brShell::TopCv() const {
  for (brEdge *e = m_ed; e; e = e->NextEd())
    if (e->EdCv()) return e->EdCv();
  return nullptr;
}

brCurve *brShell::EndCv() const {
  if (!m_ed) return nullptr;
  for (brEdge *e = EndEd();; e = e->PrevEdRaw()) {
    if (e->EdCv()) return e->EdCv();
    if (e == m_ed) return nullptr;
  }
}

brPoint *brShell::TopPt() const {
  for (brVertex *v = m_vx; v; v = v->NextVx())
    if (v->VxPt()) return v->VxPt();
  return nullptr;
}

brPoint *brShell::EndPt() const {
  if (!m_vx) return nullptr;
  for (brVertex *v = EndVx();; v = v->PrevVxRaw()) {
    if (v->VxPt()) return v->VxPt();
    if (v == m_vx) return nullptr;
  }
}

// Gives 0 when all faces have a surface, 1 when some lack one and 2 when none has one; a shell
// without faces also gives 2.
int brShell::SfState() const {
  int with = 0, without = 0;
  for (brFace *f = m_fc; f; f = f->NextFc()) (f->FcSf() ? with : without)++;
  if (with == 0) return 2;
  return without ? 1 : 0;
}

brSfSet *brShell::ShlSs() const {
  return m_gm && m_gm->ElType() == EL_SFSET ? static_cast<brSfSet *>(m_gm) : nullptr;
}

brCvSeq *brShell::ShlCs() const {
  return m_gm && m_gm->ElType() == EL_CVSEQ ? static_cast<brCvSeq *>(m_gm) : nullptr;
}

brShlType brShell::ShlType() const {
  if (!m_gm) return 0;
  return m_gm->ElType() == EL_SFSET ? 1 : 2;
}

brArray<brLayer *> brShell::AllShlLyr() const {
  return m_lyrs ? m_lyrs->AllLyr() : brArray<brLayer *>();
}

// With a single layer the index is ignored, so i = 5 still returns it; with several, an index out
// of range gives null.
brLayer *brShell::OneShlLyr(int i) const {
  if (!m_lyrs) return nullptr;
  brArray<brLayer *> all = m_lyrs->AllLyr();
  if (all.Size() == 1) return all[0];
  return i >= 0 && i < all.Size() ? all[i] : nullptr;
}

namespace {
void Identity(brMatrix *cp, brMatrix *pc) {
  if (cp) *cp = brMatrix();
  if (pc) *pc = brMatrix();
}
}  // namespace

// A shell in no group has an empty path and identity matrices, so a caller can apply the matrix
// without asking first.
brGrpPath brShell::TopGrpPath(brGrpPath &path, brMatrix *cp, brMatrix *pc) const {
  if (!m_grp) {
    Identity(cp, pc);
    return path = brGrpPath();
  }
  return m_grp->TopGrpPath(path, cp, pc, 0);
}

// An empty given path gives an empty result rather than starting over, which ends loops that feed
// each result back in.
brGrpPath brShell::NextGrpPath(brGrpPath &path, brGrpPath const &given, brMatrix *cp, brMatrix *pc) const {
  if (!m_grp || given.Size() == 0) {
    Identity(cp, pc);
    return path = brGrpPath();
  }
  return m_grp->NextGrpPath(path, given, cp, pc);
}

brGrpPath brShell::EndGrpPath(brGrpPath &path, brMatrix *cp, brMatrix *pc) const {
  if (!m_grp) {
    Identity(cp, pc);
    return path = brGrpPath();
  }
  return m_grp->EndGrpPath(path, cp, pc, 0);
}

brGrpPath brShell::PrevGrpPath(brGrpPath &path, brGrpPath const &given, brMatrix *cp, brMatrix *pc) const {
  if (!m_grp || given.Size() == 0) {
    Identity(cp, pc);
    return path = brGrpPath();
  }
  return m_grp->PrevGrpPath(path, given, cp, pc);
}

brGrpPath brShell::GrpPathAt(brGrpPath &path, int n) const {
  if (!m_grp) return path = brGrpPath();
  return m_grp->GrpPathAt(path, n, 0);
}

int brShell::GrpPathIdx(brGrpPath const &path) const {
  return m_grp ? m_grp->GrpPathIdx(path, 0) : -1;
}

// Answers from stored mesh points if there are any, whatever the option; otherwise option 0 merges
// vertex boxes, 1 curve boxes and other values surface boxes. A shell with nothing to merge keeps
// a box at the origin.
brBox brShell::BndBox(brBox &box, int option) const {
  double dt = DistTol();
  // Stored meshes answer from their point array without evaluating any geometry.
  bool stored = false;
  // The first face with a surface speaks for the whole shell; the top edge does so when there is
  // no surface set.
  if (ShlSs()) {
    for (brFace *f = m_fc; f; f = f->NextFc())
      if (f->FcSf()) {
        stored = f->PmdPolygon(nullptr, 7) != 0;
        break;
      }
  } else if (m_ed) {
    stored = m_ed->EdPolyln(nullptr) != 0;
  }
  if (stored) {
    brPtr<brAtData> a = FindAttr("S@PmdPnt");
    // The stored meshes keep their points as points that follow transformations (class 8).
    if (a && (a->AtClass() == 3 || a->AtClass() == 8) && a->AtSize() > 0) {
      brVector const *p = static_cast<brVector const *>(a->AtData());
      double t = m_mdl && m_mdl->MdlTol() > 0.0 ? m_mdl->MdlTol() : dt;
      // Starting from the first point keeps the origin out of the box.
      box = brBox(p[0], p[0], 0, t);
      for (int i = 1; i < a->AtSize(); i++) box.AddPnt(p[i]);
      return box;
    }
  }
  box = brBox(brVector(), brVector(), 0, dt);
  bool first = true;
  auto grow = [&](brBox const &b) {
    if (first) {
      box = b;
      first = false;
    } else {
      box.AddBox(b);
    }
  };
  // Without edges the vertices are used for any option.
  if (option == 0 || !m_ed) {
    for (brVertex *v = m_vx; v; v = v->NextVx())
      if (v->VxPt()) grow(v->VxPt()->BndBox());
  } else if (option == 1) {
    // An edge without curve stands for the straight line between its vertices.
    for (brEdge *e = m_ed; e; e = e->NextEd()) {
      if (e->EdCv()) {
        grow(e->EdCv()->BoxCache(1));
        continue;
      }
      // Either half-edge may be missing; the vertex of the other is then the sole contribution.
      for (brHalf *h : {e->LfHf(), e->RtHf()})
        if (h && h->HfVx() && h->HfVx()->VxPt()) grow(h->HfVx()->VxPt()->BndBox());
    }
  } else {
    for (brFace *f = m_fc; f; f = f->NextFc())
      if (f->FcSf()) grow(f->FcSf()->BoxCache(1, option));
  }
  return box;
}

// Broken structure throws at once; the findings of faces, edges, vertices and geometry are merged
// into the returned code.
int brShell::Check() const {
  if (ElType() != EL_SHELL || !m_mdl || ElID() < 1 || ElID() > m_mdl->MaxShlID() ||
      m_mdl->FindShl(ElID()) != this)
    throw brErrDestroyed(kSrc, kLineReg);
  // Edges may be absent, but a shell needs a face and a vertex.
  if (!m_fc || !m_vx) throw brErrDestroyed(kSrc, kLineTops);
  int code = 0;
  for (brFace *f = m_fc; f; f = f->NextFc()) {
    if (f->ElType() != EL_FACE || f->FcShl() != this || f->m_prev->m_next != f || f->m_next->m_prev != f)
      throw brErrDestroyed(kSrc, kLineFace);
    code = brChkCombine(code, f->Check());
  }
  for (brEdge *e = m_ed; e; e = e->NextEd()) {
    if (e->ElType() != EL_EDGE || e->EdShl() != this || !e->LinksAgree())
      throw brErrDestroyed(kSrc, kLineEdge);
    code = brChkCombine(code, e->Check());
  }
  for (brVertex *v = m_vx; v; v = v->NextVx()) {
    if (v->ElType() != EL_VERTEX || v->VxShl() != this || !v->LinksAgree())
      throw brErrDestroyed(kSrc, kLineVertex);
    code = brChkCombine(code, v->Check());
  }
  if (brSfSet *ss = ShlSs()) {
    if (ss->SsShl() != this) throw brErrDestroyed(kSrc, kLineGeom);
    code = brChkCombine(code, ss->Check());
  } else if (m_gm) {
    brCvSeq *cs = ShlCs();
    if (!cs || cs->CsShl() != this) throw brErrDestroyed(kSrc, kLineGeom);
    code = brChkCombine(code, cs->Check());
  } else if (code == 0) {
    // Absent geometry reports -2 just when the parts reported nothing, so their code is not
    // overwritten.
    code = -2;
  }
  if (m_lyrs) {
    // A layer table that exists must hold a layer; a shell on no layer has a null table.
    if (m_lyrs->LyrNum() < 1) throw brErrDestroyed(kSrc, kLineLayer);
    int pos = -1, prev = -1;
    for (brTpElem *e = m_lyrs->FirstElem(&pos); e; e = m_lyrs->NextElem(pos, &pos)) {
      brLayer *l = static_cast<brLayer *>(e);
      // Membership is tested from both sides: the layer must also list this shell.
      if (l->ElType() != EL_LAYER || l->LyrMdl() != m_mdl || m_mdl->FindLyr(l->ElID()) != l ||
          !l->IsLyrShl(this))
        throw brErrDestroyed(kSrc, kLineLayer);
      // Stepping again from the previous position must reach the same layer, which checks that
      // positions lead on consistently. The first layer has no predecessor and is left out.
      if (prev >= 0 && m_lyrs->NextElem(prev, nullptr) != e) throw brErrDestroyed(kSrc, kLineLayer);
      prev = pos;
    }
  }
  return code;
}
