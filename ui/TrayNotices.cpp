#include "ui/TrayNotices.h"

#include <algorithm>
#include <cmath>

#include "engine/NoticeText.h"

namespace pelivar {

TrayNotices::TrayNotices(TrayIcon& icon, RatesEngine& engine, Platform& platform, Timer& staleCheck)
    : m_icon(icon), m_engine(engine), m_platform(platform), m_staleCheck(staleCheck)
{
}

bool TrayNotices::Wanted() const
{
    return m_engine.Notify || !ParseThresholds(m_engine.Thresholds).empty();
}

void TrayNotices::Update()
{
    const RatesEngine::Rates rates = m_engine.ReadRates(m_engine.RatesFile, m_engine.Currencies);
    const std::optional<StoredFixing> fixing = FixingOfRates(rates.date, rates.text);
    const std::optional<DayNumber> stored = fixing ? std::optional<DayNumber>(fixing->day) : std::nullopt;
    const double bankNow = m_platform.clock->BankNow();
    const bool stale = RatesStale(bankNow, stored, m_engine.LastAttempt());
    m_icon.SetTipBody(fixing ? TooltipBody(*fixing, stale) : std::string());
    m_icon.SetLabel(fixing && !m_engine.TopBarCurrency.empty() ? TopBarLabel(*fixing, m_engine.TopBarCurrency)
                                                               : std::string());
    m_icon.SetStaleMark(stale);
    // The mark turns on at the bank's hour even when nothing fetches: a look a second after it.
    const double untilThen = (NextPublication(bankNow) - bankNow) * 86400000.0 + 1000;
    m_staleCheck.SetInterval(static_cast<int>(std::lround(std::clamp(untilThen, 1000.0, 2147483647.0))));
    m_staleCheck.SetEnabled(true);
    if (!Wanted())
        return;

    // Read and kept each time: the memory is the program folder's, whichever process saw what.
    const std::string file = m_engine.NoticesPath();
    NoticeMemory memory = ReadNoticeMemory(*m_platform.profile, file);
    const NoticeMemory before = memory;
    std::optional<Notice> notice =
        fixing ? NoticeForFixing(*fixing, {m_engine.Notify, ParseThresholds(m_engine.Thresholds)}, memory)
               : std::nullopt;
    if (!notice && m_engine.Notify)
        notice = NoticeForMissingFixing(bankNow, stored, memory);
    // A memory that cannot be kept tells nothing: it would tell the same again at every update.
    if (!(memory == before) && !WriteNoticeMemory(*m_platform.profile, file, memory))
        return;
    if (!notice)
        return;
    m_icon.ShowNotice({notice->title, notice->body, notice->quiet});
    m_noticeUp = true;
}

void TrayNotices::Withdraw()
{
    if (!m_noticeUp)
        return;
    m_noticeUp = false;
    m_icon.WithdrawNotice();
}

}  // namespace pelivar
