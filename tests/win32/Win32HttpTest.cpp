// What the system's HTTP calls would do on their own and the client must not let them: block
// beyond the fetch's limit or past a cancel, or keep whatever headers a server sends.

#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <atomic>
#include <memory>

#include "tests/support/LoopbackServer.h"
#include "tests/support/TestSupport.h"
#include "platform/win32/WinHttpClient.h"

namespace pelivar {
namespace {

std::string Fetch(HttpClient& client, const std::string& url, HttpAnswer& answer)
{
    std::string body;
    answer = client.Get(url, "win32_tests.exe", [&](const char* data, std::size_t size) {
        body.append(data, size);
        return true;
    });
    return body;
}

class WinHttp : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.Running())
            GTEST_SKIP() << "no loopback server (PELIVAR_LOOPBACK_PORT)";
    }
    test::LoopbackServer server;
};

TEST_F(WinHttp, EveryFetchGoesToTheServerNotToTheCache)
{
    WinHttpClient client;
    for (const char* body : {"first answer", "second answer", "third answer"}) {
        server.SetBody(body);
        HttpAnswer answer;
        EXPECT_EQ(Fetch(client, server.Url("/nbrfxrates.xml"), answer), body);
        EXPECT_TRUE(answer.complete);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.failure, HttpFailure::None);
    }
    EXPECT_EQ(server.RequestCount(), 3);
}

TEST_F(WinHttp, StalledServerIsGivenUpOn)
{
    // The program waits 30 seconds; the same client with a short patience and a long limit.
    // The server hangs up by itself after 20 seconds, so a client that never gives up still ends.
    WinHttpClient client(2000, 60000);
    HttpAnswer answer;
    const std::string body = Fetch(client, server.Url("/mode/stall?start=100&seconds=20"), answer);
    EXPECT_TRUE(answer.opened);
    EXPECT_FALSE(answer.complete);
    EXPECT_EQ(answer.failure, HttpFailure::Timeout) << answer.detail;
    EXPECT_EQ(answer.timeoutSeconds, 2);
    EXPECT_EQ(body.size(), 100u);
}

TEST_F(WinHttp, WholeFetchEndsByItsLimitWhateverTheServerDoes)
{
    // Each step alone is patient (30 s, and the servers hold out for a minute): only the limit of
    // the whole fetch, 3 s, can end these, and the answer says which limit ran out.
    struct Case {
        const char* name;
        std::string url;
    };
    const std::string neverAccepts = server.BlackholeUrl();
    const Case cases[] = {
        {"silent after the request", server.Url("/mode/silent?seconds=60")},
        {"headers one byte each half second", server.Url("/mode/headertrickle?seconds=60")},
        {"redirect to an https port that never accepts",
         server.Url("/mode/redirect?to=https" + neverAccepts.substr(4))},
        {"body two bytes a second", server.Url("/mode/trickle?seconds=60")},
    };
    WinHttpClient client(30000, 3000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpAnswer answer;
        Fetch(client, c.url, answer);
        EXPECT_FALSE(answer.complete);
        EXPECT_EQ(answer.failure, HttpFailure::Timeout) << answer.detail;
        EXPECT_EQ(answer.timeoutSeconds, 3);
    }
}

std::size_t PeakPrivateBytes()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    return K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters) ? counters.PeakPagefileUsage : 0;
}

bool UnderWine()
{
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

TEST_F(WinHttp, HeadersBeyondTheLimitAreRefusedWithoutCostingMemory)
{
    // A hundred thousand headers of a kilobyte: 100 MB that would sit in memory if kept.
    const std::size_t before = PeakPrivateBytes();
    WinHttpClient client(30000, 3000);
    HttpAnswer answer;
    Fetch(client, server.Url("/mode/headerbomb?count=100000&size=1024"), answer);
    EXPECT_FALSE(answer.complete);
    if (UnderWine()) {
        // Wine's WinHTTP keeps every header, whatever WINHTTP_OPTION_MAX_RESPONSE_HEADER_SIZE
        // says: there the fetch's limit is what ends such an answer, and what it cost is kept.
        EXPECT_EQ(answer.failure, HttpFailure::Timeout) << answer.detail;
        RecordProperty("peak_growth_kib", static_cast<int>((PeakPrivateBytes() - before) / 1024));
        return;
    }
    EXPECT_EQ(answer.failure, HttpFailure::Protocol) << answer.detail;
    EXPECT_LT(PeakPrivateBytes() - before, 16u * 1024 * 1024);
}

TEST_F(WinHttp, HeadersOverTheCapThatArriveWholeAreRefused)
{
    // 200 KB of headers, sent at once: refused by WinHTTP's cap, or once received where the
    // cap is not kept.
    WinHttpClient client(30000, 60000);
    HttpAnswer answer;
    const std::string body = Fetch(client, server.Url("/mode/headerbomb?count=200&size=1024"), answer);
    EXPECT_FALSE(answer.complete);
    EXPECT_EQ(answer.failure, HttpFailure::Protocol) << answer.detail;
    EXPECT_EQ(body, "");
}

TEST_F(WinHttp, FailuresSayWhy)
{
    WinHttpClient client(30000, 60000);
    HttpAnswer answer;
    Fetch(client, test::RefusedUrl(), answer);
    EXPECT_FALSE(answer.opened);
    EXPECT_EQ(answer.failure, HttpFailure::Connect);
    EXPECT_FALSE(answer.detail.empty());

    Fetch(client, std::string("http://") + test::UnresolvableHost + "/", answer);
    EXPECT_EQ(answer.failure, HttpFailure::Connect);
    EXPECT_FALSE(answer.detail.empty());

    Fetch(client, server.Url("/mode/hops?n=6"), answer);
    EXPECT_EQ(answer.status, 302);
    EXPECT_EQ(answer.failure, HttpFailure::Protocol);

    Fetch(client, server.Url("/mode/cut"), answer);
    EXPECT_TRUE(answer.opened);
    EXPECT_FALSE(answer.complete);
    EXPECT_EQ(answer.failure, HttpFailure::Protocol);

    // An error page is a complete answer; what its status means is for the caller.
    Fetch(client, server.Url("/mode/status?code=503"), answer);
    EXPECT_EQ(answer.status, 503);
    EXPECT_TRUE(answer.complete);
    EXPECT_EQ(answer.failure, HttpFailure::None);
}

// A Get on a thread of its own, as the tray program's worker runs one.
struct BackgroundGet {
    BackgroundGet(HttpClient& c, std::string u) : client(&c), url(std::move(u)) {}
    HttpClient* client;
    std::string url;
    HttpAnswer answer;
    HANDLE thread = nullptr;

    static DWORD WINAPI Run(void* self)
    {
        auto& get = *static_cast<BackgroundGet*>(self);
        Fetch(*get.client, get.url, get.answer);
        return 0;
    }
    void Start() { thread = CreateThread(nullptr, 0, Run, this, 0, nullptr); }
    // True when the Get ended within the watchdog's minute.
    bool Ended()
    {
        const bool ended = WaitForSingleObject(thread, 60000) == WAIT_OBJECT_0;
        CloseHandle(thread);
        return ended;
    }
};

TEST_F(WinHttp, CancelEndsAFetchBlockedBeforeTheAnswer)
{
    // The server stays silent for two minutes and each step waits 30 s: only the cancel ends these.
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "the owner's shared flag" : "Cancel()");
        server.Reset();
        WinHttpClient client(30000, 120000);
        auto flag = std::make_shared<std::atomic<bool>>(false);
        client.ShareCancelFlag(flag);
        BackgroundGet get(client, server.Url("/mode/silent?seconds=120"));
        get.Start();
        ASSERT_NE(get.thread, nullptr);
        for (int i = 0; i < 600 && server.RequestCount() == 0; ++i)
            Sleep(50);
        if (shared)
            flag->store(true);
        else
            client.Cancel();
        ASSERT_TRUE(get.Ended());
        EXPECT_EQ(get.answer.failure, HttpFailure::Cancelled);
        EXPECT_FALSE(get.answer.complete);

        // Every later Get ends at once, without a request.
        const int requests = server.RequestCount();
        HttpAnswer later;
        Fetch(client, server.Url("/mode/doc"), later);
        EXPECT_EQ(later.failure, HttpFailure::Cancelled);
        EXPECT_EQ(server.RequestCount(), requests);
    }
}

}  // namespace
}  // namespace pelivar
