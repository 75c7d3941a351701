// What a view draws and picks of its shape, with its placement and scale applied.
#include "kaxDraw.h"
#include "kaxPickManager.h"
#include "kaxShape.h"
#include "kaxSimpleView.h"

namespace {
// Texture coordinates only when the context uses them and the shape has some; put back on exit.
struct TexCoordUse {
    kaxDraw &draw;
    bool previous;
    // The setter hands back the state it replaces, and the destructor restores that, so nested
    // uses unwind in reverse order, early returns included.
    TexCoordUse(kaxDraw &d, kaxShape const &shape)
        : draw(d), previous(d.SetEnableTexCoord(d.GetEnableTexCoord() && shape.TexCoords().GetLength() > 0))
    {
    }
    ~TexCoordUse() { draw.SetEnableTexCoord(previous); }
};

// Culling on for a shape that culls faces while the context's face mode culls; put back on exit.
struct ShapeCulling {
    kaxDraw &draw;
    bool previous;
    // The face mode is read while the old culling state still holds, because arguments are
    // evaluated before the setter runs; read afterwards, the answer could differ.
    ShapeCulling(kaxDraw &d, kaxShape const &shape)
        : draw(d), previous(d.SetEnableCullFace(shape.GetCullFace() && d.GetFaceMode() != KAX_FACE_NONE))
    {
    }
    ~ShapeCulling() { draw.SetEnableCullFace(previous); }
};
} // namespace

// Pairs with EndDraw. Neither Draw nor DrawContents touches the matrix, so the caller has to
// bracket them with these two.
bool kaxSimpleView::StartDraw(kaxDraw &draw) const
{
    // With all three factors at exactly 1 the scale rotation has no effect, so null is passed
    // instead of the scale matrix.
    bool const scaled = m_scaleX != 1.0f || m_scaleY != 1.0f || m_scaleZ != 1.0f;
    draw.SetBoxMatrix(m_matrix, scaled ? &m_scaleMatrix : nullptr);
    return true;
}

void kaxSimpleView::EndDraw(kaxDraw &draw) const
{
    draw.RemoveMatrix();
}

void kaxSimpleView::Draw(kaxDraw &draw, KAX_DRAWMODE mode)
{
    DrawContents(draw, mode);
}

void kaxSimpleView::DrawContents(kaxDraw &draw, KAX_DRAWMODE mode)
{
    if (!m_shape)
        return;
    kaxShape &shape = *m_shape;
    TexCoordUse texCoords(draw, shape);
    // A hidden view still counts as shown when the context's visible mode is off. Only the opaque
    // and transparent modes ask this.
    bool const shown = m_visible || !draw.GetVisibleMode();
    bool const wire = draw.GetWireFrameMode() || m_wireFrame;
    switch (mode) {
    case KAX_DRAW_OPAQUE: {
        if (!shown)
            return;
        ShapeCulling culling(draw, shape);
        // Wire frames belong to the opaque pass; the transparent pass returns early for them, so
        // the lines are not drawn twice.
        if (wire) {
            bool const lit = draw.SetEnableLight(false);
            shape.DrawWireFrame(draw, false);
            draw.SetEnableLight(lit);
        } else {
            shape.DrawRender(draw, true, false);
        }
        return;
    }
    case KAX_DRAW_TRANSPARENT: {
        if (wire || !shown)
            return;
        // Read before culling goes on: a context that culls nothing answers face mode 0.
        bool const none = draw.GetFaceMode() == KAX_FACE_NONE;
        bool const culled = draw.SetEnableCullFace(true);
        // The negation further down needs a mode other than 0 to flip, so a context without
        // culling borrows back culling for both passes and gets KAX_FACE_NONE again at the end.
        if (none)
            draw.SetFaceMode(KAX_FACE_BACK_CULLED);
        shape.DrawRender(draw, false, false);
        // A two-sided shape: the other faces in a second pass.
        if (none || !shape.GetCullFace()) {
            // Negating the mode selects the opposite faces: after a pass with mode m comes one
            // with -m, and a second negation brings back m. A borrowed mode is not flipped back,
            // since KAX_FACE_NONE replaces it below.
            draw.SetFaceMode(-draw.GetFaceMode());
            shape.DrawRender(draw, false, false);
            if (!none)
                draw.SetFaceMode(-draw.GetFaceMode());
        }
        if (none)
            draw.SetFaceMode(KAX_FACE_NONE);
        draw.SetEnableCullFace(culled);
        return;
    }
    case KAX_DRAW_WIREFRAME: {
        bool const blend = draw.SetEnableBlend(false);
        bool const material = draw.SetEnableMaterial(false);
        bool const normal = draw.SetEnableNormal(false);
        bool const tex = draw.SetEnableTexCoord(false);
        shape.DrawWireFrame(draw, true);
        draw.SetEnableTexCoord(tex);
        draw.SetEnableNormal(normal);
        draw.SetEnableMaterial(material);
        draw.SetEnableBlend(blend);
        return;
    }
    default: return;
    }
}

void kaxSimpleView::DrawFace(kaxDraw &draw, unsigned int index, bool flag)
{
    if (m_shape)
        m_shape->DrawFace(draw, index, flag);
}

void kaxSimpleView::DrawLine(kaxDraw &draw, unsigned int index, unsigned int index2, bool flag)
{
    if (m_shape)
        m_shape->DrawLine(draw, index, index2, flag);
}

void kaxSimpleView::DrawPoint(kaxDraw &draw, unsigned int index, bool flag)
{
    if (m_shape)
        m_shape->DrawPoint(draw, index, flag);
}

void kaxSimpleView::Pick(kaxPickManager &manager, KAX_DRAWMODE mode)
{
    kaxDraw *draw = manager.RefDraw();
    // A view that is not sensible is skipped only while the manager honours that flag; otherwise
    // it can be picked like the others.
    if (!draw || !m_shape || (!m_sensible && manager.GetSensible()))
        return;
    kaxShape &shape = *m_shape;
    ShapeCulling culling(*draw, shape);
    bool const filled = !(draw->GetWireFrameMode() || m_wireFrame);
    switch (mode) {
    case KAX_PICK_BOX: {
        kadPosition const &p = manager.RefPickPosition();
        // The orb test comes first, so a shape whose orb the pick line misses is not handed to the
        // manager.
        if (CheckOrb(manager.RefPickDirection(), kadVector3(p[0], p[1], p[2])))
            manager.PickShape(shape, filled);
        break;
    }
    case KAX_PICK_FACE: manager.PickObjects(shape, filled); break;
    case KAX_PICK_LINE: manager.PickLine(shape); break;
    case KAX_PICK_POINT: manager.PickPoint(shape); break;
    default: break;
    }
}

void kaxSimpleView::SetColor(float r, float g, float b, float a)
{
    if (!m_shape || m_shape->Materials().GetLength() == 0)
        return;
    unsigned index = m_shape->GetDefaultMaterial();
    // Without a default material the first one takes the colour; a default index past the end
    // changes nothing.
    if (index == kaxShape::kNone)
        index = 0;
    if (index >= m_shape->Materials().GetLength())
        return;
    kaxMaterial &material = m_shape->Materials()[index];
    // An alpha of exactly -1 keeps the material's own.
    material.SetColor(kadColor(r, g, b, a == -1.0f ? material.GetColor()[3] : a));
}
