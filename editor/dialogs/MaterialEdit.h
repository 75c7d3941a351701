#pragma once
// What the material dialog does to shapes and materials, apart from its windows: the values it
// shows for a material and writes back, the material it shows for a picked element, adding and
// deleting materials, and writing the dialog's values into the materials of the edited boxes.
#include <functional>
#include <vector>

#include "kaxPickElement.h"

class kaxMaterial;
class kaxShape;

// a * b rounded to a whole number on its first decimal, halves upwards (for non-negative a * b).
// Callers truncate the result.
long double RoundScaled(double a, double b);

// The material's values as the dialog shows them.
struct MaterialValues {
    int red = 0, green = 0, blue = 0; // 0..255
    int opacity = 100;                // percent, 100 opaque
    int shininess = 0;                // percent of the largest shininess, 128
    // Red, green, blue (0..255), hue (degrees), saturation (0..1), value (0..255).
    float emission[6] = {0, 0, 0, 0, 0, 0};
    float specular[6] = {0, 0, 0, 0, 0, 0};
};

void LoadMaterialValues(kaxMaterial const &material, MaterialValues &values);
// Colour, opacity, shininess, specular and emission; the fourth component of specular and
// emission is their value (V / 255).
void StoreMaterialValues(MaterialValues const &values, kaxMaterial &material);

// A specular or emission colour's value as the slider and edit show it: (V + 1) * 100 / 255.
double ValuePercent(float const (&colour)[6]);
// The slider moved to `percent`: V = percent * 255 / 100 (truncated), red, green and blue anew.
void SetValueFromSlider(float (&colour)[6], int percent);
// The edit committed `percent`, with the edit's unsigned division.
void SetValueFromEdit(float (&colour)[6], unsigned percent);
// A colour picked as bytes: red, green, blue and their hue, saturation and value.
void SetColourBytes(float (&colour)[6], int red, int green, int blue);

// The index of the material the dialog shows for an element of the shape: index -1 asks the
// element (box: the main material; face: its draw object's; edge and vertex: their first vertex's,
// or the main material when the vertex has none). An index beyond the materials becomes the last;
// -1 when there is none to show.
int MaterialIndexFor(kaxShape const &shape, kaxPickElement const &element, int index = -1);

// Whether a draw object or a vertex of the shape uses material `index`.
bool MaterialInUse(kaxShape const &shape, unsigned index);
// Neither the main material nor in use.
bool MaterialDeletable(kaxShape const &shape, unsigned index);

// Reasons a material is not deleted (combined as flags).
enum MaterialDeleteRefusal { kDeleteMain = 1, kDeleteInUse = 2, kDeleteUnexpected = 4 };
// Removes material `index` (`markedMain`: its list row carries the main material's check) and
// moves every later index one down (main material, draw objects, vertices); 0 when removed, else
// the refusals met, with nothing changed. A null shape refuses as unexpected.
int DeleteShapeMaterial(kaxShape *shape, int index, bool markedMain);
// Appends the material a new row stands for (black, opaque, no texture); its index.
unsigned AppendNewMaterial(kaxShape &shape);

// Makes the element use material `index`, by the kernel's pick mode: a face its draw object, an
// edge both its vertices, a vertex its vertex; a box needs nothing. False, with nothing changed,
// when an index is outside its table, the draw object is missing or the mode picks nothing.
bool AssignElementMaterial(kaxShape &shape, kaxPickElement const &element, int pickMode, unsigned index);

// Writing the dialog into the edited materials.
struct MaterialApply {
    int editMode = 0;  // 0 the focus box, 1 one selected box, 2 several boxes
    int pickMode = 0;  // the kernel's pick mode
    // Mode 0: the focus element; else the selection in its order.
    std::vector<kaxPickElement> elements;
    // The selected list rows, ascending.
    std::vector<int> rows;
};
// Runs `store` on every material the dialog's values go into and answers the list rows to
// refresh. With several boxes, boxes take it in their main material, picked faces, edges and
// vertices in one new material appended to each of their boxes once.
std::vector<int> ApplyMaterialEdit(MaterialApply const &apply, std::function<void(kaxMaterial &)> const &store);
