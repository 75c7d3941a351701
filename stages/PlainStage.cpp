/*
 * Supplies the stage with a black-ambient sun light and one background colour, both kept as model
 * slots that UpdateView copies into the box.
 */
#include "PlainStage.h"

KAX_STAGE_VERSION_BLOCK("PlainStage");

namespace {
// Nick names of the slots the stage adds.
char const *const kStrings[] = {"視点固定光", "環境固定光", "背景色"};
} // namespace

KAX_STAGE_TYPE_MEMBERS(PlainStage, "PlainStage")
KAX_STAGE_MODEL_TYPE_MEMBERS(PlainStageModel, "PlainStageModel")

PlainStage::PlainStage(kaxCoreKernel *kernel) : StageBox(kernel) {}
PlainStage::~PlainStage() = default;

void PlainStage::follow_background()
{
    // UpdateView calls this before Redraw, so the new colour shows at once.
    kaxStage::FollowBackgroundColor(*this);
}

PlainStageModel::PlainStageModel() = default;
PlainStageModel::~PlainStageModel() = default;

void PlainStageModel::onInitSlots()
{
    // Runs first so that the stage's slots come after the scene's.
    kaxLegacySimpleSceneModel::onInitSlots();
    using kaxStage::Grey;
    add_lights(kaxStage::SunLight(kadColor(0.0f, 0.0f, 0.0f, 1.0f), Grey(0.4f)), kaxStage::TableString(kStrings, 1),
               kaxStage::TableString(kStrings, 2));
    // Id 3 picks kStrings[2], as ids start at 1.
    add_colour(kaxStage::BackgroundColor, Grey(0.3f), kaxStage::TableString(kStrings, 3));
}

KAX_STAGE_FACTORY(PlainStage)
