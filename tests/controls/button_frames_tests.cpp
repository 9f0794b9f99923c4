#include <gtest/gtest.h>

#include "controls/button_frames.h"

namespace {

struct FrameCase {
    unsigned action, state;
    int checked, hover, toggle;
    int frame;
};

constexpr unsigned kEntire = kItemDrawEntire, kSelect = kItemSelect, kFocus = kItemFocus;
constexpr unsigned kPressed = kItemSelected, kOff = kItemDisabled;

}  // namespace

TEST(ButtonFrames, FrameForEveryActionStateAndMode) {
    const FrameCase cases[] = {
        // push button
        {kEntire, 0, 0, 0, 0, 0},
        {kEntire, 0, 0, 1, 0, 1},
        {kSelect, kPressed, 0, 0, 0, 2},
        {kSelect, kPressed, 0, 1, 0, 2},  // pressed wins over hover
        {kEntire, kOff, 0, 1, 0, 4},
        {kSelect, kPressed | kOff, 0, 0, 0, 4},
        {kEntire, 0, 1, 1, 0, 1},  // a push button ignores Checked
        {kSelect, kPressed, 1, 0, 0, 2},
        // toggle, off
        {kEntire, 0, 0, 0, 1, 0},
        {kEntire, 0, 0, 1, 1, 1},
        {kSelect, kPressed, 0, 0, 1, 2},
        // toggle, on
        {kEntire, 0, 1, 0, 1, 3},
        {kEntire, 0, 1, 1, 1, 4},
        {kSelect, kPressed, 1, 1, 1, 5},
        {kEntire | kSelect, kPressed, 1, 0, 1, 5},
        {kEntire, kOff, 1, 1, 1, 6},
        {kEntire, kOff, 0, 0, 1, 6},
        // a focus change alone keeps the state's look, never the pressed frame
        {kFocus, 0, 1, 0, 1, 3},
        {kFocus, kPressed, 1, 1, 1, 3},
        {kFocus, 0, 0, 1, 1, 0},
        {kFocus, kPressed, 0, 0, 0, 0},
        {kFocus, 0, 1, 0, 0, 0},  // push + Checked: still inside its 5-frame strip
        {kFocus, kOff, 1, 0, 1, 6},
        {kFocus, kOff, 0, 0, 0, 4},
        {0, 0, 1, 0, 1, 3},
    };
    for (const FrameCase& c : cases) {
        const int frame = ChooseButtonFrame(c.action, c.state, c.checked, c.hover, c.toggle);
        EXPECT_EQ(frame, c.frame) << "action " << c.action << " state " << c.state << " checked " << c.checked
                                  << " hover " << c.hover << " toggle " << c.toggle;
        EXPECT_TRUE(FrameInStrip(frame, c.toggle));
    }
}

TEST(ButtonFrames, FrameWidthsAndStripBounds) {
    EXPECT_EQ(ButtonFrameWidth(250, 0), 50);
    EXPECT_EQ(ButtonFrameWidth(250, 1), 35);  // 5 columns never shown
    EXPECT_EQ(ButtonFrameWidth(196, 1), 28);
    EXPECT_EQ(ButtonFrameWidth(4, 0), 0);     // narrower than its frames: nothing to make
    EXPECT_EQ(ButtonFrameWidth(0, 1), 0);
    EXPECT_TRUE(FrameInStrip(4, 0));
    EXPECT_FALSE(FrameInStrip(5, 0));
    EXPECT_TRUE(FrameInStrip(6, 1));
    EXPECT_FALSE(FrameInStrip(7, 1));
    EXPECT_FALSE(FrameInStrip(-1, 1));
}
