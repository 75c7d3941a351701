/*
 * Registers the node's class record and its three fields, and switches texturing off when a node
 * is destroyed.
 */
#include "SgPixelTexture.h"
#include "SgObject.h"

#include <GL/gl.h>

#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgPixelTexture::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgPixelTexture", SgNode::NodeClassInfo());
}

SgPixelTexture::SgPixelTexture()
{
    if (!g_info)
        ClassRecord();
    RegisterMember("image", &image, 0);
    RegisterMember("repeatS", &repeatS, 1);
    RegisterMember("repeatT", &repeatT, 1);
    RegisterDone();
}

SgPixelTexture::~SgPixelTexture()
{
    // Texturing is switched off with the node; its texture object belongs to the renderer's list.
    glDisable(GL_TEXTURE_2D);
    // Has to run in this destructor: the registered fields are members of this class and are gone
    // before the base destructor starts.
    ReleaseMemberNodes();
}

SgClassInfo* SgPixelTexture::ClassInfo() const
{
    return g_info;
}

SgNode* SgPixelTexture::NewInstance()
{
    return new (SgNoThrow) SgPixelTexture();
}
