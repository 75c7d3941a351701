#pragma once
// Texture coordinates for the polygons of one material of a shape, from a texture mapping: plane
// projections along X, Y or Z, a cube projection choosing one face per polygon, and sphere and
// cylinder wraps. Each corner of those polygons gets a vertex of its own carrying its coordinate.
#include "TextureMapping.h"
#include "katArray.h"

class kaxPolygon;
class kaxShape;
class kadVector3;

// Every polygon of the shape whose material id equals materialIndex, in draw-object order.
void CollectMaterialPolygons(unsigned materialIndex, kaxShape const &shape, katArray<kaxPolygon *> &list);
// True when some corner of those polygons has a texture coordinate of its own (a valid index).
bool MaterialPolygonsHaveTexCoords(unsigned materialIndex, kaxShape const &shape);

// Raw coordinates (s, t) of a corner at p. The cube, sphere and cylinder wraps also look at all
// corners of the corner's polygon. Each returns true.
bool MapPlaneX(MappingParameters const &m, kadVector3 const &p, float &s, float &t);
bool MapPlaneY(MappingParameters const &m, kadVector3 const &p, float &s, float &t);
bool MapPlaneZ(MappingParameters const &m, kadVector3 const &p, float &s, float &t);
bool MapCube(MappingParameters const &m, kadVector3 const &p, kadVector3 const *corners, unsigned count, float &s,
             float &t);
bool MapSphere(MappingParameters const &m, kadVector3 const &p, kadVector3 const *corners, unsigned count, float &s,
               float &t);
bool MapCylinder(MappingParameters const &m, kadVector3 const &p, kadVector3 const *corners, unsigned count,
                 float &s, float &t);

// The quarter turn and the mirrorings, then values of 1 pulled just below 1.
void AdjustTexCoord(MappingParameters const &m, float s, float t, float &u, float &v);
// The smallest of n values; on a tie the later index.
unsigned IndexOfSmallest(float const *values, unsigned n);

// Gives the polygons of materialIndex in the shape coordinates for m.mappingType; type 0 or no
// shape does nothing. Unused vertices and texture coordinates are removed afterwards.
void GenerateTexCoords(MappingParameters const &m, unsigned materialIndex, kaxShape *shape);
