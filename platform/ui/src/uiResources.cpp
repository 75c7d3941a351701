// Compiled-in resources: string tables, menus, accelerators, bitmaps, icons and dialog layouts,
// registered by the modules that own them and looked up by module and id.
#include "uiInternal.h"
#include "kaxUiResources.h"

#include <cstring>
#include <map>
#include <utility>

namespace kaxui {

namespace {

using Key = std::pair<HINSTANCE, UINT>;

// Each registry is keyed by module and id together. An entry registered under a null module serves
// as the fallback for every module that has none of its own; see lookup.
std::map<Key, std::string> strings;
// Holds the caller's pointer, not a copy, so the item list must stay valid and unchanged for as
// long as menus may be loaded from it. Dialog layouts are kept the same way.
std::map<Key, const KAX_MENU_ITEM*> menuResources;
std::map<Key, std::vector<ACCEL>> accelResources;
// The image record is copied but its pixels are not: the pointer inside still leads to the
// registering module's data, which must outlive the entry.
std::map<Key, KAX_BITMAP_IMAGE> bitmapResources;
std::map<Key, KAX_BITMAP_IMAGE> iconResources;
std::map<Key, const KAX_DIALOG_TEMPLATE*> dialogResources;

struct AccelTable {
    std::vector<ACCEL> entries;
};
HandleTable<AccelTable, 0x41> accelTables;

struct Icon {
    KAX_BITMAP_IMAGE image;
};
HandleTable<Icon, 0x49> icons;
// The handle already given out for a module and id, so that repeated loads share one icon.
std::map<Key, HICON> loadedIcons;

// Resources are named by a number (MAKEINTRESOURCE); names given as text are not kept here.
bool resourceId(LPCSTR name, UINT& id)
{
    if (!IS_INTRESOURCE(name))
        return false;
    id = UINT(reinterpret_cast<ULONG_PTR>(name));
    return true;
}

// Tries the module's own entry first, then the one under the null module. The result points into
// the map and holds until that entry is erased; registering the id again changes the value behind
// it.
template <class Map>
auto lookup(Map& map, HINSTANCE module, UINT id) -> decltype(&map.begin()->second)
{
    auto it = map.find({module, id});
    if (it == map.end() && module)
        it = map.find({nullptr, id});
    return it == map.end() ? nullptr : &it->second;
}

// Sides run from 1 to 4096, so the byte count LoadBitmapA computes stays at or below 4096 * 4096 *
// 4, which is 64 MiB.
bool validImage(const KAX_BITMAP_IMAGE* image)
{
    return image && image->pixels && image->width > 0 && image->height > 0 && image->width <= 4096 &&
           image->height <= 4096;
}

// Builds the items of one menu level from the flattened list; returns past the level's end mark.
const KAX_MENU_ITEM* buildMenu(HMENU menu, const KAX_MENU_ITEM* item, int depth)
{
    // The list carries no count: every level, the outermost included, must close with its own
    // KAX_MENU_END or the walk runs off the array.
    while (item->flags != KAX_MENU_END) {
        if (item->flags & MF_POPUP) {
            HMENU sub = CreatePopupMenu();
            // A popup's children follow it directly. For File (popup), Open, END, Help, END the
            // inner call starts at Open, stops at the first END and returns Help, where this level
            // goes on.
            const KAX_MENU_ITEM* next = depth < 16 ? buildMenu(sub, item + 1, depth + 1) : item + 1;
            // Only the greyed and disabled bits are taken over from the item; the id parameter
            // carries the submenu's handle instead of a command.
            AppendMenuA(menu, (item->flags & (MF_GRAYED | MF_DISABLED)) | MF_POPUP, reinterpret_cast<UINT_PTR>(sub),
                        item->text);
            item = next;
            continue;
        }
        AppendMenuA(menu, item->flags, item->id, item->text);
        ++item;
    }
    return item + 1;
}

} // namespace

// Hands out a copy, so the caller's list survives the table being destroyed. With an unknown
// handle, out is left untouched.
bool findAccelerators(HACCEL h, std::vector<ACCEL>& out)
{
    AccelTable* t = accelTables.find(h);
    if (!t)
        return false;
    out = t->entries;
    return true;
}

} // namespace kaxui

using namespace kaxui;

extern "C" {

BOOL kaxRegisterStringResources(HINSTANCE module, const KAX_STRING_RESOURCE* table, int count)
{
    if (!table || count < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // An id registered twice keeps the later text, and a null text is stored as an empty string,
    // which LoadStringA still finds.
    for (int i = 0; i < count; ++i)
        strings[{module, table[i].id}] = table[i].text ? table[i].text : "";
    return TRUE;
}

BOOL kaxRegisterMenuResource(HINSTANCE module, WORD id, const KAX_MENU_ITEM* items)
{
    if (!items) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    menuResources[{module, id}] = items;
    return TRUE;
}

BOOL kaxRegisterAcceleratorResource(HINSTANCE module, WORD id, const ACCEL* table, int count)
{
    if (!table || count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    accelResources[{module, id}] = std::vector<ACCEL>(table, table + count);
    return TRUE;
}

BOOL kaxRegisterBitmapResource(HINSTANCE module, WORD id, const KAX_BITMAP_IMAGE* image)
{
    if (!validImage(image)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bitmapResources[{module, id}] = *image;
    return TRUE;
}

BOOL kaxRegisterIconResource(HINSTANCE module, WORD id, const KAX_BITMAP_IMAGE* image)
{
    if (!validImage(image)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    iconResources[{module, id}] = *image;
    // Forgets the shared handle so that the next load builds an icon from the new image. The old
    // handle stays valid and keeps the old image.
    loadedIcons.erase({module, id});
    return TRUE;
}

BOOL kaxRegisterDialogResource(HINSTANCE module, WORD id, const KAX_DIALOG_TEMPLATE* layout)
{
    // A layout without controls is accepted with a null control array.
    if (!layout || layout->controlCount < 0 || (layout->controlCount && !layout->controls)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    dialogResources[{module, id}] = layout;
    return TRUE;
}

const KAX_DIALOG_TEMPLATE* kaxFindDialogResource(HINSTANCE module, LPCSTR name)
{
    UINT id;
    if (!resourceId(name, id))
        return nullptr;
    auto found = lookup(dialogResources, module, id);
    return found ? *found : nullptr;
}

const KAX_BITMAP_IMAGE* kaxIconImage(HICON icon)
{
    Icon* i = icons.find(icon);
    return i ? &i->image : nullptr;
}

int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int size)
{
    const std::string* text = lookup(strings, module, id);
    if (!text) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        if (buffer && size > 0)
            buffer[0] = 0;
        return 0;
    }
    if (!buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (size <= 0)
        return 0;
    // One byte is reserved for the terminator: "Hello" into a buffer of 4 gives n = min(5, 3) = 3,
    // stores "Hel" and returns 3. The size check above must come first, since a size of 0 would
    // turn size - 1 into a huge unsigned number.
    size_t n = std::min(text->size(), size_t(size - 1));
    std::memcpy(buffer, text->data(), n);
    buffer[n] = 0;
    return int(n);
}

HMENU LoadMenuA(HINSTANCE module, LPCSTR name)
{
    UINT id;
    // The id is set only when resourceId succeeds, so the lookup must stay behind that test. A
    // textual name ends up as not found.
    const KAX_MENU_ITEM* const* items = resourceId(name, id) ? lookup(menuResources, module, id) : nullptr;
    if (!items) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    HMENU menu = CreateMenu();
    buildMenu(menu, *items, 0);
    return menu;
}

HACCEL LoadAcceleratorsA(HINSTANCE module, LPCSTR name)
{
    UINT id;
    const std::vector<ACCEL>* table = resourceId(name, id) ? lookup(accelResources, module, id) : nullptr;
    if (!table) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // Every load makes its own copy under a new handle, so destroying one table leaves the
    // registered resource and other loaded tables intact.
    return static_cast<HACCEL>(accelTables.add(std::make_unique<AccelTable>(AccelTable{*table})));
}

HACCEL CreateAcceleratorTableA(LPACCEL entries, int count)
{
    if (!entries || count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return static_cast<HACCEL>(
        accelTables.add(std::make_unique<AccelTable>(AccelTable{std::vector<ACCEL>(entries, entries + count)})));
}

BOOL DestroyAcceleratorTable(HACCEL h)
{
    return accelTables.remove(h) ? TRUE : FALSE;
}

int CopyAcceleratorTableA(HACCEL h, LPACCEL out, int count)
{
    AccelTable* t = accelTables.find(h);
    if (!t)
        return 0;
    // A null output array asks for the number of entries, so the caller can size its array before
    // the real copy.
    if (!out)
        return int(t->entries.size());
    int n = std::min(count, int(t->entries.size()));
    for (int i = 0; i < n; ++i)
        out[i] = t->entries[size_t(i)];
    return n;
}

int TranslateAcceleratorA(HWND hwnd, HACCEL h, LPMSG msg)
{
    AccelTable* t = accelTables.find(h);
    if (!t || !msg || !findWindow(hwnd))
        return 0;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)
        return 0;
    BYTE mods = 0;
    if (GetKeyState(VK_CONTROL) & 0x8000)
        mods |= FCONTROL;
    if (GetKeyState(VK_SHIFT) & 0x8000)
        mods |= FSHIFT;
    if (GetKeyState(VK_MENU) & 0x8000)
        mods |= FALT;
    for (const ACCEL& a : t->entries) {
        if (!(a.fVirt & FVIRTKEY))
            continue; // character accelerators would match WM_CHAR; none are used
        // The modifiers must match exactly: with Ctrl and Shift held, an entry for Ctrl+S does not
        // fire. Other bits of fVirt are masked out of the comparison.
        if (a.key != WORD(msg->wParam) || (a.fVirt & (FCONTROL | FSHIFT | FALT)) != mods)
            continue;
        // The 1 in the high word marks the command as coming from an accelerator. The handler runs
        // inside this call and may destroy the table, so the entries must not be touched
        // afterwards.
        SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}

HBITMAP LoadBitmapA(HINSTANCE module, LPCSTR name)
{
    UINT id;
    const KAX_BITMAP_IMAGE* image = resourceId(name, id) ? lookup(bitmapResources, module, id) : nullptr;
    if (!image) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = image->width;
    // A negative height makes the bitmap top-down, so the first row of pixels is the top one and
    // the rows can be copied in order.
    bi.bmiHeader.biHeight = -image->height;
    bi.bmiHeader.biPlanes = 1;
    // At 32 bits a row needs no padding, which lets a single copy fill the bitmap: 3 by 2 pixels
    // take 24 bytes.
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bmp || !bits)
        return nullptr;
    // 0x00RRGGBB in memory order is B, G, R, 0: the DIB's own layout.
    std::memcpy(bits, image->pixels, size_t(image->width) * size_t(image->height) * 4);
    return bmp;
}

HICON LoadIconA(HINSTANCE module, LPCSTR name)
{
    UINT id;
    if (!resourceId(name, id)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const KAX_BITMAP_IMAGE* image = lookup(iconResources, module, id);
    if (!image) {
        // Reached only after the lookup failed, so an icon registered under one of these ids takes
        // precedence over the blank one.
        if (!module && id >= 32512 && id <= 32516) {
            // Standard icons: the layer has no pictures for them, but they exist.
            static const DWORD blank[1] = {0};
            static const KAX_BITMAP_IMAGE standard{1, 1, blank};
            image = &standard;
        } else {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
    }
    // The remembered handle is reused only while the icon table still knows it; otherwise a new
    // icon is made and remembered under the requested module, even if the image came from the
    // null-module fallback.
    auto found = loadedIcons.find({module, id});
    if (found != loadedIcons.end() && icons.find(found->second))
        return found->second;
    HICON icon = static_cast<HICON>(icons.add(std::make_unique<Icon>(Icon{*image})));
    loadedIcons[{module, id}] = icon;
    return icon;
}

BOOL DestroyIcon(HICON icon)
{
    // Loaded icons are shared and stay; the call only checks the handle.
    return icons.find(icon) ? TRUE : FALSE;
}

} // extern "C"
