#pragma once
// An engine on the real back ends of this machine, with a fixed clock and a throw-away
// application-data folder.

#include <gtest/gtest.h>

#include "Engine.h"
#include "TestSupport.h"

namespace pelivar::test {

class EngineFixture : public ::testing::Test {
protected:
    EngineFixture()
    {
        clock = &InstallFakeClock(platform);
        engine = std::make_unique<RatesEngine>(platform);
    }

    TempFolder home;
    ScopedEnv config{"XDG_CONFIG_HOME", home.Path()};
    Platform platform = MakePlatform();
    FakeClock* clock = nullptr;
    std::unique_ptr<RatesEngine> engine;
};

}  // namespace pelivar::test
