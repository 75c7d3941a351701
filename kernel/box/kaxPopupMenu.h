#pragma once
// A popup menu for a kernel window.
// Headless part: the entries a box or the host adds. Showing the menu and running the chosen
// entry come with the window layer; until then Popup shows nothing and answers false.
#include "StrPtr.h"
#include "katArray.h"

class kaxHandler;
class kaxWindow;

class kaxPopupMenuElement {
public:
    kaxPopupMenuElement() = default;
    kaxPopupMenuElement(StrPtr const &label, unsigned long id, kaxHandler *handler)
        : m_label(label), m_id(id), m_handler(handler)
    {
    }
    StrPtr const &RefLabel() const { return m_label; }
    unsigned long GetID() const { return m_id; }
    kaxHandler *RefHandler() const { return m_handler; }

private:
    StrPtr m_label;
    unsigned long m_id = 0;
    kaxHandler *m_handler = nullptr;
};

class kaxPopupMenu {
public:
    explicit kaxPopupMenu(kaxWindow *window) : m_window(window) {}
    kaxPopupMenu(kaxPopupMenu const &) = default;
    kaxPopupMenu &operator=(kaxPopupMenu const &) = default;
    virtual ~kaxPopupMenu() = default;

    unsigned int Append(kaxPopupMenuElement const &element) { return m_entries.Append(element); }
    unsigned int GetPopupMenuSize() const { return m_entries.GetLength(); }
    kaxPopupMenuElement const &At(unsigned int i) const { return m_entries[i]; }
    kaxWindow *RefWindow() const { return m_window; }
    virtual bool Popup(int x, int y);

private:
    kaxWindow *m_window;
    katArray<kaxPopupMenuElement> m_entries;
};
