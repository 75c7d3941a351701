// The topology fixture with the operation sets of the current world at hand, the corner-data
// prototypes registered, and counters of a shell's elements.
#ifndef OP_FIXTURE_H
#define OP_FIXTURE_H

#include "../../topology/tests/topo_fixture.h"

#include "brAtValue.h"
#include "brCsOp0.h"
#include "brGrpOp0.h"
#include "brPolygon.h"
#include "brPolyln.h"
#include "brSsOp0.h"

// Lets a test build shells from plain point and index lists and check the result by element
// totals. The operation set pointers are null until SetUp has run. Mesh, Lines and SoupCube make
// the input of a build, and Count reads the model that m points to, so a test that switches to a
// new model has to set m as well.
class OpTest : public TopoTest {
protected:
  void SetUp() override {
    TopoTest::SetUp();
    ss = static_cast<brSsOp0 *>(w->SsOpCell.InUse);
    cs = static_cast<brCsOp0 *>(w->CsOpCell.InUse);
    gp = static_cast<brGrpOp0 *>(w->GrpOpCell.InUse);
  }

  struct Counts {
    int shells = 0, faces = 0, edges = 0, verts = 0, faced = 0, boundary = 0;
  };
  Counts Count() const {
    Counts c;
    for (brShell *s = m->TopShl(); s; s = s->NextShl()) {
      c.shells++;
      for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
        c.faces++;
        if (f->FcSf()) c.faced++;
      }
      for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
        c.edges++;
        // Boundary means a surface on exactly one side: a lone triangle gives 3, a closed cube 0,
        // and an edge between two openings is not counted.
        bool a = e->LfHf()->HfLp()->LpFc()->FcSf(), b = e->RtHf()->HfLp()->LpFc()->FcSf();
        if (a != b) c.boundary++;
      }
      for (brVertex *v = s->TopVx(); v; v = v->NextVx()) c.verts++;
    }
    return c;
  }
  static brPolygon Mesh(std::vector<brVector> const &pts, std::vector<int> const &idx, bool ccw = true) {
    brArray<brVector> p(pts.data(), static_cast<int>(pts.size()));
    brArray<int> i(idx.data(), static_cast<int>(idx.size()));
    return brPolygon(p, i, ccw ? 1 : 0, 0);
  }
  static brPolyln Lines(std::vector<brVector> const &pts, std::vector<int> const &idx) {
    brArray<brVector> p(pts.data(), static_cast<int>(pts.size()));
    brArray<int> i(idx.data(), static_cast<int>(idx.size()));
    return brPolyln(p, i);
  }
  // The six faces of the unit cube as 24 unshared corners, outward counter-clockwise.
  static brPolygon SoupCube(double jitter = 0.0) {
    static const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                    {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    brVector c[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                     {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    std::vector<brVector> pts;
    std::vector<int> idx;
    int n = 0;
    for (auto const &q : quads) {
      for (int k : q) {
        // The factor runs from -1 to 1 (n = 0 gives -1, n = 1 gives -2/3), so a corner moves by at
        // most 1.5 * jitter and two copies of it lie at most 3 * jitter apart. A sewing tolerance
        // has to exceed that.
        double j = jitter * ((n * 7919) % 13 - 6) / 6.0;
        pts.push_back(c[k] + brVector(j, -j, j * 0.5));
        idx.push_back(n++);
      }
      idx.push_back(-1);
    }
    return Mesh(pts, idx);
  }

  brSsOp0 *ss = nullptr;
  brCsOp0 *cs = nullptr;
  brGrpOp0 *gp = nullptr;
};

#endif
