#include "HostedStage.h"

#include <GL/gl.h>

#include "kaxDraw.h"

KAX_STAGE_VERSION_BLOCK("HostedStage");

namespace {
char const *const kStrings[] = {"視点固定光", "環境固定光", "背景色１", "背景色２"};

// One pair of greys serves the box's constructor and the model's slot defaults, so they agree.
kadColor const kTop(0.6f, 0.6f, 0.6f, 1.0f);
kadColor const kBottom(0.3f, 0.3f, 0.3f, 1.0f);
} // namespace

KAX_STAGE_TYPE_MEMBERS(HostedStage, "HostedStage")
KAX_STAGE_MODEL_TYPE_MEMBERS(HostedStageModel, "HostedStageModel")

// A box made only by the factory (one read from a scene file) has the draw menu off too.
HostedStage::HostedStage(kaxCoreKernel *kernel) : StageBox(kernel), m_top(kTop), m_bottom(kBottom)
{
    SetDrawMenu(false, false, false, false, false);
}

HostedStage::~HostedStage() = default;

bool HostedStage::onInitialize()
{
    StageBox::onInitialize();
    SetDrawMenu(false, false, false, false, false);
    return true;
}

void HostedStage::follow_background()
{
    if (auto const *c = kaxStage::SlotAs<kaxColor>(*this, kaxStage::BGColor1))
        m_top = static_cast<kadColor const &>(*c);
    if (auto const *c = kaxStage::SlotAs<kaxColor>(*this, kaxStage::BGColor2))
        m_bottom = static_cast<kadColor const &>(*c);
}

// One quad over the whole viewport, in device coordinates, that leaves the depth buffer alone: the
// scene drawn afterwards lies in front of it. No guide drawings.
void HostedStage::setBackground(kaxDraw &draw, KAX_DRAWMODE mode)
{
    if (mode != KAX_DRAW_OPAQUE)
        return;
    draw.SetEnableLight(false);
    draw.PushProjectionMatrix();
    draw.SetProjectionIdentity();
    draw.PushLookatMatrix();
    draw.SetLookatIdentity();
    glDepthMask(GL_FALSE);
    draw.DrawGradientQuad(m_top, m_bottom);
    draw.PopLookatMatrix();
    draw.PopProjectionMatrix();
    glDepthMask(GL_TRUE);
    draw.SetLineWidth(1.0f);
    draw.SetEnableLight(true);
}

HostedStageModel::HostedStageModel() = default;
HostedStageModel::~HostedStageModel() = default;

void HostedStageModel::onInitSlots()
{
    kaxLegacySimpleSceneModel::onInitSlots();
    using kaxStage::Grey;
    add_lights(kaxStage::SunLight(kadColor(0.0f, 0.0f, 0.0f, 1.0f), Grey(0.4f)), kaxStage::TableString(kStrings, 1),
               kaxStage::TableString(kStrings, 2));
    add_colour(kaxStage::BGColor1, kTop, kaxStage::TableString(kStrings, 3));
    add_colour(kaxStage::BGColor2, kBottom, kaxStage::TableString(kStrings, 4));
}

KAX_STAGE_FACTORY(HostedStage)
