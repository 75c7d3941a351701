// The built-in control classes. Native controls sit as the toolkit's widget inside the control's
// window; what the user does with them comes back as the control's notifications, and keys typed
// into them go through the control's window procedure first (a subclass may swallow them).
// Statics, group boxes, radio buttons and owner-drawn buttons are painted through the GDI.
#include "uiInternal.h"
#include "kaxUiResources.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/scrolbar.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace kaxui {

namespace {

// The kind is picked once, at WM_CREATE, from the window class and its style bits. Radio, Group,
// OwnerButton and Static have no toolkit widget and are drawn in WM_PAINT; the other kinds hold
// one. Choice is a drop-down list without typing, Combo any other combo box style.
enum class Kind { Button, Check, Radio, Group, OwnerButton, Edit, Static, Choice, Combo, List, ScrollBar, Slider };

// One record per control window, made at WM_CREATE and erased at WM_NCDESTROY. The widget is a
// child of the control's client widget, so the toolkit destroys it along with that parent. The
// bitmap, icon and font are handles that others passed in by message; nothing here deletes them.
struct Control {
    Kind kind = Kind::Static;
    wxWindow* widget = nullptr;     // the native control, null for painted ones
    bool passKey = false;           // the class procedure let the last key through to the widget
    bool pushed = false;            // owner-drawn button held down
    // True from the mouse press until release or loss of capture. It differs from pushed, which
    // goes false while the pointer is dragged off the button and true again when it returns.
    bool tracking = false;
    int check = BST_UNCHECKED;      // owner-drawn and painted check state
    // Runs parallel to the widget's items: entry i belongs to item i. Whatever adds, removes or
    // clears items must change both, or the data shifts to the wrong items.
    std::vector<ULONG_PTR> itemData;
    HBITMAP bitmap = nullptr;
    HICON icon = nullptr;
    HFONT font = nullptr;
    // Starts as range 0 to 100, page 0, position 0. This is the owner's view of the bar; the
    // widget counts from zero instead, so nMin is subtracted on the way to it and added on the way
    // back.
    SCROLLINFO scroll{sizeof(SCROLLINFO), SIF_ALL, 0, 100, 0, 0, 0};
    // Set while this code itself writes to the widget, so that the text handlers don't take the
    // change for typing and notify the parent.
    bool settingText = false;
    WORD setFocusCode = 0;  // notifications of focus changes, 0 for none
    WORD killFocusCode = 0;
    // A text field's selection and text when its last key went down: the toolkit may drop the
    // selection before the key's character arrives, which an edit control still sees it with.
    long keySelFrom = -1, keySelTo = -1;
    // Compared with the field's text when the character arrives: a difference means the toolkit
    // has already changed the field for this key.
    wxString keyText;
    // True while a WM_CHAR is on its way through the control's procedure. EM_GETSEL then answers
    // with the saved selection instead of the widget's.
    bool routingChar = false;
};

// A std::map keeps the addresses of its other entries when one is added or erased, so a Control
// pointer holds until its own window gets WM_NCDESTROY.
std::map<HWND, Control> controls;

// Gives null once the window has been destroyed. Event handlers capture the window handle and look
// the record up here, because a message they send may have ended the control in the meantime.
Control* controlOf(HWND hwnd)
{
    auto it = controls.find(hwnd);
    return it == controls.end() ? nullptr : &it->second;
}

// The id goes in the low word and the code in the high word: id 5 with EN_CHANGE (0x0300) gives
// 0x03000005. The send is synchronous, so the parent's handler has already run, with whatever it
// changed, when this returns. Without a live parent nothing is sent.
void notifyParent(HWND hwnd, WORD code)
{
    Window* w = findWindow(hwnd);
    if (!w || !findWindow(w->parent))
        return;
    SendMessageA(w->parent, WM_COMMAND, MAKEWPARAM(WORD(w->id), code), reinterpret_cast<LPARAM>(hwnd));
}

std::string textOf(HWND hwnd)
{
    Window* w = findWindow(hwnd);
    return w ? w->text : std::string();
}

// Carries text from the widget to the window record. It writes the field directly instead of
// calling SetWindowTextA, so the change isn't sent back into the widget it came from.
void setTextQuietly(HWND hwnd, const wxString& value)
{
    if (Window* w = findWindow(hwnd))
        w->text = std::string(value.utf8_str());
}

// Window text is held as UTF-8. FromUTF8 gives an empty string when the bytes are not valid UTF-8,
// and the text ends at its first zero byte.
wxString wxText(const std::string& s)
{
    return wxString::FromUTF8(s.c_str());
}

// Native widgets fill their control's window.
void fillClient(HWND hwnd, wxWindow* widget)
{
    wxWindow* client = clientWidget(hwnd);
    // The size handler below sees later changes only, so the present size has to be applied once
    // here.
    widget->SetSize(client->GetClientSize());
    client->Bind(wxEVT_SIZE, [widget](wxSizeEvent& e) {
        widget->SetSize(static_cast<wxWindow*>(e.GetEventObject())->GetClientSize());
        e.Skip();
    });
}

// Keys typed into a native widget reach the control's procedure first (through the message
// filter, as queued messages would); the widget acts on them only when the class procedure got
// them (a subclass that handles a key itself keeps it from the widget).
void routeKeys(HWND hwnd, wxWindow* widget)
{
    // Sends the message and then learns from passKey whether it got as far as controlProc. The
    // flag is cleared first; controlProc sets it, while a subclass that keeps the message leaves
    // it false. Skipping the event is what lets the widget act on the key.
    auto route = [hwnd](wxKeyEvent& e, UINT message, WPARAM wParam) {
        Control* c = controlOf(hwnd);
        if (!c) {
            e.Skip();
            return;
        }
        c->passKey = false;
        // For a key-up, bits 30 and 31 say that the key was down before and is now being released;
        // the low word is the repeat count of one.
        LPARAM lp = message == WM_KEYUP ? LPARAM(0xC0000001u) : 1;
        deliver(stamp(hwnd, message, wParam, lp));
        // The procedure may have destroyed the control while handling the key, so the old pointer
        // can't be used here.
        c = controlOf(hwnd);
        if (c && c->passKey)
            e.Skip();
    };
    widget->Bind(wxEVT_KEY_DOWN, [route, hwnd](wxKeyEvent& e) {
        int vk = virtualKeyOf(e.GetKeyCode());
        // A key without a virtual-key code can't be put into a WM_KEYDOWN, so it goes to the
        // widget alone.
        if (!vk) {
            e.Skip();
            return;
        }
        setKeyDown(vk, true);
        if (Control* c = controlOf(hwnd))
            if (auto* text = dynamic_cast<wxTextCtrl*>(c->widget)) {
                // Taken before the message goes out, while the field is still untouched. A combo
                // box is no wxTextCtrl, so it gets no snapshot: keySelFrom stays -1 and the
                // restoring step in the character handler is passed over.
                text->GetSelection(&c->keySelFrom, &c->keySelTo);
                c->keyText = text->GetValue();
            }
        route(e, WM_KEYDOWN, WPARAM(vk));
        // Ctrl+A selects the whole field, as an edit control does, once the control's procedure
        // let the key through.
        if (vk == 'A' && e.RawControlDown() && !e.AltDown() && e.GetSkipped())
            if (auto* text = dynamic_cast<wxTextCtrl*>(static_cast<wxWindow*>(e.GetEventObject()))) {
                text->SelectAll();
                // Native fields can give Ctrl+A another meaning, such as moving to the start of
                // the line on macOS, so the widget must not get the key after the selection is
                // made.
                e.Skip(false);
            }
    });
    widget->Bind(wxEVT_KEY_UP, [route](wxKeyEvent& e) {
        int vk = virtualKeyOf(e.GetKeyCode());
        if (!vk) {
            e.Skip();
            return;
        }
        setKeyDown(vk, false);
        route(e, WM_KEYUP, WPARAM(vk));
    });
    widget->Bind(wxEVT_CHAR, [route, hwnd](wxKeyEvent& e) {
        // Keys without a character, such as the arrows, give WXK_NONE. For a letter with Ctrl, the
        // mask below turns Ctrl+C into 0x43 & 0x1F = 3; that is under 0x20, so it goes straight to
        // the widget, which does its own copying.
        wxChar c = e.GetUnicodeKey();
        // Ctrl with a letter is a control character.
        if (e.RawControlDown() && !e.AltDown() && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            c = wxChar(c & 0x1F);
        // Ctrl+A was taken with its key (below); its character changes nothing more.
        if (c == 1 && dynamic_cast<wxTextCtrl*>(static_cast<wxWindow*>(e.GetEventObject()))) {
            // The procedure still sees character 1, but whatever it decides, the widget doesn't
            // get it.
            route(e, WM_CHAR, WPARAM(c));
            e.Skip(false);
            return;
        }
        Control* cc = controlOf(hwnd);
        auto* text = cc ? dynamic_cast<wxTextCtrl*>(cc->widget) : nullptr;
        // Backspace reaches an edit as a character, which the edit's own procedure acts on.
        bool backspace = c == 8 && text && cc->kind == Kind::Edit;
        // WM_CHAR carries a single byte here, and in UTF-8 everything from 0x80 up takes two or
        // more. So the codes 0x20 to 0x7F are routed, and Backspace too when the control is an
        // edit.
        if (c == WXK_NONE || (c < 0x20 && !backspace) || c >= 0x80) {
            // Other control keys and characters beyond one byte go straight to the widget.
            e.Skip();
            return;
        }
        // The toolkit may already have taken out the selected text for the character; the control
        // sees the field as it was when the key went down, and a character it lets through then
        // replaces the selection, as in an edit control.
        bool restored = false;
        // With "cat" fully selected and x typed, the toolkit may already have emptied the field.
        // The text then differs from the snapshot, so "cat" and the selection 0 to 3 are put back,
        // and a character that is let through replaces them, leaving "x".
        if (cc && text && cc->keySelFrom >= 0 && text->GetValue() != cc->keyText) {
            cc->settingText = true;
            text->ChangeValue(cc->keyText);
            cc->settingText = false;
            // The toolkit's early removal may already have been recorded as the window's text, so
            // that has to be put back as well as the widget's.
            setTextQuietly(hwnd, cc->keyText);
            text->SetSelection(cc->keySelFrom, cc->keySelTo);
            restored = true;
        }
        if (cc)
            cc->routingChar = true;
        // Cleared first, so that GetSkipped below tells just whether the procedure let this
        // character through.
        e.Skip(false);
        route(e, WM_CHAR, WPARAM(c));
        if (Control* after = controlOf(hwnd)) {
            after->routingChar = false;
            // The snapshot serves one character. Kept longer, it could bring back old text for a
            // character that comes without a new key-down.
            after->keySelFrom = after->keySelTo = -1;
            if (restored && e.GetSkipped() && after->widget == text) {
                // WriteText replaces the restored selection and raises the text event, which
                // records the new text and notifies the parent. The key event is then withheld
                // from the widget, or the character would go in twice.
                text->WriteText(wxString(c));
                e.Skip(false);
            }
        }
    });
}

// The control tells its parent of focus changes from its WM_SETFOCUS and WM_KILLFOCUS (so a
// subclass sees the focus message before its parent sees the notification, and the
// notifications follow our focus, not the toolkit's); the widget's own focus events only move
// our focus to the control.
void routeFocus(HWND hwnd, wxWindow* widget, WORD setCode, WORD killCode)
{
    if (Control* c = controlOf(hwnd)) {
        c->setFocusCode = setCode;
        c->killFocusCode = killCode;
    }
    widget->Bind(wxEVT_SET_FOCUS, [hwnd](wxFocusEvent& e) {
        e.Skip();
        // The test on GetFocus stops a loop: WM_SETFOCUS moves the toolkit's focus to the widget,
        // which raises this event again, and by then our focus is already here.
        if (findWindow(hwnd) && GetFocus() != hwnd)
            SetFocus(hwnd);
    });
}

// Installed as the window's textChanged callback; it carries text the other way, from the window
// record to the widget. ChangeValue raises no text event, so the parent's notification is sent by
// hand for edits and combo boxes. Other widgets just get a new label.
void onTextChanged(HWND hwnd)
{
    Control* c = controlOf(hwnd);
    if (!c || !c->widget || c->settingText)
        return;
    // Also guards against re-entry: if the write leads back here or into a text handler, that call
    // returns at once.
    c->settingText = true;
    wxString value = wxText(textOf(hwnd));
    if (auto* t = dynamic_cast<wxTextCtrl*>(c->widget))
        t->ChangeValue(value);
    else if (auto* cb = dynamic_cast<wxComboBox*>(c->widget))
        cb->ChangeValue(value);
    else
        c->widget->SetLabel(value);
    c->settingText = false;
    if (c->kind == Kind::Edit || c->kind == Kind::Combo)
        notifyParent(hwnd, c->kind == Kind::Edit ? WORD(0x0300) /* EN_CHANGE */ : WORD(5) /* CBN_EDITCHANGE */);
}

// Backspace in an edit: the selection goes, or else the character before the caret. The text
// changes as the window's text does, so the control reads it back at once.
void backspaceIn(HWND hwnd, wxTextCtrl& t)
{
    if (!t.IsEditable())
        return;
    long from = 0, to = 0;
    t.GetSelection(&from, &to);
    // Without a selection, the range is widened to the one character before the caret. In "abcd"
    // with the caret at 2, the range becomes 1 to 2, the text "acd" and the caret 1. At position 0
    // there is nothing to delete.
    if (from == to) {
        if (from <= 0)
            return;
        --from;
    }
    wxString value = t.GetValue();
    value.erase(size_t(from), size_t(to - from));
    // Goes through the window's text instead of the widget, so the change takes the same way as
    // any other new text, with the parent's EN_CHANGE.
    SetWindowTextA(hwnd, value.utf8_str());
    // Replacing the whole value loses the caret and clears the modified flag, so both are set
    // again afterwards; EM_GETMODIFY would otherwise report an untouched field.
    t.SetInsertionPoint(from);
    t.MarkDirty();
}

// A radio button clicked: an automatic one checks itself and unchecks the automatic radio
// buttons of its group; the parent is told.
void clickRadio(HWND hwnd)
{
    Window* me = findWindow(hwnd);
    Control* c = controlOf(hwnd);
    if (!me || !c)
        return;
    if ((me->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
        if (Window* parent = findWindow(me->parent)) {
            // A copy, because the messages sent in the loop run other code, which may change the
            // parent's list of children.
            std::vector<HWND> sibs = parent->children;
            auto at = std::find(sibs.begin(), sibs.end(), hwnd);
            // A group runs from a sibling with WS_GROUP up to the next one. With A (WS_GROUP), B,
            // C and D (WS_GROUP), a click on C walks back to A, unchecks A and B, and stops at D.
            // If no earlier sibling has the style, the group starts at the parent's first child.
            auto first = at;
            while (first != sibs.begin() && !(findWindow(*first)->style & WS_GROUP))
                --first;
            for (auto i = first; i != sibs.end(); ++i) {
                if (i != first && (findWindow(*i)->style & WS_GROUP))
                    break;
                if (*i != hwnd && controlOf(*i) && controlOf(*i)->kind == Kind::Radio &&
                    (findWindow(*i)->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                    SendMessageA(*i, BM_SETCHECK, BST_UNCHECKED, 0);
            }
        }
        // Sent as a message, not written to the record, so a subclass of the button sees the
        // change too. A plain BS_RADIOBUTTON skips all this and just reports the click.
        SendMessageA(hwnd, BM_SETCHECK, BST_CHECKED, 0);
    }
    notifyParent(hwnd, 0 /* BN_CLICKED */);
}

// ---------------------------------------------------------------------------------------------
// Making the widgets

void makeButton(HWND hwnd, Window* w, Control& c)
{
    // The type is read at creation. A later BM_SETSTYLE changes the window's style bits, but
    // neither the kind chosen here nor the type captured by the check box handler.
    DWORD type = w->style & BS_TYPEMASK;
    wxWindow* client = clientWidget(hwnd);
    wxString label = wxText(w->text);
    switch (type) {
    case BS_OWNERDRAW:
        c.kind = Kind::OwnerButton;
        // The painted kinds return before routeFocus: they have no widget to bind to, and their
        // focus codes stay 0, so they send no focus notifications.
        return;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
        c.kind = Kind::Check;
        long style = (type == BS_3STATE || type == BS_AUTO3STATE) ? wxCHK_3STATE | wxCHK_ALLOW_3RD_STATE_FOR_USER : 0;
        auto* box = new wxCheckBox(client, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, style);
        c.widget = box;
        // By the time this event comes, the toolkit has already changed the box. For the plain
        // types the shown state is therefore put back from the record; for the automatic ones the
        // new state is read into the record. Either way the parent hears of a click.
        box->Bind(wxEVT_CHECKBOX, [hwnd, type](wxCommandEvent&) {
            Control* cc = controlOf(hwnd);
            if (cc && (type == BS_CHECKBOX || type == BS_3STATE)) {
                // A plain check box changes only when its owner says so.
                auto* b = static_cast<wxCheckBox*>(cc->widget);
                b->Set3StateValue(cc->check == BST_CHECKED ? wxCHK_CHECKED
                                  : cc->check == BST_INDETERMINATE ? wxCHK_UNDETERMINED : wxCHK_UNCHECKED);
            } else if (cc) {
                auto v = static_cast<wxCheckBox*>(cc->widget)->Get3StateValue();
                cc->check = v == wxCHK_CHECKED ? BST_CHECKED : v == wxCHK_UNDETERMINED ? BST_INDETERMINATE : BST_UNCHECKED;
            }
            notifyParent(hwnd, 0 /* BN_CLICKED */);
        });
        break;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        // Painted: a toolkit radio button alone in its group cannot be shown unchecked.
        c.kind = Kind::Radio;
        return;
    case BS_GROUPBOX:
        c.kind = Kind::Group;
        return; // painted: a frame with its caption
    // Every remaining type, including the default push button, becomes an ordinary button.
    default: {
        c.kind = Kind::Button;
        auto* button = new wxButton(client, wxID_ANY, label);
        c.widget = button;
        button->Bind(wxEVT_BUTTON, [hwnd](wxCommandEvent&) { notifyParent(hwnd, 0 /* BN_CLICKED */); });
        break;
    }
    }
    routeFocus(hwnd, c.widget, 6 /* BN_SETFOCUS */, 7 /* BN_KILLFOCUS */);
}

void makeEdit(HWND hwnd, Window* w, Control& c)
{
    c.kind = Kind::Edit;
    long style = wxBORDER_SUNKEN;
    if (w->style & ES_MULTILINE)
        style |= wxTE_MULTILINE;
    if (w->style & ES_READONLY)
        style |= wxTE_READONLY;
    if (w->style & ES_PASSWORD)
        style |= wxTE_PASSWORD;
    // With both alignment bits set, right wins over centre.
    if (w->style & ES_RIGHT)
        style |= wxTE_RIGHT;
    else if (w->style & ES_CENTER)
        style |= wxTE_CENTRE;
    auto* text = new wxTextCtrl(clientWidget(hwnd), wxID_ANY, wxText(w->text), wxDefaultPosition, wxDefaultSize,
                                style);
    c.widget = text;
    // The new text is recorded before the parent is told, so a parent that reads the field's text
    // while handling EN_CHANGE gets the new one.
    text->Bind(wxEVT_TEXT, [hwnd](wxCommandEvent& e) {
        Control* cc = controlOf(hwnd);
        if (!cc || cc->settingText)
            return;
        setTextQuietly(hwnd, e.GetString());
        notifyParent(hwnd, 0x0300 /* EN_CHANGE */);
    });
    routeKeys(hwnd, text);
    routeFocus(hwnd, text, 0x0100 /* EN_SETFOCUS */, 0x0200 /* EN_KILLFOCUS */);
}

void makeCombo(HWND hwnd, Window* w, Control& c)
{
    wxWindow* client = clientWidget(hwnd);
    // The low two style bits hold the combo box type. A drop-down list has no text field, so it
    // needs neither text events nor key routing.
    if ((w->style & 3) == CBS_DROPDOWNLIST) {
        c.kind = Kind::Choice;
        auto* choice = new wxChoice(client, wxID_ANY);
        c.widget = choice;
        choice->Bind(wxEVT_CHOICE, [hwnd](wxCommandEvent& e) {
            setTextQuietly(hwnd, e.GetString());
            notifyParent(hwnd, 1 /* CBN_SELCHANGE */);
        });
        routeFocus(hwnd, choice, 3 /* CBN_SETFOCUS */, 4 /* CBN_KILLFOCUS */);
        return;
    }
    c.kind = Kind::Combo;
    auto* combo = new wxComboBox(client, wxID_ANY, wxText(w->text));
    c.widget = combo;
    combo->Bind(wxEVT_COMBOBOX, [hwnd](wxCommandEvent& e) {
        setTextQuietly(hwnd, e.GetString());
        notifyParent(hwnd, 1 /* CBN_SELCHANGE */);
    });
    combo->Bind(wxEVT_TEXT, [hwnd](wxCommandEvent& e) {
        Control* cc = controlOf(hwnd);
        if (!cc || cc->settingText)
            return;
        setTextQuietly(hwnd, e.GetString());
        notifyParent(hwnd, 5 /* CBN_EDITCHANGE */);
    });
    routeKeys(hwnd, combo);
    // The same codes as for the drop-down list above, CBN_SETFOCUS and CBN_KILLFOCUS.
    routeFocus(hwnd, combo, 3, 4);
}

void makeList(HWND hwnd, Window* w, Control& c)
{
    c.kind = Kind::List;
    // Both of the multiple-selection styles become the toolkit's single multiple mode.
    long style = (w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) ? wxLB_MULTIPLE : wxLB_SINGLE;
    auto* list = new wxListBox(clientWidget(hwnd), wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, style);
    c.widget = list;
    bool notify = (w->style & LBS_NOTIFY) != 0;
    list->Bind(wxEVT_LISTBOX, [hwnd, notify](wxCommandEvent&) {
        if (notify)
            notifyParent(hwnd, 1 /* LBN_SELCHANGE */);
    });
    list->Bind(wxEVT_LISTBOX_DCLICK, [hwnd, notify](wxCommandEvent&) {
        if (notify)
            notifyParent(hwnd, 2 /* LBN_DBLCLK */);
    });
    // Zero codes mean no focus notifications to the parent; the focus itself still moves between
    // window and widget.
    routeFocus(hwnd, list, 0, 0);
}

void scrollParent(HWND hwnd, bool vertical, WORD code, int pos)
{
    Window* w = findWindow(hwnd);
    if (!w || !findWindow(w->parent))
        return;
    // The message has 16 bits for the position: -1 travels as 0xFFFF, and 70000 arrives as 4464.
    // An owner with a longer range can read the full value from nTrackPos through GetScrollInfo
    // during a thumb message.
    WORD packed = WORD(SHORT(pos));
    SendMessageA(w->parent, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, packed),
                 reinterpret_cast<LPARAM>(hwnd));
}

void makeScrollBar(HWND hwnd, Window* w, Control& c)
{
    c.kind = Kind::ScrollBar;
    bool vertical = (w->style & SBS_VERT) != 0;
    auto* bar = new wxScrollBar(clientWidget(hwnd), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                vertical ? wxSB_VERTICAL : wxSB_HORIZONTAL);
    c.widget = bar;
    // Matches the starting SCROLLINFO: 0 to 100 inclusive is 101 steps, with a thumb of one.
    bar->SetScrollbar(0, 1, 101, 1);
    // The bar only reports: the owner sets the position, as with the system's scroll bars.
    auto report = [hwnd, vertical](wxScrollEvent& e, WORD code) {
        Control* cc = controlOf(hwnd);
        if (!cc)
            return;
        // The widget's position counts from zero, the owner's from nMin: with nMin 10, a widget
        // position of 5 is reported as 15.
        int pos = cc->scroll.nMin + e.GetPosition();
        if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION)
            cc->scroll.nTrackPos = pos;
        // The thumb goes back before the parent is told, so a position that the parent sets while
        // handling the message stays in place.
        static_cast<wxScrollBar*>(cc->widget)->SetThumbPosition(cc->scroll.nPos - cc->scroll.nMin);
        scrollParent(hwnd, vertical, code, pos);
    };
    bar->Bind(wxEVT_SCROLL_LINEUP, [report](wxScrollEvent& e) { report(e, SB_LINEUP); });
    bar->Bind(wxEVT_SCROLL_LINEDOWN, [report](wxScrollEvent& e) { report(e, SB_LINEDOWN); });
    bar->Bind(wxEVT_SCROLL_PAGEUP, [report](wxScrollEvent& e) { report(e, SB_PAGEUP); });
    bar->Bind(wxEVT_SCROLL_PAGEDOWN, [report](wxScrollEvent& e) { report(e, SB_PAGEDOWN); });
    bar->Bind(wxEVT_SCROLL_THUMBTRACK, [report](wxScrollEvent& e) { report(e, SB_THUMBTRACK); });
    bar->Bind(wxEVT_SCROLL_THUMBRELEASE, [report](wxScrollEvent& e) { report(e, SB_THUMBPOSITION); });
    bar->Bind(wxEVT_SCROLL_CHANGED, [hwnd, vertical](wxScrollEvent&) { scrollParent(hwnd, vertical, SB_ENDSCROLL, 0); });
}

// Both ends of the range count, so 0 to 100 makes 101 steps. A page of 0 becomes a thumb of 1, and
// an empty or reversed range becomes 1 step. With page 10 the widget stops at 101 - 10 = 91, the
// same limit that controlProc clamps to. Controls without a scroll bar widget are left alone.
void applyScroll(Control& c)
{
    if (auto* bar = dynamic_cast<wxScrollBar*>(c.widget)) {
        int range = std::max(c.scroll.nMax - c.scroll.nMin + 1, 1);
        int page = std::max(int(c.scroll.nPage), 1);
        bar->SetScrollbar(c.scroll.nPos - c.scroll.nMin, page, range, page);
    }
}

// ---------------------------------------------------------------------------------------------
// Painted controls

HBRUSH ctlColor(HWND hwnd, HDC hdc, UINT message)
{
    Window* w = findWindow(hwnd);
    if (!w || !findWindow(w->parent))
        return nullptr;
    return reinterpret_cast<HBRUSH>(SendMessageA(w->parent, message, reinterpret_cast<WPARAM>(hdc),
                                                 reinterpret_cast<LPARAM>(hwnd)));
}

void paintStatic(HWND hwnd, Window* w, Control& c, HDC hdc)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    // The defaults come before the parent is asked; set afterwards, they would undo the colours it
    // chose.
    SetBkColor(hdc, GetSysColor(COLOR_BTNFACE));
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    HBRUSH brush = ctlColor(hwnd, hdc, WM_CTLCOLORSTATIC);
    FillRect(hdc, &rc, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ oldFont = c.font ? SelectObject(hdc, c.font) : nullptr;
    DWORD type = w->style & SS_TYPEMASK;
    switch (type) {
    case SS_BITMAP:
        if (c.bitmap) {
            BITMAP bm{};
            GetObjectA(c.bitmap, sizeof(bm), &bm);
            HDC mem = CreateCompatibleDC(hdc);
            HGDIOBJ old = SelectObject(mem, c.bitmap);
            // A 40-pixel bitmap in a 100-pixel control starts at (100 - 40) / 2 = 30. A bitmap
            // larger than the control gets a negative start and loses as much on either side.
            int x = (w->style & SS_CENTERIMAGE) ? (rc.right - bm.bmWidth) / 2 : 0;
            int y = (w->style & SS_CENTERIMAGE) ? (rc.bottom - bm.bmHeight) / 2 : 0;
            BitBlt(hdc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
            // A bitmap can be selected into one device context at a time, so it must be taken out
            // before the memory context goes, to be free for the next paint.
            SelectObject(mem, old);
            DeleteDC(mem);
        }
        break;
    case SS_ICON:
        if (const KAX_BITMAP_IMAGE* image = kaxIconImage(c.icon))
            for (int y = 0; y < image->height && y < rc.bottom; ++y)
                for (int x = 0; x < image->width && x < rc.right; ++x) {
                    // A pixel holds red above green above blue, while a COLORREF has red lowest,
                    // so the channels are taken apart and reassembled. The loops stop at the edge
                    // of the control or of the icon, whichever comes first.
                    DWORD p = image->pixels[size_t(y) * size_t(image->width) + size_t(x)];
                    SetPixel(hdc, x, y, RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
                }
        break;
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT: {
        int sys = type == SS_BLACKRECT ? COLOR_WINDOWFRAME : type == SS_GRAYRECT ? COLOR_BTNSHADOW : COLOR_WINDOW;
        FillRect(hdc, &rc, GetSysColorBrush(sys));
        break;
    }
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
    case SS_ETCHEDFRAME: {
        int sys = type == SS_BLACKFRAME ? COLOR_WINDOWFRAME : type == SS_WHITEFRAME ? COLOR_WINDOW : COLOR_BTNSHADOW;
        FrameRect(hdc, &rc, GetSysColorBrush(sys));
        break;
    }
    case SS_OWNERDRAW: {
        // The owner draws into this same device context while the message is being sent, so the
        // structure can live on the stack.
        DRAWITEMSTRUCT dis{ODT_STATIC, UINT(w->id), 0, ODA_DRAWENTIRE, 0, hwnd, hdc, rc, 0};
        SendMessageA(w->parent, WM_DRAWITEM, WPARAM(w->id), reinterpret_cast<LPARAM>(&dis));
        break;
    }
    default: {
        // Word wrapping is the default: SS_CENTER gives DT_CENTER with DT_WORDBREAK. SS_SIMPLE and
        // SS_LEFTNOWORDWRAP keep to a single line.
        UINT format = (type == SS_CENTER ? DT_CENTER : type == SS_RIGHT ? DT_RIGHT : DT_LEFT) |
                      ((w->style & SS_NOPREFIX) ? DT_NOPREFIX : 0) |
                      (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP ? DT_SINGLELINE : DT_WORDBREAK);
        // Comes after the parent's choice of colours, so the grey of a disabled label wins over
        // it.
        if (w->style & WS_DISABLED)
            SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
        SetBkMode(hdc, TRANSPARENT);
        RECT text = rc;
        DrawTextA(hdc, w->text.c_str(), int(w->text.size()), &text, format);
        break;
    }
    }
    if (w->style & (WS_BORDER | SS_SUNKEN))
        FrameRect(hdc, &rc, GetSysColorBrush((w->style & SS_SUNKEN) ? COLOR_BTNSHADOW : COLOR_WINDOWFRAME));
    if (oldFont)
        SelectObject(hdc, oldFont);
}

// Draws nothing itself: the state bits are gathered from the record, the focus and the window
// style, and the parent paints from them.
void paintOwnerButton(HWND hwnd, Window* w, Control& c, HDC hdc)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    UINT state = 0;
    if (c.pushed)
        state |= ODS_SELECTED;
    if (GetFocus() == hwnd)
        state |= ODS_FOCUS;
    if (w->style & WS_DISABLED)
        state |= ODS_DISABLED;
    if (c.check == BST_CHECKED)
        state |= ODS_CHECKED;
    DRAWITEMSTRUCT dis{ODT_BUTTON, UINT(w->id), 0, ODA_DRAWENTIRE, state, hwnd, hdc, rc, 0};
    SendMessageA(w->parent, WM_DRAWITEM, WPARAM(w->id), reinterpret_cast<LPARAM>(&dis));
}

// A ring at the left, a dot in it when checked, the label after it.
void paintRadio(HWND hwnd, Window* w, Control& c, HDC hdc)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    SetBkColor(hdc, GetSysColor(COLOR_BTNFACE));
    SetTextColor(hdc, GetSysColor((w->style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    HBRUSH brush = ctlColor(hwnd, hdc, WM_CTLCOLORSTATIC);
    FillRect(hdc, &rc, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
    constexpr int kRing = 13;
    // The ring is 13 pixels wide, so its centre column is 6; the row is half the control's height,
    // 10 in a control 20 high.
    int const cx = kRing / 2, cy = (rc.bottom - rc.top) / 2;
    // Draws the circle as a polygon of 24 points, 15 degrees apart, each rounded to the nearest
    // pixel. The old pen and brush go back before the new ones are deleted, because the GDI
    // doesn't delete an object that is still selected.
    auto circle = [&](int radius, COLORREF pen, COLORREF fill) {
        POINT points[24];
        for (int i = 0; i < 24; ++i) {
            double const a = i * 6.283185307179586 / 24;
            points[i] = POINT{LONG(std::lround(cx + radius * std::cos(a))), LONG(std::lround(cy + radius * std::sin(a)))};
        }
        HPEN p = CreatePen(PS_SOLID, 1, pen);
        HBRUSH b = CreateSolidBrush(fill);
        HGDIOBJ oldPen = SelectObject(hdc, p);
        HGDIOBJ oldBrush = SelectObject(hdc, b);
        Polygon(hdc, points, 24);
        SelectObject(hdc, oldPen);
        SelectObject(hdc, oldBrush);
        DeleteObject(p);
        DeleteObject(b);
    };
    circle(kRing / 2, GetSysColor(COLOR_BTNSHADOW), GetSysColor((w->style & WS_DISABLED) ? COLOR_BTNFACE : COLOR_WINDOW));
    if (c.check == BST_CHECKED) {
        COLORREF dot = GetSysColor((w->style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
        circle(2, dot, dot);
    }
    HGDIOBJ oldFont = c.font ? SelectObject(hdc, c.font) : nullptr;
    SetBkMode(hdc, TRANSPARENT);
    // The label begins 17 pixels in: 13 for the ring and 4 of gap.
    RECT text{rc.left + kRing + 4, rc.top, rc.right, rc.bottom};
    DrawTextA(hdc, w->text.c_str(), int(w->text.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (GetFocus() == hwnd) {
        SIZE size{0, 0};
        GetTextExtentPoint32A(hdc, w->text.c_str(), int(w->text.size()), &size);
        // One pixel larger than the text on each side and cut off at the control's right edge. For
        // text 13 high around row 10 it runs from 10 - 6 - 1 = 3 to 10 + 7 + 1 = 18.
        RECT focus{text.left - 1, cy - size.cy / 2 - 1, std::min(LONG(text.left + size.cx + 1), rc.right), cy + (size.cy + 1) / 2 + 1};
        DrawFocusRect(hdc, &focus);
    }
    if (oldFont)
        SelectObject(hdc, oldFont);
}

void paintGroup(HWND hwnd, Window* w, Control& c, HDC hdc)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH brush = ctlColor(hwnd, hdc, WM_CTLCOLORSTATIC);
    FillRect(hdc, &rc, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ oldFont = c.font ? SelectObject(hdc, c.font) : nullptr;
    SIZE text{0, 0};
    // The line height is measured on a fixed letter, so the frame sits at the same height with or
    // without a caption. For a 16-pixel line the frame starts at row 8, halfway down the caption.
    GetTextExtentPoint32A(hdc, "X", 1, &text);
    RECT frame{rc.left, rc.top + text.cy / 2, rc.right, rc.bottom};
    FrameRect(hdc, &frame, GetSysColorBrush(COLOR_BTNSHADOW));
    if (!w->text.empty()) {
        SetBkColor(hdc, GetSysColor(COLOR_BTNFACE));
        // The caption is drawn after the frame and with an opaque background, which wipes out the
        // piece of the frame line behind it.
        SetBkMode(hdc, OPAQUE);
        RECT caption{rc.left + 8, rc.top, rc.right - 8, rc.top + text.cy};
        DrawTextA(hdc, w->text.c_str(), int(w->text.size()), &caption, DT_LEFT | DT_SINGLELINE);
    }
    if (oldFont)
        SelectObject(hdc, oldFont);
}

// ---------------------------------------------------------------------------------------------
// The class procedure

LRESULT itemText(const wxString& s, LPARAM lParam)
{
    std::string t(s.utf8_str());
    if (lParam)
        std::memcpy(reinterpret_cast<char*>(lParam), t.c_str(), t.size() + 1);
    return LRESULT(t.size());
}

// A cast across to the item interface that choices, combo boxes and list boxes share; null for a
// control without such a widget.
wxItemContainer* itemsOf(Control& c)
{
    return dynamic_cast<wxItemContainer*>(c.widget);
}

// Serves the list boxes and both combo kinds. With handled set to false the result means nothing,
// and controlProc goes on to its general cases.
LRESULT listMessage(HWND hwnd, Control& c, UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    wxItemContainer* items = itemsOf(c);
    handled = true;
    bool combo = c.kind == Kind::Choice || c.kind == Kind::Combo;
    LRESULT err = -1;
    auto index = [&](WPARAM i) { return int(i) >= 0 && unsigned(i) < items->GetCount(); };
    if (!items) {
        handled = false;
        return 0;
    }
    // After the translation below, one switch on the combo box numbers serves both families.
    UINT m = message;
    if (!combo) {
        // List-box messages have their own numbers; the same operations serve them.
        switch (message) {
        case LB_ADDSTRING: m = CB_ADDSTRING; break;
        case LB_INSERTSTRING: m = CB_INSERTSTRING; break;
        case LB_DELETESTRING: m = CB_DELETESTRING; break;
        case LB_RESETCONTENT: m = CB_RESETCONTENT; break;
        case LB_SETCURSEL: m = CB_SETCURSEL; break;
        case LB_GETCURSEL: m = CB_GETCURSEL; break;
        case LB_GETTEXT: m = CB_GETLBTEXT; break;
        case LB_GETTEXTLEN: m = CB_GETLBTEXTLEN; break;
        case LB_GETCOUNT: m = CB_GETCOUNT; break;
        case LB_GETITEMDATA: m = CB_GETITEMDATA; break;
        case LB_SETITEMDATA: m = CB_SETITEMDATA; break;
        case LB_FINDSTRINGEXACT: m = CB_FINDSTRINGEXACT; break;
        case LB_FINDSTRING: m = CB_FINDSTRING; break;
        case LB_SELECTSTRING: m = CB_SELECTSTRING; break;
        default: handled = false; return 0;
        }
    }
    // Selecting from code raises no toolkit event, so the parent gets no selection message, as
    // with the system's controls. For combo boxes the window text has to follow the selection; -1
    // clears both.
    auto select = [&](int i) {
        if (auto* choice = dynamic_cast<wxChoice*>(c.widget))
            choice->SetSelection(i);
        else if (auto* cb = dynamic_cast<wxComboBox*>(c.widget))
            cb->SetSelection(i);
        else if (auto* lb = dynamic_cast<wxListBox*>(c.widget))
            i < 0 ? lb->DeselectAll() : lb->SetSelection(i);
        if (combo)
            setTextQuietly(hwnd, i >= 0 ? items->GetString(unsigned(i)) : wxString());
    };
    // Begins with the item after start and wraps round, so start itself comes last: with 5 items
    // and start 3 the order is 4, 0, 1, 2, 3. A start of -1 or past the end begins at 0. Case is
    // ignored, and an inexact search matches beginnings. An empty list gives -1.
    auto find = [&](WPARAM start, LPARAM text, bool exact) -> LRESULT {
        wxString wanted = wxText(text ? reinterpret_cast<const char*>(lParam) : "").Lower();
        unsigned n = items->GetCount();
        unsigned from = int(start) < 0 || unsigned(start) >= n ? 0 : unsigned(start) + 1;
        for (unsigned k = 0; k < n; ++k) {
            unsigned i = (from + k) % n;
            wxString s = items->GetString(i).Lower();
            if (exact ? s == wanted : s.StartsWith(wanted))
                return LRESULT(i);
        }
        return err;
    };
    switch (m) {
    case CB_ADDSTRING:
        c.itemData.push_back(0);
        return LRESULT(items->Append(wxText(reinterpret_cast<const char*>(lParam))));
    case CB_INSERTSTRING: {
        // A negative index or one past the end appends: with 3 items, index 7 becomes 3. The item
        // data goes in at the same place.
        unsigned at = int(wParam) < 0 || unsigned(wParam) > items->GetCount() ? items->GetCount() : unsigned(wParam);
        c.itemData.insert(c.itemData.begin() + at, 0);
        return LRESULT(items->Insert(wxText(reinterpret_cast<const char*>(lParam)), at));
    }
    case CB_DELETESTRING:
        if (!index(wParam))
            return err;
        items->Delete(unsigned(wParam));
        c.itemData.erase(c.itemData.begin() + long(wParam));
        return LRESULT(items->GetCount());
    case CB_RESETCONTENT:
        items->Clear();
        c.itemData.clear();
        if (combo)
            setTextQuietly(hwnd, wxString());
        return 0;
    case CB_GETCOUNT:
        return LRESULT(items->GetCount());
    case CB_SETCURSEL:
        // An index past the end clears the selection and reports an error. A negative one clears
        // it too, and its own value is returned.
        if (int(wParam) >= 0 && !index(wParam)) {
            select(-1);
            return err;
        }
        select(int(wParam));
        return LRESULT(int(wParam));
    case CB_GETCURSEL: {
        int sel = wxNOT_FOUND;
        if (auto* choice = dynamic_cast<wxChoice*>(c.widget))
            sel = choice->GetSelection();
        else if (auto* cb = dynamic_cast<wxComboBox*>(c.widget))
            sel = cb->GetSelection();
        else if (auto* lb = dynamic_cast<wxListBox*>(c.widget))
            sel = lb->GetSelection();
        return sel == wxNOT_FOUND ? err : LRESULT(sel);
    }
    case CB_GETLBTEXT:
        return index(wParam) ? itemText(items->GetString(unsigned(wParam)), lParam) : err;
    case CB_GETLBTEXTLEN:
        return index(wParam) ? itemText(items->GetString(unsigned(wParam)), 0) : err;
    case CB_GETITEMDATA:
        return index(wParam) ? LRESULT(c.itemData[wParam]) : err;
    case CB_SETITEMDATA:
        if (!index(wParam))
            return err;
        c.itemData[wParam] = ULONG_PTR(lParam);
        return 0;
    case CB_FINDSTRINGEXACT:
        return find(wParam, lParam, true);
    case CB_FINDSTRING:
        return find(wParam, lParam, false);
    case CB_SELECTSTRING: {
        LRESULT i = find(wParam, lParam, false);
        if (i >= 0)
            select(int(i));
        return i;
    }
    default:
        handled = false;
        return 0;
    }
}

// The window procedure shared by all the control classes registered below. It builds the control
// at WM_CREATE, offers messages to listMessage for the list kinds, and handles the rest by message
// and kind. What no case takes goes to DefWindowProcA.
LRESULT controlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = findWindow(hwnd);
    if (!w)
        return 0;
    if (message == WM_CREATE) {
        // The indexing creates the record, which must exist before the make functions bind
        // handlers that look it up.
        Control& c = controls[hwnd];
        std::string cls = w->cls->name;
        // Window class names don't depend on case, so the name is lowered before it is compared. A
        // class that matches none of the names becomes a static.
        for (char& ch : cls)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        if (cls == "button")
            makeButton(hwnd, w, c);
        else if (cls == "edit")
            makeEdit(hwnd, w, c);
        else if (cls == "combobox")
            makeCombo(hwnd, w, c);
        else if (cls == "listbox")
            makeList(hwnd, w, c);
        else if (cls == "scrollbar")
            makeScrollBar(hwnd, w, c);
        else
            c.kind = Kind::Static;
        if (c.widget) {
            // A combo box's height in the layout includes its dropped list; closed, it is as tall
            // as its field (as on Windows), and covers nothing below it.
            if (c.kind == Kind::Choice || c.kind == Kind::Combo) {
                wxWindow* client = clientWidget(hwnd);
                int const closed = c.widget->GetBestSize().y;
                if (client && closed > 0 && client->GetSize().y > closed)
                    client->SetSize(client->GetSize().x, closed);
            }
            // Follows the shrinking above, so that the widget takes the final size. The text
            // callback is set for controls with a widget; the painted ones read the window's text
            // each time they draw.
            fillClient(hwnd, c.widget);
            w->textChanged = &onTextChanged;
            if (w->style & WS_DISABLED)
                c.widget->Enable(false);
        }
        return 0;
    }
    if (message == WM_NCDESTROY) {
        // From here on controlOf gives null for this window, and handlers that look the record up
        // do nothing.
        controls.erase(hwnd);
        return 0;
    }
    Control* c = controlOf(hwnd);
    // Covers messages that arrive before WM_CREATE has made the record.
    if (!c)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    if (c->kind == Kind::Choice || c->kind == Kind::Combo || c->kind == Kind::List) {
        bool handled = false;
        LRESULT r = listMessage(hwnd, *c, message, wParam, lParam, handled);
        if (handled)
            return r;
    }
    switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        if (message == WM_CHAR && wParam == 8 && c->kind == Kind::Edit)
            if (auto* t = dynamic_cast<wxTextCtrl*>(c->widget)) {
                // The return leaves passKey false, so routeKeys keeps the character from the
                // widget, which would otherwise delete a second one.
                backspaceIn(hwnd, *t);
                return 0;
            }
        // Tells routeKeys that no subclass kept the key. The painted buttons have no widget to
        // react to the space bar, so their click is made here, on its release.
        c->passKey = true;
        if (c->kind == Kind::OwnerButton && message == WM_KEYUP && wParam == VK_SPACE)
            notifyParent(hwnd, 0 /* BN_CLICKED */);
        if (c->kind == Kind::Radio && message == WM_KEYUP && wParam == VK_SPACE)
            clickRadio(hwnd);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Native kinds draw nothing here, but BeginPaint and EndPaint still run to mark the window
        // as painted.
        HDC hdc = BeginPaint(hwnd, &ps);
        if (hdc) {
            if (c->kind == Kind::OwnerButton)
                paintOwnerButton(hwnd, w, *c, hdc);
            else if (c->kind == Kind::Group)
                paintGroup(hwnd, w, *c, hdc);
            else if (c->kind == Kind::Radio)
                paintRadio(hwnd, w, *c, hdc);
            else if (c->kind == Kind::Static)
                paintStatic(hwnd, w, *c, hdc);
            EndPaint(hwnd, &ps);
        }
        return 0;
    }
    case WM_ERASEBKGND:
        // Reports the background as done: the painters for statics, radio buttons and groups fill
        // the whole client area themselves, and an earlier erase would flicker.
        return 1;
    case WM_SETFOCUS:
        // The widget may be the one that brought the focus here, through routeFocus; it is then
        // left alone.
        if (c->widget && !c->widget->HasFocus())
            c->widget->SetFocus();
        if (c->kind == Kind::OwnerButton || c->kind == Kind::Radio)
            InvalidateRect(hwnd, nullptr, FALSE);
        if (c->setFocusCode)
            notifyParent(hwnd, c->setFocusCode);
        return 0;
    case WM_KILLFOCUS:
        if (c->kind == Kind::OwnerButton || c->kind == Kind::Radio)
            InvalidateRect(hwnd, nullptr, FALSE);
        if (c->killFocusCode)
            notifyParent(hwnd, c->killFocusCode);
        return 0;
    case WM_ENABLE:
        if (c->widget)
            c->widget->Enable(wParam != 0);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_SETFONT:
        // Kept for the painters and WM_GETFONT. The font still belongs to the sender and has to
        // live as long as the control uses it.
        c->font = reinterpret_cast<HFONT>(wParam);
        if (lParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(c->font);
    case WM_LBUTTONDOWN:
    // The second press of a double click starts a press like the first, so quick clicks are each
    // counted.
    case WM_LBUTTONDBLCLK:
        if (c->kind == Kind::OwnerButton || c->kind == Kind::Radio) {
            SetFocus(hwnd);
            // With the mouse captured, moves and the release arrive even when the pointer has left
            // the control, so a press can't get stuck.
            SetCapture(hwnd);
            c->pushed = c->tracking = true;
            InvalidateRect(hwnd, nullptr, FALSE);
            if (message == WM_LBUTTONDBLCLK && (w->style & 0x2000L /* BS_NOTIFY */))
                notifyParent(hwnd, 5 /* BN_DOUBLECLICKED */);
        } else if (c->kind == Kind::Static && (w->style & SS_NOTIFY)) {
            notifyParent(hwnd, message == WM_LBUTTONDBLCLK ? 1 /* STN_DBLCLK */ : 0 /* STN_CLICKED */);
        }
        return 0;
    case WM_MOUSEMOVE:
        if ((c->kind == Kind::OwnerButton || c->kind == Kind::Radio) && c->tracking) {
            RECT rc;
            GetClientRect(hwnd, &rc);
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            bool inside = p.x >= rc.left && p.x < rc.right && p.y >= rc.top && p.y < rc.bottom;
            // Repaints on crossing the edge, not on each move.
            if (inside != c->pushed) {
                c->pushed = inside;
                InvalidateRect(hwnd, nullptr, FALSE);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if ((c->kind == Kind::OwnerButton || c->kind == Kind::Radio) && c->tracking) {
            // The answer is saved before the flags are cleared, and the flags are cleared before
            // the capture is released: the WM_CAPTURECHANGED that follows then finds no press to
            // cancel. Letting go outside the button leaves pushed false and makes no click.
            bool click = c->pushed;
            c->pushed = c->tracking = false;
            ReleaseCapture();
            InvalidateRect(hwnd, nullptr, FALSE);
            if (click && c->kind == Kind::Radio)
                clickRadio(hwnd);
            else if (click)
                notifyParent(hwnd, 0 /* BN_CLICKED */);
        }
        return 0;
    case WM_CAPTURECHANGED:
        if ((c->kind == Kind::OwnerButton || c->kind == Kind::Radio) && c->tracking) {
            // Something else took the mouse during a press: the press is dropped without a click.
            c->pushed = c->tracking = false;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case WM_GETDLGCODE:
        switch (c->kind) {
        // The edit asks for the arrow keys and characters, so a dialog leaves them to the caret
        // and the text instead of using them to move between controls.
        case Kind::Edit: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        case Kind::Static: return DLGC_STATIC;
        case Kind::Radio: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case Kind::Button:
        case Kind::OwnerButton:
            // Read from the current style, so a BM_SETSTYLE that moves the default button shows
            // here at once.
            return DLGC_BUTTON | ((w->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON
                                                                               : DLGC_UNDEFPUSHBUTTON);
        default: return DLGC_BUTTON;
        }
    case BM_GETCHECK:
        return c->check;
    case BM_SETCHECK:
        // The record takes the value as sent. A two-state box can't show the undetermined state in
        // the toolkit, so it appears unchecked there, while BM_GETCHECK still returns what was
        // set.
        c->check = int(wParam);
        if (auto* box = dynamic_cast<wxCheckBox*>(c->widget))
            box->Set3StateValue(wParam == BST_CHECKED ? wxCHK_CHECKED
                                : wParam == BST_INDETERMINATE && box->Is3State() ? wxCHK_UNDETERMINED
                                                                                 : wxCHK_UNCHECKED);
        else
            InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case BM_GETSTATE:
        return c->check | (c->pushed ? BST_PUSHED : 0) | (GetFocus() == hwnd ? BST_FOCUS : 0);
    case BM_SETSTATE:
        c->pushed = wParam != 0;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case BM_SETSTYLE:
        // Replaces the button type and leaves the other style bits as they were.
        w->style = (w->style & ~DWORD(BS_TYPEMASK)) | (DWORD(wParam) & BS_TYPEMASK);
        if (lParam)
            InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case BM_CLICK:
        if (auto* box = dynamic_cast<wxCheckBox*>(c->widget)) {
            // Changing the box from code raises no event, so one is built and processed by hand.
            // That runs the handler bound in makeButton, which records the new state, or puts a
            // plain box back, and then notifies the parent.
            box->SetValue(!box->GetValue());
            wxCommandEvent e(wxEVT_CHECKBOX, box->GetId());
            e.SetEventObject(box);
            box->GetEventHandler()->ProcessEvent(e);
        } else if (c->kind == Kind::Radio) {
            clickRadio(hwnd);
        } else {
            notifyParent(hwnd, 0 /* BN_CLICKED */);
        }
        return 0;
    case STM_SETIMAGE:
    case STM_SETICON: {
        LRESULT old;
        // STM_SETICON carries its handle in wParam; STM_SETIMAGE has the image type there and the
        // handle in lParam. The previous handle is returned, and freeing it is left to the caller.
        if (message == STM_SETICON || wParam == IMAGE_ICON) {
            old = reinterpret_cast<LRESULT>(c->icon);
            c->icon = reinterpret_cast<HICON>(message == STM_SETICON ? wParam : WPARAM(lParam));
        } else {
            old = reinterpret_cast<LRESULT>(c->bitmap);
            c->bitmap = reinterpret_cast<HBITMAP>(lParam);
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case STM_GETIMAGE:
        return wParam == IMAGE_ICON ? reinterpret_cast<LRESULT>(c->icon) : reinterpret_cast<LRESULT>(c->bitmap);
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(c->icon);
    case EM_SETSEL:
        // A selection set by the program overrides the saved one. Otherwise EM_GETSEL would go on
        // reporting the old selection while a character is being routed.
        c->keySelFrom = c->keySelTo = -1;
        if (auto* t = dynamic_cast<wxTextCtrl*>(c->widget)) {
            long from = long(int(wParam)), to = long(int(lParam));
            // A negative start removes the selection and leaves the caret at the end of the text.
            if (from < 0) {
                t->SetInsertionPointEnd();
                return 0;
            }
            t->SetSelection(from, to < 0 ? -1 : to);
        }
        return 0;
    case EM_GETSEL: {
        long from = 0, to = 0;
        // While a character is being routed, the procedure gets the selection from the time of the
        // key-down, even if the toolkit has dropped it since.
        if (c->routingChar && c->keySelFrom >= 0) {
            from = c->keySelFrom;
            to = c->keySelTo;
        } else if (auto* t = dynamic_cast<wxTextCtrl*>(c->widget)) {
            t->GetSelection(&from, &to);
        }
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = DWORD(from);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = DWORD(to);
        // The return value has 16 bits for each end; positions over 65535 come through whole by
        // way of the pointers alone.
        return MAKELRESULT(WORD(from), WORD(to));
    }
    case EM_SETREADONLY:
        if (auto* t = dynamic_cast<wxTextCtrl*>(c->widget))
            t->SetEditable(wParam == 0);
        return 1;
    case EM_LIMITTEXT:
        if (auto* t = dynamic_cast<wxTextCtrl*>(c->widget))
            t->SetMaxLength((unsigned long)(wParam));
        return 0;
    case EM_GETMODIFY:
        if (auto* t = dynamic_cast<wxTextCtrl*>(c->widget))
            return t->IsModified() ? 1 : 0;
        return 0;
    case EM_SETMODIFY:
        if (auto* t = dynamic_cast<wxTextCtrl*>(c->widget))
            wParam ? t->MarkDirty() : t->DiscardEdits();
        return 0;
    case SBM_SETPOS:
    case SBM_GETPOS:
    case SBM_SETRANGE:
    case SBM_GETRANGE:
    case SBM_SETSCROLLINFO:
    case SBM_GETSCROLLINFO: {
        SCROLLINFO& s = c->scroll;
        int before = s.nPos;
        // The highest position leaves a full page in view: range 0 to 100 with page 10 gives 100 -
        // 9 = 91. With a page larger than the range, top falls below nMin, and the position
        // becomes nMin.
        auto clamp = [&] {
            int top = s.nMax - std::max(int(s.nPage) - 1, 0);
            s.nPos = std::max(s.nMin, std::min(s.nPos, std::max(top, s.nMin)));
        };
        switch (message) {
        case SBM_SETPOS:
            s.nPos = int(wParam);
            clamp();
            applyScroll(*c);
            return before;
        case SBM_GETPOS:
            return s.nPos;
        case SBM_SETRANGE:
            s.nMin = int(wParam);
            s.nMax = int(lParam);
            clamp();
            applyScroll(*c);
            return before;
        case SBM_GETRANGE:
            if (wParam)
                *reinterpret_cast<int*>(wParam) = s.nMin;
            if (lParam)
                *reinterpret_cast<int*>(lParam) = s.nMax;
            return 0;
        case SBM_SETSCROLLINFO: {
            auto* in = reinterpret_cast<const SCROLLINFO*>(lParam);
            if (!in)
                return 0;
            // Fields not named in the mask keep their values. Clamping waits until range, page and
            // position are all in, so a position that fits the new range isn't cut to the old one.
            if (in->fMask & SIF_RANGE) {
                s.nMin = in->nMin;
                s.nMax = in->nMax;
            }
            if (in->fMask & SIF_PAGE)
                s.nPage = in->nPage;
            if (in->fMask & SIF_POS)
                s.nPos = in->nPos;
            clamp();
            applyScroll(*c);
            return s.nPos;
        }
        // What remains is SBM_GETSCROLLINFO. The caller's mask decides which fields are written;
        // the others stay as they were.
        default: {
            auto* out = reinterpret_cast<SCROLLINFO*>(lParam);
            if (!out)
                return FALSE;
            if (out->fMask & SIF_RANGE) {
                out->nMin = s.nMin;
                out->nMax = s.nMax;
            }
            if (out->fMask & SIF_PAGE)
                out->nPage = s.nPage;
            if (out->fMask & SIF_POS)
                out->nPos = s.nPos;
            if (out->fMask & SIF_TRACKPOS)
                out->nTrackPos = s.nTrackPos;
            return TRUE;
        }
        }
    }
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

} // namespace

void registerControlClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    for (const char* name : {"BUTTON", "EDIT", "STATIC", "COMBOBOX", "LISTBOX", "SCROLLBAR"}) {
        WNDCLASSA wc{};
        // Without this style a window gets no WM_LBUTTONDBLCLK, which the button and static cases
        // depend on.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = controlProc;
        wc.lpszClassName = name;
        // The pointer over a control is the arrow (the text cursor over an edit field), whatever
        // another window set before it came there.
        wc.hCursor = LoadCursorA(nullptr, std::strcmp(name, "EDIT") == 0 ? IDC_IBEAM : IDC_ARROW);
        RegisterClassA(&wc);
    }
    registerCommonControlClasses();
}

} // namespace kaxui

using namespace kaxui;

extern "C" {

// Works on scroll bar controls alone; for a window's own bars it returns 0 and changes nothing.
// The result is the position after clamping, which may differ from the one asked for.
int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO si, BOOL redraw)
{
    if (bar != SB_CTL || !si)
        return 0;
    return int(SendMessageA(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(si)));
}

// The caller must have set fMask, which decides what gets filled in.
BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO si)
{
    if (bar != SB_CTL || !si)
        return FALSE;
    return BOOL(SendMessageA(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(si)));
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
    // Returns the position before the change, not the new one.
    return bar == SB_CTL ? int(SendMessageA(hwnd, SBM_SETPOS, WPARAM(pos), redraw)) : 0;
}

int GetScrollPos(HWND hwnd, int bar)
{
    return bar == SB_CTL ? int(SendMessageA(hwnd, SBM_GETPOS, 0, 0)) : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int low, int high, BOOL)
{
    if (bar != SB_CTL)
        return FALSE;
    // Negative limits survive the trip, since the procedure turns both parameters back into int.
    SendMessageA(hwnd, SBM_SETRANGE, WPARAM(low), LPARAM(high));
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT low, LPINT high)
{
    if (bar != SB_CTL)
        return FALSE;
    // Either pointer may be null; the procedure then leaves that end out.
    SendMessageA(hwnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(low), reinterpret_cast<LPARAM>(high));
    return TRUE;
}

} // extern "C"
