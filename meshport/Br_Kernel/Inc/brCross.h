// brCross: the crossing library behind the world's crossing-library cell: points on points,
// curves, surfaces and face boundaries, crossings and distances.
#ifndef BR_CROSS_H
#define BR_CROSS_H

class brCross {
public:
  virtual ~brCross() {}
};

#endif
