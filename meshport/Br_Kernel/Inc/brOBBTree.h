// brOBBTree: the bounding volumes of the bounding-volume tree.
#ifndef BR_OBB_TREE_H
#define BR_OBB_TREE_H

#include "brArray.h"
#include "brMeasure.h"
#include "brMemory.h"
#include "brVector.h"

// Abstract volume of a tree node.
class brBndVol : public brMemory {
public:
  brBndVol() {}
  ~brBndVol() override {}
  // Mode 0: a lower bound of the squared distance between the two volumes.
  virtual double Dist2(brBndVol const &other, int mode) const;
  // 1 for the swept-sphere rectangle.
  virtual int Kind() const = 0;
  virtual float Size() const = 0;
};

// The points within radius of the rectangle corner + s edge[0] + t edge[1], s, t in [0, 1].
class brRSSVol : public brBndVol {
public:
  // Fits the volume to at least one point, starting from box (fitted to the same points)
  // when given.
  brRSSVol(brArray<brVector> const &pts, brBoxFit const *box);

  double Dist2(brBndVol const &other, int mode) const override;
  int Kind() const override { return 1; }
  float Size() const override { return size; }
  // corner, corner + edge0, corner + edge0 + edge1, corner + edge1.
  void Corners(brVector out[4]) const;

  brVector corner;
  brVector edge[2];
  double radius;
  float size;
};

#endif
