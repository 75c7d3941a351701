// A kernel started on the topology objects with a current model, its history's open step read
// back as notes, and small builders of solids through the Euler operators.
#ifndef TOPO_FIXTURE_H
#define TOPO_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "brBasic0.h"
#include "brEuler0.h"
#include "brHistory.h"
#include "brKernelObj.h"
#include "brPolygon.h"
#include "brVector.h"
#include "kaxErrorSite.h"

class TopoTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(brStartKernel(), 0);
    w = brCurWorld;
    bas = static_cast<brBasic0 *>(w->BasicCell.InUse);
    eu = static_cast<brEuler0 *>(w->EulerCell.InUse);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
  }
  void TearDown() override {
    brWorld::Cleanup(brCurWorld);
    brWorld::Close();
  }

  // A unit cube of six quads as one surface-set shell of the type.
  brShell *CubeShell(int type) {
    brArray<brVector> p;
    for (int i = 0; i < 8; i++) p.Insert(brVector(i & 1, (i >> 1) & 1, i >> 2), -1);
    brArray<int> idx;
    for (int k : {0, 2, 3, 1, -1, 4, 5, 7, 6, -1, 0, 1, 5, 4, -1, 2, 6, 7, 3, -1, 0, 4, 6, 2, -1,
                  1, 3, 7, 5})
      idx.Insert(k, -1);
    brArray<brPoint *> pts;
    brArray<brSfSet *> r = bas->GenSfSets(brPolygon(p, idx, 1, 0), type, &pts, 0, m);
    return r.Size() == 1 ? r[0]->SsShl() : nullptr;
  }
  // Journals the current model's raw operations into an open step from now on.
  void Record() {
    bas->NewLcHst(m);
    m->LcHst()->Open(0, 1);
  }
  // The records of the open step, each as its name and its first line's numbers ("MEV 1,2,3");
  // a word that is no number follows after a blank (an attribute's name).
  std::vector<std::string> Notes() const {
    std::vector<std::string> out;
    brHistory *h = m->LcHst();
    if (!h || !h->CtNode()) return out;
    for (int i = 0; i < h->CtNode()->OpNum(); i++) {
      int len = 0;
      char *t = h->CtNode()->Op(i)->Encode(1, 0, &len);
      std::string line(t, static_cast<size_t>(len));
      std::free(t);
      line = line.substr(0, line.find('\n'));
      std::istringstream in(line.substr(7));
      std::string name = line.substr(0, line.find_first_of(" \t")), nums, words, w;
      while (in >> w) {
        char *end = nullptr;
        std::strtol(w.c_str(), &end, 10);
        if (*end == 0)
          nums += (nums.empty() ? "" : ",") + w;
        else
          words += " " + w;
      }
      out.push_back(name + " " + nums + words);
    }
    return out;
  }

  static brPoint P(double x, double y, double z) {
    brPoint p;
    p.SetPnt(brVector(x, y, z), 0.0);
    return p;
  }
  // The half-edge of loop l from vertex a to vertex b (to any vertex when b is null).
  static brHalf *HfFromTo(brLoop *l, brVertex *a, brVertex *b) {
    brHalf *h0 = l->LpHf(), *h = h0;
    do {
      if (h->HfVx() == a && (!b || h->NextHf()->HfVx() == b)) return h;
      h = h->NextHf();
    } while (h != h0);
    return nullptr;
  }
  // The loop of the model that holds a half-edge from a to b.
  brLoop *LoopWith(brVertex *a, brVertex *b) {
    for (brShell *s = m->TopShl(); s; s = s->NextShl())
      for (brFace *f = s->TopFc(); f; f = f->NextFc())
        for (brLoop *l = f->TopLp(); l; l = l->NextLp())
          if (HfFromTo(l, a, b)) return l;
    return nullptr;
  }
  brHalf *Hf(brVertex *a, brVertex *b) {
    brLoop *l = LoopWith(a, b);
    return l ? HfFromTo(l, a, b) : nullptr;
  }

  struct Counts {
    int s = 0, f = 0, l = 0, e = 0, h = 0, v = 0;
  };
  Counts Count() const {
    Counts c;
    for (brShell *s = m->TopShl(); s; s = s->NextShl()) {
      c.s++;
      for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
        c.f++;
        for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
          c.l++;
          brHalf *h0 = l->LpHf(), *h = h0;
          do {
            c.h++;
            h = h->NextHf();
          } while (h != h0);
        }
      }
      for (brEdge *e = s->TopEd(); e; e = e->NextEd()) c.e++;
      for (brVertex *v = s->TopVx(); v; v = v->NextVx()) c.v++;
    }
    return c;
  }
  // Link invariants of the boundary representation; empty when sound.
  std::string Invariants() const {
    std::ostringstream o;
    for (brShell *s = m->TopShl(); s; s = s->NextShl()) {
      std::map<brVertex const *, int> starts;
      for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
        if (f->FcShl() != s) o << "face " << f->ElID() << " shell;";
        bool outer = false;
        for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
          if (l == f->OutLp()) outer = true;
          if (l->LpFc() != f) o << "loop " << l->ElID() << " face;";
          brHalf *h0 = l->LpHf(), *h = h0;
          if (!h) o << "loop " << l->ElID() << " empty;";
          if (h) do {
              if (h->HfLp() != l) o << "half " << h->ElID() << " loop;";
              starts[h->HfVx()]++;
              if (h->NextHf()->PrevHf() != h) o << "half " << h->ElID() << " ring;";
              if (h->HfVx()->VxShl() != s) o << "half " << h->ElID() << " vertex shell;";
              if (brEdge *e = h->HfEd()) {
                brHalf *mt = h->MateHf();
                if (!mt || mt->MateHf() != h) o << "half " << h->ElID() << " mate;";
                if (e->LfHf() != h && e->RtHf() != h) o << "half " << h->ElID() << " edge;";
                if (mt && mt->HfVx() != h->NextHf()->HfVx()) o << "half " << h->ElID() << " end;";
              } else if (h->NextHf() != h) {
                o << "half " << h->ElID() << " edgeless in ring;";
              }
              if (m->FindElem(h->ElID(), EL_HALF) != h) o << "half " << h->ElID() << " hash;";
              h = h->NextHf();
            } while (h != h0);
        }
        if (!outer) o << "face " << f->ElID() << " outer;";
        if (m->FindElem(f->ElID(), EL_FACE) != f) o << "face " << f->ElID() << " hash;";
      }
      for (brEdge *e = s->TopEd(); e; e = e->NextEd())
        if (!e->LfHf() || !e->RtHf() || e->LfHf()->HfEd() != e || e->RtHf()->HfEd() != e)
          o << "edge " << e->ElID() << " sides;";
      for (brVertex *v = s->TopVx(); v; v = v->NextVx()) {
        if (!v->VxHf() || v->VxHf()->HfVx() != v) o << "vertex " << v->ElID() << " half;";
        if (v->VxHfNum() != starts[v]) o << "vertex " << v->ElID() << " count;";
      }
    }
    return o.str();
  }
  // V - E + F - (L - F) - 2 (S - genus): 0 for a sound solid of that genus.
  int EulerPoincare(int genus) const {
    Counts c = Count();
    return c.v - c.e + c.f - (c.l - c.f) - 2 * (c.s - genus);
  }
  // Every element with its number and links, independent of the designations (anchors,
  // first half-edges), to compare states.
  std::string Signature(brModel *of = nullptr) const {
    std::map<int, std::string> faces, edges, verts, shells;
    for (brShell *s = (of ? of : m)->TopShl(); s; s = s->NextShl()) {
      if (brPtr<brAtData> a = s->FindAttr("S@RndFact")) {
        double d = *static_cast<double const *>(a->AtData());
        shells[s->ElID()] = "RndFact=" + std::to_string(d);
      } else {
        shells[s->ElID()] = "";
      }
      for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
        std::map<int, std::string> loops;
        for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
          brHalf *h0 = l->LpHf(), *h = h0, *lo = h0;
          do {
            if (h->ElID() < lo->ElID()) lo = h;
            h = h->NextHf();
          } while (h != h0);
          std::ostringstream o;
          h = lo;
          do {
            o << h->ElID() << "/" << h->HfVx()->ElID() << "/" << (h->HfEd() ? h->HfEd()->ElID() : 0) << " ";
            h = h->NextHf();
          } while (h != lo);
          loops[l->ElID()] = o.str();
        }
        std::ostringstream o;
        o << "S" << s->ElID() << " o" << (f->OutLp() ? f->OutLp()->ElID() : 0);
        for (auto &kv : loops) o << " L" << kv.first << ":" << kv.second;
        faces[f->ElID()] = o.str();
      }
      for (brEdge *e = s->TopEd(); e; e = e->NextEd())
        edges[e->ElID()] = std::to_string(e->LfHf()->ElID()) + "," + std::to_string(e->RtHf()->ElID());
      for (brVertex *v = s->TopVx(); v; v = v->NextVx())
        verts[v->ElID()] = std::to_string(s->ElID()) + (v->VxPt() ? "p" + Xyz(v->VxPt()) : "");
    }
    std::ostringstream o;
    for (auto &kv : shells) o << "S" << kv.first << "{" << kv.second << "}";
    for (auto &kv : faces) o << "F" << kv.first << "{" << kv.second << "}";
    for (auto &kv : edges) o << "E" << kv.first << "=" << kv.second << " ";
    for (auto &kv : verts) o << "V" << kv.first << kv.second << " ";
    return o.str();
  }

  // The whole state of a model element by element, rings in their order from their anchors:
  // numbers, links, designations, geometry with its data, flags and coordinates, attribute
  // names, groups and layers, and the running maximum ids; equal strings mean equal models.
  static std::string State(brModel *of) {
    std::ostringstream o;
    auto attrs = [&](brElem const *e) {
      brArray<brPtr<brAtData>> a = e->AllAttr();
      std::vector<std::string> names;
      for (int i = 0; i < a.Size(); i++)
        names.push_back(std::string(a[i]->AtName()) + ":" + std::to_string(a[i]->AtSize()));
      std::sort(names.begin(), names.end());
      for (auto const &n : names) o << "@" << n;
    };
    auto sf = [&](brSurface const *x) {
      if (!x) return;
      o << " sf" << x->ElID() << (x->TstAuto() ? "a" : "") << (x->TstNorm() ? "n" : "");
      if (x->SfData()) o << "d" << x->SfData()->ElID();
      attrs(x);
    };
    auto cv = [&](brCurve const *x) {
      if (!x) return;
      o << " cv" << x->ElID() << (x->TstAuto() ? "a" : "") << (x->TstDir() ? "r" : "");
      if (x->CvData()) o << "d" << x->CvData()->ElID();
      attrs(x);
    };
    for (int t = 16; t < 48; t++) o << of->MaxID(static_cast<brElType>(t)) << ",";
    attrs(of);
    for (brShell *s = of->TopShl(); s; s = s->NextShl()) {
      o << "\nS" << s->ElID() << " g" << (s->ShlGrp() ? s->ShlGrp()->ElID() : 0) << " l"
        << s->ShlLyrNum() << " gm" << (s->ShlGm() ? s->ShlGm()->ElID() : 0);
      attrs(s);
      for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
        o << "\n F" << f->ElID() << " o" << (f->OutLp() ? f->OutLp()->ElID() : 0);
        sf(f->FcSf());
        attrs(f);
        for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
          o << " L" << l->ElID();
          attrs(l);
          o << ":";
          brHalf *h0 = l->LpHf(), *h = h0;
          do {
            o << " " << h->ElID() << "/" << h->HfVx()->ElID() << "/"
              << (h->HfEd() ? h->HfEd()->ElID() : 0);
            attrs(h);
            h = h->NextHf();
          } while (h != h0);
        }
      }
      for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
        o << "\n E" << e->ElID() << "=" << e->LfHf()->ElID() << "," << e->RtHf()->ElID();
        cv(e->EdCv());
        attrs(e);
      }
      for (brVertex *v = s->TopVx(); v; v = v->NextVx()) {
        o << "\n V" << v->ElID() << " h" << v->VxHf()->ElID();
        if (brPoint *p = v->VxPt()) {
          o << " pt" << p->ElID() << "d" << (p->PtData() ? p->PtData()->ElID() : 0) << Xyz(p);
          attrs(p);
        }
        attrs(v);
      }
    }
    for (brGroup *g = of->TopGrp(); g; g = g->NextGrp()) {
      o << "\nG" << g->ElID() << " t" << g->GrpType() << ":";
      brArray<brShell *> shl = g->AllShl();
      for (int i = 0; i < shl.Size(); i++) o << " " << shl[i]->ElID();
      attrs(g);
    }
    for (brLayer *l = of->TopLyr(); l; l = l->NextLyr()) {
      o << "\nY" << l->ElID();
      attrs(l);
    }
    return o.str();
  }

  // A unit cube through the Euler operators; v receives the eight vertices. Each operator is
  // followed by Done().
  brShell *Cube(std::vector<brVertex *> &v, double x0 = 0.0) {
    brPoint p[8] = {P(x0, 0, 0), P(x0 + 1, 0, 0), P(x0 + 1, 1, 0), P(x0, 1, 0),
                    P(x0, 0, 1), P(x0 + 1, 0, 1), P(x0 + 1, 1, 1), P(x0, 1, 1)};
    v.assign(8, nullptr);
    brHalf *h = eu->MVFSS(0, &p[0], nullptr);
    Done();
    v[0] = h->HfVx();
    eu->MEV(h, &p[1], nullptr);
    Done();
    v[1] = h->PrevHf()->HfVx();
    for (int i = 2; i < 4; i++) {
      brHalf *a = Hf(v[i - 1], v[i - 2]);
      eu->MEV(a, &p[i], nullptr);
      Done();
      v[i] = a->PrevHf()->HfVx();
    }
    eu->MEF(Hf(v[3], v[2]), Hf(v[0], v[1]), nullptr);
    Done();
    brLoop *top = LoopWith(v[0], v[1]);
    for (int i = 0; i < 4; i++) {
      brHalf *a = HfFromTo(top, v[i], v[(i + 1) % 4]);
      eu->MEV(a, &p[i + 4], nullptr);
      Done();
      v[i + 4] = a->PrevHf()->HfVx();
    }
    for (int i = 0; i < 4; i++) {
      brVertex *a = v[4 + i], *b = v[4 + (i + 1) % 4];
      brLoop *l = LoopWith(a, v[i]);
      eu->MEF(HfFromTo(l, a, v[i]), HfFromTo(l, b, nullptr), nullptr);
      Done();
    }
    return v[0]->VxShl();
  }

  // A cube with a square hole through it (genus 1): an inner ring cut into the top face, a prism
  // pushed down from it, and its far face turned into a hole of the bottom face. Returns the top
  // face.
  brFace *Torus(std::vector<brVertex *> &v) {
    Cube(v);
    brPoint in[4] = {P(0.25, 0.25, 1), P(0.75, 0.25, 1), P(0.75, 0.75, 1), P(0.25, 0.75, 1)};
    brLoop *top = LoopWith(v[4], v[5]);
    brFace *topF = top->LpFc();
    brHalf *a = HfFromTo(top, v[4], v[5]);
    eu->MEV(a, &in[0], nullptr);
    Done();
    std::vector<brVertex *> r{a->PrevHf()->HfVx()};
    for (int i = 1; i < 4; i++) {
      brHalf *b = Hf(r[i - 1], i == 1 ? v[4] : r[i - 2]);
      eu->MEV(b, &in[i], nullptr);
      Done();
      r.push_back(b->PrevHf()->HfVx());
    }
    eu->MEF(Hf(r[0], r[1]), Hf(r[3], r[2]), nullptr);
    Done();
    brHalf *bridge = Hf(v[4], r[0]);
    eu->KEMR(bridge, bridge->MateHf(), nullptr);
    Done();
    brLoop *inner = LoopWith(r[0], r[1]);
    brPoint low[4] = {P(0.25, 0.25, 0), P(0.75, 0.25, 0), P(0.75, 0.75, 0), P(0.25, 0.75, 0)};
    std::vector<brVertex *> d;
    for (int i = 0; i < 4; i++) {
      brHalf *h = HfFromTo(inner, r[i], r[(i + 1) % 4]);
      eu->MEV(h, &low[i], nullptr);
      Done();
      d.push_back(h->PrevHf()->HfVx());
    }
    for (int i = 0; i < 4; i++) {
      brLoop *l = LoopWith(d[i], r[i]);
      eu->MEF(HfFromTo(l, d[i], r[i]), HfFromTo(l, d[(i + 1) % 4], nullptr), nullptr);
      Done();
    }
    brLoop *far = LoopWith(d[0], d[1]);
    brFace *bottom = LoopWith(v[3], v[2])->LpFc();
    eu->KFMRH(bottom, far);
    Done();
    return topF;
  }

  // A 4 x 2 rectangle (both sides a face) with two triangular holes; v receives its corners.
  // Returns the face with the holes.
  brFace *HoledFace(std::vector<brVertex *> &v, int setType = 0, int seqType = -1) {
    std::vector<std::vector<brVector>> holes;
    for (int k = 0; k < 2; k++) {
      double x = 1 + 2 * k;
      holes.push_back({brVector(x - 0.5, 0.5, 0), brVector(x + 0.5, 0.5, 0), brVector(x, 1.5, 0)});
    }
    return FaceWithHoles({brVector(0, 0, 0), brVector(4, 0, 0), brVector(4, 2, 0), brVector(0, 2, 0)}, holes, v,
                         setType, seqType);
  }

  // A ring of points as a face (both sides a face) with holes, each a ring of points hung off
  // the ring's first vertex by an edge that is then removed; v receives the ring's vertices.
  // Returns the face with the holes.
  // The shell carries a surface set of setType, or a curve sequence of seqType when that is set.
  brFace *FaceWithHoles(std::vector<brVector> const &ring, std::vector<std::vector<brVector>> const &holes,
                        std::vector<brVertex *> &v, int setType = 0, int seqType = -1) {
    auto pt = [](brVector const &q) { return P(q.X(), q.Y(), q.Z()); };
    brPoint p = pt(ring[0]);
    brHalf *h = seqType == -1 ? eu->MVFSS(setType, &p, nullptr) : eu->MVFCS(seqType, &p);
    Done();
    v.assign(1, h->HfVx());
    p = pt(ring[1]);
    eu->MEV(h, &p, nullptr);
    Done();
    v.push_back(h->PrevHf()->HfVx());
    size_t n = ring.size();
    for (size_t i = 2; i < n; i++) {
      brHalf *a = Hf(v[i - 1], v[i - 2]);
      p = pt(ring[i]);
      eu->MEV(a, &p, nullptr);
      Done();
      v.push_back(a->PrevHf()->HfVx());
    }
    eu->MEF(Hf(v[n - 1], v[n - 2]), Hf(v[0], v[1]), nullptr);
    Done();
    brFace *outer = LoopWith(v[0], v[1])->LpFc();
    for (auto const &hole : holes) {
      brHalf *a = HfFromTo(outer->OutLp(), v[0], nullptr);
      p = pt(hole[0]);
      eu->MEV(a, &p, nullptr);
      Done();
      std::vector<brVertex *> r{a->PrevHf()->HfVx()};
      for (size_t i = 1; i < hole.size(); i++) {
        brHalf *b = Hf(r.back(), i == 1 ? v[0] : r[i - 2]);
        p = pt(hole[i]);
        eu->MEV(b, &p, nullptr);
        Done();
        r.push_back(b->PrevHf()->HfVx());
      }
      eu->MEF(Hf(r[0], r[1]), Hf(r.back(), r[r.size() - 2]), nullptr);
      Done();
      brHalf *bridge = Hf(v[0], r[0]);
      eu->KEMR(bridge, bridge->MateHf(), nullptr);
      Done();
    }
    return outer;
  }

  // Called after every operator of the builders (a test closes a step there).
  void Done() {
    if (afterOp) afterOp();
  }
  std::function<void()> afterOp;

  static std::string Xyz(brPoint const *p) {
    std::ostringstream o;
    // Rounded, so that a change and its inverse compare equal in spite of rounding errors.
    auto r = [](double d) {
      double x = std::round(d * 1e9) / 1e9;
      return x == 0.0 ? 0.0 : x;
    };
    o << "(" << r(p->PosPrm().X()) << "," << r(p->PosPrm().Y()) << "," << r(p->PosPrm().Z()) << ")";
    return o.str();
  }

  brWorld *w = nullptr;
  brBasic0 *bas = nullptr;
  brEuler0 *eu = nullptr;
  brModel *m = nullptr;
};

#endif
