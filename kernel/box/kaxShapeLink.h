#pragma once
// The seam between views and the shape class (kaxShape). It starts out with the kernel's own
// shapes; an empty link removes them, so views hold none and SHAPE elements of a scene text make
// nothing and are passed over.
class kaxObject;
class kaxShape;
class kadPosition;

struct kaxShapeLink {
    kaxShape *(*create)() = nullptr;                      // a new empty shape
    kaxObject *(*as_object)(kaxShape *shape) = nullptr;   // the shape as a kernel object
    kaxShape *(*from_object)(kaxObject *object) = nullptr; // the object as a shape, or null
    float (*radius)(kaxShape const *shape) = nullptr;     // bounding radius
    kadPosition const &(*max_pos)(kaxShape const *shape) = nullptr;
    kadPosition const &(*min_pos)(kaxShape const *shape) = nullptr;
    bool (*get_cull_face)(kaxShape const *shape) = nullptr;
    void (*set_cull_face)(kaxShape *shape, bool cull) = nullptr;
};

// Replaces the installed link (an empty link removes it).
void kaxSetShapeLink(kaxShapeLink const &link);
kaxShapeLink const &kaxRefShapeLink();
// Shape ownership through the link; each does nothing (or answers null) without it.
void kaxDeleteShape(kaxShape *shape);
kaxShape *kaxCopyShape(kaxShape const *shape);
kaxObject const *kaxShapeObject(kaxShape const *shape);
