#pragma once
// Which proxy a WinHTTP request goes through, from the user's Internet settings.

#include <windows.h>
#include <winhttp.h>

#include <string>

namespace pelivar {

// Where one address is fetched from: through a named proxy, straight from the server, or as the
// system's own automatic proxy finding decides.
struct ProxyChoice {
    enum class Route { Automatic, Direct, Named };
    Route route = Route::Automatic;
    std::wstring server;  // with Named: "host:port"
};

// The user's Internet settings (a fixed proxy with its bypass list, a proxy script, discovery),
// read once for a fetch. Windows 8.1 and later follow them by themselves in an automatic session,
// older ones refuse such a session, and Wine accepts one and goes straight to every server: so
// they are followed here. Wine also ignores a proxy set on an open handle, which is why the choice
// comes before the session is opened.
class UserProxySettings {
public:
    UserProxySettings();
    ~UserProxySettings();
    UserProxySettings(const UserProxySettings&) = delete;
    UserProxySettings& operator=(const UserProxySettings&) = delete;

    // The route for url (an http or https address, its scheme, host and port given cracked).
    // Automatic where the settings name nothing, or their script and discovery find nothing.
    ProxyChoice For(const wchar_t* url, const std::wstring& scheme, const std::wstring& host, int port);

private:
    bool FromScript(const wchar_t* url, ProxyChoice& choice);

    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG m_settings{};
    HINTERNET m_lookup = nullptr;  // a session for the script's download, opened when first needed
};

// A session that takes the route; nullptr (GetLastError set) when none could be opened.
HINTERNET OpenSession(const wchar_t* agent, const ProxyChoice& choice);

// The server for scheme ("http", "https") in a proxy list of the Internet settings: one server for
// every scheme ("host:port", "http://host:port") or one a scheme ("http=a:8080;https=b:8443").
// "" when the list names none for the scheme.
std::wstring ProxyServerFor(const std::wstring& list, const std::wstring& scheme);

// Whether host (or host:port) is on a bypass list of the Internet settings: entries apart by ";",
// "," or blanks, each a name or address with "*" wildcards, a scheme and a port allowed, and
// "<local>" for every name without a dot. Case does not matter.
bool ProxyBypassed(const std::wstring& bypass, const std::wstring& host, int port);

}  // namespace pelivar
