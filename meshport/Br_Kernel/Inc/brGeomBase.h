// Small scalar types shared by the geometric value classes.
#ifndef BR_GEOM_BASE_H
#define BR_GEOM_BASE_H

#include "brBase.h"

// Space type of points, curves and boxes: 0 three-dimensional, 1 parameter plane, 2 one-dimensional.
typedef int brSpType;
// Projection type of a matrix used for texture coordinates: 2 spherical, 3 cylindrical, else planar.
typedef int brPrjType;

#endif
