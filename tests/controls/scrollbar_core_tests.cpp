#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "controls/scrollbar_core.h"

namespace {

using Notices = std::vector<std::pair<int, int>>;

// The bar with a hand-driven clock; timers and notifications are recorded.
class FakeBar : public ScrollbarCore {
public:
    uint32_t now = 5000;
    Notices notices;
    std::vector<std::string> timers;
    int repaints = 0;

protected:
    uint32_t TickCount() override { return now; }
    bool Notify(int number, int value) override {
        notices.push_back({number, value});
        return true;
    }
    void StartTimer(int id) override { timers.push_back("start " + std::to_string(id)); }
    void StopTimer(int id) override { timers.push_back("stop " + std::to_string(id)); }
    void RepaintNow() override { ++repaints; }
};

// The popup's bar: 16 x 300 with 16 px arrows (a 64 x 16 arrow strip), track 268.
class ScrollbarTest : public ::testing::Test {
protected:
    FakeBar bar;
    void SetUp() override {
        bar.Vertical = 1;
        bar.Arrow1ImageWidth = 64;
        bar.Arrow1ImageHeight = 16;
        bar.ButtonLength = 16;
        bar.SetRange(2000, 300);
        bar.Resize(16, 300);
    }
    // Ticks of the 30 ms timer until `until`.
    void TickUntil(uint32_t until) {
        while (bar.now + kScrollTimerMs <= until) {
            bar.now += kScrollTimerMs;
            bar.OnTick({8, 150}, true);
        }
    }
};

}  // namespace

TEST_F(ScrollbarTest, ThumbLengthFromTheRange) {
    struct Case {
        int track, total, page, length;
    };
    const Case cases[] = {
        {268, 2000, 300, 40},    // 268 x 300 / 2000, truncated
        {268, 20000, 300, 16},   // 4, raised to the minimum
        {268, 200, 300, 268},    // content shorter than the view: the whole track
        {268, 300, 300, 268},    // exactly one page
        {268, 0, 300, 268},      // no range: the whole track
        {10, 0, 300, 10},        // ... without the minimum
        {10, 5000, 300, 16},     // a track shorter than the minimum still gets it
        {268, 2000000000, 2000000000, 268},  // products beyond 32 bits
    };
    for (const Case& c : cases) {
        bar.TrackLength = c.track;
        bar.SetRange(c.total, c.page);
        bar.CalcThumbLength();
        EXPECT_EQ(bar.ThumbPixels(), c.length) << c.track << " " << c.total << " " << c.page;
        EXPECT_EQ(bar.CanScroll(), c.length != c.track ? 1 : 0);
    }
}

TEST_F(ScrollbarTest, LayoutOfArrowsAndThumb) {
    EXPECT_EQ(bar.TrackLength, 268);
    // Before the mouse is seen nothing looks hovered, the arrow at (0, 0) included.
    EXPECT_EQ(bar.ArrowFrame(kPartArrow1), kSkinNormal);
    EXPECT_EQ(bar.ThumbFrame(), kSkinNormal);
    bar.ThumbOffset = 100;
    bar.LayoutParts();
    EXPECT_EQ(bar.Arrow1Rect, (ScrollRect{0, 0, 16, 16}));
    EXPECT_EQ(bar.Arrow2Rect, (ScrollRect{0, 284, 16, 300}));
    EXPECT_EQ(bar.ThumbRect, (ScrollRect{0, 116, 16, 156}));

    // Wider than high: the arrows at the ends across, sized from the strip's frame width.
    FakeBar across;
    across.Arrow1ImageWidth = 80;
    across.Arrow1ImageHeight = 20;
    across.ButtonLength = 20;
    across.SetRange(2000, 300);
    across.Resize(200, 20);
    across.ThumbOffset = 7;
    across.LayoutParts();
    EXPECT_EQ(across.TrackLength, 160);
    EXPECT_EQ(across.Arrow1Rect, (ScrollRect{0, 0, 20, 20}));
    EXPECT_EQ(across.Arrow2Rect, (ScrollRect{180, 0, 200, 20}));
    EXPECT_EQ(across.ThumbRect, (ScrollRect{27, 0, 27 + 24, 20}));
    EXPECT_EQ(across.HitTest({10, 5}), kPartArrow1);
    EXPECT_EQ(across.HitTest({25, 5}), kPartPageBack);
    EXPECT_EQ(across.HitTest({60, 5}), kPartPageForward);

    // Without an arrow skin there is no layout: the rectangles stay as they were.
    FakeBar bare;
    bare.Resize(16, 300);
    bare.ThumbOffset = 50;
    bare.LayoutParts();
    EXPECT_EQ(bare.ThumbRect, ScrollRect{});
    EXPECT_EQ(bare.Arrow2Rect, ScrollRect{});
}

TEST_F(ScrollbarTest, PositionAndOffsetBothWays) {
    // 228 free pixels for 1700 units.
    bar.SetScrollPos(850);
    EXPECT_EQ(bar.ThumbOffset, 114);
    EXPECT_EQ(bar.GetScrollPos(), 850);
    EXPECT_EQ(bar.ThumbRect.top, 16 + 114);
    bar.SetScrollPos(1700);
    EXPECT_EQ(bar.ThumbOffset, 228);
    EXPECT_EQ(bar.GetScrollPos(), 1700);
    bar.SetScrollPos(1);
    EXPECT_EQ(bar.ThumbOffset, 0);  // truncated
    // A pixel of thumb is 1700 / 228 units.
    bar.ThumbOffset = 1;
    EXPECT_EQ(bar.GetScrollPos(), 7);
    bar.ThumbOffset = 2;
    EXPECT_EQ(bar.GetScrollPos(), 14);
    // Not clamped; a negative position reads back as 0.
    bar.SetScrollPos(-850);
    EXPECT_EQ(bar.ThumbOffset, -114);
    EXPECT_EQ(bar.GetScrollPos(), 0);
    bar.SetScrollPos(3400);
    EXPECT_EQ(bar.ThumbOffset, 456);
}

TEST_F(ScrollbarTest, NothingToScrollGivesOffsetAndPositionZero) {
    // 15 rows of 20 in a 300 page, fewer rows, and an empty list: never a division by zero.
    for (int total : {300, 200, 0}) {
        bar.SetRange(total, 300);
        for (int pos : {0, 5, 140, -140, 100000}) {
            bar.ThumbOffset = 77;
            bar.SetScrollPos(pos);
            EXPECT_EQ(bar.ThumbOffset, 0) << total << " " << pos;
            EXPECT_EQ(bar.GetScrollPos(), 0);
        }
    }
    // The thumb fills the track although the range is larger than the page.
    bar.TrackLength = 16;
    bar.SetRange(2000, 300);
    bar.SetScrollPos(500);
    EXPECT_EQ(bar.ThumbOffset, 0);
    EXPECT_EQ(bar.GetScrollPos(), 0);
}

TEST_F(ScrollbarTest, SetScrollPosUsesTheNewRangesThumb) {
    bar.SetScrollPos(0);  // thumb 40 laid out
    bar.SetRange(4000, 300);  // thumb 20 from now on, 248 free pixels for 3700 units
    bar.SetScrollPos(1850);
    EXPECT_EQ(bar.ThumbPixels(), 20);
    EXPECT_EQ(bar.ThumbOffset, 124);
    EXPECT_EQ(bar.GetScrollPos(), 1850);
    EXPECT_EQ(bar.ThumbRect, (ScrollRect{0, 140, 16, 160}));
}

TEST_F(ScrollbarTest, ClampKeepsTheThumbOnTheTrack) {
    const int cases[][2] = {{-5, 0}, {0, 0}, {100, 100}, {228, 228}, {229, 228}, {100000, 228}};
    for (const auto& c : cases) {
        bar.ThumbOffset = c[0];
        bar.ClampThumb();
        EXPECT_EQ(bar.ThumbOffset, c[1]) << c[0];
        EXPECT_EQ(bar.ThumbRect.top, 16 + c[1]);
    }
}

TEST_F(ScrollbarTest, HitTest) {
    bar.ThumbOffset = 100;
    bar.LayoutParts();  // thumb rows 116..155
    struct Case {
        ScrollPoint p;
        int held, part;
    };
    const Case cases[] = {
        {{8, 5}, 0, kPartArrow1},
        {{8, 290}, 0, kPartArrow2},
        {{8, 116}, 0, kPartThumb},
        {{8, 155}, 0, kPartThumb},
        {{8, 156}, 0, kPartNone},  // on the thumb's bottom edge: neither half
        {{8, 157}, 0, kPartPageForward},
        {{8, 115}, 0, kPartPageBack},
        {{8, 16}, 0, kPartPageBack},
        {{-1, 50}, 0, kPartNone},
        {{16, 50}, 0, kPartNone},
        {{8, 300}, 0, kPartNone},
        {{8, -1}, 0, kPartNone},
        // While a part is held the arrows count as the track's halves.
        {{8, 5}, kPartPageBack, kPartPageBack},
        {{8, 290}, kPartArrow1, kPartPageForward},
        {{8, 120}, kPartArrow2, kPartThumb},
    };
    for (const Case& c : cases) {
        bar.PressedPart = c.held;
        EXPECT_EQ(bar.HitTest(c.p), c.part) << c.p.x << "," << c.p.y << " held " << c.held;
    }
    // A thumb set over an arrow (positions are not clamped) wins over it.
    bar.PressedPart = 0;
    bar.SetScrollPos(-75);
    ASSERT_EQ(bar.ThumbOffset, -10);
    EXPECT_EQ(bar.HitTest({8, 8}), kPartThumb);
    EXPECT_EQ(bar.HitTest({8, 3}), kPartArrow1);
}

TEST_F(ScrollbarTest, StepSizes) {
    struct Case {
        int part, from, to;
    };
    const Case cases[] = {
        {kPartArrow1, 100, 99},
        {kPartArrow2, 100, 101},
        {kPartPageBack, 100, 90},     // a quarter of the 40 px thumb
        {kPartPageForward, 100, 110},
        {kPartThumb, 100, 100},
        {kPartNone, 100, 100},
        {kPartArrow1, 0, 0},          // clamped at both ends
        {kPartPageBack, 5, 0},
        {kPartArrow2, 228, 228},
        {kPartPageForward, 225, 228},
    };
    for (const Case& c : cases) {
        bar.PressedPart = c.part;
        bar.ThumbOffset = c.from;
        bar.StepPressedPart();
        EXPECT_EQ(bar.ThumbOffset, c.to) << c.part << " from " << c.from;
    }
    // Content shorter than the view: nothing moves, and every part shows its disabled frame.
    bar.SetRange(200, 300);
    bar.PressedPart = kPartArrow2;
    bar.ThumbOffset = 0;
    bar.StepPressedPart();
    EXPECT_EQ(bar.ThumbOffset, 0);
    bar.MousePoint = {8, 290};
    EXPECT_EQ(bar.ArrowFrame(kPartArrow1), kSkinDisabled);
    EXPECT_EQ(bar.ArrowFrame(kPartArrow2), kSkinDisabled);
    EXPECT_EQ(bar.ThumbFrame(), kSkinDisabled);
    EXPECT_EQ(bar.GetScrollPos(), 0);
}

TEST_F(ScrollbarTest, HeldArrowStepsAtPressThenMoreThan100msApart) {
    bar.SetScrollPos(0);
    bar.OnPress({8, 290}, false);
    EXPECT_EQ(bar.PressedPart, kPartArrow2);
    EXPECT_EQ(bar.ThumbOffset, 1);  // the first step comes with the press
    EXPECT_EQ(bar.notices, (Notices{{kScrollNotify, kPartArrow2}}));
    EXPECT_EQ(bar.timers, std::vector<std::string>{"start 1000"});
    EXPECT_EQ(bar.LastStepTick, 5000u);

    // Ticks at +30, +60, +90: notifications, no step; +120: the second step.
    TickUntil(5090);
    EXPECT_EQ(bar.ThumbOffset, 1);
    EXPECT_EQ(bar.notices.size(), 4u);
    TickUntil(5120);
    EXPECT_EQ(bar.ThumbOffset, 2);
    EXPECT_EQ(bar.LastStepTick, 5120u);
    // Exactly 100 ms is not enough.
    bar.now = 5220;
    bar.OnTick({8, 150}, true);
    EXPECT_EQ(bar.ThumbOffset, 2);
    bar.now = 5221;
    bar.OnTick({8, 150}, true);
    EXPECT_EQ(bar.ThumbOffset, 3);
    for (const auto& n : bar.notices) EXPECT_EQ(n, (std::pair<int, int>{kScrollNotify, kPartArrow2}));
    EXPECT_EQ(bar.notices.size(), 7u);  // the press and every tick
    EXPECT_EQ(bar.repaints, 6);         // every tick repaints

    // The release tells the owner the last position and hands the timer to hover tracking.
    bar.notices.clear();
    bar.OnRelease();
    EXPECT_EQ(bar.PressedPart, kPartNone);
    EXPECT_EQ(bar.notices, (Notices{{kScrollNotify, kPartArrow2}}));
    EXPECT_EQ(bar.timers, (std::vector<std::string>{"start 1000", "stop 1000", "start 1"}));
    EXPECT_EQ(bar.TimerId, kReleasedTimerId);
    bar.notices.clear();
    bar.now += 30;
    bar.OnTick({8, 150}, true);
    EXPECT_TRUE(bar.notices.empty());
}

TEST_F(ScrollbarTest, StepIntervalSurvivesTheTickCountWrapping) {
    bar.SetScrollPos(0);
    bar.now = 0xFFFFFFF0u;
    bar.OnPress({8, 290}, false);
    bar.now = 0x50u;  // 96 ms later
    bar.OnTick({8, 150}, true);
    EXPECT_EQ(bar.ThumbOffset, 1);
    bar.now = 0x60u;  // 112 ms later
    bar.OnTick({8, 150}, true);
    EXPECT_EQ(bar.ThumbOffset, 2);
}

TEST_F(ScrollbarTest, HeldTrackPagesOnPastThePointer) {
    bar.SetScrollPos(0);
    bar.OnPress({8, 100}, false);  // below the thumb at 16..55
    EXPECT_EQ(bar.PressedPart, kPartPageForward);
    EXPECT_EQ(bar.ThumbOffset, 10);
    TickUntil(5000 + 30 * 200);
    EXPECT_EQ(bar.ThumbOffset, 228);  // stops only at the end of the track
}

TEST_F(ScrollbarTest, ThumbDragFollowsThePointerAndTheReleaseReportsIt) {
    bar.SetScrollPos(850);  // thumb at 114: rows 130..169
    bar.OnPress({8, 140}, false);
    EXPECT_EQ(bar.PressedPart, kPartThumb);
    EXPECT_EQ(bar.ThumbOffset, 114);
    bar.OnMove({8, 150});
    EXPECT_EQ(bar.ThumbOffset, 124);
    EXPECT_EQ(bar.ThumbRect.top, 140);
    EXPECT_EQ(bar.repaints, 1);
    bar.OnMove({30, 1000});  // far below and beside the bar: clamped
    EXPECT_EQ(bar.ThumbOffset, 228);
    bar.OnMove({8, -500});
    EXPECT_EQ(bar.ThumbOffset, 0);
    bar.OnMove({8, 145});
    EXPECT_EQ(bar.ThumbOffset, 119);
    // No tick came since the moves: the release is the owner's only news of the position.
    bar.notices.clear();
    bar.OnRelease();
    EXPECT_EQ(bar.notices, (Notices{{kScrollNotify, kPartThumb}}));
    EXPECT_EQ(bar.ThumbOffset, 119);
    EXPECT_EQ(bar.GetScrollPos(), 887);  // 119 / 228 x 1700
    // A release with nothing held says nothing.
    bar.notices.clear();
    bar.OnPress({20, 20}, false);
    bar.OnRelease();
    EXPECT_TRUE(bar.notices.empty());
}

TEST_F(ScrollbarTest, CaptureNoticesOnPressAndRelease) {
    bar.CaptureNotify = 1;
    bar.SetScrollPos(0);
    bar.OnPress({8, 5}, false);
    bar.OnRelease();
    EXPECT_EQ(bar.notices, (Notices{{kScrollNotify, kPartArrow1},
                                    {kCaptureNotify, 0},
                                    {kScrollNotify, kPartArrow1},
                                    {kCaptureNotify, 1}}));
    // A double click presses again, without the capture notice.
    bar.notices.clear();
    bar.OnPress({8, 290}, true);
    EXPECT_EQ(bar.notices, (Notices{{kScrollNotify, kPartArrow2}}));
    EXPECT_EQ(bar.ThumbOffset, 1);
}

TEST_F(ScrollbarTest, TimerSlot) {
    struct Case {
        int running, asked;
        std::vector<std::string> calls;
        int after;
    };
    const Case cases[] = {
        {0, 1000, {"start 1000"}, 1000},
        {1000, 1000, {}, 1000},
        {1000, 1, {"stop 1000", "start 1"}, 1},
        {1, 1000, {"stop 1", "start 1000"}, 1000},
        {1, -1, {"stop 1"}, 0},
        {0, -1, {}, 0},
    };
    for (const Case& c : cases) {
        bar.TimerId = c.running;
        bar.timers.clear();
        bar.SetTimerSlot(c.asked);
        EXPECT_EQ(bar.timers, c.calls) << c.running << " -> " << c.asked;
        EXPECT_EQ(bar.TimerId, c.after);
    }
}

TEST_F(ScrollbarTest, HoverTrackingStopsWhenTheCursorLeavesAndStartsAgain) {
    bar.SetScrollPos(0);
    bar.OnMove({8, 30});  // over the thumb
    EXPECT_EQ(bar.TimerId, kHeldTimerId);
    bar.OnTick({8, 30}, true);
    EXPECT_EQ(bar.MousePoint.y, 30);
    EXPECT_EQ(bar.ThumbFrame(), kSkinHover);
    EXPECT_EQ(bar.ArrowFrame(kPartArrow1), kSkinNormal);
    EXPECT_EQ(bar.TimerId, kHeldTimerId);
    bar.OnTick({8, 5}, true);
    EXPECT_EQ(bar.ArrowFrame(kPartArrow1), kSkinHover);
    bar.OnTick({40, 30}, true);  // the cursor left
    EXPECT_EQ(bar.TimerId, 0);
    EXPECT_EQ(bar.ThumbFrame(), kSkinNormal);
    bar.timers.clear();
    bar.OnMove({8, 30});  // back: the stopped timer must run again
    EXPECT_EQ(bar.timers, std::vector<std::string>{"start 1000"});
    // Without a back buffer the first tick stops it.
    bar.OnTick({8, 30}, false);
    EXPECT_EQ(bar.TimerId, 0);
}

TEST_F(ScrollbarTest, PressedArrowAndThumbFrames) {
    bar.SetScrollPos(0);
    bar.OnPress({8, 5}, false);
    bar.MousePoint = {8, 5};
    EXPECT_EQ(bar.ArrowFrame(kPartArrow1), kSkinPressed);
    EXPECT_EQ(bar.ArrowFrame(kPartArrow2), kSkinNormal);
    EXPECT_EQ(bar.ThumbFrame(), kSkinNormal);
    bar.OnRelease();
    bar.OnPress({8, 20}, false);
    EXPECT_EQ(bar.ThumbFrame(), kSkinPressed);
}

TEST(ScrollbarCoreResize, ResizeStepsAHeldPart) {
    FakeBar bar;
    bar.Vertical = 1;
    bar.Arrow1ImageWidth = 64;
    bar.Arrow1ImageHeight = 16;
    bar.SetRange(2000, 300);
    bar.Resize(16, 16);  // the popup's first size: a track of -16
    EXPECT_EQ(bar.TrackLength, -16);
    bar.Resize(16, 300);
    EXPECT_EQ(bar.TrackLength, 268);
    EXPECT_EQ(bar.ThumbOffset, 0);
    bar.PressedPart = kPartArrow2;
    bar.Resize(16, 300);
    EXPECT_EQ(bar.ThumbOffset, 1);
}
