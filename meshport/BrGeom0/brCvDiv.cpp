// Adaptive polyline division of curve data: spans refined breadth first, each by one
// evaluation at its middle, until they lie within the tolerance or the budget is spent.
#include <climits>

#include "brAdptTess.h"
#include "brGeomElem.h"
#include "brWorld.h"

namespace {

// The lists of one division (two while the curve is divided in halves), freed on every path.
struct NodeLists {
  brAdptNode *head[2] = {nullptr, nullptr};
  ~NodeLists() {
    for (brAdptNode *n : head)
      while (n) {
        brAdptNode *next = n->Next;
        delete n;
        n = next;
      }
  }
};

int ClampSteps(long long n) { return n > INT_MAX ? INT_MAX : (n < INT_MIN ? INT_MIN : static_cast<int>(n)); }

}  // namespace

int brCvData::RefineSpans(brAdptQueue *queue, int steps, double tol, double step, double chord) const {
  int done = 0;
  for (; done < steps; done++) {
    brAdptNode *a, *b;
    queue->Front(&a, &b);
    if (!a) break;
    double t = a->Prm + (b->Prm - a->Prm) * 0.5;
    brVector m;
    Eval(t, &m, nullptr, nullptr);
    queue->TestCvSeg(m, t, a, b, tol, step, chord);
  }
  return done;
}

void brCvData::PllnDiv(brArray<double> *params, brArray<brVector> *points, int mode, int count, double tol) const {
  double size = brCurWorld && brCurWorld->CvLibCell.InUse ? brCurWorld->CvLibCell.InUse->GetPllnSize() : 0.0;
  double step = size > 0.0 ? size : 100.0 * tol, chord = 10.0 * tol > 1.0 ? 1.0 : 10.0 * tol;
  if (mode != 4) step = chord = 0.0;
  NodeLists lists;
  brVector p0, p1;
  Eval(0.0, &p0, nullptr, nullptr);
  Eval(1.0, &p1, nullptr, nullptr);
  brAdptNode *start = lists.head[0] = new brAdptNode(0.0, p0);
  brAdptNode *end = new brAdptNode(1.0, p1);
  start->Insert(end);  // on the list at once, so it is freed with it
  brAdptQueue q1, q2;
  brArray<brKnot> knots = Knots();
  long long E = knots.Size(), R = static_cast<long long>(count) - 1;
  brAdptNode *m1 = nullptr, *m2 = nullptr;
  int b1 = 0, b2 = 0;
  if (E > 0) {
    q1.Push(start);
    brAdptNode *last = start;
    for (int k = 1; k + 1 < E; k++) {
      brVector p;
      Eval(knots[k].Val(), &p, nullptr, nullptr);
      if (mode == 4 && (p - last->Pnt).Length2() <= chord * chord) continue;
      brAdptNode *n = new brAdptNode(knots[k].Val(), p);
      last->Insert(n);
      last = n;
      q1.Push(n);
      q1.Push(n);
    }
    q1.Push(end);
    b1 = ClampSteps(R * (E - 1));
  } else if (count < 0) {
    q1.PushPair(start, end);
    b1 = ClampSteps(-static_cast<long long>(count) - 1);
  } else if (count > 1) {
    // Halves first, so a closed curve is never tested as one zero-length chord.
    brVector pm;
    Eval(0.5, &pm, nullptr, nullptr);
    end->Remove();
    lists.head[1] = end;
    m1 = new brAdptNode(0.5, pm);
    start->Insert(m1);
    m2 = new brAdptNode(0.5, pm);
    lists.head[1] = m2;
    m2->Insert(end);
    q1.PushPair(start, m1);
    q2.PushPair(m2, end);
    b1 = b2 = ClampSteps(R / 2);
  } else {
    q1.PushPair(start, end);
    b1 = ClampSteps(R);
  }
  RefineSpans(&q1, b1, tol, step, chord);
  RefineSpans(&q2, b2, tol, step, chord);
  if (m1) {
    lists.head[1] = nullptr;
    start->Join(m2);  // the middle point once
  }
  long long n = 0;
  for (brAdptNode *i = start; i; i = i->Next) ++n;
  if (n > INT_MAX) throw brErrNoMemory("brAdptTess", 453);
  if (params) params->Resize(static_cast<int>(n));
  if (points) points->Resize(static_cast<int>(n));
  int k = 0;
  for (brAdptNode *i = start; i; i = i->Next, ++k) {
    if (params) (*params)[k] = i->Prm;
    if (points) (*points)[k] = i->Pnt;
  }
}
