#include "CurlHttpClient.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <strings.h>

#include <algorithm>
#include <memory>

namespace pelivar {

namespace {

constexpr std::size_t PieceSize = 1024;

struct Transfer {
    const std::function<bool(const char*, std::size_t)>* sink;
    const std::atomic<bool>* cancelled;
    bool refused = false;
};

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
    return static_cast<Transfer*>(user)->cancelled->load() ? 1 : 0;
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
    const bool found = Find(library, "curl_global_init", globalInit) && Find(library, "curl_easy_init", curl.easyInit) &&
                       Find(library, "curl_easy_cleanup", curl.easyCleanup) &&
                       Find(library, "curl_easy_setopt", curl.easySetopt) &&
                       Find(library, "curl_easy_perform", curl.easyPerform) &&
                       Find(library, "curl_easy_getinfo", curl.easyGetinfo);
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

}  // namespace

CurlHttpClient::CurlHttpClient() : CurlHttpClient(Options{}) {}

CurlHttpClient::CurlHttpClient(Options options) : m_options(std::move(options)) {}

CurlHttpClient::~CurlHttpClient() = default;

HttpAnswer CurlHttpClient::Get(const std::string& url, const std::string& userAgent,
                               const std::function<bool(const char*, std::size_t)>& sink)
{
    HttpAnswer answer;
    const CurlLibrary* library = Curl();
    if (!library)
        return answer;
    const CurlLibrary& lib = *library;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(lib.easyInit(), lib.easyCleanup);
    if (!curl || m_cancelled)
        return answer;

    Transfer transfer{&sink, &m_cancelled};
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
    if (!m_options.caFile.empty())
        lib.easySetopt(handle, CURLOPT_CAINFO, m_options.caFile.c_str());

    const CURLcode result = lib.easyPerform(handle);

    long status = 0;
    lib.easyGetinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    answer.opened = status != 0;
    answer.status = static_cast<int>(status);
    answer.complete = result == CURLE_OK && !transfer.refused && answer.opened;
    return answer;
}

void CurlHttpClient::Cancel()
{
    m_cancelled = true;
}

}  // namespace pelivar
