#include "WinInetHttpClient.h"

#include <windows.h>
#include <wininet.h>

#include <cstdlib>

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

}  // namespace

WinInetHttpClient::WinInetHttpClient(unsigned long timeoutMs) : m_timeoutMs(timeoutMs) {}

HttpAnswer WinInetHttpClient::Get(const std::string& url, const std::string& userAgent,
                                  const std::function<bool(const char*, std::size_t)>& sink)
{
    HttpAnswer answer;
    InternetHandle session(InternetOpenA(userAgent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session.Get())
        return answer;
    SetTimeout(session.Get(), INTERNET_OPTION_CONNECT_TIMEOUT, m_timeoutMs);
    SetTimeout(session.Get(), INTERNET_OPTION_SEND_TIMEOUT, m_timeoutMs);
    SetTimeout(session.Get(), INTERNET_OPTION_RECEIVE_TIMEOUT, m_timeoutMs);

    // Always from the server, never from or into the cache. Redirects are followed, except
    // from https to http, which WinInet refuses unless told otherwise; certificates are checked.
    const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                        INTERNET_FLAG_NO_UI;
    InternetHandle request(InternetOpenUrlA(session.Get(), url.c_str(), nullptr, 0, flags, 0));
    if (!request.Get())
        return answer;

    DWORD status = 0;
    DWORD size = sizeof status;
    if (!HttpQueryInfoA(request.Get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr))
        return answer;
    answer.opened = true;
    answer.status = static_cast<int>(status);

    const LONGLONG announced = ContentLength(request.Get());
    LONGLONG received = 0;
    char buffer[1024];
    for (;;) {
        DWORD read = 0;
        if (!InternetReadFile(request.Get(), buffer, sizeof buffer, &read))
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

}  // namespace pelivar
