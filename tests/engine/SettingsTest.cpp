/*
 * Runs the engine's settings against real files in temporary folders: each test writes an ini
 * file, loads it into a RatesEngine and checks the engine's fields, or saves and reads the bytes
 * back. Three sets of values have to be told apart: those a new engine starts with, those kept
 * when a load stops early, and those read for a key the file lacks. Saving is split, since
 * SaveSettings leaves the VAT rate to SaveVatRate. The fixture shares one engine, one platform and
 * its fakes within a test, so a fake has to be set before the engine that reads it is built. Saved
 * values are mostly checked through a second engine, which can know them only from the file.
 */
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/DateTime.h"
#include "tests/engine/EngineFixture.h"
#include "engine/Errors.h"
#include "engine/RatesUrl.h"
#include "engine/Settings.h"

namespace pelivar {
namespace {

using test::ReadBytes;
using test::WriteBytes;

// Gives each test a program folder that exists but holds no settings file yet; tests that need one
// write it themselves at Ini().
class Settings : public test::EngineFixture {
protected:
    // The engine must already exist when this runs. A fatal failure here keeps the test body from
    // running, so tests may rely on the folder.
    void SetUp() override { ASSERT_TRUE(engine->PrepareProgramFolder()); }

    std::string Ini() const { return engine->SettingsPath(); }
    // The separator is added even when the folder already ends in one. The engine is expected to
    // join in the same way, so a path key of "/srv/rates/" matches with both separators in place.
    std::string RatesFileIn(const std::string& folder) const { return folder + Separator() + "exrate.xml"; }
};

// Gives the scale MillisecondOfDay uses, so times compare as whole numbers and not as fractions of
// a day: 13:30:02 is (810 * 60 + 2) * 1000 = 48602000.
long Ms(int h, int m, int s)
{
    return ((h * 60L + m) * 60 + s) * 1000;
}

TEST_F(Settings, NewEngineHasTheStartValues)
{
    // The clock is set before the engine is built, because the start value of RefreshTime is the
    // moment of construction. It is a plain copy, so exact equality holds below.
    clock->now = test::Today() + EncodeTime(9, 15, 0);
    RatesEngine fresh(platform);
    // HUF is in the start value but not in the default for an absent key, "EUR,USD". Other tests
    // use this difference to see whether a load took place.
    EXPECT_EQ(fresh.Currencies, "EUR,USD,HUF");
    EXPECT_EQ(fresh.RefreshTime, clock->now);
    EXPECT_EQ(fresh.RatesFile, "");
    EXPECT_FALSE(fresh.AutoRefresh);
}

TEST_F(Settings, ProgramFolderLivesInTheApplicationDataFolder)
{
    EXPECT_EQ(engine->GetAppDataFolder(), fakes.folders.appData);
    const std::string programFolder = fakes.folders.appData + Separator() + "Pelivar";
    EXPECT_EQ(engine->SettingsPath(), programFolder + Separator() + "exval.ini");
    // The folder is there because SetUp prepared it; asking for the paths is not what creates it.
    EXPECT_TRUE(test::Exists(home / "Pelivar"));
}

TEST_F(Settings, StartupMakesTheProgramFolderAndReadsTheSettingsInIt)
{
    struct Case {
        const char* name;
        // Runs on the case's own empty application data folder before the engine is built.
        std::function<void(const test::TempFolder& home)> arrange;
        bool loaded;
        std::string currencies;
        // "-" stands for no listing at all, for the case where a plain file has taken the folder's
        // name.
        std::string listing;  // of the program folder afterwards
    };
    const Case cases[] = {
        {"first run", [](const test::TempFolder&) {}, true, "EUR,USD", ""},
        {"settings written earlier",
         [](const test::TempFolder& home) {
             std::filesystem::create_directory(home / "Pelivar");
             WriteBytes(home / "Pelivar/exval.ini", "[options]\ncurrency=CHF\n");
         },
         true, "CHF", "exval.ini"},
        // The settings are the defaults then; saving them later reports the failure.
        {"a file where the folder belongs", [](const test::TempFolder& home) { WriteBytes(home / "Pelivar", "x"); },
         true, "EUR,USD", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder fresh;
        // Both steps come before the engine is constructed, so it starts up in this case's folder
        // and not in the fixture's.
        fakes.folders.appData = fresh.Path();
        c.arrange(fresh);
        RatesEngine started(platform);
        // Loading reports success even when the program folder cannot be made: a settings file
        // that cannot be found reads like an empty one. False is left for having no application
        // data folder at all, as the next test shows.
        EXPECT_EQ(started.LoadStartupSettings(), c.loaded);
        EXPECT_EQ(started.Currencies, c.currencies);
        EXPECT_EQ(started.RatesFile, RatesFileIn(fresh.Path() + Separator() + "Pelivar"));
        // The same in all three cases: whether it is a folder or the file in its way, nothing else
        // may appear beside it.
        EXPECT_EQ(fresh.Listing(), "Pelivar");
        if (c.listing != "-") {
            EXPECT_EQ(test::TempFolder::ListingOf(fresh / "Pelivar"), c.listing);
        }
    }
}

TEST_F(Settings, StartupWithoutAnApplicationDataFolderKeepsTheStartValues)
{
    fakes.folders.appData.clear();
    RatesEngine started(platform);
    EXPECT_FALSE(started.LoadStartupSettings());
    // Still the start value with HUF, which shows that loading gave up before it put any defaults
    // in place.
    EXPECT_EQ(started.Currencies, "EUR,USD,HUF");
    EXPECT_EQ(started.RatesFile, "");
    // This entry is the one SetUp made; the second engine added nothing.
    EXPECT_EQ(home.Listing(), "Pelivar");
}

// Without a folder nothing is stored, and a fetch says why: in the system's words when it gave
// any, never a look-alike folder instead.
TEST_F(Settings, AFetchWithoutAProgramFolderSaysWhy)
{
    fakes.folders.appData.clear();
    struct Case {
        std::string problem;
        std::string text;
    };
    const Case cases[] = {
        {"", "no folder for the rates"},
        {"the folder name cannot be used: C:\\users\\x is 300 characters long",
         "the folder name cannot be used: C:\\users\\x is 300 characters long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        // Set before the engine is built, like the folder itself.
        fakes.folders.problem = c.problem;
        RatesEngine started(platform);
        EXPECT_FALSE(started.LoadStartupSettings());
        EXPECT_EQ(started.ProgramFolderProblem(), c.problem);
        // The bank's answer is a good one, so the missing folder is the only thing left that can
        // make the fetch fail.
        fakes.http.answers[started.Url] = {200,
                                           test::RatesDocument(test::TodayText, "<Rate currency=\"EUR\">5.0</Rate>")};
        const FetchResult result = started.DownloadFile(started.Url, started.RatesFile);
        // The failure is the same with and without a reason from the system; only the text
        // differs, with the general wording standing in for an empty problem.
        EXPECT_EQ(result.failure, FetchFailure::WriteFailed);
        EXPECT_EQ(FetchFailureText(result), c.text);
        EXPECT_EQ(home.Listing(), "Pelivar");
    }
}

TEST_F(Settings, KeysReadAsTheProfileRulesSay)
{
    struct Case {
        const char* name;
        std::string file;  // "-": no file at all
        std::string currencies;
        long refreshMs;
        std::string ratesFolder;  // "": the program folder
        bool autoRefresh;
    };
    // Longer than the 2047 characters a value may have, so that the cut shows.
    const std::string big(3000, 'X');
    // Only "auto", in any case, switches automatic refresh on; "yes", "1" and "automatic" leave it
    // off. A time that is empty or unreadable becomes the default 13:30:02. The binary content is
    // given with its length of 10, because it begins with a NUL at which a plain C string would
    // end. Of two equal keys the first counts, and the same key under another section is not seen.
    const Case cases[] = {
        {"no file", "-", "EUR,USD", Ms(13, 30, 2), "", false},
        {"empty file", "", "EUR,USD", Ms(13, 30, 2), "", false},
        {"binary file", std::string("\0\xff\xfe[\x01=\x02\n\x80\x81", 10), "EUR,USD", Ms(13, 30, 2), "", false},
        {"all keys", "[options]\ncurrency=CHF,GBP\nrefreshtime=07:05:09\npath=/srv/rates\nrefreshtype=auto\n",
         "CHF,GBP", Ms(7, 5, 9), "/srv/rates", true},
        {"currency kept in its case", "[options]\ncurrency=eur,usd\n", "eur,usd", Ms(13, 30, 2), "", false},
        {"section and keys in other cases", "[OPTIONS]\nCurrency=HUF\nREFRESHTYPE=Auto\n", "HUF", Ms(13, 30, 2), "",
         true},
        {"refreshtype AUTO", "[options]\nrefreshtype=AUTO\n", "EUR,USD", Ms(13, 30, 2), "", true},
        {"refreshtype automatic", "[options]\nrefreshtype=automatic\n", "EUR,USD", Ms(13, 30, 2), "", false},
        {"refreshtype yes", "[options]\nrefreshtype=yes\n", "EUR,USD", Ms(13, 30, 2), "", false},
        {"refreshtype 1", "[options]\nrefreshtype=1\n", "EUR,USD", Ms(13, 30, 2), "", false},
        {"refreshtime empty", "[options]\nrefreshtime=\n", "EUR,USD", Ms(13, 30, 2), "", false},
        {"refreshtime abc", "[options]\nrefreshtime=abc\n", "EUR,USD", Ms(13, 30, 2), "", false},
        {"refreshtime H:MM", "[options]\nrefreshtime=8:45\n", "EUR,USD", Ms(8, 45, 0), "", false},
        {"refreshtime 12-hour", "[options]\nrefreshtime=1:30:02 PM\n", "EUR,USD", Ms(13, 30, 2), "", false},
        {"path with trailing separator", "[options]\npath=/srv/rates/\n", "EUR,USD", Ms(13, 30, 2), "/srv/rates/",
         false},
        {"other section only", "[other]\ncurrency=GBP\n", "EUR,USD", Ms(13, 30, 2), "", false},
        {"first match wins", "[options]\ncurrency=GBP\ncurrency=CHF\n", "GBP", Ms(13, 30, 2), "", false},
        {"value cut to 2047", "[options]\ncurrency=" + big + "\n", big.substr(0, 2047), Ms(13, 30, 2), "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's file is still there, so the case without one has to delete it.
        if (c.file == "-")
            std::remove(Ini().c_str());
        else
            WriteBytes(Ini(), c.file);
        const std::string before = ReadBytes(Ini());
        // One engine loads every case in turn, so a value left over from the case before would
        // show up as a mismatch.
        engine->LoadSettings(Ini());
        EXPECT_EQ(engine->Currencies, c.currencies);
        EXPECT_EQ(MillisecondOfDay(engine->RefreshTime), c.refreshMs);
        // Empty means the file had no path key, and the rates then belong in the program folder.
        const std::string ratesFolder = c.ratesFolder.empty() ? engine->ProgramFolder() : c.ratesFolder;
        EXPECT_EQ(engine->RatesFile, RatesFileIn(ratesFolder));
        EXPECT_EQ(engine->AutoRefresh, c.autoRefresh);
        EXPECT_EQ(ReadBytes(Ini()), before) << "reading must not change the file";
        // Comparing contents alone could miss a file that reading had created empty.
        EXPECT_EQ(test::Exists(Ini()), c.file != "-");
    }
}

TEST_F(Settings, LoadingAgainStartsFromTheDefaults)
{
    WriteBytes(Ini(), "[options]\nrefreshtype=auto\n");
    engine->LoadSettings(Ini());
    // Without this the last check would prove nothing, since AutoRefresh is off in a new engine
    // anyway.
    ASSERT_TRUE(engine->AutoRefresh);
    WriteBytes(Ini(), "[options]\n");
    engine->LoadSettings(Ini());
    EXPECT_FALSE(engine->AutoRefresh);
}

TEST_F(Settings, SavingWritesTwoKeysAndKeepsEverythingElse)
{
    // The currency key under [other] is a decoy: a save that searched for the key without regard
    // to its section would overwrite XXX.
    const std::string original =
        "; written by hand\n[other]\ncurrency=XXX\n\n[options]\npath=/srv/rates\ncurrency=EUR\n"
        "refreshtype=Auto\nrefreshtime=10:00:00\n";
    WriteBytes(Ini(), original);
    engine->LoadSettings(Ini());
    engine->Currencies = "CHF, GBP";
    // The date must not survive: only the time of day is stored, and 06:07:08 is what the reloaded
    // engine has to show.
    engine->RefreshTime = EncodeDate(2020, 1, 1) + EncodeTime(6, 7, 8);
    engine->SaveSettings(Ini());

    const std::string saved = ReadBytes(Ini());
    // The first piece ends just before the currency line, so it also proves that the comment, the
    // blank line and the order of what precedes it are untouched.
    for (const char* kept :
         {"; written by hand\n[other]\ncurrency=XXX\n\n[options]\npath=/srv/rates\n", "\nrefreshtype=Auto\n"})
        EXPECT_NE(saved.find(kept), std::string::npos) << kept << " in\n" << saved;
    EXPECT_NE(saved.find("currency=CHF, GBP\n"), std::string::npos) << saved;
    // The old time must be gone. Had the new one been added as a second line, the first match
    // would win on reading and bring 10:00:00 back.
    EXPECT_EQ(saved.find("refreshtime=10:00:00"), std::string::npos) << saved;

    RatesEngine reloaded(platform);
    reloaded.LoadSettings(Ini());
    EXPECT_EQ(reloaded.Currencies, "CHF, GBP");
    EXPECT_EQ(MillisecondOfDay(reloaded.RefreshTime), Ms(6, 7, 8));
    EXPECT_EQ(reloaded.RatesFile, RatesFileIn("/srv/rates"));
    EXPECT_TRUE(reloaded.AutoRefresh);
}

// A profile whose read of one key fails, as a file that cannot be read at all would on a system
// whose profile calls throw.
class FailingProfile : public ProfileFile {
public:
    // The real profile is only referred to, not owned, so it has to outlive this object.
    FailingProfile(const ProfileFile& real, std::string failingKey) : m_real(real), m_failingKey(std::move(failingKey))
    {
    }
    std::string ReadString(const std::string& file, const std::string& section, const std::string& key,
                           const std::string& def) const override
    {
        // The key alone decides, whatever the file or section. Other keys pass through to the real
        // profile, so loading gets as far as this key with true values from the file.
        if (key == m_failingKey)
            throw std::runtime_error("unreadable");
        return m_real.ReadString(file, section, key, def);
    }
    // Loading has no need to write, so writing simply reports failure and leaves the file alone.
    bool WriteString(const std::string&, const std::string&, const std::string&, const std::string&) override
    {
        return false;
    }

private:
    const ProfileFile& m_real;
    std::string m_failingKey;
};

// Where loading stops at a key, that key and those after it keep the values loading starts
// from; the keys before it hold what the file says.
TEST_F(Settings, LoadingThatFailsPartWayKeepsTheDeclaredValues)
{
    // Each key holds a value that differs from its default and from the value kept, so every field
    // shows whether the file was reached.
    WriteBytes(Ini(), "[options]\ncurrency=CHF\nrefreshtime=06:07:08\npath=/srv/rates\nrefreshtype=auto\nvat=19\n");
    // Worked out while the platform still has its real profile.
    const std::string programFile = RatesFileIn(engine->ProgramFolder());
    // The rows follow the order in which loading reads the keys: currency, time, folder, refresh
    // type, VAT. From row to row one more field comes from the file, so reading the keys in
    // another order would break this table.
    const struct {
        const char* failingKey;
        const char* currencies;
        long refreshTime;
        std::string ratesFile;
        bool automatic;
        // Has a default because the VAT rate is read after the other four: it keeps its starting
        // value in every row but the last.
        const char* vat = VatSetting::Kept;
    } cases[] = {
        {CurrencySetting::Key, CurrencySetting::Kept, MillisecondOfDay(RefreshTimeSetting::Kept()), programFile,
         RefreshTypeSetting::Kept},
        {RefreshTimeSetting::Key, "CHF", MillisecondOfDay(RefreshTimeSetting::Kept()), programFile,
         RefreshTypeSetting::Kept},
        {RatesFolderSetting::Key, "CHF", Ms(6, 7, 8), programFile, RefreshTypeSetting::Kept},
        {RefreshTypeSetting::Key, "CHF", Ms(6, 7, 8), RatesFileIn("/srv/rates"), RefreshTypeSetting::Kept},
        {VatSetting::Key, "CHF", Ms(6, 7, 8), RatesFileIn("/srv/rates"), true},
        {"none", "CHF", Ms(6, 7, 8), RatesFileIn("/srv/rates"), true, "19"},
    };
    // Moved into a local, so the wrappers can go on reading through it while platform.profile is
    // replaced for each case.
    const std::unique_ptr<ProfileFile> real = std::move(platform.profile);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failingKey);
        // This destroys the previous case's wrapper; the engine that was built with it has already
        // gone out of scope.
        platform.profile = std::make_unique<FailingProfile>(*real, c.failingKey);
        RatesEngine loaded(platform);
        // No key has this name, so the wrapper never throws and the load runs to its end.
        if (std::string(c.failingKey) == "none")
            loaded.LoadSettings(Ini());
        else
            EXPECT_THROW(loaded.LoadSettings(Ini()), std::runtime_error);
        EXPECT_EQ(loaded.Currencies, c.currencies);
        EXPECT_EQ(MillisecondOfDay(loaded.RefreshTime), c.refreshTime);
        EXPECT_EQ(loaded.RatesFile, c.ratesFile);
        EXPECT_EQ(loaded.AutoRefresh, c.automatic);
        EXPECT_EQ(loaded.VatRate, c.vat);
    }
    // The last wrapper refers to what the local real owns, and platform outlives that local. It is
    // dropped here so that no dangling reference is left behind.
    platform.profile.reset();
}

// What the file lacks reads as each key's declared default; only the keys declared written are
// written back.
TEST_F(Settings, AbsentKeysReadAsDeclaredAndOnlyTheWrittenOnesAreSaved)
{
    // The section is there but has no keys, so each value below comes from the declared default
    // for an absent key.
    WriteBytes(Ini(), "[options]\n");
    engine->LoadSettings(Ini());
    EXPECT_EQ(engine->Currencies, CurrencySetting::Absent);
    EXPECT_EQ(MillisecondOfDay(engine->RefreshTime), MillisecondOfDay(RefreshTimeSetting::Absent()));
    EXPECT_EQ(engine->RatesFile, RatesFileIn(engine->ProgramFolder()));
    EXPECT_FALSE(engine->AutoRefresh);
    EXPECT_EQ(engine->VatRate, VatSetting::Absent);
    engine->SaveSettings(Ini());
    EXPECT_EQ(ReadBytes(Ini()).find("\nvat="), std::string::npos) << "Options writes no VAT rate";
    // Saved by its own call, after the check that SaveSettings alone leaves the key out.
    engine->SaveVatRate(Ini());
    const std::string saved = ReadBytes(Ini());
    // Ties each declared Written flag to what is really in the file after both saves. A key whose
    // flag changes without the saving code, or the other way round, fails here.
    const struct {
        const char* key;
        bool written;
    } keys[] = {
        {CurrencySetting::Key, CurrencySetting::Written},
        {RefreshTimeSetting::Key, RefreshTimeSetting::Written},
        {RatesFolderSetting::Key, RatesFolderSetting::Written},
        {RefreshTypeSetting::Key, RefreshTypeSetting::Written},
        {LanguageSetting::Key, LanguageSetting::Written},
        {VatSetting::Key, VatSetting::Written},
        {UrlSetting::Key, UrlSetting::Written},
    };
    // The newline before the name pins it to the start of a line, so a key's name inside another
    // key or value does not count. The file begins with the section header, so even the first key
    // has a newline before it.
    for (const auto& key : keys)
        EXPECT_EQ(saved.find("\n" + std::string(key.key) + "=") != std::string::npos, key.written) << key.key << " in\n"
                                                                                                   << saved;
    EXPECT_NE(saved.find("\ncurrency=EUR,USD"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\nrefreshtime="), std::string::npos) << saved;
    EXPECT_NE(saved.find("\nvat=21"), std::string::npos) << saved;
}

// The notices' keys read as declared; saving leaves a file without them as it was until one is set,
// and writes them back once they are there, also when switched off again.
TEST_F(Settings, NoticeKeysReadAndAreWrittenOnceSet)
{
    // "ON" counts in any case, while "yes" does not switch notices on. That row comes after one
    // that set all three fields, so it also shows that a load clears them.
    const struct {
        const char* file;
        bool notify;
        const char* thresholds;
        const char* topBar;
    } cases[] = {
        {"[options]\n", false, "", ""},
        {"[options]\nnotify=ON\nthresholds=EUR>5.10\ntopbar=EUR\n", true, "EUR>5.10", "EUR"},
        {"[options]\nnotify=yes\n", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WriteBytes(Ini(), c.file);
        engine->LoadSettings(Ini());
        EXPECT_EQ(engine->Notify, c.notify);
        EXPECT_EQ(engine->Thresholds, c.thresholds);
        EXPECT_EQ(engine->TopBarCurrency, c.topBar);
    }

    WriteBytes(Ini(), "[options]\n");
    engine->LoadSettings(Ini());
    engine->SaveSettings(Ini());
    // Values that are still empty or off add no lines to a file that had none.
    for (const char* key : {NotifySetting::Key, ThresholdsSetting::Key, TopBarSetting::Key})
        EXPECT_EQ(ReadBytes(Ini()).find(std::string("\n") + key + "="), std::string::npos) << key;
    engine->Notify = true;
    engine->Thresholds = "EUR>5.10;USD<4.30";
    engine->TopBarCurrency = "EUR";
    engine->SaveSettings(Ini());
    RatesEngine reloaded(platform);
    reloaded.LoadSettings(Ini());
    EXPECT_TRUE(reloaded.Notify);
    EXPECT_EQ(reloaded.Thresholds, "EUR>5.10;USD<4.30");
    EXPECT_EQ(reloaded.TopBarCurrency, "EUR");
    // Now the keys are in the file, so switching off must be written out. Left unwritten, the old
    // "on" and "EUR" would return at the next load.
    reloaded.Notify = false;
    reloaded.TopBarCurrency.clear();
    reloaded.SaveSettings(Ini());
    const std::string saved = ReadBytes(Ini());
    // The line ends are the system's: "\r\n" on Windows.
    const std::size_t notify = saved.find("\nnotify=off");
    ASSERT_NE(notify, std::string::npos) << saved;
    // "\nnotify=off" has 11 characters, so this is the one right after the value: it must end the
    // line, with nothing trailing "off".
    EXPECT_TRUE(saved[notify + 11] == '\r' || saved[notify + 11] == '\n') << saved;
    const std::size_t topBar = saved.find("\ntopbar=");
    ASSERT_NE(topBar, std::string::npos) << saved;
    // "\ntopbar=" has 8 characters. A line end directly after them means the key is kept with an
    // empty value.
    EXPECT_TRUE(saved[topBar + 8] == '\r' || saved[topBar + 8] == '\n') << saved;
}

// The daily document's address: https anywhere, plain http only on this computer; a refused
// one keeps the built-in address and says why. It is only read.
TEST_F(Settings, TheUrlKeyTakesHttpsOrALoopbackAddress)
{
    struct Case {
        const char* name;
        std::string value;
        bool used;
    } cases[] = {
        {"the bank, moved", "https://curs.bnr.ro/nbrfxrates.xml", true},
        {"a company mirror", "HTTPS://rates.example.com:8443/bnr/nbrfxrates.xml", true},
        {"loopback by number", "http://127.0.0.1:8080/nbrfxrates.xml", true},
        {"loopback, another 127 address", "http://127.1.2.3/nbrfxrates.xml", true},
        {"loopback by name", "http://localhost/nbrfxrates.xml", true},
        {"loopback, IPv6", "http://[::1]:8080/nbrfxrates.xml", true},
        {"plain http on the network", "http://example.org/nbrfxrates.xml", false},
        {"plain http on the local network", "http://192.168.1.10/nbrfxrates.xml", false},
        {"a name that only starts like loopback", "http://127.0.0.1.example.org/nbrfxrates.xml", false},
        {"loopback as the user name of another host", "http://127.0.0.1@example.org/nbrfxrates.xml", false},
        {"another scheme", "ftp://curs.bnr.ro/nbrfxrates.xml", false},
        {"a file", "file:///etc/passwd", false},
        {"no path", "https://curs.bnr.ro", false},
        {"no host", "https:///nbrfxrates.xml", false},
        {"a blank inside", "https://curs.bnr.ro/nbr fxrates.xml", false},
        {"no scheme", "curs.bnr.ro/nbrfxrates.xml", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(Ini(), "[options]\nurl=" + c.value + "\n");
        engine->LoadSettings(Ini());
        // An accepted address is kept exactly as written, "HTTPS" in capitals included.
        EXPECT_EQ(engine->Url, c.used ? c.value : std::string(RatesUrl));
        // The problem text is empty exactly when the address is used, so it can serve as the test
        // for a refusal.
        EXPECT_EQ(engine->UrlProblem.empty(), c.used) << engine->UrlProblem;
        if (!c.used) {
            EXPECT_NE(engine->UrlProblem.find(c.value), std::string::npos) << engine->UrlProblem;
        }
    }
    // Absent or empty: the built-in address, with nothing to say.
    for (const char* ini : {"[options]\n", "[options]\nurl=\n"}) {
        // The last case above was refused, so this also checks that a load clears the earlier
        // problem.
        WriteBytes(Ini(), ini);
        engine->LoadSettings(Ini());
        EXPECT_EQ(engine->Url, RatesUrl);
        EXPECT_EQ(engine->UrlProblem, "");
    }
    // The address of the ten-day document is derived from the daily one by putting "10days" before
    // the extension, so it follows wherever the url key points.
    EXPECT_EQ(TenDaysUrl("https://curs.bnr.ro/nbrfxrates.xml"), "https://curs.bnr.ro/nbrfxrates10days.xml");
}

// The language key names a language the program has, or the user's holds; it is only read.
TEST_F(Settings, TheLanguageKeyOverridesTheUsersLanguageBothWays)
{
    struct Case {
        const char* file;
        Language user;
        Language expected;
    };
    // The unknown "de" is tried with both user languages, so a fallback that always chose one of
    // them would fail a row. A locale name such as "ro_RO.UTF-8" is read by its language part, and
    // blanks around the key and the value are ignored.
    const Case cases[] = {
        {"[options]\nlanguage=ro\n", Language::English, Language::Romanian},
        {"[options]\nlanguage=en\n", Language::Romanian, Language::English},
        {"[options]\nLanguage = RO\n", Language::English, Language::Romanian},
        {"[options]\nlanguage=ro_RO.UTF-8\n", Language::English, Language::Romanian},
        {"[options]\nlanguage=de\n", Language::Romanian, Language::Romanian},
        {"[options]\nlanguage=de\n", Language::English, Language::English},
        {"[options]\nlanguage=\n", Language::Romanian, Language::Romanian},
        {"[options]\n", Language::Romanian, Language::Romanian},
        {"[other]\nlanguage=en\n", Language::Romanian, Language::Romanian},
    };
    for (const Case& c : cases) {
        WriteBytes(Ini(), c.file);
        // No LoadSettings comes first: ChosenLanguage reads the file itself each time, so a
        // changed file takes effect at once.
        EXPECT_EQ(engine->ChosenLanguage(c.user), c.expected) << c.file;
    }
    std::filesystem::remove(Ini());
    EXPECT_EQ(engine->ChosenLanguage(Language::Romanian), Language::Romanian);

    WriteBytes(Ini(), "[options]\nlanguage=ro\n");
    engine->LoadSettings(Ini());
    engine->SaveSettings(Ini());
    // Saving has no field of its own for the language, so the line must come through untouched.
    EXPECT_NE(ReadBytes(Ini()).find("\nlanguage=ro"), std::string::npos) << ReadBytes(Ini());
    EXPECT_EQ(engine->ChosenLanguage(Language::English), Language::Romanian);
}

TEST_F(Settings, SavingCreatesAMissingFileInTheProgramFolder)
{
    // SetUp made the folder but no file, so the first save has to create it and the second adds to
    // it.
    engine->Currencies = "EUR";
    engine->RefreshTime = EncodeTime(13, 30, 2);
    engine->VatRate = "9";
    engine->SaveSettings(Ini());
    engine->SaveVatRate(Ini());
    RatesEngine reloaded(platform);
    reloaded.LoadSettings(Ini());
    EXPECT_EQ(reloaded.Currencies, "EUR");
    EXPECT_EQ(reloaded.VatRate, "9");
    EXPECT_EQ(MillisecondOfDay(reloaded.RefreshTime), Ms(13, 30, 2));
    EXPECT_EQ(home.Listing(), "Pelivar");
}

TEST_F(Settings, AFailedSaveNamesTheFileAndChangesNothing)
{
    struct Case {
        const char* name;
        std::string path;
    };
    // The very path of the settings file, turned into a folder below, so that it exists but cannot
    // be written as a file.
    const std::string directory = engine->SettingsPath();
    test::TempFolder other;
    const Case cases[] = {
        {"program folder missing", other / "Pelivar/exval.ini"},
        {"settings path is a folder", directory},
    };
    std::filesystem::create_directory(directory);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            engine->SaveSettings(c.path);
            // Reached only if no exception came. It records the failure without throwing, so the
            // other case still runs.
            ADD_FAILURE() << "no error";
        } catch (const WriteError& error) {
            // The message carries the full path, so a user can see which file is meant.
            EXPECT_EQ(std::string(error.what()), "Unable to write to " + c.path);
        }
    }
    // No folder was made on the way to the failure.
    EXPECT_EQ(other.Listing(), "");
    // The listings also show that no temporary file stayed behind, neither beside the settings
    // path nor inside it.
    EXPECT_EQ(test::TempFolder::ListingOf(home / "Pelivar"), "exval.ini");
    EXPECT_EQ(test::TempFolder::ListingOf(directory), "");
}

}  // namespace
}  // namespace pelivar
