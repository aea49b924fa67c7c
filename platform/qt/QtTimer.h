#pragma once
// A repeating precise timer: Qt's default coarse timer may fire up to 5 % early.

#include <QTimer>

#include <functional>

#include "ui/toolkit/Toolkit.h"

namespace pelivar {

class QtTimer : public Timer {
public:
    QtTimer();

    void SetInterval(int milliseconds) override;
    int Interval() const override;
    void SetEnabled(bool enabled) override;
    bool Enabled() const override;
    void SetOnTick(std::function<void()> onTick) override;

private:
    QTimer m_timer;
    int m_interval = 1000;
    std::function<void()> m_onTick;
};

}  // namespace pelivar
