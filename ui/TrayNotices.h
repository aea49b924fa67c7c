#pragma once
// What the tray icon tells without a click: the notices (a new fixing, a crossed threshold, a
// fixing that did not come), the tooltip's body, the rate beside the icon and the stale mark.
// The decisions are the engine's (engine/Notices.h); this keeps the icon in step with them.

#include "engine/Engine.h"
#include "engine/Notices.h"
#include "ui/toolkit/Toolkit.h"

namespace pelivar {

class TrayNotices {
public:
    // The icon, the engine, the platform and the timer must outlive it. The timer's tick is to
    // run Update: it is set for the next moment the stale mark may change without a fetch.
    TrayNotices(TrayIcon& icon, RatesEngine& engine, Platform& platform, Timer& staleCheck);

    // Notices or thresholds are asked for: the program then checks for the fixing on its own.
    bool Wanted() const;
    // After a fetch, a tick of the refresh timer or changed options: the icon's tooltip body,
    // label and mark for the stored rates now, and the notice they call for, if any.
    void Update();
    // Takes back the notice shown (the person opened the pop-up or the menu).
    void Withdraw();

private:
    TrayIcon& m_icon;
    RatesEngine& m_engine;
    Platform& m_platform;
    Timer& m_staleCheck;
    bool m_noticeUp = false;
};

}  // namespace pelivar
