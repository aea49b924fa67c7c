#include "platform/win32/Win32Timer.h"

#include <mmsystem.h>

namespace pelivar {

namespace {

// Intervals below this ask for the 1 ms timer resolution while they run.
constexpr int FineIntervalLimit = 100;

}  // namespace

Win32Timer::Win32Timer(Win32AppWindow& app) : m_app(app)
{
    m_id = m_app.AddHandler([this] {
        // A tick already queued when the timer was stopped is dropped.
        if (m_enabled && m_onTick)
            m_onTick();
    });
}

Win32Timer::~Win32Timer()
{
    Stop();
    m_app.RemoveHandler(m_id);
}

void Win32Timer::SetInterval(int milliseconds)
{
    m_interval = milliseconds;
    if (m_enabled)
        Start();
}

void Win32Timer::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (enabled)
        Start();
    else
        Stop();
}

void Win32Timer::Start()
{
    const bool fine = m_interval < FineIntervalLimit;
    if (fine && !m_fineResolution)
        timeBeginPeriod(1);
    else if (!fine && m_fineResolution)
        timeEndPeriod(1);
    m_fineResolution = fine;
    // Setting an existing timer again restarts its interval.
    SetTimer(m_app.Handle(), m_id, m_interval > 0 ? static_cast<UINT>(m_interval) : USER_TIMER_MINIMUM, nullptr);
}

void Win32Timer::Stop()
{
    KillTimer(m_app.Handle(), m_id);
    if (m_fineResolution)
        timeEndPeriod(1);
    m_fineResolution = false;
}

}  // namespace pelivar
