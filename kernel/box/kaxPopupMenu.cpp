/*
 * Builds a Win32 popup menu from a tree of entries, tracks it and sends a popup-menu event to the
 * handler of the chosen entry. Copies are deep: a copied entry copies its submenu, and each copied
 * menu gets a Win32 menu of its own. Popup fills the Win32 menu and installs a message hook that
 * notes the highlighted item and its menu handle; after tracking, it looks that handle up among
 * the live menus to find the owner. The hook and Popup share one tracking record.
 */
#include "kaxPopupMenu.h"

#include <map>

#include "kaxEvent.h"
#include "kaxHandler.h"
#include "kaxWindow.h"
#include "windows.h"

namespace {
// Every live menu by its Win32 handle, and the one popup being tracked.
std::map<void *, kaxPopupMenu *> &live_menus()
{
    // A function-local static is constructed at the first call, so the map exists even for a menu
    // made while other statics are still being set up.
    static std::map<void *, kaxPopupMenu *> menus;
    return menus;
}

// The hook procedure has no parameter for a caller's own data, so Popup and the hook exchange
// state through this record. A lastItem of -1 and a null lastMenu mean that nothing has been
// highlighted yet.
struct Tracking {
    bool active = false;
    HHOOK hook = nullptr;
    int lastItem = -1;
    HMENU lastMenu = nullptr;
};
Tracking g_tracking;

LRESULT menu_filter(int code, WPARAM wParam, LPARAM lParam)
{
    MSG const *msg = reinterpret_cast<MSG const *>(lParam);
    if (code == MSGF_MENU && g_tracking.active && msg && msg->message == WM_MENUSELECT) {
        // WM_MENUSELECT with 0xFFFF as flags and a null menu handle announces that the menu has
        // closed. lastItem and lastMenu keep their values, since Popup reads them afterwards.
        if (HIWORD(msg->wParam) == 0xFFFF && msg->lParam == 0) {
            g_tracking.active = false; // the menu closed
        } else {
            g_tracking.lastItem = LOWORD(msg->wParam);
            g_tracking.lastMenu = reinterpret_cast<HMENU>(msg->lParam);
        }
        return 1;
    }
    return CallNextHookEx(g_tracking.hook, code, wParam, lParam);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Entries

kaxPopupMenuElement::kaxPopupMenuElement(StrPtr const &label, unsigned long id, kaxHandler const *handler,
                                         kaxPopupMenu const *subMenu, bool enable, bool check, bool available)
    : m_label(label), m_id(id), m_handler(handler), m_subMenu(subMenu ? subMenu->Copy() : nullptr),
      m_enable(enable), m_check(check), m_available(available)
{
}

// The main constructor copies the submenu, so original and copy do not own the same one; the
// handler pointer is shared.
kaxPopupMenuElement::kaxPopupMenuElement(kaxPopupMenuElement const &o)
    : kaxPopupMenuElement(o.m_label, o.m_id, o.m_handler, o.m_subMenu, o.m_enable, o.m_check, o.m_available)
{
}

kaxPopupMenuElement::~kaxPopupMenuElement()
{
    delete m_subMenu;
}

void kaxPopupMenuElement::SetSubMenu(kaxPopupMenu *menu)
{
    // Setting the menu already held must stop here, or the delete below would destroy the menu
    // being kept.
    if (menu == m_subMenu)
        return;
    delete m_subMenu;
    m_subMenu = menu;
}

// ---------------------------------------------------------------------------------------------
// Menus

kaxPopupMenu::kaxPopupMenu(kaxWindow *window) : m_entries(8, 16), m_window(window)
{
    // If Windows gives no menu, m_menu stays null: the object still holds entries, but it is not
    // registered and Popup refuses it.
    m_menu = ::CreatePopupMenu();
    if (m_menu)
        live_menus()[m_menu] = this;
}

kaxPopupMenu::kaxPopupMenu(kaxWindow *window, kaxPopupMenu const &other) : kaxPopupMenu(window)
{
    copy_entries(other);
}

kaxPopupMenu::kaxPopupMenu(kaxPopupMenu const &other) : kaxPopupMenu(other.m_window)
{
    copy_entries(other);
}

kaxPopupMenu::~kaxPopupMenu()
{
    if (m_menu) {
        live_menus().erase(m_menu);
        // This takes the submenus' Win32 menus with it; their own destruction then finds them gone.
        DestroyMenu(static_cast<HMENU>(m_menu));
    }
    Clear();
}

void kaxPopupMenu::copy_entries(kaxPopupMenu const &other)
{
    for (unsigned int i = 0; i < other.m_entries.GetLength(); ++i)
        m_entries.Append(other.m_entries[i]->Copy());
}

unsigned int kaxPopupMenu::Append(kaxPopupMenuElement const &element)
{
    return m_entries.Append(element.Copy());
}

unsigned int kaxPopupMenu::Append(StrPtr const &label, unsigned long id, kaxHandler const *handler,
                                  kaxPopupMenu const *subMenu, bool enable, bool check, bool available)
{
    return m_entries.Append(new kaxPopupMenuElement(label, id, handler, subMenu, enable, check, available));
}

void kaxPopupMenu::Invalidate(unsigned int index)
{
    if (kaxPopupMenuElement *e = SearchElement(index))
        e->SetAvailable(false);
}

#define KAX_MENU_FLAG(Name, setter, value)                                                        \
    bool kaxPopupMenu::Name(unsigned int index)                                                    \
    {                                                                                              \
        kaxPopupMenuElement *e = SearchElement(index);                                             \
        if (!e)                                                                                    \
            return false;                                                                          \
        e->setter(value);                                                                          \
        return true;                                                                               \
    }
KAX_MENU_FLAG(Enable, SetEnable, true)
KAX_MENU_FLAG(Disable, SetEnable, false)
KAX_MENU_FLAG(Check, SetCheck, true)
KAX_MENU_FLAG(UnCheck, SetCheck, false)
#undef KAX_MENU_FLAG

void kaxPopupMenu::Clear()
{
    for (unsigned int i = 0; i < m_entries.GetLength(); ++i)
        delete m_entries[i];
    m_entries.RemoveAll();
}

kaxPopupMenuElement *kaxPopupMenu::SearchElement(unsigned int index) const
{
    return index < m_entries.GetLength() ? m_entries[index] : nullptr;
}

kaxHandler const *kaxPopupMenu::SearchHandle(unsigned int index) const
{
    kaxPopupMenuElement *e = SearchElement(index);
    return e ? e->RefHandle() : nullptr;
}

unsigned long kaxPopupMenu::SearchHandleID(unsigned int index) const
{
    kaxPopupMenuElement *e = SearchElement(index);
    return e ? e->RefHandleID() : 0;
}

kaxPopupMenu *kaxPopupMenu::SearchMenu(void *menu) const
{
    if (menu && menu == m_menu)
        return const_cast<kaxPopupMenu *>(this);
    auto const found = live_menus().find(menu);
    return found == live_menus().end() ? nullptr : found->second;
}

// Unavailable entries are left out, yet the others take their ids from their list position: with
// entry 1 of three unavailable, the items get ids 1 and 3, and Popup turns 3 back into index 2.
// Starting at 1 keeps 0 free for "nothing chosen".
bool kaxPopupMenu::create_menu()
{
    for (unsigned int i = 0; i < m_entries.GetLength(); ++i) {
        kaxPopupMenuElement const &e = *m_entries[i];
        if (!e.RefAvailable())
            continue;
        kaxPopupMenu *sub = e.RefSubMenu();
        if (sub && (!sub->create_menu() || !sub->m_menu))
            return false;
        MENUITEMINFOA info{};
        info.cbSize = 44;
        info.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_TYPE;
        // An empty label makes a separator.
        info.fType = e.RefLabel().StrLen() == 0 ? MFT_SEPARATOR : MFT_STRING;
        info.fState = (e.RefEnable() ? 0 : MFS_DISABLED) | (e.RefCheck() ? MFS_CHECKED : 0);
        info.wID = i + 1;
        info.hSubMenu = sub ? static_cast<HMENU>(sub->m_menu) : nullptr;
        StrPtr label(e.RefLabel());
        info.dwTypeData = const_cast<char *>(label.data());
        info.cch = label.StrLen();
        HMENU menu = static_cast<HMENU>(m_menu);
        if (!InsertMenuItemA(menu, static_cast<UINT>(GetMenuItemCount(menu)), TRUE, &info))
            return false;
    }
    return true;
}

bool kaxPopupMenu::Popup(int x, int y)
{
    if (!m_window || x < 0 || y < 0)
        return false;
    HWND hwnd = static_cast<HWND>(m_window->RefWindowHandle());
    POINT at{x, y};
    ClientToScreen(hwnd, &at);
    // A popup asked for while another is tracked fills its own menu like any other before it is refused.
    if (!m_menu || !create_menu() || g_tracking.active)
        return false;
    g_tracking.active = true;
    g_tracking.lastItem = -1;
    g_tracking.lastMenu = nullptr;
    // Bound to this thread, so the hook sees the messages of the menu loop that TrackPopupMenuEx
    // runs below.
    g_tracking.hook = SetWindowsHookExA(WH_MSGFILTER, &menu_filter, nullptr, GetCurrentThreadId());
    if (!g_tracking.hook) {
        g_tracking.active = false;
        return false;
    }
    // TPM_RETURNCMD makes the call return the chosen item's id, or 0 when the menu is dismissed.
    BOOL const chosen =
        TrackPopupMenuEx(static_cast<HMENU>(m_menu), TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, hwnd, nullptr);
    UnhookWindowsHookEx(g_tracking.hook);
    g_tracking.hook = nullptr;
    // Tracking ends before the event is dispatched, so a handler that opens a popup of its own is
    // not refused for this one.
    g_tracking.active = false;
    if (!chosen || g_tracking.lastItem <= 0)
        return false;
    // The chosen item may sit in a submenu, so its index is looked up in the menu that owns it,
    // not in this one.
    kaxPopupMenu *owner = SearchMenu(g_tracking.lastMenu);
    if (!owner)
        return false;
    unsigned int const index = static_cast<unsigned int>(g_tracking.lastItem - 1);
    kaxHandler const *handler = owner->SearchHandle(index);
    if (!handler)
        return false;
    kaxPopupMenuEvent event(m_window, static_cast<int>(GetMessageTime()), owner->SearchHandleID(index), nullptr,
                            nullptr);
    return const_cast<kaxHandler *>(handler)->Dispatch(event);
}
