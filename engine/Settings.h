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

// A notice for every new fixing, and the program's own checks for it ("on"; any other value: off).
struct NotifySetting {
    static constexpr const char* Key = "notify";
    static constexpr bool Written = true;
    static constexpr bool State = false;
    static constexpr bool Kept = false;
    static constexpr const char* Absent = "off";
    static constexpr const char* On = "on";
};

// The rates to be told of when a fixing crosses them: "EUR>5.10;USD<4.30" (Notices.h).
struct ThresholdsSetting {
    static constexpr const char* Key = "thresholds";
    static constexpr bool Written = true;
    static constexpr const char* State = "";
    static constexpr const char* Kept = "";
    static constexpr const char* Absent = "";
};

// The currency whose rate stands beside the icon where the panel shows a label; "" for none.
struct TopBarSetting {
    static constexpr const char* Key = "topbar";
    static constexpr bool Written = true;
    static constexpr const char* State = "";
    static constexpr const char* Kept = "";
    static constexpr const char* Absent = "";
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

// The VAT rate in percent the Invoice rate window works the VAT in lei with, as the user typed it
// ("21", "9", "5,5"); the window writes it when the user types another that reads.
struct VatSetting {
    static constexpr const char* Key = "vat";
    static constexpr bool Written = true;
    static constexpr const char* State = "21";
    static constexpr const char* Kept = "21";
    static constexpr const char* Absent = "21";
};

}  // namespace pelivar
