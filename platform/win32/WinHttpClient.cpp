#include "platform/win32/WinHttpClient.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <cwchar>
#include <string>

#include "engine/ScopeExit.h"
#include "engine/UniqueHandle.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/WinHttpProxy.h"
#include "platform/win32/WinHttpRedirect.h"

namespace pelivar {

namespace {

constexpr int MaxRedirects = 5;
// Ample for any real answer (libcurl takes 100 KB a header line, 300 KB in all): a server
// cannot make the headers cost memory.
constexpr DWORD MaxHeaderBytes = 100 * 1024;
// How often the waiting thread looks at the clock and the cancel flags.
constexpr DWORD WatchMs = 100;
// How long a given-up request's thread is waited for before it is left to end by itself.
constexpr DWORD GraceMs = 400;
constexpr DWORD PieceBytes = 16 * 1024;
constexpr std::size_t SinkBytes = 1024;

// What the request's thread and the waiting thread share; each holds a reference, the last
// one to let go frees it. The request's thread may outlive Get when WinHTTP does not give up
// a blocking call at once: it then only finds that nobody waits any more, and ends.
struct Transfer {
    Transfer()
    {
        InitializeCriticalSection(&lock);
        ready = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        taken = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    }
    ~Transfer()
    {
        CloseHandle(ready);
        CloseHandle(taken);
        DeleteCriticalSection(&lock);
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    volatile LONG references = 2;
    wchar_t url[UrlChars];
    wchar_t agent[256];
    std::wstring conditions;  // If-None-Match and If-Modified-Since lines, "" for none
    DWORD timeoutMs = 0;
    HANDLE ready;  // the request's thread: a piece waits, or the fetch is over
    HANDLE taken;  // the waiting thread: the piece is taken, or the fetch is given up
    CRITICAL_SECTION lock;
    // Under the lock:
    HINTERNET request = nullptr;  // closed by whichever thread stops first
    bool abandoned = false;
    bool over = false;
    DWORD pieceSize = 0;
    HttpAnswer answer;  // opened and status as soon as known, everything once over
    // Written by the request's thread while no piece waits, read by the waiting one while one does.
    char piece[PieceBytes];
};

void Release(Transfer* transfer)
{
    if (InterlockedDecrement(&transfer->references) == 0)
        delete transfer;
}

class Lock {
public:
    explicit Lock(Transfer& transfer) : m_section(transfer.lock) { EnterCriticalSection(&m_section); }
    ~Lock() { LeaveCriticalSection(&m_section); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    CRITICAL_SECTION& m_section;
};

bool Abandoned(Transfer& transfer)
{
    Lock lock(transfer);
    return transfer.abandoned;
}

// Closing the request ends a blocking call on it; taken under the lock so it is closed once.
void CloseRequest(Transfer& transfer)
{
    HINTERNET request;
    {
        Lock lock(transfer);
        request = transfer.request;
        transfer.request = nullptr;
    }
    if (request)
        WinHttpCloseHandle(request);
}

void CloseInternetHandle(HINTERNET handle)
{
    WinHttpCloseHandle(handle);
}

using Handle = UniqueHandle<HINTERNET, nullptr, CloseInternetHandle>;

void Failed(HttpAnswer& answer, DWORD error, DWORD timeoutMs)
{
    switch (error) {
    case ERROR_WINHTTP_TIMEOUT:
    case ERROR_TIMEOUT:
    case WSAETIMEDOUT:
        answer.failure = HttpFailure::Timeout;
        answer.timeoutSeconds = static_cast<long>((timeoutMs + 999) / 1000);
        break;
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
    case ERROR_WINHTTP_CANNOT_CONNECT:
        answer.failure = answer.opened ? HttpFailure::Protocol : HttpFailure::Connect;
        break;
    default:
        answer.failure = HttpFailure::Protocol;
        break;
    }
    // WinHTTP's own codes have their words in its module.
    answer.detail =
        SystemErrorText(error, error >= WINHTTP_ERROR_BASE && error <= WINHTTP_ERROR_LAST ? "winhttp.dll" : nullptr);
}

void Broken(HttpAnswer& answer, const char* detail)
{
    answer.failure = HttpFailure::Protocol;
    answer.detail = detail;
}

// A proxy that asks for credentials is answered with the user's logon where it takes one
// (Negotiate or NTLM); false where it does not, or the logon could not be offered.
bool OfferLogonToProxy(HINTERNET request)
{
    DWORD supported = 0;
    DWORD first = 0;
    DWORD target = 0;
    if (!WinHttpQueryAuthSchemes(request, &supported, &first, &target) || target != WINHTTP_AUTH_TARGET_PROXY)
        return false;
    const DWORD scheme = (supported & WINHTTP_AUTH_SCHEME_NEGOTIATE) ? WINHTTP_AUTH_SCHEME_NEGOTIATE
                         : (supported & WINHTTP_AUTH_SCHEME_NTLM)    ? WINHTTP_AUTH_SCHEME_NTLM
                                                                     : 0;
    if (scheme == 0)
        return false;
    // The default policy gives the logon to hosts on the bypass list only; this request is
    // allowed it, and only for the proxy that asked (the bank never gets it).
    DWORD policy = WINHTTP_AUTOLOGON_SECURITY_LEVEL_LOW;
    WinHttpSetOption(request, WINHTTP_OPTION_AUTOLOGON_POLICY, &policy, sizeof policy);
    return WinHttpSetCredentials(request, WINHTTP_AUTH_TARGET_PROXY, scheme, nullptr, nullptr, nullptr);
}

// Where WinHTTP ignores the cap on the headers (Wine does), they are measured once received.
bool HeadersTooLarge(HINTERNET request)
{
    DWORD bytes = 0;
    WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                        &bytes, WINHTTP_NO_HEADER_INDEX);
    return bytes / sizeof(wchar_t) > MaxHeaderBytes;
}

// Gives the piece read into transfer.piece to the waiting thread and waits until it is taken;
// false when the fetch was given up.
bool HandOver(Transfer& transfer, DWORD size)
{
    {
        Lock lock(transfer);
        if (transfer.abandoned)
            return false;
        transfer.pieceSize = size;
    }
    SetEvent(transfer.ready);
    WaitForSingleObject(transfer.taken, INFINITE);
    return !Abandoned(transfer);
}

// A header of the final answer as UTF-8; "" when it has none.
std::string HeaderText(HINTERNET request, DWORD query)
{
    wchar_t value[1024];
    DWORD bytes = sizeof value;
    if (!WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, value, &bytes, WINHTTP_NO_HEADER_INDEX))
        return {};
    return NarrowText(value, bytes / sizeof(wchar_t));
}

void ReadBody(Transfer& transfer, HINTERNET request, HttpAnswer& answer)
{
    answer.validators.etag = HeaderText(request, WINHTTP_QUERY_ETAG);
    answer.validators.lastModified = HeaderText(request, WINHTTP_QUERY_LAST_MODIFIED);
    DWORD announced = 0;
    DWORD size = sizeof announced;
    const bool hasLength =
        WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER,
                            WINHTTP_HEADER_NAME_BY_INDEX, &announced, &size, WINHTTP_NO_HEADER_INDEX);
    ULONGLONG received = 0;
    for (;;) {
        // Asking for no more than has arrived: a read may otherwise wait for a full buffer.
        DWORD available = 0;
        DWORD read = 0;
        if (!WinHttpQueryDataAvailable(request, &available) ||
            !WinHttpReadData(request, transfer.piece, available == 0 ? 1 : std::min(available, PieceBytes), &read))
            return Failed(answer, GetLastError(), transfer.timeoutMs);
        if (read == 0)
            break;
        received += read;
        if (!HandOver(transfer, read))
            return;
    }
    if (hasLength && received != announced)
        return Broken(answer, "the answer ended before its announced length");
    answer.complete = true;
}

void Fetch(Transfer& transfer, HttpAnswer& answer)
{
    UserProxySettings proxy;
    const int timeout = static_cast<int>(transfer.timeoutMs);
    wchar_t current[UrlChars];
    wchar_t host[256];
    wchar_t location[UrlChars];
    std::wcscpy(current, transfer.url);
    for (int redirects = 0;; ++redirects) {
        answer = HttpAnswer{};
        if (Abandoned(transfer))
            return;
        URL_COMPONENTS parts{};
        parts.dwStructSize = sizeof parts;
        parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = ~0u;
        if (!WinHttpCrackUrl(current, 0, 0, &parts) ||
            (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) ||
            parts.dwHostNameLength >= 256)
            return Broken(answer, "not an http or https address");
        const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
        lstrcpynW(host, parts.lpszHostName, static_cast<int>(parts.dwHostNameLength) + 1);
        // The path runs to the end of the address, with its query.
        const wchar_t* path = parts.dwUrlPathLength + parts.dwExtraInfoLength > 0 ? parts.lpszUrlPath : L"/";
        // A session a step: a redirect may lead where the settings choose another route.
        const ProxyChoice route = proxy.For(current, secure ? L"https" : L"http", host, parts.nPort);
        Handle session(OpenSession(transfer.agent, route));
        if (!session.Get())
            return Failed(answer, GetLastError(), transfer.timeoutMs);
        WinHttpSetTimeouts(session.Get(), timeout, timeout, timeout, timeout);
        Handle connection(WinHttpConnect(session.Get(), host, parts.nPort, 0));
        if (!connection.Get())
            return Failed(answer, GetLastError(), transfer.timeoutMs);
        HINTERNET request =
            WinHttpOpenRequest(connection.Get(), L"GET", path, nullptr, WINHTTP_NO_REFERER,
                               WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_REFRESH | (secure ? WINHTTP_FLAG_SECURE : 0));
        if (!request)
            return Failed(answer, GetLastError(), transfer.timeoutMs);
        {
            Lock lock(transfer);
            transfer.request = request;
        }
        // From here the waiting thread may close the request to end a blocking call.
        const ScopeExit closer([&transfer] { CloseRequest(transfer); });
        if (Abandoned(transfer))
            return;
        // Redirects are followed here, so that their number and their schemes can be checked.
        DWORD disabled = WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES;
        WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &disabled, sizeof disabled);
        DWORD headerBytes = MaxHeaderBytes;
        WinHttpSetOption(request, WINHTTP_OPTION_MAX_RESPONSE_HEADER_SIZE, &headerBytes, sizeof headerBytes);
        DWORD status = 0;
        // Sent again once at most, with the user's logon for a proxy that asks for credentials.
        for (bool logonOffered = false;;) {
            const wchar_t* extra =
                transfer.conditions.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : transfer.conditions.c_str();
            const DWORD extraLength = static_cast<DWORD>(transfer.conditions.size());
            if (!WinHttpSendRequest(request, extra, extraLength, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
                !WinHttpReceiveResponse(request, nullptr))
                return Failed(answer, GetLastError(), transfer.timeoutMs);
            if (HeadersTooLarge(request))
                return Broken(answer, "the answer's headers are too large");
            DWORD size = sizeof status;
            if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                     WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
                return Failed(answer, GetLastError(), transfer.timeoutMs);
            if (status != HTTP_STATUS_PROXY_AUTH_REQ || logonOffered || Abandoned(transfer) ||
                !OfferLogonToProxy(request))
                break;
            logonOffered = true;
        }
        answer.opened = true;
        answer.status = static_cast<int>(status);
        {
            Lock lock(transfer);
            transfer.answer = answer;
        }
        DWORD bytes = sizeof location;
        if (!IsRedirect(status) || !WinHttpQueryHeaders(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX,
                                                        location, &bytes, WINHTTP_NO_HEADER_INDEX))
            return ReadBody(transfer, request, answer);
        // Too many hops, a scheme other than http(s), or a step down from https: stop here.
        wchar_t next[UrlChars];
        if (redirects == MaxRedirects)
            return Broken(answer, "too many redirects");
        if (!RedirectTarget(current, parts, location, next))
            return Broken(answer, "a redirect to an address that is not https");
        std::wcscpy(current, next);
    }
}

DWORD WINAPI RunTransfer(void* parameter)
{
    Transfer& transfer = *static_cast<Transfer*>(parameter);
    HttpAnswer answer;
    try {
        Fetch(transfer, answer);
    } catch (...) {
        answer.failure = HttpFailure::Protocol;
    }
    {
        Lock lock(transfer);
        transfer.answer = answer;
        transfer.over = true;
    }
    SetEvent(transfer.ready);
    Release(&transfer);
    return 0;
}

}  // namespace

WinHttpClient::WinHttpClient(unsigned long timeoutMs, unsigned long fetchLimitMs)
    : m_timeoutMs(timeoutMs), m_fetchLimitMs(fetchLimitMs)
{
}

void WinHttpClient::Cancel()
{
    m_cancelled = true;
}

HttpAnswer WinHttpClient::Get(const std::string& url, const std::string& userAgent, const HttpValidators& ifChanged,
                              const std::function<bool(const char*, std::size_t)>& sink)
{
    HttpAnswer answer;
    if (Stopping()) {
        answer.failure = HttpFailure::Cancelled;
        return answer;
    }
    const ULONGLONG deadline = GetTickCount64() + m_fetchLimitMs;
    Transfer* transfer = new Transfer;
    // An address longer than Windows' limit becomes "", which is no address.
    if (!MultiByteToWideChar(CP_ACP, 0, url.c_str(), -1, transfer->url, UrlChars))
        transfer->url[0] = 0;
    if (!MultiByteToWideChar(CP_ACP, 0, userAgent.c_str(), -1, transfer->agent, 256))
        transfer->agent[0] = 0;
    // The validators came from a server's headers: a line break in them would add a header.
    const auto headerLine = [](const char* name, const std::string& value) {
        return value.empty() || value.find_first_of("\r\n") != std::string::npos
                   ? std::wstring()
                   : WidenText(std::string(name) + ": " + value + "\r\n");
    };
    transfer->conditions =
        headerLine("If-None-Match", ifChanged.etag) + headerLine("If-Modified-Since", ifChanged.lastModified);
    transfer->timeoutMs = m_timeoutMs;
    HANDLE thread = CreateThread(nullptr, 0, RunTransfer, transfer, 0, nullptr);
    if (!thread) {
        answer.failure = HttpFailure::Connect;
        answer.detail = SystemErrorText(GetLastError());
        delete transfer;
        return answer;
    }

    bool over = false;
    bool refused = false;
    while (!over) {
        WaitForSingleObject(transfer->ready, WatchMs);
        DWORD size;
        {
            Lock lock(*transfer);
            size = transfer->pieceSize;
            over = transfer->over;
            answer = transfer->answer;
        }
        if (size > 0) {
            for (DWORD done = 0; done < size && !refused; done += SinkBytes)
                refused = !sink(transfer->piece + done, std::min<std::size_t>(SinkBytes, size - done));
            {
                Lock lock(*transfer);
                transfer->pieceSize = 0;
                transfer->abandoned = refused;
            }
            SetEvent(transfer->taken);
        }
        if (over)
            break;
        if (refused) {
            // The sink knows why; the answer says only how far it came.
            answer.complete = false;
            answer.failure = HttpFailure::None;
        } else if (Stopping()) {
            answer.failure = HttpFailure::Cancelled;
        } else if (GetTickCount64() >= deadline) {
            answer.failure = HttpFailure::Timeout;
            answer.timeoutSeconds = static_cast<long>((m_fetchLimitMs + 999) / 1000);
        } else {
            continue;
        }
        answer.complete = false;
        answer.detail.clear();
        {
            Lock lock(*transfer);
            transfer->abandoned = true;
        }
        SetEvent(transfer->taken);
        CloseRequest(*transfer);
        break;
    }
    WaitForSingleObject(thread, over ? INFINITE : GraceMs);
    CloseHandle(thread);
    Release(transfer);
    return answer;
}

}  // namespace pelivar
