// Control-mesh sets from polygon sets: the rounding of a cube and back, the pairing of a polygon
// set with its control mesh and the update of the partner, creases found on control meshes, and
// the refusals that leave everything as it was.
#include "op_fixture.h"

#include "brHistory.h"
#include "brHstOp0.h"
#include "brOpData.h"
#include "brOpUtil.h"

namespace {

double const kW = 1.2122200273534456 * 0.585786437626905;  // C3 * K

class CtrlTest : public OpTest {
protected:
  brSfSet *Cube() {
    brArray<brSfSet *> r = ss->GenSfSetIdx(SoupCube(), 1e-3, 0, brNoPoints, nullptr);
    EXPECT_EQ(r.Size(), 1);
    return r.Size() ? r[0] : nullptr;
  }
  // Four unit squares in the plane z = 0 around the vertex (1, 1, 0).
  brSfSet *Grid() {
    std::vector<brVector> pts;
    for (int y = 0; y < 3; y++)
      for (int x = 0; x < 3; x++) pts.push_back(brVector(x, y, 0));
    std::vector<int> idx;
    for (int y = 0; y < 2; y++)
      for (int x = 0; x < 2; x++) {
        int a = y * 3 + x;
        idx.insert(idx.end(), {a, a + 1, a + 4, a + 3, -1});
      }
    return ss->GenSfSetIdx(Mesh(pts, idx), 1e-3, 0, brNoPoints, nullptr)[0];
  }
  // Where the rounding takes a corner of the unit cube: w/3 towards the centre on every axis.
  static brVector Rounded(brVector const &c) {
    return c + (kW / 3.0) * brVector(1 - 2 * c.X(), 1 - 2 * c.Y(), 1 - 2 * c.Z());
  }
  static brVector Corner(brVector const &p) {
    return brVector(std::round(p.X()), std::round(p.Y()), std::round(p.Z()));
  }
  static std::vector<brVector> Positions(brShell *s) {
    std::vector<brVector> out;
    for (brVertex *v = s->TopVx(); v; v = v->NextVx()) out.push_back(v->VxPt()->PosPrm());
    return out;
  }
  static bool HasAnyAttr(brShell *s, char const *key) {
    for (brVertex *v = s->TopVx(); v; v = v->NextVx())
      if (v->FindAttr(key)) return true;
    for (brEdge *e = s->TopEd(); e; e = e->NextEd())
      if (e->FindAttr(key) || e->LfHf()->FindAttr(key) || e->RtHf()->FindAttr(key)) return true;
    return false;
  }
  // The control points of each edge, keyed by the ids of its end vertices in edge direction.
  static std::map<std::pair<int, int>, std::vector<brVector>> EdgePoints(brShell *s) {
    std::map<std::pair<int, int>, std::vector<brVector>> out;
    for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
      brCurve *c = e->EdCv();
      std::vector<brVector> pts;
      if (c && c->CvData()) {
        pts = {c->StrPnt(), c->StrPnt() + c->StrVec() / 3.0, c->EndPnt() - c->EndVec() / 3.0,
               c->EndPnt()};
      }
      out[{e->LfHf()->HfVx()->ElID(), e->RtHf()->HfVx()->ElID()}] = pts;
    }
    return out;
  }
  // The model's state with the values of the pairing attributes of every shell and vertex.
  static std::string PairedState(brModel *m) {
    std::string o = State(m);
    auto pair = [&](brElem const *e, char const *key) {
      brPtr<brAtData> a = e->FindAttr(key);
      if (!a) return;
      o += "\n" + std::string(key) + " " + std::to_string(e->ElID()) + ":";
      int const *v = static_cast<int const *>(a->AtData());
      for (int i = 0; i < a->AtSize(); i++) o += " " + std::to_string(v[i]);
    };
    for (brShell *s = m->TopShl(); s; s = s->NextShl()) {
      pair(s, "S!RndLst");
      for (brVertex *v = s->TopVx(); v; v = v->NextVx()) pair(v, "V!RndLst");
    }
    return o;
  }

  // Each step in a history step of its own: undone it gives the model before it back, redone the
  // model after it, pairing values included. (Closed into a journal block, a step would keep no
  // records of system-named attributes for its own undo.)
  static void UndoAndRedoEach(brModel *m, std::vector<std::function<void()>> const &steps) {
    brHstOp *hop = brCurWorld->HstOpCell.InUse;
    for (size_t i = 0; i < steps.size(); i++) {
      std::string before = PairedState(m);
      hop->OpenHst(m, 0, 1);
      try {
        steps[i]();
      } catch (brError const &e) {
        ADD_FAILURE() << "step " << i << ": " << (e.ErrName() ? e.ErrName() : "?") << " " << e.File() << ":" << e.Line();
        return;
      }
      hop->CloseHst(m, nullptr);
      std::string after = PairedState(m);
      hop->UndoHst(m);
      EXPECT_EQ(PairedState(m), before) << i;
      hop->RedoHst(m);
      EXPECT_EQ(PairedState(m), after) << i;
    }
  }
  static int Index(brShell *s, brVertex *x) {
    int i = 0;
    for (brVertex *v = s->TopVx(); v; v = v->NextVx(), i++)
      if (v == x) return i;
    return -1;
  }
};

TEST_F(CtrlTest, CubeRoundsToItsWorkedCornersAndBezierEdges) {
  brSfSet *set = Cube();
  brShell *s = set->SsShl();
  std::vector<brVector> before = Positions(s);
  ss->PolyToCtrlSet(set);
  EXPECT_EQ(set->SsType(), 1);
  std::vector<brVector> after = Positions(s);
  ASSERT_EQ(after.size(), 8u);
  for (size_t i = 0; i < 8; i++) EXPECT_LT(after[i].Dist(Rounded(before[i])), 1e-12) << i;
  // Each edge is the cubic whose tangent at a corner a running towards b is w (d - s/3), d the
  // unit edge direction and s the signs towards the centre.
  int edges = 0;
  for (brEdge *e = s->TopEd(); e; e = e->NextEd(), edges++) {
    brVector a = Corner(e->LfHf()->HfVx()->VxPt()->PosPrm());
    brVector b = Corner(e->RtHf()->HfVx()->VxPt()->PosPrm());
    auto tangent = [](brVector const &from, brVector const &to) {
      brVector sgn(1 - 2 * from.X(), 1 - 2 * from.Y(), 1 - 2 * from.Z());
      return kW * ((to - from) - sgn / 3.0);
    };
    brCurve *c = e->EdCv();
    ASSERT_TRUE(c && c->CvData());
    EXPECT_EQ(c->CtlNum(), 4);
    EXPECT_LT(c->StrPnt().Dist(Rounded(a)), 1e-12);
    EXPECT_LT(c->EndPnt().Dist(Rounded(b)), 1e-12);
    EXPECT_LT(c->StrVec().Dist(tangent(a, b)), 1e-9);
    EXPECT_LT(c->EndVec().Dist(-1.0 * tangent(b, a)), 1e-9);
  }
  EXPECT_EQ(edges, 12);
  EXPECT_EQ(s->Check(), 0);
  // A control-mesh set is refused and stays as it is.
  std::string state = State(m);
  EXPECT_THROW(ss->PolyToCtrlSet(set), brErrInvSsType);
  EXPECT_EQ(State(m), state);
}

// One vertex through the rounding's own operations: weights and creases, corner and edge
// points, the position and the tangents, the frame of the default half-edge factor and the
// tangent scale.
TEST_F(CtrlTest, OneVertexRoundsByItsWeightsPointsAndTangents) {
  double const K = 0.585786437626905;
  brShell *grid = Grid()->SsShl();
  brShell *cube = Cube()->SsShl();
  brVertex *centre = nullptr;
  for (brVertex *v = grid->TopVx(); v; v = v->NextVx())
    if (v->VxPt()->PosPrm().Dist(brVector(1, 1, 0)) < 1e-12) centre = v;
  ASSERT_NE(centre, nullptr);
  brVertex *sharp = cube->TopVx()->NextVx();
  ss->SetVxRndFact(sharp->VxPt(), 0.0);
  struct Case {
    char const *name;
    brVertex *v;
    int n, k, corner;
    double weight;
  } const cases[] = {
      {"valence 4, default factors", centre, 4, 0, 0, K},
      {"valence 3, default factors", cube->TopVx(), 3, 0, 0, kW},
      {"valence 3, vertex factor 0", sharp, 3, 3, 1, 0.5},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    int corner = -1;
    brArray<int> crease;
    brArray<double> weight;
    int k = ss->VtxRndWeights(c.v, &corner, &crease, &weight);
    EXPECT_EQ(k, c.k);
    EXPECT_EQ(corner, c.corner);
    ASSERT_EQ(crease.Size(), c.n);
    ASSERT_EQ(weight.Size(), c.n);
    for (int i = 0; i < c.n; i++) {
      EXPECT_EQ(crease[i], c.corner);
      EXPECT_NEAR(weight[i], c.weight, 1e-15) << i;
    }
    brVector v = c.v->VxPt()->PosPrm(), D, D2;
    brArray<brVector> P, E;
    EXPECT_EQ(ss->VtxRndPoints(c.v, k, corner, &crease, &weight, &D, &P, &E).Size(), 0);
    ASSERT_EQ(P.Size(), c.n);
    ASSERT_EQ(E.Size(), c.n);
    // A corner stays; otherwise the position is the mean of the corner points.
    brVector mean;
    for (int i = 0; i < c.n; i++) mean += P[i] / c.n;
    EXPECT_LT(D.Dist(c.corner ? v : mean), 1e-15);
    if (c.v == cube->TopVx()) {
      EXPECT_LT(D.Dist(Rounded(v)), 1e-12);
    }
    brArray<brVector> T = ss->VtxRndPoints(c.v, k, corner, &crease, &weight, &D2, nullptr, nullptr);
    EXPECT_EQ(D2.X(), D.X());
    ASSERT_EQ(T.Size(), c.n);
    std::vector<brHalf *> hs = brOpUtil::Outgoing(c.v);
    brVector N, Na, Nb;
    brSsOp0::RndNormals(c.v, P, &N, &Na, &Nb);
    for (int i = 0; i < c.n; i++) {
      brVector b = hs[i]->MateHf()->HfVx()->VxPt()->PosPrm();
      EXPECT_EQ(brSsOp0::TangentScale(hs[i], c.n), 1.0);
      // The default factor's frame maps (0, 1, 0) onto the edge point.
      brVector A, B, C;
      ASSERT_TRUE(brSsOp0::HfRndFrame(D, N, Na, Nb, P, E, i, &A, &B, &C)) << i;
      EXPECT_LT(B.Dist(E[i] - D), 1e-12) << i;
      if (c.corner) {
        EXPECT_LT(T[i].Dist(b - v), 1e-12) << i;  // along the straight edge
      } else if (c.v == cube->TopVx()) {
        brVector sgn(1 - 2 * v.X(), 1 - 2 * v.Y(), 1 - 2 * v.Z());
        EXPECT_LT(T[i].Dist(kW * ((b - v) - sgn / 3.0)), 1e-9) << i;
      } else {
        EXPECT_NEAR(T[i].Z(), 0.0, 1e-12) << i;  // in the grid's plane
      }
    }
  }
  // Creases and weights that are not one per edge are refused.
  brArray<int> two(2);
  brArray<double> w2(2);
  brVector D;
  EXPECT_THROW(ss->VtxRndPoints(centre, 0, 0, &two, &w2, &D, nullptr, nullptr), brErrInvParam);
}

TEST_F(CtrlTest, ControlMeshGoesBackToItsPolygonAndRoundsAgainToItself) {
  brSfSet *set = Cube();
  brShell *s = set->SsShl();
  std::vector<brVector> corners = Positions(s);
  ss->PolyToCtrlSet(set);
  std::vector<brVector> rounded = Positions(s);
  auto edges = EdgePoints(s);
  ss->CtrlToPolySet(set);
  EXPECT_EQ(set->SsType(), 0);
  std::vector<brVector> back = Positions(s);
  for (size_t i = 0; i < 8; i++) EXPECT_LT(back[i].Dist(corners[i]), 1e-6) << i;
  // The cube's own tangents need no half-edge factor.
  EXPECT_FALSE(HasAnyAttr(s, "H@RndFact"));
  ss->PolyToCtrlSet(set);
  std::vector<brVector> again = Positions(s);
  for (size_t i = 0; i < 8; i++) EXPECT_LT(again[i].Dist(rounded[i]), 1e-6) << i;
  auto edges2 = EdgePoints(s);
  for (auto const &kv : edges) {
    ASSERT_EQ(edges2[kv.first].size(), kv.second.size());
    for (size_t k = 0; k < kv.second.size(); k++) EXPECT_LT(edges2[kv.first][k].Dist(kv.second[k]), 1e-6);
  }
  // The polygon-set operations of this road refuse a polygon set.
  std::string state = State(m);
  ss->CtrlToPolySet(set);
  state = State(m);
  EXPECT_THROW(ss->CtrlToPolySet(set), brErrInvSsType);
  EXPECT_THROW(ss->FindCtrlCreases(set, 1e-3), brErrInvSsType);
  EXPECT_THROW(ss->ClrCtrlFacts(set), brErrInvSsType);
  EXPECT_EQ(State(m), state);
}

TEST_F(CtrlTest, TangentsOffTheDefaultBecomeHalfEdgeFactorsUnlessTheShellFactorIsSingle) {
  for (int single : {0, 1}) {
    brSfSet *set = Cube();
    brShell *s = set->SsShl();
    ss->SetShlRndFact(set, 0.0, single);
    ss->PolyToCtrlSet(set);
    // Bend one edge's start tangent within the vertex's tangent plane (normal: the signs
    // towards the centre), so that no projection takes the bend away again.
    brEdge *e = s->TopEd();
    brCurve *c = e->EdCv();
    brVector p0 = c->StrPnt(), p3 = c->EndPnt();
    brVector a = Corner(p0), sgn(1 - 2 * a.X(), 1 - 2 * a.Y(), 1 - 2 * a.Z());
    brVector side = sgn % (Corner(p3) - a);
    brVector q[4] = {p0, p0 + c->StrVec() / 3.0 + 0.05 * side, p3 - c->EndVec() / 3.0, p3};
    brCurve bent;
    bent.SetBez3(q, 0.0);
    eu->ChgCvData(e, &bent);
    brVector want = e->EdCv()->StrVec();
    // Each half-edge's tangent along it: the curve's start tangent on the left half-edge, its
    // end tangent turned round on the right one.
    std::map<brHalf *, brVector> tangents;
    for (brEdge *x = s->TopEd(); x; x = x->NextEd()) {
      tangents[x->LfHf()] = x->EdCv()->StrVec();
      tangents[x->RtHf()] = -1.0 * x->EdCv()->EndVec();
    }
    ASSERT_EQ(tangents.size(), 24u);
    ss->CtrlToPolySet(set);
    if (single) {
      EXPECT_FALSE(HasAnyAttr(s, "H@RndFact"));
      // No fitting took the tangents off: every half-edge still holds its own.
      for (auto const &kv : tangents) {
        brPtr<brAtData> t = kv.first->FindAttr("H%RndVec");
        ASSERT_TRUE(t && t->AtSize() == 1);
        EXPECT_LT((*static_cast<brVector const *>(t->AtData()) - kv.second).Length(), 1e-12);
      }
      ss->KillSS(set);
      continue;
    }
    // The fitting took every tangent it fitted a factor to.
    EXPECT_FALSE(HasAnyAttr(s, "H%RndVec"));
    EXPECT_TRUE(static_cast<bool>(e->LfHf()->FindAttr("H@RndFact")));
    // Rounded again, the fitted factor gives the bent tangent back.
    ss->PolyToCtrlSet(set);
    EXPECT_LT((e->EdCv()->StrVec() - want).Length(), 1e-6);
    ss->KillSS(set);
  }
}

TEST_F(CtrlTest, PairingRefusesSetsThatDoNotCorrespond) {
  brSfSet *poly = Cube();
  brSfSet *ctrl = ss->CopySS(poly);
  ss->PolyToCtrlSet(ctrl);
  std::vector<brVector> quad = {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}};
  brSfSet *small = ss->GenSfSetIdx(Mesh(quad, {0, 1, 2, 3, -1}), 0.0, 1, brNoPoints, nullptr)[0];
  std::string state = State(m);
  EXPECT_THROW(ss->LinkPolySet(ctrl, poly), brErrInvSsType);
  EXPECT_THROW(ss->LinkPolySet(poly, small), brErrInvSfSet);
  // Same counts, rotated vertex list: the rotations do not pair.
  brSfSet *turned = ss->CopySS(poly);
  ss->NegSS(turned);
  ss->PolyToCtrlSet(turned);
  state = State(m);
  EXPECT_THROW(ss->LinkPolySet(poly, turned), brErrInvSfSet);
  EXPECT_THROW(ss->UnlinkPolySet(poly), brErrInvSfSet);
  EXPECT_THROW(ss->UpdateCtrlSet(poly), brErrInvSfSet);
  EXPECT_THROW(ss->UnlinkPolySet(ctrl), brErrInvSsType);
  EXPECT_EQ(State(m), state);
}

TEST_F(CtrlTest, UpdateRewritesThePartnerAsAFreshRoundingWould) {
  brSfSet *poly = Cube();
  brSfSet *ctrl = ss->CopySS(poly);
  ss->PolyToCtrlSet(ctrl);
  ss->LinkPolySet(poly, ctrl);
  EXPECT_EQ(ss->GetShlRndList(poly), ctrl);
  std::string state = State(m);
  EXPECT_EQ(ss->UpdateCtrlSet(poly).Size(), 0);
  EXPECT_EQ(State(m), state);

  // One corner made sharp: the partner of that vertex goes back to the corner.
  brVertex *v = poly->SsShl()->TopVx()->NextVx();
  ss->SetVxRndFact(v->VxPt(), 0.0);
  brArray<brSurface *> changed = ss->UpdateCtrlSet(poly);
  EXPECT_EQ(changed.Size(), 6);
  for (int i = 0; i < changed.Size(); i++)
    EXPECT_EQ(changed[i]->SfFc()->FcShl(), ctrl->SsShl());
  brVertex *w = ss->PairedVtx(v);
  EXPECT_LT(w->VxPt()->PosPrm().Dist(v->VxPt()->PosPrm()), 1e-12);

  brSfSet *fresh = ss->CopySS(poly);
  ss->UnlinkPolySet(poly);
  EXPECT_EQ(ss->GetShlRndList(poly), nullptr);
  ss->PolyToCtrlSet(fresh);
  std::vector<brVector> a = Positions(ctrl->SsShl()), b = Positions(fresh->SsShl());
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); i++) EXPECT_LT(a[i].Dist(b[i]), 1e-12) << i;
  // The same edge shapes, matched through the vertex places.
  std::vector<brVertex *> fv;
  for (brVertex *x = fresh->SsShl()->TopVx(); x; x = x->NextVx()) fv.push_back(x);
  auto ea = EdgePoints(ctrl->SsShl());
  auto eb = EdgePoints(fresh->SsShl());
  int matched = 0;
  for (auto const &kv : ea) {
    brVertex *x = m->FindVx(kv.first.first), *y = m->FindVx(kv.first.second);
    auto key = std::make_pair(fv[Index(ctrl->SsShl(), x)]->ElID(), fv[Index(ctrl->SsShl(), y)]->ElID());
    ASSERT_TRUE(eb.count(key));
    ASSERT_EQ(eb[key].size(), kv.second.size());
    for (size_t k = 0; k < kv.second.size(); k++) EXPECT_LT(eb[key][k].Dist(kv.second[k]), 1e-9);
    matched++;
  }
  EXPECT_EQ(matched, 12);
  // Unpaired, factor changes list nothing.
  state = State(m);
  ss->SetVxRndFact(v->VxPt(), 0.5);
  EXPECT_FALSE(static_cast<bool>(poly->SsShl()->FindAttr("S!RndLst")));
}

TEST_F(CtrlTest, VertexWalksFollowTheChangeListOrTheVertexList) {
  brSfSet *poly = Cube();
  brSfSet *ctrl = ss->CopySS(poly);
  ss->PolyToCtrlSet(ctrl);
  ss->LinkPolySet(poly, ctrl);
  brShell *S = poly->SsShl();
  auto walk = [&](int mode) {
    std::vector<brVertex *> out;
    for (brVertex *v = brSsOp0::FirstRndVtx(S, mode); v && out.size() < 100; v = brSsOp0::NextRndVtx(v, mode))
      out.push_back(v);
    return out;
  };
  std::vector<brVertex *> all;
  for (brVertex *v = S->TopVx(); v; v = v->NextVx()) all.push_back(v);
  EXPECT_EQ(walk(0), all);
  EXPECT_TRUE(walk(1).empty()) << "nothing changed since the pairing";
  // Marked vertices go to the head of the change list, each once.
  brVertex *a = all[1], *b = all[3];
  ss->MarkRndVtx(a);
  ss->MarkRndVtx(b);
  ss->MarkRndVtx(a);
  EXPECT_EQ(walk(1), (std::vector<brVertex *>{b, a}));
  EXPECT_EQ(walk(0), all);
}

// A marked vertex is journalled with its partner first and the two list heads after them.
TEST_F(CtrlTest, MarkingJournalsBothVerticesBeforeBothListHeads) {
  brSfSet *poly = Cube();
  brSfSet *ctrl = ss->CopySS(poly);
  ss->PolyToCtrlSet(ctrl);
  ss->LinkPolySet(poly, ctrl);
  brVertex *v = poly->SsShl()->TopVx()->NextVx(), *w = ss->PairedVtx(v);
  ASSERT_NE(w, nullptr);
  bas->NewLcHst(m);
  brHstOp *hop = brCurWorld->HstOpCell.InUse;
  hop->OpenHst(m, 0, 1);
  ss->MarkRndVtx(v);
  std::vector<std::string> seen;
  ASSERT_TRUE(m->LcHst() && m->LcHst()->CtNode());
  brNode *step = m->LcHst()->CtNode();
  for (int i = 0; i < step->OpNum(); i++) {
    auto const *op = dynamic_cast<brOpSETAT const *>(step->Op(i));
    if (op && op->AtValue() && std::string(op->AtValue()->AtName()).find("RndLst") != std::string::npos)
      seen.push_back(std::string(op->AtValue()->AtName()) + " " + std::to_string(op->ElID()));
  }
  hop->CloseHst(m, nullptr);
  std::vector<std::string> want = {"V!RndLst " + std::to_string(v->ElID()), "V!RndLst " + std::to_string(w->ElID()),
                                   "S!RndLst " + std::to_string(poly->SsShl()->ElID()),
                                   "S!RndLst " + std::to_string(ctrl->SsShl()->ElID())};
  EXPECT_EQ(seen, want);
}

TEST_F(CtrlTest, CreasesAreFoundWhereTheMeshIsNotTangentContinuous) {
  brSfSet *smooth = Cube();
  ss->PolyToCtrlSet(smooth);
  ss->FindCtrlCreases(smooth, 1e-6);
  EXPECT_FALSE(HasAnyAttr(smooth->SsShl(), "E@RndFact"));
  EXPECT_FALSE(HasAnyAttr(smooth->SsShl(), "V@RndFact"));

  // All corners sharp: straight edges meeting at right angles are creases.
  brSfSet *sharp = Cube();
  for (brVertex *v = sharp->SsShl()->TopVx(); v; v = v->NextVx()) ss->SetVxRndFact(v->VxPt(), 0.0);
  ss->PolyToCtrlSet(sharp);
  ss->ClrCtrlFacts(sharp);
  EXPECT_FALSE(HasAnyAttr(sharp->SsShl(), "V@RndFact"));
  ss->FindCtrlCreases(sharp, 1e-6);
  int creases = 0;
  for (brEdge *e = sharp->SsShl()->TopEd(); e; e = e->NextEd())
    creases += ss->GetEdRndFact(e->EdCv(), nullptr) == 0.0;
  EXPECT_EQ(creases, 12);
}

TEST_F(CtrlTest, EveryConversionUndoesToItsInputAndRedoesTheSame) {
  brSfSet *set = Cube();
  ss->SetVxRndFact(set->SsShl()->TopVx()->VxPt(), 0.0);
  bas->NewLcHst(m);
  UndoAndRedoEach(m, {
                         [&] { ss->PolyToCtrlSet(set); },
                         [&] { ss->FindCtrlCreases(set, 1e-6); },
                         [&] { ss->ClrCtrlFacts(set); },
                         [&] { ss->CtrlToPolySet(set); },
                     });
}

// Pairing, the change list that factor changes fill and an update empties, and unpairing: the
// pairing attributes come back with every undo and redo.
TEST_F(CtrlTest, PairingUndoesAndRedoesWithTheSets) {
  brSfSet *poly = Cube();
  bas->NewLcHst(m);
  brSfSet *ctrl = nullptr;
  brVertex *v = poly->SsShl()->TopVx()->NextVx();
  UndoAndRedoEach(m, {
                         [&] { ctrl = ss->CopySS(poly); },
                         [&] { ss->PolyToCtrlSet(ctrl); },
                         [&] { ss->LinkPolySet(poly, ctrl); },
                         [&] { ss->SetVxRndFact(v->VxPt(), 0.0); },
                         [&] { ss->SetVxRndFact(v->NextVx()->VxPt(), 0.5); },
                         [&] { ss->UpdateCtrlSet(poly); },
                         [&] { ss->UnlinkPolySet(poly); },
                     });
  EXPECT_EQ(ss->GetShlRndList(poly), nullptr);
  // Back to the pairing with a full change list, which redo then brings back as it was.
  brHstOp *hop = w->HstOpCell.InUse;
  for (int i = 0; i < 2; i++) hop->UndoHst(m);
  ASSERT_EQ(ss->GetShlRndList(poly), ctrl);
  EXPECT_EQ(ss->PairedVtx(v)->VxShl(), ctrl->SsShl());
  std::string listed = PairedState(m);
  hop->UndoHst(m);
  hop->RedoHst(m);
  EXPECT_EQ(PairedState(m), listed);
}

}  // namespace

namespace {

// An open flat grid of 2 x 2 unit squares: its border edges are creases, so a border vertex with
// two of them gets collinear tangents, and everything stays flat.
TEST_F(CtrlTest, FlatGridKeepsItsBorderLinesAndItsPlane) {
  brSfSet *set = Grid();
  brShell *s = set->SsShl();
  ss->PolyToCtrlSet(set);
  for (brVertex *v = s->TopVx(); v; v = v->NextVx()) {
    brVector p = v->VxPt()->PosPrm();
    EXPECT_NEAR(p.Z(), 0.0, 1e-12);
    std::vector<brHalf *> border;
    for (brHalf *h : brOpUtil::Outgoing(v))
      if (!h->HfLp()->LpFc()->FcSf() || !h->MateHf()->HfLp()->LpFc()->FcSf()) border.push_back(h);
    if (border.size() != 2) continue;
    // Two crease edges: their tangents run opposite on one line.
    brVector t[2];
    for (int k = 0; k < 2; k++) {
      brCurve *c = border[k]->HfEd()->EdCv();
      bool left = border[k]->HfEd()->LfHf() == border[k];
      t[k] = !c || !c->CvData() ? border[k]->MateHf()->HfVx()->VxPt()->PosPrm() - p
                                : (left ? c->StrVec() : -1.0 * c->EndVec());
    }
    double along = (t[0] % t[1]).Length();
    EXPECT_LT(along, 1e-9);
    EXPECT_LT(t[0] * t[1], 0.0);
  }
  // The centre vertex (valence 4) stays where the symmetry holds it.
  bool centre = false;
  for (brVertex *v = s->TopVx(); v; v = v->NextVx())
    if (v->VxPt()->PosPrm().Dist(brVector(1, 1, 0)) < 1e-12) centre = true;
  EXPECT_TRUE(centre);
}

}  // namespace
