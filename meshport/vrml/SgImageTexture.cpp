/*
 * Registers the texture node's fields and, when a node is destroyed, turns 2D texturing off in
 * OpenGL.
 */
#include "SgImageTexture.h"
#include "SgObject.h"

#include <GL/gl.h>

#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgImageTexture::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgImageTexture", SgNode::NodeClassInfo());
}

SgImageTexture::SgImageTexture()
{
    if (!g_info)
        ClassRecord();
    RegisterMember("url", &url, 0);
    RegisterMember("repeatS", &repeatS, 1);
    RegisterMember("repeatT", &repeatT, 1);
    RegisterDone();
}

// glDisable acts on the calling thread's current context, so the context must be current when a
// node is destroyed.
SgImageTexture::~SgImageTexture()
{
    // Texturing is switched off with the node; its texture object belongs to the renderer's list.
    glDisable(GL_TEXTURE_2D);
    ReleaseMemberNodes();
}

SgClassInfo* SgImageTexture::ClassInfo() const
{
    return g_info;
}

SgNode* SgImageTexture::NewInstance()
{
    return new (SgNoThrow) SgImageTexture();
}
