#pragma once
// Popup menus of kernel windows. Boxes and hosts add entries, each with the handler and the
// command id it delivers; the chosen entry reaches its handler as a popup-menu event. Entries may
// hold submenus. Every live menu has its own Win32 menu, found again by handle, so the owner of a
// highlighted item is known whichever submenu it is in.
#include "StrPtr.h"
#include "katArray.h"

class kaxHandler;
class kaxPopupMenu;
class kaxWindow;

class kaxPopupMenuElement {
public:
    kaxPopupMenuElement() = default;
    // Keeps a copy of the submenu.
    kaxPopupMenuElement(StrPtr const &label, unsigned long id, kaxHandler const *handler,
                        kaxPopupMenu const *subMenu = nullptr, bool enable = true, bool check = false,
                        bool available = true);
    kaxPopupMenuElement(kaxPopupMenuElement const &o);
    kaxPopupMenuElement &operator=(kaxPopupMenuElement const &) = delete;
    virtual ~kaxPopupMenuElement();
    kaxPopupMenuElement *Copy() const { return new kaxPopupMenuElement(*this); }

    void SetLabel(StrPtr const &label) { m_label = label; }
    void SetHandleID(unsigned long id) { m_id = id; }
    void SetHandle(kaxHandler const *handler) { m_handler = handler; }
    // Takes the menu itself; the element owns it from now on.
    void SetSubMenu(kaxPopupMenu *menu);
    void SetEnable(bool on) { m_enable = on; }
    void SetCheck(bool on) { m_check = on; }
    void SetAvailable(bool on) { m_available = on; }
    StrPtr const &RefLabel() const { return m_label; }
    unsigned long RefHandleID() const { return m_id; }
    kaxHandler const *RefHandle() const { return m_handler; }
    kaxPopupMenu *RefSubMenu() const { return m_subMenu; }
    bool RefEnable() const { return m_enable; }
    bool RefCheck() const { return m_check; }
    bool RefAvailable() const { return m_available; }

private:
    StrPtr m_label;
    unsigned long m_id = 0;
    kaxHandler const *m_handler = nullptr;
    kaxPopupMenu *m_subMenu = nullptr;
    bool m_enable = true;
    bool m_check = false;
    bool m_available = true;
};

class kaxPopupMenu {
public:
    explicit kaxPopupMenu(kaxWindow *window);
    kaxPopupMenu(kaxWindow *window, kaxPopupMenu const &other);
    kaxPopupMenu(kaxPopupMenu const &other);
    kaxPopupMenu &operator=(kaxPopupMenu const &) = delete;
    virtual ~kaxPopupMenu();
    kaxPopupMenu *Copy() const { return new kaxPopupMenu(*this); }

    // Each appends a copy or a new entry and answers its index.
    unsigned int Append(kaxPopupMenuElement const &element);
    unsigned int Append(StrPtr const &label, unsigned long id, kaxHandler const *handler,
                        kaxPopupMenu const *subMenu = nullptr, bool enable = true, bool check = false,
                        bool available = true);
    void Invalidate(unsigned int index);
    bool Enable(unsigned int index);
    bool Disable(unsigned int index);
    bool Check(unsigned int index);
    bool UnCheck(unsigned int index);
    void Clear();

    unsigned int GetPopupMenuSize() const { return m_entries.GetLength(); }
    kaxPopupMenuElement *SearchElement(unsigned int index) const;
    kaxHandler const *SearchHandle(unsigned int index) const;
    unsigned long SearchHandleID(unsigned int index) const;
    // This menu for its own handle, else the live menu registered under the handle, else null.
    kaxPopupMenu *SearchMenu(void *menu) const;
    void *RefPopupMenu() const { return m_menu; }
    kaxWindow *RefWindow() const { return m_window; }

    // Shows the menu at a client point of its window and hands the chosen entry to its handler;
    // true when the handler handled it. One menu is tracked at a time in the process.
    bool Popup(int x, int y);

private:
    void copy_entries(kaxPopupMenu const &other);
    // Fills the Win32 menu with the available entries (item id = index + 1), submenus first.
    bool create_menu();

    katArray<kaxPopupMenuElement *> m_entries;
    void *m_menu = nullptr;
    kaxWindow *m_window;
};
