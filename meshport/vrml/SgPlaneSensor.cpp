/*
 * Turns pointer positions into translations by sending a ray from the eye through the pixel and
 * cutting it with a plane at the sensor's offset. BeginDrag seeds the last translation, Drag
 * projects the start and the current pixel and sends their difference, and EndDrag may store the
 * outcome as the new offset. Projection needs a bound viewpoint and an installed view query;
 * without them a drag sends nothing.
 */
#include "SgPlaneSensor.h"
#include "SgObject.h"

#include <cmath>
#include <new>

#include "SgClassInfo.h"
#include "SgPlane.h"
#include "SgViewpoint.h"

namespace {
SgClassInfo* g_info = nullptr;
SgViewQuery g_viewQuery = nullptr;
}

SgClassInfo* SgPlaneSensor::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgPlaneSensor", SgDragSensor::ClassRecord());
}

SgPlaneSensor::SgPlaneSensor()
{
    if (!g_info)
        ClassRecord();
    maxPosition.Set(SgVec2f(-1.0f, -1.0f));
    RegisterMember("autoOffset", &autoOffset, 0);
    RegisterMember("enabled", &enabled, 0);
    RegisterMember("maxPosition", &maxPosition, 0);
    RegisterMember("minPosition", &minPosition, 0);
    RegisterMember("offset", &offset, 0);
    RegisterDone();
}

SgPlaneSensor::~SgPlaneSensor()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgPlaneSensor::ClassInfo() const
{
    return g_info;
}

SgNode* SgPlaneSensor::NewInstance()
{
    return new (SgNoThrow) SgPlaneSensor();
}

void SgPlaneSensor::SetViewQuery(SgViewQuery query)
{
    g_viewQuery = query;
}

int SgPlaneSensor::BeginDrag(const SgMatrix& pick, int x, int y)
{
    const int result = SgDragSensor::BeginDrag(pick, x, y);
    // A release without a move then gives EndDrag the present offset to store, not the outcome of
    // an earlier drag.
    lastTranslation_ = *offset.Get();
    return result;
}

int SgPlaneSensor::EndDrag()
{
    const int result = SgDragSensor::EndDrag();
    // With autoOffset on, the next drag continues from where this one stopped.
    if (*autoOffset.Get() == SG_TRUE)
        offset.Set(lastTranslation_);
    return result;
}

int SgPlaneSensor::Project(int x, int y, SgVec3f* point) const
{
    const SgViewpoint* viewpoint = SgViewpoint::Bound();
    float fov = 0.0f, aspect = 0.0f;
    int w = 0, h = 0;
    if (!viewpoint || !g_viewQuery || g_viewQuery(&fov, &aspect, &w, &h) != 0 || w <= 0 || h <= 0)
        return 1;
    const float pi = 3.1415927f;
    const float r = std::tan(fov * aspect * pi / 360.0f), l = -r;
    const float t = std::tan(fov * pi / 360.0f), b = -t;
    const float sx = static_cast<float>(x) / static_cast<float>(w);
    const float sy = static_cast<float>(y) / static_cast<float>(h);
    // Pixel rows count downwards, so y = 0 maps to the top edge t and y = h to b; x = w / 2 gives
    // 0.
    const SgVec3f eyeDir((1.0f - sx) * l + sx * r, (1.0f - sy) * t + sy * b, -1.0f);
    SgVec3f dir, start;
    viewpoint->viewMatrix.TransformPoint(dir, eyeDir, 0.0f);
    viewpoint->viewMatrix.TransformPoint(start, SgVec3f(0.0f, 0.0f, 0.0f), 1.0f);
    // The pick matrix takes the sensor's coordinates to the world: the ray goes the other way, and the
    // hit stays in the sensor's coordinates, where its translation lives.
    SgVec3f localStart, localDir;
    pickMatrix_.InverseTransformPoint(localStart, start, 1.0f);
    pickMatrix_.InverseTransformPoint(localDir, dir, 0.0f);
    const SgPlane plane(*offset.Get(), SgVec3f(0.0f, 0.0f, -1.0f));
    SgVec3f hit;
    if (plane.Intersect(hit, localStart, localDir) != 0)
        return 1;
    *point = hit;
    return 0;
}

int SgPlaneSensor::Drag(int x, int y)
{
    SgVec3f startHit, hit;
    // Both pixels go through the same matrix and plane: a start hit at x = 1, a hit at x = 1.5 and
    // an offset of 0 give a translation of 0.5.
    if (Project(startX_, startY_, &startHit) != 0 || Project(x, y, &hit) != 0)
        return 0;
    const SgVec3f& o = *offset.Get();
    SgVec3f t(hit.x - startHit.x + o.x, hit.y - startHit.y + o.y, hit.z - startHit.z + o.z);
    SgSFVec3f trackPoint;
    trackPoint.Set(t);
    // Sent before the limits are applied, so trackPoint follows the pointer where translation
    // stops.
    SendEventOut("trackPoint", &trackPoint);
    const SgVec2f& lo = *minPosition.Get();
    const SgVec2f& hi = *maxPosition.Get();
    // The limits count only when the maximum exceeds the minimum on both axes; the constructor's
    // maximum of -1, -1 keeps them off against a minimum of 0, 0.
    if (hi.x > lo.x && hi.y > lo.y) {
        t.x = t.x < lo.x ? lo.x : (t.x > hi.x ? hi.x : t.x);
        t.y = t.y < lo.y ? lo.y : (t.y > hi.y ? hi.y : t.y);
    }
    SgSFVec3f translation;
    translation.Set(t);
    SendEventOut("translation", &translation);
    lastTranslation_ = t;
    return 0;
}
