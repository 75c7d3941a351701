#pragma once
// The scene's turning mechanism as the editor drives it: boxes found by role name (a counter
// whose "Interval" sets the speed, a toggle whose "Value" switches turning on and off, and the
// target the camera is fitted to). The editor only reads and writes their slots.
#include "StrPtr.h"
#include "katArray.h"

class kaxCoreKernel;
class kaxSimpleBox;
class kaxSimpleSceneBox;

namespace rolling {

extern StrPtr const Counter; // "RollingCounter"
extern StrPtr const Toggle;  // "RollingToggle"
extern StrPtr const Target;  // "RollingTarget"

// Speed commands of the Rotation menu.
enum : unsigned { SpeedFast = 32900, SpeedNormal = 32901, SpeedSlow = 32902 };
// Turning commands of the Rotation menu.
enum : unsigned { TurnOn = 210, TurnOff = 211 };

// Whether the box plays the role: its name and its box-info entry "Lulospin\Name" both say so.
bool PlaysRole(kaxSimpleBox const *box, StrPtr const &role);
// The boxes below the root playing the role (the root itself never): a box's matching children
// first, then the matches further down, child by child.
katArray<kaxSimpleBox *> FindNamedBoxes(kaxSimpleBox *root, StrPtr const &role);

double IntervalFor(unsigned speedCommand);
unsigned SpeedCommandFor(double interval);

// Sets "Interval" of every counter.
void SetInterval(kaxSimpleBox *root, unsigned speedCommand);
// Sets "Value" of the toggle when there is exactly one.
void SetToggle(kaxSimpleBox *root, bool on);

// What the Rotation menu should show for the scene: the speed and the on/off state, each only
// when exactly one readable counter (toggle) exists.
struct State {
    bool speedKnown = false;
    unsigned speed = SpeedNormal;
    bool toggleKnown = false;
    bool on = false;
    bool Enabled() const { return speedKnown && toggleKnown; }
};
State ReadState(kaxSimpleBox *root);

// The smallest near plane distance the fit writes: a near plane at 0 or behind the eye leaves
// no depth range to draw with.
constexpr double kMinNear = 0.001;
// Fits the scene's camera planes (and with moveToOrigin the camera and the box) to the target.
void FitTarget(kaxSimpleSceneBox *scene, kaxSimpleBox *box, bool moveToOrigin);

// Saves the scene with its toggle switched on, and puts the toggle back as it was.
bool SaveWithRolling(kaxCoreKernel *kernel, kaxSimpleBox *root, kaxSimpleBox *scene, char const *path,
                     void *cipher);

} // namespace rolling
