#pragma once
#include <atomic>
#include <string>

#include "engine/FetchLimit.h"
#include "engine/Platform.h"

namespace pelivar {

// The key-exchange groups a TLS handshake offers: X25519, P-256 and P-384 keep the ClientHello
// within one packet (a post-quantum group's key share does not, and the bank's firewall resets
// such a connection).
constexpr const char* TlsGroups = "X25519:P-256:P-384";

// HTTP GET over libcurl's easy interface: 1024-byte pieces, the system's proxy variables,
// verified TLS offering only the key-exchange groups TlsGroups, at most 5 redirects and never
// from https to http, bounded waits.
class CurlHttpClient : public HttpClient {
public:
    struct Options {
        long connectTimeoutSeconds = 30;
        // The transfer gives up when less than one byte per second arrives for this long.
        long stallTimeoutSeconds = 30;
        // The whole fetch, redirects included, gives up after this long however fast bytes come.
        long totalTimeoutSeconds = FetchTimeLimitSeconds;
        // Extra certificate authority file; empty keeps the system's store. Tests only.
        std::string caFile;
    };

    CurlHttpClient();
    explicit CurlHttpClient(Options options);
    ~CurlHttpClient() override;
    using HttpClient::Get;
    HttpAnswer Get(const std::string& url, const std::string& userAgent, const HttpValidators& ifChanged,
                   const std::function<bool(const char*, std::size_t)>& sink) override;
    void Cancel() override;
    // The shared cancel flag, for the transfer's progress callback.
    bool SharedCancelled() const { return SharedCancelSet(); }

private:
    // The limit a CURLE_OPERATION_TIMEDOUT with libcurl's errorText ran into, in seconds.
    long TimeoutThatRanOut(const std::string& errorText) const;

    Options m_options;
    std::atomic<bool> m_cancelled{false};
    static_assert(std::atomic<bool>::is_always_lock_free, "Cancel is called from signal handlers");
};

}  // namespace pelivar
