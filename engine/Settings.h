#pragma once
// The keys of the settings file's [options] section, each declared once: the key, whether the
// program writes it back, and its defaults — the state's before any file is read (State), the
// one loading leaves where it fails part-way (Kept), and the key's where the file lacks it
// (Absent).

#include "engine/DateTime.h"

namespace pelivar {

constexpr const char* SettingsSection = "options";

// The chosen currencies, as the user wrote them.
struct CurrencySetting {
    static constexpr const char* Key = "currency";
    static constexpr bool Written = true;
    static constexpr const char* State = "EUR,USD,HUF";
    static constexpr const char* Kept = "EUR";
    static constexpr const char* Absent = "EUR,USD";
};

// The refresh time of day, in the user's long time format; a value that does not read counts
// as absent. The state's before any file is read is the moment the engine was made.
struct RefreshTimeSetting {
    static constexpr const char* Key = "refreshtime";
    static constexpr bool Written = true;
    static double Kept() { return EncodeTime(14, 0, 0); }
    static double Absent() { return EncodeTime(13, 30, 2); }
};

// The folder the rates document is stored in, as FileName. Kept and Absent: the program
// folder; the state's before any file is read: no file at all.
struct RatesFolderSetting {
    static constexpr const char* Key = "path";
    static constexpr bool Written = false;
    static constexpr const char* State = "";
    static constexpr const char* FileName = "exrate.xml";
};

// Automatic (any case) fetches at the refresh time without a click.
struct RefreshTypeSetting {
    static constexpr const char* Key = "refreshtype";
    static constexpr bool Written = false;
    static constexpr bool State = false;
    static constexpr bool Kept = false;
    static constexpr const char* Absent = "click";
    static constexpr const char* Automatic = "auto";
};

// The daily document's address, for when the bank moves it again or a company serves a mirror;
// the ten-day and yearly addresses are derived from it. Kept only when AcceptableRatesUrl
// allows it; absent, empty or refused: the address the program was built with (RatesUrl).
struct UrlSetting {
    static constexpr const char* Key = "url";
    static constexpr bool Written = false;
    static constexpr const char* Absent = "";
};

// The language of the program's texts ("ro", "en"); absent or any other value: the user's
// (UserLanguage). Read once at the start, before anything is shown.
struct LanguageSetting {
    static constexpr const char* Key = "language";
    static constexpr bool Written = false;
    static constexpr const char* Absent = "";
};

}  // namespace pelivar
