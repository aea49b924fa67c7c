#pragma once
// An engine on the build's files, profile and XML back ends, with a fixed clock and the
// application-data folder in a throw-away folder.

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "tests/support/TestSupport.h"

namespace pelivar::test {

class EngineFixture : public ::testing::Test {
protected:
    EngineFixture() { engine = std::make_unique<RatesEngine>(platform); }

    // The separator the engine joins its paths with.
    std::string Separator() const { return std::string(1, fakes.folders.PathSeparator()); }

    TempFolder home;
    FakePlatform fakes{home.Path()};
    Platform& platform = fakes.platform;
    FakeClock* clock = &fakes.clock;
    std::unique_ptr<RatesEngine> engine;
};

}  // namespace pelivar::test
