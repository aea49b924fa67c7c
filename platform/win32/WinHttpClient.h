#pragma once
#include <atomic>

#include "engine/FetchLimit.h"
#include "engine/Platform.h"

namespace pelivar {

// WinHTTP with the system's proxy settings. The request runs on a thread of its own while the
// calling thread feeds the sink and watches the clock and the cancel flags: WinHTTP's calls
// block, and only this way can the whole fetch end by its limit or at a cancel within a second,
// whatever the server does (stays silent, trickles its headers, never accepts).
class WinHttpClient : public HttpClient {
public:
    // Resolve, connect, send and receive time-outs, and the limit of a whole fetch, in
    // milliseconds; the program keeps the defaults.
    explicit WinHttpClient(unsigned long timeoutMs = 30000, unsigned long fetchLimitMs = FetchTimeLimitSeconds * 1000);
    using HttpClient::Get;
    HttpAnswer Get(const std::string& url, const std::string& userAgent, const HttpValidators& ifChanged,
                   const std::function<bool(const char*, std::size_t)>& sink) override;
    // Only stores a flag: safe from a signal or console control handler.
    void Cancel() override;

private:
    bool Stopping() const { return m_cancelled.load() || SharedCancelSet(); }

    unsigned long m_timeoutMs;
    unsigned long m_fetchLimitMs;
    std::atomic<bool> m_cancelled{false};
};

}  // namespace pelivar
