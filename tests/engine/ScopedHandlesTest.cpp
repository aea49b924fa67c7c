/*
 * Uses plain ints as handles and a closing function that logs them, so the tests can see which
 * handle was closed and when.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/ScopeExit.h"
#include "engine/UniqueHandle.h"

namespace pelivar {
namespace {

std::vector<int> closed;

void Close(int handle)
{
    closed.push_back(handle);
}

using Handle = UniqueHandle<int, -1, Close>;

// Every handle is given back exactly once, whichever owner it passed through.
TEST(ScopedHandles, EachHandleIsClosedOnceAfterMovesAndResets)
{
    // The log is global because the closing function is a template argument and can't carry state,
    // so it has to start empty here.
    closed.clear();
    {
        Handle none;
        Handle first(3);
        Handle second(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(second.Get(), 3);
        Handle third(4);
        third = std::move(second);  // 4 goes, 3 moves on
        EXPECT_EQ(closed, std::vector<int>{4});
        // Moving a handle onto itself must neither close nor lose it: 3 appears in the log only
        // after the Reset below.
        third = std::move(third);
        EXPECT_EQ(third.Get(), 3);
        third.Reset(5);
        EXPECT_EQ(closed, (std::vector<int>{4, 3}));
    }
    EXPECT_EQ(closed, (std::vector<int>{4, 3, 5}));
}

TEST(ScopedHandles, ScopeExitRunsWhenAnExceptionLeaves)
{
    int runs = 0;
    try {
        const ScopeExit count([&runs] { ++runs; });
        throw std::runtime_error("out");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace pelivar
