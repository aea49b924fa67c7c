#pragma once
// When the tray program tells the person something without a click: a new fixing, a threshold
// the rate crossed, a fixing that did not come, and whether the stored rates are behind the
// bank. Pure decisions on what is stored and what the program remembers of its notices; the
// front end shows what they return. The words are in NoticeText.h.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/DateTime.h"
#include "engine/RefreshSchedule.h"

namespace pelivar {

// Bucharest's hour by which a banking day's fixing that is not stored counts as not come.
constexpr int MissingFixingHour = 15;

// A chosen currency's rate in a fixing, as the bank wrote it.
struct FixingRate {
    std::string currency;
    int multiplier = 1;
    std::string value;  // "5.0960"
    bool operator==(const FixingRate&) const = default;
};

// The stored fixing: its day and the chosen currencies' rates, in the caption's order.
struct StoredFixing {
    DayNumber day = 0;
    std::vector<FixingRate> rates;
};

// A rate the person wants to hear about: above or below a value.
struct Threshold {
    std::string currency;
    bool above = true;
    std::string value;  // with a decimal point: "5.10"
    bool operator==(const Threshold&) const = default;
};

// The thresholds setting's text, "EUR>5.10;USD<4.30" (a comma or a point as the decimal mark,
// blanks around the parts allowed); parts that do not read are left out.
std::vector<Threshold> ParseThresholds(const std::string& text);
// The setting's text for thresholds, as ParseThresholds reads it.
std::string ThresholdsText(const std::vector<Threshold>& thresholds);

// What the program remembers of its notices, kept in the program folder so that a later start
// tells nothing twice.
struct NoticeMemory {
    std::optional<DayNumber> fixing;          // the newest fixing seen: told of, or there at the start
    std::vector<FixingRate> rates;            // its rates, for the next fixing's change
    std::optional<DayNumber> missingTold;     // the banking day whose missing fixing was told
    std::map<std::string, bool> onAlertSide;  // per threshold (ThresholdKey): the last fixing was past it
    bool operator==(const NoticeMemory&) const = default;
};

// The memory as kept in file (section "notices"; file "" when unknown: an empty memory).
NoticeMemory ReadNoticeMemory(const ProfileFile& profile, const std::string& file);
// Keeps the memory; false when the file could not be written.
bool WriteNoticeMemory(ProfileFile& profile, const std::string& file, const NoticeMemory& memory);

// "EUR>5.10": a threshold's key in NoticeMemory::onAlertSide.
std::string ThresholdKey(const Threshold& threshold);

struct NoticeOptions {
    bool notify = false;  // a notice for every new fixing
    std::vector<Threshold> thresholds;
};

// A notice: its title and lines. Quiet ones say that something did not happen.
struct Notice {
    std::string title;
    std::string body;  // lines separated by "\n"
    bool quiet = false;
};

// The difference between two of the bank's values in its own decimals: "+0.0012", "-0.0100",
// "+0.0000"; and the same as per cent of `from`, two decimals: "+0.02". nullopt when either value
// does not read or `from` is zero.
struct RateChange {
    std::string change;
    std::string percent;
    int direction = 0;  // 1 up, -1 down, 0 unchanged
};
std::optional<RateChange> ChangeBetween(const std::string& from, const std::string& to);

// The one notice a stored fixing newer than the memory's brings, or none: none for the same or
// an older fixing, none the first time (there is nothing to compare with, and the person has
// just seen it), none when neither a notice per fixing nor a crossed threshold asks for one. A
// threshold fires on the fixing that crosses it and again only after a fixing back on the other
// side. The memory takes in the fixing whatever the answer.
std::optional<Notice> NoticeForFixing(const StoredFixing& stored, const NoticeOptions& options, NoticeMemory& memory);

// The quiet notice that a banking day's fixing is not stored by MissingFixingHour Bucharest
// time (bankNow), once a day; never on weekends and holidays. storedDay: the stored fixing's.
std::optional<Notice> NoticeForMissingFixing(double bankNow, std::optional<DayNumber> storedDay, NoticeMemory& memory);

// The stored fixing is older than the newest the bank has out by the calendar, less a fixing the
// last attempt found the bank late with (NewestFixingOut): fetches failed, or none was made.
bool RatesStale(double bankNow, std::optional<DayNumber> storedDay, const std::optional<RefreshAttempt>& last);
// The next moment after bankNow (Bucharest time) at which the bank can have published a newer
// fixing: 13:00 of today or of the next banking day. Until then, with no fetch, staleness stays.
double NextPublication(double bankNow);

}  // namespace pelivar
