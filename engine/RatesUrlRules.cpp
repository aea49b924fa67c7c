/*
 * Works on the text of addresses alone, with no name lookup: one function derives the ten-day
 * address from the daily one, the other accepts or refuses an address by its characters, scheme,
 * host and path.
 */
#include "engine/RatesUrl.h"

#include "engine/AsciiText.h"
#include "engine/FetchResult.h"

namespace pelivar {

namespace {

bool StartsWithIgnoringCase(const std::string& text, const std::string& start)
{
    return text.size() >= start.size() && EqualsIgnoringAsciiCase(text.substr(0, start.size()), start);
}

// The host of a host[:port] part, without the port.
std::string WithoutPort(const std::string& hostAndPort)
{
    // A bracketed IPv6 host has colons of its own, so it is cut after the bracket: "[::1]:8080"
    // gives "[::1]".
    if (!hostAndPort.empty() && hostAndPort[0] == '[') {
        const std::size_t close = hostAndPort.find(']');
        return close == std::string::npos ? hostAndPort : hostAndPort.substr(0, close + 1);
    }
    return hostAndPort.substr(0, hostAndPort.find(':'));
}

// 127.0.0.0/8 written as four decimal numbers.
bool IsLoopbackIpv4(const std::string& host)
{
    int parts = 0;
    std::size_t at = 0;
    // The end itself is still visited, so an empty host or a trailing dot, as in "127.0.0.1.",
    // yields an empty part and is refused.
    while (at <= host.size()) {
        const std::size_t end = std::min(host.find('.', at), host.size());
        // At most three digits a part also keeps value below 1000, so it cannot overflow.
        if (end == at || end - at > 3)
            return false;
        int value = 0;
        for (std::size_t i = at; i < end; ++i) {
            if (host[i] < '0' || host[i] > '9')
                return false;
            value = value * 10 + (host[i] - '0');
        }
        if (value > 255 || (parts == 0 && value != 127))
            return false;
        ++parts;
        at = end + 1;
    }
    // Short forms such as "127.1" end with too few parts.
    return parts == 4;
}

}  // namespace

std::string TenDaysUrl(const std::string& dailyUrl)
{
    const std::size_t slash = dailyUrl.rfind('/');
    const std::string base = slash == std::string::npos ? std::string() : dailyUrl.substr(0, slash + 1);
    return base + "nbrfxrates10days.xml";
}

bool AcceptableRatesUrl(const std::string& url)
{
    // No blanks or control characters: the address goes into a request line as it stands.
    for (const char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f)
            return false;
    const bool https = StartsWithIgnoringCase(url, "https://");
    if (!https && !StartsWithIgnoringCase(url, "http://"))
        return false;
    const std::string host = WithoutPort(HostOfUrl(url));
    if (host.empty() || url.find('/', url.find("://") + 3) == std::string::npos)
        return false;
    if (https)
        return true;
    // Plain http gets this far, and the whole host must match: "localhost.example" does not.
    return EqualsIgnoringAsciiCase(host, "localhost") || host == "[::1]" || IsLoopbackIpv4(host);
}

}  // namespace pelivar
