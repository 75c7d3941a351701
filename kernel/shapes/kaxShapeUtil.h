#pragma once
// Edits of a whole shape: rounding, turning on its side, normals dropped, recomputed or smoothed,
// two triangles merged into a quad, picked faces removed, normals drawn for inspection, and the
// tables compacted. Every function does nothing for a null shape.
class kaxDraw;
class kaxShape;

void RoundoffPosition(kaxShape *shape);
void SideTurn(kaxShape *shape);
void RemoveAllNormal(kaxShape *shape);
void CulcVertexNormal(kaxShape *shape);
// One face (index below the face count) or every face (-1); any other index does nothing.
void ValidPolygonNormal(kaxShape *shape, unsigned face);
void InvalidPolygonNormal(kaxShape *shape, unsigned face);
void SmoothLine(kaxShape *shape, unsigned a, unsigned b);
void SmoothPoint(kaxShape *shape, unsigned v);
void MergeTriangle(kaxShape *shape, unsigned a, unsigned b);
// Deletes the listed faces of a shape (indices in any order, each once).
void RemoveShapeFaces(kaxShape *shape, unsigned const *faces, unsigned count);
void DisplayVertexNormal(kaxDraw &draw, kaxShape *shape);
void DisplayFaceNormal(kaxDraw &draw, kaxShape *shape);
void DeleteDisusedData(kaxShape *shape);
void DeleteDisusedVertex(kaxShape *shape);
void DeleteDisusedPosition(kaxShape *shape);
void DeleteDisusedNormal(kaxShape *shape);
void DeleteDisusedMaterial(kaxShape *shape);
void DeleteDisusedTexCoord(kaxShape *shape);

// Merging of exactly equal table entries, with every index renumbered.
void DataReduction(kaxShape *shape);
void PositionReduction(kaxShape *shape);
void NormalReduction(kaxShape *shape);
void MaterialReduction(kaxShape *shape);
void TexCoordReduction(kaxShape *shape);
void VertexReduction(kaxShape *shape);

// Ready-made shapes in the box from -1 to 1, each new and owned by the caller.
kaxShape *CreateCube();
kaxShape *CreateTexturedCube();
kaxShape *CreateSquare();
kaxShape *CreateTriangle();
kaxShape *CreateOrb(int n);
kaxShape *CreateCylinder(int n);
kaxShape *CreatePrism(int n);
kaxShape *CreateCorn(int n);
