#pragma once
// An engine on the real back ends of this machine (files, XML, HTTP) with a fixed clock, a
// throw-away folder holding the stored document, and the loopback web server.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DateTime.h"
#include "Engine.h"
#include "LoopbackServer.h"
#include "TestSupport.h"

#if __has_include("CurlHttpClient.h")
#include "CurlHttpClient.h"
#define PELIVAR_CURL_CLIENT 1
#endif

namespace pelivar::test {

// Seconds after which the tests' client gives up on a connect or a stalled transfer (the
// program waits 30), and on a whole fetch (the program allows a minute).
constexpr long TestPatienceSeconds = 2;
constexpr long TestFetchLimitSeconds = 6;

inline std::string StoredDocument(const std::string& date)
{
    return RatesDocument(date, "      <Rate currency=\"EUR\">4.9771</Rate>\n"
                               "      <Rate currency=\"USD\">4.6123</Rate>");
}

class HttpFixture : public ::testing::Test {
protected:
    HttpFixture()
    {
        clock = &InstallFakeClock(platform, Today() + EncodeTime(14, 0, 0));
#ifdef PELIVAR_CURL_CLIENT
        // Same client, only a shorter patience, so a dead server costs seconds, not half a minute.
        CurlHttpClient::Options options;
        options.connectTimeoutSeconds = TestPatienceSeconds;
        options.stallTimeoutSeconds = TestPatienceSeconds;
        options.totalTimeoutSeconds = TestFetchLimitSeconds;
        platform.http = std::make_unique<CurlHttpClient>(options);
#endif
        engine = std::make_unique<RatesEngine>(platform);
        engine->RatesFile = target;
        engine->RefreshTime = EncodeTime(13, 30, 2);
        engine->TrayTip = [this](const std::string& tip) { tips.push_back(tip); };
    }

    void SetUp() override
    {
        if (!server.Running())
            GTEST_SKIP() << "the loopback server (python3) is not available";
        engine->Url = server.Url("/nbrfxrates.xml");
    }

    NoProxy noProxy;
    TempFolder home;
    ScopedEnv config{"XDG_CONFIG_HOME", home.Path()};
    TempFolder folder;
    const std::string target = folder / "exrate.xml";
    Platform platform = MakePlatform();
    FakeClock* clock = nullptr;
    std::unique_ptr<RatesEngine> engine;
    std::vector<std::string> tips;
    LoopbackServer server;
};

}  // namespace pelivar::test
