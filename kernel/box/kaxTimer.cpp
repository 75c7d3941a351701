/*
 * Ties a platform timer, set through the host link, to a handler. The constructor takes an id from
 * the kernel's manager, Start passes that id to the platform, and a tick comes back as an event
 * whose id the manager uses as an index to find the timer. Execute then overwrites that id with
 * the user value given to Start, so the handler sees the caller's number.
 */
#include "kaxTimer.h"

#include "kaxCoreKernel.h"
#include "kaxEvent.h"
#include "kaxHandler.h"
#include "kaxHostLink.h"
#include "kaxWindow.h"

kaxTimer::kaxTimer(kaxCoreKernel *kernel, kaxHandler *handler, unsigned int interval)
    : m_kernel(kernel), m_id(0), m_interval(interval), m_handler(handler)
{
    if (m_kernel)
        m_id = m_kernel->RefTimerManager().RegistTimer(this);
}

kaxTimer::~kaxTimer()
{
    Stop();
    if (m_kernel)
        m_kernel->RefTimerManager().UnregistTimer(m_id);
}

void *kaxTimer::window_handle() const
{
    if (!m_kernel || !m_kernel->RefCurrentWindow())
        return nullptr;
    return m_kernel->RefCurrentWindow()->RefWindowHandle();
}

bool kaxTimer::Start(unsigned int userValue)
{
    if (m_running || m_interval == 0 || !m_kernel)
        return false;
    void *hwnd = window_handle();
    if (!hwnd || !kaxRefHostLink().set_timer)
        return false;
    if (!kaxRefHostLink().set_timer(hwnd, m_id, m_interval))
        return false;
    m_hwnd = hwnd;
    m_userValue = userValue;
    m_running = true;
    return true;
}

bool kaxTimer::Stop()
{
    if (!m_running)
        return true;
    // A refused kill leaves the timer marked as running with its window kept, so Stop can be tried
    // again.
    if (kaxRefHostLink().kill_timer && !kaxRefHostLink().kill_timer(m_hwnd, m_id))
        return false;
    m_running = false;
    m_hwnd = nullptr;
    return true;
}

bool kaxTimer::Execute(kaxTimerEvent &event)
{
    event.SetTimerID(m_userValue);
    return m_handler ? m_handler->Dispatch(event) : false;
}

kaxTimerManager::kaxTimerManager() : m_timers(8, 16)
{
    m_timers.Append(nullptr);
}

unsigned int kaxTimerManager::RegistTimer(kaxTimer *timer)
{
    return m_timers.Append(timer);
}

void kaxTimerManager::UnregistTimer(unsigned int id)
{
    // Ids are indexes, so the entry is nulled in place; removing it would shift the ids of later
    // timers.
    if (id != 0 && id < m_timers.GetLength())
        m_timers.Set(id, nullptr);
}

bool kaxTimerManager::Dispatch(kaxTimerEvent &event)
{
    unsigned int const id = event.GetTimerID();
    if (id >= m_timers.GetLength())
        return false;
    kaxTimer *timer = m_timers[id];
    return timer ? timer->Execute(event) : true;
}
