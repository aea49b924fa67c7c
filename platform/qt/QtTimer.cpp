/*
 * Wraps a repeating QTimer whose interval can be changed while it is stopped or running. Ticks
 * need a running event loop and are dropped while no callback is set.
 */
#include "platform/qt/QtTimer.h"

namespace pelivar {

QtTimer::QtTimer()
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(false);
    m_timer.setInterval(m_interval);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (m_onTick)
            m_onTick();
    });
}

void QtTimer::SetInterval(int milliseconds)
{
    m_interval = milliseconds;
    // start() on a running timer begins a fresh interval.
    if (m_timer.isActive())
        m_timer.start(m_interval);
    else
        m_timer.setInterval(m_interval);
}

int QtTimer::Interval() const
{
    return m_interval;
}

// Enabling a timer that already runs does nothing, since another start() would begin its interval
// anew and delay the tick.
void QtTimer::SetEnabled(bool enabled)
{
    if (enabled && !m_timer.isActive())
        m_timer.start(m_interval);
    else if (!enabled)
        m_timer.stop();
}

bool QtTimer::Enabled() const
{
    return m_timer.isActive();
}

void QtTimer::SetOnTick(std::function<void()> onTick)
{
    m_onTick = std::move(onTick);
}

}  // namespace pelivar
