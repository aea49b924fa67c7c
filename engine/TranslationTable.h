#pragma once
// The compiled catalogue: generated at build time from po/ro.po (scripts/catalogue.py), its
// entries sorted by their English text as strcmp orders it; a text with a context is keyed
// "context\x04text", as gettext keys it.

#include <cstddef>

namespace pelivar {

struct TranslationEntry {
    const char* english;
    const char* translation;
};

extern const TranslationEntry RomanianTexts[];
extern const std::size_t RomanianTextCount;

}  // namespace pelivar
