#include "CurlHttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <strings.h>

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

void InitialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

CurlHttpClient::CurlHttpClient() : CurlHttpClient(Options{}) {}

CurlHttpClient::CurlHttpClient(Options options) : m_options(std::move(options))
{
    InitialiseCurlOnce();
}

CurlHttpClient::~CurlHttpClient() = default;

HttpAnswer CurlHttpClient::Get(const std::string& url, const std::string& userAgent,
                               const std::function<bool(const char*, std::size_t)>& sink)
{
    HttpAnswer answer;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl || m_cancelled)
        return answer;

    Transfer transfer{&sink, &m_cancelled};
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_USERAGENT, userAgent.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
    // A fetch that starts verified stays verified: no downgrade to plain http on a redirect.
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, StartsWithHttps(url) ? "https" : "http,https");
    curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, static_cast<long>(PieceSize));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    // The fetch blocks the tray's one thread: a dead network must not hold it for ever.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, m_options.connectTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, m_options.stallTimeoutSeconds);
    // A server that trickles a few bytes a second never stalls; this bounds it too.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, m_options.totalTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, CheckCancelled);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    if (!m_options.caFile.empty())
        curl_easy_setopt(handle, CURLOPT_CAINFO, m_options.caFile.c_str());

    const CURLcode result = curl_easy_perform(handle);

    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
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
