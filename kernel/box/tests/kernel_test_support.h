/*
 * Test input starts as a MSG built by Message(); TestGenerator turns it into a kax event for a
 * window made by TestKernel, and LogBox writes the hooks it receives as strings into a log the
 * test owns. Calls in the other direction, from the kernel to the window system, end up in the
 * HostRecord of a RecordingHost. The host link's callbacks capture nothing and find that record
 * through one static pointer, so only one RecordingHost may be alive at a time. The fail and veto
 * flags are set by the test before the step they are meant to influence.
 */
#pragma once
// Stand-ins for the kernel tests: a kernel with plain windows and a small event generator, a host
// link that records what the kernel asks of the window system, and boxes that log their hooks.
#include <algorithm>
#include <string>
#include <vector>

#include "kaxCoreKernel.h"
#include "kaxEvent.h"
#include "kaxHandler.h"
#include "kaxHostLink.h"
#include "kaxSimpleBox.h"
#include "kaxWindow.h"
#include "windows.h"

namespace kt {

// Counts live test windows so a test can see none is leaked.
struct CountedWindow : kaxWindow {
    // A function-local static needs no definition in a .cpp file and is shared by every source
    // that includes this header. The count is not reset between tests.
    static int &Live()
    {
        static int n = 0;
        return n;
    }
    CountedWindow() { ++Live(); }
    ~CountedWindow() override { --Live(); }
    kaxRect rect;
    // The device contexts of the paints, and the swaps.
    std::vector<void *> drawnWith;
    int swaps = 0;
    // Copied from the kernel's flag of the same name in TestKernel::createWindow, so the first
    // bind of a new window can already fail.
    bool failBind = false;
    // Non-null while attached: the device context, or this window itself when it was attached with
    // a null one. That keeps an attach without a context distinguishable from no attach.
    void *attached = nullptr;
    void *hwnd = nullptr;

protected:
    // A refused bind leaves the earlier hwnd in place.
    bool onSetWindowHandle(void *h) override
    {
        if (failBind || !h)
            return false;
        hwnd = h;
        return true;
    }
    void onGetWindowRect(kaxRect &r) const override { r = rect; }
    // A second attach without a detach between them is refused and records nothing. drawnWith gets
    // the context as passed, so it may hold null.
    bool onAttach(void *dc, bool painting) override
    {
        if (attached)
            return false;
        attached = dc ? dc : this;
        if (painting)
            drawnWith.push_back(dc);
        return true;
    }
    bool onDetach() override
    {
        bool const was = attached != nullptr;
        attached = nullptr;
        return was;
    }
    // The swap is counted even when the window is detached; only the result tells the two cases
    // apart.
    bool onSwap() override
    {
        ++swaps;
        return attached != nullptr;
    }
    void *onRefWindowHandle() const override { return hwnd; }
};

// Converts test messages: WM_PAINT, keys, WM_TIMER, mouse (status in wParam, x/y in lParam),
// 0x8000 box messages; everything else is a system event.
struct TestGenerator : kaxEventGenerator {
protected:
    // The caller receives a newly allocated event, or null for WM_NULL, which lets a test send a
    // message that yields no event.
    kaxEvent *onConvertToInternalEvent(void *message, kaxWindow *window) override
    {
        MSG const *m = static_cast<MSG const *>(message);
        switch (m->message) {
        case WM_PAINT: return new kaxRedrawEvent(window, reinterpret_cast<void *>(m->wParam), 0, nullptr, nullptr);
        case WM_KEYDOWN: return new kaxKeyEvent(1, static_cast<int>(m->wParam), 0, window, 0, nullptr, nullptr);
        case WM_TIMER: return new kaxTimerEvent(static_cast<unsigned>(m->wParam), window, 0, nullptr, nullptr);
        // The coordinates are signed 16-bit halves of lParam: 0x0005FFFF gives x = -1 and y = 5.
        case WM_MOUSEMOVE:
            return new kaxMouseEvent(static_cast<unsigned>(m->wParam), GET_X_LPARAM(m->lParam),
                                     GET_Y_LPARAM(m->lParam), kadPosition(), kadVector3(), window, 0, nullptr,
                                     nullptr);
        // Both parameters are turned back into pointers, so the sender must put the addresses of a
        // live box and a live message info there.
        case 0x8000:
            return new kaxBoxMSGEvent(reinterpret_cast<kaxSimpleBox *>(m->wParam),
                                      reinterpret_cast<kaxBoxMessageInfo *>(m->lParam), window, 0, nullptr, nullptr);
        case WM_NULL: return nullptr;
        default: return new kaxSystemEvent(message, window, nullptr, nullptr);
        }
    }
};

class TestKernel : public kaxCoreKernel {
public:
    // Inside this constructor body the virtual call reaches TestKernel's own createEventGenerator;
    // a class derived from TestKernel cannot replace the generator this way.
    explicit TestKernel(bool withGenerator = true)
    {
        if (withGenerator)
            SetEventGenerator(createEventGenerator());
    }
    int shared = 0;
    bool failWindow = false;
    bool failBind = false;
    using kaxCoreKernel::MouseEventProc;

protected:
    // failBind is read once per window, so changing it later affects only windows created
    // afterwards.
    kaxWindow *createWindow() override
    {
        if (failWindow)
            return nullptr;
        auto *w = new CountedWindow();
        w->failBind = failBind;
        return w;
    }
    kaxEventGenerator *createEventGenerator() override { return new TestGenerator(); }
    void shareDrawResource(kaxWindow *) override { ++shared; }
};

inline MSG Message(void *hwnd, UINT id, WPARAM w = 0, LPARAM l = 0)
{
    MSG m{};
    m.hwnd = static_cast<HWND>(hwnd);
    m.message = id;
    m.wParam = w;
    m.lParam = l;
    return m;
}

// Makes a distinct fake handle from a number, for passing around and comparing; nothing lives at
// that address.
inline void *Handle(uintptr_t n)
{
    return reinterpret_cast<void *>(n);
}

// What the kernel asked of the window system.
struct HostRecord {
    std::vector<void *> invalidated;
    std::vector<unsigned> timersSet;
    std::vector<unsigned> timersKilled;
    // Runs parallel to timersKilled: the same index describes the same call.
    std::vector<void *> timerWindowsKilled;
    // Like leftDown, this is an answer the test prepares for the kernel, not something recorded.
    std::vector<int> keysDown;
    int captures = 0;
    int releases = 0;
    std::vector<int> cursors;
    bool leftDown = false;
    int coInit = 0;
    int coUninit = 0;

    static HostRecord *&Current()
    {
        static HostRecord *r = nullptr;
        return r;
    }
};

// Installs a recording host link for the life of the object.
struct RecordingHost {
    HostRecord record;
    RecordingHost()
    {
        // The pointer is set before the link is installed, so no callback can run without a
        // record.
        HostRecord::Current() = &record;
        kaxHostLink link;
        link.invalidate = [](void *h) {
            HostRecord::Current()->invalidated.push_back(h);
            return true;
        };
        link.set_timer = [](void *, unsigned id, unsigned) {
            HostRecord::Current()->timersSet.push_back(id);
            return true;
        };
        link.kill_timer = [](void *hwnd, unsigned id) {
            HostRecord::Current()->timersKilled.push_back(id);
            HostRecord::Current()->timerWindowsKilled.push_back(hwnd);
            return true;
        };
        link.set_capture = [](void *) { ++HostRecord::Current()->captures; };
        link.release_capture = [] { ++HostRecord::Current()->releases; };
        link.set_cursor = [](int c) { HostRecord::Current()->cursors.push_back(c); };
        link.left_button_down = [] { return HostRecord::Current()->leftDown; };
        link.key_down = [](int vk) {
            auto const &keys = HostRecord::Current()->keysDown;
            return std::find(keys.begin(), keys.end(), vk) != keys.end();
        };
        link.co_initialize = [] { ++HostRecord::Current()->coInit; };
        link.co_uninitialize = [] { ++HostRecord::Current()->coUninit; };
        kaxSetHostLink(link);
    }
    // Undoes the constructor in reverse: a default link replaces the callbacks before the pointer
    // they use is cleared.
    ~RecordingHost()
    {
        kaxSetHostLink(kaxHostLink());
        HostRecord::Current() = nullptr;
    }
};

// A box that logs its hooks as "<name>:<hook>" and can veto.
class LogBox : public kaxSimpleBox {
public:
    // The log is borrowed and must outlive the box. Boxes given the same log show the order of
    // their hooks relative to each other.
    LogBox(kaxCoreKernel *kernel, std::vector<std::string> *log, std::string name)
        : kaxSimpleBox(kernel), m_log(log), m_name(std::move(name))
    {
    }
    bool vetoChild = false;
    bool vetoParent = false;
    bool throwOnMessage = false;
    int popups = 0;
    std::vector<std::pair<unsigned, void *>> messages;

    // The hook is logged before the veto is returned, so a refused operation still leaves its
    // entry.
    bool preChildOperation(kaxBoxEvent const &e) override
    {
        add("preChild", e);
        return !vetoChild;
    }
    bool preParentOperation(kaxBoxEvent const &e) override
    {
        add("preParent", e);
        return !vetoParent;
    }
    void postChildOperation(kaxBoxEvent const &e) override { add("postChild", e); }
    void postParentOperation(kaxBoxEvent const &e) override { add("postParent", e); }
    void SelfOperationNotify(KAX_OP_TYPE op, kaxSimpleBox *, kaxOPParam *) override
    {
        m_log->push_back(m_name + ":self" + std::to_string(op));
    }
    void OperationNotify(KAX_OP_TYPE op, kaxSimpleBox *, kaxSimpleBox *, kaxOPParam *) override
    {
        m_log->push_back(m_name + ":notify" + std::to_string(op));
    }
    void onMouseEvent(kaxMouseEvent const &e) override
    {
        m_log->push_back(m_name + ":mouse" + std::to_string(e.GetStatus()));
    }
    void onKeyEvent(kaxKeyEvent const &) override { m_log->push_back(m_name + ":key"); }
    void onSystemEvent(kaxSystemEvent const &e) override
    {
        m_log->push_back(m_name + ":system" + std::to_string(e.GetMessageID()));
    }
    // Throws before storing, so a message that threw is absent from messages. Received messages do
    // not appear in the log.
    void RecieveMessage(unsigned int type, void *param) override
    {
        if (throwOnMessage)
            throw 1;
        messages.emplace_back(type, param);
    }
    void onCreatePopup(kaxPopupMenu &, int, int) override { ++popups; }

private:
    // With the name "a", the hook "preChild" and operation type 2, the entry is "a:preChild2".
    void add(char const *hook, kaxBoxEvent const &e)
    {
        m_log->push_back(m_name + ":" + hook + std::to_string(e.GetOperationType()));
    }
    std::vector<std::string> *m_log;
    std::string m_name;
};

} // namespace kt
