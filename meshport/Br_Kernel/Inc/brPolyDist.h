// Exact distances between points, segments and triangles used by the polygon and polyline
// sets; each returns the distance (not squared) and writes the closest points given.
#ifndef BR_POLY_DIST_H
#define BR_POLY_DIST_H

#include "brVector.h"

class brPolygon;

double SegPntDist(brVector const &a, brVector const &b, brVector const &q, brVector *foot);
double SegSegDist(brVector const &a0, brVector const &a1, brVector const &b0, brVector const &b1,
                  brVector *pa, brVector *pb);
double TriPntDist(brVector const &p0, brVector const &p1, brVector const &p2, brVector const &q,
                  brVector *foot);
double TriSegDist(brVector const &p0, brVector const &p1, brVector const &p2, brVector const &s0,
                  brVector const &s1, brVector *pt, brVector *ps);
double TriTriDist(brVector const *t1, brVector const *t2, brVector *p1, brVector *p2);

// Distance between the triangles of two polygon sets through two proximity trees, installed
// by the proximity module; without it the polygon distance compares every pair itself.
typedef double (*brPolygonTreeDistFn)(brPolygon const &a, brPolygon const &b, brVector *pa,
                                      brVector *pb);
extern brPolygonTreeDistFn brPolygonTreeDist;

#endif
