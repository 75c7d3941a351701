// The kernel objects by level and the attribute prototypes that the kernel's own operations use.
#include "brKernelObj.h"

#include <new>

#include "brAtValue.h"
#include "brBasic0.h"
#include "brHstOp0.h"
#include "brEuler0.h"
#include "brMdlOp0.h"


namespace {

template <class T> T *Make() { return new (std::nothrow) T; }

template <class V> void Reg(char const *name) {
  brPtr<brAtData> p(new V(name));
  brCurWorld->RegAttr(p);
}

}  // namespace

void brGeom0::RegAttr() {
  if (!brCurWorld) return;
  Reg<brAtInt>("Y@LyrOdr");
  Reg<brAtInt>("Y*_TopLayer");
  Reg<brAtInt>("Y*_TopProcess");
  Reg<brAtInt>("Y*_ProcessGroup");
  Reg<brAtChar>("Y*_LayerTop");
  Reg<brAtChar>("Y*_ProcessTop");
  Reg<brAtCharArray>("_*_ElementProperty");
  Reg<brAtCharArray>("M*_GroupPropertyDef");
  Reg<brAtCharArray>("M*_ShellPropertyDef");
  Reg<brAtCharArray>("M*_LayerPropertyDef");
  Reg<brAtCharArray>("M*_ProcessPropertyDef");
  Reg<brAtChar>("Y*_LayerComments");
  Reg<brAtChar>("Y*_ProcessComments");
  Reg<brAtChar>("Y*_WorkingTime");
}

void brTopo0::RegAttr() {
  if (!brCurWorld) return;
  Reg<brAtTrsPoint>("S@PmdPnt");
  Reg<brAtTrsVector>("S@PmdNrm");
  Reg<brAtVector>("S@PmdCrd");
  Reg<brAtVector>("S@PmdCol");
  Reg<brAtInt>("S@PmdNfg");
  Reg<brAtInt>("F@PmdIdx");
  Reg<brAtInt>("F@PmdNix");
  Reg<brAtInt>("F@PmdTix");
  Reg<brAtInt>("F@PmdCix");
  Reg<brAtInt>("E@PmdIdx");
  Reg<brAtDouble>("S@RndFact");
  Reg<brAtDouble>("E@RndFact");
  Reg<brAtDouble>("V@RndFact");
  Reg<brAtVector>("H@RndFact");
  // The pairing of a polygon set with its control-mesh set and the merged-vertex lists of a
  // conversion carry system names, which a recording history journals only when registered:
  // undo and redo must bring them back with the shells they describe.
  Reg<brAtInt>("S!RndLst");
  Reg<brAtInt>("V!RndLst");
  Reg<brAtInt>("V!BrvVtx");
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
