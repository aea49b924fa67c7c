#pragma once
// The redirect rule of the WinHTTP client, which follows redirects itself so that their number
// and their schemes can be checked.

#include <windows.h>
#include <winhttp.h>

namespace pelivar {

// Addresses, with their redirects, fit here (Windows' own limit is 2083 characters).
constexpr int UrlChars = 2084;

bool IsRedirect(DWORD status);

// Where the Location of a redirect from current leads (parts are current's, cracked): the
// location made absolute into next, which holds UrlChars. False when it does not fit, is no
// http or https address, or steps down from https to http.
bool RedirectTarget(const wchar_t* current, const URL_COMPONENTS& parts, const wchar_t* location, wchar_t* next);

}  // namespace pelivar
