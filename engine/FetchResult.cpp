#include "engine/FetchResult.h"

namespace pelivar {

namespace {

std::string WithDetail(std::string text, const std::string& detail)
{
    return detail.empty() ? text : text + ": " + detail;
}

}  // namespace

std::string HostOfUrl(const std::string& url)
{
    std::size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    const std::size_t end = url.find_first_of("/?#", start);
    std::string host = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::size_t at = host.rfind('@');  // no user name or password in what is shown
    return at == std::string::npos ? host : host.substr(at + 1);
}

// Each cause is worded here once, for the companion's status line and the History window alike,
// whichever HTTP back end found it.
std::string FetchFailureText(const FetchResult& result)
{
    switch (result.failure) {
    case FetchFailure::None:
        return {};
    case FetchFailure::Status:
        return "HTTP " + std::to_string(result.status);
    case FetchFailure::ProxyAuth:
        return "the proxy asks for a password";
    case FetchFailure::Connect:
        return WithDetail("could not connect to " + result.host, result.detail);
    case FetchFailure::Timeout:
        return result.seconds > 0 ? "no answer from " + result.host + " within " + std::to_string(result.seconds) + " s"
                                  : "no answer from " + result.host + " in time";
    case FetchFailure::Cancelled:
        return "the fetch was cancelled";
    case FetchFailure::Broken:
        return WithDetail("a broken answer from " + result.host, result.detail);
    case FetchFailure::TooLarge:
        return "the answer is larger than 8 MiB";
    case FetchFailure::NotRatesDocument:
        return "the answer is not a rates document";
    case FetchFailure::BadDate:
        return "the rates document has an impossible or future date" +
               (result.detail.empty() ? std::string() : " (" + result.detail + ")");
    case FetchFailure::WriteFailed:
        return WithDetail("could not write " + result.file, result.detail);
    }
    return {};
}

}  // namespace pelivar
