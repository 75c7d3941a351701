#pragma once
// The events the kernel routes: paint requests, mouse and key input, timer ticks, popup choices,
// messages posted to boxes, raw host messages and the box operations of the operation protocol.
// The type sits in the upper 16 bits of the type word, the status (mouse bits, key kind or
// operation number) in the lower 16 bits. Events are short-lived; receivers copy what they keep.
#include "kadPosition.h"
#include "kadVector3.h"

class kadMatrix44;
class kaxObject;
class kaxSimpleBox;
class kaxWindow;
class StrPtr;

class kaxEvent {
public:
    enum : int {
        REDRAW = 0x10000,
        MOUSE = 0x20000,
        TIMER = 0x30000,
        KEY = 0x40000,
        BOX = 0x50000,
        POPUP_MENU = 0x100000,
        BOX_MSG = 0x110000,
        SYSTEM = 0x1000000,
    };

    kaxEvent(kaxWindow *window, int time, void *to, void *from)
        : m_type(0), m_time(time), m_to(to), m_from(from), m_window(window)
    {
    }
    virtual ~kaxEvent() = default;

    int GetType() const { return static_cast<int>(static_cast<unsigned>(m_type) & 0xFFFF0000u); }
    int GetStatus() const { return m_type & 0xFFFF; }
    int Time() const { return m_time; }
    void *To() const { return m_to; }
    void *From() const { return m_from; }
    kaxWindow *RefWindow() const { return m_window; }

protected:
    int m_type;
    int m_time;
    void *m_to;
    void *m_from;
    kaxWindow *m_window;
};

class kaxRedrawEvent : public kaxEvent {
public:
    kaxRedrawEvent(kaxWindow *window, void *dc, int time, void *to, void *from)
        : kaxEvent(window, time, to, from), m_dc(dc)
    {
        m_type = REDRAW;
    }
    void *GetDC() const { return m_dc; }

private:
    void *m_dc;
};

// Mouse status bits of the low 16 bits of a mouse event's type word.
enum : int {
    KAX_MOUSE_RIGHT = 0x01,
    KAX_MOUSE_LEFT = 0x02,
    KAX_MOUSE_CLICK = 0x08,
    KAX_MOUSE_DBLCLICK = 0x10,
    KAX_MOUSE_PRESS = 0x20,
    KAX_MOUSE_MOVE = 0x40,
    KAX_MOUSE_RELEASE = 0x80,
    KAX_MOUSE_CONTROL = 0x100,
    KAX_MOUSE_SHIFT = 0x200,
    KAX_MOUSE_RIGHT_HELD = 0x400,
    KAX_MOUSE_LEFT_HELD = 0x800,
    KAX_MOUSE_MIDDLE_HELD = 0x1000,
};

class kaxMouseEvent : public kaxEvent {
public:
    kaxMouseEvent(unsigned int status, int x, int y, kadPosition const &pickPosition,
                  kadVector3 const &pickDirection, kaxWindow *window, int time, void *to, void *from)
        : kaxEvent(window, time, to, from), m_x(x), m_y(y), m_pickPosition(pickPosition),
          m_pickDirection(pickDirection)
    {
        m_type = static_cast<int>((status & 0xFFFFu) | MOUSE);
    }
    int X() const { return m_x; }
    int Y() const { return m_y; }
    kadPosition const &PickPosition() const { return m_pickPosition; }
    kadVector3 const &PickDirection() const { return m_pickDirection; }

private:
    int m_x;
    int m_y;
    kadPosition m_pickPosition;
    kadVector3 m_pickDirection;
};

class kaxTimerEvent : public kaxEvent {
public:
    kaxTimerEvent(unsigned int timerID, kaxWindow *window, int time, void *to, void *from)
        : kaxEvent(window, time, to, from), m_timerID(timerID)
    {
        m_type = TIMER;
    }
    unsigned int GetTimerID() const { return m_timerID; }
    void SetTimerID(unsigned int id) { m_timerID = id; }

private:
    unsigned int m_timerID;
};

// Key kinds: 1 key down and 2 key up (virtual key in the code), 3 character.
class kaxKeyEvent : public kaxEvent {
public:
    kaxKeyEvent(unsigned int kind, int code, char ch, kaxWindow *window, int time, void *to, void *from)
        : kaxEvent(window, time, to, from), m_code(code), m_char(ch)
    {
        m_type = static_cast<int>((kind & 0xFFFFu) | KEY);
    }
    int GetCode() const { return m_code; }
    char GetChar() const { return m_char; }

private:
    int m_code;
    char m_char;
};

// One box operation of the operation protocol. It starts as a child hook (travelling from the
// box up through its ancestors); the kernel turns it into a parent hook for the way down.
class kaxBoxEvent : public kaxEvent {
public:
    // The time is the tick count now; the window is the current window of the box's kernel.
    kaxBoxEvent(unsigned int operation, bool pre, kaxSimpleBox *box, kaxSimpleBox *target, void *param,
                void *to, void *from);
    unsigned int GetOperationType() const { return static_cast<unsigned>(m_type) & 0xFFFFu; }
    kaxSimpleBox *RefBox() const { return m_box; }
    kaxSimpleBox *RefTarget() const { return m_target; }
    void *RefParam() const { return m_param; }
    bool IsPreHook() const { return m_pre; }
    bool IsPostHook() const { return !m_pre; }
    bool IsChildHook() const { return m_child; }
    bool IsParentHook() const { return !m_child; }
    void SetChildHook() { m_child = true; }
    void SetParentHook() { m_child = false; }
    // The parameter read as the operation's data; null for any other operation.
    StrPtr const *RefSlotName() const;
    kaxObject const *RefSlotValue() const;
    kadMatrix44 const *RefMatrix() const;

private:
    kaxSimpleBox *m_box;
    kaxSimpleBox *m_target;
    void *m_param;
    bool m_pre;
    bool m_child;
};

class kaxPopupMenuEvent : public kaxEvent {
public:
    kaxPopupMenuEvent(kaxWindow *window, int time, unsigned long menuID, void *to, void *from)
        : kaxEvent(window, time, to, from), m_menuID(menuID)
    {
        m_type = POPUP_MENU;
    }
    unsigned long GetMenuID() const { return m_menuID; }
    void SetMenuID(unsigned long id) { m_menuID = id; }

private:
    unsigned long m_menuID;
};

// What a host posts with message 0x8000 to have a box's RecieveMessage called on the kernel's
// thread. The kernel does not delete it.
class kaxBoxMessageInfo {
public:
    kaxBoxMessageInfo(int type, void *param) : m_type(type), m_param(param) {}
    virtual ~kaxBoxMessageInfo() = default;
    int Type() const { return m_type; }
    void *Param() const { return m_param; }

private:
    int m_type;
    void *m_param;
};

class kaxBoxMSGEvent : public kaxEvent {
public:
    kaxBoxMSGEvent(kaxSimpleBox *box, kaxBoxMessageInfo *info, kaxWindow *window, int time, void *from, void *to)
        : kaxEvent(window, time, to, from), m_box(box), m_info(info)
    {
        m_type = BOX_MSG;
    }
    kaxSimpleBox *Box() const { return m_box; }
    kaxBoxMessageInfo *Info() const { return m_info; }

private:
    kaxSimpleBox *m_box;
    kaxBoxMessageInfo *m_info;
};

// A host message the kernel has no event of its own for. The message parameters and the mouse
// point come from the platform subclass; here there are none.
class kaxSystemEvent : public kaxEvent {
public:
    // The host message is the platform's message record (window, id, two parameters, time, point).
    kaxSystemEvent(void const *hostMessage, kaxWindow *window, void *to, void *from);
    unsigned int GetMessageID() const { return m_messageID; }
    void const *GetParams() const { return onGetParams(); }
    void GetMousePoint(long &x, long &y) const { onGetMousePoint(x, y); }

protected:
    virtual void const *onGetParams() const { return nullptr; }
    virtual void onGetMousePoint(long &x, long &y) const
    {
        x = 0;
        y = 0;
    }

    unsigned int m_messageID;
};
