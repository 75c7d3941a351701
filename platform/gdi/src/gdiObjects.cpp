// The object table, stock objects, device contexts and selection.
#include "gdiInternal.h"

#include <cstring>
#include <new>
#include <unordered_map>

namespace kaxgdi {

// The mutex is recursive so that a thread already inside the layer can enter it again. GetDC, for
// one, calls the window DC provider with the lock held, and that provider may call back into
// functions that lock once more. As a function-local static it is built on first use, safely even
// when several threads race for it.
std::recursive_mutex& gdiLock()
{
    static std::recursive_mutex m;
    return m;
}

namespace {

// Owns the objects behind the handles. A handle is a key into the map and not an address, so it
// must be looked up and never dereferenced. The helpers that use the table take no lock
// themselves; the public functions hold gdiLock() around them.
struct Table {
    std::unordered_map<uintptr_t, std::shared_ptr<Object>> objects;
    // Ids are never reused, so a stale handle stays unknown.
    uintptr_t next = 0x10000;
    // Indexed by the GetStockObject number. Numbers that createStock does not fill stay null.
    void* stock[DEFAULT_GUI_FONT + 1] = {};
    void* defaultBitmap = nullptr;
    // Not owned. A provider has to stay alive until kaxGdiSetWindowDCProvider replaces it.
    KaxWindowDCProvider* provider = nullptr;
};

Table& table()
{
    static Table* t = new Table;   // outlives every static destructor that might still draw
    return *t;
}

// The stock flag makes DeleteObject report success without removing the object, so the handles
// cached in the table stay valid.
void* makeStock(std::shared_ptr<Object> o)
{
    o->stock = true;
    return addObject(std::move(o));
}

// Builds the stock objects once, on the first call that needs them. Both newDC and GetStockObject
// call it before they read the stock array.
void createStock()
{
    Table& t = table();
    // A filled black pen slot stands for the whole set. The caller's lock keeps a second thread
    // from seeing the set half built.
    if (t.stock[BLACK_PEN])
        return;
    auto brush = [](int style, COLORREF c) {
        auto b = std::make_shared<Brush>();
        b->style = style;
        b->color = c;
        return makeStock(b);
    };
    auto pen = [](int style, COLORREF c) {
        auto p = std::make_shared<Pen>();
        p->style = style;
        p->color = c;
        return makeStock(p);
    };
    auto font = [](int height, int pitchFamily, const char* face) {
        auto f = std::make_shared<Font>();
        f->lf.lfHeight = height;
        f->lf.lfWeight = FW_NORMAL;
        f->lf.lfCharSet = DEFAULT_CHARSET;
        f->lf.lfPitchAndFamily = static_cast<BYTE>(pitchFamily);
        // LOGFONTA was zeroed with the Font, so copying at most LF_FACESIZE - 1 characters leaves
        // the terminating zero in place.
        std::strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
        return makeStock(f);
    };
    t.stock[WHITE_BRUSH] = brush(BS_SOLID, RGB(255, 255, 255));
    t.stock[LTGRAY_BRUSH] = brush(BS_SOLID, RGB(192, 192, 192));
    t.stock[GRAY_BRUSH] = brush(BS_SOLID, RGB(128, 128, 128));
    t.stock[DKGRAY_BRUSH] = brush(BS_SOLID, RGB(64, 64, 64));
    t.stock[BLACK_BRUSH] = brush(BS_SOLID, RGB(0, 0, 0));
    t.stock[NULL_BRUSH] = brush(BS_NULL, 0);
    t.stock[WHITE_PEN] = pen(PS_SOLID, RGB(255, 255, 255));
    t.stock[BLACK_PEN] = pen(PS_SOLID, RGB(0, 0, 0));
    t.stock[NULL_PEN] = pen(PS_NULL, 0);
    t.stock[OEM_FIXED_FONT] = font(16, FIXED_PITCH | FF_MODERN, "");
    t.stock[ANSI_FIXED_FONT] = font(16, FIXED_PITCH | FF_MODERN, "");
    t.stock[ANSI_VAR_FONT] = font(16, VARIABLE_PITCH | FF_SWISS, "");
    t.stock[SYSTEM_FONT] = font(16, VARIABLE_PITCH | FF_SWISS, "");
    t.stock[DEVICE_DEFAULT_FONT] = font(16, VARIABLE_PITCH | FF_SWISS, "");
    t.stock[SYSTEM_FIXED_FONT] = font(16, FIXED_PITCH | FF_MODERN, "");
    // By the Win32 convention a negative height asks for a character height, while the positive
    // heights above ask for a cell height.
    t.stock[DEFAULT_GUI_FONT] = font(-11, VARIABLE_PITCH | FF_SWISS, "");
    // The bitmap a new memory context starts with: one monochrome pixel, shared by all memory
    // contexts that have no other bitmap selected.
    auto bm = std::make_shared<Bitmap>();
    bm->surface = makeSurface(1, 1, 1, true, 2);
    t.defaultBitmap = makeStock(bm);
}

// Puts a pen, brush or font handle into a context slot and moves the selection counts along. A
// null handle just empties the slot. Bitmaps do not go through here; they are tracked by
// selectedIn instead.
void select(void*& slot, void* handle)
{
    // The new object is counted before the old one is released, so selecting the object already in
    // the slot does not take its count through zero.
    if (auto o = findObject(handle))
        ++o->selectCount;
    if (auto old = findObject(slot)) {
        --old->selectCount;
        // Finishes a deletion that DeleteObject put off: the last context to let go of the object
        // removes it from the table.
        if (old->deletePending && old->selectCount == 0)
            removeObject(slot);
    }
    slot = handle;
}

// Makes a context with the default pen, brush and font, but does not register it. The caller must
// pass it to addObject or, if it gives up, empty the three slots again so that the stock objects'
// counts stay right.
std::shared_ptr<DC> newDC(bool memory)
{
    createStock();
    auto dc = std::shared_ptr<DC>(new (std::nothrow) DC);
    if (!dc)
        return nullptr;
    dc->memory = memory;
    Table& t = table();
    select(dc->pen, t.stock[BLACK_PEN]);
    select(dc->brush, t.stock[WHITE_BRUSH]);
    select(dc->font, t.stock[SYSTEM_FONT]);
    // Set directly because bitmaps are not counted. Other contexts keep a null bitmap, which is
    // why target() finds no surface for a screen context.
    if (memory)
        dc->bitmap = t.defaultBitmap;
    return dc;
}

// Releases what the context has selected and drops its handle. The caller must hold a shared_ptr
// to the context, because removeObject gives up the table's own reference while dc is still in use
// here.
void destroyDC(HDC hdc, DC& dc)
{
    select(dc.pen, nullptr);
    select(dc.brush, nullptr);
    select(dc.font, nullptr);
    // Frees the bitmap to be selected elsewhere or deleted. The stock bitmap never carries an
    // owner, so the comparison leaves it alone.
    if (auto bm = getObject<Bitmap>(dc.bitmap, Kind::Bitmap))
        if (bm->selectedIn == hdc)
            bm->selectedIn = nullptr;
    dc.bitmap = nullptr;
    removeObject(hdc);
}

// Tells the contexts made by GetDC(nullptr) from memory contexts and from surface contexts, which
// own a pixel store.
bool isScreenDC(const DC& dc)
{
    return !dc.memory && !dc.hwnd && !dc.own;
}

} // namespace

// Handles start at 0x10000 and go up in steps of 0x10, so the first is 0x10000 and the second
// 0x10010. Zero is not handed out, which lets a null handle fail the lookup like any unknown one.
void* addObject(std::shared_ptr<Object> object)
{
    Table& t = table();
    const uintptr_t id = t.next;
    t.next += 0x10;
    t.objects.emplace(id, std::move(object));
    return reinterpret_cast<void*>(id);
}

// Returns a shared reference, so an object found here outlives its removal from the table for as
// long as the caller keeps the pointer. Objects with a pending deletion are still found; callers
// that must refuse them check the flag.
std::shared_ptr<Object> findObject(const void* handle)
{
    Table& t = table();
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    return it == t.objects.end() ? nullptr : it->second;
}

// Drops only the table's reference. An unknown handle is ignored.
void removeObject(const void* handle)
{
    table().objects.erase(reinterpret_cast<uintptr_t>(handle));
}

// Resolves a context to its pixels: its own window image first, otherwise the selected bitmap. The
// surface pointer does not own anything, so use it only while the lock is held. No last error is
// set here; that is left to the caller.
Target target(HDC hdc)
{
    Target t;
    t.dc = getObject<DC>(hdc, Kind::DC);
    if (!t.dc)
        return t;
    if (t.dc->own)
        t.surface = t.dc->own.get();
    else if (auto bm = getObject<Bitmap>(t.dc->bitmap, Kind::Bitmap))
        t.surface = bm->surface.get();
    return t;
}

// These look the handle up again at each use. An object whose deletion is pending still resolves,
// so a context goes on drawing with it until something else is selected.
std::shared_ptr<Pen> selectedPen(const DC& dc) { return getObject<Pen>(dc.pen, Kind::Pen); }
std::shared_ptr<Brush> selectedBrush(const DC& dc) { return getObject<Brush>(dc.brush, Kind::Brush); }
std::shared_ptr<Font> selectedFont(const DC& dc) { return getObject<Font>(dc.font, Kind::Font); }

} // namespace kaxgdi

using namespace kaxgdi;

namespace {

// Lookup for the public functions: a handle that is unknown or not a context also sets the last
// error.
std::shared_ptr<DC> dcOf(HDC hdc)
{
    auto dc = getObject<DC>(hdc, Kind::DC);
    if (!dc)
        SetLastError(ERROR_INVALID_HANDLE);
    return dc;
}

} // namespace

// For a window the provider supplies the context, and without a provider the call fails. For a
// null window the result is a screen context that has no pixels behind it.
HDC GetDC(HWND hWnd)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    if (hWnd) {
        if (KaxWindowDCProvider* p = table().provider)
            return p->GetWindowDC(hWnd);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    auto dc = newDC(false);
    if (!dc) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return static_cast<HDC>(addObject(dc));
}

// Window contexts go back to the provider. The other branch destroys only screen contexts, so a
// memory or surface context passed here is left intact and gives 0; those are ended with DeleteDC.
int ReleaseDC(HWND hWnd, HDC hDC)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    if (hWnd) {
        if (KaxWindowDCProvider* p = table().provider)
            return p->ReleaseWindowDC(hWnd, hDC);
        return 0;
    }
    auto dc = getObject<DC>(hDC, Kind::DC);
    if (!dc || !isScreenDC(*dc))
        return 0;
    destroyDC(hDC, *dc);
    return 1;
}

// A null hdc is accepted. The given context is only checked and lends no properties: the result
// starts with the one-pixel monochrome bitmap whatever hdc draws into.
HDC CreateCompatibleDC(HDC hdc)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    if (hdc && !dcOf(hdc))
        return nullptr;
    auto dc = newDC(true);
    if (!dc) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return static_cast<HDC>(addObject(dc));
}

// Destroys any kind of context. A surface context's window image goes with it, because the DC owns
// that store.
BOOL DeleteDC(HDC hdc)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    auto dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    destroyDC(hdc, *dc);
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    Target t = target(hdc);
    if (!t.dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // A screen context has no store to measure, so it reports a fixed 1920 x 1080 at 32 bits.
    const bool onScreen = !t.dc->memory && !t.dc->own;
    const int width = t.surface && !onScreen ? t.surface->width : 1920;
    const int height = t.surface && !onScreen ? t.surface->height : 1080;
    switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES: return width;
    case VERTRES: return height;
    // Millimetres at 96 dots per inch: 254 / 960 is 25.4 / 96. A width of 1920 gives 508, and a
    // height of 1080 gives 285 after truncation.
    case HORZSIZE: return width * 254 / 960;
    case VERTSIZE: return height * 254 / 960;
    case BITSPIXEL: return t.surface && t.dc->memory ? t.surface->bpp : 32;
    case PLANES: return 1;
    // Only a memory context with a bitmap of up to 8 bits has a colour count, for example 2 for 1
    // bit and 256 for 8 bits. Everything else reports -1.
    case NUMCOLORS: return t.surface && t.dc->memory && t.surface->bpp <= 8 ? 1 << t.surface->bpp : -1;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    default: return 0;
    }
}

// Only MM_TEXT is supported, so the previous mode returned on success is MM_TEXT as well.
int SetMapMode(HDC hdc, int iMode)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    if (!dcOf(hdc))
        return 0;
    if (iMode != MM_TEXT) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return MM_TEXT;
}

int GetMapMode(HDC hdc)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    return dcOf(hdc) ? MM_TEXT : 0;
}

BOOL GdiFlush(void)
{
    return TRUE;
}

// Selects by the kind of object and returns the handle that was in the slot, so that the caller
// can restore it later. If that old object had a pending deletion and this was its last selection,
// its handle is already unknown on return.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    auto dc = dcOf(hdc);
    auto o = findObject(h);
    if (!dc || !o || o->deletePending) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* old = nullptr;
    switch (o->kind) {
    case Kind::Pen:
        old = dc->pen;
        select(dc->pen, h);
        return old;
    case Kind::Brush:
        old = dc->brush;
        select(dc->brush, h);
        return old;
    case Kind::Font:
        old = dc->font;
        select(dc->font, h);
        return old;
    case Kind::Bitmap: {
        auto bm = std::static_pointer_cast<Bitmap>(o);
        // A bitmap goes only into a memory context, and into one context at a time. Selecting it
        // again where it already is passes this check.
        if (!dc->memory || dc->own || (bm->selectedIn && bm->selectedIn != hdc)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        old = dc->bitmap;
        // The old owner mark is cleared before the new one is set. If both handles are the same
        // bitmap, the reverse order would leave it unowned while still selected.
        if (auto prev = getObject<Bitmap>(old, Kind::Bitmap))
            prev->selectedIn = nullptr;
        // The stock bitmap sits in many contexts at once, so it is never marked as owned.
        if (!bm->stock)
            bm->selectedIn = hdc;
        dc->bitmap = h;
        return old;
    }
    default:
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
}

// Contexts are refused here and need DeleteDC. A selected pen, brush or font is only marked, and
// select() removes it when the last context lets go. A selected bitmap is refused outright, which
// keeps the surface that target() hands out from vanishing under a context.
BOOL DeleteObject(HGDIOBJ ho)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    auto o = findObject(ho);
    if (!o || o->kind == Kind::DC || o->deletePending) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (o->stock)
        return TRUE;
    if (o->kind == Kind::Bitmap) {
        if (std::static_pointer_cast<Bitmap>(o)->selectedIn) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    } else if (o->selectCount > 0) {
        o->deletePending = true;
        return TRUE;
    }
    removeObject(ho);
    return TRUE;
}

// Numbers within the range that have no stock object give null, without setting an error.
HGDIOBJ GetStockObject(int i)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    createStock();
    if (i < 0 || i > DEFAULT_GUI_FONT)
        return nullptr;
    return table().stock[i];
}

// An object waiting for deletion counts as invalid here, although contexts that hold it can still
// draw with it.
DWORD GetObjectType(HGDIOBJ h)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    auto o = findObject(h);
    if (!o || o->deletePending) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (o->kind) {
    case Kind::Pen: return OBJ_PEN;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Font: return OBJ_FONT;
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::DC: return std::static_pointer_cast<DC>(o)->memory ? OBJ_MEMDC : OBJ_DC;
    }
    return 0;
}

// The handle is returned as stored, with no change to its selection count.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    auto dc = dcOf(hdc);
    if (!dc)
        return nullptr;
    switch (type) {
    case OBJ_PEN: return dc->pen;
    case OBJ_BRUSH: return dc->brush;
    case OBJ_FONT: return dc->font;
    case OBJ_BITMAP: return dc->bitmap;
    default: return nullptr;
    }
}

int GetObjectA(HANDLE h, int c, LPVOID pv)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    auto o = findObject(h);
    if (!o || o->kind == Kind::DC || c < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // With a null buffer the full size is returned and nothing is written. Otherwise the copy is
    // cut to c bytes and the number copied is returned, so a short buffer gets the leading fields.
    auto give = [&](const void* data, int size) {
        if (!pv)
            return size;
        const int n = c < size ? c : size;
        std::memcpy(pv, data, static_cast<size_t>(n));
        return n;
    };
    switch (o->kind) {
    case Kind::Pen: {
        auto p = std::static_pointer_cast<Pen>(o);
        LOGPEN lp{static_cast<UINT>(p->style), {p->width, 0}, p->color};
        return give(&lp, sizeof lp);
    }
    case Kind::Brush: {
        auto b = std::static_pointer_cast<Brush>(o);
        LOGBRUSH lb{static_cast<UINT>(b->style), b->color, 0};
        return give(&lb, sizeof lb);
    }
    case Kind::Font:
        return give(&std::static_pointer_cast<Font>(o)->lf, sizeof(LOGFONTA));
    case Kind::Bitmap: {
        const Surface& s = *std::static_pointer_cast<Bitmap>(o)->surface;
        DIBSECTION ds{};
        ds.dsBm.bmType = 0;
        ds.dsBm.bmWidth = s.width;
        ds.dsBm.bmHeight = s.height;
        ds.dsBm.bmWidthBytes = s.stride;
        ds.dsBm.bmPlanes = 1;
        ds.dsBm.bmBitsPixel = static_cast<WORD>(s.bpp);
        // Only DIB sections expose their pixels. A device bitmap reports null here, though its
        // size and stride are filled in.
        ds.dsBm.bmBits = s.dib ? s.bits : nullptr;
        // A buffer larger than a BITMAP gets as much of the DIBSECTION as fits, so a caller that
        // sizes it by the 32-bit layout (84 bytes) still gets the header.
        if (s.dib && (!pv || c > static_cast<int>(sizeof(BITMAP)))) {
            ds.dsBmih = s.header;
            std::memcpy(ds.dsBitfields, s.masks, sizeof ds.dsBitfields);
            return give(&ds, sizeof ds);
        }
        return give(&ds.dsBm, sizeof ds.dsBm);
    }
    default:
        return 0;
    }
}

// A width below 1 becomes 1, and only the low 24 bits of the colour are kept.
HPEN CreatePen(int iStyle, int cWidth, COLORREF color)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    if (iStyle < PS_SOLID || iStyle > PS_INSIDEFRAME) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto p = std::make_shared<Pen>();
    p->style = iStyle;
    p->width = cWidth < 1 ? 1 : cWidth;
    p->color = color & 0xFFFFFF;
    return static_cast<HPEN>(addObject(p));
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    auto b = std::make_shared<Brush>();
    b->color = color & 0xFFFFFF;
    return static_cast<HBRUSH>(addObject(b));
}

// Generates a setter and getter pair for one DC field. The setter returns the previous value and
// stores the new one unchecked, so bits above the low 24 stay in a colour; convertPixel masks them
// off when it compares. Both return the invalid value for a bad context.
#define KAX_DC_VALUE(Get, Set, Type, member, invalid)          \
    Type Set(HDC hdc, Type value)                               \
    {                                                           \
        std::lock_guard<std::recursive_mutex> lock(gdiLock());  \
        auto dc = dcOf(hdc);                                    \
        if (!dc)                                                \
            return invalid;                                     \
        Type old = dc->member;                                  \
        dc->member = value;                                     \
        return old;                                             \
    }                                                           \
    Type Get(HDC hdc)                                           \
    {                                                           \
        std::lock_guard<std::recursive_mutex> lock(gdiLock());  \
        auto dc = dcOf(hdc);                                    \
        return dc ? dc->member : invalid;                       \
    }

KAX_DC_VALUE(GetTextColor, SetTextColor, COLORREF, textColor, CLR_INVALID)
KAX_DC_VALUE(GetBkColor, SetBkColor, COLORREF, bkColor, CLR_INVALID)
#undef KAX_DC_VALUE

namespace {

// Shared setter for the integer modes; the member pointer picks the field. Valid modes start at 1,
// so a return of 0 can only mean failure, and a mode outside low to high leaves the old one in
// place.
int setMode(HDC hdc, int DC::*member, int mode, int low, int high)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    auto dc = dcOf(hdc);
    if (!dc)
        return 0;
    if (mode < low || mode > high) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int old = (*dc).*member;
    (*dc).*member = mode;
    return old;
}

int getMode(HDC hdc, int DC::*member)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    auto dc = dcOf(hdc);
    return dc ? (*dc).*member : 0;
}

} // namespace

int SetBkMode(HDC hdc, int mode) { return setMode(hdc, &DC::bkMode, mode, TRANSPARENT, OPAQUE); }
int GetBkMode(HDC hdc) { return getMode(hdc, &DC::bkMode); }
int SetStretchBltMode(HDC hdc, int mode) { return setMode(hdc, &DC::stretchMode, mode, BLACKONWHITE, HALFTONE); }
int GetStretchBltMode(HDC hdc) { return getMode(hdc, &DC::stretchMode); }
int SetPolyFillMode(HDC hdc, int mode) { return setMode(hdc, &DC::polyFillMode, mode, ALTERNATE, WINDING); }
int GetPolyFillMode(HDC hdc) { return getMode(hdc, &DC::polyFillMode); }

// Passing null removes the provider, after which GetDC fails for windows. The old provider is
// returned so that a caller can put it back.
KaxWindowDCProvider* kaxGdiSetWindowDCProvider(KaxWindowDCProvider* provider)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    KaxWindowDCProvider* old = table().provider;
    table().provider = provider;
    return old;
}

// Makes a context that draws into its own zeroed 32-bit, top-down image of the given size. It
// lives until DeleteDC.
HDC kaxGdiCreateSurfaceDC(HWND hwnd, int width, int height)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    auto dc = newDC(false);
    if (!dc)
        return nullptr;
    dc->hwnd = hwnd;
    dc->own = makeSurface(width, height, 32, true, 4);
    if (!dc->own) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        // The context was not registered yet, so there is no handle to destroy. Only its three
        // selections have to be undone to keep the stock counts right.
        select(dc->pen, nullptr);
        select(dc->brush, nullptr);
        select(dc->font, nullptr);
        return nullptr;
    }
    return static_cast<HDC>(addObject(dc));
}

HWND kaxGdiWindowOfDC(HDC hdc)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    auto dc = getObject<DC>(hdc, Kind::DC);
    return dc ? dc->hwnd : nullptr;
}

// Describes the store without copying it. The bits pointer leads into live memory and goes stale
// once the context or bitmap is destroyed, and the lock is no longer held when the caller reads
// it. False means that the context has no pixels, as with a screen context, or that out is null.
bool kaxGdiGetPixels(HDC hdc, KaxGdiPixels* out)
{
    std::lock_guard<std::recursive_mutex> lock(gdiLock());
    Target t = target(hdc);
    if (!t.surface || !out)
        return false;
    out->width = t.surface->width;
    out->height = t.surface->height;
    out->bitsPerPixel = t.surface->bpp;
    out->stride = t.surface->stride;
    out->topDown = t.surface->topDown;
    out->bits = t.surface->bits;
    return true;
}
