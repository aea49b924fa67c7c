#pragma once
#include <atomic>

#include "FetchLimit.h"
#include "Platform.h"

namespace pelivar {

// WinInet with the system's proxy settings; the cache is neither read nor written.
class WinInetHttpClient : public HttpClient {
public:
    // Connect and receive time-outs, and the limit of a whole fetch, in milliseconds; the
    // program keeps the defaults.
    explicit WinInetHttpClient(unsigned long timeoutMs = 30000,
                               unsigned long fetchLimitMs = FetchTimeLimitSeconds * 1000);
    HttpAnswer Get(const std::string& url, const std::string& userAgent,
                   const std::function<bool(const char*, std::size_t)>& sink) override;
    void Cancel() override;

private:
    unsigned long m_timeoutMs;
    unsigned long m_fetchLimitMs;
    std::atomic<bool> m_cancelled{false};
};

}  // namespace pelivar
