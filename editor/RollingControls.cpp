/*
 * Finds and drives the boxes in a scene tree that control turning. A box is recognised by
 * PlaysRole, FindNamedBoxes collects the matches, and the setters and ReadState work on what it
 * returns. Nothing is cached, so each call searches the tree afresh and follows changes to the
 * scene. Speeds are kept in the scene as intervals and translated to and from menu commands.
 * FitTarget adjusts the viewing range to the target, and SaveWithRolling wraps the kernel's save.
 */
#include "RollingControls.h"

#include <algorithm>

#include "kadMatrix44.h"
#include "kadPosition.h"
#include "kaxBoolean.h"
#include "kaxCoreKernel.h"
#include "kaxMatrix44.h"
#include "kaxNumber.h"
#include "kaxSimpleBox.h"
#include "kaxSimpleSceneBox.h"
#include "kaxSimpleView.h"
#include "kaxString.h"

namespace rolling {

StrPtr const Counter("RollingCounter");
StrPtr const Toggle("RollingToggle");
StrPtr const Target("RollingTarget");

namespace {

StrPtr const kRoleInfo("Lulospin\\Name");
StrPtr const kInterval("Interval");
StrPtr const kValue("Value");

// Adds a box's matching children before going deeper, so direct children come ahead of
// grandchildren. The starting box is not tested itself, and matches are searched below as well.
void find_below(kaxSimpleBox *box, StrPtr const &role, katArray<kaxSimpleBox *> &found)
{
    katArray<kaxSimpleBox *> const &children = box->RefChildren();
    for (unsigned i = 0; i < children.GetLength(); ++i)
        if (PlaysRole(children[i], role))
            found.Append(children[i]);
    for (unsigned i = 0; i < children.GetLength(); ++i)
        find_below(children[i], role, found);
}

// The one box playing the role, null when there is none or more than one.
kaxSimpleBox *only(kaxSimpleBox *root, StrPtr const &role)
{
    katArray<kaxSimpleBox *> const found = FindNamedBoxes(root, role);
    return found.GetLength() == 1 ? found[0] : nullptr;
}

kaxBoolean const *toggle_value(kaxSimpleBox *toggle)
{
    // A missing value and one of another type both end as null, because dynamic_cast passes null
    // through.
    return toggle ? dynamic_cast<kaxBoolean const *>(toggle->Gimme(kValue)) : nullptr;
}

} // namespace

// Both the box name and the string stored under kRoleInfo must equal the role, so a box that
// merely shares the name does not count.
bool PlaysRole(kaxSimpleBox const *box, StrPtr const &role)
{
    if (!box || box->GetBoxName() != role)
        return false;
    auto const *info = dynamic_cast<kaxString const *>(box->GetBoxInfo(kRoleInfo));
    return info && *info == role;
}

katArray<kaxSimpleBox *> FindNamedBoxes(kaxSimpleBox *root, StrPtr const &role)
{
    katArray<kaxSimpleBox *> found(8, 8);
    if (root)
        find_below(root, role, found);
    return found;
}

double IntervalFor(unsigned speedCommand)
{
    switch (speedCommand) {
    case SpeedFast: return 0.05;
    case SpeedSlow: return 0.005;
    default: return 0.01;
    }
}

// Sorts intervals into three bands instead of testing equality, so values a scene brings along
// also get a command: 0.02 counts as normal, 0.2 as fast.
unsigned SpeedCommandFor(double interval)
{
    if (interval >= 0.05)
        return SpeedFast;
    if (interval <= 0.005)
        return SpeedSlow;
    return SpeedNormal;
}

void SetInterval(kaxSimpleBox *root, unsigned speedCommand)
{
    kaxNumber const value(IntervalFor(speedCommand));
    // Writes to every counter found, whereas ReadState reports a speed only when there is exactly
    // one.
    katArray<kaxSimpleBox *> const counters = FindNamedBoxes(root, Counter);
    for (unsigned i = 0; i < counters.GetLength(); ++i)
        counters[i]->Set(kInterval, &value);
}

void SetToggle(kaxSimpleBox *root, bool on)
{
    // With no toggle, or with several, nothing is changed.
    if (kaxSimpleBox *toggle = only(root, Toggle)) {
        kaxBoolean const value(on);
        toggle->Set(kValue, &value);
    }
}

State ReadState(kaxSimpleBox *root)
{
    // Speed and toggle are reported separately, each with its own known flag, so a caller should
    // check the flag before using the value.
    State state;
    if (kaxSimpleBox *counter = only(root, Counter)) {
        if (auto const *n = dynamic_cast<kaxNumber const *>(counter->Gimme(kInterval))) {
            state.speed = SpeedCommandFor(static_cast<double>(*n));
            state.speedKnown = true;
        }
    }
    if (kaxBoolean const *value = toggle_value(only(root, Toggle))) {
        state.on = static_cast<bool>(*value);
        state.toggleKnown = true;
    }
    return state;
}

void FitTarget(kaxSimpleSceneBox *scene, kaxSimpleBox *box, bool moveToOrigin)
{
    if (!scene || !PlaysRole(box, Target) || !box->RefView())
        return;
    kaxSimpleView const *view = box->RefView();
    kadPosition const &lo = view->GetMinPos();
    kadPosition const &hi = view->GetMaxPos();
    // The largest of the three extents stands for the target's size, whichever way it is longest.
    float const e = std::max({hi.X() - lo.X(), hi.Y() - lo.Y(), hi.Z() - lo.Z()});
    float const h = view->GetOrbRadius() * 0.5f;
    if (moveToOrigin) {
        // The distance grows with the target: an orb radius of 2 gives h = 1 and a vector of (0,
        // 0, -10).
        scene->SetLookatMatrix(kadMatrix44(kadVector3(0, 0, -10 * h)));
        scene->SetEyeCenter(kadVector3(0, 0, 0));
        box->GlobalMoveTo(kadPosition(0, 0, 0));
    }
    // Read back after the optional move, so the distance below belongs to the new placement.
    auto const *lookat = dynamic_cast<kaxMatrix44 const *>(scene->Gimme(kaxSceneSlot::LookAt));
    if (!lookat)
        return;
    kadMatrix44 const &m = *lookat;
    float const d = box->GetPosition().Distance(kadPosition(m.GetVector()));
    // Takes a tenth of the distance to the target's near side. With d = 10 and e = 2 this gives
    // 0.9, and the far plane below becomes 110, ten times the distance to the far side.
    double nearPlane = (static_cast<double>(d) - e / 2.0) * 0.1;
    // A target larger than its distance to the eye would put the near plane behind the eye.
    if (nearPlane <= 0)
        nearPlane = kMinNear;
    float const farPlane = (e / 2 + d) * 10;
    kaxNumber const n(nearPlane), f(farPlane);
    scene->Set(kaxSceneSlot::Near, &n);
    scene->Set(kaxSceneSlot::Far, &f);
}

// Writes the scene with its toggle on, even when it is off in the editor. A toggle that is already
// on, missing or not unique is left untouched.
bool SaveWithRolling(kaxCoreKernel *kernel, kaxSimpleBox *root, kaxSimpleBox *scene, char const *path, void *cipher)
{
    if (!kernel)
        return false;
    kaxSimpleBox *toggle = only(root, Toggle);
    kaxBoolean const *value = toggle_value(toggle);
    bool const switched = value && !static_cast<bool>(*value);
    if (switched)
        SetToggle(root, true);
    bool const saved = kernel->Save(scene, path, true, cipher);
    // Switched back whether or not the save succeeded, so the open scene keeps the user's state.
    if (switched)
        SetToggle(root, false);
    return saved;
}

} // namespace rolling
