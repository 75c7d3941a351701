// The kernel objects by level and the attribute prototypes that the kernel's own operations use.
#include "brKernelObj.h"

#include <new>

#include "brAdptTess.h"
#include "brAtValue.h"
#include "brBasic0.h"
#include "brHstOp0.h"
#include "brEuler0.h"
#include "brMdlOp0.h"


namespace {

template <class T> T *Make() { return new (std::nothrow) T; }

// Registers one empty prototype; false when it could not be made. A name the world knows
// already keeps its earlier registration.
template <class V> bool Reg(char const *name) {
  V *v = new V(name);  // the attribute pool throws when it is exhausted
  if (!v) return false;
  brPtr<brAtData> p(v);
  brCurWorld->RegAttr(p);
  return true;
}

}  // namespace

brGeom0::~brGeom0() { brAdptNode::ReleasePool(); }

int brGeom0::RegAttr(brWorld *) {
  if (!brCurWorld) return 0;
  bool made = true;
  made = made && Reg<brAtInt>("Y@LyrOdr");
  made = made && Reg<brAtInt>("Y*_TopLayer");
  made = made && Reg<brAtInt>("Y*_TopProcess");
  made = made && Reg<brAtInt>("Y*_ProcessGroup");
  made = made && Reg<brAtChar>("Y*_LayerTop");
  made = made && Reg<brAtChar>("Y*_ProcessTop");
  made = made && Reg<brAtCharArray>("_*_ElementProperty");
  made = made && Reg<brAtCharArray>("M*_GroupPropertyDef");
  made = made && Reg<brAtCharArray>("M*_ShellPropertyDef");
  made = made && Reg<brAtCharArray>("M*_LayerPropertyDef");
  made = made && Reg<brAtCharArray>("M*_ProcessPropertyDef");
  made = made && Reg<brAtChar>("Y*_LayerComments");
  made = made && Reg<brAtChar>("Y*_ProcessComments");
  made = made && Reg<brAtChar>("Y*_WorkingTime");
  return made ? 0 : -1;
}

int brTopo0::RegAttr(brWorld *) {
  if (!brCurWorld) return 0;
  bool made = true;
  made = made && Reg<brAtTrsPoint>("S@PmdPnt");
  made = made && Reg<brAtTrsVector>("S@PmdNrm");
  made = made && Reg<brAtVector>("S@PmdCrd");
  made = made && Reg<brAtVector>("S@PmdCol");
  made = made && Reg<brAtInt>("S@PmdNfg");
  made = made && Reg<brAtInt>("F@PmdIdx");
  made = made && Reg<brAtInt>("F@PmdNix");
  made = made && Reg<brAtInt>("F@PmdTix");
  made = made && Reg<brAtInt>("F@PmdCix");
  made = made && Reg<brAtInt>("E@PmdIdx");
  made = made && Reg<brAtDouble>("S@RndFact");
  made = made && Reg<brAtDouble>("E@RndFact");
  made = made && Reg<brAtDouble>("V@RndFact");
  made = made && Reg<brAtVector>("H@RndFact");
  // The pairing of a polygon set with its control-mesh set and the merged-vertex lists of a
  // conversion carry system names, which a recording history journals only when registered:
  // undo and redo must bring them back with the shells they describe.
  made = made && Reg<brAtInt>("S!RndLst");
  made = made && Reg<brAtInt>("V!RndLst");
  made = made && Reg<brAtInt>("V!BrvVtx");
  return made ? 0 : -1;
}

// Level 1 registers nothing further and succeeds whatever level 0 answered.
int brGeom1::RegAttr(brWorld *w) {
  brGeom0::RegAttr(w);
  return 0;
}
int brTopo1::RegAttr(brWorld *w) {
  brTopo0::RegAttr(w);
  return 0;
}

brPtLib *brGeom0::NewPtLib(int level) { return level == 0 ? Make<brPtLib0>() : nullptr; }
brCvLib *brGeom0::NewCvLib(int level) { return level == 0 ? Make<brCvLib0>() : nullptr; }
brSfLib *brGeom0::NewSfLib(int level) { return level == 0 ? Make<brSfLib0>() : nullptr; }
brCross *brGeom0::NewCross(int level) { return level == 0 ? Make<brCross0>() : nullptr; }
brBasic *brGeom0::NewBasic(int level) { return level == 0 ? Make<brBasic0>() : nullptr; }

brPtLib *brGeom1::NewPtLib(int level) { return level == 1 ? Make<brPtLib1>() : brGeom0::NewPtLib(level); }
brCvLib *brGeom1::NewCvLib(int level) { return level == 1 ? Make<brCvLib1>() : brGeom0::NewCvLib(level); }
brSfLib *brGeom1::NewSfLib(int level) { return level == 1 ? Make<brSfLib1>() : brGeom0::NewSfLib(level); }
brCross *brGeom1::NewCross(int level) { return level == 1 ? Make<brCross1>() : brGeom0::NewCross(level); }
brBasic *brGeom1::NewBasic(int level) { return level == 1 ? Make<brBasic1>() : brGeom0::NewBasic(level); }

brEuler *brTopo0::NewEuler(int level) { return level == 0 ? Make<brEuler0>() : nullptr; }
brCsOp *brTopo0::NewCsOp(int level) { return level == 0 ? Make<brCsOp0>() : nullptr; }
brSsOp *brTopo0::NewSsOp(int level) { return level == 0 ? Make<brSsOp0>() : nullptr; }
brGrpOp *brTopo0::NewGrpOp(int level) { return level == 0 ? Make<brGrpOp0>() : nullptr; }
brMdlOp *brTopo0::NewMdlOp(int level) { return level == 0 ? Make<brMdlOp0>() : nullptr; }
brHstOp *brTopo0::NewHstOp(int level) {
  return level == 0 ? Make<brHstOp0>() : nullptr;
}
brAdvOp *brTopo0::NewAdvOp(int level) { return level == 0 ? Make<brAdvOp>() : nullptr; }

brAdvOp *brTopo0Adv::NewAdvOp(int level) { return level == 0 ? Make<brAdvOp0>() : nullptr; }

brEuler *brTopo1::NewEuler(int level) { return level == 1 ? Make<brEuler1>() : brTopo0::NewEuler(level); }
brCsOp *brTopo1::NewCsOp(int level) { return level == 1 ? Make<brCsOp1>() : brTopo0::NewCsOp(level); }
brSsOp *brTopo1::NewSsOp(int level) { return level == 1 ? Make<brSsOp1>() : brTopo0::NewSsOp(level); }
brGrpOp *brTopo1::NewGrpOp(int level) { return level == 1 ? Make<brGrpOp1>() : brTopo0::NewGrpOp(level); }
brMdlOp *brTopo1::NewMdlOp(int level) { return level == 1 ? Make<brMdlOp1>() : brTopo0::NewMdlOp(level); }
brHstOp *brTopo1::NewHstOp(int level) {
  return level == 1 ? Make<brHstOp1>() : brTopo0::NewHstOp(level);
}
// Levels 0 and 1 alike get the plain advanced set.
brAdvOp *brTopo1::NewAdvOp(int level) { return level == 0 || level == 1 ? Make<brAdvOp>() : nullptr; }

brAdvOp *brTopo1Adv::NewAdvOp(int level) {
  if (level == 1) return Make<brAdvOp1>();
  return level == 0 ? Make<brAdvOp0>() : nullptr;
}

int brStartKernel() {
  if (brWorld::Open(nullptr) != 0) return -1;
  if (brWorld::Install(new brGeom1, new brTopo1Adv) != 0) {
    brWorld::Close();
    return -1;
  }
  return 0;
}
