// Viewpoint, a bindable node. The first viewpoint made while none is bound binds itself; later ones
// bind on a bind event (whatever its value). The bound viewpoint is process-wide.
#pragma once

#include "SgMatrix.h"
#include "SgBindableNode.h"

class SgViewpoint : public SgBindableNode {
public:
    SgViewpoint();
    ~SgViewpoint() override;
    const char* ClassName() const override { return "SgViewpoint"; }
    SgClassInfo* ClassInfo() const override;
    int ExecTraverse(SgMatrix*) override { return 0; }
    SgNode* NewInstance() override;
    // When this is the bound viewpoint, the default viewpoint is bound in its place.
    void OnRelease() override;
    // Keeps a copy of the nodes from the root to this viewpoint; the count copied, 0 when the array
    // cannot be made.
    int SetPath(int count, SgNode* const* nodes);
    int PathCount() const { return pathCount_; }
    SgNode* const* Path() const { return path_; }
    // The translations and rotations of the Transforms on the path, then position and orientation.
    void GetPlacement(SgMatrix& matrix) const;
    int IsPerspective() const { return perspective_; }
    // Sets up the current OpenGL projection for a viewport of that size.
    void Projection(int width, int height) const;

    // The bound viewpoint, or null.
    static SgViewpoint* Bound();

    SgSFFloat fieldOfView;
    SgSFBool jump;
    SgSFRotation orientation;
    SgSFVec3f position;
    SgSFString description;

    // Set by the renderer's look-at.
    SgMatrix viewMatrix;
    SgVec3f viewVector;
    float nearDistance = 1.0f;
    float farDistance = 1000.0f;

    static SgClassInfo* ClassRecord();

private:
    int pathCount_ = 0;
    SgNode** path_ = nullptr;
    int perspective_ = 1;
};

// The viewpoint bound when the bound one is released: made with default fields on first use, held
// for the life of the process. Null when it cannot be made (the next call tries again).
SgViewpoint* DefaultViewpoint();
