#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/DateTime.h"
#include "engine/Translation.h"
#include "engine/HistoryDocument.h"
#include "engine/RatesHistory.h"
#include "engine/RefreshSchedule.h"

namespace pelivar {

std::optional<long> FixingDay(const std::string& text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    int fields[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8};
    const int lengths[3] = {4, 2, 2};
    for (int f = 0; f < 3; ++f) {
        for (int i = starts[f]; i < starts[f] + lengths[f]; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return std::nullopt;
            fields[f] = fields[f] * 10 + (text[i] - '0');
        }
    }
    if (!IsValidDate(fields[0], fields[1], fields[2]))
        return std::nullopt;
    return WholeDay(EncodeDate(fields[0], fields[1], fields[2]));
}

bool ForEachFixing(XmlDocument& document, const std::string& fileName,
                   const std::function<void(long day, XmlNode cube)>& onFixing)
{
    if (fileName.empty() || !document.Load(fileName))
        return false;
    XmlNode dataSet = document.TopNode("DataSet");
    XmlNode body = dataSet ? document.Child(dataSet, 1) : nullptr;
    if (!body)
        return false;
    // The bank lists the days newest first, but nothing here counts on their order. The days are
    // listed before any is read: walking the Body's children in order, never interrupted by
    // another node's, keeps each step from starting again at the first child.
    std::vector<std::pair<long, XmlNode>> fixings;
    const std::size_t count = document.ChildCount(body);
    fixings.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        XmlNode cube = document.Child(body, i);
        const std::optional<std::string> date = document.Attribute(cube, "date");
        if (!date)
            continue;
        if (const std::optional<long> day = FixingDay(*date))
            fixings.emplace_back(*day, cube);
    }
    for (const auto& [day, cube] : fixings)
        onFixing(day, cube);
    return true;
}

bool ForEachFixingOfYear(XmlDocument& document, const std::string& fileName, int year,
                         const std::function<void(long day, XmlNode cube)>& onFixing, std::size_t* otherYears)
{
    const long first = WholeDay(EncodeDate(year, 1, 1));
    const long last = WholeDay(EncodeDate(year, 12, 31));
    std::size_t others = 0;
    const bool read = ForEachFixing(document, fileName, [&](long day, XmlNode cube) {
        if (day < first || day > last)
            ++others;
        else
            onFixing(day, cube);
    });
    if (otherYears)
        *otherYears = others;
    return read;
}

namespace {

// A published value read with '.' as the decimal point whatever the locale: an optional sign,
// digits, optionally a point and more digits. nullopt for anything else.
std::optional<double> DecimalValue(const std::string& text)
{
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative || (!text.empty() && text[0] == '+'))
        ++i;
    double value = 0;
    bool digits = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, digits = true)
        value = value * 10 + (text[i] - '0');
    if (i < text.size() && text[i] == '.') {
        double scale = 1;
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, digits = true) {
            scale /= 10;
            value += (text[i] - '0') * scale;
        }
    }
    if (!digits || i != text.size() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

// The multiplier attribute as the pop-up reads it: absent, empty or "0" count as 1.
int Multiplier(const std::optional<std::string>& text)
{
    if (!text || text->empty() || text->size() > 9)
        return 1;
    int value = 0;
    for (const char c : *text) {
        if (c < '0' || c > '9')
            return 1;
        value = value * 10 + (c - '0');
    }
    return value == 0 ? 1 : value;
}

// The chosen rates of each fixing day, newest day first.
using Fixings = std::map<long, std::vector<ChosenRate>, std::greater<long>>;

// Which codes are chosen, by the pop-up's rule (a substring of the list, byte for byte), each
// code looked up in the list once per reading rather than once per rate and day.
class ChosenCodes {
public:
    explicit ChosenCodes(const std::string& currencies) : m_currencies(currencies) {}

    // The code's place among the chosen codes met so far, nullopt when it is not chosen.
    std::optional<std::size_t> Find(const std::string& code)
    {
        auto known = m_known.find(code);
        if (known == m_known.end()) {
            const bool chosen = !code.empty() && m_currencies.find(code) != std::string::npos;
            known = m_known.emplace(code, chosen ? std::optional<std::size_t>(m_chosen++) : std::nullopt).first;
        }
        return known->second;
    }

    std::size_t ChosenCount() const { return m_chosen; }

private:
    const std::string& m_currencies;
    std::unordered_map<std::string, std::optional<std::size_t>> m_known;
    std::size_t m_chosen = 0;
};

// The chosen rates of one Cube, each code once.
std::vector<ChosenRate> ChosenRates(const XmlDocument& document, XmlNode cube, ChosenCodes& chosen)
{
    std::vector<ChosenRate> rates;
    std::vector<bool> seen(chosen.ChosenCount());
    const std::size_t count = document.ChildCount(cube);
    for (std::size_t i = 0; i < count; ++i) {
        XmlNode entry = document.Child(cube, i);
        std::optional<std::string> code = document.Attribute(entry, "currency");
        const std::optional<std::size_t> place = code ? chosen.Find(*code) : std::nullopt;
        if (!place)
            continue;
        if (*place >= seen.size())
            seen.resize(*place + 1);
        if (seen[*place])
            continue;
        std::optional<std::string> text = document.SingleText(entry);
        const std::optional<double> value = text ? DecimalValue(*text) : std::nullopt;
        if (!value)
            continue;  // no number to show or draw: the day has no rate for it
        seen[*place] = true;
        rates.push_back({std::move(*code),
                         HistoryCell{std::move(*text), *value, Multiplier(document.Attribute(entry, "multiplier"))}});
    }
    return rates;
}

// Whether something is at the path, found by its file time: a stat, never an open, which a FIFO
// or a device would hold until someone writes to it.
bool SomethingIsThere(const Files& files, const std::string& fileName)
{
    return !fileName.empty() && files.ModifiedUtc(fileName).has_value();
}

// Where AddFixings reads from and what it tells of the document.
struct StoredDocument {
    std::string file;
    std::optional<int> year;                                // a yearly document's year; none for the daily one
    std::vector<UnreadableDocument>* unreadable = nullptr;  // when given, a document there but unreadable
    std::vector<OtherYearsFixings>* otherYears = nullptr;   // when given, a yearly one's fixings of other years
};

// Adds the fixings of a stored document within firstDay..lastDay that are not known yet and
// are newer than after; returns the document's newest fixing day (nullopt when it has none) and
// sets read when it is a rates document.
std::optional<long> AddFixings(XmlDocument& document, const Files& files, const StoredDocument& stored,
                               ChosenCodes& chosen, long firstDay, long lastDay, long after, Fixings& fixings,
                               bool& read)
{
    std::optional<long> newest;
    const auto add = [&](long day, XmlNode cube) {
        newest = std::max(newest.value_or(day), day);
        if (day < firstDay || day > lastDay || day <= after || fixings.contains(day))
            return;
        fixings.emplace(day, ChosenRates(document, cube, chosen));
    };
    std::size_t otherYears = 0;
    read = stored.year ? ForEachFixingOfYear(document, stored.file, *stored.year, add, &otherYears)
                       : ForEachFixing(document, stored.file, add);
    if (!read && stored.unreadable && SomethingIsThere(files, stored.file)) {
        const std::string why = document.LoadError();
        stored.unreadable->push_back({stored.file, why.empty() ? Tr("not a rates document") : why});
    }
    if (otherYears > 0 && stored.otherYears)
        stored.otherYears->push_back({stored.file, *stored.year, otherYears});
    document.Close();
    return newest;
}

}  // namespace

RatesHistory HistoryStore::ReadDays(const std::string& currencies, double firstDay, double lastDay,
                                    const std::function<void(long, const std::vector<ChosenRate>&)>& onDay) const
{
    const long first = WholeDay(firstDay);
    const long last = WholeDay(lastDay);
    RatesHistory history;
    if (first > last)
        return history;

    ChosenCodes chosen(currencies);
    XmlDocument& document = *m_platform.xml;
    const auto hand = [&](Fixings& fixings) {
        for (const auto& [day, rates] : fixings) {
            history.dates.push_back(DayStart(day));
            onDay(day, rates);
        }
        fixings.clear();
    };
    // The daily document can be a day or more ahead of the current year's; its days come first,
    // so the newest year with a fixing waits until it is read.
    const auto readDaily = [&](long newestYearly) {
        bool read = false;
        StoredDocument daily;
        daily.file = m_dailyFile;
        Fixings days;
        AddFixings(document, *m_platform.files, daily, chosen, first, last, newestYearly, days, read);
        hand(days);
    };
    Fixings waiting;
    bool dailyRead = false;
    for (int year = DecodeDay(last).year; year >= DecodeDay(first).year; --year) {
        bool read = false;
        const StoredDocument stored{YearFile(year), year, &history.unreadable, &history.otherYears};
        Fixings days;
        const std::optional<long> newest = AddFixings(document, *m_platform.files, stored, chosen, first, last,
                                                      std::numeric_limits<long>::min(), days, read);
        // A document answers for its year up to its newest fixing, and for the whole year once
        // complete: the days after that fixing may have one the document was fetched too early for.
        const long yearStart = WholeDay(EncodeDate(year, 1, 1));
        const bool complete = read && YearComplete(year, newest, FetchedAfter(year));
        const long answeredTo = complete ? WholeDay(EncodeDate(year, 12, 31)) : newest.value_or(0);
        if (read && answeredTo >= yearStart)
            history.answered.insert(history.answered.begin(), DaySpan{yearStart, answeredTo});
        if (dailyRead) {
            hand(days);
            continue;
        }
        waiting.merge(days);
        // The newest year with a fixing: every older year's days are older than its newest.
        if (newest) {
            readDaily(*newest);
            dailyRead = true;
            hand(waiting);
        }
    }
    if (!dailyRead) {
        readDaily(std::numeric_limits<long>::min());
        hand(waiting);
    }
    history.newestPublished =
        NewestFixingOut(m_platform.clock->BankNow(), ReadLastAttempt(*m_platform.profile, m_attemptsFile));
    return history;
}

RatesHistory HistoryStore::Read(const std::string& currencies, double firstDay, double lastDay) const
{
    // Columns in the newest day's order; codes it lacks follow as older days bring them.
    std::vector<HistoryColumn> columns;
    std::unordered_map<std::string, std::size_t> columnOf;
    std::size_t days = 0;
    RatesHistory history = ReadDays(currencies, firstDay, lastDay, [&](long, const std::vector<ChosenRate>& rates) {
        for (const ChosenRate& rate : rates) {
            const auto [place, added] = columnOf.emplace(rate.currency, columns.size());
            if (added) {
                HistoryColumn column;
                column.currency = rate.currency;
                column.multiplier = rate.cell.multiplier;
                column.header = RateLabel(rate.currency, rate.cell.multiplier);
                columns.push_back(std::move(column));
            }
            HistoryColumn& column = columns[place->second];
            column.cells.resize(days);  // the days before without this code's rate
            column.cells.emplace_back(rate.cell);
        }
        ++days;
    });
    for (HistoryColumn& column : columns)
        column.cells.resize(days);
    history.columns = std::move(columns);
    return history;
}

}  // namespace pelivar
