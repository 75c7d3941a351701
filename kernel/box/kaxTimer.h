#pragma once
// Window timers of the kernel and their registry. A timer's id is its index in the kernel's
// timer manager; ticks arrive as timer events that the manager hands to the timer, which passes
// them to its handler.
#include "katArray.h"

class kaxCoreKernel;
class kaxHandler;
class kaxTimerEvent;

class kaxTimer {
public:
    // Registers with the kernel's timer manager, which gives the id. Not running.
    kaxTimer(kaxCoreKernel *kernel, kaxHandler *handler, unsigned int interval);
    // Stops a running timer and leaves the timer manager.
    virtual ~kaxTimer();
    kaxTimer(kaxTimer const &) = delete;
    kaxTimer &operator=(kaxTimer const &) = delete;

    // Sets the window timer on the kernel's current window; false when running already, when the
    // interval is 0, or without kernel, current window or window handle.
    bool Start(unsigned int userValue);
    // True when stopped (or not running).
    bool Stop();
    // Writes the user value into the event's timer id and hands the event to the handler.
    bool Execute(kaxTimerEvent &event);

    kaxCoreKernel *RefKernel() const { return m_kernel; }
    kaxHandler *RefHandler() const { return m_handler; }
    kaxHandler const *GetHandler() const { return m_handler; }
    unsigned int &RefInterval() { return m_interval; }
    unsigned int GetInterval() const { return m_interval; }
    void SetInterval(unsigned int interval) { m_interval = interval; }
    void SetHandler(kaxHandler *handler) { m_handler = handler; }
    bool IsRunning() const { return m_running; }
    unsigned int GetTimerID() const { return m_id; }

private:
    // The handle of the window the timer runs on (the kernel's current window), or null.
    void *window_handle() const;

    kaxCoreKernel *m_kernel;
    unsigned int m_id;
    unsigned int m_interval;
    unsigned int m_userValue = 0;
    kaxHandler *m_handler;
    bool m_running = false;
    // The window the platform timer was set on, so Stop kills it there.
    void *m_hwnd = nullptr;
};

// Timers by id; index 0 holds null so that ids start at 1.
class kaxTimerManager {
public:
    kaxTimerManager();
    kaxTimerManager(kaxTimerManager const &) = default;
    kaxTimerManager &operator=(kaxTimerManager const &) = default;
    virtual ~kaxTimerManager() = default;

    unsigned int RegistTimer(kaxTimer *timer);
    void UnregistTimer(unsigned int id);
    // False when the id is not below the array size; true for an unregistered id.
    bool Dispatch(kaxTimerEvent &event);
    unsigned int GetLength() const { return m_timers.GetLength(); }
    kaxTimer *RefTimer(unsigned int id) const { return id < m_timers.GetLength() ? m_timers[id] : nullptr; }

private:
    katArray<kaxTimer *> m_timers;
};
