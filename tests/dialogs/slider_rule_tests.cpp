// The trackbar rule of the pages: which notices act, where the value comes from, the clamp, the
// unit conversion and equal values.
#include <gtest/gtest.h>

#include "dialogs/slider_rule.h"

namespace {

// Option pages (the value comes from the slider).
const SliderRule kDistance{10, 100};
const SliderRule kBlur{0, 10};
// The third number is the factor from slider units to the stored value: position 8 stores 80. The
// clamp to 1..10 comes first, so position 0 becomes 1 and stores 10.
const SliderRule kReliefStrength{1, 10, 10};
const SliderRule kEmboss{0, 10};
// Wizard pages (steps from the field).
const SliderRule kAlphaCoarse{10, 255, 1, &kCoarseSteps};
// The step table makes the field the starting point in place of the slider: with 5 stored and the
// slider at 9, a line down gives 6. Such rules act on the drag itself and ignore the end of a
// move, the reverse of the option pages.
const SliderRule kRatioUnit{0, 10, 1, &kUnitSteps};
const SliderRule kSolidView{0, 8, 1, &kUnitSteps};

// ApplySlider returns whether the value changed and writes the field itself, so rows that expect
// false also check that the field stays as it was. kAlphaCoarse steps by 5 a line and 10 a page:
// from 50, line down gives 55 and page up 40.
TEST(SliderRule, EachCodeOnEachKindOfPageGivesItsStoredValue) {
    struct Case {
        const char* what;
        const SliderRule* rule;
        int code, thumb, pos;
        int32_t before;
        bool changed;
        int32_t after;
    } cases[] = {
        {"page step reads the slider", &kDistance, kSliderPageDown, 0, 60, 50, true, 60},
        {"page up too", &kDistance, kSliderPageUp, 0, 40, 50, true, 40},
        {"thumb release gives its position", &kDistance, kSliderThumbPosition, 70, 0, 50, true, 70},
        {"thumb beyond the range is clamped", &kDistance, kSliderThumbPosition, 120, 0, 50, true, 100},
        {"a line step waits for its end", &kDistance, kSliderLineDown, 0, 51, 50, false, 50},
        {"Home waits too", &kDistance, kSliderTop, 0, 10, 50, false, 50},
        {"End waits too", &kDistance, kSliderBottom, 0, 100, 50, false, 50},
        {"the drag itself waits", &kDistance, kSliderThumbTrack, 80, 80, 50, false, 50},
        {"the end of a move stores what the slider shows", &kDistance, kSliderEndTrack, 0, 51, 50, true, 51},
        {"an equal value changes nothing", &kDistance, kSliderEndTrack, 0, 50, 50, false, 50},
        {"a position below the clamp", &kBlur, kSliderEndTrack, 0, -3, 5, true, 0},
        {"relief strength x 10 after a key", &kReliefStrength, kSliderEndTrack, 0, 8, 70, true, 80},
        {"relief strength below 1 becomes 1", &kReliefStrength, kSliderThumbPosition, 0, 0, 70, true, 10},
        {"relief strength equal in slider units", &kReliefStrength, kSliderEndTrack, 0, 7, 70, false, 70},
        {"emboss clamps to 0 below its range", &kEmboss, kSliderEndTrack, 0, 0, 5, true, 0},
        {"wizard line step adds", &kAlphaCoarse, kSliderLineDown, 0, 0, 50, true, 55},
        {"wizard page step subtracts", &kAlphaCoarse, kSliderPageUp, 0, 0, 50, true, 40},
        {"wizard End gives 100", &kAlphaCoarse, kSliderBottom, 0, 255, 50, true, 100},
        {"wizard Home gives 0, clamped", &kAlphaCoarse, kSliderTop, 0, 10, 50, true, 10},
        {"wizard Home at the bottom is equal", &kAlphaCoarse, kSliderTop, 0, 10, 10, false, 10},
        {"wizard drag moves at once", &kAlphaCoarse, kSliderThumbTrack, 200, 0, 50, true, 200},
        {"wizard end of a move does nothing", &kAlphaCoarse, kSliderEndTrack, 0, 99, 50, false, 50},
        {"wizard unit step from the field", &kRatioUnit, kSliderLineDown, 0, 9, 5, true, 6},
        {"wizard unit step stops at the range", &kSolidView, kSliderLineDown, 0, 8, 8, false, 8},
        {"an unknown code does nothing", &kDistance, 42, 60, 60, 50, false, 50},
    };
    for (const Case& c : cases) {
        int32_t field = c.before;
        EXPECT_EQ(ApplySlider(*c.rule, c.code, c.thumb, c.pos, field), c.changed) << c.what;
        EXPECT_EQ(field, c.after) << c.what;
    }
}

// A step drops the fraction first: 3.7 becomes 3, so line down gives 4 and line up 2. The
// comparison keeps it: slider position 3 against a stored 3.7 counts as a change and stores 3.0,
// though both are 3 in slider units.
TEST(SliderRule, AFloatWidthStepsFromItsWholePartAndComparesAsAFloat) {
    const SliderRule optionWidth{0, 9};
    const SliderRule wizardWidth{0, 9, 1, &kUnitSteps};
    struct Case {
        const SliderRule* rule;
        int code, pos;
        float before;
        bool changed;
        float after;
    } cases[] = {
        {&wizardWidth, kSliderLineDown, 0, 3.7f, true, 4.0f},
        {&wizardWidth, kSliderLineUp, 0, 3.7f, true, 2.0f},
        {&wizardWidth, kSliderBottom, 0, 3.0f, true, 9.0f},  // End 10, clamped to 9
        {&optionWidth, kSliderEndTrack, 3, 3.7f, true, 3.0f},
        {&optionWidth, kSliderEndTrack, 3, 3.0f, false, 3.0f},
        {&optionWidth, kSliderEndTrack, 12, 3.0f, true, 9.0f},
        {&wizardWidth, kSliderLineDown, 0, 1e30f, true, 9.0f},  // a wild stored width comes back into range
    };
    for (const Case& c : cases) {
        float field = c.before;
        // No row uses a thumb code, so the thumb position is passed as 0. The stored 1e30 does not
        // fit an int, and converting it unbounded would be undefined behaviour, so the rule has to
        // limit it first.
        EXPECT_EQ(ApplySlider(*c.rule, c.code, 0, c.pos, field), c.changed) << c.before << " " << c.code;
        EXPECT_EQ(field, c.after) << c.before << " " << c.code;
    }
    EXPECT_EQ(SliderUnits(optionWidth, 3.7f), 3);
    // The way back from stored value to slider position divides by the factor: 70 / 10 is 7.
    EXPECT_EQ(SliderUnits(kReliefStrength, int32_t{70}), 7);
}

}  // namespace
