#include "platform/posix/CurlHttpClient.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <strings.h>

#include <cstring>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

namespace pelivar {

namespace {

constexpr std::size_t PieceSize = 1024;

struct Transfer {
    const std::function<bool(const char*, std::size_t)>* sink;
    const std::atomic<bool>* cancelled;
    const CurlHttpClient* client;
    bool refused = false;
    HttpValidators validators;  // of the last answer's headers: a redirect's are dropped
};

// The value of a header line "Name: value\r\n" when it is named name (any case); nullopt otherwise.
std::optional<std::string> HeaderValue(const char* line, std::size_t size, const char* name)
{
    const std::size_t length = std::strlen(name);
    if (size <= length || strncasecmp(line, name, length) != 0 || line[length] != ':')
        return std::nullopt;
    std::size_t start = length + 1;
    std::size_t end = size;
    while (start < end && (line[start] == ' ' || line[start] == '\t'))
        ++start;
    while (end > start && (line[end - 1] == '\r' || line[end - 1] == '\n' || line[end - 1] == ' '))
        --end;
    return std::string(line + start, end - start);
}

// Every header line of every answer, redirects and a proxy's included, one call each.
std::size_t ReadHeader(char* line, std::size_t size, std::size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t total = size * count;
    if (total >= 5 && strncasecmp(line, "HTTP/", 5) == 0)
        transfer->validators = {};  // a new answer begins
    if (std::optional<std::string> etag = HeaderValue(line, total, "ETag"))
        transfer->validators.etag = std::move(*etag);
    else if (std::optional<std::string> modified = HeaderValue(line, total, "Last-Modified"))
        transfer->validators.lastModified = std::move(*modified);
    return total;
}

// libcurl may hand over more than the buffer size it was asked for (decoded content, for
// one); the sink still gets pieces of at most 1024 bytes.
std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t total = size * count;
    for (std::size_t offset = 0; offset < total; offset += PieceSize) {
        const std::size_t piece = std::min(PieceSize, total - offset);
        if (!(*transfer->sink)(data + offset, piece)) {
            transfer->refused = true;
            return 0;  // anything short of total makes libcurl stop with CURLE_WRITE_ERROR
        }
    }
    return total;
}

// Called at least once a second, also while nothing arrives: anything but 0 ends the transfer.
int CheckCancelled(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const Transfer& transfer = *static_cast<Transfer*>(user);
    return transfer.cancelled->load() || transfer.client->SharedCancelled() ? 1 : 0;
}

bool StartsWithHttps(const std::string& url)
{
    return url.size() >= 8 && strncasecmp(url.c_str(), "https://", 8) == 0;
}

// libcurl, and the TLS, Kerberos and LDAP libraries beneath it, are loaded at the first fetch
// rather than at start: their constructors and relocations alone cost the idle tray program
// about 5 MiB, and most days it fetches once at most.
struct CurlLibrary {
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
};

template <typename Function>
bool Find(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Loads and initialises libcurl; nullptr when that fails (every fetch then fails).
const CurlLibrary* LoadCurl()
{
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    static CurlLibrary curl;
    decltype(&curl_global_init) globalInit = nullptr;
    const bool found =
        Find(library, "curl_global_init", globalInit) && Find(library, "curl_easy_init", curl.easyInit) &&
        Find(library, "curl_easy_cleanup", curl.easyCleanup) && Find(library, "curl_easy_setopt", curl.easySetopt) &&
        Find(library, "curl_easy_perform", curl.easyPerform) && Find(library, "curl_easy_getinfo", curl.easyGetinfo) &&
        Find(library, "curl_easy_strerror", curl.easyStrerror) &&
        Find(library, "curl_slist_append", curl.slistAppend) && Find(library, "curl_slist_free_all", curl.slistFreeAll);
    if (!found || globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return nullptr;
    return &curl;  // never unloaded: libcurl keeps global state
}

// The library, loaded once, at the first fetch.
const CurlLibrary* Curl()
{
    static const CurlLibrary* const loaded = LoadCurl();
    return loaded;
}

// Why libcurl gave up, in the failure causes the engine words, with libcurl's own text.
void Explain(const CurlLibrary& lib, CURLcode result, const char* errorText, HttpAnswer& answer)
{
    switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        answer.failure = HttpFailure::Connect;
        break;
    case CURLE_OPERATION_TIMEDOUT:
        answer.failure = HttpFailure::Timeout;
        break;
    case CURLE_ABORTED_BY_CALLBACK:
        answer.failure = HttpFailure::Cancelled;
        return;
    default:
        answer.failure = HttpFailure::Protocol;
        break;
    }
    answer.detail = *errorText ? errorText : lib.easyStrerror(result);
}

// True when the connection went no further than the TLS handshake: libcurl had a connection
// (its address is known; a failed connect is a Connect failure before this) and finished no
// handshake.
bool TlsHandshakeUnfinished(const CurlLibrary& lib, CURL* handle)
{
    const char* address = nullptr;
    curl_off_t handshakeDone = 0;
    lib.easyGetinfo(handle, CURLINFO_PRIMARY_IP, &address);
    lib.easyGetinfo(handle, CURLINFO_APPCONNECT_TIME_T, &handshakeDone);
    return address && *address && handshakeDone == 0;
}

}  // namespace

CurlHttpClient::CurlHttpClient() : CurlHttpClient(Options{}) {}

CurlHttpClient::CurlHttpClient(Options options) : m_options(std::move(options)) {}

CurlHttpClient::~CurlHttpClient() = default;

HttpAnswer CurlHttpClient::Get(const std::string& url, const std::string& userAgent, const HttpValidators& ifChanged,
                               const std::function<bool(const char*, std::size_t)>& sink)
{
    HttpAnswer answer;
    const CurlLibrary* library = Curl();
    if (!library)
        return answer;
    const CurlLibrary& lib = *library;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(lib.easyInit(), lib.easyCleanup);
    if (!curl || m_cancelled || SharedCancelSet()) {
        answer.failure = HttpFailure::Cancelled;
        return answer;
    }

    Transfer transfer{&sink, &m_cancelled, this, false, {}};
    char errorText[CURL_ERROR_SIZE] = "";
    CURL* handle = curl.get();
    lib.easySetopt(handle, CURLOPT_URL, url.c_str());
    lib.easySetopt(handle, CURLOPT_USERAGENT, userAgent.c_str());
    lib.easySetopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.easySetopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    lib.easySetopt(handle, CURLOPT_MAXREDIRS, 5L);
    // A fetch that starts verified stays verified: no downgrade to plain http on a redirect.
    lib.easySetopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, StartsWithHttps(url) ? "https" : "http,https");
    lib.easySetopt(handle, CURLOPT_WRITEFUNCTION, WriteBody);
    lib.easySetopt(handle, CURLOPT_WRITEDATA, &transfer);
    // The fetch blocks the tray's one thread: a dead network must not hold it for ever.
    lib.easySetopt(handle, CURLOPT_CONNECTTIMEOUT, m_options.connectTimeoutSeconds);
    lib.easySetopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    lib.easySetopt(handle, CURLOPT_LOW_SPEED_TIME, m_options.stallTimeoutSeconds);
    // A server that trickles a few bytes a second never stalls; this bounds it too.
    lib.easySetopt(handle, CURLOPT_TIMEOUT, m_options.totalTimeoutSeconds);
    lib.easySetopt(handle, CURLOPT_XFERINFOFUNCTION, CheckCancelled);
    lib.easySetopt(handle, CURLOPT_XFERINFODATA, &transfer);
    lib.easySetopt(handle, CURLOPT_NOPROGRESS, 0L);
    lib.easySetopt(handle, CURLOPT_NOSIGNAL, 1L);
    lib.easySetopt(handle, CURLOPT_ERRORBUFFER, errorText);
    lib.easySetopt(handle, CURLOPT_HEADERFUNCTION, ReadHeader);
    lib.easySetopt(handle, CURLOPT_HEADERDATA, &transfer);
    // libcurl keeps no cookies unless asked to: none is set here, so none is sent.
    // A libcurl whose TLS library cannot choose the groups fetches with its own (the build says so).
    lib.easySetopt(handle, CURLOPT_SSL_EC_CURVES, TlsGroups);
    if (!m_options.caFile.empty())
        lib.easySetopt(handle, CURLOPT_CAINFO, m_options.caFile.c_str());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, lib.slistFreeAll);
    const auto addHeader = [&](const std::string& line) {
        // The validators came from a server's headers: a line break in them would add a header.
        if (line.find_first_of("\r\n") != std::string::npos)
            return;
        if (curl_slist* more = lib.slistAppend(headers.get(), line.c_str())) {
            // The list grew: its head, more, now holds every entry, the old head among them.
            static_cast<void>(headers.release());
            headers.reset(more);
        }
    };
    if (!ifChanged.etag.empty())
        addHeader("If-None-Match: " + ifChanged.etag);
    if (!ifChanged.lastModified.empty())
        addHeader("If-Modified-Since: " + ifChanged.lastModified);
    if (headers)
        lib.easySetopt(handle, CURLOPT_HTTPHEADER, headers.get());

    const CURLcode result = lib.easyPerform(handle);
    if (result == CURLE_OPERATION_TIMEDOUT)
        answer.timeoutSeconds = TimeoutThatRanOut(errorText);

    long status = 0;
    lib.easyGetinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    // A proxy that wants credentials for the tunnel to an https server answers the CONNECT only.
    long tunnelStatus = 0;
    if (status == 0 && lib.easyGetinfo(handle, CURLINFO_HTTP_CONNECTCODE, &tunnelStatus) == CURLE_OK &&
        tunnelStatus == 407)
        status = tunnelStatus;
    answer.opened = status != 0;
    answer.status = static_cast<int>(status);
    answer.complete = result == CURLE_OK && !transfer.refused && answer.opened;
    if (answer.opened)
        answer.validators = transfer.validators;
    if (result != CURLE_OK && !transfer.refused) {
        Explain(lib, result, errorText, answer);
        long osError = 0;
        lib.easyGetinfo(handle, CURLINFO_OS_ERRNO, &osError);
        // "Connection refused" says more to a person than libcurl's whole sentence.
        if (answer.failure == HttpFailure::Connect && osError != 0)
            answer.detail = std::strerror(static_cast<int>(osError));
        // Reset or closed before the handshake was done: the TLS library's words for it vary,
        // the system's error and the missing answer do not.
        const bool handshake = result == CURLE_SSL_CONNECT_ERROR || result == CURLE_RECV_ERROR ||
                               result == CURLE_SEND_ERROR || result == CURLE_GOT_NOTHING;
        const std::string words = errorText;
        const bool closed =
            osError == ECONNRESET || osError == EPIPE || words.find("unexpected eof") != std::string::npos ||
            words.find("SSL_ERROR_SYSCALL") != std::string::npos || words.find("reset by peer") != std::string::npos;
        if (handshake && closed && !answer.opened && StartsWithHttps(url) && TlsHandshakeUnfinished(lib, handle))
            answer.failure = HttpFailure::HandshakeReset;
    }
    return answer;
}

long CurlHttpClient::TimeoutThatRanOut(const std::string& errorText) const
{
    // libcurl says which of its limits it was: "Connection timed out after ...", "Operation too
    // slow. ...", or "Operation timed out after ..." for the whole fetch.
    if (errorText.find("too slow") != std::string::npos)
        return m_options.stallTimeoutSeconds;
    if (errorText.find("Connection timed out") != std::string::npos ||
        errorText.find("Resolving timed out") != std::string::npos)
        return std::min(m_options.connectTimeoutSeconds, m_options.totalTimeoutSeconds);
    return m_options.totalTimeoutSeconds;
}

void CurlHttpClient::Cancel()
{
    m_cancelled = true;
}

}  // namespace pelivar
