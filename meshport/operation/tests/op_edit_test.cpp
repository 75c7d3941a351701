// Face and edge edits of polygon and control-mesh sets on small shells: what each edit makes,
// its refusals (which change nothing), the model check afterwards, no work mark left behind (but
// the marks that the opening of faces keeps), and undo and redo of every edit.
#include <cstring>
#include <functional>

#include "op_fixture.h"

#include "brHstOp0.h"
#include "brOpUtil.h"

namespace {

using brOpUtil::ToArr;

bool Near(brVector const &a, brVector const &b, double tol = 1e-9) { return a.IsSame(b, tol); }

class EditTest : public OpTest {
protected:
  // One set from the faces, sewn; the points of the input corners in p.
  brSfSet *Build(std::vector<brVector> const &pts, std::vector<int> const &idx, int type) {
    p = brArray<brPoint *>();
    brArray<brSfSet *> r = ss->GenSfSetIdx(Mesh(pts, idx), 1e-3, type, &p, nullptr);
    EXPECT_EQ(r.Size(), 1);
    return r.Size() ? r[0] : nullptr;
  }
  // A unit square in z = z0, counter-clockwise seen from +z (or from -z with down).
  brSfSet *Quad(int type, double z0 = 0.0, bool down = false) {
    std::vector<int> idx = down ? std::vector<int>{0, 3, 2, 1, -1} : std::vector<int>{0, 1, 2, 3, -1};
    return Build({{0, 0, z0}, {1, 0, z0}, {1, 1, z0}, {0, 1, z0}}, idx, type);
  }
  // n x n unit squares in z = 0; corner (i, j) is point j * (n + 1) + i.
  brSfSet *Grid(int n, int type) {
    std::vector<brVector> pts;
    std::vector<int> idx;
    for (int j = 0; j <= n; j++)
      for (int i = 0; i <= n; i++) pts.push_back(brVector(i, j, 0));
    for (int j = 0; j < n; j++)
      for (int i = 0; i < n; i++) {
        int a = j * (n + 1) + i;
        for (int k : {a, a + 1, a + n + 2, a + n + 1}) idx.push_back(k);
        idx.push_back(-1);
      }
    return Build(pts, idx, type);
  }
  brSfSet *Cube() {
    brArray<brSfSet *> r = ss->GenSfSetIdx(SoupCube(), 1e-3, 0, brNoPoints, nullptr);
    EXPECT_EQ(r.Size(), 1);
    return r.Size() ? r[0] : nullptr;
  }

  // A new current model holding the sewn unit cube; the surfaces of its faces centred at the
  // points.
  std::vector<brSurface *> FreshCube(std::vector<brVector> const &centres) {
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    Cube();
    std::vector<brSurface *> out;
    for (brVector const &q : centres) out.push_back(SfAt(q));
    return out;
  }

  brPoint *PtAt(brVector const &q) const {
    for (brShell *s = m->TopShl(); s; s = s->NextShl())
      for (brVertex *v = s->TopVx(); v; v = v->NextVx())
        if (Near(v->VxPt()->PosPrm(), q, 1e-6)) return v->VxPt();
    return nullptr;
  }
  brCurve *Cv(brPoint *a, brPoint *b) {
    brArray<brCurve *> c = ss->CvsOfVxPair(a, b);
    return c.Size() ? c[0] : nullptr;
  }
  // The surface of the face whose outer loop has its centre at q.
  brSurface *SfAt(brVector const &q) const {
    for (brShell *s = m->TopShl(); s; s = s->NextShl())
      for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
        brVector c;
        if (f->FcSf() && Near(f->OutLp()->CenPnt(c), q, 1e-6)) return f->FcSf();
      }
    return nullptr;
  }
  static std::vector<brSurface *> Sfs(brShell *s) {
    std::vector<brSurface *> out;
    for (brFace *f = s->TopFc(); f; f = f->NextFc())
      if (f->FcSf()) out.push_back(f->FcSf());
    return out;
  }
  // Gives the edge a cubic whose inner control points are lifted by dz.
  void BendUp(brCurve *c, double dz) {
    brEdge *e = c->CvEd();
    brVector a = e->LfHf()->HfVx()->VxPt()->PosPrm(), b = e->RtHf()->HfVx()->VxPt()->PosPrm();
    brVector q[4] = {a, (2.0 * a + b) / 3.0 + brVector(0, 0, dz), (a + 2.0 * b) / 3.0 + brVector(0, 0, dz), b};
    brCurve bent;
    bent.SetBez3(q, m->MdlTol());
    eu->ChgCvData(e, &bent);
  }
  static int Loops(brFace *f) {
    int n = 0;
    for (brLoop *l = f->TopLp(); l; l = l->NextLp()) n++;
    return n;
  }

  // Links, shells and the model pass their checks.
  void Checked() const {
    EXPECT_EQ(Invariants(), "");
    for (brShell *s = m->TopShl(); s; s = s->NextShl()) EXPECT_EQ(s->Check(), 0);
    EXPECT_EQ(m->Check(), 0);
  }
  // Names of work attributes (second character '%') left on any element of the model.
  std::string WorkMarks() const {
    std::string out;
    auto look = [&out](brElem const *e) {
      if (!e) return;
      brArray<brPtr<brAtData>> a = e->AllAttr();
      for (int i = 0; i < a.Size(); i++)
        if (std::strlen(a[i]->AtName()) > 1 && a[i]->AtName()[1] == '%') out += std::string(a[i]->AtName()) + " ";
    };
    for (brShell *s = m->TopShl(); s; s = s->NextShl()) {
      look(s);
      look(s->ShlGm());
      for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
        look(f);
        look(f->FcSf());
        for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
          look(l);
          brHalf *h = l->LpHf();
          do {
            look(h);
            h = h->NextHf();
          } while (h != l->LpHf());
        }
      }
      for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
        look(e);
        look(e->EdCv());
      }
      for (brVertex *v = s->TopVx(); v; v = v->NextVx()) {
        look(v);
        look(v->VxPt());
      }
    }
    return out;
  }
  // The edit throws E and leaves the model as it was.
  template <class E> void Refused(std::function<void()> edit, char const *what) {
    SCOPED_TRACE(what);
    std::string before = State(m);
    bool thrown = false;
    try {
      edit();
    } catch (E const &) {
      thrown = true;
    } catch (brError const &e) {
      ADD_FAILURE() << "other error " << (e.ErrName() ? e.ErrName() : "?") << " " << e.File() << ":" << e.Line();
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(State(m), before);
  }

  brArray<brPoint *> p;
};

// ---- face edits ------------------------------------------------------------------------------

TEST_F(EditTest, RemeshOfAFaceThatStaysOnePieceChangesNothing) {
  struct Case {
    char const *name;
    int type;
    std::vector<brVector> pts;
  };
  std::vector<Case> cases = {
      {"polygon triangle", 0, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
      {"control-mesh quad", 1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    std::vector<int> idx;
    for (size_t i = 0; i < c.pts.size(); i++) idx.push_back(static_cast<int>(i));
    idx.push_back(-1);
    brSfSet *set = Build(c.pts, idx, c.type);
    brSurface *s = Sfs(set->SsShl())[0];
    std::string before = State(m);
    brArray<brSurface *> r = ss->RemeshFaceSS(s);
    ASSERT_EQ(r.Size(), 1);
    EXPECT_EQ(r[0], s);
    EXPECT_EQ(State(m), before);
  }
}

TEST_F(EditTest, RemeshOfAPolygonFaceSewsThePatchIntoItsShell) {
  // A flat hexagon beside a square, sharing one side.
  Build({{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {2, 2, 0}, {0, 2, 0}, {-1, 1, 0}, {0, -2, 0}, {2, -2, 0}},
        {0, 1, 2, 3, 4, 5, -1, 6, 7, 1, 0, -1}, 0);
  brSurface *hex = SfAt(brVector(1, 1, 0));
  ASSERT_NE(hex, nullptr);
  brArray<brSurface *> r = ss->RemeshFaceSS(hex);
  EXPECT_GT(r.Size(), 1);
  Counts c = Count();
  EXPECT_EQ(c.shells, 1);
  EXPECT_EQ(c.faced, r.Size() + 1);
  for (int i = 0; i < r.Size(); i++) EXPECT_EQ(r[i]->SfFc()->FcShl(), m->TopShl());
  EXPECT_EQ(c.boundary, 8);  // the patch is sewn in along all six sides of the hexagon
  Checked();
  EXPECT_EQ(WorkMarks(), "");
}

TEST_F(EditTest, BridgeOfTwoFacingQuadsMakesATube) {
  brSfSet *a = Quad(0, 0.0, false);
  brSfSet *b = Quad(0, 1.0, true);
  brArray<brSurface *> r = ss->BridgeFacesSS(Sfs(a->SsShl())[0], Sfs(b->SsShl())[0], nullptr, nullptr);
  ASSERT_EQ(r.Size(), 4);
  Counts c = Count();
  EXPECT_EQ(c.shells, 1);
  EXPECT_EQ(c.faced, 4);
  EXPECT_EQ(c.faces, 6);  // the two openings stay as the ends of the tube
  EXPECT_EQ(c.edges, 12);
  EXPECT_EQ(c.boundary, 8);
  // Every side runs straight up: the nearest corners were paired.
  for (brEdge *e = m->TopShl()->TopEd(); e; e = e->NextEd()) {
    brVector d = e->LfHf()->HfVx()->VxPt()->PosPrm() - e->RtHf()->HfVx()->VxPt()->PosPrm();
    EXPECT_NEAR(d.Length(), 1.0, 1e-9);
  }
  Checked();
  EXPECT_EQ(WorkMarks(), "");
}

TEST_F(EditTest, BridgeAtGivenCornersTwistsTheTube) {
  brSfSet *a = Quad(0, 0.0, false);
  brSfSet *b = Quad(0, 1.0, true);
  brPoint *pa = PtAt(brVector(0, 0, 0)), *pb = PtAt(brVector(1, 0, 1));
  brArray<brSurface *> r = ss->BridgeFacesSS(Sfs(a->SsShl())[0], Sfs(b->SsShl())[0], pa, pb);
  ASSERT_EQ(r.Size(), 4);
  EXPECT_EQ(Cv(pa, PtAt(brVector(0, 0, 1))), nullptr);
  EXPECT_NE(Cv(pa, pb), nullptr);
  Checked();
}

TEST_F(EditTest, BridgeRefusals) {
  brSfSet *a = Quad(0, 0.0, false);
  brSurface *sa = Sfs(a->SsShl())[0];
  brSfSet *tri = Build({{0, 0, 2}, {1, 0, 2}, {0, 1, 2}}, {0, 2, 1, -1}, 0);
  brSurface *st = Sfs(tri->SsShl())[0];
  brSfSet *ctrl = Quad(1, 3.0, true);
  brSurface *sc = Sfs(ctrl->SsShl())[0];
  brSfSet *grid = Grid(2, 0);
  std::vector<brSurface *> g = Sfs(grid->SsShl());
  Refused<brErrInvSurface>([&] { ss->BridgeFacesSS(sa, sa, nullptr, nullptr); }, "one face twice");
  Refused<brErrInvSurface>([&] { ss->BridgeFacesSS(sa, st, nullptr, nullptr); }, "three and four corners");
  Refused<brErrInvSurface>([&] { ss->BridgeFacesSS(sa, sc, nullptr, nullptr); }, "set types differ");
  Refused<brErrInvSurface>([&] { ss->BridgeFacesSS(g[0], g[1], nullptr, nullptr); }, "faces share corners");
  brGroup *grp = gp->GenGrp();
  gp->AddShl(grp, ctrl->SsShl(), nullptr);
  brSfSet *c2 = Quad(1, 5.0, false);
  Refused<brErrInvSurface>([&] { ss->BridgeFacesSS(sc, Sfs(c2->SsShl())[0], nullptr, nullptr); }, "groups differ");
  brSfSet *b = Quad(0, 1.0, true);
  brSurface *sb = Sfs(b->SsShl())[0];
  Refused<brErrInvSurface>([&] { ss->BridgeFacesSS(sa, sb, PtAt(brVector(0, 0, 0)), PtAt(brVector(0, 0, 3))); },
                           "given corner not on the loop");
  Refused<brErrTempElem>([&] { ss->BridgeFacesSS(nullptr, sb, nullptr, nullptr); }, "no surface");
  EXPECT_EQ(WorkMarks(), "");
}

TEST_F(EditTest, CutFacesOutOfACubeCapsThemAndDropsTheRest) {
  struct Case {
    char const *name;
    std::vector<brVector> centres;
    int faces, edges, caps;
  };
  std::vector<Case> cases = {
      {"top", {{0.5, 0.5, 1}}, 2, 4, 1},
      {"top and front", {{0.5, 0.5, 1}, {0.5, 0, 0.5}}, 3, 7, 1},
      {"opposite sides", {{0.5, 0.5, 1}, {0.5, 0.5, 0}}, 4, 8, 2},
      // Every face: nothing to cut, nothing to cap, and the shell stays.
      {"all", {{0.5, 0.5, 1}, {0.5, 0.5, 0}, {0.5, 0, 0.5}, {0.5, 1, 0.5}, {0, 0.5, 0.5}, {1, 0.5, 0.5}}, 6, 12, 0},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<brSurface *> given = FreshCube(c.centres);
    brArray<brSurface *> r = ss->CutFacesSS(ToArr(given));
    EXPECT_EQ(r.Size(), c.caps);
    Counts n = Count();
    EXPECT_EQ(n.shells, static_cast<int>(given.size()) == 2 && c.caps == 2 ? 2 : 1);
    EXPECT_EQ(n.faces, c.faces);
    EXPECT_EQ(n.faced, c.faces);
    EXPECT_EQ(n.edges, c.edges);
    for (brSurface *s : given) EXPECT_TRUE(s->SfFc() && s->SfFc()->PrMdl() == m);
    Checked();
    EXPECT_EQ(WorkMarks(), "");
  }
}

TEST_F(EditTest, HolesPunchedAndFilledAgain) {
  brSfSet *big = Build({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {0, 1, 2, 3, -1}, 0);
  brSfSet *h1 = Build({{1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}}, {0, 3, 2, 1, -1}, 0);
  brSfSet *h2 = Build({{2.5, 2.5, 0}, {3, 2.5, 0}, {3, 3, 0}}, {0, 2, 1, -1}, 0);
  brSurface *s = Sfs(big->SsShl())[0];
  std::vector<brSurface *> holes = {Sfs(h1->SsShl())[0], Sfs(h2->SsShl())[0]};
  std::string before = State(m);
  EXPECT_EQ(ss->HoleFaceSS(s, brArray<brSurface *>()), 0);
  EXPECT_EQ(State(m), before);
  EXPECT_EQ(ss->HoleFaceSS(s, ToArr(holes)), 2);
  EXPECT_EQ(Loops(s->SfFc()), 3);
  Counts c = Count();
  EXPECT_EQ(c.shells, 1);
  EXPECT_EQ(c.faced, 1);
  Checked();
  brArray<brSurface *> filled = ss->FillHoleSS(s);
  ASSERT_EQ(filled.Size(), 2);
  EXPECT_EQ(Loops(s->SfFc()), 1);
  for (int i = 0; i < filled.Size(); i++) {
    EXPECT_NE(filled[i], s);
    EXPECT_EQ(Loops(filled[i]->SfFc()), 1);
  }
  EXPECT_EQ(ss->FillHoleSS(s).Size(), 0);
  Checked();
  EXPECT_EQ(WorkMarks(), "");
}

TEST_F(EditTest, HoleRefusals) {
  brSfSet *big = Build({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {0, 1, 2, 3, -1}, 0);
  brSurface *s = Sfs(big->SsShl())[0];
  brSurface *h = Sfs(Quad(0, 0.0, true)->SsShl())[0];
  brSurface *ctrl = Sfs(Quad(1, 1.0, true)->SsShl())[0];
  brSfSet *other = Quad(0, 2.0, true);
  brGroup *grp = gp->GenGrp();
  gp->AddShl(grp, other->SsShl(), nullptr);
  // A face with a hole of its own cannot become one.
  brSfSet *ring = Build({{0, 0, 5}, {4, 0, 5}, {4, 4, 5}, {0, 4, 5}}, {0, 1, 2, 3, -1}, 0);
  brSfSet *inner = Build({{1, 1, 5}, {2, 1, 5}, {2, 2, 5}}, {0, 2, 1, -1}, 0);
  brSurface *holed = Sfs(ring->SsShl())[0];
  ss->HoleFaceSS(holed, ToArr(std::vector<brSurface *>{Sfs(inner->SsShl())[0]}));
  struct Case {
    char const *name;
    std::vector<brSurface *> holes;
  };
  std::vector<Case> cases = {{"other set type", {h, ctrl}},
                             {"other group", {h, Sfs(other->SsShl())[0]}},
                             {"two loops", {h, holed}},
                             {"named twice", {h, h}}};
  for (Case const &c : cases) Refused<brErrInvSurface>([&] { ss->HoleFaceSS(s, ToArr(c.holes)); }, c.name);
  // The face itself, even after a good hole, is the hole operator's refusal, before any hole.
  Refused<brErrInvEuler>([&] { ss->HoleFaceSS(s, ToArr(std::vector<brSurface *>{h, s})); }, "the face itself");
  EXPECT_EQ(ErrorSite<brErrInvEuler>([&] { ss->HoleFaceSS(s, ToArr(std::vector<brSurface *>{s})); }),
            "brEuler0Topo:242");
}

TEST_F(EditTest, SurfacesForOpeningsOncePerFace) {
  brSfSet *q = Quad(0);
  brCurve *c1 = Cv(p[0], p[1]), *c2 = Cv(p[1], p[2]);
  brArray<brSurface *> r = ss->MkFcSfSS(ToArr(std::vector<brCurve *>{c1, c2}));
  ASSERT_EQ(r.Size(), 1);
  Counts c = Count();
  EXPECT_EQ(c.faced, 2);
  EXPECT_EQ(c.boundary, 0);
  EXPECT_EQ(ss->MkFcSfSS(ToArr(std::vector<brCurve *>{c1})).Size(), 0);
  (void)q;
  Checked();
  brCurve *none = nullptr;
  Refused<brErrTempElem>([&] { ss->MkFcSfSS(ToArr(std::vector<brCurve *>{c1, none})); }, "null curve");
}

// The edges of the opened faces that survive, and each opening reported, keep the call's mark.
TEST_F(EditTest, OpenedFacesLeaveOneCurvePerOpeningAndTheirMarks) {
  struct Case {
    char const *name;
    std::vector<brVector> centres;
    int curves, faced, edges, markedEdges;
  };
  std::vector<Case> cases = {
      {"top", {{0.5, 0.5, 1}}, 1, 5, 12, 4},
      {"top and front merge", {{0.5, 0.5, 1}, {0.5, 0, 0.5}}, 1, 4, 11, 6},
      {"top and bottom", {{0.5, 0.5, 1}, {0.5, 0.5, 0}}, 2, 4, 12, 8},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<brSurface *> given = FreshCube(c.centres);
    brArray<brCurve *> r = ss->OpenHolesSS(ToArr(given));
    EXPECT_EQ(r.Size(), c.curves);
    Counts n = Count();
    EXPECT_EQ(n.faced, c.faced);
    EXPECT_EQ(n.edges, c.edges);
    ASSERT_GT(r.Size(), 0);
    // The mark's name: the work attribute on the first curve's edge.
    std::string mark;
    brArray<brPtr<brAtData>> a = r[0]->CvEd()->AllAttr();
    for (int i = 0; i < a.Size(); i++)
      if (a[i]->AtName()[0] == '_' && a[i]->AtName()[1] == '%') mark = a[i]->AtName();
    ASSERT_FALSE(mark.empty());
    int edges = 0, openings = 0;
    for (brEdge *e = m->TopShl()->TopEd(); e; e = e->NextEd()) edges += e->FindAttr(mark.c_str()) != nullptr;
    for (brFace *f = m->TopShl()->TopFc(); f; f = f->NextFc()) openings += f->FindAttr(mark.c_str()) != nullptr;
    EXPECT_EQ(edges, c.markedEdges);
    EXPECT_EQ(openings, c.curves);
    for (int i = 0; i < r.Size(); i++) {
      brEdge *e = r[i]->CvEd();
      EXPECT_NE(!e->LfHf()->HfLp()->LpFc()->FcSf(), !e->RtHf()->HfLp()->LpFc()->FcSf());
      EXPECT_TRUE(e->FindAttr(mark.c_str()));
    }
    Checked();
  }
  brSfSet *ring = Build({{0, 0, 5}, {4, 0, 5}, {4, 4, 5}, {0, 4, 5}}, {0, 1, 2, 3, -1}, 0);
  brSfSet *inner = Build({{1, 1, 5}, {2, 1, 5}, {2, 2, 5}}, {0, 2, 1, -1}, 0);
  brSurface *holed = Sfs(ring->SsShl())[0];
  ss->HoleFaceSS(holed, ToArr(std::vector<brSurface *>{Sfs(inner->SsShl())[0]}));
  Refused<brErrInvSurface>([&] { ss->OpenHolesSS(ToArr(std::vector<brSurface *>{holed})); }, "two loops");
}

// ---- edge edits ------------------------------------------------------------------------------

TEST_F(EditTest, JoinAtAQuadCornerGivesTheTangentCubic) {
  Quad(1);
  brPoint removed;
  brCurve *c = ss->JoinEdgeSS(p[1], &removed, 1);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(Near(removed.PosPrm(), brVector(1, 0, 0)));
  ASSERT_TRUE(c->CvData());
  // Both sides of the corner are unit lines: each end tangent doubles.
  brArray<brVector> q = c->CtlPnts();
  ASSERT_EQ(q.Size(), 4);
  std::vector<brVector> want = {{0, 0, 0}, {2.0 / 3.0, 0, 0}, {1, 1.0 / 3.0, 0}, {1, 1, 0}};
  bool forward = Near(q[0], want[0]);
  for (int i = 0; i < 4; i++) EXPECT_TRUE(Near(q[i], want[forward ? i : 3 - i])) << i;
  Counts n = Count();
  EXPECT_EQ(n.edges, 3);
  EXPECT_EQ(n.verts, 3);
  Checked();
}

TEST_F(EditTest, JoinWithoutShapeOrOnAPolygonSetLeavesAStraightEdge) {
  for (int type : {0, 1}) {
    SCOPED_TRACE(type);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    Quad(type);
    brCurve *c = ss->JoinEdgeSS(p[1], nullptr, type == 0 ? 1 : 0);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->TstAuto() || !c->CvData());
    Checked();
  }
}

TEST_F(EditTest, JoinRefusesVerticesWithoutTwoEdges) {
  Grid(2, 1);
  // Corner 1 on the border has three edges; the centre has four.
  Refused<brErrInvPoint>([&] { ss->JoinEdgeSS(p[1], nullptr, 1); }, "three edges");
  Refused<brErrInvPoint>([&] { ss->JoinEdgeSS(p[4], nullptr, 1); }, "four edges");
  // The free end of a wire has one.
  brPoint tip = P(0.5, 0.5, 0);
  brHalf *h = p[0]->PtVx()->VxHf();
  while (!h->HfLp()->LpFc()->FcSf()) h = h->MateHf()->NextHf();
  eu->MEV(h, &tip, nullptr);
  Refused<brErrInvPoint>([&] { ss->JoinEdgeSS(PtAt(brVector(0.5, 0.5, 0)), nullptr, 1); }, "one edge");
}

TEST_F(EditTest, InsertAcrossAFaceOrAnOpening) {
  struct Case {
    char const *name;
    bool onSurface;
    int from, to, faced, faces;
  };
  std::vector<Case> cases = {
      {"diagonal of the face", true, 0, 2, 2, 3},
      {"diagonal of the opening", false, 1, 3, 1, 3},
      {"beside an edge: a two-sided face", true, 0, 1, 2, 3},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    brSfSet *q = Quad(0);
    brSurface *s = c.onSurface ? Sfs(q->SsShl())[0] : nullptr;
    brCurve *cv = ss->InsertEdgeSS(s, p[c.from], p[c.to], 1);
    ASSERT_NE(cv, nullptr);
    EXPECT_TRUE(cv->TstAuto() || !cv->CvData());
    brEdge *e = cv->CvEd();
    std::vector<brVertex *> ends = {e->LfHf()->HfVx(), e->RtHf()->HfVx()};
    EXPECT_TRUE((ends[0] == p[c.from]->PtVx() && ends[1] == p[c.to]->PtVx()) ||
                (ends[1] == p[c.from]->PtVx() && ends[0] == p[c.to]->PtVx()));
    Counts n = Count();
    EXPECT_EQ(n.faced, c.faced);
    EXPECT_EQ(n.faces, c.faces);
    EXPECT_EQ(n.edges, 5);
    Checked();
  }
}

TEST_F(EditTest, InsertOnAFlatControlMeshFaceShapesTheCurveInItsPlane) {
  brSfSet *q = Quad(1);
  brCurve *cv = ss->InsertEdgeSS(Sfs(q->SsShl())[0], p[0], p[2], 1);
  ASSERT_NE(cv, nullptr);
  ASSERT_TRUE(cv->CvData());
  brArray<brVector> c = cv->CtlPnts();
  ASSERT_EQ(c.Size(), 4);
  // Equal normals: k = 1 and the chord's thirds lie in the plane already.
  std::vector<brVector> want = {{0, 0, 0}, {1.0 / 3.0, 1.0 / 3.0, 0}, {2.0 / 3.0, 2.0 / 3.0, 0}, {1, 1, 0}};
  bool forward = Near(c[0], want[0]);
  for (int i = 0; i < 4; i++) EXPECT_TRUE(Near(c[i], want[forward ? i : 3 - i], 1e-6)) << i;
  Checked();
}

TEST_F(EditTest, InsertRefusals) {
  brSfSet *a = Quad(0);
  brSurface *sa = Sfs(a->SsShl())[0];
  brArray<brPoint *> pa = p;
  brSfSet *b = Quad(0, 2.0);
  brArray<brPoint *> pb = p;
  (void)b;
  Refused<brErrInvPoint>([&] { ss->InsertEdgeSS(sa, pa[0], pa[0], 0); }, "one point twice");
  Refused<brErrInvPoint>([&] { ss->InsertEdgeSS(sa, pa[0], pb[2], 0); }, "point off the face");
  Refused<brErrInvPoint>([&] { ss->InsertEdgeSS(nullptr, pa[0], pb[2], 0); }, "no common opening");
  Grid(2, 0);
  // Corners 0 and 4 (the centre) share the face but no opening.
  Refused<brErrInvPoint>([&] { ss->InsertEdgeSS(nullptr, p[0], p[4], 0); }, "centre is on no opening");
  Refused<brErrTempElem>([&] { ss->InsertEdgeSS(sa, nullptr, pa[1], 0); }, "no point");
}

TEST_F(EditTest, RemoveMergesFacesOrDropsWholeWires) {
  // Between two faces of a 2 x 2 grid: the faces merge and both ends stay.
  Grid(2, 0);
  brCurve *mid = Cv(p[1], p[4]);
  brSurface *left = mid->CvEd()->LfHf()->HfLp()->LpFc()->FcSf();
  brPoint *e1 = nullptr, *e2 = nullptr;
  brSurface *r = ss->RemoveEdgeSS(mid, &e1, &e2);
  EXPECT_EQ(r, left);
  EXPECT_TRUE((e1 == p[1] && e2 == p[4]) || (e1 == p[4] && e2 == p[1]));
  EXPECT_EQ(Count().faced, 3);
  Checked();

  // A wire of two edges hanging into a face: removing its first edge takes all of it.
  m = bas->NewMdl(0);
  bas->SetCurMdl(m);
  brSfSet *q = Build({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {0, 1, 2, 3, -1}, 0);
  brHalf *h = p[0]->PtVx()->VxHf();
  while (!h->HfLp()->LpFc()->FcSf()) h = h->MateHf()->NextHf();
  brPoint w1 = P(1, 1, 0), w2 = P(2, 2, 0);
  eu->MEV(h, &w1, nullptr);
  brHalf *tip = h->PrevHf();
  eu->MEV(tip, &w2, nullptr);
  brCurve *first = Cv(p[0], PtAt(brVector(1, 1, 0)));
  ASSERT_NE(first, nullptr);
  r = ss->RemoveEdgeSS(first, &e1, &e2);
  EXPECT_EQ(r, Sfs(q->SsShl())[0]);
  EXPECT_EQ(e1, p[0]);
  EXPECT_EQ(e2, nullptr);
  Counts n = Count();
  EXPECT_EQ(n.edges, 4);
  EXPECT_EQ(n.verts, 4);
  EXPECT_EQ(n.shells, 1);
  Checked();

  // The edge that hangs in last: removing it from its fixed end.
  m = bas->NewMdl(0);
  bas->SetCurMdl(m);
  Build({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {0, 1, 2, 3, -1}, 0);
  h = p[0]->PtVx()->VxHf();
  while (!h->HfLp()->LpFc()->FcSf()) h = h->MateHf()->NextHf();
  eu->MEV(h, &w1, nullptr);
  r = ss->RemoveEdgeSS(Cv(p[0], PtAt(brVector(1, 1, 0))), &e1, &e2);
  EXPECT_NE(r, nullptr);
  EXPECT_TRUE((e1 == p[0] && !e2) || (e2 == p[0] && !e1));
  EXPECT_EQ(Count().verts, 4);
  Checked();
}

TEST_F(EditTest, SplitOnAPolygonSetPutsTheVertexAtThePoint) {
  Quad(0);
  brCurve *c = Cv(p[0], p[1]);
  brPoint *v = ss->SplitEdgeSS(c, P(0.25, 0, 0), 0);
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(Near(v->PosPrm(), brVector(0.25, 0, 0)));
  EXPECT_NE(Cv(p[0], v), nullptr);
  EXPECT_NE(Cv(v, p[1]), nullptr);
  EXPECT_EQ(Count().edges, 5);
  Checked();
  Refused<brErrTempElem>([&] { ss->SplitEdgeSS(nullptr, P(0, 0, 0), 0); }, "no curve");
}

// The vertex operator splits bare edges only; the shaped split hands each part its half of the
// curve, and the parts' ends follow the vertex to the given point.
TEST_F(EditTest, ShapedSplitOnAControlMeshKeepsBothHalvesOfTheCurve) {
  struct Case {
    char const *name;
    brVector at, vertex;
  };
  // The middle of the bent edge lies at z = 6 x 0.75 / 8.
  for (Case c : {Case{"on the curve", {0.5, 0, 0.5625}, {0.5, 0, 0.5625}},
                 Case{"off the curve", {0.5, 0, 0.6}, {0.5, 0, 0.6}}}) {
    SCOPED_TRACE(c.name);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    Quad(1);
    BendUp(Cv(p[0], p[1]), 0.75);
    brPoint *v = ss->SplitEdgeSS(Cv(p[0], p[1]), P(c.at.X(), c.at.Y(), c.at.Z()), 1);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(Near(v->PosPrm(), c.vertex));
    brCurve *first = Cv(p[0], v), *second = Cv(v, p[1]);
    ASSERT_TRUE(first && second && first->CvData() && second->CvData());
    // De Casteljau halves of (0,0,0) (1/3,0,.75) (2/3,0,.75) (1,0,0), the split end at the vertex.
    std::vector<brVector> want1 = {{0, 0, 0}, {1.0 / 6, 0, 0.375}, {1.0 / 3, 0, 0.5625}, c.vertex};
    std::vector<brVector> want2 = {c.vertex, {2.0 / 3, 0, 0.5625}, {5.0 / 6, 0, 0.375}, {1, 0, 0}};
    for (auto [cv, want] : {std::pair{first, want1}, std::pair{second, want2}}) {
      brArray<brVector> q = cv->CtlPnts();
      ASSERT_EQ(q.Size(), 4);
      bool forward = Near(q[0], want[0]);
      for (int i = 0; i < 4; i++) EXPECT_TRUE(Near(q[i], want[forward ? i : 3 - i], 1e-9)) << i;
    }
    Checked();
  }
}

// ---- journal -----------------------------------------------------------------------------------

TEST_F(EditTest, EveryEditUndoesToItsInputAndRedoesTheSame) {
  brHstOp *hop = w->HstOpCell.InUse;
  struct Case {
    char const *name;
    std::function<std::function<void()>()> setUp;  // builds the input, gives the edit
  };
  std::vector<Case> cases = {
      {"remesh",
       [&] {
         Build({{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {2, 2, 0}, {0, 2, 0}, {-1, 1, 0}, {0, -2, 0}, {2, -2, 0}},
               {0, 1, 2, 3, 4, 5, -1, 6, 7, 1, 0, -1}, 0);
         return [&] { ss->RemeshFaceSS(SfAt(brVector(1, 1, 0))); };
       }},
      {"bridge",
       [&] {
         Quad(0);
         Quad(0, 1.0, true);
         return [&] { ss->BridgeFacesSS(m->TopShl()->TopSf(), m->TopShl()->NextShl()->TopSf(), nullptr, nullptr); };
       }},
      {"cut",
       [&] {
         Cube();
         return [&] { ss->CutFacesSS(ToArr(std::vector<brSurface *>{SfAt(brVector(0.5, 0.5, 1))})); };
       }},
      {"hole and fill",
       [&] {
         Build({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {0, 1, 2, 3, -1}, 0);
         Build({{1, 1, 0}, {2, 1, 0}, {2, 2, 0}}, {0, 2, 1, -1}, 0);
         return [&] {
           brSurface *s = m->TopShl()->TopSf();
           ss->HoleFaceSS(s, ToArr(std::vector<brSurface *>{m->TopShl()->NextShl()->TopSf()}));
           ss->FillHoleSS(s);
         };
       }},
      {"surfaces for openings",
       [&] {
         Quad(0);
         return [&] { ss->MkFcSfSS(ToArr(std::vector<brCurve *>{Cv(p[0], p[1])})); };
       }},
      {"open",
       [&] {
         Cube();
         return [&] {
           ss->OpenHolesSS(ToArr(std::vector<brSurface *>{SfAt(brVector(0.5, 0.5, 1)), SfAt(brVector(0.5, 0, 0.5))}));
         };
       }},
      {"insert",
       [&] {
         Quad(1);
         return [&] { ss->InsertEdgeSS(m->TopShl()->TopSf(), p[0], p[2], 1); };
       }},
      {"remove",
       [&] {
         Grid(2, 0);
         return [&] { ss->RemoveEdgeSS(Cv(p[1], p[4]), nullptr, nullptr); };
       }},
      {"split",
       [&] {
         Quad(0);
         return [&] { ss->SplitEdgeSS(Cv(p[0], p[1]), P(0.5, 0, 0), 0); };
       }},
      {"shaped split",
       [&] {
         Quad(1);
         return [&] { ss->SplitEdgeSS(Cv(p[0], p[1]), P(0.5, 0.25, 0), 1); };
       }},
      {"join",
       [&] {
         Quad(1);
         return [&] { ss->JoinEdgeSS(p[1], nullptr, 1); };
       }},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    try {
      std::function<void()> edit = c.setUp();
      bas->NewLcHst(m);
      std::string before = State(m);
      hop->OpenHst(m, 0, 1);
      edit();
      brArray<char> block;
      hop->CloseHst(m, &block);
      std::string after = State(m);
      EXPECT_NE(after, before);
      hop->UndoHst(m);
      EXPECT_EQ(State(m), before);
      Checked();
      hop->RedoHst(m);
      EXPECT_EQ(State(m), after);
      Checked();
    } catch (brError const &e) {
      ADD_FAILURE() << (e.ErrName() ? e.ErrName() : "?") << " " << e.File() << ":" << e.Line();
      return;
    }
  }
}

}  // namespace

// Faces that touch at corners of a wider face, sewn so that two vertices each have two fans
// of faces around them (the loops meet at the vertex without sharing an edge there).
class TouchingTest : public EditTest {
protected:
  brShell *Touching() {
    std::vector<brVector> pts = {{1, 0, 0}, {3, 0, 0}, {0.5, 0, 0}, {0, 3.5, 1.5},
                                 {1.5, 1, 0}, {0, 3, 0}, {0, 0.5, 0}, {0, 0, 1}};
    std::vector<int> idx = {0, 3, 2, 1, -1, 4, 5, 6, 7, -1, 0, 1, 1, 4, 2, 5, -1, -6, -14, -1, -115, 2, 4, 2,
                            -1, 4, 5, 2, 1, -1, 4, 5, 6, 7, -1, 0, 5, 4, 3, 7, 6, -1, 3, 0, 6, 7, -1};
    brArray<brPoint *> out;
    brArray<brSurface *> sfs;
    ss->GenSfSetIdx(Mesh(pts, idx), 0.01, 0, &out, &sfs);
    for (brShell *s = m->TopShl(); s; s = s->NextShl())
      for (brVertex *v = s->TopVx(); v; v = v->NextVx()) {
        int fan = 0;
        brHalf *h = v->VxHf();
        do {
          fan++;
          h = h->MateHf() ? h->MateHf()->NextHf() : v->VxHf();
        } while (h != v->VxHf() && fan <= v->VxHfNum());
        if (fan < v->VxHfNum()) return s;
      }
    return nullptr;
  }
};

// No raw operation parts the fans of such a vertex or joins them, so a shell holding one can
// never be taken down to its last vertex: taking it down, or cutting faces out of it so that
// the part to take down keeps faces of two of those fans, is refused with nothing changed (it
// used to stop halfway and leave the shell half taken apart).
TEST_F(TouchingTest, ShellsWhereLoopsTouchAtAVertexAreNotTakenDownHalfway) {
  brShell *s = Touching();
  ASSERT_TRUE(s);
  Checked();
  Refused<brErrInvBasic>([&] { eu->KillShl(s); }, "the shell taken down");
  std::vector<brSurface *> first;
  for (brShell *x = m->TopShl(); x; x = x->NextShl())
    for (brFace *f = x->TopFc(); f; f = f->NextFc())
      if (f->FcSf() && first.size() < 2) first.push_back(f->FcSf());
  ASSERT_EQ(first.size(), 2u);
  Refused<brErrInvSurface>([&] { ss->CutFacesSS(ToArr(first)); }, "a cut leaving both fans");
  Checked();
  // Every face of the shell cut out: nothing is left to take down.
  std::vector<brSurface *> all = Sfs(s);
  ss->CutFacesSS(ToArr(all));
  Checked();
}
