// The stitching of the trimmed-face mesher, open to the geometry module's own tests.
#ifndef BR_SF_MESH_H
#define BR_SF_MESH_H

#include <vector>

#include "brArray.h"

// The advance rule: row A advances when the next B parameter lies farther ahead of the current
// A parameter than the next A parameter of the current B parameter; ties advance B.
bool MeshZipStep(double curA, double nextA, double curB, double nextB);
// Triangles (each closed by -1) zipping point row A to point row B by their parameters pa and
// pb, counter-clockwise in the parameter plane; a row of one point gives a fan.
void MeshZipRows(std::vector<int> const &A, std::vector<double> const &pa, std::vector<int> const &B,
                 std::vector<double> const &pb, brArray<int> &idx);

#endif
