// Plane sensor: turns pointer motion into translations in the sensor's z = offset plane.
// The pointer ray needs the view: the renderer installs the query that reports it.
#pragma once

#include "SgDragSensor.h"

// What the pointer ray needs from the renderer: the field of view in degrees, the aspect and the
// viewport size in pixels. Returns 0 when it filled them.
using SgViewQuery = int (*)(float* fieldOfViewDegrees, float* aspect, int* width, int* height);

class SgPlaneSensor : public SgDragSensor {
public:
    SgPlaneSensor();
    ~SgPlaneSensor() override;
    const char* ClassName() const override { return "SgPlaneSensor"; }
    SgClassInfo* ClassInfo() const override;
    SgNode* NewInstance() override;
    int ExecTraverse(SgMatrix*) override { return 0; }
    int BeginDrag(const SgMatrix& pick, int x, int y) override;
    int EndDrag() override;
    int Drag(int x, int y) override;

    // Projects a pointer position onto the sensor's plane, in the sensor's coordinates; 0 with the
    // point, 1 without a bound viewpoint, view or intersection.
    int Project(int x, int y, SgVec3f* point) const;
    const SgVec3f& LastTranslation() const { return lastTranslation_; }

    // The process-wide view query (null: no view, so no projection).
    static void SetViewQuery(SgViewQuery query);

    SgSFBool autoOffset;
    SgSFBool enabled;
    SgSFVec2f maxPosition;
    SgSFVec2f minPosition;
    SgSFVec3f offset;

    static SgClassInfo* ClassRecord();

private:
    SgVec3f lastTranslation_;
};
