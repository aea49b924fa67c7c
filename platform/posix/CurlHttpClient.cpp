#include "CurlHttpClient.h"

namespace pelivar {

// Placeholder until the real client lands.
CurlHttpClient::CurlHttpClient() = default;
CurlHttpClient::~CurlHttpClient() = default;

HttpAnswer CurlHttpClient::Get(const std::string&, const std::string&,
                               const std::function<bool(const char*, std::size_t)>&)
{
    return {};
}

}  // namespace pelivar
