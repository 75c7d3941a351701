// Adaptive polyline division of curve data: spans refined breadth first, each by one
// evaluation at its middle, until they lie within the tolerance or the budget is spent.
#include <deque>
#include <vector>

#include "brGeomElem.h"
#include "brWorld.h"

namespace {

struct Node {
  double t;
  brVector p;
  int next;
};

struct Division {
  brCvData const &cv;
  double tol, step, chord;
  std::vector<Node> nodes;

  int Make(double t, brVector const &p) {
    nodes.push_back(Node{t, p, -1});
    return static_cast<int>(nodes.size()) - 1;
  }

  // The span test: true to split the span (A, B) at its middle point M.
  bool Split(brVector const &a, brVector const &b, brVector const &m) const {
    double dt = brCurEps ? brCurEps->DistTol() : 1e-6;
    brVector d = b - a;
    double l2 = d.Length2();
    if (step > 0.0 && l2 > step * step) return true;
    if (chord > 0.0 && l2 <= chord * chord) return false;
    brVector f = (a + b) / 2.0;
    if (l2 > dt * dt) {
      double o = ((m - a) * d) / l2;
      if (dt < o && o < 1.0 - dt) f = a + o * d;
    }
    double d2 = (m - f).Length2();
    return d2 - tol * tol > 2.0 * tol * dt;
  }

  // Refinement steps over a queue read two entries at a time; every step counts.
  void Refine(std::deque<int> &q, long budget) {
    for (long k = 0; k < budget && q.size() >= 2; k++) {
      int a = q[0], b = q[1];
      q.pop_front();
      q.pop_front();
      double t = nodes[a].t + (nodes[b].t - nodes[a].t) * 0.5;
      brVector m;
      cv.Eval(t, &m, nullptr, nullptr);
      if (!Split(nodes[a].p, nodes[b].p, m)) continue;
      int n = Make(t, m);
      nodes[n].next = b;
      nodes[a].next = n;
      q.push_back(a);
      q.push_back(n);
      q.push_back(n);
      q.push_back(b);
    }
  }
};

}  // namespace

void brCvData::PllnDiv(brArray<double> *params, brArray<brVector> *points, int mode, int count, double tol) const {
  double size = brCurWorld && brCurWorld->CvLibCell.InUse ? brCurWorld->CvLibCell.InUse->GetPllnSize() : 0.0;
  double step = size > 0.0 ? size : 100.0 * tol, chord = 10.0 * tol > 1.0 ? 1.0 : 10.0 * tol;
  if (mode != 4) step = chord = 0.0;
  Division d{*this, tol, step, chord, {}};
  brVector p0, p1;
  Eval(0.0, &p0, nullptr, nullptr);
  Eval(1.0, &p1, nullptr, nullptr);
  int start = d.Make(0.0, p0), end = d.Make(1.0, p1);
  std::deque<int> q1, q2;
  brArray<brKnot> knots = Knots();
  long E = knots.Size(), R = static_cast<long>(count) - 1;
  int m1 = -1, m2 = -1;
  long b1 = 0, b2 = 0;
  if (E > 0) {
    q1.push_back(start);
    int last = start;
    for (long k = 1; k + 1 < E; k++) {
      brVector p;
      Eval(knots[k].Val(), &p, nullptr, nullptr);
      if (mode == 4 && (p - d.nodes[last].p).Length2() <= chord * chord) continue;
      int n = d.Make(knots[k].Val(), p);
      d.nodes[last].next = n;
      last = n;
      q1.push_back(n);
      q1.push_back(n);
    }
    d.nodes[last].next = end;
    q1.push_back(end);
    b1 = R * (E - 1);
  } else if (count < 0) {
    d.nodes[start].next = end;
    q1 = {start, end};
    b1 = -static_cast<long>(count) - 1;
  } else if (count > 1) {
    brVector pm;
    Eval(0.5, &pm, nullptr, nullptr);
    m1 = d.Make(0.5, pm);
    m2 = d.Make(0.5, pm);
    d.nodes[start].next = m1;
    d.nodes[m2].next = end;
    q1 = {start, m1};
    q2 = {m2, end};
    b1 = b2 = R / 2;
  } else {
    d.nodes[start].next = end;
    q1 = {start, end};
  }
  d.Refine(q1, b1);
  d.Refine(q2, b2);
  if (m1 >= 0) d.nodes[m1].next = d.nodes[m2].next;  // the middle point once
  int n = 0;
  for (int i = start; i >= 0; i = d.nodes[i].next) ++n;
  if (params) params->Resize(n);
  if (points) points->Resize(n);
  int k = 0;
  for (int i = start; i >= 0; i = d.nodes[i].next, ++k) {
    if (params) (*params)[k] = d.nodes[i].t;
    if (points) (*points)[k] = d.nodes[i].p;
  }
}
