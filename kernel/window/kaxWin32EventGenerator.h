#pragma once
// Win32 messages into kernel events: paint, keys, timers, mouse input with the pick ray under
// the cursor, box messages, and everything else as a system event.
#include "kaxEvent.h"
#include "kaxHandler.h"
#include "windows.h"

// A host message the kernel has no event of its own for, with its parameters and point.
class kaxWin32SystemEvent : public kaxSystemEvent {
public:
    kaxWin32SystemEvent(MSG const &message, kaxWindow *window, void *to, void *from);
    kaxWin32SystemEvent(kaxWin32SystemEvent const &) = default;
    kaxWin32SystemEvent &operator=(kaxWin32SystemEvent const &) = default;

protected:
    void const *onGetParams() const override { return m_params; }
    void onGetMousePoint(long &x, long &y) const override
    {
        x = m_x;
        y = m_y;
    }

private:
    // wParam and lParam, in this order.
    LPARAM m_params[2];
    long m_x;
    long m_y;
};

class kaxWin32EventGenerator : public kaxEventGenerator {
public:
    kaxWin32EventGenerator() = default;
    kaxWin32EventGenerator(kaxWin32EventGenerator const &) = default;
    kaxWin32EventGenerator &operator=(kaxWin32EventGenerator const &) = default;

protected:
    kaxEvent *onConvertToInternalEvent(void *message, kaxWindow *window) override;
    // Null for a press while another button is down, for WM_MOUSELEAVE and without a scene.
    kaxEvent *ConvertToInternalMouseEvent(MSG const &message, kaxWindow *window);
};
