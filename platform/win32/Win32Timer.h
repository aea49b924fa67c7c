#pragma once
#include <windows.h>

#include "platform/win32/Win32AppWindow.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {

// SetTimer on the application window. While a short interval runs, the system timer
// resolution is raised to 1 ms, so that 10 ms steps are 10 ms and not a 15.6 ms tick.
class Win32Timer : public Timer {
public:
    explicit Win32Timer(Win32AppWindow& app);
    ~Win32Timer() override;

    void SetInterval(int milliseconds) override;
    int Interval() const override { return m_interval; }
    void SetEnabled(bool enabled) override;
    bool Enabled() const override { return m_enabled; }
    void SetOnTick(std::function<void()> onTick) override { m_onTick = std::move(onTick); }

private:
    void Start();
    void Stop();

    Win32AppWindow& m_app;
    UINT_PTR m_id;
    int m_interval = 1000;
    bool m_enabled = false;
    bool m_fineResolution = false;
    std::function<void()> m_onTick;
};

}  // namespace pelivar
