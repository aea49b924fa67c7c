// The windows' background fetch on the fake toolkit: one at a time, once more when asked
// meanwhile, joining the running one, nothing after the owner is gone, a throw as a failure.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/fake/FakeToolkit.h"
#include "ui/BackgroundFetch.h"

namespace pelivar::test {
namespace {

class BackgroundFetchTest : public ::testing::Test {
protected:
    using Fetch = BackgroundFetch<std::string>;

    // A fetch that brings `result` (or throws it, for "throw:..."), saying in the log when it
    // begins and what its end brought.
    Fetch::Begin Asking(const std::string& result)
    {
        return [this, result]() -> std::optional<Fetch::Job> {
            log.push_back("begin " + result);
            EXPECT_TRUE(fetch->Running());
            return [result]() -> std::string {
                if (result.rfind("throw:", 0) == 0)
                    throw std::runtime_error(result);
                return result;
            };
        };
    }
    Fetch::Begin NothingToFetch()
    {
        return [this]() -> std::optional<Fetch::Job> {
            log.push_back("begin nothing");
            return std::nullopt;
        };
    }

    FakeToolkit toolkit;
    std::vector<std::string> log;
    std::function<void()> onDone;  // runs in the done step, after it is logged
    std::unique_ptr<Fetch> fetch = std::make_unique<Fetch>(toolkit, [this](const std::optional<std::string>& result) {
        log.push_back("done " + result.value_or("(failed)"));
        if (onDone)
            onDone();
    });
};

TEST_F(BackgroundFetchTest, RunsTheJobAwayAndEndsOnTheUserInterfaceThread)
{
    fetch->StartOrRepeat(Asking("2026"));
    EXPECT_EQ(log, std::vector<std::string>{"begin 2026"});
    EXPECT_TRUE(fetch->Running());
    EXPECT_EQ(toolkit.BackgroundWaiting(), 1u);

    EXPECT_EQ(toolkit.RunBackgroundWork(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"begin 2026", "done 2026"}));
    EXPECT_FALSE(fetch->Running());
}

TEST_F(BackgroundFetchTest, AskedMeanwhileItFetchesOnceMoreWithTheNewestRequest)
{
    fetch->StartOrRepeat(Asking("month"));
    fetch->StartOrRepeat(Asking("year"));
    fetch->StartOrRepeat(Asking("five years"));
    EXPECT_EQ(toolkit.BackgroundWaiting(), 1u);  // never two at a time
    EXPECT_EQ(log, std::vector<std::string>{"begin month"});

    // The next begins after the first's end, with what was asked last.
    EXPECT_EQ(toolkit.RunBackgroundWork(), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"begin month", "done month", "begin five years", "done five years"}));
    EXPECT_FALSE(fetch->Running());
}

TEST_F(BackgroundFetchTest, TheSameFetchAskedAgainJoinsTheRunningOne)
{
    EXPECT_TRUE(fetch->StartOrJoin(Asking("automatic")));
    EXPECT_FALSE(fetch->StartOrJoin(Asking("refresh")));
    EXPECT_FALSE(fetch->StartOrJoin(Asking("refresh")));
    EXPECT_EQ(toolkit.RunBackgroundWork(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"begin automatic", "done automatic"}));

    // Once it has ended, a request starts a fetch of its own.
    EXPECT_TRUE(fetch->StartOrJoin(Asking("refresh")));
    EXPECT_EQ(toolkit.RunBackgroundWork(), 1);
    EXPECT_EQ(log.back(), "done refresh");
}

TEST_F(BackgroundFetchTest, ABeginWithNothingToFetchStartsNone)
{
    EXPECT_FALSE(fetch->StartOrJoin(NothingToFetch()));
    EXPECT_FALSE(fetch->Running());
    EXPECT_EQ(toolkit.BackgroundWaiting(), 0u);

    // Nor does a repeat that finds nothing to fetch; the next request starts as usual.
    fetch->StartOrRepeat(Asking("day"));
    fetch->StartOrRepeat(NothingToFetch());
    EXPECT_EQ(toolkit.RunBackgroundWork(), 1);
    EXPECT_FALSE(fetch->Running());
    fetch->StartOrRepeat(Asking("other day"));
    EXPECT_EQ(toolkit.RunBackgroundWork(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"begin nothing", "begin day", "done day", "begin nothing",
                                             "begin other day", "done other day"}));
}

TEST_F(BackgroundFetchTest, AJobThatThrowsEndsAsAFailure)
{
    fetch->StartOrRepeat(Asking("throw:no memory"));
    EXPECT_EQ(toolkit.RunBackgroundWork(), 1);
    EXPECT_EQ(log.back(), "done (failed)");
    EXPECT_FALSE(fetch->Running());
    EXPECT_TRUE(toolkit.errorReports.empty());
}

TEST_F(BackgroundFetchTest, ADoneStepThatThrowsGoesToTheErrorReportAndTheRepeatStillRuns)
{
    onDone = [this] {
        onDone = nullptr;
        throw std::runtime_error("Unable to write to refresh.ini");
    };
    fetch->StartOrRepeat(Asking("first"));
    fetch->StartOrRepeat(Asking("second"));
    EXPECT_EQ(toolkit.RunBackgroundWork(), 2);
    EXPECT_EQ(toolkit.errorReports, std::vector<std::string>{"Unable to write to refresh.ini."});
    EXPECT_EQ(log, (std::vector<std::string>{"begin first", "done first", "begin second", "done second"}));
}

TEST_F(BackgroundFetchTest, ABeginThatThrowsLeavesNoFetchRunning)
{
    const Fetch::Begin broken = []() -> std::optional<Fetch::Job> { throw std::runtime_error("bad date"); };
    EXPECT_THROW(fetch->StartOrJoin(broken), std::runtime_error);
    EXPECT_FALSE(fetch->Running());
    EXPECT_TRUE(fetch->StartOrJoin(Asking("again")));
    EXPECT_EQ(toolkit.RunBackgroundWork(), 1);
    EXPECT_EQ(log.back(), "done again");
}

TEST_F(BackgroundFetchTest, NothingComesBackToAnOwnerThatIsGone)
{
    struct Case {
        const char* name;
        bool destroyed;  // else abandoned as the owner ends
    } cases[] = {{"destroyed", true}, {"abandoned", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        fetch = std::make_unique<Fetch>(toolkit, [this](const std::optional<std::string>&) { log.push_back("done"); });
        fetch->StartOrRepeat(Asking("late"));
        fetch->StartOrRepeat(Asking("waiting"));
        if (c.destroyed)
            fetch.reset();
        else
            fetch->Abandon();
        // The worker still finishes; neither its end nor the waiting request reach anybody.
        EXPECT_EQ(toolkit.RunBackgroundWork(), 1);
        EXPECT_EQ(log, std::vector<std::string>{"begin late"});
    }
}

TEST_F(BackgroundFetchTest, ADoneStepThatEndsTheOwnerStartsNothingMore)
{
    onDone = [this] { fetch.reset(); };
    fetch->StartOrRepeat(Asking("first"));
    fetch->StartOrRepeat(Asking("second"));
    EXPECT_EQ(toolkit.RunBackgroundWork(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"begin first", "done first"}));
}

}  // namespace
}  // namespace pelivar::test
