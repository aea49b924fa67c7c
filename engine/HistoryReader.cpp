#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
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

struct Rate {
    std::string currency;
    HistoryCell cell;
};
// The chosen rates of each fixing day, newest day first.
using Fixings = std::map<long, std::vector<Rate>, std::greater<long>>;

// The chosen rates of one Cube, each code once.
std::vector<Rate> ChosenRates(const XmlDocument& document, XmlNode cube, const std::string& currencies)
{
    std::vector<Rate> rates;
    const std::size_t count = document.ChildCount(cube);
    for (std::size_t i = 0; i < count; ++i) {
        XmlNode entry = document.Child(cube, i);
        std::optional<std::string> code = document.Attribute(entry, "currency");
        // Byte for byte, as the pop-up matches them.
        if (!code || code->empty() || currencies.find(*code) == std::string::npos)
            continue;
        if (std::any_of(rates.begin(), rates.end(), [&](const Rate& r) { return r.currency == *code; }))
            continue;
        std::optional<std::string> text = document.SingleText(entry);
        const std::optional<double> value = text ? DecimalValue(*text) : std::nullopt;
        if (!value)
            continue;  // no number to show or draw: the day has no rate for it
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
                               const std::string& currencies, long firstDay, long lastDay, long after, Fixings& fixings,
                               bool& read)
{
    std::optional<long> newest;
    const auto add = [&](long day, XmlNode cube) {
        newest = std::max(newest.value_or(day), day);
        if (day < firstDay || day > lastDay || day <= after || fixings.contains(day))
            return;
        fixings.emplace(day, ChosenRates(document, cube, currencies));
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

RatesHistory HistoryStore::Read(const std::string& currencies, double firstDay, double lastDay) const
{
    const long first = WholeDay(firstDay);
    const long last = WholeDay(lastDay);
    RatesHistory history;
    if (first > last)
        return history;

    Fixings fixings;
    long newestYearly = std::numeric_limits<long>::min();
    XmlDocument& document = *m_platform.xml;
    for (int year = DecodeDay(last).year; year >= DecodeDay(first).year; --year) {
        bool read = false;
        const StoredDocument stored{YearFile(year), year, &history.unreadable, &history.otherYears};
        const std::optional<long> newest = AddFixings(document, *m_platform.files, stored, currencies, first, last,
                                                      std::numeric_limits<long>::min(), fixings, read);
        newestYearly = std::max(newestYearly, newest.value_or(newestYearly));
        // A document answers for its year up to its newest fixing, and for the whole year once
        // complete: the days after that fixing may have one the document was fetched too early for.
        const long yearStart = WholeDay(EncodeDate(year, 1, 1));
        const bool complete = read && YearComplete(year, newest, FetchedAfter(year));
        const long answeredTo = complete ? WholeDay(EncodeDate(year, 12, 31)) : newest.value_or(0);
        if (read && answeredTo >= yearStart)
            history.answered.insert(history.answered.begin(), DaySpan{yearStart, answeredTo});
    }
    // The daily document can be a day or more ahead of the current year's.
    bool dailyRead = false;
    StoredDocument daily;
    daily.file = m_dailyFile;
    AddFixings(document, *m_platform.files, daily, currencies, first, last, newestYearly, fixings, dailyRead);
    history.newestPublished =
        NewestFixingOut(m_platform.clock->BankNow(), ReadLastAttempt(*m_platform.profile, m_attemptsFile));

    // Columns in the newest day's order; codes it lacks follow as older days bring them.
    for (const auto& [day, rates] : fixings) {
        for (const Rate& rate : rates) {
            const auto known = std::find_if(history.columns.begin(), history.columns.end(),
                                            [&](const HistoryColumn& c) { return c.currency == rate.currency; });
            if (known != history.columns.end())
                continue;
            HistoryColumn column;
            column.currency = rate.currency;
            column.multiplier = rate.cell.multiplier;
            column.header = RateLabel(rate.currency, rate.cell.multiplier);
            history.columns.push_back(std::move(column));
        }
    }
    history.dates.reserve(fixings.size());
    for (HistoryColumn& column : history.columns)
        column.cells.reserve(fixings.size());
    for (auto& [day, rates] : fixings) {
        history.dates.push_back(DayStart(day));
        for (HistoryColumn& column : history.columns) {
            const auto rate =
                std::find_if(rates.begin(), rates.end(), [&](const Rate& r) { return r.currency == column.currency; });
            if (rate == rates.end())
                column.cells.emplace_back();
            else
                column.cells.emplace_back(std::move(rate->cell));
        }
    }
    return history;
}

}  // namespace pelivar
