#include <gtest/gtest.h>

#include "ui/toolkit/Toolkit.h"

namespace pelivar {
namespace {

// A rectangle holds its left and top edges and stops before its right and bottom ones, as
// the pixels it covers do.
TEST(Rect, HoldsThePointsOfItsPixels)
{
    const Rect rect{10, 20, 30, 40};
    const struct {
        Point point;
        bool inside;
    } cases[] = {
        {{10, 20}, true},  {{39, 59}, true},  {{25, 30}, true},  {{9, 20}, false},
        {{10, 19}, false}, {{40, 30}, false}, {{25, 60}, false}, {{-25, -30}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Contains(rect, c.point), c.inside) << c.point.x << "," << c.point.y;
    EXPECT_FALSE(Contains(Rect{5, 5, 0, 10}, Point{5, 5}));  // an empty one holds nothing
}

}  // namespace
}  // namespace pelivar
