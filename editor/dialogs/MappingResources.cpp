// The pictures of the four arrow buttons of the mapping group: mirror left-right, mirror
// top-bottom, turn back a quarter and turn on a quarter, each 18 x 18, black and then the same in
// grey for the disabled buttons, with their mask (black where a picture shows).
#include "MappingControls.h"
#include "MappingRes.h"
#include "kaxUiResources.h"

#include <cmath>
#include <vector>

namespace {

constexpr int kCell = 18;
constexpr int kCells = 8;
constexpr int kWidth = kCell * kCells;

struct Strip {
    std::vector<DWORD> image = std::vector<DWORD>(size_t(kWidth) * kCell, 0x000000);
    std::vector<DWORD> mask = std::vector<DWORD>(size_t(kWidth) * kCell, 0xFFFFFF);
    // Marks a pixel of the arrow in cell `cell` and its grey twin four cells on.
    void dot(int cell, int x, int y)
    {
        if (x < 0 || y < 0 || x >= kCell || y >= kCell)
            return;
        for (int twin : {cell, cell + 4}) {
            size_t const at = size_t(y) * kWidth + size_t(twin * kCell + x);
            image[at] = twin == cell ? 0x000000 : 0x808080;
            mask[at] = 0x000000;
        }
    }
    // A head of an arrow whose tip is at (x, y), pointing along (dx, dy) (one of the four axes).
    void head(int cell, int x, int y, int dx, int dy)
    {
        for (int back = 0; back < 4; ++back)
            for (int side = -back; side <= back; ++side)
                dot(cell, x - dx * back + dy * side, y - dy * back + dx * side);
    }
    // Three quarters of a circle about the cell's centre with a head at its end; `clockwise`
    // says which way the head points on the screen.
    void turn(int cell, bool clockwise)
    {
        for (int degree = 0; degree <= 270; degree += 3) {
            double const a = (clockwise ? 180 - degree : degree) * 3.14159265358979 / 180.0;
            dot(cell, int(std::lround(8.5 + 5.5 * std::cos(a))), int(std::lround(8.5 - 5.5 * std::sin(a))));
        }
        // The arc ends at the top (clockwise from the left) or the bottom (counter-clockwise from the right).
        if (clockwise)
            head(cell, 12, 3, 1, 0);
        else
            head(cell, 12, 14, 1, 0);
    }
};

Strip const &strip()
{
    static Strip const s = [] {
        Strip s;
        for (int x = 2; x <= 15; ++x)
            s.dot(0, x, 8), s.dot(0, x, 9);
        s.head(0, 1, 8, -1, 0);
        s.head(0, 16, 9, 1, 0);
        for (int y = 2; y <= 15; ++y)
            s.dot(1, 8, y), s.dot(1, 9, y);
        s.head(1, 8, 1, 0, -1);
        s.head(1, 9, 16, 0, 1);
        s.turn(2, false);
        s.turn(3, true);
        return s;
    }();
    return s;
}

} // namespace

void RegisterMappingArrows()
{
    static bool const registered = [] {
        static KAX_BITMAP_IMAGE const image = {kWidth, kCell, strip().image.data()};
        static KAX_BITMAP_IMAGE const mask = {kWidth, kCell, strip().mask.data()};
        kaxRegisterBitmapResource(nullptr, IDB_MAPPING_ARROWS, &image);
        kaxRegisterBitmapResource(nullptr, IDB_MAPPING_ARROWS_MASK, &mask);
        return true;
    }();
    (void)registered;
}
