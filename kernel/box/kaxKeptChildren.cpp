// The children of a scene box drawn from a kept display list while they stay as they were.
#include "kaxKeptChildren.h"

#include <cstring>

#include "kaxShape.h"
#include "kaxSimpleBox.h"
#include "kaxSimpleView.h"

namespace {
enum : unsigned char { kShown = 1, kViewShown = 2, kWireFrame = 4, kCulled = 8 };

// Whether a material of the shape names a texture.
bool textured(kaxShape const &shape)
{
    katArray<kaxMaterial> const &materials = shape.Materials();
    for (unsigned i = 0; i < materials.GetLength(); ++i)
        if (materials[i].GetTextureID() != kaxShape::kNone)
            return true;
    return false;
}

// Asks for the memory of three lines from `p` on (the fields a check reads of a box, view or
// shape lie within them) ahead of their use: a check visits objects all over the heap.
void prefetch(void const *p, unsigned firstLine)
{
    char const *c = static_cast<char const *>(p) + 64 * firstLine;
    __builtin_prefetch(c);
    __builtin_prefetch(c + 64);
    __builtin_prefetch(c + 128);
}

bool same_matrix(kadMatrix44 const &a, kadMatrix44 const &b)
{
    return std::memcmp(a.data(), b.data(), 16 * sizeof(float)) == 0;
}
} // namespace

bool kaxKeptChildren::see(kaxSimpleBox const &box, unsigned &at)
{
    // A box of another class may draw differently from one frame to the next.
    if (!box.drawnByKernel())
        return false;
    Seen now;
    now.box = &box;
    bool const shown = box.GetShowHide();
    if (shown) {
        now.flags |= kShown;
        now.children = box.RefChildren().GetLength();
        if (kaxSimpleView const *view = box.RefView()) {
            now.view = view;
            now.matrix = view->GetMatrix();
            now.scaleMatrix = view->GetScaleMatrix();
            now.scale[0] = view->GetScaleX();
            now.scale[1] = view->GetScaleY();
            now.scale[2] = view->GetScaleZ();
            if (view->GetVisible())
                now.flags |= kViewShown;
            if (view->GetWireFrame())
                now.flags |= kWireFrame;
            if (kaxShape const *shape = view->RefShape()) {
                // Textures live outside the shape: their drawing is not kept.
                if (m_textures && shape->TexCoords().GetLength() > 0 && textured(*shape))
                    return false;
                now.shape = shape;
                now.revision = shape->GetRevision();
                now.mainMaterial = shape->GetDefaultMaterial();
                if (shape->GetCullFace())
                    now.flags |= kCulled;
            }
        }
    }
    if (!m_differs && at < m_seen.size()) {
        Seen const &was = m_seen[at];
        m_differs = was.box != now.box || was.view != now.view || was.shape != now.shape ||
                    was.revision != now.revision || was.flags != now.flags || was.children != now.children ||
                    was.mainMaterial != now.mainMaterial || std::memcmp(was.scale, now.scale, sizeof now.scale) != 0 ||
                    !same_matrix(was.matrix, now.matrix) || !same_matrix(was.scaleMatrix, now.scaleMatrix);
    } else {
        m_differs = true;
    }
    if (m_differs) {
        if (at < m_seen.size())
            m_seen[at] = now;
        else
            m_seen.push_back(now);
    }
    ++at;
    if (!shown)
        return true;
    return see_children(box.RefChildren(), at);
}

bool kaxKeptChildren::see_children(katArray<kaxSimpleBox *> const &children, unsigned &at)
{
    // Boxes eight ahead, their views four ahead and their shapes two ahead are on their way in
    // while this one is compared.
    unsigned const n = children.GetLength();
    for (unsigned i = 0; i < n; ++i) {
        if (i + 8 < n)
            prefetch(children[i + 8], 0);
        if (i + 4 < n)
            if (kaxSimpleView const *view = children[i + 4]->RefView())
                prefetch(view, 0);
        if (i + 2 < n)
            if (kaxSimpleView const *view = children[i + 2]->RefView())
                if (kaxShape const *shape = view->RefShape())
                    prefetch(shape, 0), prefetch(shape, 3);
        if (!see(*children[i], at))
            return false;
    }
    return true;
}

bool kaxKeptChildren::check(kaxSimpleBox const &box, bool textures)
{
    m_differs = false;
    m_textures = textures;
    unsigned long long const releases = kaxDrawCache::Releases();
    if (releases != m_releases) {
        m_releases = releases;
        m_differs = true;
    }
    unsigned at = 0;
    if (!see_children(box.RefChildren(), at)) {
        // Seen only in part: nothing kept so far may be called again.
        m_seen.clear();
        ++m_generation;
        return false;
    }
    if (at != m_seen.size()) {
        m_seen.resize(at);
        m_differs = true;
    }
    if (m_differs)
        ++m_generation;
    return true;
}

void kaxKeptChildren::Draw(kaxSimpleBox const &box, kaxDraw &draw, KAX_DRAWMODE mode, void (*walk)(void *),
                           void *arg)
{
    unsigned space = 0, state = 0;
    if (!draw.KeepableWalk(space, state)) {
        walk(arg);
        return;
    }
    // The second pass of a frame finds the boxes as the first one did: between the two only the
    // kernel's scene and the first pass's walk ran, over boxes of the kernel's own classes, which
    // change nothing.
    bool const textures = draw.GetEnableTexCoord();
    bool const second = mode == KAX_DRAW_TRANSPARENT && m_checkedMode == KAX_DRAW_OPAQUE &&
                        m_checkedSerial == draw.GetSerial() && textures == m_textures;
    if (!second)
        m_checkedOwn = check(box, textures);
    m_checkedSerial = draw.GetSerial();
    m_checkedMode = mode;
    if (!m_checkedOwn) {
        walk(arg);
        return;
    }
    unsigned const key = (state << 3) | (static_cast<unsigned>(mode) & 7);
    Kept *kept = nullptr;
    for (Kept &k : m_kept)
        if (k.space == space && k.key == key)
            kept = &k;
    if (!kept) {
        m_kept.emplace_back();
        kept = &m_kept.back();
        kept->space = space;
        kept->key = key;
    }
    if (kept->list != 0 && kept->made == m_generation) {
        draw.CallKeptWalk(kept->list, kept->left);
        return;
    }
    // Made only from a walk that finds the boxes as the last one left them: that walk made the
    // shapes' own lists, which the kept one then calls.
    if (kept->walked != m_generation) {
        kept->walked = m_generation;
        walk(arg);
        return;
    }
    if (kept->list == 0) {
        kaxDrawCache::Entry entry;
        entry.space = space;
        entry.key = key;
        entry.list = kaxDrawCache::NewList(space);
        if (entry.list == 0) {
            walk(arg);
            return;
        }
        kept->list = m_lists.Add(entry).list;
    }
    kept->made = 0;
    draw.StartKeptWalk(kept->list);
    try {
        walk(arg);
    } catch (...) {
        draw.EndKeptWalk(kept->left);
        throw;
    }
    draw.EndKeptWalk(kept->left);
    kept->made = m_generation;
}
