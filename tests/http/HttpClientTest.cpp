// The HTTP service on its own: what it reports for each kind of answer, and how it hands
// the body over.

#include <algorithm>
#include <cstdint>

#include "tests/http/HttpFixture.h"

namespace pelivar::test {
namespace {

// Drives an HttpClient directly, without the engine, through a Get helper whose sink collects the
// body and measures the pieces. The tests then compare the reported answer (opened, status,
// complete) and the collected bytes with what the server was told to send. Where the curl client
// is built, further tests cover proxies and TLS, using a second client that trusts the test
// server's certificate.
class HttpClientTest : public HttpFixture {
protected:
    struct Received {
        HttpAnswer answer;
        std::string body;
        std::size_t pieces = 0;
        std::size_t largestPiece = 0;
    };

    // The default limit can never be exceeded, so the sink accepts everything unless a test passes
    // a smaller one.
    Received Get(HttpClient& client, const std::string& url, std::size_t refuseAfter = SIZE_MAX)
    {
        Received received;
        received.answer = client.Get(url, "pelivar-test", [&](const char* data, std::size_t size) {
            // The piece is kept before the limit is checked, so a refused piece is still part of
            // body and still counted.
            received.body.append(data, size);
            ++received.pieces;
            received.largestPiece = std::max(received.largestPiece, size);
            // Returning false tells the client to stop the transfer.
            return received.body.size() <= refuseAfter;
        });
        return received;
    }
};

// The path is either one on the loopback server or a full address. A status of 0 goes with an
// answer that never opened.
struct Expected {
    const char* name;
    std::string path;
    bool opened;
    int status;
    bool complete;
};

TEST_F(HttpClientTest, ReportsStatusAndCompletenessOfEachAnswer)
{
    // The three results are independent. A 404 is complete, because its body arrived whole, while
    // a cut-off or stalled 200 is not. After six redirects the client reports the 302 at which it
    // gave up, and counts that as incomplete. A server that accepts the request but says nothing
    // is reported as not opened, just like a refused connection.
    const Expected cases[] = {
        {"document", "/mode/doc", true, 200, true},
        {"404", "/mode/status?code=404", true, 404, true},
        {"500", "/mode/status?code=500", true, 500, true},
        {"empty body", "/mode/empty", true, 200, true},
        {"cut off", "/mode/cut", true, 200, false},
        {"redirect followed", "/mode/redirect?to=/mode/html", true, 200, true},
        {"five redirects", "/mode/hops?n=5", true, 200, true},
        {"six redirects", "/mode/hops?n=6", true, 302, false},
        {"refused", RefusedUrl(), false, 0, false},
        // Never a stall, yet the whole document would take days: the fetch has an end of its own.
        {"trickles two bytes a second", "/mode/trickle?seconds=30", true, 200, false},
        {"unresolvable", std::string("http://") + test::UnresolvableHost + "/", false, 0, false},
        {"stalled", "/mode/stall", true, 200, false},
        {"silent after the request", "/mode/silent", false, 0, false},
        {"connect never completes", server.BlackholeUrl(), false, 0, false},
    };
    for (const Expected& expected : cases) {
        SCOPED_TRACE(expected.name);
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix. Full addresses are used as they are and the others are put on the loopback
        // server.
        const std::string url = expected.path.rfind("http", 0) == 0 ? expected.path : server.Url(expected.path);
        const HttpAnswer answer = Get(*platform.http, url).answer;
        EXPECT_EQ(answer.opened, expected.opened);
        EXPECT_EQ(answer.status, expected.status);
        EXPECT_EQ(answer.complete, expected.complete);
    }
}

TEST_F(HttpClientTest, BodyArrivesWholeInPiecesOfAtMost1024Bytes)
{
    const std::string expected = server.Fetch("/mode/large");
    const Received received = Get(*platform.http, server.Url("/mode/large"));
    EXPECT_TRUE(received.answer.complete);
    EXPECT_TRUE(received.body == expected);
    EXPECT_LE(received.largestPiece, 1024u);
    // Follows from the size limit: 5000 bytes, for example, need at least 5 pieces, and the
    // rounded-down division asks for 4.
    EXPECT_GE(received.pieces, expected.size() / 1024);
}

TEST_F(HttpClientTest, SinkThatRefusesStopsTheTransfer)
{
    const Received received = Get(*platform.http, server.Url("/mode/large"), 10000);
    EXPECT_TRUE(received.answer.opened);
    EXPECT_FALSE(received.answer.complete);
    // The sink accepts pieces as long as the total is at most 10000. One more piece of up to 1024
    // bytes may then be added before it refuses, which gives 11024 at most.
    EXPECT_LE(received.body.size(), 10000u + 1024u);
}

TEST_F(HttpClientTest, CancelEndsTheRunningFetchAndEveryLaterOne)
{
    // Cancelled from the sink here; the companion cancels from its signal handler. The server
    // sends the rest after 30 seconds, so a client that goes on still ends.
    bool cancelled = false;
    const HttpAnswer answer =
        platform.http->Get(server.Url("/mode/trickle?seconds=30"), "pelivar-test", [&](const char*, std::size_t) {
            // Cancels on the first piece only, in the middle of the transfer.
            if (!cancelled)
                platform.http->Cancel();
            cancelled = true;
            // The sink goes on accepting, so only the cancel can be what ends the transfer.
            return true;
        });
    // Shows that the sink was reached at all; a fetch that failed earlier would also be
    // incomplete.
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(answer.complete);

    // Taken after the cancelled fetch, so the comparison below sees only requests made by the
    // later one.
    const int requests = server.RequestCount();
    EXPECT_FALSE(Get(*platform.http, server.Url("/mode/doc")).answer.complete);
    EXPECT_EQ(server.RequestCount(), requests) << "a cancelled client went on fetching";
}

#ifdef PELIVAR_CURL_CLIENT
TEST_F(HttpClientTest, GoesThroughTheProxyNamedByTheEnvironment)
{
    // The loopback server answers a proxy's request too: a host no resolver knows is reached
    // only when the request goes through it.
    ScopedEnv proxy("http_proxy", server.Url(""));
    const Received received = Get(*platform.http, "http://rates.example.invalid/mode/doc?date=2026-12-15");
    EXPECT_TRUE(received.answer.complete);
    EXPECT_EQ(received.answer.status, 200);
    // The loopback server's own copy of the same document shows that the proxied body is the right
    // one and not some error page.
    EXPECT_TRUE(received.body == server.Fetch("/mode/doc?date=2026-12-15"));
}

TEST_F(HttpClientTest, AProxyThatAsksForCredentialsIsSeenAsSuch)
{
    LoopbackProxy proxy;
    if (!proxy.Running())
        GTEST_SKIP() << "no test proxy (python3) here";
    proxy.AskForCredentials("Basic");
    struct Case {
        const char* variable;
        std::string url;
    } cases[] = {
        {"http_proxy", server.Url("/mode/doc")},
        // The tunnel to an https server is what the proxy refuses.
        {"https_proxy", "https://127.0.0.1:" + std::to_string(server.Port()) + "/mode/doc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        ScopedEnv setting(c.variable, "http://" + proxy.Address());
        proxy.Reset();
        proxy.AskForCredentials("Basic");
        const Received received = Get(*platform.http, c.url);
        EXPECT_TRUE(received.answer.opened);
        EXPECT_EQ(received.answer.status, 407);
        EXPECT_EQ(proxy.RequestCount(), 1);
    }
}

// With the test server's certificate trusted, TLS works, and a verified fetch never lets
// itself be redirected to plain http.
class TrustedTlsTest : public HttpClientTest {
protected:
    void SetUp() override
    {
        HttpClientTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for here
        // before going on.
        if (IsSkipped())
            return;
        if (!tls.Running() || tls.CertificateFile().empty())
            GTEST_SKIP() << "no TLS loopback server (python3 with openssl) here";
        CurlHttpClient::Options options;
        // Makes the server's own certificate a trusted one for this client alone; the client in
        // platform.http is left as it was.
        options.caFile = tls.CertificateFile();
        trusting = std::make_unique<CurlHttpClient>(options);
    }

    LoopbackServer tls{0, LoopbackServer::Scheme::Https};
    std::unique_ptr<CurlHttpClient> trusting;
};

// Uses two servers: tls gives the answers, and the plain http one serves only as a forbidden
// destination that must stay unvisited.
TEST_F(TrustedTlsTest, RedirectsStayOnHttps)
{
    // In the last row the client stops at the redirect, so the 302 itself is the reported status
    // and the answer is incomplete.
    const Expected cases[] = {
        {"document over https", "/mode/doc", true, 200, true},
        {"https to https", "/mode/redirect?to=/mode/doc", true, 200, true},
        {"https to plain http", "/mode/redirect?to=" + server.Url("/mode/doc"), true, 302, false},
    };
    for (const Expected& expected : cases) {
        SCOPED_TRACE(expected.name);
        const Received received = Get(*trusting, tls.Url(expected.path));
        EXPECT_EQ(received.answer.opened, expected.opened);
        EXPECT_EQ(received.answer.status, expected.status);
        EXPECT_EQ(received.answer.complete, expected.complete);
    }
    EXPECT_EQ(server.RequestCount(), 0) << "the plain http server was reached";
}

// The handshake offers X25519, P-256 and P-384 and nothing else: a post-quantum group's key share
// makes a hello larger than one packet, which the bank's firewall answers with a reset.
TEST_F(HttpClientTest, TheHandshakeOffersOnlyTheThreeGroups)
{
    TempFolder served;
    WriteBytes(served / "nbrfxrates.xml", server.Fetch("/mode/doc"));
    TlsHelloServer tls(served.Path(), TlsHelloServer::Mode::Serve);
    if (!tls.Running())
        GTEST_SKIP() << "no openssl command here";
    CurlHttpClient::Options options;
    options.caFile = tls.CertificateFile();
    CurlHttpClient trusting(options);
    const Received received = Get(trusting, tls.Url("/nbrfxrates.xml"));
    EXPECT_TRUE(received.answer.complete) << received.answer.detail;
    EXPECT_EQ(received.answer.status, 200);
    EXPECT_EQ(tls.OfferedGroups(), (std::vector<std::string>{"001d", "0017", "0018"}));
}

TEST_F(HttpClientTest, AResetDuringTheHandshakeIsAReasonOfItsOwn)
{
    TempFolder recorded;
    TlsHelloServer tls(recorded.Path(), TlsHelloServer::Mode::Reset);
    if (!tls.Running())
        GTEST_SKIP() << "no TLS hello server (python3) here";
    const FetchResult result = engine->DownloadFile(tls.Url("/nbrfxrates.xml"), target);
    EXPECT_EQ(result.failure, FetchFailure::HandshakeReset) << FetchFailureText(result);
    EXPECT_EQ(FetchFailureText(result), "127.0.0.1:" + tls.Url("").substr(tls.Url("").rfind(':') + 1) +
                                            " closed the connection during the secure handshake");
    EXPECT_EQ(tls.OfferedGroups().size(), 3u);
    EXPECT_FALSE(Exists(target));

    // A refused connection and a certificate the client does not trust are other reasons.
    EXPECT_EQ(engine->DownloadFile("https://127.0.0.1:" + RefusedUrl().substr(17), target).failure,
              FetchFailure::Connect);
}

TEST_F(TrustedTlsTest, AnUntrustedCertificateIsNoReset)
{
    const FetchResult result = engine->DownloadFile(tls.Url("/nbrfxrates.xml"), target);
    EXPECT_EQ(result.failure, FetchFailure::Broken) << FetchFailureText(result);
}

TEST_F(TrustedTlsTest, DefaultClientDoesNotTrustTheSameServer)
{
    // The address is one that the trusting client fetches successfully in the test above.
    EXPECT_FALSE(Get(*platform.http, tls.Url("/mode/doc")).answer.complete);
    // Not opened means the attempt ended during the TLS handshake, before there was an HTTP status
    // to report.
    EXPECT_FALSE(Get(*platform.http, tls.Url("/mode/doc")).answer.opened);
}
#endif

}  // namespace
}  // namespace pelivar::test
