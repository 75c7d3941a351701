// Menus and popup menus. A menu is the layer's own list of items; TrackPopupMenuEx builds a
// toolkit menu from it for the time it is shown.
#include "uiInternal.h"

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/window.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

namespace kaxui {

namespace {

// The submenu is held as a handle, not owned: it may be destroyed on its own while this item still
// names it, so readers look it up in the table again before using it.
struct Item {
    UINT type = MFT_STRING; // MFT_ bits
    UINT state = 0;         // MFS_ bits
    UINT id = 0;
    HMENU sub = nullptr;
    ULONG_PTR data = 0;
    std::string text;
    // The command has been checked or unchecked: the toolkit's bar draws it with a check box.
    bool checkable = false;
};

// findItem hands out pointers into items, so an insertion or removal in the same menu makes them
// invalid.
struct Menu {
    bool popup = false;
    std::vector<Item> items;
};

// Owns the menus. Items, windows and the bar records keep only handles, so a menu can go while
// others still name it; they then find nothing here.
HandleTable<Menu, 0x4D> menus;

// For calls that report a bad handle through GetLastError; menus.find alone is used where a
// missing menu is an ordinary outcome and the last error must stay as it is.
Menu* checkMenu(HMENU h)
{
    Menu* m = menus.find(h);
    if (!m)
        SetLastError(ERROR_INVALID_MENU_HANDLE);
    return m;
}

// The item named by position, or by command id anywhere in the menu and its submenus.
Item* findItem(HMENU h, UINT which, bool byPosition, HMENU* owner = nullptr, int depth = 0)
{
    Menu* m = menus.find(h);
    // The depth limit ends the search when a menu contains itself, directly or through a submenu.
    if (!m || depth > 32)
        return nullptr;
    // A position counts only within h itself; submenus are not entered.
    if (byPosition) {
        if (which >= m->items.size())
            return nullptr;
        if (owner)
            *owner = h;
        return &m->items[which];
    }
    // Depth first, and the first match wins: with a submenu holding command 5 ahead of a plain
    // command 5, the one in the submenu is found. An item that opens a submenu is entered but
    // never matched by its own id.
    for (Item& it : m->items) {
        if (it.sub) {
            if (Item* found = findItem(it.sub, which, false, owner, depth + 1))
                return found;
        } else if (it.id == which) {
            // The menu that really holds the item, which may be a submenu of h; callers need it to
            // insert or erase at the right place.
            if (owner)
                *owner = h;
            return &it;
        }
    }
    return nullptr;
}

// Where a new item goes: before the given position or command; the end for an unknown position.
bool insertItem(HMENU h, UINT where, bool byPosition, Item item)
{
    Menu* m = checkMenu(h);
    if (!m)
        return false;
    // A submenu must exist when its item is added, so nothing is inserted for a stale one.
    if (item.sub && !menus.find(item.sub)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return false;
    }
    if (byPosition) {
        // Positions past the end are clamped: with three items, UINT(-1) becomes 3 and the item is
        // appended. AppendMenuA relies on this.
        size_t at = where >= m->items.size() ? m->items.size() : where;
        m->items.insert(m->items.begin() + long(at), std::move(item));
        return true;
    }
    HMENU owner = nullptr;
    Item* before = findItem(h, where, false, &owner);
    if (!before) {
        // A command that is not there appends, as with an index past the end.
        m->items.push_back(std::move(item));
        return true;
    }
    Menu* om = menus.find(owner);
    // The new item goes into the menu where the command was found, not necessarily h. The index is
    // taken before the insertion, which may move the items and leave the pointer dangling.
    size_t at = size_t(before - om->items.data());
    om->items.insert(om->items.begin() + long(at), std::move(item));
    return true;
}

Item itemFromFlags(UINT flags, UINT_PTR idOrSub, LPCSTR text)
{
    Item item;
    if (flags & MF_POPUP)
        item.sub = reinterpret_cast<HMENU>(idOrSub);
    else
        item.id = UINT(idOrSub);
    // A separator wins over the other kinds. For bitmap and owner-draw items the last argument
    // need not be a string, so it is not read as one.
    if (flags & MF_SEPARATOR)
        item.type = MFT_SEPARATOR;
    else if (flags & (MF_BITMAP | MF_OWNERDRAW))
        item.type = flags & (MF_BITMAP | MF_OWNERDRAW);
    else
        item.text = text ? text : "";
    item.type |= flags & (MF_MENUBARBREAK | MF_MENUBREAK);
    item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT);
    // An item added with its check mark is a check item from the start; others become one at their
    // first CheckMenuItem.
    item.checkable = (flags & MF_CHECKED) != 0;
    return item;
}

void destroyMenu(HMENU h, std::set<HMENU>& seen)
{
    // Each handle is handled once, so a submenu used in two places, or a menu that contains
    // itself, does not recurse again.
    if (!seen.insert(h).second)
        return;
    // Taken out of the table first, so the handle stops resolving at once, while m keeps the items
    // alive for the walk below.
    std::unique_ptr<Menu> m = menus.remove(h);
    if (!m)
        return;
    for (Item& it : m->items)
        if (it.sub)
            destroyMenu(it.sub, seen);
}

// ---------------------------------------------------------------------------------------------
// Tracking

struct Entry {
    // A copy taken by fill when the toolkit menu is built, so highlight reports and the final
    // choice still have the id and flags if the window changes or destroys the menu while it is
    // shown.
    HMENU owner;
    UINT position;
    UINT id;
    bool popup;
    UINT flags;
};

// One run of TrackPopupMenuEx, living on its stack. The handlers bound by fill refer to it, so it
// must outlive the toolkit menus.
struct Tracking {
    HWND window = nullptr;
    bool notify = true;
    std::map<int, Entry> entries; // by toolkit id
    std::map<wxMenu*, HMENU> submenus;
    wxMenu* top = nullptr;
};
// Set only while a popup is being shown; it refuses a second one and lets trackedMenu answer.
Tracking* tracking = nullptr;

// Toolkit ids are numbered from here in the order of filling, since the program's command ids may
// repeat or be zero and could not tell the items apart.
constexpr int kFirstToolkitId = 0x5000;

// The message filter sees the message first and may take it. The window is looked up after that,
// because the filter may have destroyed it.
void report(HWND owner, WPARAM wParam, LPARAM lParam)
{
    MSG msg = stamp(owner, WM_MENUSELECT, wParam, lParam);
    if (!CallMsgFilterA(&msg, MSGF_MENU) && findWindow(owner))
        deliver(msg);
}

void fill(wxMenu& menu, HMENU h, Tracking& t, int depth)
{
    Menu* m = menus.find(h);
    if (!m || depth > 32)
        return;
    t.submenus[&menu] = h;
    for (size_t i = 0; i < m->items.size(); ++i) {
        const Item& it = m->items[i];
        if (it.type & MFT_SEPARATOR) {
            menu.AppendSeparator();
            continue;
        }
        // The number is the count of entries so far, so the entry must be stored before the
        // recursion below. For Open, a separator, and Recent with one item inside, Open gets
        // 0x5000, Recent 0x5001 and the inner item 0x5002; the separator takes none.
        int wxId = kFirstToolkitId + int(t.entries.size());
        UINT flags = (it.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)) | (it.sub ? MF_POPUP : 0);
        t.entries[wxId] = Entry{h, UINT(i), it.id, it.sub != nullptr, flags};
        wxString label = wxString::FromUTF8(it.text.c_str());
        wxMenuItem* item;
        // An item whose submenu is gone is shown as a plain one, but its entry still says popup,
        // so choosing it yields no command.
        if (it.sub && menus.find(it.sub)) {
            auto* sub = new wxMenu;
            fill(*sub, it.sub, t, depth + 1);
            item = new wxMenuItem(&menu, wxId, label, wxEmptyString, wxITEM_NORMAL, sub);
        } else {
            item = new wxMenuItem(&menu, wxId, label, wxEmptyString,
                                  (it.state & MFS_CHECKED) ? wxITEM_CHECK : wxITEM_NORMAL);
        }
        // Checking and disabling come after the item is in the menu, as the toolkit expects. Only
        // items already checked were made checkable here, so Check(true) fits each of them.
        menu.Append(item);
        if (item->IsCheckable())
            item->Check(true);
        if (it.state & (MF_GRAYED | MF_DISABLED))
            item->Enable(false);
    }
    menu.Bind(wxEVT_MENU_HIGHLIGHT, [&t](wxMenuEvent& e) {
        auto found = t.entries.find(e.GetMenuId());
        if (found == t.entries.end())
            return;
        const Entry& en = found->second;
        // An item that opens a submenu is named by its position, with MF_POPUP.
        WORD low = WORD(en.popup ? en.position : en.id);
        // A checked command with id 40 is reported with 40 in the low word and MF_CHECKED,
        // MF_HILITE and MF_MOUSESELECT in the high word, along with the menu that directly holds
        // it.
        report(t.window, MAKEWPARAM(low, en.flags | MF_HILITE | MF_MOUSESELECT), reinterpret_cast<LPARAM>(en.owner));
    });
    menu.Bind(wxEVT_MENU_OPEN, [&t](wxMenuEvent& e) {
        // TrackPopupMenuEx has already sent WM_INITMENUPOPUP for the top menu before building it,
        // so only submenus are announced here.
        if (!t.notify || e.GetMenu() == t.top)
            return;
        auto found = t.submenus.find(e.GetMenu());
        if (found != t.submenus.end() && findWindow(t.window))
            SendMessageA(t.window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(found->second), 0);
    });
}


// ---------------------------------------------------------------------------------------------
// Menu bars of top-level windows

struct BarEntry {
    // A place rather than a copy, unlike Entry: the bar stays up while the program changes its
    // menus, so id, state and text are read when a popup opens or a command is chosen. Positions
    // are those of the last buildBar.
    HMENU owner;
    UINT position;
};

struct Bar {
    std::map<int, BarEntry> entries;               // by toolkit id
    std::map<wxMenu*, std::pair<HMENU, int>> popups; // menu shown -> its menu and position
};
// Replaced by each buildBar and erased by forgetMenuBar. The frame's handlers therefore capture
// the window handle and look the bar up each time instead of keeping a pointer to it.
std::map<HWND, std::unique_ptr<Bar>> bars;

constexpr int kFirstBarId = 0x6800;

// The text shown for an item: the accelerator's name after a tab stays visible without being
// bound by the toolkit (accelerators are the window's own).
wxString barLabel(const std::string& text)
{
    // "Save\tCtrl+S" becomes "Save", four spaces, "Ctrl+S".
    std::string t = text;
    size_t tab = t.find('\t');
    if (tab != std::string::npos)
        t = t.substr(0, tab) + "    " + t.substr(tab + 1);
    return wxString::FromUTF8(t.c_str());
}

void fillBar(wxMenu& menu, HMENU h, Bar& bar, int depth)
{
    Menu* m = menus.find(h);
    if (!m || depth > 32)
        return;
    for (size_t i = 0; i < m->items.size(); ++i) {
        const Item& it = m->items[i];
        if (it.type & MFT_SEPARATOR) {
            menu.AppendSeparator();
            continue;
        }
        if (it.sub && menus.find(it.sub)) {
            auto* sub = new wxMenu;
            fillBar(*sub, it.sub, bar, depth + 1);
            // Submenus are recorded here and not among the entries: they send no command, but the
            // open handler needs their menu and position for WM_INITMENUPOPUP.
            bar.popups[sub] = {it.sub, int(i)};
            wxMenuItem* item = menu.AppendSubMenu(sub, barLabel(it.text));
            item->Enable(!(it.state & (MF_GRAYED | MF_DISABLED)));
            continue;
        }
        int wxId = kFirstBarId + int(bar.entries.size());
        bar.entries[wxId] = BarEntry{h, UINT(i)};
        // Only a command the program checks or unchecks is drawn with a check box.
        wxMenuItem* item = it.checkable ? menu.AppendCheckItem(wxId, barLabel(it.text))
                                        : menu.Append(wxId, barLabel(it.text));
        if (it.checkable)
            item->Check((it.state & MF_CHECKED) != 0);
        item->Enable(!(it.state & (MF_GRAYED | MF_DISABLED)));
    }
}

// Brings the shown items of one menu in line with the layer's menu after WM_INITMENUPOPUP.
void syncBarMenu(wxMenu* shown, Bar& bar)
{
    // A command first checked while its menu opens becomes a check item in its place.
    std::vector<wxMenuItem*> const items(shown->GetMenuItems().begin(), shown->GetMenuItems().end());
    // Works on a copy of the list, as Destroy and Insert change the menu's own. Each replacement
    // goes in at the position just vacated, so the later positions still hold.
    for (size_t pos = 0; pos < items.size(); ++pos) {
        wxMenuItem* item = items[pos];
        auto found = bar.entries.find(item->GetId());
        if (found == bar.entries.end() || item->IsCheckable())
            continue;
        Menu* m = menus.find(found->second.owner);
        if (!m || found->second.position >= m->items.size() || !m->items[found->second.position].checkable)
            continue;
        // Id and label are saved before Destroy frees the item. The same id is used again so that
        // bar.entries still leads to the menu item.
        int const id = item->GetId();
        wxString const label = item->GetItemLabel();
        shown->Destroy(item);
        shown->Insert(pos, new wxMenuItem(shown, id, label, wxEmptyString, wxITEM_CHECK));
    }
    // A fresh walk over the menu's list, so the items just replaced get their check mark and state
    // too.
    for (wxMenuItem* item : shown->GetMenuItems()) {
        auto found = bar.entries.find(item->GetId());
        if (found == bar.entries.end())
            continue;
        Menu* m = menus.find(found->second.owner);
        if (!m || found->second.position >= m->items.size())
            continue;
        const Item& it = m->items[found->second.position];
        if (item->IsCheckable())
            item->Check((it.state & MF_CHECKED) != 0);
        item->Enable(!(it.state & (MF_GRAYED | MF_DISABLED)));
        wxString label = barLabel(it.text);
        if (item->GetItemLabel() != label)
            item->SetItemLabel(label);
    }
}

void buildBar(HWND hwnd)
{
    Window* w = findWindow(hwnd);
    if (!w || !w->frame)
        return;
    auto bar = std::make_unique<Bar>();
    wxMenuBar* shown = nullptr;
    // With no menu, or a stale one, shown stays null and SetMenuBar takes the present bar away.
    if (Menu* m = menus.find(w->menu)) {
        shown = new wxMenuBar;
        for (size_t i = 0; i < m->items.size(); ++i) {
            const Item& it = m->items[i];
            // The toolkit's bar holds menus only; a plain command on the bar gets a menu of its own.
            auto* sub = new wxMenu;
            if (it.sub && menus.find(it.sub)) {
                fillBar(*sub, it.sub, *bar, 1);
                bar->popups[sub] = {it.sub, int(i)};
            } else if (!(it.type & MFT_SEPARATOR)) {
                int wxId = kFirstBarId + int(bar->entries.size());
                bar->entries[wxId] = BarEntry{w->menu, UINT(i)};
                sub->Append(wxId, barLabel(it.text));
            }
            // Every item gets a title, even a separator with its empty menu, so title i is always
            // item i as built. openBarMenuForKey depends on that match.
            shown->Append(sub, barLabel(it.text));
            if (it.state & (MF_GRAYED | MF_DISABLED))
                shown->EnableTop(i, false);
        }
    }
    bars[hwnd] = std::move(bar);
    wxMenuBar* old = w->frame->GetMenuBar();
    // The bar takes its room from the client area, as on Windows: the smaller client is the one kept.
    w->refitsLeft = 0;
    w->frame->SetMenuBar(shown);
    frameSized(w);
    // The frame gives up the old bar without deleting it, so it is freed here, once the new one is
    // in place.
    delete old;
    // buildBar runs again on each SetMenu and DrawMenuBar; the set keeps a frame from collecting
    // another group of handlers each time.
    static std::set<wxFrame*> bound;
    if (bound.insert(w->frame).second) {
        wxFrame* frame = w->frame;
        frame->Bind(wxEVT_MENU_OPEN, [hwnd](wxMenuEvent& e) {
            auto b = bars.find(hwnd);
            if (b == bars.end() || !findWindow(hwnd)) {
                e.Skip();
                return;
            }
            auto p = b->second->popups.find(e.GetMenu());
            if (p == b->second->popups.end()) {
                e.Skip();
                return;
            }
            SendMessageA(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(p->second.first),
                         MAKELPARAM(p->second.second, FALSE));
            // The window procedure may have rebuilt the bar or destroyed the window during the
            // message, so the earlier iterators are dropped and the bar is looked up again.
            b = bars.find(hwnd);
            if (b != bars.end())
                syncBarMenu(e.GetMenu(), *b->second);
        });
        frame->Bind(wxEVT_MENU, [hwnd](wxCommandEvent& e) {
            auto b = bars.find(hwnd);
            if (b == bars.end() || !findWindow(hwnd)) {
                e.Skip();
                return;
            }
            auto found = b->second->entries.find(e.GetId());
            if (found == b->second->entries.end()) {
                e.Skip();
                return;
            }
            Menu* m = menus.find(found->second.owner);
            if (!m || found->second.position >= m->items.size())
                return;
            const Item& it = m->items[found->second.position];
            // The layer's state decides, not the toolkit's: a command disabled since the bar was
            // last synchronized sends nothing.
            if (it.state & (MF_GRAYED | MF_DISABLED))
                return;
            SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(it.id, 0), 0);
        });
        // Destroy events of child windows can arrive here as well, hence the comparison.
        // Forgetting the frame lets a later one at the same address get its handlers.
        frame->Bind(wxEVT_DESTROY, [frame](wxWindowDestroyEvent& e) {
            if (e.GetEventObject() == frame)
                bound.erase(frame);
            e.Skip();
        });
    }
}

bool removeItem(HMENU h, UINT which, UINT flags, bool destroySub)
{
    HMENU owner = nullptr;
    Item* it = findItem(h, which, (flags & MF_BYPOSITION) != 0, &owner);
    if (!it) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return false;
    }
    Menu* om = menus.find(owner);
    // Saved before the erase, after which the item pointer is no longer valid.
    HMENU sub = it->sub;
    om->items.erase(om->items.begin() + (it - om->items.data()));
    if (destroySub && sub) {
        std::set<HMENU> seen;
        destroyMenu(sub, seen);
    }
    return true;
}

} // namespace

void forgetMenuBar(HWND hwnd)
{
    bars.erase(hwnd);
    // This needs the window handle to resolve still; once the window has left the table, its menu
    // would not be found from here.
    if (Window* w = findWindow(hwnd); w && w->menu && IsMenu(w->menu)) {
        // A window's menu goes with it.
        std::set<HMENU> seen;
        destroyMenu(w->menu, seen);
        w->menu = nullptr;
    }
}


wxMenu* trackedMenu()
{
    return tracking ? tracking->top : nullptr;
}

} // namespace kaxui

using namespace kaxui;

// GTK's selection of a menu-bar title: it opens the title's menu as the pointer does.
extern "C" void gtk_menu_shell_select_item(GtkWidget* shell, GtkWidget* item);
extern "C" void gtk_menu_shell_select_first(GtkWidget* shell, int searchSensitive);

namespace kaxui {

bool openBarMenuForKey(HWND hwnd, UINT vk, bool alt)
{
    // The top-level window around the one that had the key: the first with a frame.
    Window* w = findWindow(hwnd);
    // Walks up the parents, moving hwnd and w together; the limit ends the walk if the chain of
    // parents does not.
    for (int depth = 0; w && !w->frame && depth < 64; ++depth) {
        hwnd = GetParent(hwnd);
        w = findWindow(hwnd);
    }
    Menu* m = w ? menus.find(w->menu) : nullptr;
    wxMenuBar* shown = w && w->frame ? w->frame->GetMenuBar() : nullptr;
    if (!m || !shown)
        return false;
    // F10 opens the first title; Alt and a letter the title that has it after its '&'.
    int index = -1;
    if (vk == VK_F10 && !alt) {
        index = 0;
    } else if (alt && ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))) {
        for (size_t i = 0; i < m->items.size() && index < 0; ++i) {
            const std::string& text = m->items[i].text;
            // A doubled '&' is a literal one and is stepped over as a pair. In "R&&D &Tools" the
            // search meets the pair at 1, goes on from 3 and finds the mnemonic T after the '&' at
            // 5.
            for (size_t at = text.find('&'); at != std::string::npos && at + 1 < text.size();
                 at = text.find('&', at + 2)) {
                if (text[at + 1] != '&' && std::toupper(static_cast<unsigned char>(text[at + 1])) == int(vk)) {
                    index = int(i);
                    break;
                }
            }
        }
    }
    // The toolkit's bar may have fewer titles than the menu has items if some were added since the
    // last buildBar, so the index is checked against the bar itself.
    if (index < 0 || size_t(index) >= shown->GetMenuCount() || !shown->IsEnabledTop(size_t(index)))
        return false;
    wxMenu* menu = shown->GetMenu(size_t(index));
    if (!menu || !menu->m_owner)
        return false;
    gtk_menu_shell_select_item(shown->m_widget, menu->m_owner);
    // The menu opens with its first item selected, as a menu opened from the keyboard does: the
    // keys then stay in the menu, where a letter chooses the item that has it after its '&'
    // (with nothing selected GTK hands them back to the bar, which has no such item).
    if (menu->m_menu)
        gtk_menu_shell_select_first(menu->m_menu, 1);
    return true;
}

} // namespace kaxui

extern "C" {

HMENU CreateMenu(void)
{
    return static_cast<HMENU>(menus.add(std::make_unique<Menu>()));
}

HMENU CreatePopupMenu(void)
{
    auto m = std::make_unique<Menu>();
    m->popup = true;
    return static_cast<HMENU>(menus.add(std::move(m)));
}

BOOL DestroyMenu(HMENU h)
{
    if (!checkMenu(h))
        return FALSE;
    std::set<HMENU> seen;
    destroyMenu(h, seen);
    return TRUE;
}

BOOL IsMenu(HMENU h)
{
    return menus.find(h) ? TRUE : FALSE;
}

BOOL AppendMenuA(HMENU h, UINT flags, UINT_PTR idOrSub, LPCSTR text)
{
    return insertItem(h, UINT(-1), true, itemFromFlags(flags, idOrSub, text)) ? TRUE : FALSE;
}

BOOL InsertMenuA(HMENU h, UINT position, UINT flags, UINT_PTR idOrSub, LPCSTR text)
{
    return insertItem(h, position, (flags & MF_BYPOSITION) != 0, itemFromFlags(flags, idOrSub, text)) ? TRUE : FALSE;
}

BOOL InsertMenuItemA(HMENU h, UINT where, BOOL byPosition, LPCMENUITEMINFOA mii)
{
    // The older, shorter layout (44 bytes, without hbmpItem) is accepted too.
    if (!mii || (mii->cbSize != sizeof(MENUITEMINFOA) && mii->cbSize != 44)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Fields the mask does not name keep their defaults: an enabled string item with id 0 and no
    // submenu.
    Item item;
    if (mii->fMask & (MIIM_TYPE | MIIM_FTYPE))
        item.type = mii->fType;
    // MFT_STRING has no bit of its own, so a string item is one with none of the other kinds set.
    // MIIM_TYPE covers both type and text, and its dwTypeData is a string only in that case;
    // MIIM_STRING sets the text alone.
    bool stringType = !(item.type & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW));
    if (((mii->fMask & MIIM_TYPE) && stringType) || (mii->fMask & MIIM_STRING))
        item.text = mii->dwTypeData ? mii->dwTypeData : "";
    if (mii->fMask & MIIM_STATE)
        item.state = mii->fState;
    if (mii->fMask & MIIM_ID)
        item.id = mii->wID;
    if (mii->fMask & MIIM_SUBMENU)
        item.sub = mii->hSubMenu;
    if (mii->fMask & MIIM_DATA)
        item.data = mii->dwItemData;
    return insertItem(h, where, byPosition != FALSE, std::move(item)) ? TRUE : FALSE;
}

HMENU GetSubMenu(HMENU h, int position)
{
    Menu* m = menus.find(h);
    if (!m || position < 0 || size_t(position) >= m->items.size())
        return nullptr;
    HMENU sub = m->items[size_t(position)].sub;
    return menus.find(sub) ? sub : nullptr;
}

int GetMenuItemCount(HMENU h)
{
    Menu* m = checkMenu(h);
    return m ? int(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU h, int position)
{
    Menu* m = menus.find(h);
    if (!m || position < 0 || size_t(position) >= m->items.size() || m->items[size_t(position)].sub)
        return UINT(-1);
    return m->items[size_t(position)].id;
}

UINT GetMenuState(HMENU h, UINT which, UINT flags)
{
    Item* it = findItem(h, which, (flags & MF_BYPOSITION) != 0);
    if (!it)
        return UINT(-1);
    // For a submenu the second byte carries its item count, so state bits above the low byte are
    // masked off. A grayed item opening a submenu of three gives 0x300 | 0x10 | 0x01 = 0x311.
    UINT state = (it->state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT)) |
                 (it->type & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW | MF_MENUBARBREAK | MF_MENUBREAK));
    if (Menu* sub = menus.find(it->sub))
        return MF_POPUP | (UINT(sub->items.size()) << 8) | (state & 0xFF);
    return state;
}

DWORD CheckMenuItem(HMENU h, UINT which, UINT flags)
{
    Item* it = findItem(h, which, (flags & MF_BYPOSITION) != 0);
    if (!it)
        return DWORD(-1);
    DWORD before = it->state & MF_CHECKED;
    it->state = (it->state & ~UINT(MF_CHECKED)) | (flags & MF_CHECKED);
    // Stays set after unchecking, so the bar keeps drawing a check box. The shown bar follows when
    // its popup next opens or the bar is rebuilt.
    it->checkable = true;
    return before;
}

BOOL EnableMenuItem(HMENU h, UINT which, UINT flags)
{
    Item* it = findItem(h, which, (flags & MF_BYPOSITION) != 0);
    // Not FALSE, since 0 means the item was enabled before.
    if (!it)
        return -1;
    BOOL before = BOOL(it->state & (MF_GRAYED | MF_DISABLED));
    it->state = (it->state & ~UINT(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return before;
}


BOOL SetMenu(HWND hwnd, HMENU h)
{
    Window* w = checkWindow(hwnd);
    if (!w)
        return FALSE;
    if (h && !checkMenu(h))
        return FALSE;
    if (!w->frame) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Stored first because buildBar reads it from the window. A null h removes the bar; the menu
    // set before is not destroyed and stays with the program. Since the bar takes room from the
    // client area, reportSize then sends WM_SIZE if the size changed.
    w->menu = h;
    buildBar(hwnd);
    reportSize(hwnd);
    return TRUE;
}

HMENU GetMenu(HWND hwnd)
{
    Window* w = findWindow(hwnd);
    return w && IsMenu(w->menu) ? w->menu : nullptr;
}

BOOL DrawMenuBar(HWND hwnd)
{
    Window* w = checkWindow(hwnd);
    if (!w)
        return FALSE;
    // A full rebuild is how items added to or removed from the menu since the last one reach the
    // toolkit's bar.
    buildBar(hwnd);
    return TRUE;
}

int GetMenuStringA(HMENU h, UINT which, LPSTR buffer, int size, UINT flags)
{
    Item* it = findItem(h, which, (flags & MF_BYPOSITION) != 0);
    if (!it)
        return 0;
    if (!buffer || size <= 0)
        return int(it->text.size());
    // One byte is left for the terminator: "Options" into a buffer of 4 gives "Opt" and returns 3.
    size_t n = std::min(it->text.size(), size_t(size - 1));
    std::memcpy(buffer, it->text.data(), n);
    buffer[n] = 0;
    return int(n);
}

BOOL ModifyMenuA(HMENU h, UINT which, UINT flags, UINT_PTR idOrSub, LPCSTR text)
{
    Item* it = findItem(h, which, (flags & MF_BYPOSITION) != 0);
    if (!it) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    *it = itemFromFlags(flags, idOrSub, text);
    return TRUE;
}

BOOL DeleteMenu(HMENU h, UINT which, UINT flags)
{
    return removeItem(h, which, flags, true) ? TRUE : FALSE;
}

BOOL RemoveMenu(HMENU h, UINT which, UINT flags)
{
    // The submenu survives and its handle stays valid, so the program can attach it elsewhere or
    // destroy it; DeleteMenu destroys it as well.
    return removeItem(h, which, flags, false) ? TRUE : FALSE;
}

BOOL TrackPopupMenuEx(HMENU h, UINT flags, int x, int y, HWND hwnd, LPTPMPARAMS)
{
    if (!checkMenu(h))
        return FALSE;
    Window* w = checkWindow(hwnd);
    if (!w)
        return FALSE;
    if (tracking) {
        SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
        return FALSE;
    }
    bool notify = !(flags & TPM_NONOTIFY);
    // Sent before the toolkit menu is built, so the window can still fill or change its menu.
    if (notify) {
        SendMessageA(hwnd, WM_ENTERMENULOOP, TRUE, 0);
        SendMessageA(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(h), 0);
    }
    // The messages may have destroyed the window or the menu, or left it empty. WM_EXITMENULOOP
    // then still pairs the WM_ENTERMENULOOP already sent.
    if (!(w = findWindow(hwnd)) || !menus.find(h) || menus.find(h)->items.empty()) {
        if (notify && findWindow(hwnd))
            SendMessageA(hwnd, WM_EXITMENULOOP, TRUE, 0);
        return FALSE;
    }
    // Declared before the toolkit menu, and so destroyed after it, because that menu's handlers
    // hold a reference to it.
    Tracking t;
    t.window = hwnd;
    t.notify = notify;
    wxMenu menu;
    t.top = &menu;
    fill(menu, h, t, 0);
    wxPoint client = w->client->ScreenToClient(wxPoint(x, y));
    tracking = &t;
    int chosen = toolkit().popupMenu(w->client, menu, client.x, client.y);
    // Cleared before the closing messages go out, so a window that opens another popup in answer
    // to them is not refused.
    tracking = nullptr;
    // Flags of 0xFFFF with a null menu tell the window that the menu has closed.
    report(hwnd, MAKEWPARAM(0, 0xFFFF), 0);
    if (notify && findWindow(hwnd))
        SendMessageA(hwnd, WM_EXITMENULOOP, TRUE, 0);
    // A dismissed menu leaves an id that matches no entry, which gives 0, as does an item that
    // opens a submenu.
    auto found = t.entries.find(chosen);
    UINT id = found != t.entries.end() && !found->second.popup ? found->second.id : 0;
    if (flags & TPM_RETURNCMD)
        return BOOL(id);
    // Posted rather than sent, so the command is handled after WM_EXITMENULOOP. With TPM_RETURNCMD
    // the caller gets the id instead and no message is posted.
    if (id && findWindow(hwnd))
        PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    return id ? TRUE : FALSE;
}

BOOL TrackPopupMenu(HMENU h, UINT flags, int x, int y, int, HWND hwnd, const RECT*)
{
    return TrackPopupMenuEx(h, flags, x, y, hwnd, nullptr);
}

} // extern "C"
