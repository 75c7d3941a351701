// Polygon sets prepared as control meshes: cleaned, decimated by edge collapses and cleaned
// again; the merged input vertices are kept on the vertices of copies.
#include <cmath>
#include <vector>

#include "brAdvOp0.h"
#include "brAtValue.h"
#include "brHistory.h"
#include "brHstOp0.h"
#include "brOpUtil.h"
#include "brQEMDecim.h"
#include "brQuadRemesh.h"
#include "brSsOp0.h"

using namespace brOpUtil;

namespace {

constexpr char kSrc[] = "brSsOp0Brv";
constexpr char kVtxKey[] = "V!BrvVtx";
constexpr int kLineFace = 12;

brSsOp0 *Ss0() { return static_cast<brSsOp0 *>(brCurWorld->SsOpCell.Level0); }

bool SameLoop(brEdge *e) { return e->LfHf()->HfLp() == e->RtHf()->HfLp(); }

bool Bare(brHalf *h) { return !h->HfLp()->LpFc()->FcSf(); }

bool HasHoledFace(brSfSet *ss) {
  if (!ss->SsShl()) return false;
  for (brFace *f = ss->SsShl()->TopFc(); f; f = f->NextFc())
    if (f->TopLp() && f->TopLp()->NextLp()) return true;
  return false;
}

// A history mark around work that a later check may refuse: Undo takes the work back with
// the running maxima as they were, Keep leaves it; work that throws on its way keeps what it
// did (a compound operation is not undone). A model whose history is closed or replaying
// records nothing to take back and gets no mark.
class TrialMark {
public:
  explicit TrialMark(brModel *m) : m_mdl(m) {
    brHistory *h = m->LcHst();
    if (h && h->HstStat() != brHstOpened) return;
    brNode::MaxOf(m, m_max);
    m_hst = brCurWorld->HstOpCell.InUse;
    if (m_hst) m_mark = m_hst->PutMark();
  }
  ~TrialMark() {
    if (m_mark <= 0) return;
    try {
      Keep();
    } catch (...) {
    }
  }
  TrialMark(TrialMark const &) = delete;
  TrialMark &operator=(TrialMark const &) = delete;
  void Keep() {
    int mark = m_mark;
    m_mark = 0;
    if (mark > 0) m_hst->ClrMark(mark);
  }
  void Undo() {
    int mark = m_mark;
    m_mark = 0;
    if (mark <= 0) return;
    m_hst->UndoMark(mark);
    brHstOp0::SetMaxIDs(m_mdl, m_max, m_max + 16);
  }

private:
  brModel *m_mdl;
  brHstOp *m_hst = nullptr;
  int m_mark = 0;
  int m_max[32] = {};
};

// Every loop of the set's faces that is not its face's outer loop becomes a face; the sets of
// shells split off are appended.
void LoopsToFaces(brSfSet *ss, std::vector<brSfSet *> &list, bool emptyEntries) {
  brShell *s = ss->SsShl();
  std::vector<int> loops;
  for (brFace *f = s->TopFc(); f; f = f->NextFc())
    for (brLoop *l = f->TopLp(); l; l = l->NextLp())
      if (l != f->OutLp()) loops.push_back(l->ElID());
  brModel *m = Cur();
  for (int id : loops) {
    brLoop *l = m->FindLp(id);
    if (!l || l == l->LpFc()->OutLp()) continue;
    brShell *before = l->LpFc()->FcShl();
    Eu()->MFKRH(l);
    brShell *after = l->LpFc()->FcShl();
    if (after != before) {
      if (after->ShlSs())
        list.push_back(after->ShlSs());
      else if (emptyEntries)
        list.push_back(nullptr);
    }
  }
}

// Removes an edge; a single face with a surface beside a bare one loses it first.
int KillEdgeEven(brEdge *e, brHalf **a, brHalf **b) {
  brFace *fl = e->LfHf()->HfLp()->LpFc(), *fr = e->RtHf()->HfLp()->LpFc();
  if (!SameLoop(e) && (fl->FcSf() != nullptr) != (fr->FcSf() != nullptr))
    Eu()->SetFcSfData(fl->FcSf() ? fl : fr);
  return Eu()->KillEdge(e->LfHf(), e->RtHf(), nullptr, a, b);
}

}  // namespace

brArray<brSfSet *> brAdvOp0::CleanCtrlSet(brSfSet *ss) {
  if (!ss) return brArray<brSfSet *>();
  if (ss->SsType() != 0) return brArray<brSfSet *>(&ss, 1);
  brModel *m = Cur();
  brShell *s = ss->SsShl();
  int sid = s->ElID();
  std::vector<int> eds;
  for (brEdge *e = s->TopEd(); e; e = e->NextEd()) eds.push_back(e->ElID());
  for (int id : eds) {
    brEdge *e = m->FindEd(id);
    if (!e) continue;
    brVertex *a = e->LfHf()->HfVx(), *b = e->RtHf()->HfVx();
    if (a->VxPt() == b->VxPt()) {
      KillEdgeEven(e, nullptr, nullptr);
      if (!m->FindShl(sid)) return brArray<brSfSet *>();
      continue;
    }
    brArray<brCurve *> cvs = brCurWorld->SsOpCell.InUse->CvsOfVxPair(a->VxPt(), b->VxPt());
    if (cvs.Size() < 2) continue;
    std::vector<int> others;
    for (int i = 0; i < cvs.Size(); i++)
      if (cvs[i] && cvs[i]->CvEd() && cvs[i]->CvEd() != e) others.push_back(cvs[i]->CvEd()->ElID());
    for (int o : others)
      if (brEdge *f = m->FindEd(o)) KillEdgeEven(f, nullptr, nullptr);
    if (!m->FindShl(sid)) return brArray<brSfSet *>();
  }
  std::vector<brSfSet *> R{ss};
  s = m->FindShl(sid);
  if (!s) return brArray<brSfSet *>();
  eds.clear();
  for (brEdge *e = s->TopEd(); e; e = e->NextEd())
    if (SameLoop(e) || (Bare(e->LfHf()) && Bare(e->RtHf()))) eds.push_back(e->ElID());
  for (int id : eds) {
    brEdge *e = m->FindEd(id);
    if (!e) continue;
    brSfSet *S = e->EdShl()->ShlSs();
    brHalf *a = nullptr, *b = nullptr;
    if (!Eu()->KillEdge(e->LfHf(), e->RtHf(), nullptr, &a, &b)) continue;
    if (!a && !b) {
      for (size_t i = 0; i < R.size(); i++)
        if (R[i] == S) {
          R.erase(R.begin() + static_cast<long>(i));
          break;
        }
    } else if (a && b && a->HfLp() != b->HfLp()) {
      brLoop *l = a->HfLp() == a->HfLp()->LpFc()->OutLp() ? b->HfLp() : a->HfLp();
      if (l == l->LpFc()->OutLp()) continue;
      Eu()->MFKRH(l);
      brSfSet *n = l->LpFc()->FcShl()->ShlSs();
      if (n && n != S) R.push_back(n);
    }
  }
  for (size_t i = 0; i < R.size(); i++)
    if (R[i] && R[i]->SsShl()) LoopsToFaces(R[i], R, true);
  return ToArr(R);
}

brArray<brSfSet *> brAdvOp0::PolyToCtrlMesh(brArray<brSfSet *> const &sets, unsigned int flags,
                                            double ratio, double angle) {
  if (sets.Size() == 0) return brArray<brSfSet *>();
  if (!(ratio > 0)) ratio = 0;
  if (!(angle >= 0)) angle = 0;
  if (angle > 3.141592653589793) angle = 3.141592653589793;
  // Every check before any change: set types, one group, and faces without holes.
  brGroup *grp = nullptr;
  for (int i = 0; i < sets.Size(); i++) {
    brSfSet *ss = sets[i];
    if (!ss || ss->SsType() != 0 || !ss->SsShl()) throw brErrInvSsType(kSrc, 10);
    brGroup *g = ss->SsShl()->ShlGrp();
    if (i == 0)
      grp = g;
    else if (g != grp)
      throw brErrInvSfSet(kSrc, 11);
  }
  for (int i = 0; i < sets.Size(); i++)
    if (HasHoledFace(sets[i])) throw brErrInvFace(kSrc, kLineFace);

  brModel *m = Cur();
  brEuler *eu = Eu();
  // The preparation can split a loop in two (an edge with both sides in one loop, as in a
  // keyhole face), and the face check after it refuses that; the refusal leaves the model as
  // it was, so the copies and the preparation run under a history mark.
  TrialMark trial(m);
  std::vector<brSfSet *> work;
  for (int i = 0; i < sets.Size(); i++) {
    if (!(flags & 1)) {
      work.push_back(sets[i]);
      continue;
    }
    brSfSet *copy = Ss0()->CopySS(sets[i]);
    brVertex *a = sets[i]->SsShl()->TopVx(), *b = copy->SsShl()->TopVx();
    for (; a && b; a = a->NextVx(), b = b->NextVx()) {
      brPtr<brAtData> key(new brAtInt(kVtxKey));
      int id = a->ElID();
      key->SetData(&id, 1);
      b->SetAttr(key, 0);
    }
    work.push_back(copy);
  }
  // Preparation: point edges, degenerate faces, edges inside one loop.
  double tol = Eps()->DistTol();
  std::vector<brSfSet *> next;
  for (brSfSet *ss : work) {
    brArray<brShell *> r = Ss0()->KillShortEdges(ss->SsShl(), tol, 0);
    if (r.Size() == 0) continue;
    brArray<brShell *> d = Ss0()->KillDegenFaces(r[0], tol, 0);
    for (int i = 0; i < d.Size(); i++) next.push_back(d[i] && d[i]->ShlSs() ? d[i]->ShlSs() : nullptr);
  }
  for (brSfSet *&ss : next) {
    if (!ss) continue;
    int sid = ss->SsShl()->ElID();
    std::vector<int> eds;
    for (brEdge *e = ss->SsShl()->TopEd(); e; e = e->NextEd())
      if (SameLoop(e)) eds.push_back(e->ElID());
    for (int id : eds) {
      brEdge *e = m->FindEd(id);
      if (!e || !SameLoop(e)) continue;
      brHalf *a = nullptr, *b = nullptr;
      Ss0()->KillEdgeChecked(e->LfHf(), e->RtHf(), &a, &b);
      if ((!a && !b) || !m->FindShl(sid)) {
        ss = nullptr;
        break;
      }
    }
  }
  work.clear();
  for (brSfSet *ss : next)
    if (ss) work.push_back(ss);
  for (brSfSet *ss : work)
    if (HasHoledFace(ss)) {
      trial.Undo();
      throw brErrInvFace(kSrc, kLineFace);
    }
  trial.Keep();
  // A face whose one loop is not its outer loop gets it as a face of its own.
  for (size_t i = 0; i < work.size(); i++) LoopsToFaces(work[i], work, false);

  // Restructuring into quads before the decimation, at half the crease angle.
  if (flags & 2)
    for (brSfSet *ss : work) {
      brQuadRemesh q(ss->SsShl());
      q.Run(0, angle / 2);
    }
  if (flags & 4) {
    for (brSfSet *&ss : work) {
      if (!ss->SsShl()) {
        ss = nullptr;
        continue;
      }
      int sid = ss->SsShl()->ElID();
      brQEMDecim dec(ss->SsShl(), (flags & 1) ? kVtxKey : nullptr, flags & 0xf00);
      dec.Run(ratio, angle);
      if (!m->FindShl(sid)) ss = nullptr;
    }
    std::vector<brSfSet *> cleaned;
    for (brSfSet *ss : work) {
      if (!ss) continue;
      brArray<brSfSet *> r = CleanCtrlSet(ss);
      for (int i = 0; i < r.Size(); i++) cleaned.push_back(r[i]);
    }
    work.swap(cleaned);
  }
  // After the decimation: quads again, and creases and corners at the full angle.
  if (flags & 8)
    for (brSfSet *ss : work) {
      if (!ss || !ss->SsShl()) continue;
      brQuadRemesh q(ss->SsShl());
      q.Run(-1, angle);
    }
  (void)eu;
  std::vector<brSfSet *> out;
  for (brSfSet *ss : work)
    if (ss && ss->SsShl()) out.push_back(ss);
  return ToArr(out);
}

brArray<brPoint *> brAdvOp0::CtrlMeshVtx(brPoint *p) {
  brRndOp0::CheckPointSet(p, 0, -1);
  brPtr<brAtData> a = p->PtVx()->FindAttr(kVtxKey);
  std::vector<brPoint *> out;
  if (!a || a->AtSize() < 1) return brArray<brPoint *>();
  int const *ids = static_cast<int const *>(a->AtData());
  brModel *m = Cur();
  for (int i = 0; i < a->AtSize(); i++)
    if (brVertex *v = m->FindVx(ids[i])) out.push_back(v->VxPt());
  return ToArr(out);
}
