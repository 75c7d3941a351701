// Shared by the renderer's drawing files.
#pragma once

class SgMFNode;
class SgMatrix;
class SgNode;

// Pushes (pops) the selection name of the traversal mode: the current pick in mode 1, the current
// root index in mode 2; nothing otherwise or for a negative value.
void SgPushPickName();
void SgPopPickName();
// The group traversal: pick naming, the group's pointing sensor and every child in order; the first
// nonzero child result.
int SgTraverseGroup(SgNode* group, SgMFNode& children, SgMatrix* state);
// The colour left by the last material for unlit geometry (RGBA, alpha 0).
const float* SgUnlitColour();
