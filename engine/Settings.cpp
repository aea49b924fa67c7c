#include "engine/Settings.h"

#include "engine/AsciiText.h"
#include "engine/DateTime.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/RatesUrl.h"
#include "engine/ScopeExit.h"
#include "engine/Translation.h"

namespace pelivar {

bool RatesEngine::LoadStartupSettings()
{
    if (GetAppDataFolder().empty())
        return false;  // nothing to read, and nowhere to save to later
    // When the folder cannot be made there is no file in it either: the settings' defaults hold.
    PrepareProgramFolder();
    LoadSettings(SettingsPath());
    return true;
}

Language RatesEngine::ChosenLanguage(Language userLanguage) const
{
    // Only read: no folder is made for it, since --help and a usage error come before that.
    const std::string iniPath = SettingsPath();
    const std::string chosen =
        iniPath.empty()
            ? LanguageSetting::Absent
            : m_platform.profile->ReadString(iniPath, SettingsSection, LanguageSetting::Key, LanguageSetting::Absent);
    return KnownLanguage(chosen).value_or(userLanguage);
}

void RatesEngine::LoadSettings(const std::string& iniPath)
{
    Currencies = CurrencySetting::Kept;
    RefreshTime = RefreshTimeSetting::Kept();
    RatesFile.clear();
    AutoRefresh = RefreshTypeSetting::Kept;
    VatRate = VatSetting::Kept;
    Notify = NotifySetting::Kept;
    Thresholds = ThresholdsSetting::Kept;
    TopBarCurrency = TopBarSetting::Kept;
    Url = RatesUrl;
    UrlProblem.clear();

    const char separator = m_platform.folders->PathSeparator();
    const std::string programFolder = ProgramFolder();
    RatesFile = programFolder;

    // The document's name is appended however reading ends, as long as there is a folder to put it in.
    const ScopeExit appendName([this, separator] {
        if (!RatesFile.empty())
            RatesFile += std::string(1, separator) + RatesFolderSetting::FileName;
    });

    const ProfileFile& profile = *m_platform.profile;
    Currencies = profile.ReadString(iniPath, SettingsSection, CurrencySetting::Key, CurrencySetting::Absent);
    RefreshTime = m_platform.timeText->Parse(profile.ReadString(iniPath, SettingsSection, RefreshTimeSetting::Key, ""))
                      .value_or(RefreshTimeSetting::Absent());
    RatesFile = profile.ReadString(iniPath, SettingsSection, RatesFolderSetting::Key, programFolder);
    if (EqualsIgnoringAsciiCase(
            profile.ReadString(iniPath, SettingsSection, RefreshTypeSetting::Key, RefreshTypeSetting::Absent),
            RefreshTypeSetting::Automatic))
        AutoRefresh = true;
    VatRate = profile.ReadString(iniPath, SettingsSection, VatSetting::Key, VatSetting::Absent);
    Notify = EqualsIgnoringAsciiCase(
        profile.ReadString(iniPath, SettingsSection, NotifySetting::Key, NotifySetting::Absent), NotifySetting::On);
    Thresholds = profile.ReadString(iniPath, SettingsSection, ThresholdsSetting::Key, ThresholdsSetting::Absent);
    TopBarCurrency = profile.ReadString(iniPath, SettingsSection, TopBarSetting::Key, TopBarSetting::Absent);
    const std::string url = profile.ReadString(iniPath, SettingsSection, UrlSetting::Key, UrlSetting::Absent);
    if (AcceptableRatesUrl(url))
        Url = url;
    else if (!url.empty())
        UrlProblem = FormatText(Tr("the url setting is not used, as its address is neither https nor on this "
                                   "computer: {0}; the rates come from {1}"),
                                {url, HostOfUrl(RatesUrl)});
}

void RatesEngine::SaveSettings(const std::string& iniPath)
{
    // The settings it writes, the currencies first: when that fails, neither value is written.
    static_assert(CurrencySetting::Written && RefreshTimeSetting::Written && !RatesFolderSetting::Written &&
                  !RefreshTypeSetting::Written && !LanguageSetting::Written && !UrlSetting::Written &&
                  NotifySetting::Written && ThresholdsSetting::Written && TopBarSetting::Written);
    if (!m_platform.profile->WriteString(iniPath, SettingsSection, CurrencySetting::Key, Currencies))
        throw WriteError(iniPath);
    if (!m_platform.profile->WriteString(iniPath, SettingsSection, RefreshTimeSetting::Key,
                                         m_platform.timeText->Format(TimeOfDay(RefreshTime))))
        throw WriteError(iniPath);
    // The notices' keys only once they differ from a file's absent ones, so that a file the
    // program has always written keeps its lines.
    const auto writeNoticeKey = [&](const char* key, const std::string& value, const char* absent) {
        const bool present = m_platform.profile->ReadString(iniPath, SettingsSection, key, "\x01") != "\x01";
        if ((present || value != absent) && !m_platform.profile->WriteString(iniPath, SettingsSection, key, value))
            throw WriteError(iniPath);
    };
    writeNoticeKey(NotifySetting::Key, Notify ? NotifySetting::On : NotifySetting::Absent, NotifySetting::Absent);
    writeNoticeKey(ThresholdsSetting::Key, Thresholds, ThresholdsSetting::Absent);
    writeNoticeKey(TopBarSetting::Key, TopBarCurrency, TopBarSetting::Absent);
}

void RatesEngine::SaveVatRate(const std::string& iniPath)
{
    static_assert(VatSetting::Written);
    if (!m_platform.profile->WriteString(iniPath, SettingsSection, VatSetting::Key, VatRate))
        throw WriteError(iniPath);
}

}  // namespace pelivar
