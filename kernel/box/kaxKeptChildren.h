#pragma once
// The drawing of a scene box's children kept as one display list for each pass, list space and
// set of switches, so that a steady scene of many boxes costs one call a pass instead of a walk
// over every box, view and shape.
//
// Before each frame the children are compared with what the kept lists were made from: for every
// box in walk order its visibility, its view (placement, scale, shown, wire frame, shape) and the
// shape (change count, main material, culling), and the number of its children. Any difference
// makes the lists stale; so does a box, view, shape or face of another class (which may draw
// otherwise from frame to frame), a shape drawn with a texture, and any kept shape drawing let
// go meanwhile. A stale pass is walked as ever; a pass that finds the boxes as its last walk
// left them is walked once more while its list is made, and called from then on.
#include <vector>

#include "kadMatrix44.h"
#include "katArray.h"
#include "kaxDraw.h"
#include "kaxDrawCache.h"
#include "kaxDrawMode.h"

class kaxSimpleBox;

class kaxKeptChildren {
public:
    kaxKeptChildren() = default;
    kaxKeptChildren(kaxKeptChildren const &) = delete;
    kaxKeptChildren &operator=(kaxKeptChildren const &) = delete;

    // Draws the children of `box` in `mode`: by `walk(arg)` (the box's own walk over them), or
    // from the kept list where that draws the same.
    void Draw(kaxSimpleBox const &box, kaxDraw &draw, KAX_DRAWMODE mode, void (*walk)(void *), void *arg);

    // The boxes seen at the last check (for tests).
    unsigned SeenLength() const { return static_cast<unsigned>(m_seen.size()); }

private:
    // One box as a walk draws it.
    struct Seen {
        kaxSimpleBox const *box = nullptr;
        void const *view = nullptr;
        void const *shape = nullptr;
        unsigned long long revision = 0;
        kadMatrix44 matrix;
        kadMatrix44 scaleMatrix;
        float scale[3] = {};
        unsigned mainMaterial = 0;
        unsigned children = 0;
        unsigned char flags = 0;
    };
    struct Kept {
        unsigned space = 0;
        unsigned key = 0;
        unsigned list = 0;
        // The boxes' generation last walked, and the one the list shows (0: none).
        unsigned long long walked = 0;
        unsigned long long made = 0;
        kaxDraw::KeptEnd left;
    };

    // Compares the children of `box` with the boxes seen last and takes them in; false when one
    // of them is not drawn by the kernel's own classes, or with a texture (`textures`: the
    // context draws textures, and the shape has texture coordinates and a material naming one).
    bool check(kaxSimpleBox const &box, bool textures);
    bool see(kaxSimpleBox const &box, unsigned &at);
    bool see_children(katArray<kaxSimpleBox *> const &children, unsigned &at);

    std::vector<Seen> m_seen;
    // The last check: the context and pass it was made for, and whether it saw only boxes of the
    // kernel's own classes.
    unsigned long long m_checkedSerial = 0;
    KAX_DRAWMODE m_checkedMode = KAX_DRAW_WIREFRAME;
    bool m_checkedOwn = false;
    bool m_differs = false;
    bool m_textures = false;
    // Grows whenever the boxes differ from those seen before.
    unsigned long long m_generation = 1;
    unsigned long long m_releases = 0;
    std::vector<Kept> m_kept;
    // The lists' names, let go with the owner.
    kaxDrawCache m_lists;
};
