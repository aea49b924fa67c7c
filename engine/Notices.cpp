/*
 * Decides when the user gets a notice and remembers what has been told. NoticeForFixing and
 * NoticeForMissingFixing change the NoticeMemory they are given; ReadNoticeMemory and
 * WriteNoticeMemory carry it from one run to the next, and a change that is not written can lead
 * to the same notice again. Rates stay text as published and are compared as scaled integers, so
 * binary rounding does not decide a crossing.
 */
#include "engine/Notices.h"

#include <cstdint>

#include "engine/AsciiText.h"
#include "engine/BankCalendar.h"
#include "engine/NoticeText.h"
#include "engine/NumberText.h"

namespace pelivar {

namespace {

const char* const Section = "notices";

// A decimal as an integer count of 10^-decimals: "5.0960" at 4 decimals is 50960.
struct Scaled {
    std::int64_t units = 0;
    int decimals = 0;
};

std::optional<Scaled> ReadDecimal(std::string_view text)
{
    Scaled scaled;
    bool negative = false;
    bool point = false;
    bool digits = false;
    std::size_t i = 0;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        i = 1;
    }
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9' && scaled.units < 100'000'000'000'000) {
            // With units below 10^14, one more digit keeps it under 10^15, well inside 64 bits; a
            // longer number is refused instead of overflowing.
            scaled.units = scaled.units * 10 + (c - '0');
            scaled.decimals += point ? 1 : 0;
            digits = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digits)
        return std::nullopt;
    if (negative)
        scaled.units = -scaled.units;
    return scaled;
}

// Only adds digits, so decimals must not be less than the value's own: 5.1 at 4 decimals is 51000.
std::int64_t AtDecimals(Scaled value, int decimals)
{
    for (int i = value.decimals; i < decimals; ++i)
        value.units *= 10;
    return value.units;
}

std::string SignedUnits(std::int64_t units, int decimals)
{
    const bool negative = units < 0;
    std::string digits = std::to_string(negative ? -units : units);
    if (decimals > 0) {
        // Zeros go in front until a digit stands before the point: 12 at 4 decimals becomes 00012,
        // then 0.0012.
        if (digits.size() <= static_cast<std::size_t>(decimals))
            digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
        digits.insert(digits.end() - decimals, '.');
    }
    std::string text(1, negative ? '-' : '+');
    text += digits;
    return text;
}

// -1, 0 or 1: how value stands to threshold.
std::optional<int> Compare(const std::string& value, const std::string& threshold)
{
    const std::optional<Scaled> a = ReadDecimal(value);
    const std::optional<Scaled> b = ReadDecimal(threshold);
    if (!a || !b)
        return std::nullopt;
    const int decimals = std::max(a->decimals, b->decimals);
    const std::int64_t left = AtDecimals(*a, decimals);
    const std::int64_t right = AtDecimals(*b, decimals);
    return left < right ? -1 : left > right ? 1 : 0;
}

std::optional<bool> PastThreshold(const std::string& value, const Threshold& threshold)
{
    const std::optional<int> order = Compare(value, threshold.value);
    if (!order)
        return std::nullopt;
    // Strict both ways: a rate equal to the threshold is past neither an above nor a below one.
    return threshold.above ? *order > 0 : *order < 0;
}

const FixingRate* RateOf(const std::vector<FixingRate>& rates, const std::string& currency)
{
    for (const FixingRate& rate : rates) {
        if (rate.currency == currency)
            return &rate;
    }
    return nullptr;
}

// "EUR:1:5.0960;HUF:100:1.2711", as the memory keeps rates.
std::string RatesField(const std::vector<FixingRate>& rates)
{
    // Nothing is escaped, so a currency or value must hold neither ":" nor ";" for ReadRatesField
    // to get it back.
    std::string field;
    for (const FixingRate& rate : rates)
        field += (field.empty() ? "" : ";") + rate.currency + ":" + std::to_string(rate.multiplier) + ":" + rate.value;
    return field;
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The "<=" also gives the part after a final separator, and one empty part for empty text; the
    // callers here skip such parts.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::vector<FixingRate> ReadRatesField(const std::string& field)
{
    std::vector<FixingRate> rates;
    for (const std::string& part : Split(field, ';')) {
        const std::vector<std::string> pieces = Split(part, ':');
        if (pieces.size() != 3 || pieces[0].empty() || !ReadDecimal(pieces[2]))
            continue;
        const std::optional<Scaled> multiplier = ReadDecimal(pieces[1]);
        // Only a whole multiplier from 1 to 1000000 passes, so the cast to int below loses
        // nothing.
        if (!multiplier || multiplier->decimals != 0 || multiplier->units <= 0 || multiplier->units > 1'000'000)
            continue;
        rates.push_back({pieces[0], static_cast<int>(multiplier->units), pieces[2]});
    }
    return rates;
}

std::optional<DayNumber> ReadDay(const std::string& text)
{
    const std::optional<double> day = text.empty() ? std::nullopt : ParseIsoDate(text);
    return day ? std::optional<DayNumber>(WholeDay(*day)) : std::nullopt;
}

}  // namespace

std::vector<Threshold> ParseThresholds(const std::string& text)
{
    std::vector<Threshold> thresholds;
    for (const std::string& part : Split(text, ';')) {
        const std::size_t sign = part.find_first_of("<>");
        if (sign == std::string::npos)
            continue;
        Threshold threshold;
        threshold.currency = UpperCaseAscii(Trimmed(part.substr(0, sign)));
        threshold.above = part[sign] == '>';
        threshold.value = Trimmed(part.substr(sign + 1));
        // A decimal comma is taken as a point, so EUR>5,10 is kept as EUR>5.10.
        if (const std::size_t comma = threshold.value.find(','); comma != std::string::npos)
            threshold.value[comma] = '.';
        const std::optional<Scaled> value = ReadDecimal(threshold.value);
        // ReadDecimal accepts a leading plus, so it is refused here. The test of value comes first
        // because it covers empty text, which has no first character to look at.
        if (threshold.currency.empty() || !value || value->units <= 0 || threshold.value[0] == '+')
            continue;
        thresholds.push_back(threshold);
    }
    return thresholds;
}

std::string ThresholdsText(const std::vector<Threshold>& thresholds)
{
    std::string text;
    for (const Threshold& threshold : thresholds) {
        if (!text.empty())
            text += ';';
        text += ThresholdKey(threshold);
    }
    return text;
}

std::string ThresholdKey(const Threshold& threshold)
{
    // The value's text is part of the key, so 5.1 and 5.10 are separate thresholds to the memory
    // although they compare equal.
    return threshold.currency + (threshold.above ? ">" : "<") + threshold.value;
}

NoticeMemory ReadNoticeMemory(const ProfileFile& profile, const std::string& file)
{
    NoticeMemory memory;
    if (file.empty())
        return memory;
    memory.fixing = ReadDay(profile.ReadString(file, Section, "fixing", ""));
    memory.rates = ReadRatesField(profile.ReadString(file, Section, "rates", ""));
    memory.missingTold = ReadDay(profile.ReadString(file, Section, "missing", ""));
    // "EUR>5.10=1;USD<4.30=0"
    for (const std::string& part : Split(profile.ReadString(file, Section, "sides", ""), ';')) {
        const std::size_t equals = part.rfind('=');
        if (equals != std::string::npos && equals > 0 && (part.substr(equals) == "=1" || part.substr(equals) == "=0"))
            memory.onAlertSide[part.substr(0, equals)] = part.substr(equals) == "=1";
    }
    return memory;
}

bool WriteNoticeMemory(ProfileFile& profile, const std::string& file, const NoticeMemory& memory)
{
    if (file.empty())
        return false;
    std::string sides;
    for (const auto& [key, past] : memory.onAlertSide)
        sides += (sides.empty() ? "" : ";") + key + (past ? "=1" : "=0");
    // Writing stops at the first failure and the keys before it stay written, so false does not
    // mean that the file is unchanged.
    return profile.WriteString(file, Section, "fixing", memory.fixing ? IsoDayText(*memory.fixing) : "") &&
           profile.WriteString(file, Section, "rates", RatesField(memory.rates)) &&
           profile.WriteString(file, Section, "missing", memory.missingTold ? IsoDayText(*memory.missingTold) : "") &&
           profile.WriteString(file, Section, "sides", sides);
}

std::optional<RateChange> ChangeBetween(const std::string& from, const std::string& to)
{
    const std::optional<Scaled> a = ReadDecimal(from);
    const std::optional<Scaled> b = ReadDecimal(to);
    if (!a || !b || a->units == 0)
        return std::nullopt;
    const int decimals = std::max(a->decimals, b->decimals);
    const std::int64_t before = AtDecimals(*a, decimals);
    const std::int64_t difference = AtDecimals(*b, decimals) - before;
    RateChange change;
    change.change = SignedUnits(difference, decimals);
    change.direction = difference > 0 ? 1 : difference < 0 ? -1 : 0;
    // Hundredths of a per cent, rounded half away from zero in whole numbers.
    const std::int64_t scaled = difference * 20000 / before;
    // The value scaled counts half hundredths, cut toward zero; one more away from zero and the
    // halving do the rounding. From 5.0948 to 5.0960: 12 * 20000 / 50948 = 4, (4 + 1) / 2 = 2, so
    // +0.02.
    const std::int64_t hundredths = (scaled + (scaled >= 0 ? 1 : -1)) / 2;
    change.percent = SignedUnits(hundredths, 2);
    // A fall too small for two decimals would otherwise read +0.00 beside a negative change.
    if (hundredths == 0 && difference < 0)
        change.percent = "-0.00";
    return change;
}

// Only a fixing newer than the remembered one counts, so a repeated call with the same fixing
// stays silent. The first one fills the memory without a notice. With options.notify off, a
// crossed threshold still gives one. The memory moves on for a newer fixing whether or not a
// notice comes back.
std::optional<Notice> NoticeForFixing(const StoredFixing& stored, const NoticeOptions& options, NoticeMemory& memory)
{
    if (memory.fixing && stored.day <= *memory.fixing)
        return std::nullopt;
    const bool first = !memory.fixing;
    std::vector<Threshold> crossed;
    for (const Threshold& threshold : options.thresholds) {
        const FixingRate* rate = RateOf(stored.rates, threshold.currency);
        const std::optional<bool> past = rate ? PastThreshold(rate->value, threshold) : std::nullopt;
        // A fixing that lacks the currency, or whose value does not read, leaves the remembered
        // side as it was.
        if (!past)
            continue;
        const std::string key = ThresholdKey(threshold);
        std::optional<bool> before;
        // A threshold with no kept side is judged by the previous fixing's rate, so one added
        // since then can still report a crossing.
        if (const auto kept = memory.onAlertSide.find(key); kept != memory.onAlertSide.end())
            before = kept->second;
        else if (const FixingRate* previous = RateOf(memory.rates, threshold.currency))
            before = PastThreshold(previous->value, threshold);
        // An unknown side is not equal to false, so it reports nothing. With EUR>5.10, the rates
        // 5.0960, 5.1012 and 5.1030 report once, at 5.1012; a return to 5.10 or less makes the
        // next rise count again.
        if (*past && before == false && !first)
            crossed.push_back(threshold);
        memory.onAlertSide[key] = *past;
    }
    // Taken out before memory.rates is overwritten, as the notice compares with the old rates; the
    // loop above still needed them in place.
    const std::vector<FixingRate> previous = std::move(memory.rates);
    memory.fixing = stored.day;
    memory.rates = stored.rates;
    if (first || (!options.notify && crossed.empty()))
        return std::nullopt;
    return FixingNotice(stored, previous, crossed);
}

std::optional<Notice> NoticeForMissingFixing(double bankNow, std::optional<DayNumber> storedDay, NoticeMemory& memory)
{
    const DayNumber today = WholeDay(bankNow);
    if (!IsBankingDay(today) || MillisecondOfDay(bankNow) < MillisecondOfDay(EncodeTime(MissingFixingHour, 0, 0)))
        return std::nullopt;
    if ((storedDay && *storedDay >= today) || memory.missingTold == today)
        return std::nullopt;
    // Remembered so that later calls on the same day stay silent.
    memory.missingTold = today;
    return MissingFixingNotice(today);
}

double NextPublication(double bankNow)
{
    const DayNumber today = WholeDay(bankNow);
    const double publication = EncodeTime(PublicationHour, 0, 0);
    // At the publication time itself today no longer counts, and the answer is the next banking
    // day.
    if (IsBankingDay(today) && MillisecondOfDay(bankNow) < MillisecondOfDay(publication))
        return DayStart(today) + publication;
    return DayStart(NextBankingDay(today)) + publication;
}

bool RatesStale(double bankNow, std::optional<DayNumber> storedDay, const std::optional<RefreshAttempt>& last)
{
    // With nothing stored the answer is false: there are no rates to be out of date.
    return storedDay && *storedDay < NewestFixingOut(bankNow, last);
}

}  // namespace pelivar
