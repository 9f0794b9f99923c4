// The gradient editor's maths: which stop the pointer lights up, moving a stop through the sorted
// list, the colour operations, the angle's box and slider, the strip's click code and the markers.
#include <gtest/gtest.h>

#include "dialogs/grad_editor.h"
#include "tests/dialogs/gradient_stops.h"

using namespace grad_editor;
using namespace gradient_stops;

namespace {

// A strip 200 pixels wide: one pixel is 5 per mille. The band is x 13..227, y 28..46.
const Strip kStrip{20, 50, 200, 18};

// The strip maps 0..1000 onto x 20..220, so the stops of three sit at x 20, 120 and 220. A hit
// needs both the pointer inside the band, edges included, and a stop at most 7 pixels away: x 27
// finds the first stop, x 28 loses it although the band goes on.
TEST(GradEditorHover, TheNearestStopWithinSevenPixelsOfThePointerInsideTheBand) {
    const GradationItem three = Gradient({{kRed, 0}, {kGreen, 500}, {kBlue, 1000}});
    // Seen from the pointer at x 120, close has its stops at x 118 and 122, 2 pixels to either
    // side, so the tie must go to the lower index. The stops of apart are at x 100 and 140, well
    // out of reach.
    const GradationItem close = Gradient({{kRed, 490}, {kGreen, 510}});
    const GradationItem same = Gradient({{kRed, 500}, {kGreen, 500}});
    const GradationItem apart = Gradient({{kRed, 400}, {kGreen, 600}});
    struct Case { const GradationItem* g; int x, y, want; const char* what; } cases[] = {
        {&three, 27, 40, 0, "7 px right of the first marker"},
        {&three, 28, 40, -1, "8 px right of it"},
        {&three, 113, 40, 1, "7 px left of the middle marker"},
        {&three, 112, 40, -1, "8 px left of it"},
        {&three, 227, 40, 2, "the band's right edge, 7 px from the last marker"},
        {&three, 13, 40, 0, "the band's left edge: position clamped to 0"},
        {&three, 12, 40, -1, "left of the band"},
        {&three, 20, 28, 0, "the band's top edge"},
        {&three, 20, 46, 0, "the band's bottom edge"},
        {&three, 20, 27, -1, "above the band"},
        {&three, 20, 47, -1, "below the band, on the strip"},
        {&close, 120, 40, 0, "equally near two stops: the first in the list"},
        {&same, 120, 40, 0, "two stops at one place: the first"},
        {&apart, 120, 40, -1, "between two stops, too far from either"},
    };
    for (const Case& c : cases) EXPECT_EQ(HoverStop(c.g->Points, kStrip, Scaled{}, c.x, c.y), c.want) << c.what;
    EXPECT_EQ(HoverStop({}, kStrip, Scaled{}, 20, 40), -1) << "no stops";

    // At twice the DPI the band doubles, the reach of 7 pixels does not.
    Scaled twice;
    // The taller band starts at y 50 - 44 = 6, so y 20 is now inside, where the plain band began
    // at 28, and y 5 is just above it. The answers for x 27 and 28 must not change with it.
    twice.BandReach = 14;
    twice.BandLift = 44;
    EXPECT_EQ(HoverStop(three.Points, kStrip, twice, 27, 20), 0);
    EXPECT_EQ(HoverStop(three.Points, kStrip, twice, 28, 20), -1);
    EXPECT_EQ(HoverStop(three.Points, kStrip, twice, 20, 5), -1) << "above the doubled band";
}

// A position is (x - 20) * 1000 / 200 held to 0..1000: x 24 gives 20, while x 0 and x 500 give the
// two ends. A pointer dragged off the strip thus still yields a place a stop may take.
TEST(GradEditorHover, PositionsAndMarkersFollowTheStripsWidth) {
    struct Case { int x, position; } cases[] = {{20, 0}, {120, 500}, {220, 1000}, {0, 0}, {500, 1000}, {21, 5}, {24, 20}};
    for (const Case& c : cases) EXPECT_EQ(PositionAt(kStrip, c.x), c.position) << c.x;
    // 333 * 200 / 1000 is 66.6 and is cut to 66. Reading that x of 86 back gives 330, so a
    // position does not survive the trip through pixels unchanged.
    EXPECT_EQ(StopX(kStrip, 333), 20 + 66);
    EXPECT_EQ(StopX(kStrip, 1000), 220);
    // The width is the divisor of the conversion, so zero has to be answered without dividing.
    EXPECT_EQ(PositionAt(Strip{0, 0, 0, 0}, 5), 0) << "a strip of no width";
    EXPECT_EQ(StopBand(kStrip, Scaled{}), (Box{13, 28, 227, 46}));
}

// Sorting can change the moved stop's index, so a caller must go on with the returned one: green
// leaves index 1 for 400, passes blue at 300 and ends at index 2. Put on white's place at 1000, it
// stays ahead of white. A bad index returns -1 and leaves the list as it was.
TEST(GradEditorDrag, AStopDraggedPastItsNeighbourIsResortedAndStaysTheOneMoved) {
    struct Case {
        int index, position;
        std::vector<int> positions;
        std::vector<ColorRGB> colours;
        int want;
        bool moved;
        const char* what;
    } cases[] = {
        {1, 400, {0, 300, 400, 1000}, {kRed, kBlue, kGreen, kWhite}, 2, true, "200 past 300 to 400"},
        {2, 100, {0, 100, 200, 1000}, {kRed, kBlue, kGreen, kWhite}, 1, true, "300 back past 200"},
        {1, 1000, {0, 300, 1000, 1000}, {kRed, kBlue, kGreen, kWhite}, 2, true, "onto the last stop's place"},
        {1, 250, {0, 250, 300, 1000}, {kRed, kGreen, kBlue, kWhite}, 1, true, "between its neighbours"},
        {1, 200, {0, 200, 300, 1000}, {kRed, kGreen, kBlue, kWhite}, 1, false, "its own place: nothing"},
        {4, 500, {0, 200, 300, 1000}, {kRed, kGreen, kBlue, kWhite}, -1, false, "no such stop"},
        {-1, 500, {0, 200, 300, 1000}, {kRed, kGreen, kBlue, kWhite}, -1, false, "none highlighted"},
    };
    for (const Case& c : cases) {
        // MoveStop edits the list in place, so each case starts from a fresh one.
        GradationItem g = Gradient({{kRed, 0}, {kGreen, 200}, {kBlue, 300}, {kWhite, 1000}});
        // Starts as the opposite of the expected flag, so a call that leaves it unwritten fails,
        // also where nothing is to move.
        bool moved = !c.moved;
        EXPECT_EQ(MoveStop(g, c.index, c.position, &moved), c.want) << c.what;
        EXPECT_EQ(moved, c.moved) << c.what;
        EXPECT_EQ(Positions(g), c.positions) << c.what;
        EXPECT_EQ(Colours(g), c.colours) << c.what;
    }
    // A stop moved onto one equal to it (colour and place) is the first of the two.
    GradationItem twins = Gradient({{kRed, 0}, {kRed, 500}, {kBlue, 1000}});
    // After the move indexes 0 and 1 both hold red at 0 and cannot be told apart by value; the
    // lower index is the agreed answer.
    EXPECT_EQ(MoveStop(twins, 1, 0), 0);
}

TEST(GradEditorStops, SelectionIsCheckedAgainstTheList) {
    const GradationItem g = Gradient({{kRed, 0}, {kBlue, 1000}});
    for (int i : {-1, 2, 3, -7}) EXPECT_EQ(ValidStop(g, i), -1) << i;
    EXPECT_EQ(ValidStop(g, 0), 0);
    EXPECT_EQ(ValidStop(g, 1), 1);
}

// Stop i of n goes to i * 1000 / (n - 1), cut to a whole number. With seven stops that gives 166,
// 333, 500 and so on to exactly 1000; adding up a rounded step of 166 would end at 996. A single
// stop would divide by zero, so it keeps its place.
TEST(GradEditorColours, EvenSpacingReverseAndShifts) {
    struct Case { std::vector<int> before, after; } spacing[] = {
        {{0, 100, 200, 1000}, {0, 333, 666, 1000}},
        {{300, 700}, {0, 1000}},
        {{10, 20, 30}, {0, 500, 1000}},
        {{0, 1, 2, 3, 4, 5, 6}, {0, 166, 333, 500, 666, 833, 1000}},
        {{300}, {300}},
        {{}, {}},
    };
    for (const Case& c : spacing) {
        GradationItem g;
        for (int p : c.before) g.Points.push_back(GradationPoint{kRed, 0, p});
        EvenSpacing(g);
        EXPECT_EQ(Positions(g), c.after) << c.before.size() << " stops";
    }

    using Op = void (*)(GradationItem&);
    struct ColourCase { Op op; std::vector<ColorRGB> before, after; const char* what; } colours[] = {
        {ReverseColors, {kRed, kGreen, kBlue}, {kBlue, kGreen, kRed}, "reverse of three"},
        {ReverseColors, {kRed, kGreen, kBlue, kWhite}, {kWhite, kBlue, kGreen, kRed}, "reverse of four"},
        {ShiftColorsBack, {kRed, kGreen, kBlue}, {kGreen, kBlue, kRed}, "back"},
        {ShiftColorsForward, {kRed, kGreen, kBlue}, {kBlue, kRed, kGreen}, "forward"},
        {ShiftColorsBack, {kRed, kBlue}, {kBlue, kRed}, "back of two"},
        {ReverseColors, {kRed}, {kRed}, "reverse of one"},
        {ShiftColorsBack, {kRed}, {kRed}, "back of one"},
        {ShiftColorsForward, {kRed}, {kRed}, "forward of one"},
    };
    for (const ColourCase& c : colours) {
        GradationItem g;
        int position = 0;
        // Positions rise by 100 from 100 and every Reserved is 7. Should an operation move whole
        // points instead of just their colours, the positions would come out in another order.
        for (const ColorRGB& col : c.before) g.Points.push_back(GradationPoint{col, 7, position += 100});
        const std::vector<int> positions = Positions(g);
        c.op(g);
        EXPECT_EQ(Colours(g), c.after) << c.what;
        EXPECT_EQ(Positions(g), positions) << c.what << ": positions stay";
        for (const auto& p : g.Points) EXPECT_EQ(p.Reserved, 7) << c.what;
    }
    GradationItem empty;
    ReverseColors(empty);
    ShiftColorsBack(empty);
    ShiftColorsForward(empty);
    EXPECT_TRUE(empty.Points.empty());
}

TEST(GradEditorAngle, TheBoxsTextIsClampedAndTheSliderStepsFromTheAngle) {
    struct TextCase { const char16* text; int angle; } texts[] = {
        {u"45", 45},   {u"200", 179}, {u"-200", -179}, {u"-179", -179}, {u"", 0},     {u"abc", 0},
        {u" 12x", 12}, {u"+5", 5},    {u"-", 0},       {u"-0", 0},      {u"99999999999999999999", 179},
        {u"-99999999999999999999", -179},
    };
    // Leading blanks and a sign are read, digits end at the first other character, and text
    // without digits counts as 0. The twenty-digit numbers must end at the limit of their own sign
    // instead of wrapping round.
    for (const TextCase& c : texts) EXPECT_EQ(AngleFromText(WString(c.text)), c.angle) << WString(c.text).ToUtf8();

    // Line and page codes step by 10 and 45 from the current angle and ignore pos: 170 + 45 = 215
    // is held to 179. The thumb codes take pos as a signed 16-bit number, so 65491 means -45.
    // Other codes leave the angle alone, which is why 77 has no effect.
    struct SliderCase { int current; unsigned code; uint16_t pos; int angle; const char* what; } slider[] = {
        {0, kSliderLineUp, 0, -10, "line up"},
        {0, kSliderLineDown, 0, 10, "line down"},
        {0, kSliderPageUp, 0, -45, "page up"},
        {170, kSliderPageDown, 0, 179, "a page right from 170"},
        {-170, kSliderPageUp, 0, -179, "a page left from -170"},
        {175, kSliderLineDown, 0, 179, "a line right from 175"},
        {5, kSliderTop, 0, -179, "Home"},
        {5, kSliderBottom, 0, 179, "End"},
        {0, kSliderThumbTrack, static_cast<uint16_t>(-45), -45, "a thumb dragged below 0"},
        {0, kSliderThumbPosition, 90, 90, "a thumb let go at 90"},
        {0, kSliderThumbTrack, 400, 179, "a thumb position past the range"},
        {30, kSliderEndTrack, 77, 30, "the end of a drag"},
        {30, 99, 77, 30, "a code the slider does not send"},
    };
    for (const SliderCase& c : slider) EXPECT_EQ(SliderAngle(c.current, c.code, c.pos), c.angle) << c.what;
    EXPECT_EQ(ClampAngle(180), 179);
    EXPECT_EQ(ClampAngle(-180), -179);
}

TEST(GradEditorClick, TheCodesHalvesAreSigned16BitAndClampedIntoTheStrip) {
    // Packs x into the high half and y into the low one. The cast to 16 bits comes first because a
    // negative y widened directly would set the upper bits too and overwrite x.
    auto code = [](int x, int y) {
        return (static_cast<uint32_t>(static_cast<uint16_t>(x)) << 16) | static_cast<uint16_t>(y);
    };
    // Read as unsigned, x -3 would be 65533 and land at the right end instead of the left. The
    // clamp stops at the last pixel, 199, so a click reaches 199 * 1000 / 200 = 995 at most and
    // never 1000.
    struct Case { int x, y, wantX, wantY, position; const char* what; } cases[] = {
        {100, 5, 100, 5, 500, "the middle"},
        {0, 0, 0, 0, 0, "the left end"},
        {-3, 5, 0, 5, 0, "released left of the strip"},
        {250, 5, 199, 5, 995, "released right of it"},
        {32767, 5, 199, 5, 995, "the largest x"},
        {-32768, 5, 0, 5, 0, "the smallest x"},
        {10, -1, 10, 0, 50, "released above"},
        {10, 40, 10, 17, 50, "released below"},
    };
    for (const Case& c : cases) {
        const StripClick click = DecodeStripClick(code(c.x, c.y), 200, 18);
        EXPECT_EQ(click.X, c.wantX) << c.what;
        EXPECT_EQ(click.Y, c.wantY) << c.what;
        EXPECT_EQ(click.Position, c.position) << c.what;
    }
    // With no size there is no last pixel to clamp to and no width to divide by; both results have
    // to be 0.
    const StripClick none = DecodeStripClick(code(5, 5), 0, 0);
    EXPECT_EQ(none.X, 0);
    EXPECT_EQ(none.Position, 0);
}

TEST(GradEditorMarkers, PlainStopsFirstThenTheHighlightedOneAllAboveTheStrip) {
    const GradationItem g = Gradient({{kRed, 0}, {kGreen, 500}, {kBlue, 1000}});
    // -1 and 3 both stand for no highlight: an index past the end must draw three plain markers,
    // not read beyond the list.
    for (int selected : {-1, 0, 1, 2, 3}) {
        const auto fills = StopMarkers(g.Points, kStrip, Scaled{}, selected);
        const bool highlighted = selected >= 0 && selected < 3;
        // One fill clears the row, a plain marker takes three and the highlighted one four: 1 + 9
        // = 10 without a highlight, 1 + 6 + 4 = 11 with one. A wrong count ends the test here
        // because the indexes used below depend on it.
        ASSERT_EQ(fills.size(), 1u + (highlighted ? 2 * 3 + 4 : 3 * 3)) << selected;
        EXPECT_EQ(fills.front().Colour, Paint::Face);
        const Box clear = fills.front().Rect;
        std::vector<int> colouredStops;
        for (const MarkerFill& f : fills) {
            EXPECT_LE(f.Rect.Bottom, kStrip.Top) << "nothing drawn over the strip";
            EXPECT_TRUE(f.Rect.Left >= clear.Left && f.Rect.Right <= clear.Right && f.Rect.Top >= clear.Top &&
                        f.Rect.Bottom <= clear.Bottom)
                << "every marker inside the cleared row";
            if (f.Colour == Paint::Stop) colouredStops.push_back(f.StopIndex);
        }
        if (highlighted) {
            EXPECT_EQ(colouredStops.back(), selected) << "the highlighted stop is drawn last";
            const int x = StopX(kStrip, g.Points[static_cast<size_t>(selected)].Position);
            // The marker's centre is at y 50 - 20 + 6 = 36. Its outer box reaches 12 each way, y
            // 24..48, and so stays 2 pixels clear of the strip.
            const int c = kStrip.Top - 20 + 6;
            EXPECT_EQ(fills[fills.size() - 4].Rect, (Box{x - 12, c - 12, x + 12, c + 12}));
            EXPECT_EQ(fills.back().Rect, (Box{x - 8, c - 8, x + 8, c + 8}));
        } else {
            EXPECT_EQ(colouredStops, (std::vector<int>{0, 1, 2})) << selected;
            // Fill 0 clears the row and fills 1 to 3 belong to the first marker, whose colour is
            // painted last of its three.
            const Box plain = fills[3].Rect;
            EXPECT_EQ(plain.Right - plain.Left, 14) << "a plain marker's colour is 2s - 2k wide";
        }
    }
}

}  // namespace
