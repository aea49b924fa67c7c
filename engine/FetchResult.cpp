/*
 * Turns the outcome of a fetch into one line for a person, and cuts the host out of an address.
 * The failure picks the sentence and the fields that go with that cause fill it in; no state is
 * kept between calls. Tr gets the pattern with its placeholders still in it, so the pattern must
 * match the translation key exactly.
 */
#include "engine/FetchResult.h"

#include "engine/Translation.h"

namespace pelivar {

namespace {

// An empty detail leaves the text as it is, so no colon dangles at the end.
std::string WithDetail(std::string text, const std::string& detail)
{
    return detail.empty() ? text : text + ": " + detail;
}

}  // namespace

std::string HostOfUrl(const std::string& url)
{
    std::size_t start = url.find("://");
    // An address without a scheme is read from its first character.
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
        return Tr("the proxy asks for a password");
    case FetchFailure::Connect:
        return WithDetail(FormatText(Tr("could not connect to {0}"), {result.host}), result.detail);
    // Zero seconds means the limit is not known, so the sentence leaves the number out.
    case FetchFailure::Timeout:
        return result.seconds > 0
                   ? FormatText(Tr("no answer from {0} within {1} s"), {result.host, std::to_string(result.seconds)})
                   : FormatText(Tr("no answer from {0} in time"), {result.host});
    case FetchFailure::Cancelled:
        return Tr("the fetch was cancelled");
    case FetchFailure::Broken:
        return WithDetail(FormatText(Tr("a broken answer from {0}"), {result.host}), result.detail);
    case FetchFailure::HandshakeReset:
        return FormatText(Tr("{0} closed the connection during the secure handshake"), {result.host});
    // The size is spelled out in the text, so it has to change together with MaxDocumentSize.
    case FetchFailure::TooLarge:
        return Tr("the answer is larger than 8 MiB");
    case FetchFailure::NotRatesDocument:
        return Tr("the answer is not a rates document");
    case FetchFailure::BadDate:
        return result.detail.empty()
                   ? std::string(Tr("the rates document has an impossible or future date"))
                   : FormatText(Tr("the rates document has an impossible or future date ({0})"), {result.detail});
    case FetchFailure::WriteFailed:
        // Without a file the detail says why there is none.
        return result.file.empty() && !result.detail.empty()
                   ? result.detail
                   : WithDetail(FormatText(Tr("could not write {0}"), {result.file}), result.detail);
    }
    // Reached only by a value outside the enumerators; with no default case, compilers can warn
    // about a cause left unworded.
    return {};
}

}  // namespace pelivar
