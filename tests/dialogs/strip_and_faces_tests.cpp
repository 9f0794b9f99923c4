// The main dialog's strip arithmetic, its text conversion and the font list's rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/font_list.h"
#include "dialogs/strip_geometry.h"

namespace {

TEST(StripHitZone, CornersBordersAndInside) {
    // A strip of 784 x 160.
    struct Case { int x, y, zone; } cases[] = {
        {0, 0, kZoneTopLeft},     {15, 15, kZoneTopLeft},     {783, 0, kZoneTopRight},  {770, 15, kZoneTopRight},
        {0, 159, kZoneBottomLeft}, {783, 159, kZoneBottomRight}, {400, 0, kZoneTop},     {400, 7, kZoneTop},
        {400, 159, kZoneBottom},  {0, 80, kZoneLeft},         {7, 80, kZoneLeft},       {783, 80, kZoneRight},
        {400, 80, kZoneInside},   {8, 8, kZoneTopLeft},       {16, 8, kZoneInside},
        {400, 152, kZoneNone},  // y = H - 8: neither inside nor past the bottom border
    };
    for (const Case& c : cases) EXPECT_EQ(StripHitZone(StripPoint{c.x, c.y}, 784, 160), c.zone) << c.x << "," << c.y;
}

TEST(ResizeStrip, EveryZoneMovesItsOwnEdgesAndKeepsTheMinimum) {
    const StripRect s{100, 700, 884, 860};  // 784 x 160
    // Each zone uses only the mouse coordinates of the edges it moves; the zeros in the one-edge
    // rows are ignored.
    struct Case { int zone; StripPoint mouse; StripRect expected; } cases[] = {
        {kZoneRight, {1000, 0}, {100, 700, 1000, 860}},
        {kZoneBottom, {0, 900}, {100, 700, 884, 900}},
        {kZoneBottomRight, {950, 950}, {100, 700, 950, 950}},
        {kZoneLeft, {50, 0}, {50, 700, 884, 860}},
        {kZoneTop, {0, 650}, {100, 650, 884, 860}},
        {kZoneTopLeft, {40, 600}, {40, 600, 884, 860}},
        {kZoneTopRight, {900, 600}, {100, 600, 900, 860}},
        {kZoneBottomLeft, {60, 880}, {60, 700, 884, 880}},
        // Dragging the left border inwards stops at the minimum width and does not move the strip.
        {kZoneLeft, {200, 0}, {100, 700, 884, 860}},
        {kZoneRight, {500, 0}, {100, 700, 884, 860}},
        {kZoneTop, {0, 800}, {100, 700, 884, 860}},
    };
    for (const Case& c : cases) {
        // The starting strip already has the minimum size, so every inward drag returns it
        // unchanged. With the left border at 200 the width would be 684, so left goes back to 884
        // - 784 = 100; the top border stops likewise at 860 - 160 = 700.
        const StripRect r = ResizeStrip(c.zone, s, c.mouse, 784, 160);
        EXPECT_EQ(r.left, c.expected.left) << c.zone;
        EXPECT_EQ(r.top, c.expected.top) << c.zone;
        EXPECT_EQ(r.right, c.expected.right) << c.zone;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.zone;
    }
}

TEST(DockStrip, UnderTheOwnerAndKeptOnItsMonitor) {
    const StripRect screen{0, 0, 1920, 1080};
    // The strip starts at the owner's bottom edge, 9 pixels in from its left and 7 from its right:
    // 100 to 900 gives 109 to 893. It is then shifted onto the monitor with its size kept, so a
    // bottom of 1000 + 160 = 1160 moves the top to 1080 - 160 = 920. Only a strip wider than the
    // monitor is narrowed.
    struct Case { StripRect owner; StripRect monitor; StripRect expected; } cases[] = {
        {{100, 500, 900, 700}, screen, {109, 700, 893, 860}},
        {{100, 500, 900, 1000}, screen, {109, 920, 893, 1080}},   // pulled up from the bottom
        {{-300, 100, 500, 300}, screen, {0, 300, 784, 460}},      // pulled in from the left
        {{1500, 100, 2300, 300}, screen, {1136, 300, 1920, 460}}, // and from the right
        {{100, -400, 900, -200}, screen, {109, 0, 893, 160}},     // an owner above the screen
        {{100, 100, 3000, 300}, screen, {0, 300, 1920, 460}},     // wider than the screen
        {{2000, 100, 2800, 300}, {1920, 0, 3200, 1024}, {2009, 300, 2793, 460}},  // a second monitor
    };
    for (const Case& c : cases) {
        StripRect placed;
        ASSERT_TRUE(DockStrip(c.owner, false, c.monitor, 160, placed));
        EXPECT_EQ(placed.left, c.expected.left) << c.owner.left;
        EXPECT_EQ(placed.top, c.expected.top) << c.owner.left;
        EXPECT_EQ(placed.right, c.expected.right) << c.owner.left;
        EXPECT_EQ(placed.bottom, c.expected.bottom) << c.owner.left;
    }
    // Windows parks minimized windows near -32000. With the flag set, the call must fail and leave
    // the output alone, which the preset numbers make visible.
    StripRect untouched{1, 2, 3, 4};
    EXPECT_FALSE(DockStrip(StripRect{-32000, -32000, -31840, -31976}, true, screen, 160, untouched));
    EXPECT_EQ(untouched.left, 1);
}

TEST(StripRegion, TwoBandsAndFourCornerCircles) {
    // The bands are inset by 11, half of a circle's 22: 160 - 11 = 149 and 784 - 11 = 773. The
    // last circle starts at 784 - 22 = 762 and 160 - 22 = 138, so it ends flush with the strip's
    // corner.
    const StripRegion r = StripRegionParts(784, 160);
    EXPECT_EQ(r.bands[0].top, 11);
    EXPECT_EQ(r.bands[0].bottom, 149);
    EXPECT_EQ(r.bands[0].right, 783);
    EXPECT_EQ(r.bands[1].left, 11);
    EXPECT_EQ(r.bands[1].right, 773);
    EXPECT_EQ(r.bands[1].bottom, 159);
    EXPECT_EQ(r.corners[3].left, 762);
    EXPECT_EQ(r.corners[3].top, 138);
    for (const StripRect& c : r.corners) {
        EXPECT_EQ(c.width(), 22);
        EXPECT_EQ(c.height(), 22);
    }
}

TEST(LfToCrLf, EveryLineFeedGetsItsReturnAndNothingElseChanges) {
    EXPECT_EQ(LfToCrLf(u"A\nB").str(), u"A\r\nB");
    // The character before the line feed isn't looked at, so a text that already has CR LF gains a
    // second return. The conversion must therefore be applied only once, to text with bare line
    // feeds.
    EXPECT_EQ(LfToCrLf(u"A\r\nB").str(), u"A\r\r\nB");
    EXPECT_EQ(LfToCrLf(u"\n\n").str(), u"\r\n\r\n");
    EXPECT_EQ(LfToCrLf(u"A\rB").str(), u"A\rB");
    EXPECT_EQ(LfToCrLf(u"").str(), u"");
}

TEST(FontList, KeepsTrueTypeFacesOfTheAllowedCharsetsSortedByCodeUnit) {
    // A face has to pass every rule: "Raster" fails despite charset 0, "Greek" and "Symbol" fail
    // although they are TrueType, and the leading @, which Windows uses for vertical-writing
    // variants, fails even with the allowed charset 128.
    struct Case { const char16_t* face; bool trueType; int charset; bool kept; } cases[] = {
        {u"Arial", true, 0, true},       {u"ＭＳ ゴシック", true, 128, true}, {u"Default", true, 1, true},
        {u"Greek", true, 161, false},    {u"@ＭＳ ゴシック", true, 128, false}, {u"Raster", false, 0, false},
        {u"Symbol", true, 2, false},
    };
    for (const Case& c : cases) EXPECT_EQ(KeepListedFace(c.face, c.trueType, c.charset), c.kept) << WString(c.face).ToUtf8();
    std::vector<ChoiceItem*> faces;
    for (const char16_t* f : {u"b", u"Zeta", u"a", u"ＭＳ", u"Alpha"}) faces.push_back(new ChoiceItem(f, 0));
    SortFaces(faces);
    std::vector<std::string> order;
    for (ChoiceItem* f : faces) order.push_back(f->Label.ToUtf8());
    // By code unit, capitals come before all small letters, so "Zeta" precedes "a", and the
    // fullwidth letters come last.
    EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "Zeta", "a", "b", "ＭＳ"}));
    ClearChoiceList(faces);
    EXPECT_TRUE(faces.empty());

    // A face reported once per character set is listed once, with the set it came with first.
    for (auto f : {std::make_pair(u"IPAGothic", 128), std::make_pair(u"Arial", 0), std::make_pair(u"IPAGothic", 0),
                   std::make_pair(u"Arial", 1), std::make_pair(u"IPAGothic", 1)})
        faces.push_back(new ChoiceItem(f.first, f.second));
    // The sort must keep equal names in the order they arrived. IPAGothic comes with 128, 0 and 1,
    // and 128 has to stay in front to be the one that is kept.
    SortFaces(faces);
    DropDuplicateFaces(faces);
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0]->Label.str(), u"Arial");
    EXPECT_EQ(faces[0]->Value, 0);
    EXPECT_EQ(faces[1]->Label.str(), u"IPAGothic");
    EXPECT_EQ(faces[1]->Value, 128);
    // The faces that survive the drop still belong to the list and are released here.
    ClearChoiceList(faces);
}

}  // namespace
