// File-format base: the property library guarantee, and the new-element operations of the readers.
#include "brFileBase.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "brError.h"
#include "brGrpOp.h"
#include "brMatrix.h"
#include "brModel.h"

namespace {
// One text per thread, so reads on different threads do not overwrite each other's message.
thread_local std::string lastProblem;
}

// The pointer refers to the stored string, so copy the text before the next note on this thread.
char const *brFileLastProblem() { return lastProblem.c_str(); }

void brFileNoteProblem(char const *text) {
  try {
    lastProblem = text ? text : "";
  } catch (...) {
    // Noting a problem must not raise one: if the copy runs out of memory, the text falls back to
    // empty.
    lastProblem.clear();
  }
}
#include "brPropOp.h"
#include "brStr.h"
#include "brTopo.h"
#include "brWorld.h"

namespace {
char const kSrc[] = "brFileBase";
}

brFileBase::brFileBase() {
  std::memset(m_ring, 0, sizeof m_ring);
  if (brCurWorld && !brCurWorld->Lib(0)) {
    brPropOp *op = new brPropOp(0);
    // A nonzero answer means the world did not take the library, so it is freed here.
    if (brCurWorld->AddFile(op) != 0) delete op;
  }
}

// The initialiser copies the brLib part and the assignment the rest; unlike the default
// constructor, this one does not look for the property library.
brFileBase::brFileBase(brFileBase const &o) : brLib(o) { *this = o; }

brFileBase &brFileBase::operator=(brFileBase const &o) {
  std::memcpy(m_ring, o.m_ring, sizeof m_ring);
  m_ringRead = o.m_ringRead;
  m_ringWrite = o.m_ringWrite;
  m_prevMdl = o.m_prevMdl;
  m_grpMark = o.m_grpMark;
  m_shlMark = o.m_shlMark;
  m_lyrMark = o.m_lyrMark;
  m_exportStep = o.m_exportStep;
  m_faceLimit = o.m_faceLimit;
  return *this;
}

brFileBase::~brFileBase() {}

// Halves round upward, also below zero: 1.26 at scale 10 gives 1.3, and -2.5 at scale 1 gives -2.
// The scale must not be 0.
double brFileBase::ModDouble(double value, double scale) { return std::floor(value * scale + 0.5) / scale; }

void brFileBase::SetFileUserID(brElem *e, char const *path, char const *suffix) {
  if (!e || !path) return;
  char const *base = path;
  // The separator furthest right wins whatever its kind, so mixed paths work: "C:\a/b.tar.gz"
  // leaves "b.tar.gz", and cutting at the last dot then gives "b.tar".
  for (int sep : {'/', '\\', ':'}) {
    char const *p = brStrRChr(path, sep);
    if (p && p + 1 > base) base = p + 1;
  }
  char const *dot = brStrRChr(base, '.');
  size_t len = dot ? static_cast<size_t>(dot - base) : std::strlen(base);
  std::string name;
  try {
    name.assign(base, len);
    if (suffix) name += suffix;
  } catch (std::bad_alloc const &) {
    throw brErrNoMemory(kSrc, 1080);
  }
  if (brPropOp *op = brPropOp::Cur()) op->SetUserID(e, name.c_str());
}

// Roots are scaled by s and loose shells directly. Each leaf group then gets the inverse scale
// while its shells get s, which moves the factor from the matrices into the geometry: with s = 2,
// root 2, leaf 0.5, shells 2.
void brFileBase::ScaleNewElems(double s, int firstGrp, int firstShl) {
  if (s == 1.0) return;
  brWorld *w = brCurWorld;
  brModel *m = w ? w->CurMdl() : nullptr;
  if (!m) return;
  brEuler *eu = w->EulerCell.InUse;
  brMatrix S, Si;
  S.Scale(s);
  Si.Scale(1.0 / s);
  brVector origin(0, 0, 0);
  std::vector<brGroup *> groups;
  for (brGroup *g = m->TopGrp(); g; g = g->NextGrp()) groups.push_back(g);
  for (brGroup *g : groups)
    if (g->ElID() >= firstGrp && g->PrGrpNum() == 0) eu->TRSGRP(g, S);
  std::vector<brShell *> shells;
  for (brShell *sh = m->TopShl(); sh; sh = sh->NextShl()) shells.push_back(sh);
  for (brShell *sh : shells)
    if (sh->ElID() >= firstShl && !sh->ShlGrp()) eu->SCLSHL(sh, origin, s);
  double ptol = brCurEps ? brCurEps->PrmTol() : 1e-9;
  for (brGroup *g : groups) {
    if (g->ElID() < firstGrp || g->ChGrpNum() != 0) continue;
    brMatrix X = g->MatCP() ? *g->MatCP() : brMatrix();
    brMatrix Xi = X;
    Xi.Inverse(ptol);
    // Multiplied behind X, this product reduces to Si * X, as X and Xi cancel.
    eu->TRSGRP(g, Xi * Si * X);
    brArray<brShell *> in = g->AllShl();
    for (int i = 0; i < in.Size(); i++)
      if (in[i]->ElID() >= firstShl) eu->SCLSHL(in[i], origin, s);
  }
}

void brFileBase::DeleteNewElems(int firstGrp, int firstShl, int firstLyr) {
  brWorld *w = brCurWorld;
  brModel *m = w ? w->CurMdl() : nullptr;
  if (!m) return;
  // Each kind is listed whole before any of it goes, so no walk runs over a deleted element.
  std::vector<brLayer *> layers;
  for (brLayer *l = m->TopLyr(); l; l = l->NextLyr())
    if (l->ElID() >= firstLyr) layers.push_back(l);
  for (brLayer *l : layers) w->GrpOpCell.InUse->DelLyr(l, 0);
  std::vector<brShell *> shells;
  for (brShell *s = m->TopShl(); s; s = s->NextShl())
    if (s->ElID() >= firstShl) shells.push_back(s);
  for (brShell *s : shells) w->EulerCell.InUse->KillShl(s);
  // Listed only now, so the list reflects the model after the layers and shells have gone.
  std::vector<brGroup *> groups;
  for (brGroup *g = m->TopGrp(); g; g = g->NextGrp())
    if (g->ElID() >= firstGrp) groups.push_back(g);
  for (brGroup *g : groups) w->GrpOpCell.InUse->DelGrp(g, 0);
}
