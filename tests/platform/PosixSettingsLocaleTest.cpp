// POSIX only: a settings file written under one locale reads back the same under every other,
// as when a user switches between Romanian and English. The refresh time is written in the
// writer's own time form ("13:00:00" under ro_RO and C, "01:00:00 PM" under en_US); the other
// values the file holds (the currencies, the folder, the refresh type, the language) are text.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/Engine.h"
#include "engine/Platform.h"
#include "engine/ScopeExit.h"
#include "engine/Settings.h"
#include "engine/Translation.h"
#include "tests/support/TestSupport.h"

namespace pelivar {
namespace {

// The locale the program runs under and the language it then speaks, as its start sets both.
bool UseLocale(const char* name)
{
    if (std::setlocale(LC_ALL, name) == nullptr)
        return false;
    UseLanguage(KnownLanguage(name).value_or(Language::English));
    return true;
}

struct Written {
    const char* currencies;
    int hour, minute, second;
};

TEST(PosixSettingsLocaleTest, WrittenUnderOneLocaleReadsBackUnderEvery)
{
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const std::optional<std::string> config = savedConfig ? std::optional<std::string>(savedConfig) : std::nullopt;
    const ScopeExit restore([&] {
        std::setlocale(LC_ALL, saved.c_str());
        UseLanguage(Language::English);
        if (config)
            setenv("XDG_CONFIG_HOME", config->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    });
    const char* const locales[] = {"ro_RO.UTF-8", "en_US.UTF-8", "C"};
    // Around noon and midnight, where the 12-hour form turns; the currencies as users write them.
    const Written values[] = {
        {"EUR,USD", 13, 0, 0},  {"EUR", 0, 0, 0},    {"GBP, eur", 12, 0, 0}, {"EUR,USD,HUF", 12, 30, 5},
        {"USD,EUR", 0, 59, 59}, {"CHF", 23, 59, 59}, {"EUR,USD", 9, 5, 7},   {"eur,usd,gbp,chf", 11, 59, 59},
    };
    for (const char* writer : locales) {
        for (const char* reader : locales) {
            for (const Written& value : values) {
                SCOPED_TRACE(std::string(writer) + " then " + reader + ": " + value.currencies);
                test::TempFolder home;
                setenv("XDG_CONFIG_HOME", home.Path().c_str(), 1);
                Platform platform = MakePlatform();
                const double refreshTime = EncodeTime(value.hour, value.minute, value.second);
                std::string path;
                {
                    if (!UseLocale(writer))
                        GTEST_SKIP() << writer << " is not installed (scripts/setup.sh --tests generates it)";
                    RatesEngine engine(platform);
                    ASSERT_TRUE(engine.PrepareProgramFolder());
                    path = engine.SettingsPath();
                    engine.Currencies = value.currencies;
                    engine.RefreshTime = refreshTime;
                    engine.SaveSettings(path);
                    // The keys the program only reads, as a user writes them.
                    platform.profile->WriteString(path, SettingsSection, RatesFolderSetting::Key,
                                                  "/home/ana/Documente/Cursuri BNR");
                    platform.profile->WriteString(path, SettingsSection, RefreshTypeSetting::Key, "auto");
                    platform.profile->WriteString(path, SettingsSection, LanguageSetting::Key, "ro");
                }
                const std::string written = test::ReadBytes(path);
                if (!UseLocale(reader))
                    GTEST_SKIP() << reader << " is not installed (scripts/setup.sh --tests generates it)";
                RatesEngine engine(platform);
                engine.LoadSettings(path);
                EXPECT_EQ(engine.Currencies, value.currencies) << written;
                EXPECT_EQ(SecondOfDay(engine.RefreshTime), SecondOfDay(refreshTime)) << written;
                EXPECT_EQ(engine.RatesFile, "/home/ana/Documente/Cursuri BNR/exrate.xml") << written;
                EXPECT_TRUE(engine.AutoRefresh) << written;
                EXPECT_EQ(engine.ChosenLanguage(Language::English), Language::Romanian) << written;
                // Read and written again under the reader, the values stay.
                engine.SaveSettings(path);
                RatesEngine again(platform);
                again.LoadSettings(path);
                EXPECT_EQ(again.Currencies, value.currencies);
                EXPECT_EQ(SecondOfDay(again.RefreshTime), SecondOfDay(refreshTime)) << test::ReadBytes(path);
            }
        }
    }
}

}  // namespace
}  // namespace pelivar
