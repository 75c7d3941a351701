/*
 * Keeps one process-wide bound viewpoint in g_bound and hands that role on when its holder is
 * released. A viewpoint constructed while none is bound takes the role; OnRelease passes it to
 * DefaultViewpoint(), which makes its object on demand and keeps a reference of its own. SetPath
 * stores a path of node pointers, and GetPlacement combines that path with the viewpoint's own
 * position and orientation into a matrix.
 */
#include "SgViewpoint.h"
#include "SgObject.h"

#include <cstring>
#include <new>

#include "SgClassInfo.h"
#include "SgTransform.h"

namespace {
SgClassInfo* g_info = nullptr;
SgNode* g_bound = nullptr;
}

SgClassInfo* SgViewpoint::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgViewpoint", SgNode::NodeClassInfo());
}

SgViewpoint::SgViewpoint()
    : SgBindableNode(&g_bound, true)
{
    if (!g_info)
        ClassRecord();
    fieldOfView.Set(0.7853981633974483f);
    position.Set(SgVec3f(0.0f, 0.0f, 10.0f));
    RegisterMember("fieldOfView", &fieldOfView, 0);
    RegisterMember("jump", &jump, 0);
    RegisterMember("orientation", &orientation, 0);
    RegisterMember("position", &position, 0);
    RegisterMember("description", &description, 1);
    RegisterEventIn("bind");
    RegisterDone();
    // Moves by the opposite of the default position (0, 0, 10), so the two must be changed
    // together.
    viewMatrix.Translate(0.0f, 0.0f, -10.0f);
    if (!g_bound)
        Bind();
}

SgViewpoint::~SgViewpoint()
{
    delete[] path_;
    ReleaseMemberNodes();
}

SgClassInfo* SgViewpoint::ClassInfo() const
{
    return g_info;
}

SgNode* SgViewpoint::NewInstance()
{
    return new (SgNoThrow) SgViewpoint();
}

SgViewpoint* SgViewpoint::Bound()
{
    return static_cast<SgViewpoint*>(g_bound);
}

void SgViewpoint::OnRelease()
{
    if (!IsBound())
        return;
    SgViewpoint* fallback = DefaultViewpoint();
    // When the default viewpoint itself is being released, or none could be made, the role is
    // given up instead.
    if (fallback && fallback != this)
        fallback->Bind();
    else
        Unbind();
}

int SgViewpoint::SetPath(int count, SgNode* const* nodes)
{
    delete[] path_;
    path_ = nullptr;
    if (count <= 0 || !nodes) {
        pathCount_ = 0;
        return 0;
    }
    path_ = new (SgNoThrow) SgNode*[static_cast<std::size_t>(count)];
    if (!path_)
        return 0;
    // Copies bare pointers without taking references, so the path does not keep its nodes alive.
    for (int i = 0; i < count; ++i)
        path_[i] = nodes[i];
    pathCount_ = count;
    return count;
}

void SgViewpoint::GetPlacement(SgMatrix& m) const
{
    m.Identity();
    for (int i = 0; i < pathCount_ && path_; ++i) {
        SgNode* n = path_[i];
        // The exact class name is what makes the cast below valid; nulls and nodes of other class
        // names add nothing.
        if (!n || std::strcmp(n->ClassName(), "SgTransform") != 0)
            continue;
        const SgTransform* t = static_cast<const SgTransform*>(n);
        m.Translate(*t->translation.Get());
        m.Rotate(*t->rotation.Get());
    }
    m.Translate(*position.Get());
    m.Rotate(*orientation.Get());
}

namespace {
// Holds the default viewpoint with a reference of its own, so that no scene can release it, and
// destroys it once at process end.
struct DefaultViewpointHolder {
    SgViewpoint* viewpoint = nullptr;
    bool destroyed = false;
    ~DefaultViewpointHolder()
    {
        if (!viewpoint || destroyed)
            return;
        destroyed = true;
        if (g_bound == viewpoint)
            g_bound = nullptr;
        delete viewpoint;
        viewpoint = nullptr;
    }
};
DefaultViewpointHolder g_default;
}

SgViewpoint* DefaultViewpoint()
{
    // Once the holder's destructor has run, destroyed stays true and null is returned, so no new
    // object is made during process exit.
    if (!g_default.viewpoint && !g_default.destroyed) {
        g_default.viewpoint = new (SgNoThrow) SgViewpoint();
        SgNode::AddRef(g_default.viewpoint);
    }
    return g_default.viewpoint;
}
