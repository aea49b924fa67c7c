#pragma once
// The program's texts in the user's language: English is written in the code, and a catalogue
// compiled in at build time (po/ro.po) gives the Romanian beside it.

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace pelivar {

enum class Language { English, Romanian };

// The language a name gives ("ro", "ro_RO.UTF-8", "en-GB", any case); nullopt for any other.
std::optional<Language> KnownLanguage(std::string_view name);

// The message language the environment asks for, in gettext's order: LC_ALL, LC_MESSAGES and
// LANG give the locale; unless that is C or POSIX, LANGUAGE's list goes before it. English for
// anything else. variable gives a variable's value, nullptr when it is not set.
Language LanguageOfEnvironment(const std::function<const char*(const char*)>& variable);

// The language Tr answers in; English until the program chooses once, at its start.
void UseLanguage(Language language);
Language CurrentLanguage();

// The text in the current language: the catalogue's translation of english, or english itself
// when the language is English or the catalogue has none. The texts live as long as the program.
const char* Tr(const char* english);

// A text looked up in a context of its own, as a toolkit names its texts ("QLineEdit", "&Undo"):
// the catalogue keeps it under that msgctxt, apart from the program's texts. InContext marks one
// for scripts/catalogue.py.
struct ContextText {
    const char* context;
    const char* english;
};
constexpr ContextText InContext(const char* context, const char* english)
{
    return {context, english};
}

// The catalogue's translation of english in context in the current language; nullptr when the
// language is English or the catalogue has none, so that the toolkit keeps its own.
const char* TrInContext(const char* context, const char* english);

// pattern with each "{N}" replaced by the Nth argument, so that a translation may put them in
// another order; any other brace stays as written.
std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> arguments);

}  // namespace pelivar
