#include "kaxWin32Cursors.h"

#include "kaxUiResources.h"

namespace {

constexpr WORD kPointingHand = 105;
constexpr WORD kGrabbingHand = 101;

// '#' black, '.' white, blank transparent; rows below the last given are transparent.
char const *const kPointingRows[32] = {
    "  ##",
    " #..#",
    " #..#",
    " #..#",
    " #..#",
    " #..###",
    " #..#..###",
    " #..#..#..##",
    " #..#..#..#.#",
    "##..#..#..#..#",
    "#.#..........#",
    "#..#.........#",
    " #...........#",
    "  #..........#",
    "  #.........#",
    "   #........#",
    "   #.......#",
    "    #......#",
    "    #......#",
    "    ########",
};

char const *const kGrabbingRows[32] = {
    "",
    "",
    "",
    "",
    "    ## ## ##",
    "   #..#..#..##",
    "   #..#..#..#.#",
    " ## #........#",
    "#..##........#",
    "#...#........#",
    " #...........#",
    "  #..........#",
    "  #..........#",
    "   #........#",
    "   #........#",
    "    #......#",
    "    ########",
};

// Hot spots: the fingertip, and the middle of the closed hand.
KAX_CURSOR_IMAGE const kPointing{32, 32, 3, 0, kPointingRows};
KAX_CURSOR_IMAGE const kGrabbing{32, 32, 7, 12, kGrabbingRows};

char const g_instanceTag = 0;

} // namespace

HINSTANCE kaxKernelInstance()
{
    // One handle per copy of the kernel in the process, as a library's instance handle is.
    return reinterpret_cast<HINSTANCE>(const_cast<char *>(&g_instanceTag));
}

HCURSOR kaxKernelCursor(int which)
{
    static bool const registered = kaxRegisterCursorResource(kaxKernelInstance(), kPointingHand, &kPointing) &&
                                   kaxRegisterCursorResource(kaxKernelInstance(), kGrabbingHand, &kGrabbing);
    static HCURSOR loaded[3] = {};
    if (which < 0 || which > 2)
        return nullptr;
    if (!loaded[which]) {
        if (which == 0)
            loaded[0] = LoadCursorA(nullptr, IDC_ARROW);
        else if (registered)
            loaded[which] = LoadCursorA(kaxKernelInstance(), MAKEINTRESOURCE(which == 1 ? kPointingHand : kGrabbingHand));
    }
    return loaded[which];
}
