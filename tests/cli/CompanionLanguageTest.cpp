// pelivar-rates in the user's language: Romanian where the locale or the settings file asks for
// it, and byte for byte the English texts everywhere else.

#include <gtest/gtest.h>
#include <filesystem>

#include "tests/support/LoopbackServer.h"
#include "tests/support/TestSupport.h"

namespace pelivar {
namespace {

using test::RunProgram;
using test::WriteBytes;

// Tests compare this with rfind(text, 0), which can match only at position 0, so the output must
// begin with the line while whatever follows it may change.
const char* const RomanianUsage = "utilizare: pelivar-rates [--offline | --refresh | --help | --version]\n";
const char* const EnglishUsage = "usage: pelivar-rates [--offline | --refresh | --help | --version]\n";

// Every test gets a new fixture, and so its own home folder with one stored rate, 5.0912 for
// 2026-12-15, that its runs share.
class CompanionLanguage : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifdef _WIN32
        // Skipping here leaves SetUp at once and keeps the test body from running.
        GTEST_SKIP() << "runs the Linux companion";
#endif
        std::filesystem::create_directory(home / "Pelivar");
        WriteBytes(home / "Pelivar/exrate.xml",
                   test::RatesDocument("2026-12-15", "<Rate currency=\"EUR\">5.0912</Rate>"));
    }

    // The environment's locale variables are the ones given, none inherited.
    test::ProgramRun Run(const std::vector<std::string>& args, std::vector<std::string> env,
                         const std::string& settings = "[options]\ncurrency=EUR\n")
    {
        // Written anew for each run, so a language key given to one run is gone in the next unless
        // it is passed again.
        WriteBytes(home / "Pelivar/exval.ini", settings);
        // A bare name clears that variable. These entries go in front because a later one wins:
        // with LC_ALL=ro_RO.UTF-8 from a case, LC_ALL is first cleared and then set.
        env.insert(env.begin(), {"XDG_CONFIG_HOME=" + home.Path(), "LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"});
        return RunProgram("pelivar-rates", args, env);
    }

    test::TempFolder home;
};

TEST_F(CompanionLanguage, TheLocaleAndTheLanguageKeyChooseTheCaptionsLanguage)
{
    // The language decides the number and date forms too: 5.0912 becomes 5,0912 and 2026-12-15
    // becomes 15.12.2026.
    const std::string english = "Exchange rates (RON):\n   1 EUR= 5.0912\n\nDate: 2026-12-15\n";
    const std::string romanian = "Cursuri de referință (RON):\n   1 EUR= 5,0912\n\nData: 15.12.2026\n";
    struct Case {
        const char* name;
        std::vector<std::string> env;
        const char* settings;
        const std::string& expected;
    };
    // The cases fix an order: a known language key beats the locale, LANGUAGE beats LANG, and
    // LC_ALL beats LANG. In LANGUAGE the first entry decides, so ro:en gives Romanian. An unknown
    // key such as de leaves the choice to the locale.
    const Case cases[] = {
        {"C", {"LC_ALL=C"}, "", english},
        {"en_US", {"LC_ALL=en_US.UTF-8"}, "", english},
        {"no locale at all", {}, "", english},
        {"ro_RO", {"LC_ALL=ro_RO.UTF-8"}, "", romanian},
        {"LANG ro_RO", {"LANG=ro_RO.UTF-8"}, "", romanian},
        {"LC_ALL=C over LANG ro_RO", {"LC_ALL=C", "LANG=ro_RO.UTF-8"}, "", english},
        {"LANGUAGE=ro:en over en_US", {"LANG=en_US.UTF-8", "LANGUAGE=ro:en"}, "", romanian},
        {"LANGUAGE=en:ro over ro_RO", {"LANG=ro_RO.UTF-8", "LANGUAGE=en:ro"}, "", english},
        {"the key ro under C", {"LC_ALL=C"}, "language=ro\n", romanian},
        {"the key en under ro_RO", {"LC_ALL=ro_RO.UTF-8"}, "language=en\n", english},
        {"an unknown key under ro_RO", {"LC_ALL=ro_RO.UTF-8"}, "language=de\n", romanian},
    };
    for (const Case& c : cases) {
        // The case's settings follow the currency line and so fall in the [options] section; an
        // empty string adds no key.
        const test::ProgramRun run = Run({"--offline"}, c.env, "[options]\ncurrency=EUR\n" + std::string(c.settings));
        EXPECT_EQ(run.exitCode, 0) << c.name << ": " << run.err;
        EXPECT_EQ(run.out, c.expected) << c.name;
    }
}

TEST_F(CompanionLanguage, HelpAndUsageErrorsInRomanian)
{
    test::ProgramRun run = Run({"--help"}, {"LC_ALL=ro_RO.UTF-8"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.rfind(RomanianUsage, 0), 0u) << run.out;
    EXPECT_NE(run.out.find("cursurile de referință ale Băncii Naționale a României"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Prints"), std::string::npos) << run.out;
    // Every line within 79 columns (counted in characters, not bytes).
    std::size_t column = 0;
    for (const char c : run.out) {
        if (c == '\n') {
            // A UTF-8 continuation byte has the form 10xxxxxx and is not counted: ă is C4 83, two
            // bytes but one column.
            column = 0;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            EXPECT_LT(++column, 80u) << run.out;
        }
    }

    run = Run({"--bogus"}, {"LC_ALL=ro_RO.UTF-8"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err.rfind("pelivar-rates: opțiune necunoscută '--bogus'\n" + std::string(RomanianUsage), 0), 0u)
        << run.err;

    // The language key overrides the locale for the help as well, so --help has to read the
    // settings first.
    run = Run({"--help"}, {"LC_ALL=ro_RO.UTF-8"}, "[options]\nlanguage=en\n");
    EXPECT_EQ(run.out.rfind(EnglishUsage, 0), 0u) << run.out;
    const test::ProgramRun english = Run({"--help"}, {"LC_ALL=C"});
    EXPECT_EQ(run.out, english.out);
    EXPECT_EQ(Run({"--help"}, {"LC_ALL=en_US.UTF-8"}).out, english.out);
    // 0 is no valid number of days, so both runs end in a usage error, and the texts must agree
    // byte for byte.
    EXPECT_EQ(Run({"--history", "0"}, {"LC_ALL=en_US.UTF-8"}).err, Run({"--history", "0"}, {"LC_ALL=C"}).err);
}

// A fetch that fails says why in the user's language; the status lines follow it.
TEST_F(CompanionLanguage, AFailedFetchSaysWhyInRomanian)
{
    test::NoProxy noProxy;
    test::LoopbackServer server(test::RatesPort());
    if (!server.Running())
        GTEST_SKIP() << "the loopback server cannot listen on port " << test::RatesPort();
    // Well-formed markup without rates: the fetch itself succeeds and the answer is refused only
    // for its content.
    server.SetBody("<html><body>Service unavailable</body></html>");
    test::ProgramRun run = Run({"--refresh"}, {"LC_ALL=ro_RO.UTF-8"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              "pelivar-rates: răspunsul nu este un document de cursuri; se afișează cursurile stocate din "
              "15.12.2026\nEroare! Încercați din nou actualizarea!\n");
    // The stored rates still go to standard output, although the exit code is 1.
    EXPECT_EQ(run.out, "Cursuri de referință (RON):\n   1 EUR= 5,0912\n\nData: 15.12.2026\n");

    // The server's answer is unchanged, and the stored date shown again proves that the refused
    // one did not replace the document.
    run = Run({"--refresh"}, {"LC_ALL=en_US.UTF-8"});
    EXPECT_EQ(run.err,
              "pelivar-rates: the answer is not a rates document; showing the stored rates of 2026-12-15\n"
              "Error! Tray again to refresh!\n");
}

}  // namespace
}  // namespace pelivar
