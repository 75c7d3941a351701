// A small builder of closed shells for tests and benchmarks, standing in for the Euler
// operators: every face is a list of loops (the first the outer one), every loop a list of
// vertex indices in counter-clockwise order seen from outside; each edge is met once in each
// direction. Every element is registered; vertices get points, edges optionally line curves,
// faces optionally planes.
#ifndef MODEL_FIXTURE_H
#define MODEL_FIXTURE_H

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <vector>

#include "brGeomElem.h"
#include "brTopo.h"
#include "brWorld.h"

struct ModelFixtureOptions {
  bool curves = false;    // line curves on every edge
  bool surfaces = false;  // planes on every face (made from the face itself)
  bool autoCurves = false;
};

struct ModelFixture {
  typedef std::vector<std::vector<int>> Face;  // loops of vertex indices
  typedef ModelFixtureOptions Options;

  static brShell *Build(brModel *m, std::vector<brVector> const &pts, std::vector<Face> const &faces,
                        Options const &opt) {
    // Every half-edge in build order as (from, to); the edge of each is the one made by the
    // first earlier half-edge running the other way that no other has joined yet.
    std::vector<std::uint32_t> from, to;
    std::size_t corners = 0;
    for (Face const &fc : faces)
      for (std::vector<int> const &lp : fc) corners += lp.size();
    from.reserve(corners);
    to.reserve(corners);
    for (Face const &fc : faces)
      for (std::vector<int> const &lp : fc)
        for (std::size_t k = 0, n = lp.size(); k < n; k++) {
          from.push_back(static_cast<std::uint32_t>(lp[k]));
          to.push_back(static_cast<std::uint32_t>(lp[(k + 1) % n]));
        }
    std::vector<int> joins = Partners(pts.size(), from, to);
    long long halves = static_cast<long long>(from.size()), loops = 0;
    for (Face const &fc : faces) loops += static_cast<long long>(fc.size());
    // Room in the element hash for everything registered below, made once (the table then ends
    // about two thirds full): vertices with their points and point data, faces, loops,
    // half-edges, edges, and the optional geometry.
    long long adding = 3LL * static_cast<long long>(pts.size()) + static_cast<long long>(faces.size()) +
                       loops + halves + halves / 2 + (opt.curves ? halves : 0) +
                       (opt.surfaces ? 2LL * static_cast<long long>(faces.size()) : 0) + 1;
    adding = adding / 2 + adding / 50 + 1;
    if (adding < (1LL << 28)) m->ElHash()->Rehash(0, nullptr, nullptr, static_cast<int>(adding));
    brShell *s = new brShell(m);
    brTpBuild::Register(m, s);
    std::vector<brVertex *> vx(pts.size());
    for (std::size_t i = 0; i < pts.size(); i++) {
      brVertex *v = new brVertex(s);
      brTpBuild::Register(m, v);
      brGmBuild::AttachPoint(v, new brPoint(new brPtData(pts[i], 0), 0.0));
      vx[i] = v;
    }
    std::vector<brEdge *> edgeOf(from.size(), nullptr);
    std::size_t hk = 0;
    for (Face const &fc : faces) {
      brFace *f = new brFace(s);
      brTpBuild::Register(m, f);
      bool first = true;
      for (std::vector<int> const &lp : fc) {
        brLoop *l = new brLoop(f);
        brTpBuild::Register(m, l);
        if (first) brTpBuild::SetOutLp(f, l);
        first = false;
        brHalf *prev = nullptr;
        for (std::size_t k = 0, n = lp.size(); k < n; k++, hk++) {
          brHalf *h = brTpBuild::NewHalf(l, prev, vx[lp[k]]);
          brTpBuild::Register(m, h);
          prev = h;
          if (joins[hk] >= 0) {
            brEdge *e = edgeOf[static_cast<std::size_t>(joins[hk])];
            brTpBuild::SetEdge(e, e->LfHf(), h);
          } else {
            brEdge *e = new brEdge(s);
            brTpBuild::Register(m, e);
            brTpBuild::SetEdge(e, h, nullptr);
            edgeOf[hk] = e;
          }
        }
      }
    }
    if (opt.curves || opt.autoCurves)
      for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
        if (opt.autoCurves) {
          brGmBuild::AutoCurve(e);
          continue;
        }
        // An open border edge has one half-edge: its end is where the next one starts.
        brHalf *lf = e->LfHf(), *end = e->RtHf() ? e->RtHf() : lf->NextHf();
        brVector a = lf->HfVx()->VxPt()->PosPrm(), b = end->HfVx()->VxPt()->PosPrm();
        brCurve *c = new brCurve;
        c->SetLine(a, b, 0.0);
        brGmBuild::AttachCurve(e, c);
      }
    if (opt.surfaces)
      for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
        brSurface *sf = new brSurface(f->GenSurface(0, 1));
        brGmBuild::AttachSurface(f, sf);
      }
    return s;
  }

  // For each half-edge (from[k], to[k]) the earlier half-edge whose edge it joins, else -1: the
  // first open one running the other way; a half-edge that finds none stays open unless one
  // running its own way is open already. Half-edges are bucketed by their lower vertex.
  static std::vector<int> Partners(std::size_t nv, std::vector<std::uint32_t> const &from,
                                   std::vector<std::uint32_t> const &to) {
    std::size_t nh = from.size();
    std::vector<int> start(nv + 2, 0), bucket(nh), joins(nh, -1);
    for (std::size_t k = 0; k < nh; k++) start[std::min(from[k], to[k]) + 2]++;
    for (std::size_t i = 2; i < start.size(); i++) start[i] += start[i - 1];
    for (std::size_t k = 0; k < nh; k++) bucket[static_cast<std::size_t>(start[std::min(from[k], to[k]) + 1]++)] = static_cast<int>(k);
    std::vector<char> open(nh, 0);
    for (std::size_t v = 0; v < nv; v++) {
      int b = v == 0 ? 0 : start[v], e = start[v + 1];
      for (int i = b; i < e; i++) {
        int k = bucket[static_cast<std::size_t>(i)];
        bool joined = false, same = false;
        for (int j = b; j < i && !joined; j++) {
          int o = bucket[static_cast<std::size_t>(j)];
          if (!open[static_cast<std::size_t>(o)]) continue;
          if (from[o] == to[k] && to[o] == from[k]) {
            joins[k] = o;
            open[static_cast<std::size_t>(o)] = 0;
            joined = true;
          } else if (from[o] == from[k] && to[o] == to[k]) {
            same = true;
          }
        }
        if (!joined && !same) open[k] = 1;
      }
    }
    return joins;
  }

  static brShell *Tetrahedron(brModel *m, Options const &opt = Options()) {
    std::vector<brVector> p = {brVector(0, 0, 0), brVector(1, 0, 0), brVector(0, 1, 0), brVector(0, 0, 1)};
    std::vector<Face> f = {{{0, 2, 1}}, {{0, 1, 3}}, {{1, 2, 3}}, {{0, 3, 2}}};
    return Build(m, p, f, opt);
  }

  // An axis-aligned box from lo to hi.
  static brShell *Cube(brModel *m, brVector lo = brVector(0, 0, 0), brVector hi = brVector(1, 1, 1),
                       Options const &opt = Options()) {
    std::vector<brVector> p;
    for (int i = 0; i < 8; i++)
      p.push_back(brVector(i & 1 ? hi.X() : lo.X(), i & 2 ? hi.Y() : lo.Y(), i & 4 ? hi.Z() : lo.Z()));
    std::vector<Face> f = {{{0, 2, 3, 1}}, {{4, 5, 7, 6}}, {{0, 1, 5, 4}},
                           {{2, 6, 7, 3}}, {{0, 4, 6, 2}}, {{1, 3, 7, 5}}};
    return Build(m, p, f, opt);
  }

  // A flat square plate with a square hole: a top and a bottom face, each with an outer loop
  // and a hole, sharing their edges (genus one).
  static brShell *FaceWithHole(brModel *m, Options const &opt = Options()) {
    std::vector<brVector> p = {brVector(0, 0, 0), brVector(4, 0, 0), brVector(4, 4, 0), brVector(0, 4, 0),
                               brVector(1, 1, 0), brVector(3, 1, 0), brVector(3, 3, 0), brVector(1, 3, 0)};
    std::vector<Face> f = {{{0, 1, 2, 3}, {4, 7, 6, 5}}, {{0, 3, 2, 1}, {4, 5, 6, 7}}};
    return Build(m, p, f, opt);
  }

  // A closed torus of nu x nv quads, each cut into two triangles.
  static brShell *Torus(brModel *m, int nu, int nv, Options const &opt = Options()) {
    std::vector<brVector> p;
    p.reserve(static_cast<std::size_t>(nu) * nv);
    for (int i = 0; i < nu; i++)
      for (int j = 0; j < nv; j++) {
        double a = 6.283185307179586 * i / nu, b = 6.283185307179586 * j / nv;
        double r = 3.0 + std::cos(b);
        p.push_back(brVector(r * std::cos(a), r * std::sin(a), std::sin(b)));
      }
    std::vector<Face> f;
    f.reserve(static_cast<std::size_t>(nu) * nv * 2);
    auto id = [nu, nv](int i, int j) { return ((i + nu) % nu) * nv + (j + nv) % nv; };
    for (int i = 0; i < nu; i++)
      for (int j = 0; j < nv; j++) {
        f.push_back({{id(i, j), id(i + 1, j), id(i + 1, j + 1)}});
        f.push_back({{id(i, j), id(i + 1, j + 1), id(i, j + 1)}});
      }
    return Build(m, p, f, opt);
  }

  // A wire shell with a curve sequence, as the curve-sequence builders leave it: one vertex per
  // point, made in the order `made` gives (point indices; empty: in point order), and one edge
  // per pair of consecutive indices of each run (runs end at a negative index). All half-edges
  // lie in one loop of one face.
  static brShell *Wire(brModel *m, std::vector<brVector> const &pts, std::vector<int> const &runs,
                       std::vector<int> made = {}) {
    if (made.empty())
      for (int i = 0; i < static_cast<int>(pts.size()); i++) made.push_back(i);
    brShell *s = new brShell(m);
    brTpBuild::Register(m, s);
    brGmBuild::NewCvSeq(s, 0);
    std::vector<brVertex *> vx(pts.size());
    for (int i : made) {
      brVertex *v = new brVertex(s);
      brTpBuild::Register(m, v);
      brGmBuild::AttachPoint(v, new brPoint(new brPtData(pts[static_cast<std::size_t>(i)], 0), 0.0));
      vx[static_cast<std::size_t>(i)] = v;
    }
    brFace *f = new brFace(s);
    brTpBuild::Register(m, f);
    brLoop *l = new brLoop(f);
    brTpBuild::Register(m, l);
    brTpBuild::SetOutLp(f, l);
    brHalf *prev = nullptr;
    for (std::size_t k = 0; k + 1 < runs.size(); k++) {
      if (runs[k] < 0 || runs[k + 1] < 0) continue;
      brHalf *a = brTpBuild::NewHalf(l, prev, vx[static_cast<std::size_t>(runs[k])]);
      brHalf *b = brTpBuild::NewHalf(l, a, vx[static_cast<std::size_t>(runs[k + 1])]);
      brTpBuild::Register(m, a);
      brTpBuild::Register(m, b);
      brEdge *e = new brEdge(s);
      brTpBuild::Register(m, e);
      brTpBuild::SetEdge(e, a, b);
      prev = b;
    }
    return s;
  }
};

#endif
