// The skinned drop-down list's arithmetic: its current item, its popup's rows and scroll bar.
#include <gtest/gtest.h>

#include "controls/combo_box2_core.h"

namespace {

TEST(Combo2Choice, MovesByStepsClampedToTheList) {
    struct Case { int current, step, count, expected; } cases[] = {
        {0, 1, 30, 1}, {0, 5, 30, 5}, {27, 5, 30, 29}, {3, -5, 30, 0}, {29, 1, 30, 29}, {-1, 1, 30, 0},
        {0, 1, 0, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(MoveCombo2Choice(c.current, c.step, c.count), c.expected);
}

TEST(Combo2Rows, TheShownRowsFollowTheHighlight) {
    EXPECT_EQ(Combo2ShownRows(3), 3);
    EXPECT_EQ(Combo2ShownRows(30), 10);
    struct Case { int first, index, count, expected; } cases[] = {
        {0, 9, 30, 0}, {0, 10, 30, 1}, {5, 4, 30, 4}, {0, 29, 30, 20}, {25, 0, 30, 0}, {40, 3, 30, 3},
        {0, 2, 3, 0}, {7, -1, 30, 7}, {25, -1, 30, 20},
    };
    for (const Case& c : cases) EXPECT_EQ(Combo2FirstShowing(c.first, c.index, c.count), c.expected) << c.index;
}

TEST(Combo2Bar, ThumbShowsTheShareAndDragsRoundTrip) {
    // 10 rows of 24 shown: a bar of 240, arrows of 16, a track of 208.
    const Combo2Bar top = LayoutCombo2Bar(240, 16, 0, 30);
    EXPECT_EQ(top.trackTop, 16);
    EXPECT_EQ(top.trackLength, 208);
    EXPECT_EQ(top.thumbLength, 69);  // 208 x 10 / 30
    EXPECT_EQ(top.thumbTop, 16);
    const Combo2Bar end = LayoutCombo2Bar(240, 16, 20, 30);
    EXPECT_EQ(end.thumbTop + end.thumbLength, 224);
    EXPECT_EQ(LayoutCombo2Bar(240, 16, 99, 30).thumbTop, end.thumbTop);  // clamped

    struct Hit { int y, part; } hits[] = {
        {0, kBarUp}, {15, kBarUp}, {16, kBarThumb}, {84, kBarThumb}, {85, kBarPageDown}, {223, kBarPageDown},
        {224, kBarDown}, {239, kBarDown}, {240, kBarNone}, {-1, kBarNone},
    };
    for (const Hit& h : hits) EXPECT_EQ(Combo2BarHit(top, h.y), h.part) << h.y;
    EXPECT_EQ(Combo2BarHit(end, 20), kBarPageUp);
    EXPECT_EQ(Combo2BarStep(kBarUp), -1);
    EXPECT_EQ(Combo2BarStep(kBarPageDown), 5);
    EXPECT_EQ(Combo2BarStep(kBarThumb), 0);

    for (int first = 0; first <= 20; ++first) {
        const Combo2Bar b = LayoutCombo2Bar(240, 16, first, 30);
        EXPECT_EQ(Combo2FirstFromThumb(b, b.thumbTop, 30), first);
    }
    EXPECT_EQ(Combo2FirstFromThumb(top, -500, 30), 0);
    EXPECT_EQ(Combo2FirstFromThumb(top, 5000, 30), 20);

    // Nothing hidden: the thumb fills the track and every drag stays at the top.
    const Combo2Bar all = LayoutCombo2Bar(120, 16, 0, 5);
    EXPECT_EQ(all.thumbLength, all.trackLength);
    EXPECT_EQ(Combo2FirstFromThumb(all, 60, 5), 0);
    // A bar too short for its arrows has no track and never divides by it.
    const Combo2Bar tiny = LayoutCombo2Bar(20, 16, 3, 30);
    EXPECT_EQ(tiny.trackLength, 0);
    EXPECT_EQ(Combo2FirstFromThumb(tiny, 10, 30), 0);
}

}  // namespace
