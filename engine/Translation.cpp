#include "engine/Translation.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "engine/TranslationTable.h"

namespace pelivar {

namespace {

std::atomic<Language> g_language{Language::English};

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsCLocale(std::string_view name)
{
    // "C.UTF-8" is the C locale with another character set: it asks for no language either.
    return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

// The catalogue's Romanian of a key, nullptr when it has none.
const char* RomanianText(const char* key)
{
    const TranslationEntry* end = RomanianTexts + RomanianTextCount;
    const TranslationEntry* found = std::lower_bound(
        RomanianTexts, end, key,
        [](const TranslationEntry& entry, const char* text) { return std::strcmp(entry.english, text) < 0; });
    return found != end && std::strcmp(found->english, key) == 0 ? found->translation : nullptr;
}

}  // namespace

std::optional<Language> KnownLanguage(std::string_view name)
{
    const std::size_t end = name.find_first_of("_-.@");
    const std::string_view code = name.substr(0, end);
    if (code.size() != 2)
        return std::nullopt;
    const std::string lower{LowerAscii(code[0]), LowerAscii(code[1])};
    if (lower == "ro")
        return Language::Romanian;
    if (lower == "en")
        return Language::English;
    return std::nullopt;
}

Language LanguageOfEnvironment(const std::function<const char*(const char*)>& variable)
{
    std::string_view locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = variable(name);
        if (value != nullptr && *value != '\0') {
            locale = value;
            break;
        }
    }
    if (locale.empty() || IsCLocale(locale))
        return Language::English;
    // The first entry of the list with a language the program has wins; English counts as one,
    // so that "en:ro" means English first as the user wrote it.
    if (const char* list = variable("LANGUAGE"); list != nullptr) {
        std::string_view rest = list;
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            if (const std::optional<Language> language = KnownLanguage(rest.substr(0, colon)))
                return *language;
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    return KnownLanguage(locale).value_or(Language::English);
}

void UseLanguage(Language language)
{
    g_language.store(language);
}

Language CurrentLanguage()
{
    return g_language.load();
}

const char* Tr(const char* english)
{
    if (CurrentLanguage() != Language::Romanian)
        return english;
    const char* found = RomanianText(english);
    return found != nullptr ? found : english;
}

const char* TrInContext(const char* context, const char* english)
{
    if (CurrentLanguage() != Language::Romanian)
        return nullptr;
    // gettext's key of a text with a context: the context, EOT, the text.
    return RomanianText((std::string(context) + '\x04' + english).c_str());
}

std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> arguments)
{
    std::string text;
    text.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '{' && i + 2 < pattern.size() && pattern[i + 1] >= '0' && pattern[i + 1] <= '9' &&
            pattern[i + 2] == '}') {
            const auto index = static_cast<std::size_t>(pattern[i + 1] - '0');
            if (index < arguments.size()) {
                text += *(arguments.begin() + index);
                i += 2;
                continue;
            }
        }
        text += c;
    }
    return text;
}

}  // namespace pelivar
