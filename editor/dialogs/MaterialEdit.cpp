/*
 * Converts materials to and from the numbers a dialog edits, and keeps a shape's material indices
 * valid while materials are added, assigned, removed or rewritten. LoadMaterialValues and
 * StoreMaterialValues are the two directions; the colour functions between them change one
 * six-float array so that its RGB and HSV halves stay in step. Draw objects and vertices refer to
 * materials by index into their shape's table, so a deletion renumbers the references behind the
 * gap. ApplyMaterialEdit chooses the target materials, assigns them to the picked parts and lets a
 * callback fill in the values.
 */
#include "MaterialEdit.h"

#include <cmath>
#include <set>

#include "ColorSpace.h"
#include "kaxMaterial.h"
#include "kaxShape.h"
#include "kaxSimpleBox.h"

namespace {

constexpr float kByte = 1.0f / 255.0f;
constexpr double kPercentOfByte = 0.3921568627450981; // 100 / 255

int Rounded(double a, double b)
{
    // The cast drops what RoundScaled leaves below the units: 0.5 * 255 = 127.5 comes back as 128.
    return static_cast<int>(RoundScaled(a, b));
}

void LoadColour(kadColor const &c, float (&out)[6])
{
    out[0] = static_cast<float>(Rounded(c.GetR(), 255));
    out[1] = static_cast<float>(Rounded(c.GetG(), 255));
    out[2] = static_cast<float>(Rounded(c.GetB(), 255));
    // HSV is derived from the rounded bytes, not from the stored floats, so both halves describe
    // the same colour. The source's fourth component is not read.
    RGBtoHSV(out[0], out[1], out[2], &out[3], &out[4], &out[5]);
}

kadColor StoredColour(float const (&c)[6])
{
    return kadColor(c[0] * kByte, c[1] * kByte, c[2] * kByte, c[5] * kByte);
}

kaxShape *ShapeOf(kaxPickElement const &e)
{
    return e.RefBox() ? e.RefBox()->RefShape() : nullptr;
}

} // namespace

long double RoundScaled(double a, double b)
{
    // Scaling by ten makes the first decimal the last whole digit, which the remainder below
    // isolates. For 127.5, x is 1275 and the digit is 5, so 5 is added and 1280 * 0.1 gives 128.
    long double const x = static_cast<long double>(a) * b * 10;
    // Converting NaN, infinity or a value beyond the range of long long to an integer is
    // undefined, so such products skip the rounding.
    if (!std::isfinite(static_cast<double>(x)) || std::fabs(static_cast<double>(x)) > 9e18)
        return x * 0.1L;
    long long const c = static_cast<long long>(x) % 10;
    // Digits 1 to 4 are taken off: 127.3 gives 1273, then 1270, then 127.
    if (c > 0 && c < 5)
        return (x - c) * 0.1L;
    if (c != 0)
        return (x + (10 - c)) * 0.1L;
    return x * 0.1L;
}

void LoadMaterialValues(kaxMaterial const &material, MaterialValues &v)
{
    kadColor const &c = material.GetColor();
    v.red = Rounded(c.GetR(), 255);
    v.green = Rounded(c.GetG(), 255);
    v.blue = Rounded(c.GetB(), 255);
    v.opacity = Rounded(c.GetA(), 100);
    // 0.0078125 is 1 / 128, so a shininess of 64 shows as 50, and StoreMaterialValues turns 50
    // back into 50 * 1.28 = 64.
    v.shininess = Rounded(material.GetShininess() * 0.0078125, 100);
    LoadColour(material.GetSpecular(), v.specular);
    LoadColour(material.GetEmission(), v.emission);
}

void StoreMaterialValues(MaterialValues const &v, kaxMaterial &material)
{
    material.SetColor(kadColor(v.red * kByte, v.green * kByte, v.blue * kByte, v.opacity * 0.01f));
    material.SetShininess(v.shininess * 1.28f);
    material.SetSpecular(StoredColour(v.specular));
    material.SetEmission(StoredColour(v.emission));
}

double ValuePercent(float const (&colour)[6])
{
    // The added 1 makes up for the truncation in the setters: 50 percent is stored as 127, and 128
    // * 100 / 255 = 50.2 still truncates to 50, where 127 would give 49.8. A full 255 gives
    // 100.39, so the result can pass 100 slightly.
    return (colour[5] + 1) * kPercentOfByte;
}

void SetValueFromSlider(float (&colour)[6], int percent)
{
    colour[5] = static_cast<float>(percent * 255 / 100);
    // Hue and saturation are inputs here and keep their values, so a colour taken down to black
    // returns when the value goes up again. Deriving them from the black RGB would lose it.
    HSVtoRGB(colour[3], colour[4], colour[5], &colour[0], &colour[1], &colour[2]);
}

void SetValueFromEdit(float (&colour)[6], unsigned percent)
{
    colour[5] = static_cast<float>(percent * 255u / 100u);
    HSVtoRGB(colour[3], colour[4], colour[5], &colour[0], &colour[1], &colour[2]);
}

void SetColourBytes(float (&colour)[6], int red, int green, int blue)
{
    colour[0] = static_cast<float>(red);
    colour[1] = static_cast<float>(green);
    colour[2] = static_cast<float>(blue);
    // Here RGB leads and all three HSV entries are replaced, the opposite direction to the two
    // value setters.
    RGBtoHSV(colour[0], colour[1], colour[2], &colour[3], &colour[4], &colour[5]);
}

int MaterialIndexFor(kaxShape const &shape, kaxPickElement const &element, int index)
{
    // Only -1 consults the element; another negative index falls through to the range check and is
    // refused.
    if (index == -1) {
        unsigned id = kaxShape::kNone;
        switch (element.GetPickMode()) {
        case KAX_PICK_BOX: id = shape.GetDefaultMaterial(); break;
        case KAX_PICK_FACE: {
            unsigned const k = element.GetDrawObjectID();
            kaxDrawObject const *object = k < shape.DrawObjects().GetLength() ? shape.DrawObjects()[k] : nullptr;
            // A stale draw object number or an empty slot means there is nothing to show, rather
            // than the main material.
            if (!object)
                return -1;
            id = object->GetMaterialID();
            break;
        }
        case KAX_PICK_LINE:
        case KAX_PICK_POINT: {
            unsigned const v = element.GetVertexID();
            if (v >= shape.Vertices().GetLength())
                return -1;
            id = shape.Vertices()[v].GetMaterialID();
            // A vertex without a material of its own falls back to the main one. The face case has
            // no such fallback and uses the draw object's id as it is.
            if (id == kaxVertex::kNone)
                id = shape.GetDefaultMaterial();
            break;
        }
        default: return -1;
        }
        index = static_cast<int>(id);
        if (index == -1)
            return -1;
    }
    unsigned const count = shape.Materials().GetLength();
    if (count == 0 || index < 0)
        return -1;
    // With 3 materials, index 7 becomes 2. The subtraction cannot wrap because an empty table has
    // already returned.
    return static_cast<unsigned>(index) >= count ? static_cast<int>(count - 1) : index;
}

bool MaterialInUse(kaxShape const &shape, unsigned index)
{
    // Only explicit references count. A vertex that falls back to the main material does not mark
    // it as used, which is why the deletion checks test the main material separately.
    for (unsigned k = 0; k < shape.DrawObjects().GetLength(); ++k)
        if (kaxDrawObject const *object = shape.DrawObjects()[k]; object && object->GetMaterialID() == index)
            return true;
    for (unsigned k = 0; k < shape.Vertices().GetLength(); ++k)
        if (shape.Vertices()[k].GetMaterialID() == index)
            return true;
    return false;
}

bool MaterialDeletable(kaxShape const &shape, unsigned index)
{
    return index != shape.GetDefaultMaterial() && !MaterialInUse(shape, index);
}

int DeleteShapeMaterial(kaxShape *shape, int index, bool markedMain)
{
    if (index < 0 || !shape)
        return kDeleteUnexpected;
    // Refusals are collected before anything is modified, so a caller can report several at once:
    // a main material that is also in use gives 1 | 2 = 3.
    int flags = 0;
    auto const n = static_cast<unsigned>(index);
    // The shape's own main material is kept even when its row has lost the check.
    if (markedMain || shape->GetDefaultMaterial() == n)
        flags |= kDeleteMain;
    if (n >= shape->Materials().GetLength())
        return flags | kDeleteUnexpected;
    if (MaterialInUse(*shape, n))
        flags |= kDeleteInUse;
    if (flags)
        return flags;
    // From here on the indices behind n are off by one until the loops below finish. No reference
    // equals n, since the checks above ruled that out, so comparing with > is enough. Removing 2
    // turns 3 into 2 and 4 into 3.
    shape->Materials().RemoveAt(n);
    unsigned const main = shape->GetDefaultMaterial();
    if (main != kaxShape::kNone && main > n)
        shape->SetDefaultMaterial(main - 1);
    for (unsigned k = 0; k < shape->DrawObjects().GetLength(); ++k) {
        kaxDrawObject *object = shape->DrawObjects()[k];
        // kNone stands for no material and must stay untouched; lowering it would turn it into an
        // ordinary index.
        if (object && object->GetMaterialID() != kaxShape::kNone && object->GetMaterialID() > n)
            object->SetMaterialID(object->GetMaterialID() - 1);
    }
    for (unsigned k = 0; k < shape->Vertices().GetLength(); ++k) {
        kaxVertex &v = shape->Vertices()[k];
        if (v.GetMaterialID() != kaxVertex::kNone && v.GetMaterialID() > n)
            v.SetMaterialID(v.GetMaterialID() - 1);
    }
    return 0;
}

unsigned AppendNewMaterial(kaxShape &shape)
{
    shape.Materials().Append(kaxMaterial(kadColor(0, 0, 0, 1), kadColor(0, 0, 0, 1), kadColor(0, 0, 0, 1), 0.0f));
    // The new entry goes last, so existing indices keep their meaning.
    return shape.Materials().GetLength() - 1;
}

bool AssignElementMaterial(kaxShape &shape, kaxPickElement const &element, int pickMode, unsigned index)
{
    if (index >= shape.Materials().GetLength())
        return false;
    unsigned const vertices = shape.Vertices().GetLength();
    // The caller's mode decides, not the element's own GetPickMode, so the element must carry the
    // ids that mode reads.
    switch (pickMode) {
    case KAX_PICK_BOX: return true;
    case KAX_PICK_FACE: {
        unsigned const k = element.GetDrawObjectID();
        kaxDrawObject *object = k < shape.DrawObjects().GetLength() ? shape.DrawObjects()[k] : nullptr;
        if (!object)
            return false;
        object->SetMaterialID(index);
        return true;
    }
    case KAX_PICK_LINE:
        // Both ends are checked before either is written, so a bad second vertex cannot leave the
        // edge half assigned.
        if (element.GetVertexID() >= vertices || element.GetVertexID2() >= vertices)
            return false;
        shape.Vertices()[element.GetVertexID()].SetMaterialID(index);
        shape.Vertices()[element.GetVertexID2()].SetMaterialID(index);
        return true;
    case KAX_PICK_POINT:
        if (element.GetVertexID() >= vertices)
            return false;
        shape.Vertices()[element.GetVertexID()].SetMaterialID(index);
        return true;
    default: return false;
    }
}

std::vector<int> ApplyMaterialEdit(MaterialApply const &apply, std::function<void(kaxMaterial &)> const &store)
{
    std::vector<int> refreshed;
    bool const picksParts =
        apply.pickMode == KAX_PICK_FACE || apply.pickMode == KAX_PICK_LINE || apply.pickMode == KAX_PICK_POINT;
    bool const picks = picksParts || apply.pickMode == KAX_PICK_BOX;
    // Material `row` of the element's shape takes the values, the element using it.
    auto write = [&](kaxShape &shape, kaxPickElement const &element, int row) {
        if (row < 0 || static_cast<unsigned>(row) >= shape.Materials().GetLength())
            return;
        // The assignment comes first and acts as a gate: a stale element leaves the material's
        // values alone as well.
        if (AssignElementMaterial(shape, element, apply.pickMode, static_cast<unsigned>(row)))
            store(shape.Materials()[static_cast<unsigned>(row)]);
    };
    switch (apply.editMode) {
    case 0: {
        if (apply.elements.empty() || apply.rows.empty())
            break;
        kaxShape *shape = ShapeOf(apply.elements.front());
        // With several rows, each material takes the values and the element is reassigned each
        // time, so it ends on the last row. Rows 1 and 3 are both written, and a picked face then
        // uses 3.
        for (int row : apply.rows) {
            if (shape && picks)
                write(*shape, apply.elements.front(), row);
            // The row is reported even when nothing was written to it.
            refreshed.push_back(row);
        }
        break;
    }
    case 1:
        if (apply.rows.empty() || !picks)
            break;
        for (kaxPickElement const &element : apply.elements)
            if (kaxShape *shape = ShapeOf(element))
                for (int row : apply.rows) {
                    // Two picked faces of one box run store twice on the same row, so store must
                    // give the same result when repeated.
                    write(*shape, element, row);
                    refreshed.push_back(row);
                }
        break;
    case 2:
        if (apply.pickMode == KAX_PICK_BOX) {
            for (kaxPickElement const &element : apply.elements)
                if (kaxShape *shape = ShapeOf(element); shape && shape->GetDefaultMaterial() < shape->Materials().GetLength())
                    store(shape->Materials()[shape->GetDefaultMaterial()]);
        } else if (picksParts) {
            // The values are stored once into a template, and each box then receives a copy of
            // that finished material.
            kaxMaterial made(kadColor(0, 0, 0, 1), kadColor(0, 0, 0, 1), kadColor(0, 0, 0, 1), 0.0f);
            store(made);
            // One new material for each box, however many of its parts are picked.
            std::set<kaxSimpleBox *> boxes;
            for (kaxPickElement const &element : apply.elements)
                if (ShapeOf(element))
                    boxes.insert(element.RefBox());
            for (kaxSimpleBox *box : boxes)
                box->RefShape()->Materials().Append(made);
            // Appending is complete before this second pass, so the last index of each shape is
            // its new material for all its picked parts.
            for (kaxPickElement const &element : apply.elements)
                if (kaxShape *shape = ShapeOf(element))
                    AssignElementMaterial(*shape, element, apply.pickMode, shape->Materials().GetLength() - 1);
        }
        break;
    default: break;
    }
    // Each row once, ascending.
    std::set<int> unique(refreshed.begin(), refreshed.end());
    return {unique.begin(), unique.end()};
}
