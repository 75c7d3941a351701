#pragma once
// The mapping guide in the 3-D view: while the material dialog shows a textured material, the
// outline of the projection shape (plane, box, sphere or cylinder) in yellow and, in red, the part
// of it the texture covers, drawn after the scene in the coordinates of the focus box.
#include "TextureMapping.h"

class kadPosition;
class kaxDraw;

// What the guide draws with: coloured lines of a width. The view draws through its drawing
// context; a test records the lines.
class GuideCanvas {
public:
    virtual ~GuideCanvas() = default;
    virtual void SetColor(float r, float g, float b, float a) = 0;
    virtual void SetLineWidth(float width) = 0;
    virtual void Line(kadPosition const &a, kadPosition const &b) = 0;
    virtual void LineLoop(kadPosition const *points, unsigned count) = 0;
};

// The post-draw function of the kernel's window: the guide of the dialog's parameters around its
// focus box. Nothing without a texture, a focus box or a scene.
void DrawMappingGuide(kaxDraw &draw);

// The guide of one mapping type in the shape's own coordinates (types 1 to 6; others draw
// nothing); ends with white at line width 1.
void DrawGuide(GuideCanvas &canvas, MappingParameters const &m);
void DrawGuidePlaneX(GuideCanvas &canvas, MappingParameters const &m);
void DrawGuidePlaneY(GuideCanvas &canvas, MappingParameters const &m);
void DrawGuidePlaneZ(GuideCanvas &canvas, MappingParameters const &m);
void DrawGuideCube(GuideCanvas &canvas, MappingParameters const &m);
void DrawGuideSphere(GuideCanvas &canvas, MappingParameters const &m);
void DrawGuideCylinder(GuideCanvas &canvas, MappingParameters const &m);
// The count - 1 segments between consecutive points; nothing below two points.
void DrawPolyline(GuideCanvas &canvas, kadPosition const *points, int count);
