#pragma once
#include "Platform.h"

namespace pelivar {

// libcurl's easy interface, 1024-byte pieces, the system's proxy variables.
class CurlHttpClient : public HttpClient {
public:
    CurlHttpClient();
    ~CurlHttpClient() override;
    HttpAnswer Get(const std::string& url, const std::string& userAgent,
                   const std::function<bool(const char*, std::size_t)>& sink) override;
};

}  // namespace pelivar
