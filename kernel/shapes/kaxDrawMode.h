#pragma once
// The drawing pass (0-2) and, for picking, the depth a pick resolves to (3-7).
#ifndef KAX_DRAWMODE_DEFINED
#define KAX_DRAWMODE_DEFINED
enum KAX_DRAWMODE : int {
    KAX_DRAW_OPAQUE = 0,
    KAX_DRAW_TRANSPARENT = 1,
    KAX_DRAW_WIREFRAME = 2,
    KAX_PICK_NONE = 3,
    KAX_PICK_BOX = 4,
    KAX_PICK_FACE = 5,
    KAX_PICK_LINE = 6,
    KAX_PICK_POINT = 7,
};
#endif
