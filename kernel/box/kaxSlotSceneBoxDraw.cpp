// Drawing and picking of the slot scene boxes: camera, lights, background and guide drawings,
// relation lines, and the pick ray brought into the scene.
#include "kaxSlotSceneBox.h"
#include "kaxCommonSceneBox.h"
#include "kaxLegacySimpleSceneBox.h"


#include "kaxBoolean.h"
#include "kaxChildSnapshot.h"
#include "kaxCoreKernel.h"
#include "kaxDraw.h"
#include "kaxKeptChildren.h"
#include "kaxLight.h"
#include "kaxMatrix44.h"
#include "kaxNumber.h"
#include "kaxPickManager.h"
#include "kaxSimpleView.h"
#include "kaxWindow.h"

#include <GL/gl.h>

#include <typeinfo>

namespace {
using namespace kaxSceneSlot;

// Stands for a light that was not attached, so onDraw skips that entry when it detaches.
unsigned int const kNoPlace = static_cast<unsigned int>(-1);

// A missing slot and a slot holding another type both end in the fallback, since the cast gives
// null for either.
double number_or(kaxSimpleBox const &box, StrPtr const &name, double fallback)
{
    auto const *n = dynamic_cast<kaxNumber const *>(box.Gimme(name));
    return n ? static_cast<double>(*n) : fallback;
}

void segment(kaxDraw &draw, kadPosition const &a, kadPosition const &b)
{
    draw.BeginLines();
    draw.SetPosition(a);
    draw.SetPosition(b);
    draw.End();
}

// Saves the context's matrices and restores them when it goes, whatever happens in between.
struct SavedMatrices {
    kaxDraw &draw;
    kadMatrix44 projection;
    kadMatrix44 lookAt;
    explicit SavedMatrices(kaxDraw &d) : draw(d)
    {
        draw.GetProjectionMatrix(projection);
        draw.GetLookatMatrix(lookAt);
    }
    // Sets the matrices outright, because setPerspective only multiplies onto what is there;
    // without this the camera would pile up from one frame to the next.
    ~SavedMatrices()
    {
        draw.SetProjectionMatrix(projection);
        draw.SetLookatMatrix(lookAt);
    }
};
} // namespace

// Multiplies the camera onto the context's current matrices, so a caller that needs the old ones
// must save them first, as onDraw and onPick do.
void kaxSlotSceneBox::setPerspective(kaxDraw &draw)
{
    kaxRect rect;
    if (draw.RefWindow())
        draw.RefWindow()->GetWindowRect(rect);
    kadMatrix44 const p = kaxSceneCamera::Projection(rect.Width(), rect.Height(), number_or(*this, Near, 0.1),
                                                     number_or(*this, Far, 1000.0));
    draw.MulProjectionMatrix(p);
    // The slot shows the projection last used; set only when it changed.
    if (auto const *slot = dynamic_cast<kaxMatrix44 const *>(Gimme(Projection)))
        if (static_cast<kadMatrix44 const &>(*slot) != p)
            SetProjectionMatrix(p);
    if (auto const *lookAt = dynamic_cast<kaxMatrix44 const *>(Gimme(LookAt)))
        draw.MulLookatMatrix(*lookAt);
}

void kaxSlotSceneBox::ApplyPerspective(kaxDraw &draw, kaxSimpleBox *)
{
    setPerspective(draw);
}

void kaxSlotSceneBox::onDraw(kaxDraw &draw, KAX_DRAWMODE mode)
{
    SavedMatrices saved(draw);
    setLights(draw, mode);
    setPerspective(draw);
    // Indexed like m_lights, but holds the place numbers the context handed out, which are what
    // DetachLight needs.
    unsigned int places[8];
    for (unsigned int i = 0; i < 8; ++i)
        places[i] = m_lights[i] ? draw.AttachLight(*m_lights[i]) : kNoPlace;
    bool const lit = draw.SetEnableLight(true);
    // As the plain box draws itself and then its children; the children from their kept drawing
    // where the frame's walk allows it (the context knows).
    if (GetShowHide()) {
        SingleDraw(draw, mode);
        if (!m_keptChildren)
            m_keptChildren = std::make_unique<kaxKeptChildren>();
        // The callback captures nothing and gets its state through one void pointer. The struct
        // lives in this block, so the pointer must not be used once Draw has returned.
        struct Walk {
            kaxSlotSceneBox *scene;
            kaxDraw *draw;
            KAX_DRAWMODE mode;
        } walk{this, &draw, mode};
        m_keptChildren->Draw(*this, draw, mode,
                             [](void *arg) {
                                 auto const *w = static_cast<Walk const *>(arg);
                                 w->scene->drawChildren(*w->draw, w->mode);
                             },
                             &walk);
    }
    draw.SetEnableLight(lit);
    for (unsigned int place : places)
        if (place != kNoPlace)
            draw.DetachLight(place);
}

void kaxSlotSceneBox::onDrawContents(kaxDraw &draw, KAX_DRAWMODE mode)
{
    setBackground(draw, mode);
}

// Puts each letter the given length along its axis: origin (1, 2, 3) and length 5 give X at (6, 2,
// 3) and Y at (1, 7, 3).
void kaxSlotSceneBox::draw_axis_labels(kaxDraw &draw, kadVector3 const &origin, float length)
{
    bool const depth = draw.SetEnableDepthTest(true);
    char const *labels[] = {"X", "Y", "Z"};
    for (int axis = 0; axis < 3; ++axis) {
        kadPosition at(origin.X(), origin.Y(), origin.Z());
        at[axis] += length;
        draw.DrawText(at, labels[axis], KAX_H_OFFSET_CENTER, KAX_V_OFFSET_CENTER);
    }
    draw.SetEnableDepthTest(depth);
}

void kaxSlotSceneBox::draw_guides(kaxDraw &draw)
{
    kadVector3 const eye = GetEyeCenter();
    draw.SetColor(0.4f, 0.4f, 0.4f);
    if (display(DisplayGrid)) {
        draw.BeginLines();
        // Lines run at 0 to 49 on both sides of the centre, in the plane y = -10, each reaching
        // from -50 to 50. For i = 0 both signs give the same line, and no line is drawn at 50
        // itself.
        for (int i = 0; i < 50; ++i) {
            float const k = static_cast<float>(i);
            for (float x : {k, -k}) {
                draw.SetPosition(x, -10.0f, 50.0f);
                draw.SetPosition(x, -10.0f, -50.0f);
            }
            for (float z : {k, -k}) {
                draw.SetPosition(50.0f, -10.0f, z);
                draw.SetPosition(-50.0f, -10.0f, z);
            }
        }
        draw.End();
    }
    if (display(DisplayGlobalAxis)) {
        static kadPosition const axes[6] = {kadPosition(50, 0, 0), kadPosition(-50, 0, 0), kadPosition(0, 50, 0),
                                            kadPosition(0, -50, 0), kadPosition(0, 0, 50), kadPosition(0, 0, -50)};
        draw.SetColor(0.8f, 0.8f, 0.8f);
        draw.DrawLines(axes, 3);
    }
    kaxSimpleBox *focus = RefKernel() ? RefKernel()->RefFocus() : nullptr;
    // StartDraw comes last in the condition, so it runs only when there is something to draw, and
    // EndDraw is reached only after it returned true. Between the two, the origin is the focused
    // box's own.
    if (display(DisplayLocalAxis) && focus && focus->StartDraw(draw)) {
        // An orb radius of 2 gives axes 3 long; without a view the length is 0 and the axes shrink
        // to a point.
        float const d = focus->RefView() ? 1.5f * focus->RefView()->GetOrbRadius() : 0.0f;
        kadPosition const o(0, 0, 0);
        draw.SetColor(1.0f, 0.9f, 0.0f);
        segment(draw, o, kadPosition(d, 0, 0));
        segment(draw, o, kadPosition(0, d, 0));
        segment(draw, o, kadPosition(0, 0, d));
        draw.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
        draw_axis_labels(draw, kadVector3(0, 0, 0), d);
        draw.SetLineWidth(1.0f);
        focus->EndDraw(draw);
    }
    if (display(DisplayEyeCenter)) {
        draw.SetLineWidth(2.0f);
        draw.SetColor(1.0f, 0.5f, 0.0f);
        for (int axis = 0; axis < 3; ++axis) {
            kadPosition a(eye.X(), eye.Y(), eye.Z()), b(a);
            a[axis] -= 5.0f;
            b[axis] += 5.0f;
            segment(draw, a, b);
        }
        draw.SetColor(0.8f, 0.8f, 0.8f, 1.0f);
        draw_axis_labels(draw, eye, 5.0f);
    }
}

// Draws the lines of one box and then recurses into its children. The scene is passed on
// unchanged, so every level reads the same scene's switches.
void kaxSlotSceneBox::DrawRelationLine(kaxDraw &draw, kaxSimpleBox *box, kaxSimpleBox *scene)
{
    if (!box || !scene)
        return;
    // Each switch is looked up only where a line could follow from it: every box of the tree
    // passes here in every frame, and most boxes have no line to draw.
    auto on = [scene](StrPtr const &name) {
        auto const *b = dynamic_cast<kaxBoolean const *>(scene->Gimme(name));
        return b && static_cast<bool>(*b);
    };
    // With every switch off the kernel's own walk draws nothing at all: it is not walked. A scene
    // of another class may draw its own lines on the way and is walked as ever.
    std::type_info const &type = typeid(*this);
    // typeid compares the exact class, so a class derived from one of these three does not count
    // and its tree is walked in full.
    bool const ours = type == typeid(kaxCommonSceneBox) || type == typeid(kaxLegacySimpleSceneBox) ||
                      type == typeid(kaxSlotSceneBox);
    if (box == scene && scene == this && ours && !on(DisplaySharedLine) && !on(DisplayComposeLine) &&
        !on(DisplayConnectLine))
        return;
    katArray<kaxSimpleBox *> const &shared = box->RefSharedBoxList();
    kaxSimpleBox *parent = box->RefParent();
    kaxSimpleBox *link = box->RefDatalinkParent();
    bool const sharedLines = shared.GetLength() > 0 && on(DisplaySharedLine);
    bool const composable = parent && parent != scene;
    bool const connect = link && on(DisplayConnectLine);
    // A parent that is also the data-link parent gets one line, not two: with both switches on
    // only the connect line is drawn, and with DisplayConnectLine off the compose line takes its
    // place. A box directly under the scene gets no compose line.
    bool const compose = composable && (parent != link || !connect) && on(DisplayComposeLine);
    if (sharedLines || compose || connect) {
        kadPosition const p = box->GetPosition();
        if (sharedLines)
            for (unsigned i = 0; i < shared.GetLength(); ++i) {
                draw.SetLineWidth(2.0f);
                draw.SetColor(0.5f, 0.8f, 1.0f, 1.0f);
                segment(draw, p, shared[i]->GetPosition());
            }
        if (compose) {
            draw.SetLineWidth(4.0f);
            // The colour changes between the two ends, white at the box and orange at its parent,
            // which segment cannot do as it sets no colour.
            draw.BeginLines();
            draw.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
            draw.SetPosition(p);
            draw.SetColor(1.0f, 0.6f, 0.0f, 1.0f);
            draw.SetPosition(parent->GetPosition());
            draw.End();
        }
        if (connect) {
            draw.SetLineWidth(4.0f);
            draw.BeginLines();
            draw.SetColor(1.0f, 1.0f, 1.0f);
            draw.SetPosition(p);
            draw.SetColor(0.2f, 1.0f, 0.2f);
            draw.SetPosition(link->GetPosition());
            draw.End();
        }
    }
    kaxChildSnapshot const children(box->RefChildren());
    for (unsigned i = 0; i < children.GetLength(); ++i)
        DrawRelationLine(draw, children[i], scene);
}

// The direction is only rotated, while the position is also moved. With a look-at matrix that
// shifts the scene by -10 in z, a ray from (0, 0, 0) along (0, 0, -1) starts at (0, 0, 10) and
// keeps its direction. The manager's current ray is replaced, so a second call would convert it
// twice.
void kaxSlotSceneBox::pick_ray_to_scene(kaxPickManager &manager) const
{
    kadMatrix44 const inverse = GetLookatMatrix().GetInvert();
    kadVector3 direction = manager.RefPickDirection();
    kadPosition position = manager.RefPickPosition();
    inverse.Rotate(direction);
    inverse.Transform(position);
    manager.SetPickRay(direction, position);
}

void kaxSlotSceneBox::onPick(kaxPickManager &manager, KAX_DRAWMODE mode)
{
    kaxDraw *draw = manager.RefDraw();
    if (!draw)
        return;
    SavedMatrices saved(*draw);
    // Copies rather than references, because pick_ray_to_scene overwrites the ray in the manager
    // and the old one is put back at the end.
    kadVector3 const direction = manager.RefPickDirection();
    kadPosition const position = manager.RefPickPosition();
    try {
        setPerspective(*draw);
        pick_ray_to_scene(manager);
        kaxSimpleBox::onPick(manager, mode);
    } catch (...) {
        // A box that throws while it is picked leaves the context and the ray as they were.
    }
    manager.SetPickRay(direction, position);
}

// Unlike onPick, this leaves the changed matrices and ray in place for what follows; restoring
// them is up to the caller.
void kaxSlotSceneBox::ApplyPerspectiveOnPick(kaxPickManager &manager, kaxSimpleBox *box)
{
    if (kaxDraw *draw = manager.RefDraw()) {
        ApplyPerspective(*draw, box);
        pick_ray_to_scene(manager);
    }
}

// ---------------------------------------------------------------------------------------------
// Backgrounds

void kaxCommonSceneBox::setBackground(kaxDraw &draw, KAX_DRAWMODE mode)
{
    // Painting belongs to the opaque pass alone; a clear in another pass would wipe out colours
    // already drawn.
    if (mode != KAX_DRAW_OPAQUE)
        return;
    draw.SetEnableLight(false);
    draw.PushProjectionMatrix();
    draw.PushLookatMatrix();
    draw.SetProjectionIdentity();
    draw.SetLookatIdentity();
    // With depth writes off the gradient quad leaves no depth behind, so it cannot hide anything
    // drawn later, however near it lies.
    glDepthMask(GL_FALSE);
    if (m_upper == m_lower) {
        glClearColor(m_upper[0], m_upper[1], m_upper[2], m_upper[3]);
        glClear(GL_COLOR_BUFFER_BIT);
    } else {
        draw.DrawGradientQuad(m_upper, m_lower);
    }
    draw.PopLookatMatrix();
    draw.PopProjectionMatrix();
    glDepthMask(GL_TRUE);
    draw.SetLineWidth(1.0f);
    // Guides and relation lines lie in scene coordinates, so they wait until the camera matrices
    // are popped back.
    draw_guides(draw);
    DrawRelationLine(draw, this, this);
    draw.SetLineWidth(1.0f);
    draw.SetEnableLight(true);
}

void kaxLegacySimpleSceneBox::setBackground(kaxDraw &draw, KAX_DRAWMODE mode)
{
    if (mode != KAX_DRAW_OPAQUE)
        return;
    // glClear ignores the matrices, so unlike the gradient this background needs no pushing and
    // popping.
    glClearColor(m_background[0], m_background[1], m_background[2], m_background[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    draw.SetEnableLight(false);
    draw_guides(draw);
    // Here DisplayRelation is a master switch: when it is off, the three line switches are not
    // even looked at.
    if (display(DisplayRelation))
        DrawRelationLine(draw, this, this);
    draw.SetLineWidth(1.0f);
    draw.SetEnableLight(true);
}

