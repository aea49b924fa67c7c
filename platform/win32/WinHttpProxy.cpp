/*
 * Works out how one address is to be reached under the user's Internet settings, and opens a
 * WinHTTP session that goes that way. The constructor takes a snapshot of the settings, For turns
 * it into a ProxyChoice, and OpenSession turns that choice into an access type. For asks discovery
 * and the script first, through FromScript, and parses the fixed proxy and its bypass list only
 * when they give no answer. A choice that nothing fills in stays Automatic.
 */
#include "platform/win32/WinHttpProxy.h"

#include <vector>

namespace pelivar {

namespace {

// Folds A to Z only, whatever the locale; other letters stay as they are.
std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return text;
}

bool IsSeparator(wchar_t c, const wchar_t* separators)
{
    for (; *separators; ++separators)
        if (c == *separators)
            return true;
    return false;
}

std::vector<std::wstring> Split(const std::wstring& text, const wchar_t* separators)
{
    std::vector<std::wstring> parts;
    std::wstring part;
    // The added ";" pushes out the last part, and makes ";" a separator whatever the caller
    // passes. Empty parts are dropped: "a:1;; b:2" split at blanks gives "a:1" and "b:2".
    for (wchar_t c : text + L';') {
        if (!IsSeparator(c, separators) && c != L';') {
            part += c;
        } else if (!part.empty()) {
            parts.push_back(part);
            part.clear();
        }
    }
    return parts;
}

std::wstring WithoutScheme(const std::wstring& address)
{
    const std::size_t start = address.find(L"://");
    return start == std::wstring::npos ? address : address.substr(start + 3);
}

// "*" stands for any run of characters, as in the Internet settings' bypass list.
bool Matches(const wchar_t* pattern, const wchar_t* text)
{
    if (*pattern == 0)
        return *text == 0;
    // The star either stands for nothing or takes one character and stays in place for the next.
    if (*pattern == L'*')
        return Matches(pattern + 1, text) || (*text != 0 && Matches(pattern, text + 1));
    // At the end of text this comparison fails, as *pattern is not 0 here, so nothing is read past
    // the terminator.
    return *text == *pattern && Matches(pattern + 1, text + 1);
}

// The first server of a list ("a:1; b:2"): WinHTTP uses one proxy a session.
std::wstring FirstServer(const wchar_t* list)
{
    const std::vector<std::wstring> servers = Split(list ? list : L"", L" \t");
    return servers.empty() ? std::wstring() : WithoutScheme(servers.front());
}

}  // namespace

std::wstring ProxyServerFor(const std::wstring& list, const std::wstring& scheme)
{
    // With "http=a:8080;https=b:8443" and "https" the first key differs and the second entry gives
    // "b:8443". An entry without "=" ends the search at once. Only the key is lowered, so scheme
    // must come in lower case.
    for (const std::wstring& entry : Split(list, L" \t")) {
        const std::size_t equals = entry.find(L'=');
        if (equals == std::wstring::npos)
            return WithoutScheme(entry);
        if (Lower(entry.substr(0, equals)) == scheme)
            return WithoutScheme(entry.substr(equals + 1));
    }
    return {};
}

bool ProxyBypassed(const std::wstring& bypass, const std::wstring& host, int port)
{
    const std::wstring name = Lower(host);
    // The digits widened from std::to_string: std::to_wstring would link the C library's formatter.
    const std::string digits = std::to_string(port);
    const std::wstring withPort = name + L":" + std::wstring(digits.begin(), digits.end());
    // Matches compares exactly, so both the list and the host are lowered first.
    for (const std::wstring& raw : Split(Lower(bypass), L", \t\r\n")) {
        if (raw == L"<local>") {
            if (name.find(L'.') == std::wstring::npos)
                return true;
            continue;
        }
        const std::wstring entry = WithoutScheme(raw);
        // An entry with a port matches that port only.
        const bool hasPort = entry.find(L':') != std::wstring::npos && entry.back() != L'*';
        // The whole text has to match: for host "Intra" and port 8080, "intra:80" is held against
        // "intra:8080" and fails, while "intra" is held against the bare name and matches.
        if (Matches(entry.c_str(), (hasPort ? withPort : name).c_str()))
            return true;
    }
    return false;
}

UserProxySettings::UserProxySettings()
{
    // After a failure the zeroed settings make For answer Automatic and leave the destructor only
    // null pointers to free.
    if (!WinHttpGetIEProxyConfigForCurrentUser(&m_settings))
        m_settings = WINHTTP_CURRENT_USER_IE_PROXY_CONFIG{};
}

UserProxySettings::~UserProxySettings()
{
    // WinHTTP allocates these strings for the caller to free; as the class can't be copied, they
    // are freed once.
    for (wchar_t* text : {m_settings.lpszProxy, m_settings.lpszProxyBypass, m_settings.lpszAutoConfigUrl})
        GlobalFree(text);
    if (m_lookup)
        WinHttpCloseHandle(m_lookup);
}

bool UserProxySettings::FromScript(const wchar_t* url, ProxyChoice& choice)
{
    if (!m_lookup)
        m_lookup =
            WinHttpOpen(L"Pelivar", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    if (!m_lookup)
        return false;
    WINHTTP_AUTOPROXY_OPTIONS options{};
    if (m_settings.fAutoDetect) {
        options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
        options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    }
    if (m_settings.lpszAutoConfigUrl) {
        options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
        options.lpszAutoConfigUrl = m_settings.lpszAutoConfigUrl;
    }
    WINHTTP_PROXY_INFO info{};
    // Without the user's logon first: only then does the system keep the script for later fetches.
    bool found = WinHttpGetProxyForUrl(m_lookup, url, &options, &info);
    if (!found && GetLastError() == ERROR_WINHTTP_LOGIN_FAILURE) {
        options.fAutoLogonIfChallenged = TRUE;
        found = WinHttpGetProxyForUrl(m_lookup, url, &options, &info);
    }
    // A script that answers "direct" counts as found too: the server stays empty, the route
    // becomes Direct, and For does not go on to the fixed proxy. When nothing is found, choice is
    // left untouched.
    if (found) {
        choice.server = info.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY ? FirstServer(info.lpszProxy) : L"";
        choice.route = choice.server.empty() ? ProxyChoice::Route::Direct : ProxyChoice::Route::Named;
    }
    // Null after a failed lookup, as info starts zeroed.
    GlobalFree(info.lpszProxy);
    GlobalFree(info.lpszProxyBypass);
    return found;
}

ProxyChoice UserProxySettings::For(const wchar_t* url, const std::wstring& scheme, const std::wstring& host, int port)
{
    ProxyChoice choice;
    // In the order of the settings' page: discovery, then the script, then the fixed proxy.
    if ((m_settings.fAutoDetect || m_settings.lpszAutoConfigUrl) && FromScript(url, choice))
        return choice;
    if (m_settings.lpszProxy) {
        choice.server = ProxyServerFor(m_settings.lpszProxy, Lower(scheme));
        const bool bypassed = m_settings.lpszProxyBypass && ProxyBypassed(m_settings.lpszProxyBypass, host, port);
        // A list without this scheme means Direct, not Automatic: with "http=a:8080" an https
        // address goes straight to its server.
        choice.route = choice.server.empty() || bypassed ? ProxyChoice::Route::Direct : ProxyChoice::Route::Named;
        if (choice.route == ProxyChoice::Route::Direct)
            choice.server.clear();
    }
    return choice;
}

HINTERNET OpenSession(const wchar_t* agent, const ProxyChoice& choice)
{
    // For has already applied the user's bypass list to the fixed proxy, so none is passed on.
    if (choice.route == ProxyChoice::Route::Named)
        return WinHttpOpen(agent, WINHTTP_ACCESS_TYPE_NAMED_PROXY, choice.server.c_str(), WINHTTP_NO_PROXY_BYPASS, 0);
    if (choice.route == ProxyChoice::Route::Automatic) {
        // Windows 8.1 and later: the system's own finding (discovery on every network, failover).
        if (HINTERNET session = WinHttpOpen(agent, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                                            WINHTTP_NO_PROXY_BYPASS, 0))
            return session;
    }
    // Reached for Direct, and for Automatic where the system refuses such a session.
    return WinHttpOpen(agent, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
}

}  // namespace pelivar
