// A frame of a kernel window: the scene box drawn in its opaque and transparent passes, then the
// stored box, the selection and the focus marked over it. The drawing context reaches windows,
// scenes and kernels through the link installed here.
#include "kaxDrawFrame.h"

#include <GL/gl.h>

#include <typeinfo>

#include "kaxColor.h"
#include "kaxCommonSceneBox.h"
#include "kaxCoreKernel.h"
#include "kaxDraw.h"
#include "kaxEachOnce.h"
#include "kaxLegacySimpleSceneBox.h"
#include "kaxNumber.h"
#include "kaxSimpleBox.h"
#include "kaxSimpleSceneBox.h"
#include "kaxWindow.h"

namespace {

// Rows of four equal bytes, alternating between `even` and `odd` from the first row.
void stipple(kaxDraw &draw, unsigned char even, unsigned char odd)
{
    unsigned char mask[128];
    for (int row = 0; row < 32; ++row)
        for (int b = 0; b < 4; ++b)
            mask[4 * row + b] = row % 2 == 0 ? even : odd;
    draw.SetPolygonStipple(mask);
}

// The camera of the scenes above the box, from the draw root down; false when the box is not
// in the scene. The scene's own camera is applied for `viewer` (the draw root when none).
kaxSimpleSceneBox *into_scene(kaxDraw &draw, kaxSimpleSceneBox &scene, kaxSimpleBox *box,
                              kaxSimpleBox *viewer = nullptr)
{
    kaxSimpleSceneBox *root = box ? scene.GetDrawRoot(box) : nullptr;
    if (!root)
        return nullptr;
    draw.SetProjectionIdentity();
    draw.SetLookatIdentity();
    scene.ApplyPerspective(draw, viewer ? viewer : root);
    box->ApplyScene(draw, root);
    return root;
}

void draw_select_element(kaxDraw &draw, katChainedList<kaxPickElement> const &selection, kaxSimpleSceneBox &scene)
{
    draw.SetColor(1.0f, 0.0f, 0.0f, 1.0f);
    // A box drawn here may change the selection (leave it, destroy another selected box): each
    // element still selected is highlighted once.
    auto same = [](kaxPickElement const &a, kaxPickElement const &b) { return a.SameFields(b); };
    kaxTellEachOnceBy(selection, same, [&](kaxPickElement const &e) {
        kaxSimpleBox *box = e.RefBox();
        if (!into_scene(draw, scene, box))
            return true;
        if (e.GetVertexID2() != kaxPickElement::kNone) {
            draw.SetLineWidth(4.0f);
            box->SingleDrawLine(draw, e.GetVertexID(), e.GetVertexID2(), false);
        } else if (e.GetVertexID() != kaxPickElement::kNone) {
            draw.SetPointSize(8.0f);
            box->SingleDrawPoint(draw, e.GetVertexID(), false);
        } else if (e.GetDrawObjectID() != kaxPickElement::kNone) {
            draw.SetEnablePolygonStipple(true);
            draw.SetEnableCullFace(false);
            draw.SetLineWidth(3.0f);
            box->SingleDrawFace(draw, e.GetDrawObjectID(), false);
        } else {
            draw.SetLineWidth(2.0f);
            box->SingleDraw(draw, KAX_DRAW_WIREFRAME);
        }
        return true;
    });
}

void draw_focus(kaxDraw &draw, kaxPickElement const &e, kaxSimpleSceneBox &scene, KAX_DRAWMODE mode)
{
    kaxSimpleBox *box = e.RefBox();
    if (!into_scene(draw, scene, box))
        return;
    draw.SetEnableLineStipple(false);
    draw.SetEnablePolygonStipple(false);
    draw.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    draw.SetEnableCullFace(false);
    switch (mode) {
    case KAX_PICK_BOX:
        draw.SetLineWidth(1.0f);
        if (draw.GetGroupFocusMode())
            box->Draw(draw, KAX_DRAW_WIREFRAME);
        else
            box->SingleDraw(draw, KAX_DRAW_WIREFRAME);
        break;
    case KAX_PICK_FACE:
        draw.SetLineWidth(2.0f);
        box->SingleDrawFace(draw, e.GetDrawObjectID(), true);
        break;
    case KAX_PICK_LINE:
        draw.SetLineWidth(2.0f);
        box->SingleDrawLine(draw, e.GetVertexID(), e.GetVertexID2(), false);
        break;
    case KAX_PICK_POINT:
        draw.SetPointSize(4.0f);
        box->SingleDrawPoint(draw, e.GetVertexID(), false);
        break;
    default: break;
    }
}

bool kernel_scene(kaxSimpleSceneBox const &scene)
{
    std::type_info const &type = typeid(scene);
    return type == typeid(kaxCommonSceneBox) || type == typeid(kaxLegacySimpleSceneBox);
}

void draw_frame(kaxDraw &draw)
{
    kaxWindow *window = draw.RefWindow();
    kaxSimpleSceneBox *scene = window ? window->RefScene() : nullptr;
    if (!scene)
        return;
    kaxCoreKernel *kernel = draw.RefKernel();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    draw.InitDraw();
    if (window->GetAppPreDrawFunc())
        window->GetAppPreDrawFunc()(draw);

    // The kernel's own scene boxes draw nothing behind the context's back: within their walk
    // a material the context has sent already need not go again.
    bool const own = kernel_scene(*scene);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    draw.TrustMaterial(own);
    scene->Draw(draw, KAX_DRAW_OPAQUE);
    draw.TrustMaterial(false);
    glPopAttrib();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDepthMask(GL_FALSE);
    draw.SetEnableBlend(true);
    draw.TrustMaterial(own);
    scene->Draw(draw, KAX_DRAW_TRANSPARENT);
    draw.TrustMaterial(false);
    glPopAttrib();

    glDepthRange(0.0, 0.99999);
    if (window->GetAppPostDrawFunc())
        window->GetAppPostDrawFunc()(draw);
    draw.SetEnableTexCoord(false);
    draw.SetEnableLight(false);
    draw.SetEnableBlend(false);
    glShadeModel(GL_FLAT);
    draw.SetCurrentMaterialID(kaxDraw::kNone);
    draw.SetColor(1.0f, 1.0f, 1.0f, 1.0f);

    if (kernel) {
        stipple(draw, 0xAA, 0x55);
        kaxSimpleBox *stored = kernel->RefStoredBox();
        // The stored box is marked under the camera the scene applies for itself.
        if (into_scene(draw, *scene, stored, scene)) {
            draw.SetLineWidth(3.0f);
            draw.SetColor(1.0f, 0.8f, 0.5f, 1.0f);
            stored->SingleDraw(draw, KAX_DRAW_WIREFRAME);
        }
        stipple(draw, 0x55, 0x00);
        draw_select_element(draw, kernel->RefSelectManager().RefSelectElement(), *scene);
        stipple(draw, 0x55, 0x00);
        if (draw.GetDisplayFocusMode())
            draw_focus(draw, kernel->RefFocusElement(), *scene, kernel->RefPickManager().GetPickMode());
    }
    glPopAttrib();
}

void window_info(kaxWindow const *window, kaxDrawWindowInfo &info)
{
    info.visible = window->GetVisible();
    info.wireFrame = window->GetWireFrame();
    info.displayFocus = window->GetDisplayFocus();
    info.groupFocus = window->GetGroupFocus();
    info.textureMode = window->GetTextureMode();
    kaxRect rect;
    window->GetWindowRect(rect);
    info.width = rect.Width();
    info.height = rect.Height();
    info.drawFaceMode = window->GetDrawFaceMode();
    info.pickFaceMode = window->GetPickFaceMode();
}

bool scene_fog(kaxWindow const *window, kaxDrawFog &fog)
{
    using namespace kaxSceneSlot;
    kaxSimpleSceneBox const *scene = window->RefScene();
    if (!scene)
        return false;
    auto number = [scene](StrPtr const &name) { return dynamic_cast<kaxNumber const *>(scene->Gimme(name)); };
    kaxNumber const *mode = number(FogMode), *start = number(FogStart), *end = number(FogEnd);
    kaxNumber const *density = number(FogDensity), *hint = number(FogHint);
    auto const *color = dynamic_cast<kaxColor const *>(scene->Gimme(FogColor));
    if (!mode || !start || !end || !density || !hint || !color)
        return false;
    fog.mode = static_cast<int>(*mode);
    fog.start = static_cast<double>(*start);
    fog.end = static_cast<double>(*end);
    fog.density = static_cast<int>(*density);
    fog.hint = static_cast<int>(*hint);
    fog.color = *color;
    return true;
}

} // namespace

void kaxInstallDrawLink()
{
    kaxDrawLink link;
    link.window_info = &window_info;
    link.draw_frame = &draw_frame;
    link.scene_fog = &scene_fog;
    link.default_font = [](kaxCoreKernel *kernel) { return kernel ? &kernel->RefDefaultFont() : nullptr; };
    kaxSetDrawLink(link);
}
