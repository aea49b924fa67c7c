#include "platform/win32/WinHttpRedirect.h"

#include <cwchar>

namespace pelivar {

namespace {

bool StartsWith(const wchar_t* text, const wchar_t* prefix)
{
    return _wcsnicmp(text, prefix, std::wcslen(prefix)) == 0;
}

// Appends count characters of text to out, which holds used; false when they do not fit.
bool Append(wchar_t* out, std::size_t& used, const wchar_t* text, std::size_t count)
{
    if (used + count >= UrlChars)
        return false;
    std::wmemcpy(out + used, text, count);
    used += count;
    out[used] = 0;
    return true;
}

// A Location, which may be relative, made absolute against the address base that sent it (parts
// are base's); false when it does not fit.
bool Resolve(const wchar_t* base, const URL_COMPONENTS& parts, const wchar_t* location, wchar_t* out)
{
    std::size_t used = 0;
    const wchar_t* separator = std::wcsstr(location, L"://");
    const std::size_t beforeSeparator = separator ? static_cast<std::size_t>(separator - location) : 0;
    if (separator && std::wcscspn(location, L"/?#") > beforeSeparator)
        return Append(out, used, location, std::wcslen(location));
    if (location[0] == L'/' && location[1] == L'/')
        return Append(out, used, parts.lpszScheme, parts.dwSchemeLength) && Append(out, used, L":", 1) &&
               Append(out, used, location, std::wcslen(location));
    // Everything before the path: scheme, host and port.
    if (!Append(out, used, base, static_cast<std::size_t>(parts.lpszUrlPath - base)))
        return false;
    if (location[0] != L'/') {
        // Relative to the folder of the path.
        std::size_t folder = parts.dwUrlPathLength;
        while (folder > 0 && parts.lpszUrlPath[folder - 1] != L'/')
            --folder;
        if (!(folder == 0 ? Append(out, used, L"/", 1) : Append(out, used, parts.lpszUrlPath, folder)))
            return false;
    }
    return Append(out, used, location, std::wcslen(location));
}

}  // namespace

bool IsRedirect(DWORD status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool RedirectTarget(const wchar_t* current, const URL_COMPONENTS& parts, const wchar_t* location, wchar_t* next)
{
    const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    return Resolve(current, parts, location, next) && (StartsWith(next, L"http://") || StartsWith(next, L"https://")) &&
           (!secure || StartsWith(next, L"https://"));
}

}  // namespace pelivar
