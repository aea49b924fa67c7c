#include "engine/ApplicableFixing.h"

#include <algorithm>

#include "engine/BankCalendar.h"
#include "engine/DateTime.h"
#include "engine/LanguageForms.h"
#include "engine/Translation.h"

namespace pelivar {

namespace {

// Which days have a fixing, as far as the stored documents and the calendar can tell.
class FixingDays {
public:
    FixingDays(std::vector<long> stored, const std::vector<DaySpan>& answered)
        : m_stored(std::move(stored)), m_answered(answered)
    {
        std::sort(m_stored.begin(), m_stored.end());
    }
    bool Stored(long day) const { return std::binary_search(m_stored.begin(), m_stored.end(), day); }
    // A stored fixing, or one the calendar expects where no stored document answers for the day.
    bool HasFixing(long day) const { return Stored(day) || (!Answered(day) && IsBankingDay(day)); }

private:
    bool Answered(long day) const
    {
        return std::any_of(m_answered.begin(), m_answered.end(),
                           [day](const DaySpan& span) { return span.first <= day && day <= span.last; });
    }
    std::vector<long> m_stored;
    const std::vector<DaySpan>& m_answered;
};

std::vector<long> StoredDays(const RatesHistory& history)
{
    std::vector<long> stored;
    stored.reserve(history.dates.size());
    for (const double date : history.dates)
        stored.push_back(WholeDay(date));
    return stored;
}

}  // namespace

ApplicableFixing FindApplicableFixing(long day, const std::vector<long>& storedFixingDays,
                                      const std::vector<DaySpan>& answered, long newestPublished)
{
    const FixingDays days(storedFixingDays, answered);
    ApplicableFixing result;
    // Nothing before the bank's first yearly document can be stored.
    const long oldest = NotBeforeFirstYearlyDocument(day - FixingDaysReadBefore);
    long before = day - 1;
    while (before >= oldest && !days.HasFixing(before))
        --before;
    if (before < oldest)
        return result;
    result.fixingDay = before;
    if (!days.Stored(before)) {
        result.answer =
            before > newestPublished ? ApplicableFixing::Answer::NotPublishedYet : ApplicableFixing::Answer::NotStored;
        return result;
    }
    // It holds until the next fixing, stored or expected; the days from it to day have none.
    long next = day;
    while (!days.HasFixing(next) && next < day + FixingDaysReadBefore)
        ++next;
    result.answer = ApplicableFixing::Answer::Known;
    result.firstDay = before + 1;
    result.lastDay = next;
    return result;
}

ApplicableFixing FindApplicableFixing(long day, const RatesHistory& history)
{
    return FindApplicableFixing(day, StoredDays(history), history.answered, history.newestPublished);
}

std::vector<DaySpan> MissingFixings(const RatesHistory& history, long first, long last)
{
    std::vector<DaySpan> missing;
    if (history.dates.empty())
        return missing;
    const FixingDays days(StoredDays(history), history.answered);
    // Nothing before the bank's first yearly document can be had.
    first = NotBeforeFirstYearlyDocument(first);
    const long end = std::min(last, history.newestPublished);
    for (long day = first; day <= end; ++day) {
        if (days.Stored(day) || !days.HasFixing(day))
            continue;
        if (!missing.empty() && missing.back().last >= PreviousBankingDay(day))
            missing.back().last = day;
        else
            missing.push_back({day, day});
    }
    return missing;
}

std::string MissingFixingsText(const DaySpan& missing)
{
    const std::string first = DayText(missing.first);
    if (missing.first == missing.last)
        return FormatText(Tr("the bank's fixing of {0} is not stored yet"), {first});
    return FormatText(Tr("the bank's fixings of {0} to {1} are not stored yet"), {first, DayText(missing.last)});
}

}  // namespace pelivar
