// A cross section swept along a spine. set_crossSection, set_orientation, set_scale and set_spine replace
// those fields.
#pragma once
#include "SgObject.h"

#include <new>

#include "SgNode.h"

class SgExtrusion : public SgNode {
public:
    SgExtrusion();
    ~SgExtrusion() override;
    const char* ClassName() const override { return "SgExtrusion"; }
    SgClassInfo* ClassInfo() const override;
    int ExecTraverse(SgMatrix* state) override;
    SgNode* NewInstance() override { return new (SgNoThrow) SgExtrusion(); }
    // The set_ events have already replaced their field when they arrive here.
    int ExecSpecialEvent(const char* name, SgField* field, SgRouter* router) override;
    // The ring of spine point i, at most capacity points; 0, or 1 when no ring can be formed.
    int GetSection(int* count, SgVec3f* points, int capacity, int i);

    SgSFBool beginCap;
    SgSFBool ccw;
    SgSFBool convex;
    SgSFFloat creaseAngle;
    SgMFVec2f crossSection;
    SgSFBool endCap;
    SgMFRotation orientation;
    SgMFVec2f scale;
    SgSFBool solid;
    SgMFVec3f spine;

    static SgClassInfo* ClassRecord();
};
