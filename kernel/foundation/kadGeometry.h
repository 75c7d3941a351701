// Geometry helpers shared by the kernel, the editor and the texture-coordinate generators:
// unprojecting a window pixel onto a plane, the virtual trackball, and two vector functions.
#pragma once

#include "kadMatrix44.h"
#include "kadQuaternion.h"
#include "kadVector3.h"

// The point (X, Y, z) of the plane Z = z whose image under m falls on window pixel (x, y);
// the window origin is at the top left with y growing downwards.
kadVector3 WindowToWorld(kadMatrix44 const &m, int x, int y, int width, int height, float z);

// The rotation that turns the ball point under (x1, y1) into the one under (x2, y2); r is the
// ball radius in the same units.
kadQuaternion trackball(float x1, float y1, float x2, float y2, float r);

kadVector3 CulcCoefficients(kadVector3 const &a, kadVector3 const &b); // a x b
// a - b (a.b) / |b|^4: for a unit b, the foot of a on the plane through the origin normal to b.
kadVector3 CulcCrossPoint(kadVector3 const &a, kadVector3 const &b);
