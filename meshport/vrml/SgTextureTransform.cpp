/*
 * Supplies the fields of a 2D transformation with their registration and class record. The
 * constructor sets up the values, while the traversal declared in the class is what takes the
 * matrix state.
 */
#include "SgTextureTransform.h"
#include "SgObject.h"

#include <new>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
}

SgClassInfo* SgTextureTransform::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgTextureTransform", SgNode::NodeClassInfo());
}

SgTextureTransform::SgTextureTransform()
{
    if (!g_info)
        ClassRecord();
    // A scale of one leaves coordinates as they are.
    scale.Set(SgVec2f(1.0f, 1.0f));
    RegisterMember("center", &center, 0);
    RegisterMember("rotation", &rotation, 0);
    RegisterMember("scale", &scale, 0);
    RegisterMember("translation", &translation, 0);
    RegisterDone();
}

SgTextureTransform::~SgTextureTransform()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgTextureTransform::ClassInfo() const
{
    return g_info;
}

SgNode* SgTextureTransform::NewInstance()
{
    return new (SgNoThrow) SgTextureTransform();
}
