// What WinInet would do on its own and the client must not let it: answer from its cache,
// or wait for a stalled server without end.

#include <gtest/gtest.h>

#include <windows.h>

#include "LoopbackServer.h"
#include "WinInetHttpClient.h"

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

class WinInetHttp : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.Running())
            GTEST_SKIP() << "no loopback server (PELIVAR_LOOPBACK_PORT)";
    }
    test::LoopbackServer server;
};

TEST_F(WinInetHttp, EveryFetchGoesToTheServerNotToTheCache)
{
    WinInetHttpClient client;
    for (const char* body : {"first answer", "second answer", "third answer"}) {
        server.SetBody(body);
        HttpAnswer answer;
        EXPECT_EQ(Fetch(client, server.Url("/nbrfxrates.xml"), answer), body);
        EXPECT_TRUE(answer.complete);
        EXPECT_EQ(answer.status, 200);
    }
    EXPECT_EQ(server.RequestCount(), 3);
}

bool UnderWine()
{
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

TEST_F(WinInetHttp, StalledServerIsGivenUpOn)
{
    // Wine's InternetReadFile waits for the whole buffer or the end, whatever the time-out.
    if (UnderWine())
        GTEST_SKIP() << "Wine's WinInet does not apply the receive time-out to reads";
    // The program waits 30 seconds; the same client with a short patience. The server hangs
    // up by itself after 20 seconds, so a client that never gives up still ends.
    WinInetHttpClient client(2000);
    HttpAnswer answer;
    const std::string body = Fetch(client, server.Url("/mode/stall?start=100&seconds=20"), answer);
    EXPECT_TRUE(answer.opened);
    EXPECT_FALSE(answer.complete);
    EXPECT_EQ(body.size(), 100u);
}

}  // namespace
}  // namespace pelivar
