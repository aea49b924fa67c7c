#pragma once
// An engine on the real back ends of this machine (files, XML, HTTP) with a fixed clock, a
// throw-away folder holding the stored document, and the loopback web server.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/DateTime.h"
#include "engine/Engine.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RefreshSequences.h"
#include "tests/support/TestSupport.h"

#ifndef _WIN32
#include "platform/posix/CurlHttpClient.h"
#define PELIVAR_CURL_CLIENT 1
#endif

namespace pelivar::test {

inline std::string StoredDocument(const std::string& date)
{
    return RatesDocument(date,
                         "      <Rate currency=\"EUR\">4.9771</Rate>\n"
                         "      <Rate currency=\"USD\">4.6123</Rate>");
}

class HttpFixture : public ::testing::Test {
protected:
    HttpFixture()
    {
        clock = &InstallFakeClock(platform, Today() + EncodeTime(14, 0, 0));
        if (std::unique_ptr<HttpClient> impatient = ImpatientHttpClient())
            platform.http = std::move(impatient);
        engine = std::make_unique<RatesEngine>(platform);
        engine->RatesFile = target;
        engine->RefreshTime = EncodeTime(13, 30, 2);
        engine->OnRefresh = [this](RefreshOutcome outcome) { outcomes.push_back(outcome); };
        // What paces fetches lives in the program folder, which on Windows is the user's own:
        // no test inherits another's.
        ForgetAttempts();
    }
    ~HttpFixture() override { ForgetAttempts(); }

    void ForgetAttempts()
    {
        std::error_code ignored;
        if (!engine->AttemptsPath().empty())
            std::filesystem::remove(engine->AttemptsPath(), ignored);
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
    std::vector<RefreshOutcome> outcomes;
    LoopbackServer server;
};

}  // namespace pelivar::test
