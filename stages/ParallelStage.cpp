#include "ParallelStage.h"

#include <algorithm>
#include <cmath>

#include "kaxDraw.h"
#include "kaxMatrix44.h"
#include "kaxNumber.h"
#include "kaxVector3.h"
#include "kaxWindow.h"

KAX_STAGE_VERSION_BLOCK("ParallelStage");

namespace {
char const *const kStrings[] = {"視点固定光", "環境固定光", "背景色"};

// Half the narrower side of the view when the camera gives no depth to match.
float const kDefaultHalf = 15.0f;
// Half the perspective camera's 45 degrees, from the same value of pi the perspective uses.
double const kHalfAngle = 0.39269908169872375;

double number_or(kaxSimpleBox const &box, StrPtr const &name, double fallback)
{
    auto const *n = kaxStage::SlotAs<kaxNumber>(box, name);
    return n ? static_cast<double>(*n) : fallback;
}
} // namespace

KAX_STAGE_TYPE_MEMBERS(ParallelStage, "ParallelStage")
KAX_STAGE_MODEL_TYPE_MEMBERS(ParallelStageModel, "ParallelStageModel")

ParallelStage::ParallelStage(kaxCoreKernel *kernel) : StageBox(kernel) {}
ParallelStage::~ParallelStage() = default;

void ParallelStage::follow_background()
{
    kaxStage::FollowBackgroundColor(*this);
}

// Drawing and picking both come here, so both use the same projection.
void ParallelStage::setPerspective(kaxDraw &draw)
{
    using namespace kaxSceneSlot;
    double const nearPlane = number_or(*this, Near, 0.1);
    double const farPlane = number_or(*this, Far, 1000.0);
    kaxRect rect;
    if (draw.RefWindow())
        draw.RefWindow()->GetWindowRect(rect);
    // A side of 0 pixels (a window shrunk to nothing) counts as 1, so the aspect never divides by 0.
    float const w = static_cast<float>(std::max(rect.Width(), 1));
    float const h = static_cast<float>(std::max(rect.Height(), 1));

    // At the depth of the eye centre the view spans what the 45-degree perspective shows there.
    float half = kDefaultHalf;
    auto const *eye = kaxStage::SlotAs<kaxVector3>(*this, EyeCenter);
    auto const *lookAt = kaxStage::SlotAs<kaxMatrix44>(*this, LookAt);
    if (eye && lookAt) {
        kadPosition p(static_cast<kadVector3 const &>(*eye));
        static_cast<kadMatrix44 const &>(*lookAt).Transform(p);
        half = static_cast<float>(-(p.Z() * std::tan(kHalfAngle)));
    }
    float x = half, y = half;
    if (w >= h)
        x = half * w / h;
    else
        y = half * h / w;

    kadMatrix44 projection(1.0f);
    CreateOrthoMatrix(projection, -x, x, -y, y, nearPlane, farPlane);
    draw.MulProjectionMatrix(projection);
    // The slot shows the projection last used; set only when it changed.
    if (auto const *slot = kaxStage::SlotAs<kaxMatrix44>(*this, Projection))
        if (static_cast<kadMatrix44 const &>(*slot) != projection)
            SetProjectionMatrix(projection);
    if (auto const *camera = kaxStage::SlotAs<kaxMatrix44>(*this, LookAt))
        draw.MulLookatMatrix(*camera);
}

ParallelStageModel::ParallelStageModel() = default;
ParallelStageModel::~ParallelStageModel() = default;

void ParallelStageModel::onInitSlots()
{
    kaxLegacySimpleSceneModel::onInitSlots();
    using kaxStage::Grey;
    add_lights(kaxStage::SunLight(Grey(0.4f), kadColor(0.0f, 0.0f, 0.0f, 1.0f)), kaxStage::TableString(kStrings, 1),
               kaxStage::TableString(kStrings, 2));
    add_colour(kaxStage::BackgroundColor, Grey(0.3f), kaxStage::TableString(kStrings, 3));
}

KAX_STAGE_FACTORY(ParallelStage)
