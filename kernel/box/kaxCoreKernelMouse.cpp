// The mouse modes: drags turned into camera motion (zoom, pan, trackball orbit, orbit without
// roll) and into motion of the focus box (translation on the pitch grid, rotation).
#include <algorithm>
#include <cmath>

#include "kadGeometry.h"
#include "kaxCoreKernel.h"
#include "kaxEvent.h"
#include "kaxHandler.h"
#include "kaxHostLink.h"
#include "kaxSimpleBox.h"
#include "kaxSimpleSceneBox.h"
#include "kaxSimpleView.h"
#include "kaxWindow.h"

namespace {
float const kRadiansPerDegree = 3.1415927f * (1.0f / 180.0f);

// The last mouse point of each dispatcher; shared by every kernel, like the drag itself.
struct DragState {
    // These are in window pixels, and each belongs to one dispatcher, which overwrites its pair at
    // the end of every event it handles.
    int zoomY = 0;
    float translateX = 0, translateY = 0;
    int rotateX = 0, rotateY = 0;
    int noRollX = 0, noRollY = 0;
    int boxRotateX = 0, boxRotateY = 0;
    // This one is a point in world space, not pixels: where the grabbed point stands after the
    // grid steps taken so far.
    kadVector3 anchor;
};
DragState g_drag;


// The action sits in the bits 0xE0 and the other bits are masked out, so 0x42 and 0x142 both count
// as a move and 0x82 as a release.
bool is_move(kaxEvent const &e)
{
    return (e.GetStatus() & 0xE0) == 0x40;
}
bool is_release(kaxEvent const &e)
{
    return (e.GetStatus() & 0xE0) == 0x80;
}

// Half the smaller side of the window; 0 for an empty window, which turns nothing.
float half_side(kaxWindow const &window)
{
    kaxRect r;
    window.GetWindowRect(r);
    return std::min(r.Width(), r.Height()) / 2.0f;
}

// The vector is taken by value because Transform writes its result into its argument; the caller's
// vector stays as it was.
kadVector3 in_view(kadMatrix44 const &lookAt, kadVector3 v)
{
    lookAt.Transform(v);
    return v;
}

// Nearest multiple of the pitch, halves away from zero; a pitch of 0 counts as 1.
float on_grid(float v, float pitch)
{
    if (pitch == 0.0f)
        pitch = 1.0f;
    return pitch * std::round(v / pitch);
}
} // namespace

// The chosen handler becomes the mouse capture before any drag has begun, so MouseEventProc offers
// it the next event ahead of focus and scene handling. Clearing _mouse_capturing makes that event
// start a new drag with its own start point. The release that ends the drag clears the capture
// too, so a mode set here lasts for one drag.
void kaxCoreKernel::SetMouseMode(KAX_MOUSEMODE mode)
{
    switch (mode) {
    case KAX_MOUSE_BOX_TRANSLATE: m_mouseCapture = m_boxTranslateHandler; break;
    case KAX_MOUSE_BOX_ROTATE: m_mouseCapture = m_boxRotateHandler; break;
    case KAX_MOUSE_SCENE_ZOOM: m_mouseCapture = m_zoomHandler; break;
    case KAX_MOUSE_SCENE_TRANSLATE: m_mouseCapture = m_translateHandler; break;
    case KAX_MOUSE_SCENE_ROTATE: m_mouseCapture = m_rotateHandler; break;
    case KAX_MOUSE_SCENE_ROTATE_NOROLL: m_mouseCapture = m_rotateNoRollHandler; break;
    default:
        m_mouseCapture = nullptr;
        kaxHostReleaseCapture();
        break;
    }
    _mouse_capturing = false;
}

// Unlike SetMouseMode this captures nothing: it picks the handler that MouseEventProc uses for
// status 0x02 when no box has the focus. The box modes fall to the default and leave no scene
// handler.
void kaxCoreKernel::SetEventHandler(KAX_MOUSEMODE mode)
{
    switch (mode) {
    case KAX_MOUSE_SCENE_ZOOM: m_sceneHandler = m_zoomHandler; break;
    case KAX_MOUSE_SCENE_TRANSLATE: m_sceneHandler = m_translateHandler; break;
    case KAX_MOUSE_SCENE_ROTATE: m_sceneHandler = m_rotateHandler; break;
    case KAX_MOUSE_SCENE_ROTATE_NOROLL: m_sceneHandler = m_rotateNoRollHandler; break;
    default: m_sceneHandler = nullptr; break;
    }
}

// Common gate of the dispatchers. A non-null result guarantees that the event is a kaxMouseEvent,
// which their static_casts rely on, that there is a current window with a scene, and, with
// needsFocus, that RefFocus() is not null.
kaxSimpleSceneBox *kaxCoreKernel::drag_scene(kaxEvent const &event, bool needsFocus) const
{
    if (event.GetType() != kaxEvent::MOUSE || !dynamic_cast<kaxMouseEvent const *>(&event))
        return nullptr;
    if (!m_currentWindow || !m_currentWindow->RefScene())
        return nullptr;
    if (needsFocus && !RefFocus())
        return nullptr;
    return m_currentWindow->RefScene();
}

// Once the handler is the capture, MouseEventProc sends it the following events first, and the
// host capture is requested for the event's window. The caller stores its start point itself.
void kaxCoreKernel::begin_drag(kaxEvent const &event, kaxHandler *handler)
{
    m_mouseCapture = handler;
    kaxHostSetCapture(event.RefWindow() ? event.RefWindow()->RefWindowHandle() : nullptr);
    _mouse_capturing = true;
}

// Dispatchers call this after applying a move; events other than a release leave the drag running.
void kaxCoreKernel::end_drag_on_release(kaxEvent const &event)
{
    if (!is_release(event))
        return;
    m_mouseCapture = nullptr;
    kaxHostReleaseCapture();
    _mouse_capturing = false;
}

bool kaxCoreKernel::SceneZoomDispatcher(kaxEvent const &event)
{
    kaxSimpleSceneBox *scene = drag_scene(event, false);
    if (!scene)
        return false;
    auto const &e = static_cast<kaxMouseEvent const &>(event);
    // The first event only sets the start point, so the difference below is zero and the scene
    // does not jump from where an earlier drag ended.
    if (!_mouse_capturing) {
        begin_drag(event, m_zoomHandler);
        g_drag.zoomY = e.Y();
    }
    if (is_move(event)) {
        kadMatrix44 lookAt = scene->GetLookatMatrix();
        // The step is a fraction of the vector from the camera to the eye centre, so zooming is
        // quicker from afar. Moving the mouse from Y 100 to 120 gives 20 * 0.005 = 0.1 of that
        // vector.
        kadVector3 step = in_view(lookAt, scene->GetEyeCenter());
        step *= static_cast<float>(e.Y() - g_drag.zoomY) * 0.005f;
        lookAt.GlobalTranslate(step);
        scene->SetLookatMatrix(lookAt);
        Redraw();
    }
    end_drag_on_release(event);
    // Stored last, since the step above needs the previous event's value; each move thus adds only
    // its own difference.
    g_drag.zoomY = e.Y();
    return true;
}

bool kaxCoreKernel::SceneTranslateDispatcher(kaxEvent const &event)
{
    kaxSimpleSceneBox *scene = drag_scene(event, false);
    if (!scene)
        return false;
    auto const &e = static_cast<kaxMouseEvent const &>(event);
    float const x = static_cast<float>(e.X()), y = static_cast<float>(e.Y());
    if (!_mouse_capturing) {
        begin_drag(event, m_translateHandler);
        g_drag.translateX = x;
        g_drag.translateY = y;
    }
    if (is_move(event)) {
        kadMatrix44 lookAt = scene->GetLookatMatrix();
        // The pan scales with the distance to the eye centre: at distance 50 a drag of 10 pixels
        // shifts the scene by 0.5. Y is negated because window rows grow downwards.
        float const d = in_view(lookAt, scene->GetEyeCenter()).Length() * 0.001f;
        lookAt.GlobalTranslate(kadVector3(d * (x - g_drag.translateX), -d * (y - g_drag.translateY), 0.0f));
        scene->SetLookatMatrix(lookAt);
        Redraw();
    }
    end_drag_on_release(event);
    g_drag.translateX = x;
    g_drag.translateY = y;
    return true;
}

bool kaxCoreKernel::SceneRotateDispatcher(kaxEvent const &event)
{
    kaxSimpleSceneBox *scene = drag_scene(event, false);
    if (!scene)
        return false;
    auto const &e = static_cast<kaxMouseEvent const &>(event);
    if (!_mouse_capturing) {
        begin_drag(event, m_rotateHandler);
        g_drag.rotateX = e.X();
        g_drag.rotateY = e.Y();
    }
    kaxRect rect;
    m_currentWindow->GetWindowRect(rect);
    float const hw = rect.Width() / 2.0f, hh = rect.Height() / 2.0f, r = std::min(hw, hh);
    // Points are measured from the window centre in units of half the smaller side. At 800 by 600,
    // r is 300 and pixel (700, 300) becomes (1, 0). An empty window gives r = 0 and must not reach
    // the division.
    if (is_move(event) && r > 0.0f) {
        kadQuaternion const q = trackball((g_drag.rotateX - hw) / r, -(g_drag.rotateY - hh) / r, (e.X() - hw) / r,
                                          -(e.Y() - hh) / r, 0.8f);
        kadVector3 axis;
        float angle = 0.0f;
        q.GetAxisAngle(axis, angle);
        kadMatrix44 lookAt = scene->GetLookatMatrix();
        // The orbit takes place in view space, so its centre is first brought there with the same
        // matrix.
        lookAt.GlobalOrbit(in_view(lookAt, scene->GetEyeCenter()), axis, angle);
        scene->SetLookatMatrix(lookAt);
        Redraw();
    }
    end_drag_on_release(event);
    g_drag.rotateX = e.X();
    g_drag.rotateY = e.Y();
    return true;
}

bool kaxCoreKernel::SceneRotateNoRollDispatcher(kaxEvent const &event)
{
    kaxSimpleSceneBox *scene = drag_scene(event, false);
    if (!scene)
        return false;
    auto const &e = static_cast<kaxMouseEvent const &>(event);
    if (!_mouse_capturing) {
        begin_drag(event, m_rotateNoRollHandler);
        g_drag.noRollX = e.X();
        g_drag.noRollY = e.Y();
    }
    float const r = half_side(*m_currentWindow);
    if (is_move(event) && r > 0.0f) {
        // A drag over half the smaller side is 180 degrees: with r = 300, 30 pixels turn by 18
        // degrees.
        float const ah = (e.X() - g_drag.noRollX) / r * 180.0f;
        float const av = (e.Y() - g_drag.noRollY) / r * 180.0f;
        kadMatrix44 m = scene->GetLookatMatrix();
        kadVector3 const c = in_view(m, scene->GetEyeCenter());
        kadVector3 up(0.0f, 1.0f, 0.0f);
        m.Rotate(up);
        // The world's up axis, seen from the camera, loses its sideways part before it serves as
        // the axis of the horizontal turn.
        up.X() = 0.0f;
        up.Normal();
        m.GlobalOrbit(c, up, ah * kRadiansPerDegree);
        kadMatrix44 tipped = m;
        tipped.GlobalOrbit(c, kadVector3(1.0f, 0.0f, 0.0f), av * kRadiansPerDegree);
        // The camera never tips over the pole: the world's up axis must stay on the screen's upper side.
        kadVector3 worldUp(0.0f, 1.0f, 0.0f);
        // For a lookat without scaling, the Y part of the turned axis is the cosine of the tilt,
        // so 0.1 stops it at about 84 degrees. Past that, the vertical part of this move is
        // dropped and m, with the horizontal turn alone, is kept.
        tipped.Rotate(worldUp);
        scene->SetLookatMatrix(worldUp.Dot(kadVector3(0.0f, 1.0f, 0.0f)) > 0.1f ? tipped : m);
        Redraw();
    }
    end_drag_on_release(event);
    g_drag.noRollX = e.X();
    g_drag.noRollY = e.Y();
    return true;
}

bool kaxCoreKernel::BoxRotateDispatcher(kaxEvent const &event)
{
    kaxSimpleSceneBox *scene = drag_scene(event, true);
    if (!scene)
        return false;
    auto const &e = static_cast<kaxMouseEvent const &>(event);
    if (!_mouse_capturing) {
        begin_drag(event, m_boxRotateHandler);
        g_drag.boxRotateX = e.X();
        g_drag.boxRotateY = e.Y();
    }
    if (is_move(event)) {
        // The screen's axes are taken back into world space, so the box turns as the user sees it,
        // whatever the camera's direction. One pixel is one degree: 90 pixels to the right make a
        // quarter turn about the screen's vertical.
        kadMatrix44 const inverse = scene->GetLookatMatrix().GetInvert();
        kadVector3 horizontal(1.0f, 0.0f, 0.0f), vertical(0.0f, 1.0f, 0.0f);
        inverse.Rotate(horizontal);
        inverse.Rotate(vertical);
        kaxSimpleBox *box = RefFocus();
        box->GlobalRotate(vertical, (e.X() - g_drag.boxRotateX) * kRadiansPerDegree);
        box->GlobalRotate(horizontal, (e.Y() - g_drag.boxRotateY) * kRadiansPerDegree);
        Redraw();
    }
    end_drag_on_release(event);
    g_drag.boxRotateX = e.X();
    g_drag.boxRotateY = e.Y();
    return true;
}

bool kaxCoreKernel::BoxTranslateDispatcher(kaxEvent const &event)
{
    kaxSimpleSceneBox *scene = drag_scene(event, true);
    if (!scene)
        return false;
    auto const &e = static_cast<kaxMouseEvent const &>(event);
    kaxSimpleBox *box = RefFocus();
    kadMatrix44 const lookAt = scene->GetLookatMatrix();
    kadMatrix44 const inverse = lookAt.GetInvert();
    kadPosition const position = box->GetPosition();
    kadVector3 const p(position[0], position[1], position[2]);
    // The drag runs in a plane parallel to the screen at the view depth of the box, recomputed on
    // each event.
    float depth = in_view(lookAt, p).Z();
    if (kaxSimpleView *view = box->RefView(); view && view->RefShape()) {
        kadPosition const &lo = view->GetMinPos(), &hi = view->GetMaxPos();
        kadVector3 g((lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2);
        g = box->CvtLtoG(g) + p;
        kadVector3 const eye = inverse.GetVector();
        // A box behind the camera: the plane of the drag is mirrored to the side the box shows.
        if ((g - eye).Angle(p - eye) > 1.570796326794895f)
            depth = -depth;
    }
    kaxRect rect;
    m_currentWindow->GetWindowRect(rect);
    // The mouse point is found in view space at that depth, then taken to world space by the
    // inverse. Sizes are held to at least 1 for an empty window.
    kadVector3 w = WindowToWorld(scene->GetProjectionMatrix(), e.X(), e.Y(), std::max(rect.Width(), 1),
                                 std::max(rect.Height(), 1), depth);
    inverse.Transform(w);
    if (!_mouse_capturing) {
        g_drag.anchor = w;
        begin_drag(event, m_boxTranslateHandler);
        return true;
    }
    if (is_move(event)) {
        // The anchor is slid along its line of sight to the present depth, so that it and the
        // mouse point lie in one plane. With depth -20, an anchor seen at (2, 1, -10) becomes (4,
        // 2, -20). An anchor at Z 0 cannot be scaled and is left alone.
        kadVector3 anchor = in_view(lookAt, g_drag.anchor);
        if (anchor.Z() != 0.0f)
            anchor *= depth / anchor.Z();
        inverse.Transform(anchor);
        g_drag.anchor = anchor;
        kadVector3 delta = w - anchor;
        float const pitch = GetPitch();
        kadVector3 const rounded(on_grid(delta.X(), pitch), on_grid(delta.Y(), pitch), on_grid(delta.Z(), pitch));
        kadVector3 move = rounded;
        bool const keyX = kaxHostKeyDown('X'), keyY = kaxHostKeyDown('Y'), keyZ = kaxHostKeyDown('Z');
        // Held keys limit the motion to their axes: X and Y together drop only Z, while no key
        // leaves all three free.
        if (keyX || keyY || keyZ) {
            if (!keyX)
                move.X() = 0.0f;
            if (!keyY)
                move.Y() = 0.0f;
            if (!keyZ)
                move.Z() = 0.0f;
        }
        if (move.Length() != 0.0f) {
            box->GlobalMove(move);
            Redraw();
            // The anchor advances by the grid step, not by the raw delta, so the remainder carries
            // over: at pitch 10 a delta of 14 moves 10 and leaves 4 for the next event. It takes
            // the step before the key filter, so motion dropped on a locked axis is used up too.
            g_drag.anchor += rounded;
        }
    }
    end_drag_on_release(event);
    return true;
}
