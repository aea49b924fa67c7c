/*
 * Checks how the interface language is picked from environment variables and how texts come out in
 * it: plain texts, toolkit texts keyed by a context, fetch failures and numbered placeholders. The
 * chosen language is state shared by the whole test program: UseLanguage sets it, and the text
 * functions read it without being passed it. A test that wants Romanian therefore holds a
 * LanguageScope, while the English expectations rely on no scope being alive. Choosing a language
 * from the environment only returns a value, so those tests need no scope.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/Errors.h"
#include "engine/FetchResult.h"
#include "engine/RefreshOutcome.h"
#include "engine/Translation.h"

namespace pelivar {
namespace {

// Puts English back, whatever a test chose.
class LanguageScope {
public:
    explicit LanguageScope(Language language) { UseLanguage(language); }
    // Goes back to English, not to the language in force before, so an inner scope that ends also
    // ends the effect of an outer one.
    ~LanguageScope() { UseLanguage(Language::English); }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;
};

// The variables come from a map through a callback, so the result does not depend on the machine's
// own environment.
TEST(Translation, LanguageOfTheEnvironmentInGettextsOrder)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> variables;
        Language expected;
    };
    // The rows expect two steps. The first non-empty of LC_ALL, LC_MESSAGES and LANG gives the
    // locale; then LANGUAGE, a colon-separated list, overrides it, but only if a locale is set and
    // is not C or POSIX. So "de:fr:ro" over en_US passes over de and fr and gives Romanian, while
    // "de:fr" over ro_RO finds nothing and falls back to the locale. A locale without texts, such
    // as de_DE, still lets LANGUAGE count.
    const Case cases[] = {
        {"nothing set", {}, Language::English},
        {"LANG Romanian", {{"LANG", "ro_RO.UTF-8"}}, Language::Romanian},
        {"LANG English", {{"LANG", "en_US.UTF-8"}}, Language::English},
        {"LANG German: no German texts", {{"LANG", "de_DE.UTF-8"}}, Language::English},
        {"LANG ro, any case", {{"LANG", "RO_ro"}}, Language::Romanian},
        {"Moldova's Romanian", {{"LANG", "ro_MD.UTF-8"}}, Language::Romanian},
        {"LC_MESSAGES before LANG", {{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "ro_RO.UTF-8"}}, Language::Romanian},
        {"LC_ALL before LC_MESSAGES",
         {{"LC_ALL", "en_US.UTF-8"}, {"LC_MESSAGES", "ro_RO.UTF-8"}, {"LANG", "ro_RO.UTF-8"}},
         Language::English},
        {"LC_ALL=C with LANG Romanian", {{"LC_ALL", "C"}, {"LANG", "ro_RO.UTF-8"}}, Language::English},
        {"LC_ALL=C.UTF-8 with LANG Romanian", {{"LC_ALL", "C.UTF-8"}, {"LANG", "ro_RO.UTF-8"}}, Language::English},
        {"LC_ALL=POSIX", {{"LC_ALL", "POSIX"}, {"LANG", "ro_RO.UTF-8"}}, Language::English},
        {"an empty LC_ALL counts as unset", {{"LC_ALL", ""}, {"LANG", "ro_RO.UTF-8"}}, Language::Romanian},
        {"LANGUAGE=ro:en over an English locale", {{"LANGUAGE", "ro:en"}, {"LANG", "en_US.UTF-8"}}, Language::Romanian},
        {"LANGUAGE=en:ro over a Romanian locale", {{"LANGUAGE", "en:ro"}, {"LANG", "ro_RO.UTF-8"}}, Language::English},
        {"LANGUAGE skips what the program lacks",
         {{"LANGUAGE", "de:fr:ro"}, {"LANG", "en_US.UTF-8"}},
         Language::Romanian},
        {"LANGUAGE with nothing known: the locale",
         {{"LANGUAGE", "de:fr"}, {"LANG", "ro_RO.UTF-8"}},
         Language::Romanian},
        {"LANGUAGE with empty entries", {{"LANGUAGE", "::ro_RO"}, {"LANG", "de_DE.UTF-8"}}, Language::Romanian},
        {"LANGUAGE ignored under the C locale", {{"LANGUAGE", "ro"}, {"LC_ALL", "C"}}, Language::English},
        {"LANGUAGE ignored without a locale", {{"LANGUAGE", "ro"}}, Language::English},
    };
    for (const Case& c : cases) {
        // Answers as getenv does: null for a variable that is not set, which stays distinct from
        // one set to an empty string. The pointer returned points into the case's own map, which
        // outlives the call.
        const Language language = LanguageOfEnvironment([&c](const char* name) -> const char* {
            const auto found = c.variables.find(name);
            return found == c.variables.end() ? nullptr : found->second.c_str();
        });
        EXPECT_EQ(language, c.expected) << c.name;
    }
}

// Only the language part counts, ended by "-", "_" or "@", and in any case. It must match whole:
// "r" and "rom" are both refused, so a prefix comparison would not do. An unknown language gives
// nullopt rather than English, which keeps the two apart.
TEST(Translation, KnownLanguages)
{
    EXPECT_EQ(KnownLanguage("ro"), Language::Romanian);
    EXPECT_EQ(KnownLanguage("ro-RO"), Language::Romanian);
    EXPECT_EQ(KnownLanguage("ro@latin"), Language::Romanian);
    EXPECT_EQ(KnownLanguage("EN"), Language::English);
    EXPECT_EQ(KnownLanguage("en_GB.UTF-8"), Language::English);
    EXPECT_EQ(KnownLanguage(""), std::nullopt);
    EXPECT_EQ(KnownLanguage("r"), std::nullopt);
    EXPECT_EQ(KnownLanguage("rom"), std::nullopt);
    EXPECT_EQ(KnownLanguage("de"), std::nullopt);
}

TEST(Translation, EnglishIsTheTextAsWritten)
{
    const char* text = "the fetch was cancelled";
    // EXPECT_EQ on two char pointers compares addresses, so an equal copy would fail here;
    // EXPECT_STREQ below compares the characters.
    EXPECT_EQ(Tr(text), text);  // the very text: nothing copied, nothing looked up
    EXPECT_STREQ(Tr("a text the catalogue does not have"), "a text the catalogue does not have");
}

TEST(Translation, RomanianFromTheCatalogue)
{
    // The scope needs a name: an unnamed temporary would be destroyed at the end of this
    // statement, and the checks below would run in English.
    const LanguageScope romanian(Language::Romanian);
    EXPECT_STREQ(Tr("the fetch was cancelled"), "descărcarea a fost anulată");
    EXPECT_STREQ(Tr("Date: "), "Data: ");
    EXPECT_STREQ(Tr("a text the catalogue does not have"), "a text the catalogue does not have");
    EXPECT_STREQ(RefreshOutcomeText(RefreshOutcome::Failed), "Eroare la actualizare");
    // The temporary error lives until the comparison is done, so the pointer from what() is still
    // valid there. The path is put into the translated sentence unchanged.
    EXPECT_STREQ(WriteError("/home/ana/.config/Pelivar/exval.ini").what(),
                 "Nu se poate scrie în /home/ana/.config/Pelivar/exval.ini");
    EXPECT_STREQ(DateError("2026-13-01").what(), "'2026-13-01' nu este o dată validă");
}

TEST(Translation, TextsInAContextApartFromTheProgramsOwn)
{
    // English: no answer, so that the toolkit keeps its own text.
    EXPECT_EQ(TrInContext("QLineEdit", "&Copy"), nullptr);

    const LanguageScope romanian(Language::Romanian);
    struct Case {
        const char* context;
        const char* english;
        const char* expected;  // nullptr: none
    };
    // The ampersand is part of the key: "&Select All" and "Select All" are separate rows with
    // separate answers. "&OK" reads the same in both languages but must still be found, since null
    // would mean that there is no entry.
    const Case cases[] = {
        {"QLineEdit", "&Copy", "&Copiază"},
        {"QAbstractSpinBox", "&Select All", "&Selectează tot"},
        {"QLineEdit", "Select All", "Selectează tot"},
        {"QGnomeTheme", "&OK", "&OK"},
        // The same text in another context is another entry.
        {"QTextControl", "&Copy", nullptr},
        {"QLineEdit", "&Step up", nullptr},
        // A program's text is not a context's, and a context's text is not the program's.
        {"", "&Refresh", nullptr},
        {"QLineEdit", "&Refresh", nullptr},
    };
    for (const Case& c : cases) {
        const char* found = TrInContext(c.context, c.english);
        if (c.expected == nullptr)
            EXPECT_EQ(found, nullptr) << c.context << " " << c.english;
        else
            EXPECT_STREQ(found, c.expected) << c.context << " " << c.english;
    }
    // The same two texts asked the other way round: without a context "&Copy" falls back to the
    // English, and "&Refresh" is found.
    EXPECT_STREQ(Tr("&Copy"), "&Copy");
    EXPECT_STREQ(Tr("&Refresh"), "&Actualizare");
}

// The sentence is built when it is asked for, from the fields of the result, so one FetchResult
// gives English first and Romanian once the scope below begins.
TEST(Translation, FailureReasonsInEachLanguage)
{
    FetchResult timeout;
    timeout.failure = FetchFailure::Timeout;
    timeout.host = "curs.bnr.ro";
    timeout.seconds = 60;
    FetchResult connect;
    connect.failure = FetchFailure::Connect;
    connect.host = "curs.bnr.ro";
    connect.detail = "Connection refused";
    EXPECT_EQ(FetchFailureText(timeout), "no answer from curs.bnr.ro within 60 s");
    EXPECT_EQ(FetchFailureText(connect), "could not connect to curs.bnr.ro: Connection refused");

    const LanguageScope romanian(Language::Romanian);
    EXPECT_EQ(FetchFailureText(timeout), "niciun răspuns de la curs.bnr.ro în 60 s");
    // The system's words stay as the system gave them.
    EXPECT_EQ(FetchFailureText(connect), "nu s-a putut realiza conexiunea la curs.bnr.ro: Connection refused");
}

TEST(Translation, FormatTextPlacesArgumentsByNumber)
{
    struct Case {
        const char* pattern;
        const char* expected;
    };
    // With the two arguments A and B, only {0} and {1} are replaced; any other brace is copied as
    // it stands. Doubling is no escape: in "{{0}}" the first brace is copied, {0} becomes A and
    // the last brace is copied, giving "{A}".
    const Case cases[] = {
        {"{0} to {1}", "A to B"},
        {"{1} after {0}", "B after A"},
        {"{1} and {1}", "B and B"},
        {"no placeholder", "no placeholder"},
        {"{2} has no argument", "{2} has no argument"},
        {"{x} {} {0", "{x} {} {0"},
        {"{{0}}", "{A}"},
        {"ends with {", "ends with {"},
        {"{0}{1}", "AB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatText(c.pattern, {"A", "B"}), c.expected) << c.pattern;
    // An argument is put in as it is, never read for placeholders itself.
    EXPECT_EQ(FormatText("{0}:{1}", {"{1}", "x"}), "{1}:x");
}

}  // namespace
}  // namespace pelivar
