// The option pages' rules without a window: enabling, the metal radios, the rock folder's filter
// and the direction row of a shadow angle.
#include <gtest/gtest.h>

#include "dialogs/option_pages.h"

namespace {

// Any type but 0 enables the settings, even -1 and 3, while blur belongs to type 2 alone.
TEST(OptionPages, TheShadowTypeAndTheDoubleEdgeChecksEnableTheirControls) {
    struct ShadowCase { int type; bool settings, blur; } shadows[] = {
        {0, false, false}, {1, true, false}, {2, true, true}, {3, true, false}, {-1, true, false},
    };
    for (const ShadowCase& c : shadows) {
        const ShadowEnabling e = ShadowControlsFor(c.type);
        EXPECT_EQ(e.settings, c.settings) << c.type;
        EXPECT_EQ(e.blur, c.blur) << c.type;
    }
    // The two flags work independently and any nonzero value counts as set: {2, 5} enables the
    // second group and greys the first, just as {1, 1} does.
    struct Edge2Case { int doubleLine, useTextColor; bool second, first; } edges[] = {
        {0, 0, false, true}, {1, 0, true, true}, {0, 1, false, false}, {1, 1, true, false}, {2, 5, true, false},
    };
    for (const Edge2Case& c : edges) {
        const Edge2Enabling e = Edge2ControlsFor(c.doubleLine, c.useTextColor);
        EXPECT_EQ(e.second, c.second) << c.doubleLine << c.useTextColor;
        EXPECT_EQ(e.first, c.first) << c.doubleLine << c.useTextColor;
    }
}

// Keep leaves a radio as it is. Kind 10 sets all six from the metal; kinds 6 and 7 set the first
// three and ignore the metal, so {6, 3} turns on the first; kind 2 touches none.
TEST(OptionPages, MetalRadiosFollowTheKindAndTheMetal) {
    using R = Radio;
    constexpr R K = R::Keep, O = R::Off, I = R::On;
    struct Case { int kind, metal; std::array<Radio, kMetalKindCount> radios; } cases[] = {
        {10, 0, {I, O, O, O, O, O}},
        {10, 4, {O, O, O, O, I, O}},  // stainless
        {10, 5, {O, O, O, O, O, I}},  // iron
        {10, 9, {O, O, O, O, O, O}},  // no such metal: none on
        {6, 3, {I, O, O, K, K, K}},
        {7, 0, {O, I, O, K, K, K}},
        {2, 1, {K, K, K, K, K, K}},
    };
    for (const Case& c : cases) EXPECT_EQ(MetalRadiosFor(c.kind, c.metal), c.radios) << c.kind << " " << c.metal;
    // Stainless (4) is 11011 and iron (5) is 11010.
    EXPECT_EQ(kMetalRadioIds[4], 11011);
    EXPECT_EQ(kMetalRadioIds[5], 11010);
}

// What counts is the text after the last dot of the file name: "g.png.bak" is out, a dot in a
// folder name does not help "h", and ".gif" passes although nothing precedes its dot.
TEST(OptionPages, TheRockFolderKeepsImageFilesByTheirExtensionInAnyCase) {
    struct Case { const char16* path; bool texture; } cases[] = {
        {u"C:\\data\\rock\\A.JPG", true}, {u"C:\\data\\rock\\b.tif", true}, {u"C:\\data\\rock\\c.txt", false},
        {u"C:\\data\\rock\\e.Jpeg", true}, {u"C:\\data\\rock\\f.TIFF", true}, {u"C:\\data\\rock\\g.png.bak", false},
        {u"C:\\data\\rock\\noext", false}, {u"C:\\data\\rock.png\\h", false}, {u"C:\\data\\rock\\.gif", true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsRockTextureFile(c.path), c.texture) << WString(c.path).str().size();
}

// The angle must match a row exactly, so 90.5 gives -1 and is not rounded to 90. Negative zero
// compares equal to zero and finds row 1.
TEST(OptionPages, AShadowAngleShowsTheFirstRowOfItsDirectionOrNone) {
    struct Case { float angle; int row; } cases[] = {{315.0f, 0}, {0.0f, 1}, {135.0f, 4}, {270.0f, 7}, {30.0f, -1}, {-0.0f, 1}, {90.5f, -1}};
    for (const Case& c : cases) EXPECT_EQ(DirectionRowOf(c.angle), c.row) << c.angle;
}

}  // namespace
