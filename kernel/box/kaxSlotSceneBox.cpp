/*
 * Keeps a scene's camera, projection, fog, clipping planes and display flags in named model slots,
 * with typed access through the box. Changing the look-at matrix or the eye centre runs a set
 * action that recomputes the other, and a busy flag stops the two from calling each other in turn.
 * Lights, window and menu flags stay in the box itself, outside the slots. The near and far planes
 * can come from the registry, which is also asked when a copied or loaded scene carries an
 * unusable pair.
 */
#include "kaxSlotSceneBox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kaxBoolean.h"
#include "kaxColor.h"
#include "kaxCoreKernel.h"
#include "kaxKeptChildren.h"
#include "kaxLight.h"
#include "kaxMatrix44.h"
#include "kaxNumber.h"
#include "kaxStringTable.h"
#include "kaxVector3.h"
#include "windows.h"

namespace {
using namespace kaxSceneSlot;

// Null stands for a missing model, a missing value and a value of another type alike, so callers
// need a single test.
kaxMatrix44 const *matrix_slot(kaxSimpleModel const *model, StrPtr const &name)
{
    return model ? dynamic_cast<kaxMatrix44 const *>(model->Gimme(name)) : nullptr;
}
kaxVector3 const *vector_slot(kaxSimpleModel const *model, StrPtr const &name)
{
    return model ? dynamic_cast<kaxVector3 const *>(model->Gimme(name)) : nullptr;
}
kaxNumber const *number_slot(kaxSimpleBox const &box, StrPtr const &name)
{
    return dynamic_cast<kaxNumber const *>(box.Gimme(name));
}

// The camera position: the translation of the inverse look-at matrix.
kadVector3 camera_position(kadMatrix44 const &lookAt)
{
    // The look-at matrix takes world to view space, so its inverse takes the view origin back to
    // the camera: a pure translation of (0, 0, -40) gives a camera at (0, 0, 40).
    return lookAt.GetInvert().GetVector();
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Camera helpers

namespace kaxSceneCamera {

double Aspect(int width, int height)
{
    // Sizes below 1 count as 1, so a window collapsed to zero height does not divide by zero.
    return static_cast<double>(std::max(width, 1)) / static_cast<double>(std::max(height, 1));
}

double FieldOfView(int width, int height)
{
    double const w = std::max(width, 1), h = std::max(height, 1);
    if (w / h >= 1.0)
        return 45.0;
    // In a tall window the vertical angle widens so that 45 degrees still fit across the width.
    // For 400 x 800, tan(22.5) is 0.414, doubled 0.828, whose arc tangent is 39.6 degrees, giving
    // about 79.3. At equal sides the formula also yields 45, so there is no jump.
    return 2.0 * std::atan2(h * std::tan(3.14159265358979323846 / 8.0) / w, 1.0) * 180.0 / 3.14159265358979323846;
}

kadMatrix44 Projection(int width, int height, double nearPlane, double farPlane)
{
    kadMatrix44 p(1.0f);
    CreatePerspectiveMatrix(p, FieldOfView(width, height), Aspect(width, height), nearPlane, farPlane);
    return p;
}

// The outputs are written only on success, so a caller can fill in its defaults first and ignore
// the result.
bool RegistryPair(double &nearPlane, double &farPlane)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvel\\Stellarix+2.5", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    // The value's bytes are read as text whatever its type; the last byte of the buffer stays
    // 0, so the text is ended even when the bytes are not.
    char text[256] = {};
    DWORD size = sizeof text - 1;
    bool ok = RegQueryValueExA(key, "Projection", nullptr, nullptr, reinterpret_cast<LPBYTE>(text), &size) ==
              ERROR_SUCCESS;
    RegCloseKey(key);
    double n = 0, f = 0;
    // The text "0.5,2000" is accepted, "5,2" is refused because near must lie below far. Written
    // as negated comparisons, the tests also turn away NaN.
    if (!ok || std::sscanf(text, "%lf,%lf", &n, &f) != 2 || !(n > 0.0) || !(f > 0.0) || !(n < f))
        return false;
    nearPlane = n;
    farPlane = f;
    return true;
}

} // namespace kaxSceneCamera

// ---------------------------------------------------------------------------------------------
// The box

kaxSlotSceneBox::kaxSlotSceneBox(kaxCoreKernel *kernel) : kaxSimpleSceneBox(kernel)
{
    SetDrawMenu(true, true, true, true, true);
}

kaxSlotSceneBox::~kaxSlotSceneBox()
{
    forget_lights();
}

void kaxSlotSceneBox::forget_lights()
{
    // The lights are not owned: their places are cleared and nothing is deleted.
    std::fill(std::begin(m_lights), std::end(m_lights), nullptr);
}

bool kaxSlotSceneBox::display(StrPtr const &name) const
{
    auto const *b = dynamic_cast<kaxBoolean const *>(Gimme(name));
    return b && static_cast<bool>(*b);
}

void kaxSlotSceneBox::onSinglePick(kaxPickManager &, KAX_DRAWMODE)
{
    // The scene box itself is never a pick result.
}

void kaxSlotSceneBox::SelfOperationNotify(KAX_OP_TYPE op, kaxSimpleBox *, kaxOPParam *)
{
    if (op != KAX_OP_COPIED && op != KAX_OP_SHARED_COPIED && op != KAX_OP_READ_END)
        return;
    kaxNumber const *n = number_slot(*this, Near);
    kaxNumber const *f = number_slot(*this, Far);
    if (!n || !f)
        return;
    // Plain numbers are taken out before the slots are set again below. A pair such as 0 and 1000
    // fails the test, and then both planes are replaced, not just the bad one.
    double const nearPlane = static_cast<double>(*n), farPlane = static_cast<double>(*f);
    if (nearPlane > 0.0 && farPlane > 0.0 && nearPlane < farPlane)
        return;
    double pn = 0.1, pf = 1000.0;
    kaxSceneCamera::RegistryPair(pn, pf);
    kaxNumber newNear(pn), newFar(pf);
    Set(Near, &newNear);
    Set(Far, &newFar);
}

void kaxSlotSceneBox::onInitializeLookat()
{
    kadMatrix44 m(1.0f);
    m.LocalTranslate(kadVector3(0.0f, 0.0f, -40.0f));
    kaxMatrix44 lookAt(m);
    kaxVector3 eye(0.0f, 0.0f, 0.0f);
    // The look-at goes first, because its set action moves the eye centre to keep the old viewing
    // distance. Setting the eye centre afterwards puts it at the origin, straight ahead of the
    // camera at (0, 0, 40).
    Set(LookAt, &lookAt);
    Set(EyeCenter, &eye);
}

void kaxSlotSceneBox::InitializeLookat()
{
    onInitializeLookat();
}

void kaxSlotSceneBox::SetDrawMenu(bool a, bool b, bool c, bool d, bool e)
{
    m_menu[0] = a;
    m_menu[1] = b;
    m_menu[2] = c;
    m_menu[3] = d;
    m_menu[4] = e;
}

bool kaxSlotSceneBox::GetDrawMenu(bool &a, bool &b, bool &c, bool &d, bool &e) const
{
    a = m_menu[0];
    b = m_menu[1];
    c = m_menu[2];
    d = m_menu[3];
    e = m_menu[4];
    return a || b || c || d || e;
}

unsigned int kaxSlotSceneBox::AttachLight(kaxLight *light)
{
    unsigned int const none = static_cast<unsigned int>(-1);
    if (!light)
        return none;
    // The whole table is searched for the light before a free place is taken; otherwise a light at
    // place 2 would be entered again at place 1 once that was freed. Null or a full table answers
    // the largest unsigned value.
    for (unsigned int i = 0; i < 8; ++i)
        if (m_lights[i] == light)
            return i;
    for (unsigned int i = 0; i < 8; ++i)
        if (!m_lights[i]) {
            m_lights[i] = light;
            return i;
        }
    return none;
}

bool kaxSlotSceneBox::DetachLight(kaxLight *light)
{
    if (!light)
        return false;
    for (auto &place : m_lights)
        if (place == light) {
            // The other lights keep their places, so indices handed out by AttachLight stay valid.
            place = nullptr;
            return true;
        }
    return false;
}

kadMatrix44 kaxSlotSceneBox::GetLookatMatrix() const
{
    kaxMatrix44 const *m = matrix_slot(RefModel(), LookAt);
    return m ? static_cast<kadMatrix44 const &>(*m) : kadMatrix44(1.0f);
}

kadVector3 kaxSlotSceneBox::GetEyeCenter() const
{
    kaxVector3 const *v = vector_slot(RefModel(), EyeCenter);
    return v ? static_cast<kadVector3 const &>(*v) : kadVector3(0.0f, 0.0f, 0.0f);
}

kadMatrix44 kaxSlotSceneBox::GetProjectionMatrix() const
{
    kaxMatrix44 const *m = matrix_slot(RefModel(), Projection);
    return m ? static_cast<kadMatrix44 const &>(*m) : kadMatrix44(1.0f);
}

void kaxSlotSceneBox::SetLookatMatrix(kadMatrix44 const &m)
{
    // Going through the slot rather than writing the matrix directly lets the model's set action
    // bring the eye centre along.
    kaxMatrix44 value(m);
    Set(LookAt, &value);
}

void kaxSlotSceneBox::SetEyeCenter(kadVector3 const &v)
{
    kaxVector3 value(v);
    Set(EyeCenter, &value);
}

void kaxSlotSceneBox::SetProjectionMatrix(kadMatrix44 const &m)
{
    kaxMatrix44 value(m);
    Set(Projection, &value);
}

kaxWindow *kaxSlotSceneBox::SetWindow(kaxWindow *window)
{
    kaxWindow *old = m_window;
    m_window = window;
    return old;
}

kaxWindow *kaxSlotSceneBox::RefWindow() const
{
    return m_window;
}

// ---------------------------------------------------------------------------------------------
// The model

kaxSlotSceneModel::kaxSlotSceneModel() = default;
kaxSlotSceneModel::~kaxSlotSceneModel() = default;

bool kaxSlotSceneModel::camera(kaxVector3 const *&eye, kaxMatrix44 const *&lookAt) const
{
    eye = vector_slot(this, EyeCenter);
    lookAt = matrix_slot(this, LookAt);
    // Both pointers are filled in even when the answer is false. While one set action is storing
    // its result, the busy flag makes the other one stop here.
    return !m_busy && eye && lookAt;
}

void kaxSlotSceneModel::SetLookAt(StrPtr const &, kaxObject const *)
{
    kaxVector3 const *e = nullptr;
    kaxMatrix44 const *m = nullptr;
    if (!camera(e, m))
        return;
    kadMatrix44 const inverse = static_cast<kadMatrix44 const &>(*m).GetInvert();
    kadVector3 const p = inverse.GetVector();
    // The distance to the old eye centre is kept along the new viewing direction. With the camera
    // at (0, 0, 40), unturned, and the old centre at (3, 4, 40), d is 5 and the new centre (0, 0,
    // 35).
    float const d = (static_cast<kadVector3 const &>(*e) - p).Length();
    kadVector3 ahead(0.0f, 0.0f, -1.0f);
    inverse.Rotate(ahead);
    kaxVector3 eye(p + ahead * d);
    // Without the flag, storing the eye centre would run SetEyeCenter, which would store the
    // look-at again. It stays up through UpdateView as well.
    m_busy = true;
    Set(EyeCenter, &eye);
    UpdateView(0);
    m_busy = false;
}

void kaxSlotSceneModel::SetEyeCenter(StrPtr const &, kaxObject const *)
{
    kaxVector3 const *e = nullptr;
    kaxMatrix44 const *m = nullptr;
    if (!camera(e, m))
        return;
    kadMatrix44 const &lookAt = *m;
    // The camera stays in place and only turns. The direction to the eye centre is brought into
    // view space, where ahead is -Z, and the turn between the two is applied after the old
    // look-at. With an identity look-at and a centre at (5, 0, 0), that is 90 degrees about +Y.
    kadVector3 v = static_cast<kadVector3 const &>(*e) - camera_position(lookAt);
    lookAt.Rotate(v);
    kadVector3 const ahead(0.0f, 0.0f, -1.0f);
    kadVector3 axis = v.Cross(ahead);
    v.Normal();
    // Rounding can push the product slightly past 1, where acos would return NaN.
    float const c = std::clamp(ahead.Dot(v), -1.0f, 1.0f);
    float const angle = std::acos(c);
    // Straight behind the camera the cross product vanishes: any axis across the view turns it.
    if (axis.Length() == 0.0f)
        axis = kadVector3(0.0f, 1.0f, 0.0f);
    kaxMatrix44 turned(kadMatrix44(axis, angle) * lookAt);
    m_busy = true;
    Set(LookAt, &turned);
    UpdateView(0);
    m_busy = false;
}

void kaxSlotSceneModel::SetParam(StrPtr const &, kaxObject const *)
{
    UpdateView(0);
}

bool kaxSlotSceneModel::PresetLookAt(StrPtr const &, kaxObject const *value)
{
    // A candidate that is not a matrix is allowed. For a matrix, the current eye centre is taken
    // into view space, and the change is refused only if it lands absurdly far ahead.
    auto const *m = dynamic_cast<kaxMatrix44 const *>(value);
    kaxVector3 const *e = vector_slot(this, EyeCenter);
    if (!m || !e)
        return true;
    kadVector3 eye = *e;
    static_cast<kadMatrix44 const &>(*m).Transform(eye);
    return !(eye.Z() < -3.4028234663852885e36);
}

void kaxSlotSceneModel::add_camera_slots()
{
    kadMatrix44 m(1.0f);
    m.LocalTranslate(kadVector3(0.0f, 0.0f, -40.0f));
    // The casts turn members of this class into members of the base model class, so these actions
    // may only be called on a kaxSlotSceneModel.
    auto set = [](auto f) { return static_cast<kaxSlotSetAction>(f); };
    auto preset = [](auto f) { return static_cast<kaxSlotPresetAction>(f); };
    kaxMatrix44 lookAt(m), projection;
    kaxVector3 eye(0.0f, 0.0f, 0.0f);
    AddSlot(LookAt, &lookAt, LoadResString(22), set(&kaxSlotSceneModel::SetLookAt),
            preset(&kaxSlotSceneModel::PresetLookAt), true);
    AddSlot(Projection, &projection, LoadResString(23), nullptr, nullptr, true);
    AddSlot(EyeCenter, &eye, LoadResString(24), set(&kaxSlotSceneModel::SetEyeCenter),
            preset(&kaxSlotSceneModel::PresetLookAt), true);
}

void kaxSlotSceneModel::add_display_slots()
{
    StrPtr const *names[] = {&DisplayComposeLine, &DisplayConnectLine, &DisplaySharedLine, &DisplayGrid,
                             &DisplayGlobalAxis,  &DisplayLocalAxis,   &DisplayEyeCenter};
    kaxBoolean on(true);
    // Captions follow the order of the names, 25 to 31, and the fog slots go on at 32; a new name
    // here would shift into their range.
    unsigned caption = 25;
    for (StrPtr const *name : names)
        AddSlot(*name, &on, LoadResString(caption++), nullptr, nullptr, true);
}

void kaxSlotSceneModel::add_fog_and_planes()
{
    // The fog slots refresh the view when set; Near and Far carry no action of their own.
    auto const param = static_cast<kaxSlotSetAction>(&kaxSlotSceneModel::SetParam);
    kaxNumber zero(0), nearPlane(0.1), farPlane(1000.0);
    kaxColor white(1.0f, 1.0f, 1.0f, 1.0f);
    AddSlot(FogMode, &zero, LoadResString(32), param, nullptr, true);
    AddSlot(FogStart, &nearPlane, LoadResString(33), param, nullptr, true);
    AddSlot(FogEnd, &farPlane, LoadResString(34), param, nullptr, true);
    AddSlot(FogDensity, &zero, LoadResString(35), param, nullptr, true);
    AddSlot(FogColor, &white, LoadResString(36), param, nullptr, true);
    AddSlot(FogHint, &zero, LoadResString(37), param, nullptr, true);
    AddSlot(Near, &nearPlane, LoadResString(38), nullptr, nullptr, true);
    AddSlot(Far, &farPlane, LoadResString(39), nullptr, nullptr, true);
}

void kaxSlotSceneModel::apply_registry_planes()
{
    double n = 0, f = 0;
    if (!kaxSceneCamera::RegistryPair(n, f))
        return;
    kaxNumber nearPlane(n), farPlane(f);
    Set(Near, &nearPlane);
    Set(Far, &farPlane);
    // The fog range follows the planes. When the registry has no usable pair, the return above
    // leaves all four slots as they were.
    Set(FogStart, &nearPlane);
    Set(FogEnd, &farPlane);
}
