#pragma once
// The plain value types in the scene text: each is a run of floats, read with the serializer's
// float reader and written with its decimal float writer ("%.8g" and one blank). Every function
// answers whether all the numbers it needs were read or written; what was read before a failure
// stays stored.
#include "kadColor.h"
#include "kadPoint.h"
#include "kadPosition.h"
#include "kadTuple4.h"
#include "kadVector3.h"

class kaxSerializer;

bool ReadTuple4(kaxSerializer &s, kadTuple4 &t);      // all four elements
bool ReadColor(kaxSerializer &s, kadColor &c);        // R, G, B and optionally A (A = 1 after three)
bool ReadPosition(kaxSerializer &s, kadPosition &p);  // X, Y, Z and optionally W (W = 1 after three)
bool ReadVector3(kaxSerializer &s, kadVector3 &v);
bool ReadPoint(kaxSerializer &s, kadPoint &p);
bool WriteTuple4(kaxSerializer &s, kadTuple4 const &t);
bool WriteColor(kaxSerializer &s, kadColor const &c);       // A only when it is not exactly 1
bool WritePosition(kaxSerializer &s, kadPosition const &p); // W only when it is not exactly 1
bool WriteVector3(kaxSerializer &s, kadVector3 const &v);
bool WritePoint(kaxSerializer &s, kadPoint const &p);
