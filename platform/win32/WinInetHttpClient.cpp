#include "WinInetHttpClient.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pelivar {

namespace {

// Closes an Internet handle whatever way the fetch ends.
class InternetHandle {
public:
    explicit InternetHandle(HINTERNET handle) : m_handle(handle) {}
    ~InternetHandle()
    {
        if (m_handle)
            InternetCloseHandle(m_handle);
    }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    HINTERNET Get() const { return m_handle; }

private:
    HINTERNET m_handle;
};

void SetTimeout(HINTERNET handle, DWORD option, DWORD milliseconds)
{
    InternetSetOptionA(handle, option, &milliseconds, sizeof milliseconds);
}

// The announced body length, or -1 when the server sent none (chunked or read to the close).
LONGLONG ContentLength(HINTERNET request)
{
    char buffer[32] = {};
    DWORD size = sizeof buffer;
    if (!HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH, buffer, &size, nullptr))
        return -1;
    char* end = nullptr;
    long long length = std::strtoll(buffer, &end, 10);
    return end != buffer && length >= 0 ? length : -1;
}

constexpr int MaxRedirects = 5;

bool IsRedirect(DWORD status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, text.c_str(),
                          static_cast<int>(std::min(text.size(), std::strlen(prefix))), prefix,
                          static_cast<int>(std::strlen(prefix))) == CSTR_EQUAL;
}

std::string Location(HINTERNET request)
{
    char buffer[2048];
    DWORD size = sizeof buffer;
    if (!HttpQueryInfoA(request, HTTP_QUERY_LOCATION, buffer, &size, nullptr))
        return {};
    return std::string(buffer, size);
}

// A Location, which may be relative, made absolute against the address that sent it.
std::string Combine(const std::string& base, const std::string& location)
{
    char buffer[2048];
    DWORD size = sizeof buffer;
    if (!InternetCombineUrlA(base.c_str(), location.c_str(), buffer, &size, ICU_NO_ENCODE))
        return {};
    return std::string(buffer, size);
}

// When the whole fetch has to be over, and whether it should stop now.
struct Deadline {
    ULONGLONG end;
    const std::atomic<bool>& cancelled;
    bool Passed() const { return cancelled || GetTickCount64() >= end; }
};

// Streams the body of an opened request to sink.
HttpAnswer ReadBody(HINTERNET request, HttpAnswer answer, const std::function<bool(const char*, std::size_t)>& sink,
                    const Deadline& deadline)
{
    const LONGLONG announced = ContentLength(request);
    LONGLONG received = 0;
    char buffer[1024];
    for (;;) {
        // A read returns only once its buffer is full or the body ends: asking for no more than
        // has arrived lets a server that trickles bytes meet the deadline all the same.
        DWORD available = 0;
        if (!InternetQueryDataAvailable(request, &available, 0, 0) || deadline.Passed())
            return answer;
        DWORD read = 0;
        const DWORD wanted = available == 0 ? 1 : std::min<DWORD>(available, sizeof buffer);
        if (!InternetReadFile(request, buffer, wanted, &read))
            return answer;
        if (read == 0)
            break;
        received += read;
        if (!sink(buffer, read))
            return answer;
    }
    // WinInet ends a body cut off by the server like a finished one; the length tells them apart.
    answer.complete = announced < 0 || received == announced;
    return answer;
}

}  // namespace

WinInetHttpClient::WinInetHttpClient(unsigned long timeoutMs, unsigned long fetchLimitMs)
    : m_timeoutMs(timeoutMs), m_fetchLimitMs(fetchLimitMs)
{
}

void WinInetHttpClient::Cancel()
{
    m_cancelled = true;
}

HttpAnswer WinInetHttpClient::Get(const std::string& url, const std::string& userAgent,
                                  const std::function<bool(const char*, std::size_t)>& sink)
{
    HttpAnswer answer;
    const Deadline deadline{GetTickCount64() + m_fetchLimitMs, m_cancelled};
    if (deadline.Passed())
        return answer;
    InternetHandle session(InternetOpenA(userAgent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session.Get())
        return answer;
    SetTimeout(session.Get(), INTERNET_OPTION_CONNECT_TIMEOUT, m_timeoutMs);
    SetTimeout(session.Get(), INTERNET_OPTION_SEND_TIMEOUT, m_timeoutMs);
    SetTimeout(session.Get(), INTERNET_OPTION_RECEIVE_TIMEOUT, m_timeoutMs);

    // Always from the server, never from or into the cache; certificates are checked.
    // Redirects are followed here, so that their number and their schemes can be checked.
    const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                        INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_AUTO_REDIRECT;
    std::string current = url;
    for (int redirects = 0;; ++redirects) {
        answer = HttpAnswer{};
        InternetHandle request(InternetOpenUrlA(session.Get(), current.c_str(), nullptr, 0, flags, 0));
        if (!request.Get())
            return answer;
        DWORD status = 0;
        DWORD size = sizeof status;
        if (!HttpQueryInfoA(request.Get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr))
            return answer;
        answer.opened = true;
        answer.status = static_cast<int>(status);
        const std::string location = IsRedirect(status) ? Location(request.Get()) : std::string();
        if (location.empty())
            return ReadBody(request.Get(), answer, sink, deadline);
        // Too many hops, a scheme other than http(s), or a step down from https: stop here.
        const std::string next = Combine(current, location);
        if (redirects == MaxRedirects || deadline.Passed() || !(StartsWith(next, "http:") || StartsWith(next, "https:")) ||
            (StartsWith(current, "https:") && !StartsWith(next, "https:")))
            return answer;
        current = next;
    }
}

}  // namespace pelivar
