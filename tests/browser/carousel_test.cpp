/*
 * Checks the arithmetic of the level carousel: how a completion number is rounded for display,
 * where entries snap along a 0 to 1 scroll range, and which entry a scroll value selects.
 * Positions from SnapPositions are passed on to SelectedIndex.
 */
#include "browser/carousel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vantorra::browser::CompletionText;
using vantorra::browser::SelectedIndex;
using vantorra::browser::SnapPositions;

// A tie goes to the even whole number: 57.5 gives 58, but 56.5 gives 56.
TEST(CompletionText, RoundsHalvesToTheEvenNeighbour) {
    const std::pair<float, const char*> cases[] = {{57.5f, "58%"}, {56.5f, "56%"},   {42.5f, "42%"},
                                                   {43.5f, "44%"}, {100.0f, "100%"}, {0.0f, "0%"},
                                                   {12.4f, "12%"}, {12.6f, "13%"}};
    for (const auto& [progress, shown] : cases) EXPECT_EQ(CompletionText(progress), shown) << progress;
}

TEST(SnapPositions, FiveEntriesSnapAtQuarters) {
    const std::vector<float> pos = SnapPositions(5);
    ASSERT_EQ(pos.size(), 5u);
    const float expected[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    for (size_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(pos[i], expected[i]);
    // Each window reaches 0.125 to either side, open at both ends.
    EXPECT_EQ(SelectedIndex(pos, 0.374f), 1);
    EXPECT_EQ(SelectedIndex(pos, 0.376f), 2);
    EXPECT_EQ(SelectedIndex(pos, 0.125f), std::nullopt);
    // Scroll values past the ends still select: -0.1 lies inside the first window, -0.125 to
    // 0.125.
    EXPECT_EQ(SelectedIndex(pos, -0.1f), 0);
    EXPECT_EQ(SelectedIndex(pos, 1.1f), 4);
}

TEST(SnapPositions, TwoEntriesSelectNeitherAtTheMiddle) {
    const std::vector<float> pos = SnapPositions(2);
    ASSERT_EQ(pos.size(), 2u);
    EXPECT_FLOAT_EQ(pos[0], 0.0f);
    EXPECT_FLOAT_EQ(pos[1], 1.0f);
    EXPECT_EQ(SelectedIndex(pos, 0.5f), std::nullopt);
    EXPECT_EQ(SelectedIndex(pos, 0.49f), 0);
    EXPECT_EQ(SelectedIndex(pos, 0.51f), 1);
    // Windows reach 0.5 here, so -0.5 is the open edge.
    EXPECT_EQ(SelectedIndex(pos, -0.5f), std::nullopt);
    EXPECT_EQ(SelectedIndex(pos, 1.49f), 1);
}

TEST(SnapPositions, OneEntryIsNeverInsideAWindow) {
    const std::vector<float> pos = SnapPositions(1);
    ASSERT_EQ(pos.size(), 1u);
    // NaN fails every comparison, so no window can hold a scroll value.
    EXPECT_TRUE(std::isnan(pos[0]));
    for (float scroll : {0.0f, 0.5f, 1.0f}) EXPECT_EQ(SelectedIndex(pos, scroll), std::nullopt);
    EXPECT_TRUE(SnapPositions(0).empty());
}

}  // namespace
