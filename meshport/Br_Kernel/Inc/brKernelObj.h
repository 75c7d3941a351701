// The kernel objects by level: the geometry object creates the point, curve and surface
// libraries, the crossing library and the basic-operation object; the topology object the
// Euler set and the curve-sequence, surface-set, group, model, history and advanced operation
// sets. A level-1 object makes its own product for level 1 and hands other levels to level 0.
#ifndef BR_KERNEL_OBJ_H
#define BR_KERNEL_OBJ_H

#include "brCross1.h"
#include "brCvLib0.h"
#include "brPtLib0.h"
#include "brSfLib0.h"
#include "brWorld.h"
#include "brAdvOp0.h"
#include "brCsOp0.h"
#include "brGrpOp0.h"
#include "brSsOp0.h"

class brGeom0 : public brGeom {
public:
  brGeom0() {}
  brGeom0(brGeom0 const &) : brGeom() {}
  brGeom0 &operator=(brGeom0 const &) { return *this; }
  // Gives the sample nodes kept for reuse by the adaptive divisions back to their chunks.
  ~brGeom0() override;
  int RegAttr(brWorld *w) override;
  brPtLib *NewPtLib(int level) override;
  brCvLib *NewCvLib(int level) override;
  brSfLib *NewSfLib(int level) override;
  brCross *NewCross(int level) override;
  brBasic *NewBasic(int level) override;
};

class brGeom1 : public brGeom0 {
public:
  brGeom1() {}
  brGeom1(brGeom1 const &) : brGeom0() {}
  brGeom1 &operator=(brGeom1 const &) { return *this; }
  int RegAttr(brWorld *w) override;
  brPtLib *NewPtLib(int level) override;
  brCvLib *NewCvLib(int level) override;
  brSfLib *NewSfLib(int level) override;
  brCross *NewCross(int level) override;
  brBasic *NewBasic(int level) override;
};

class brTopo0 : public brTopo {
public:
  brTopo0() {}
  brTopo0(brTopo0 const &) : brTopo() {}
  brTopo0 &operator=(brTopo0 const &) { return *this; }
  ~brTopo0() override {}
  int RegAttr(brWorld *w) override;
  brEuler *NewEuler(int level) override;
  brCsOp *NewCsOp(int level) override;
  brSsOp *NewSsOp(int level) override;
  brGrpOp *NewGrpOp(int level) override;
  brMdlOp *NewMdlOp(int level) override;
  brHstOp *NewHstOp(int level) override;
  brAdvOp *NewAdvOp(int level) override;
};

class brTopo0Adv : public brTopo0 {
public:
  brTopo0Adv() {}
  brAdvOp *NewAdvOp(int level) override;
};

class brTopo1 : public brTopo0 {
public:
  brTopo1() {}
  int RegAttr(brWorld *w) override;
  brEuler *NewEuler(int level) override;
  brCsOp *NewCsOp(int level) override;
  brSsOp *NewSsOp(int level) override;
  brGrpOp *NewGrpOp(int level) override;
  brMdlOp *NewMdlOp(int level) override;
  brHstOp *NewHstOp(int level) override;
  brAdvOp *NewAdvOp(int level) override;
};

class brTopo1Adv : public brTopo1 {
public:
  brTopo1Adv() {}
  brAdvOp *NewAdvOp(int level) override;
};

// Starts a world on these kernel objects (level 1 throughout, as the shape loader does) and
// makes it current; 0 on success.
int brStartKernel();

#endif
