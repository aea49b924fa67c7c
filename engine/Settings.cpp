#include "engine/AsciiText.h"
#include "engine/DateTime.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/ScopeExit.h"

namespace pelivar {

namespace {

const char* const Section = "options";

}  // namespace

bool RatesEngine::LoadStartupSettings()
{
    if (GetAppDataFolder().empty())
        return false;  // nothing to read, and nowhere to save to later
    // When the folder cannot be made there is no file in it either: the settings' defaults hold.
    PrepareProgramFolder();
    LoadSettings(SettingsPath());
    return true;
}

void RatesEngine::LoadSettings(const std::string& iniPath)
{
    Currencies = "EUR";
    RefreshTime = EncodeTime(14, 0, 0);
    RatesFile.clear();
    AutoRefresh = false;

    const char separator = m_platform.folders->PathSeparator();
    const std::string programFolder = ProgramFolder();
    RatesFile = programFolder;

    // The document's name is appended however reading ends, as long as there is a folder to put it in.
    const ScopeExit appendName([this, separator] {
        if (!RatesFile.empty())
            RatesFile += std::string(1, separator) + "exrate.xml";
    });

    const ProfileFile& profile = *m_platform.profile;
    Currencies = profile.ReadString(iniPath, Section, "currency", "EUR,USD");
    RefreshTime = m_platform.timeText->Parse(profile.ReadString(iniPath, Section, "refreshtime", ""))
                      .value_or(EncodeTime(13, 30, 2));
    RatesFile = profile.ReadString(iniPath, Section, "path", programFolder);
    if (EqualsIgnoringAsciiCase(profile.ReadString(iniPath, Section, "refreshtype", "click"), "auto"))
        AutoRefresh = true;
}

void RatesEngine::SaveSettings(const std::string& iniPath)
{
    // "currency" goes first: when it fails, neither value is written.
    if (!m_platform.profile->WriteString(iniPath, Section, "currency", Currencies))
        throw WriteError(iniPath);
    if (!m_platform.profile->WriteString(iniPath, Section, "refreshtime",
                                         m_platform.timeText->Format(TimeOfDay(RefreshTime))))
        throw WriteError(iniPath);
}

}  // namespace pelivar
