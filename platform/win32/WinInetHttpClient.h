#pragma once
#include "Platform.h"

namespace pelivar {

// WinInet with the system's proxy settings; the cache is neither read nor written.
class WinInetHttpClient : public HttpClient {
public:
    // Connect and receive time-outs in milliseconds; the program keeps the default.
    explicit WinInetHttpClient(unsigned long timeoutMs = 30000);
    HttpAnswer Get(const std::string& url, const std::string& userAgent,
                   const std::function<bool(const char*, std::size_t)>& sink) override;

private:
    unsigned long m_timeoutMs;
};

}  // namespace pelivar
