// Track bar, list view and image lists. Both controls are painted through the GDI by their own
// window procedures, so a program's subclass can paint them itself (or take part in the list's
// painting through NM_CUSTOMDRAW) and tests can read their pictures back.
#include "uiInternal.h"
#include "commctrl.h"
#include "kaxUiResources.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Image lists

struct KaxImageList {
    // Width and height of one picture. ImageList_Create accepts only 1 to 4096 for each, so the
    // row and column arithmetic below works with positive sizes.
    int cx = 0;
    int cy = 0;
    // Only ImageList_Add reads this, to decide whether its mask bitmap counts. ImageList_AddMasked
    // applies its colour key whatever the flag says.
    bool masked = false;
    // One entry per picture: cx * cy pixels, top row first; CLR_NONE marks a transparent pixel.
    std::vector<std::vector<COLORREF>> images;
};

namespace {

// A handle is the list's own address, and being in this vector is what makes it valid. Create adds
// the address and Destroy takes it out.
std::vector<KaxImageList*> liveLists;

// Compares addresses without looking through the pointer, so null or a handle that was already
// destroyed yields null here. The exported functions below go through this before they touch a
// list.
KaxImageList* listOf(HIMAGELIST h)
{
    return h && std::find(liveLists.begin(), liveLists.end(), h) != liveLists.end() ? h : nullptr;
}

// The bitmap's pixels, read through a memory context; false when it is no bitmap.
bool readPixels(HBITMAP bitmap, int& width, int& height, std::vector<COLORREF>& out)
{
    BITMAP bm{};
    // GetObjectA fills a BITMAP in full only for a bitmap handle, so the size check also turns
    // away other kinds of GDI object.
    if (!bitmap || GetObjectA(bitmap, sizeof(bm), &bm) != int(sizeof(bm)) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return false;
    width = bm.bmWidth;
    height = bm.bmHeight;
    HDC mem = CreateCompatibleDC(nullptr);
    if (!mem)
        return false;
    // A bitmap can be read through GetPixel only while it is selected into a context, and the
    // previous one has to go back before the context is deleted.
    HGDIOBJ old = SelectObject(mem, bitmap);
    // Masking to 24 bits keeps opaque pixels apart from CLR_NONE, which is 0xFFFFFFFF. Without it
    // a failed GetPixel, which returns that same value, would be stored as a transparent pixel.
    out.assign(size_t(width) * size_t(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[size_t(y) * size_t(width) + size_t(x)] = GetPixel(mem, x, y) & 0xFFFFFF;
    SelectObject(mem, old);
    DeleteDC(mem);
    return true;
}

// Cuts a strip into pictures; `transparent` says which pixels of the strip show nothing.
int addStrip(KaxImageList* list, int width, int height, const std::vector<COLORREF>& pixels,
             const std::vector<bool>& transparent)
{
    // A strip narrower than one picture adds nothing. Wider strips are cut into whole pictures and
    // the rest is dropped: 50 pixels at cx 16 give 3 pictures and lose the last 2 columns.
    if (list->cx <= 0 || list->cy <= 0 || width < list->cx)
        return -1;
    // The count before appending is the index of the first new picture, which is what the callers
    // return.
    int first = int(list->images.size());
    int count = width / list->cx;
    for (int i = 0; i < count; ++i) {
        // Starting from CLR_NONE means that rows below a strip shorter than cy stay transparent.
        // Rows of a taller strip beyond cy are ignored.
        std::vector<COLORREF> image(size_t(list->cx) * size_t(list->cy), CLR_NONE);
        for (int y = 0; y < list->cy && y < height; ++y)
            for (int x = 0; x < list->cx; ++x) {
                // Index into the whole strip, whose rows are `width` long. With width 48 and cx
                // 16, picture 1, column 2, row 1 reads pixel 48 + 18 = 66.
                size_t s = size_t(y) * size_t(width) + size_t(i * list->cx + x);
                if (!transparent[s])
                    image[size_t(y) * size_t(list->cx) + size_t(x)] = pixels[s];
            }
        list->images.push_back(std::move(image));
    }
    return first;
}

} // namespace

extern "C" {

// The last two parameters are ignored because the vector grows by itself, and of the flags only
// ILC_MASK is looked at. The caller owns the result and ends it with ImageList_Destroy.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int)
{
    if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096)
        return nullptr;
    auto* list = new KaxImageList;
    list->cx = cx;
    list->cy = cy;
    list->masked = (flags & ILC_MASK) != 0;
    liveLists.push_back(list);
    return list;
}

// The address leaves the registry before the memory goes. A list view still holding the handle
// then measures its pictures as 0 wide and draws none, because its image list calls fail the
// lookup.
BOOL ImageList_Destroy(HIMAGELIST h)
{
    KaxImageList* list = listOf(h);
    if (!list)
        return FALSE;
    liveLists.erase(std::find(liveLists.begin(), liveLists.end(), list));
    delete list;
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST h)
{
    KaxImageList* list = listOf(h);
    return list ? int(list->images.size()) : 0;
}

// Either output pointer may be null. On an unknown handle the outputs stay untouched, which is why
// iconWidth and iconHeight start theirs at 0.
BOOL ImageList_GetIconSize(HIMAGELIST h, int* cx, int* cy)
{
    KaxImageList* list = listOf(h);
    if (!list)
        return FALSE;
    if (cx)
        *cx = list->cx;
    if (cy)
        *cy = list->cy;
    return TRUE;
}

// Copies the pixels out of both bitmaps, so the caller keeps them and may delete them afterwards.
// Returns the index of the first new picture, or -1 for a bad handle, an unreadable image or a
// strip that is too narrow.
int ImageList_Add(HIMAGELIST h, HBITMAP image, HBITMAP mask)
{
    KaxImageList* list = listOf(h);
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;
    if (!list || !readPixels(image, width, height, pixels))
        return -1;
    std::vector<bool> transparent(pixels.size(), false);
    int mw = 0, mh = 0;
    std::vector<COLORREF> maskPixels;
    // A mask pixel other than black makes the picture pixel transparent. The mask may differ in
    // size from the image, so each is indexed with its own width, and image pixels the mask does
    // not reach stay opaque.
    if (list->masked && mask && readPixels(mask, mw, mh, maskPixels))
        for (int y = 0; y < height && y < mh; ++y)
            for (int x = 0; x < width && x < mw; ++x)
                transparent[size_t(y) * size_t(width) + size_t(x)] =
                    maskPixels[size_t(y) * size_t(mw) + size_t(x)] != 0;
    return addStrip(list, width, height, pixels, transparent);
}

// Makes each pixel equal to maskColor transparent. CLR_NONE as maskColor means no key, so the
// whole strip is opaque.
int ImageList_AddMasked(HIMAGELIST h, HBITMAP image, COLORREF maskColor)
{
    KaxImageList* list = listOf(h);
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;
    if (!list || !readPixels(image, width, height, pixels))
        return -1;
    std::vector<bool> transparent(pixels.size(), false);
    // The key is cut to 24 bits because readPixels did the same to the pixels; otherwise a key
    // with high bits set could not match.
    if (maskColor != CLR_NONE)
        for (size_t i = 0; i < pixels.size(); ++i)
            transparent[i] = pixels[i] == (maskColor & 0xFFFFFF);
    return addStrip(list, width, height, pixels, transparent);
}

// Index -1 empties the list. Removing one picture moves the later ones down by one, so indexes a
// program has stored beyond it then name other pictures.
BOOL ImageList_Remove(HIMAGELIST h, int index)
{
    KaxImageList* list = listOf(h);
    if (!list)
        return FALSE;
    if (index == -1) {
        list->images.clear();
        return TRUE;
    }
    if (index < 0 || size_t(index) >= list->images.size())
        return FALSE;
    list->images.erase(list->images.begin() + index);
    return TRUE;
}

// Transparent pixels are left out, so what is already in the target shows through. The drawing
// style is ignored, and an index outside the list draws nothing and returns FALSE, which the list
// view relies on for items without a valid picture.
BOOL ImageList_Draw(HIMAGELIST h, int index, HDC hdc, int x, int y, UINT)
{
    KaxImageList* list = listOf(h);
    if (!list || !hdc || index < 0 || size_t(index) >= list->images.size())
        return FALSE;
    const std::vector<COLORREF>& image = list->images[size_t(index)];
    for (int r = 0; r < list->cy; ++r)
        for (int c = 0; c < list->cx; ++c) {
            COLORREF p = image[size_t(r) * size_t(list->cx) + size_t(c)];
            if (p != CLR_NONE)
                SetPixel(hdc, x + c, y + r, p);
        }
    return TRUE;
}

// Takes the picture height from the bitmap, so the resource has to be a single row of pictures,
// each cx wide.
HIMAGELIST ImageList_LoadBitmapA(HINSTANCE module, LPCSTR name, int cx, int grow, COLORREF maskColor)
{
    HBITMAP bitmap = LoadBitmapA(module, name);
    if (!bitmap)
        return nullptr;
    BITMAP bm{};
    GetObjectA(bitmap, sizeof(bm), &bm);
    // If cx is not positive or is too large, Create returns null, and that null is what the caller
    // gets once the bitmap is deleted.
    HIMAGELIST list = ImageList_Create(cx, bm.bmHeight, maskColor == CLR_NONE ? 0 : ILC_MASK, 0, grow);
    // A strip that yields no picture, for instance one narrower than cx, must not leave an empty
    // list behind.
    if (list && ImageList_AddMasked(list, bitmap, maskColor) < 0) {
        ImageList_Destroy(list);
        list = nullptr;
    }
    // The pixels have been copied into the list by now, so the bitmap is released on success and
    // on failure alike.
    DeleteObject(bitmap);
    return list;
}

} // extern "C"

namespace kaxui {

namespace {

HWND parentOf(HWND hwnd)
{
    return GetParent(hwnd);
}

int controlId(HWND hwnd)
{
    return int(GetWindowLongPtrA(hwnd, GWLP_ID));
}

DWORD styleOf(HWND hwnd)
{
    return DWORD(GetWindowLongA(hwnd, GWL_STYLE));
}

// ---------------------------------------------------------------------------------------------
// Track bar

struct Track {
    // Both ends of the range belong to it. The range messages and TBM_SETPOS bring pos back
    // between min and max, or to min when max lies below min.
    int min = 0;
    int max = 100;
    int pos = 0;
    int page = 20;
    int line = 1;
    int ticFreq = 1;
    // True from a press on the thumb until the button goes up or the capture is lost. It also
    // selects the thumb's highlighted frame.
    bool dragging = false;
};

// State per window, made in WM_CREATE and dropped in WM_NCDESTROY. References into a std::map
// survive changes to other entries, but not the end of their own window, so code looks the window
// up again after messaging the parent.
std::map<HWND, Track> tracks;

constexpr int kTrackMargin = 8; // from the ends of the channel to the control's edges
// The thumb covers 5 pixels on each side of its centre, 11 in all. That is less than kTrackMargin,
// so it fits inside the control at both ends of the channel.
constexpr int kThumbHalf = 5;

bool vertical(HWND hwnd)
{
    return (styleOf(hwnd) & TBS_VERT) != 0;
}

// The client rectangle starts at 0, 0, so its right or bottom edge is the length.
int trackLength(HWND hwnd)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    return vertical(hwnd) ? rc.bottom : rc.right;
}

// Maps a position to the thumb's centre. With a length of 216 the span is 200, so position 25 of
// 0..100 lands at 8 + 25 * 200 / 100 = 58. The product is taken in 64 bits because a wide range
// times the span can exceed an int.
int pixelOfPos(HWND hwnd, const Track& t)
{
    int span = std::max(0, trackLength(hwnd) - 2 * kTrackMargin);
    // An empty or reversed range would divide by zero or run backwards, so the thumb rests at the
    // start.
    if (t.max <= t.min)
        return kTrackMargin;
    return kTrackMargin + int((long long)(t.pos - t.min) * span / (t.max - t.min));
}

// The inverse of pixelOfPos. Adding half the span rounds to the nearest position: with span 200
// and range 0..100, pixel 59 gives (51 * 100 + 100) / 200 = 26.
int posOfPixel(HWND hwnd, const Track& t, int p)
{
    int span = trackLength(hwnd) - 2 * kTrackMargin;
    if (span <= 0 || t.max <= t.min)
        return t.min;
    long long v = t.min + ((long long)(p - kTrackMargin) * (t.max - t.min) + span / 2) / span;
    // While the mouse is captured the pointer can be far outside the control, so the result is
    // limited to the range.
    return int(std::clamp<long long>(v, t.min, t.max));
}

// Only the low 16 bits of the position fit beside the code. A parent with a wider range has to ask
// with TBM_GETPOS, using the window handle in lParam.
void scrollParent(HWND hwnd, int code, int pos)
{
    HWND parent = parentOf(hwnd);
    if (parent)
        SendMessageA(parent, vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(WORD(code), WORD(pos)),
                     reinterpret_cast<LPARAM>(hwnd));
}

// Moves the position and tells the parent; the track may be gone after the message.
void moveTrack(HWND hwnd, int pos, int code)
{
    // The parent is told even when the position did not change, such as a page step at the end of
    // the range. The new value is stored before the message, so a TBM_GETPOS from the parent
    // already sees it, and `t` is not used after it.
    auto it = tracks.find(hwnd);
    if (it == tracks.end())
        return;
    Track& t = it->second;
    pos = std::clamp(pos, t.min, t.max);
    if (pos != t.pos) {
        t.pos = pos;
        InvalidateRect(hwnd, nullptr, FALSE);
    }
    scrollParent(hwnd, code, pos);
}

void paintTrack(HWND hwnd, const Track& t, HDC hdc)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    HWND parent = parentOf(hwnd);
    // The parent may supply the background brush, so that the control blends into a coloured
    // dialog. The brush stays the parent's and is not deleted here; button face is the fallback.
    HBRUSH brush = parent ? reinterpret_cast<HBRUSH>(SendMessageA(parent, WM_CTLCOLORSTATIC,
                                                                   reinterpret_cast<WPARAM>(hdc),
                                                                   reinterpret_cast<LPARAM>(hwnd)))
                          : nullptr;
    FillRect(hdc, &rc, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
    bool vert = vertical(hwnd);
    int length = vert ? rc.bottom : rc.right;
    int across = vert ? rc.right : rc.bottom;
    int mid = across / 2;
    int at = pixelOfPos(hwnd, t);
    // Takes coordinates as along and across the channel and swaps them for a vertical bar, so one
    // set of drawing code serves both directions. For example box(10, 3, 21, 19) becomes left 3,
    // top 10, right 19, bottom 21 when vertical.
    auto box = [vert](int a0, int b0, int a1, int b1) {
        return vert ? RECT{b0, a0, b1, a1} : RECT{a0, b0, a1, b1};
    };
    // The channel, sunken.
    RECT channel = box(kTrackMargin - 2, mid - 2, std::max(kTrackMargin, length - kTrackMargin + 2), mid + 2);
    FillRect(hdc, &channel, GetSysColorBrush(COLOR_WINDOW));
    FrameRect(hdc, &channel, GetSysColorBrush(COLOR_BTNSHADOW));
    // Tick marks along the far side, at every tic frequency step.
    if ((styleOf(hwnd) & TBS_AUTOTICKS) && !(styleOf(hwnd) & TBS_NOTICKS) && t.max > t.min) {
        // A step of at least 1 is what lets the loop end.
        int step = std::max(1, t.ticFreq);
        int span = std::max(0, length - 2 * kTrackMargin);
        // The counter is 64 bits wide so that adding the step near the largest int cannot wrap.
        // Range 0..10 with step 4 marks 0, 4 and 8; the maximum gets a mark only when a step lands
        // on it.
        for (long long v = t.min; v <= t.max; v += step) {
            // The same mapping as pixelOfPos, so a mark lines up with the thumb's centre at that
            // position.
            int p = kTrackMargin + int((v - t.min) * span / (t.max - t.min));
            RECT tick = box(p, across - 4, p + 1, across - 1);
            FillRect(hdc, &tick, GetSysColorBrush(COLOR_WINDOWTEXT));
        }
    }
    // The thumb.
    RECT thumb = box(at - kThumbHalf, std::max(0, mid - 8), at + kThumbHalf + 1, std::min(across, mid + 8));
    FillRect(hdc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
    FrameRect(hdc, &thumb, GetSysColorBrush(t.dragging ? COLOR_HIGHLIGHT : COLOR_WINDOWFRAME));
    // DrawFocusRect inverts pixels, and a second call would remove the frame again. It works here
    // because the background was filled earlier in the same pass.
    if (GetFocus() == hwnd) {
        RECT focus = rc;
        DrawFocusRect(hdc, &focus);
    }
}

// The window procedure of the track bar. Input from mouse and keys goes through moveTrack, which
// tells the parent, while the TBM_ messages change the state directly and send the parent no
// scroll message.
LRESULT trackProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        tracks[hwnd] = Track{};
        return 0;
    }
    if (message == WM_NCDESTROY) {
        tracks.erase(hwnd);
        return 0;
    }
    // Messages that arrive before WM_CREATE or after WM_NCDESTROY have no entry and get the
    // default treatment.
    auto it = tracks.find(hwnd);
    if (it == tracks.end())
        return DefWindowProcA(hwnd, message, wParam, lParam);
    Track& t = it->second;
    bool vert = vertical(hwnd);
    // Worked out for each message but meaningful only for mouse messages. The macros keep the
    // sign, so a drag past the left or top edge gives a negative value.
    int along = vert ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (HDC hdc = BeginPaint(hwnd, &ps)) {
            paintTrack(hwnd, t, hdc);
            EndPaint(hwnd, &ps);
        }
        return 0;
    }
    // paintTrack fills the whole client area itself, so erasing first would only add flicker.
    case WM_ERASEBKGND:
        return 1;
    // Keeps a dialog from using the arrow keys to move the focus, so that they reach WM_KEYDOWN
    // here.
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (!IsWindowEnabled(hwnd))
            return 0;
        SetFocus(hwnd);
        int at = pixelOfPos(hwnd, t);
        // A press on the thumb starts a drag. The capture keeps mouse messages coming when the
        // pointer leaves the control.
        if (along >= at - kThumbHalf && along <= at + kThumbHalf) {
            t.dragging = true;
            SetCapture(hwnd);
            InvalidateRect(hwnd, nullptr, FALSE);
        } else {
            // A click beside the thumb pages towards the click.
            bool up = along < at;
            // The step may run past the range, since moveTrack limits it: position 90 with page 20
            // goes to 100 in a range ending there.
            moveTrack(hwnd, t.pos + (up ? -t.page : t.page), up ? TB_PAGEUP : TB_PAGEDOWN);
            // The parent may have destroyed the control while handling the scroll message, which
            // would leave `t` dangling. The fresh lookup decides whether the closing TB_ENDTRACK
            // can still be sent.
            auto again = tracks.find(hwnd);
            if (again != tracks.end())
                scrollParent(hwnd, TB_ENDTRACK, again->second.pos);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        // The thumb's centre follows the pointer itself; where on the thumb the press landed is
        // not remembered.
        if (t.dragging)
            moveTrack(hwnd, posOfPixel(hwnd, t, along), TB_THUMBTRACK);
        return 0;
    case WM_LBUTTONUP:
        if (t.dragging) {
            // Cleared before ReleaseCapture, because that sends WM_CAPTURECHANGED back into this
            // procedure, and with the flag already down that case has nothing to do.
            t.dragging = false;
            int pos = posOfPixel(hwnd, t, along);
            if (GetCapture() == hwnd)
                ReleaseCapture();
            InvalidateRect(hwnd, nullptr, FALSE);
            // The end of a drag sends two notices: TB_THUMBPOSITION with the final position, then
            // TB_ENDTRACK.
            moveTrack(hwnd, pos, TB_THUMBPOSITION);
            auto again = tracks.find(hwnd);
            if (again != tracks.end())
                scrollParent(hwnd, TB_ENDTRACK, again->second.pos);
        }
        return 0;
    // Another window took the capture in the middle of a drag. The drag ends at the position
    // reached so far, without a notice to the parent.
    case WM_CAPTURECHANGED:
        if (t.dragging) {
            t.dragging = false;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    // Left and up lower the position, right and down raise it, in vertical bars too. The sums may
    // overshoot because moveTrack limits them.
    case WM_KEYDOWN: {
        int pos = t.pos, code = -1;
        switch (wParam) {
        case VK_LEFT:
        case VK_UP: pos -= t.line, code = TB_LINEUP; break;
        case VK_RIGHT:
        case VK_DOWN: pos += t.line, code = TB_LINEDOWN; break;
        case VK_PRIOR: pos -= t.page, code = TB_PAGEUP; break;
        case VK_NEXT: pos += t.page, code = TB_PAGEDOWN; break;
        case VK_HOME: pos = t.min, code = TB_TOP; break;
        case VK_END: pos = t.max, code = TB_BOTTOM; break;
        default: return 0;
        }
        moveTrack(hwnd, pos, code);
        return 0;
    }
    // Closes the keyboard move with TB_ENDTRACK. The keys listed have to stay the same as those
    // handled in WM_KEYDOWN, or a move would lack its end notice.
    case WM_KEYUP:
        if (wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_UP || wParam == VK_DOWN || wParam == VK_PRIOR ||
            wParam == VK_NEXT || wParam == VK_HOME || wParam == VK_END)
            scrollParent(hwnd, TB_ENDTRACK, t.pos);
        return 0;
    case TBM_GETPOS:
        return t.pos;
    case TBM_GETRANGEMIN:
        return t.min;
    case TBM_GETRANGEMAX:
        return t.max;
    case TBM_SETPOS:
        // std::clamp needs its upper bound no lower than its lower one, so a maximum below the
        // minimum is replaced by the minimum. The redraw flag in wParam is not consulted.
        t.pos = std::clamp(int(lParam), t.min, std::max(t.min, t.max));
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case TBM_SETRANGE:
        // Both limits are packed into one lParam as signed 16-bit words, minimum in the low one. A
        // low word of 0xFFF6 therefore means -10. Wider limits have to come through
        // TBM_SETRANGEMIN and TBM_SETRANGEMAX.
        t.min = int(short(LOWORD(lParam)));
        t.max = int(short(HIWORD(lParam)));
        break;
    // Each limit can be set on its own, so the range may be reversed between two messages. The
    // shared code after the switch then holds the position at the minimum.
    case TBM_SETRANGEMIN:
        t.min = int(lParam);
        break;
    case TBM_SETRANGEMAX:
        t.max = int(lParam);
        break;
    case TBM_SETTICFREQ:
        t.ticFreq = std::max(1, int(wParam));
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case TBM_SETPAGESIZE: {
        // Page and line size messages return the previous value, so a caller can put it back
        // later.
        int old = t.page;
        t.page = int(lParam);
        return old;
    }
    case TBM_GETPAGESIZE:
        return t.page;
    case TBM_SETLINESIZE: {
        int old = t.line;
        t.line = int(lParam);
        return old;
    }
    case TBM_GETLINESIZE:
        return t.line;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    // A new range keeps the position inside it.
    t.pos = std::clamp(t.pos, t.min, std::max(t.min, t.max));
    InvalidateRect(hwnd, nullptr, FALSE);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// List view

struct Column {
    std::string text;
    // Width in pixels for a column inserted without LVCF_WIDTH.
    int width = 60;
    // Just the alignment, left, right or centre. The setters mask off other format bits, because
    // drawText compares the value as a whole.
    int fmt = LVCFMT_LEFT;
};

struct Item {
    // May be shorter than the number of columns; readers treat a missing entry as empty text.
    std::vector<std::string> texts; // sub-item texts, index 0 is the label
    int image = 0;
    // The LVIS_ flags, plus the state picture's number in the bits of LVIS_STATEIMAGEMASK. That
    // number counts from 1, and 0 means no picture.
    UINT state = 0;
    LPARAM param = 0;
};

struct ListView {
    std::vector<Column> columns;
    std::vector<Item> items;
    DWORD exStyle = 0;
    // The image lists and the font are borrowed handles: dropping the ListView frees none of them.
    HIMAGELIST small = nullptr;
    HIMAGELIST stateImages = nullptr;
    HIMAGELIST normal = nullptr;
    HFONT font = nullptr;
    // Index of the first row shown below the header, so scrolling moves by whole rows.
    int top = 0;
    int mark = -1; // where a Shift-click's range starts
};

// State per window, from WM_CREATE to WM_NCDESTROY. A message to the parent may end the window, so
// pointers into this map have to be fetched again after each one.
std::map<HWND, ListView> lists;

ListView* viewOf(HWND hwnd)
{
    auto it = lists.find(hwnd);
    return it == lists.end() ? nullptr : &it->second;
}

bool validItem(const ListView& v, int i)
{
    return i >= 0 && size_t(i) < v.items.size();
}

// Measures through a temporary memory context because callers often have no paint context at hand.
// The result is at least 1, and 13 stands in when nothing can be measured.
int textHeight(const ListView& v)
{
    HDC mem = CreateCompatibleDC(nullptr);
    if (!mem)
        return 13;
    HGDIOBJ old = v.font ? SelectObject(mem, v.font) : nullptr;
    TEXTMETRICA tm{};
    GetTextMetricsA(mem, &tm);
    if (old)
        SelectObject(mem, old);
    DeleteDC(mem);
    return tm.tmHeight > 0 ? int(tm.tmHeight) : 13;
}

// Without a context the width is estimated at 7 pixels per character.
int textWidth(const ListView& v, const std::string& s)
{
    HDC mem = CreateCompatibleDC(nullptr);
    if (!mem)
        return int(s.size()) * 7;
    HGDIOBJ old = v.font ? SelectObject(mem, v.font) : nullptr;
    SIZE size{0, 0};
    GetTextExtentPoint32A(mem, s.c_str(), int(s.size()), &size);
    if (old)
        SelectObject(mem, old);
    DeleteDC(mem);
    return int(size.cx);
}

int iconWidth(HIMAGELIST list)
{
    int cx = 0, cy = 0;
    return ImageList_GetIconSize(list, &cx, &cy) ? cx : 0;
}

int iconHeight(HIMAGELIST list)
{
    int cx = 0, cy = 0;
    return ImageList_GetIconSize(list, &cx, &cy) ? cy : 0;
}

// The tallest of text and pictures decides: text of 13 and small pictures of 16 give max(16, 17) =
// 17. It is at least 4, so callers may divide by it. Nothing is cached, so a new font or image
// list takes effect at the next call.
int rowHeight(const ListView& v)
{
    return std::max({textHeight(v) + 3, iconHeight(v.small) + 1, iconHeight(v.stateImages) + 1});
}

// Zero when the style hides the header or there are no columns; the rows then begin at the top
// edge.
int headerHeight(HWND hwnd, const ListView& v)
{
    if ((styleOf(hwnd) & LVS_NOCOLUMNHEADER) || v.columns.empty())
        return 0;
    return textHeight(v) + 6;
}

// Adds up the widths before `col`. Passing the number of columns gives the right edge of the last
// one, which totalWidth uses.
int columnLeft(const ListView& v, int col)
{
    int x = 0;
    for (int c = 0; c < col && size_t(c) < v.columns.size(); ++c)
        x += v.columns[size_t(c)].width;
    return x;
}

int totalWidth(HWND hwnd, const ListView& v)
{
    if (v.columns.empty()) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        return rc.right;
    }
    return columnLeft(v, int(v.columns.size()));
}

// Also works for rows that are scrolled out of sight, and does not check the index. With header
// 19, row height 17 and top 3, item 5 spans 19 + 2 * 17 = 53 to 70, while items before `top` come
// out above the header's lower edge.
RECT rowRect(HWND hwnd, const ListView& v, int item)
{
    int h = rowHeight(v);
    int y = headerHeight(hwnd, v) + (item - v.top) * h;
    return RECT{0, y, totalWidth(hwnd, v), y + h};
}

// The parts of column 0: state picture, small picture, label.
struct LabelParts {
    RECT state, icon, label;
};

// Lays the parts out from left to right after a 2 pixel gap. With 16 pixel state and small
// pictures and a first column of 100, they span 2..18, 18..34 and 34..100. Painting, hit testing
// and item rectangles share this, so they agree.
LabelParts labelParts(HWND hwnd, const ListView& v, int item)
{
    RECT row = rowRect(hwnd, v, item);
    int right = v.columns.empty() ? row.right : v.columns[0].width;
    int x = 2;
    LabelParts p{};
    // Without an image list the part has no width, and `inside` then matches no point in it.
    int sw = v.stateImages ? iconWidth(v.stateImages) : 0;
    p.state = RECT{x, row.top, x + sw, row.bottom};
    x += sw;
    int iw = v.small ? iconWidth(v.small) : 0;
    p.icon = RECT{x, row.top, x + iw, row.bottom};
    x += iw;
    // When the pictures already fill the column, the label becomes empty instead of ending left of
    // its start.
    p.label = RECT{x, row.top, std::max(x, right), row.bottom};
    return p;
}

RECT subItemRect(HWND hwnd, const ListView& v, int item, int sub)
{
    // Sub-item 0 or below yields the whole first column including its pictures, and an index past
    // the last column yields the whole row.
    RECT row = rowRect(hwnd, v, item);
    if (sub <= 0 || size_t(sub) >= v.columns.size())
        return sub <= 0 ? RECT{0, row.top, v.columns.empty() ? row.right : v.columns[0].width, row.bottom} : row;
    int left = columnLeft(v, sub);
    return RECT{left, row.top, left + v.columns[size_t(sub)].width, row.bottom};
}

// Right and bottom edges are outside, so neighbouring rectangles never both claim a point on their
// border.
bool inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Returns the item under the point, or -1. It fills `flags` and `sub` when they are given, with
// LVHT_NOWHERE and -1 set first so that the early returns leave defined values.
int hitTest(HWND hwnd, const ListView& v, POINT p, UINT* flags, int* sub)
{
    if (flags)
        *flags = LVHT_NOWHERE;
    if (sub)
        *sub = -1;
    int header = headerHeight(hwnd, v);
    if (p.y < header || p.x < 0)
        return -1;
    // The header check above keeps the dividend from going negative. With header 19, row height 17
    // and top 3, y = 60 gives 3 + 41 / 17 = item 5.
    int item = v.top + (p.y - header) / rowHeight(v);
    if (!validItem(v, item))
        return -1;
    RECT row = rowRect(hwnd, v, item);
    bool fullRow = (v.exStyle & LVS_EX_FULLROWSELECT) != 0;
    LabelParts parts = labelParts(hwnd, v, item);
    // With full row selection the other columns and the gap count as the label. Without it a point
    // there is no hit, and the function returns -1 although `sub` still names the column.
    UINT f = LVHT_NOWHERE;
    if (inside(parts.state, p))
        f = LVHT_ONITEMSTATEICON;
    else if (inside(parts.icon, p))
        f = LVHT_ONITEMICON;
    else if (inside(parts.label, p) || (fullRow && inside(row, p)))
        f = LVHT_ONITEMLABEL;
    if (sub)
        for (size_t c = 0; c < v.columns.size(); ++c) {
            RECT r = subItemRect(hwnd, v, item, int(c));
            if (p.x >= r.left && p.x < r.right)
                *sub = int(c);
        }
    if (flags)
        *flags = f;
    return f == LVHT_NOWHERE ? -1 : item;
}

// `header` is the first member of a larger structure on the caller's stack, so the parent may use
// it only during the call. The send is synchronous: the parent can change the items or destroy the
// list before this returns, so callers look the list up again before using it.
void notify(HWND hwnd, NMHDR& header, UINT code)
{
    header.hwndFrom = hwnd;
    header.idFrom = UINT_PTR(controlId(hwnd));
    header.code = code;
    if (HWND parent = parentOf(hwnd))
        SendMessageA(parent, WM_NOTIFY, WPARAM(header.idFrom), reinterpret_cast<LPARAM>(&header));
}

// Changes the states of one item and tells the parent; false when the list went away meanwhile.
bool setState(HWND hwnd, int item, UINT state, UINT mask)
{
    // An index out of range is no failure as long as the list exists, so loops over items can
    // carry on.
    ListView* v = viewOf(hwnd);
    if (!v || !validItem(*v, item))
        return v != nullptr;
    UINT old = v->items[size_t(item)].state;
    // Only bits in `mask` change. A focused and selected item (1 | 2 = 3) given state 0 with mask
    // 2 ends up as 1, still focused.
    UINT now = (old & ~mask) | (state & mask);
    // No change means no notice, so reselecting a selected item is silent.
    if (now == old)
        return true;
    // At most one item has the focus. The others lose it without a notice of their own.
    if ((now & LVIS_FOCUSED) && !(old & LVIS_FOCUSED))
        for (Item& other : v->items)
            other.state &= ~UINT(LVIS_FOCUSED);
    // In a single selection list the earlier selection is removed first, with its own notice,
    // before the new item is marked.
    if ((now & LVIS_SELECTED) && (styleOf(hwnd) & LVS_SINGLESEL))
        for (size_t i = 0; i < v->items.size(); ++i)
            if (int(i) != item && (v->items[i].state & LVIS_SELECTED)) {
                v->items[i].state &= ~UINT(LVIS_SELECTED);
                NMLISTVIEW nm{};
                nm.iItem = int(i);
                nm.uNewState = v->items[i].state;
                // The selected bit was cleared a moment ago, so adding it back gives the state
                // before the change.
                nm.uOldState = v->items[i].state | LVIS_SELECTED;
                nm.uChanged = LVIF_STATE;
                nm.lParam = v->items[i].param;
                notify(hwnd, nm.hdr, LVN_ITEMCHANGED);
                // The parent has just run code, so the list and the item's index both need
                // checking again before the loop goes on.
                v = viewOf(hwnd);
                if (!v || !validItem(*v, item))
                    return v != nullptr;
            }
    // Stored before the notice, so a parent that queries the item while handling it sees the new
    // state.
    v->items[size_t(item)].state = now;
    InvalidateRect(hwnd, nullptr, FALSE);
    NMLISTVIEW nm{};
    nm.iItem = item;
    nm.uNewState = now;
    nm.uOldState = old;
    nm.uChanged = LVIF_STATE;
    nm.lParam = v->items[size_t(item)].param;
    notify(hwnd, nm.hdr, LVN_ITEMCHANGED);
    return viewOf(hwnd) != nullptr;
}

// Selects the items for which `selected` says so (and no others).
void selectWhere(HWND hwnd, const std::function<bool(int)>& selected)
{
    // The list and its length are checked on each round, because a notice sent by setState may
    // delete items or the window. Only the selected bit is touched; the focus stays where it is.
    for (int i = 0;; ++i) {
        ListView* v = viewOf(hwnd);
        if (!v || !validItem(*v, i))
            return;
        if (!setState(hwnd, i, selected(i) ? LVIS_SELECTED : 0, LVIS_SELECTED))
            return;
    }
}

// Scrolls no further than needed. With 10 rows per page and top 0, item 12 makes top 3, so rows 3
// to 12 show.
void ensureVisible(HWND hwnd, ListView& v, int item)
{
    if (!validItem(v, item))
        return;
    RECT rc;
    GetClientRect(hwnd, &rc);
    // Counts whole rows only, and at least one, so a very low window still brings the item to the
    // top.
    int perPage = std::max(1, (rc.bottom - headerHeight(hwnd, v)) / rowHeight(v));
    if (item < v.top)
        v.top = item;
    else if (item >= v.top + perPage)
        v.top = item - perPage + 1;
    InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT customDraw(HWND hwnd, NMLVCUSTOMDRAW& cd, DWORD stage, HDC hdc, const RECT& rc, int item, int sub,
                   UINT itemState, LPARAM param)
{
    // The fields are filled anew for each stage, but the two colours are left alone: the caller
    // resets them before the call and reads the parent's choice afterwards. Without a parent the
    // result is 0, which asks for default drawing.
    cd.nmcd.dwDrawStage = stage;
    cd.nmcd.hdc = hdc;
    cd.nmcd.rc = rc;
    cd.nmcd.dwItemSpec = DWORD_PTR(item);
    cd.nmcd.uItemState = itemState;
    cd.nmcd.lItemlParam = param;
    cd.iSubItem = sub;
    cd.nmcd.hdr.hwndFrom = hwnd;
    cd.nmcd.hdr.idFrom = UINT_PTR(controlId(hwnd));
    cd.nmcd.hdr.code = NM_CUSTOMDRAW;
    HWND parent = parentOf(hwnd);
    return parent ? SendMessageA(parent, WM_NOTIFY, WPARAM(cd.nmcd.hdr.idFrom), reinterpret_cast<LPARAM>(&cd)) : 0;
}

void drawText(HDC hdc, const std::string& s, RECT r, int fmt)
{
    // Leaves 2 pixels free on each side and draws nothing when that uses up the width. `r` is a
    // copy, so the caller's rectangle keeps its size.
    r.left += 2;
    r.right -= 2;
    if (r.right <= r.left)
        return;
    UINT align = fmt == LVCFMT_RIGHT ? DT_RIGHT : fmt == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
    // DT_NOPREFIX prints an ampersand as it is instead of underlining the next letter.
    DrawTextA(hdc, s.c_str(), int(s.size()), &r, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// Paints background, header and rows in that order, asking the parent through NM_CUSTOMDRAW along
// the way. Each of those messages can end the window, so `v` is fetched again after them before it
// is used.
void paintList(HWND hwnd, HDC hdc)
{
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(hdc, &client, GetSysColorBrush(COLOR_WINDOW));
    ListView* v = viewOf(hwnd);
    if (!v)
        return;
    HGDIOBJ oldFont = v->font ? SelectObject(hdc, v->font) : nullptr;
    SetBkMode(hdc, TRANSPARENT);
    int header = headerHeight(hwnd, *v);
    if (header > 0) {
        int x = 0;
        for (const Column& c : v->columns) {
            RECT r{x, 0, x + c.width, header};
            FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
            FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
            SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
            drawText(hdc, c.text, r, c.fmt);
            x += c.width;
        }
    }
    NMLVCUSTOMDRAW cd{};
    // The answer for the whole list decides whether the rows are announced one by one and whether
    // a final post-paint notice follows. The header is already drawn by now.
    LRESULT whole = customDraw(hwnd, cd, CDDS_PREPAINT, hdc, client, 0, 0, 0, 0);
    bool focused = GetFocus() == hwnd;
    // Without the focus, the selection shows only under LVS_SHOWSELALWAYS, and then in button face
    // colour instead of the highlight colour.
    bool showSel = focused || (styleOf(hwnd) & LVS_SHOWSELALWAYS);
    int h = rowHeight(*v);
    for (int i = v->top; (v = viewOf(hwnd)) && validItem(*v, i); ++i) {
        RECT row = rowRect(hwnd, *v, i);
        // Stops at the first row that starts below the window; a row cut off by the lower edge is
        // still painted.
        if (row.top >= client.bottom)
            break;
        // A copy, so the texts stay valid if the parent changes the items while it handles a draw
        // notice.
        const Item it = v->items[size_t(i)];
        bool selected = (it.state & LVIS_SELECTED) && showSel;
        // The parent is told about the selection even when it is not shown, but about the focus
        // only while the list has it.
        UINT itemState = ((it.state & LVIS_SELECTED) ? CDIS_SELECTED : 0) |
                         ((it.state & LVIS_FOCUSED) && focused ? CDIS_FOCUS : 0);
        LRESULT itemResult = CDRF_DODEFAULT;
        // Resetting the colours keeps one row's choice from leaking into the next. CLR_DEFAULT
        // afterwards means that the parent chose nothing.
        cd.clrText = CLR_DEFAULT;
        cd.clrTextBk = CLR_DEFAULT;
        if (whole & CDRF_NOTIFYITEMDRAW)
            itemResult = customDraw(hwnd, cd, CDDS_ITEMPREPAINT, hdc, row, i, 0, itemState, it.param);
        if (!(v = viewOf(hwnd)))
            break;
        // The parent painted the row itself, so everything below is left out, including the focus
        // frame and the post-paint notice.
        if (itemResult & CDRF_SKIPDEFAULT)
            continue;
        COLORREF selBack = GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
        COLORREF selText = GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
        LabelParts parts = labelParts(hwnd, *v, i);
        bool fullRow = (v->exStyle & LVS_EX_FULLROWSELECT) != 0;
        if (selected) {
            // The highlight goes down before the cells so that their text lands on top of it.
            // Without full row selection it covers only the label, not the pictures.
            RECT back = fullRow ? row : parts.label;
            HBRUSH b = CreateSolidBrush(selBack);
            FillRect(hdc, &back, b);
            DeleteObject(b);
        }
        // A list without columns still takes one pass, which draws the label across the row.
        size_t columns = std::max<size_t>(1, v->columns.size());
        for (size_t c = 0; c < columns && (v = viewOf(hwnd)); ++c) {
            RECT r = subItemRect(hwnd, *v, i, int(c));
            COLORREF text = CLR_DEFAULT, back = CLR_DEFAULT;
            if (itemResult & CDRF_NOTIFYSUBITEMDRAW) {
                // Each cell starts from the default colours, so what the parent set at the item
                // stage does not carry over once it asks for sub-item notices.
                cd.clrText = CLR_DEFAULT;
                cd.clrTextBk = CLR_DEFAULT;
                LRESULT subResult = customDraw(hwnd, cd, CDDS_ITEMPREPAINT | CDDS_SUBITEM, hdc, r, i, int(c),
                                               itemState, it.param);
                if (!(v = viewOf(hwnd)))
                    break;
                if (subResult & CDRF_SKIPDEFAULT)
                    continue;
                text = cd.clrText;
                back = cd.clrTextBk;
            } else if (itemResult & CDRF_NEWFONT) {
                // Without sub-item notices, colours set for the item count only if the parent
                // answered with CDRF_NEWFONT, and they then apply to each of its cells.
                text = cd.clrText;
                back = cd.clrTextBk;
            }
            // Highlighted cells ignore the parent's colours, so selected text stays readable on
            // the selection's background.
            bool highlighted = selected && (fullRow || c == 0);
            if (back != CLR_DEFAULT && back != CLR_NONE && !highlighted) {
                // In column 0 only the label gets the colour; the area behind the pictures is left
                // as it was.
                RECT b = c == 0 ? parts.label : r;
                HBRUSH brush = CreateSolidBrush(back);
                FillRect(hdc, &b, brush);
                DeleteObject(brush);
            }
            SetTextColor(hdc, text != CLR_DEFAULT && !highlighted ? text
                              : highlighted                       ? selText
                                                                  : GetSysColor(COLOR_WINDOWTEXT));
            const std::string& s = c < it.texts.size() ? it.texts[c] : std::string();
            if (c == 0) {
                // The state number counts from 1 and the image list from 0: state bits 0x2000 give
                // 2 and draw picture 1. A number of 0 draws nothing.
                int stateIndex = int((it.state & LVIS_STATEIMAGEMASK) >> 12);
                if (v->stateImages && stateIndex > 0)
                    ImageList_Draw(v->stateImages, stateIndex - 1, hdc, parts.state.left,
                                   parts.state.top + (h - iconHeight(v->stateImages)) / 2, ILD_TRANSPARENT);
                if (v->small)
                    ImageList_Draw(v->small, it.image, hdc, parts.icon.left,
                                   parts.icon.top + (h - iconHeight(v->small)) / 2, ILD_TRANSPARENT);
                drawText(hdc, s, parts.label, v->columns.empty() ? LVCFMT_LEFT : v->columns[0].fmt);
            } else {
                drawText(hdc, s, r, v->columns[c].fmt);
            }
        }
        if (!v)
            break;
        // Drawn after the cells because it inverts what is under it; cells painted later would
        // cover it.
        if ((it.state & LVIS_FOCUSED) && focused) {
            RECT f = fullRow ? row : parts.label;
            DrawFocusRect(hdc, &f);
        }
        if (itemResult & CDRF_NOTIFYPOSTPAINT)
            customDraw(hwnd, cd, CDDS_ITEMPOSTPAINT, hdc, row, i, 0, itemState, it.param);
    }
    // The parent may have destroyed the window during the last row, and then there is nothing left
    // to report on.
    if (viewOf(hwnd) && (whole & CDRF_NOTIFYPOSTPAINT))
        customDraw(hwnd, cd, CDDS_POSTPAINT, hdc, client, 0, 0, 0, 0);
    // The context was borrowed from the caller, so it gets its former font back even when the loop
    // ended early.
    if (oldFont)
        SelectObject(hdc, oldFont);
}

void clickNotify(HWND hwnd, UINT code, int item, int sub, POINT p)
{
    NMITEMACTIVATE nm{};
    nm.iItem = item;
    nm.iSubItem = sub;
    nm.ptAction = p;
    // GetKeyState returns a negative value while a key is down. `item` may be -1, which tells the
    // parent that the click met no item.
    nm.uKeyFlags = (GetKeyState(VK_CONTROL) < 0 ? LVKF_CONTROL : 0) | (GetKeyState(VK_SHIFT) < 0 ? LVKF_SHIFT : 0) |
                   (GetKeyState(VK_MENU) < 0 ? LVKF_ALT : 0);
    notify(hwnd, nm.hdr, code);
}

// The order of the cases matters: a check box comes first, so clicking it leaves selection, focus
// and mark alone. Then follow Ctrl, Shift and a plain click. The click notice goes out last, when
// the parent can already read the new selection.
void leftClick(HWND hwnd, WPARAM keys, POINT p, bool dbl)
{
    ListView* v = viewOf(hwnd);
    if (!v)
        return;
    UINT flags = 0;
    int sub = -1;
    int item = hitTest(hwnd, *v, p, &flags, &sub);
    bool single = (styleOf(hwnd) & LVS_SINGLESEL) != 0;
    bool ctrl = (keys & MK_CONTROL) != 0, shift = (keys & MK_SHIFT) != 0;
    if (item >= 0 && (v->exStyle & LVS_EX_CHECKBOXES) && flags == LVHT_ONITEMSTATEICON) {
        // State picture 1 stands for unchecked and 2 for checked, so the click swaps the two.
        UINT checked = (v->items[size_t(item)].state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
        setState(hwnd, item, INDEXTOSTATEIMAGEMASK(checked ? 1 : 2), LVIS_STATEIMAGEMASK);
    } else if (item >= 0 && ctrl && !single) {
        bool was = (v->items[size_t(item)].state & LVIS_SELECTED) != 0;
        // Set before setState, because the parent may destroy the list during its notice and `v`
        // would then be invalid.
        v->mark = item;
        // Toggling and focusing in one call gives the parent a single notice with both changes.
        setState(hwnd, item, (was ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    } else if (item >= 0 && shift && !single) {
        // The mark is not moved here, so repeated Shift-clicks pivot on the same item: with mark
        // 3, clicking 7 selects 3 to 7, and then clicking 1 selects 1 to 3. Without a valid mark
        // only the clicked item is selected.
        int from = validItem(*v, v->mark) ? v->mark : item;
        int lo = std::min(from, item), hi = std::max(from, item);
        selectWhere(hwnd, [lo, hi](int i) { return i >= lo && i <= hi; });
        setState(hwnd, item, LVIS_FOCUSED, LVIS_FOCUSED);
    } else if (item >= 0) {
        v->mark = item;
        selectWhere(hwnd, [item](int i) { return i == item; });
        setState(hwnd, item, LVIS_FOCUSED, LVIS_FOCUSED);
    } else if (!ctrl && !shift) {
        // A plain click on empty space clears the selection; with Ctrl or Shift held it is kept.
        selectWhere(hwnd, [](int) { return false; });
    }
    if (viewOf(hwnd))
        clickNotify(hwnd, dbl ? NM_DBLCLK : NM_CLICK, item, sub, p);
}

void rightClick(HWND hwnd, POINT p, bool dbl)
{
    ListView* v = viewOf(hwnd);
    if (!v)
        return;
    int sub = -1;
    int item = hitTest(hwnd, *v, p, nullptr, &sub);
    // A right click on a selected item leaves the selection alone, so a context menu can act on
    // the whole group. On another item it selects just that one, and on empty space it clears the
    // selection.
    if (item >= 0 && !(v->items[size_t(item)].state & LVIS_SELECTED)) {
        v->mark = item;
        selectWhere(hwnd, [item](int i) { return i == item; });
        setState(hwnd, item, LVIS_FOCUSED, LVIS_FOCUSED);
    } else if (item < 0) {
        selectWhere(hwnd, [](int) { return false; });
    }
    if (viewOf(hwnd))
        clickNotify(hwnd, dbl ? NM_RDBLCLK : NM_RCLICK, item, sub, p);
}

// The width the column needs for its widest text plus 6 pixels of padding. In column 0 the
// pictures count too: a label starting at 34 with a 50 pixel text needs 90. `col` must be a valid
// column when `header` is set.
int autoWidth(HWND hwnd, const ListView& v, int col, bool header)
{
    int width = 0;
    for (size_t i = 0; i < v.items.size(); ++i) {
        const Item& it = v.items[i];
        const std::string s = size_t(col) < it.texts.size() ? it.texts[size_t(col)] : std::string();
        int w = textWidth(v, s) + 6;
        if (col == 0) {
            LabelParts parts = labelParts(hwnd, v, int(i));
            w += parts.label.left;
        }
        width = std::max(width, w);
    }
    // The header text gets 12 pixels of padding and can only widen the result.
    if (header)
        width = std::max(width, textWidth(v, v.columns[size_t(col)].text) + 12);
    return width;
}

void copyText(const std::string& s, LPSTR out, int size)
{
    if (!out || size <= 0)
        return;
    // Keeps one byte for the terminator, so longer text is cut: "Hello" into a buffer of 4 becomes
    // "Hel".
    size_t n = std::min(s.size(), size_t(size - 1));
    std::memcpy(out, s.data(), n);
    out[n] = '\0';
}

// The window procedure of the list view. Cases that message the parent must not use `v`
// afterwards; they fetch the list again, usually as `now`, or leave that to the helpers they call.
LRESULT listProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        lists[hwnd] = ListView{};
        return 0;
    }
    if (message == WM_NCDESTROY) {
        lists.erase(hwnd);
        return 0;
    }
    ListView* vp = viewOf(hwnd);
    if (!vp)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    ListView& v = *vp;
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (HDC hdc = BeginPaint(hwnd, &ps)) {
            paintList(hwnd, hdc);
            EndPaint(hwnd, &ps);
        }
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_SETFONT:
        v.font = reinterpret_cast<HFONT>(wParam);
        if (lParam)
            InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(v.font);
    // Keeps a dialog from taking the arrow keys and typed characters for itself.
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        // Selection colours and the focus frame depend on the focus, so the list is repainted when
        // it comes or goes.
        InvalidateRect(hwnd, nullptr, FALSE);
        NMHDR nm{};
        notify(hwnd, nm, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // SetFocus already notifies the parent through WM_SETFOCUS, so the click helpers look the
        // list up themselves instead of being handed `v`.
        SetFocus(hwnd);
        leftClick(hwnd, wParam, p, message == WM_LBUTTONDBLCLK);
        return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        SetFocus(hwnd);
        rightClick(hwnd, p, message == WM_RBUTTONDBLCLK);
        return 0;
    case WM_MOUSEWHEEL: {
        // One wheel notch of 120 moves 3 rows; turning away from the user gives a negative count
        // and scrolls up. Deltas smaller than 40 come out as 0 rows.
        int rows = -GET_WHEEL_DELTA_WPARAM(wParam) / 40;
        // The last item may scroll up to the top row but no further, and an empty list stays at 0.
        int top = std::clamp(v.top + rows, 0, std::max(0, int(v.items.size()) - 1));
        if (top != v.top) {
            v.top = top;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    }
    case WM_KEYDOWN: {
        NMLVKEYDOWN key{};
        key.wVKey = WORD(wParam);
        // The parent hears of each key first and may change or destroy the list in response, so
        // everything below works on a fresh lookup.
        notify(hwnd, key.hdr, LVN_KEYDOWN);
        ListView* now = viewOf(hwnd);
        if (!now || now->items.empty())
            return 0;
        // Without a focused item this stays -1, and then both Up and Down lead to item 0.
        int focus = -1;
        for (size_t i = 0; i < now->items.size(); ++i)
            if (now->items[i].state & LVIS_FOCUSED)
                focus = int(i);
        int last = int(now->items.size()) - 1;
        int to;
        switch (wParam) {
        case VK_UP: to = std::max(0, focus - 1); break;
        case VK_DOWN: to = std::min(last, focus + 1); break;
        case VK_HOME: to = 0; break;
        case VK_END: to = last; break;
        case VK_SPACE:
            // Space toggles the focused item's check box and leaves selection and focus alone.
            if ((now->exStyle & LVS_EX_CHECKBOXES) && focus >= 0) {
                UINT checked = (now->items[size_t(focus)].state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
                setState(hwnd, focus, INDEXTOSTATEIMAGEMASK(checked ? 1 : 2), LVIS_STATEIMAGEMASK);
            }
            return 0;
        default: return 0;
        }
        // Mark and scroll position are updated first because they need `now`, which may be invalid
        // after the notices from selectWhere. The move leaves one item selected, and a later
        // Shift-click extends from it.
        now->mark = to;
        ensureVisible(hwnd, *now, to);
        selectWhere(hwnd, [to](int i) { return i == to; });
        setState(hwnd, to, LVIS_FOCUSED, LVIS_FOCUSED);
        return 0;
    }
    case LVM_GETITEMCOUNT:
        return LRESULT(v.items.size());
    case LVM_INSERTITEMA: {
        auto* lv = reinterpret_cast<const LVITEMA*>(lParam);
        if (!lv || lv->iSubItem != 0)
            return -1;
        // An index past the end appends, and a negative one inserts at the front. The index
        // actually used is returned.
        int at = std::clamp(lv->iItem, 0, int(v.items.size()));
        Item it;
        it.texts.push_back((lv->mask & LVIF_TEXT) && lv->pszText ? lv->pszText : "");
        if (lv->mask & LVIF_IMAGE)
            it.image = lv->iImage;
        if (lv->mask & LVIF_PARAM)
            it.param = lv->lParam;
        if (lv->mask & LVIF_STATE)
            it.state = lv->state & lv->stateMask;
        // In a list with check boxes an item that brings no state picture starts out unchecked.
        if (v.exStyle & LVS_EX_CHECKBOXES && !(it.state & LVIS_STATEIMAGEMASK))
            it.state |= INDEXTOSTATEIMAGEMASK(1);
        v.items.insert(v.items.begin() + at, std::move(it));
        // Keeps the mark on the same item: with mark 4, an insertion at 2 makes it 5. A mark of -1
        // is below any `at` and stays.
        if (v.mark >= at)
            ++v.mark;
        InvalidateRect(hwnd, nullptr, FALSE);
        return at;
    }
    case LVM_DELETEITEM: {
        int item = int(wParam);
        if (!validItem(v, item))
            return FALSE;
        NMLISTVIEW nm{};
        nm.iItem = item;
        nm.lParam = v.items[size_t(item)].param;
        // Sent while the item still exists, so the parent can look it up and release what its
        // param refers to. The parent may delete items itself meanwhile, hence the second check.
        notify(hwnd, nm.hdr, LVN_DELETEITEM);
        ListView* now = viewOf(hwnd);
        if (!now || !validItem(*now, item))
            return FALSE;
        now->items.erase(now->items.begin() + item);
        // The mark follows its item down by one, or is dropped when that very item goes.
        if (now->mark > item)
            --now->mark;
        else if (now->mark == item)
            now->mark = -1;
        // Deleting at the end can leave `top` past the last item: with 10 items and top 9, one
        // deletion makes it 8.
        now->top = std::clamp(now->top, 0, std::max(0, int(now->items.size()) - 1));
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    // Empties the list in one step, without a notice per item.
    case LVM_DELETEALLITEMS:
        v.items.clear();
        v.top = 0;
        v.mark = -1;
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    case LVM_SETITEMA:
    case LVM_GETITEMA: {
        auto* lv = reinterpret_cast<LVITEMA*>(lParam);
        if (!lv || !validItem(v, lv->iItem) || lv->iSubItem < 0)
            return FALSE;
        Item& it = v.items[size_t(lv->iItem)];
        if (message == LVM_GETITEMA) {
            // A sub-item without stored text reads as empty. Image, param and state belong to the
            // whole item, whichever sub-item was asked for.
            if (lv->mask & LVIF_TEXT)
                copyText(size_t(lv->iSubItem) < it.texts.size() ? it.texts[size_t(lv->iSubItem)] : std::string(),
                         lv->pszText, lv->cchTextMax);
            if (lv->mask & LVIF_IMAGE)
                lv->iImage = it.image;
            if (lv->mask & LVIF_PARAM)
                lv->lParam = it.param;
            if (lv->mask & LVIF_STATE)
                lv->state = it.state & lv->stateMask;
            return TRUE;
        }
        if (lv->mask & LVIF_TEXT) {
            // Texts are added as needed, so setting sub-item 3 on an item with one text creates
            // empty ones for 1 and 2.
            if (it.texts.size() <= size_t(lv->iSubItem))
                it.texts.resize(size_t(lv->iSubItem) + 1);
            it.texts[size_t(lv->iSubItem)] = lv->pszText ? lv->pszText : "";
        }
        if (lv->iSubItem == 0) {
            if (lv->mask & LVIF_IMAGE)
                it.image = lv->iImage;
            if (lv->mask & LVIF_PARAM)
                it.param = lv->lParam;
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        // State goes last and through setState, which notifies the parent; `it` may be invalid
        // after that.
        if (lv->iSubItem == 0 && (lv->mask & LVIF_STATE))
            return setState(hwnd, lv->iItem, lv->state, lv->stateMask);
        return TRUE;
    }
    case LVM_SETITEMTEXTA: {
        auto* lv = reinterpret_cast<const LVITEMA*>(lParam);
        int item = int(wParam);
        // The limit of 255 matches the 256 columns that LVM_INSERTCOLUMNA allows.
        if (!lv || !validItem(v, item) || lv->iSubItem < 0 || lv->iSubItem > 255)
            return FALSE;
        Item& it = v.items[size_t(item)];
        if (it.texts.size() <= size_t(lv->iSubItem))
            it.texts.resize(size_t(lv->iSubItem) + 1);
        it.texts[size_t(lv->iSubItem)] = lv->pszText ? lv->pszText : "";
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    case LVM_GETITEMTEXTA: {
        auto* lv = reinterpret_cast<LVITEMA*>(lParam);
        int item = int(wParam);
        if (!lv || !validItem(v, item) || lv->iSubItem < 0)
            return 0;
        const Item& it = v.items[size_t(item)];
        std::string s = size_t(lv->iSubItem) < it.texts.size() ? it.texts[size_t(lv->iSubItem)] : std::string();
        copyText(s, lv->pszText, lv->cchTextMax);
        // Characters without the terminator, after cutting to the buffer: "Hello" with a buffer of
        // 4 reports 3.
        return LRESULT(lv->cchTextMax > 0 ? std::min(s.size(), size_t(lv->cchTextMax - 1)) : 0);
    }
    case LVM_SETITEMSTATE: {
        auto* lv = reinterpret_cast<const LVITEMA*>(lParam);
        if (!lv)
            return FALSE;
        UINT state = lv->state, mask = lv->stateMask;
        // Index -1 applies the change to all items. As in selectWhere, list and length are checked
        // again on each round because of the notices.
        if (int(wParam) == -1) {
            for (int i = 0;; ++i) {
                ListView* now = viewOf(hwnd);
                if (!now || !validItem(*now, i))
                    break;
                if (!setState(hwnd, i, state, mask))
                    break;
            }
            return TRUE;
        }
        return validItem(v, int(wParam)) && setState(hwnd, int(wParam), state, mask);
    }
    case LVM_GETITEMSTATE:
        return validItem(v, int(wParam)) ? LRESULT(v.items[wParam].state & UINT(lParam)) : 0;
    case LVM_GETNEXTITEM: {
        int start = int(wParam);
        UINT flags = UINT(lParam) & (LVNI_SELECTED | LVNI_FOCUSED);
        // The search begins after `start`, so -1 covers the whole list. An item has to carry each
        // requested flag, and with no flags the next item matches.
        for (int i = std::max(0, start + 1); validItem(v, i); ++i)
            if ((v.items[size_t(i)].state & flags) == flags)
                return i;
        return -1;
    }
    case LVM_GETSELECTEDCOUNT:
        return std::count_if(v.items.begin(), v.items.end(), [](const Item& it) { return it.state & LVIS_SELECTED; });
    case LVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        int item = int(wParam);
        if (!r || !validItem(v, item))
            return FALSE;
        LabelParts parts = labelParts(hwnd, v, item);
        // The caller passes the wanted part in `left`, and the result then overwrites the whole
        // rectangle.
        switch (r->left) {
        case LVIR_ICON: *r = parts.icon; break;
        case LVIR_LABEL: *r = parts.label; break;
        case LVIR_SELECTBOUNDS: *r = (v.exStyle & LVS_EX_FULLROWSELECT) ? rowRect(hwnd, v, item) : parts.label; break;
        default: *r = rowRect(hwnd, v, item); break;
        }
        return TRUE;
    }
    case LVM_GETSUBITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        int item = int(wParam);
        if (!r || !validItem(v, item) || r->top < 0 || (r->top > 0 && size_t(r->top) >= v.columns.size()))
            return FALSE;
        // Both inputs, sub-item in `top` and part in `left`, are read out before `*r` is
        // overwritten. For sub-item 0 anything but label or icon gives the whole row, not just the
        // first column.
        int sub = r->top, code = r->left;
        if (sub == 0 && code == LVIR_LABEL)
            *r = labelParts(hwnd, v, item).label;
        else if (sub == 0 && code == LVIR_ICON)
            *r = labelParts(hwnd, v, item).icon;
        else if (sub == 0)
            *r = rowRect(hwnd, v, item);
        else
            *r = subItemRect(hwnd, v, item, sub);
        return TRUE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (!info)
            return -1;
        int sub = -1;
        info->iItem = hitTest(hwnd, v, info->pt, &info->flags, &sub);
        // hitTest can name a column even when no item was hit, so that is hidden from the caller
        // here.
        info->iSubItem = info->iItem >= 0 ? sub : -1;
        return info->iItem;
    }
    case LVM_ENSUREVISIBLE:
        ensureVisible(hwnd, v, int(wParam));
        return validItem(v, int(wParam));
    case LVM_REDRAWITEMS:
    case LVM_UPDATE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    case LVM_GETTOPINDEX:
        return v.top;
    case LVM_GETCOUNTPERPAGE: {
        RECT rc;
        GetClientRect(hwnd, &rc);
        // Whole rows only. Unlike in ensureVisible the result may be 0 when not one row fits.
        return std::max(0, (rc.bottom - headerHeight(hwnd, v)) / rowHeight(v));
    }
    case LVM_INSERTCOLUMNA: {
        auto* lc = reinterpret_cast<const LVCOLUMNA*>(lParam);
        if (!lc || v.columns.size() >= 256)
            return -1;
        int at = std::clamp(int(wParam), 0, int(v.columns.size()));
        Column c;
        if ((lc->mask & LVCF_TEXT) && lc->pszText)
            c.text = lc->pszText;
        if (lc->mask & LVCF_WIDTH)
            c.width = std::max(0, lc->cx);
        // Keeps the two alignment bits that drawText compares against.
        if (lc->mask & LVCF_FMT)
            c.fmt = lc->fmt & 3;
        // Item texts shift along only for a column inserted after the first. Text 0 is the label
        // and stays at index 0, so a new first column shows it. Items with fewer texts need no
        // change, since missing ones read as empty.
        v.columns.insert(v.columns.begin() + at, c);
        // Existing items keep their texts under their columns.
        for (Item& it : v.items)
            if (size_t(at) < it.texts.size() && at > 0)
                it.texts.insert(it.texts.begin() + at, std::string());
        InvalidateRect(hwnd, nullptr, FALSE);
        return at;
    }
    case LVM_DELETECOLUMN: {
        int col = int(wParam);
        if (col < 0 || size_t(col) >= v.columns.size())
            return FALSE;
        // Deleting column 0 keeps each item's label, which then shows under the column that moves
        // into first place. For other columns the matching text goes too, so later texts stay
        // under their headers.
        v.columns.erase(v.columns.begin() + col);
        for (Item& it : v.items)
            if (size_t(col) < it.texts.size() && col > 0)
                it.texts.erase(it.texts.begin() + col);
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    case LVM_GETCOLUMNA:
    case LVM_SETCOLUMNA: {
        auto* lc = reinterpret_cast<LVCOLUMNA*>(lParam);
        int col = int(wParam);
        if (!lc || col < 0 || size_t(col) >= v.columns.size())
            return FALSE;
        Column& c = v.columns[size_t(col)];
        if (message == LVM_GETCOLUMNA) {
            if (lc->mask & LVCF_TEXT)
                copyText(c.text, lc->pszText, lc->cchTextMax);
            if (lc->mask & LVCF_WIDTH)
                lc->cx = c.width;
            if (lc->mask & LVCF_FMT)
                lc->fmt = c.fmt;
            return TRUE;
        }
        if ((lc->mask & LVCF_TEXT) && lc->pszText)
            c.text = lc->pszText;
        if (lc->mask & LVCF_WIDTH)
            c.width = std::max(0, lc->cx);
        if (lc->mask & LVCF_FMT)
            c.fmt = lc->fmt & 3;
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    case LVM_GETCOLUMNWIDTH:
        // The unsigned comparison also turns away a negative index, which becomes a huge number.
        return size_t(wParam) < v.columns.size() ? v.columns[wParam].width : 0;
    case LVM_SETCOLUMNWIDTH: {
        int col = int(wParam);
        if (col < 0 || size_t(col) >= v.columns.size())
            return FALSE;
        int cx = int(lParam);
        // These two are negative codes, not widths, and must be replaced by a measured width
        // before the limit to 0 below.
        if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER) {
            cx = autoWidth(hwnd, v, col, cx == LVSCW_AUTOSIZE_USEHEADER);
            // The last column also stretches to the window's edge: a client width of 300, a column
            // starting at 180 and a measured width of 70 give 120.
            if (int(lParam) == LVSCW_AUTOSIZE_USEHEADER && size_t(col) + 1 == v.columns.size()) {
                RECT rc;
                GetClientRect(hwnd, &rc);
                cx = std::max(cx, int(rc.right) - columnLeft(v, col));
            }
        }
        v.columns[size_t(col)].width = std::max(0, cx);
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    case LVM_SETIMAGELIST: {
        HIMAGELIST list = reinterpret_cast<HIMAGELIST>(lParam);
        // Anything but the state and small kinds selects the `normal` slot. The former handle is
        // returned and not destroyed, so it remains the caller's concern.
        HIMAGELIST* slot = wParam == LVSIL_STATE ? &v.stateImages : wParam == LVSIL_SMALL ? &v.small : &v.normal;
        HIMAGELIST old = *slot;
        *slot = list;
        InvalidateRect(hwnd, nullptr, FALSE);
        return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(wParam == LVSIL_STATE ? v.stateImages
                                         : wParam == LVSIL_SMALL ? v.small
                                                                 : v.normal);
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        DWORD old = v.exStyle;
        // A mask of 0 means that all bits are replaced. Otherwise only the masked ones change, so
        // passing the same flag in wParam and lParam turns it on and leaves the others.
        DWORD mask = wParam ? DWORD(wParam) : 0xFFFFFFFFu;
        v.exStyle = (v.exStyle & ~mask) | (DWORD(lParam) & mask);
        // Turning check boxes on makes items without a state picture unchecked, which painting and
        // toggling rely on. Turning them off leaves the numbers in place, so the check marks are
        // still there when they come back.
        if ((v.exStyle & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES))
            for (Item& it : v.items)
                if (!(it.state & LVIS_STATEIMAGEMASK))
                    it.state |= INDEXTOSTATEIMAGEMASK(1);
        InvalidateRect(hwnd, nullptr, FALSE);
        return LRESULT(old);
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return LRESULT(v.exStyle);
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

} // namespace

// Registers both classes under their standard names, so programs create them as usual. It has to
// run before the first such window is created.
void registerCommonControlClasses()
{
    struct Entry {
        const char* name;
        WNDPROC proc;
    };
    for (Entry e : {Entry{TRACKBAR_CLASSA, trackProc}, Entry{WC_LISTVIEWA, listProc}}) {
        WNDCLASSA wc{};
        // Without CS_DBLCLKS Windows would send a second plain press instead of the double-click
        // messages that both procedures handle.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = e.proc;
        wc.lpszClassName = e.name;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        RegisterClassA(&wc);
    }
}

} // namespace kaxui
