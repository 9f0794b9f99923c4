// Lines, spacing, layout, measuring and glyph outlines of the effect base.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "effects/layout_lines.h"
#include "effects/text_effect_base.h"
#include "tests/effects/effects_fixture.h"

namespace {

WString W(const std::u16string& s) { return WString(s); }

// Turns the effect's WString lines into plain u16string values, so that a whole vector can be
// compared with the expected one in a single check.
std::vector<std::u16string> LinesOf(const TextEffectBase& e) {
    std::vector<std::u16string> out;
    for (const WString& l : e.Lines) out.push_back(l.str());
    return out;
}

// A CR stores the line so far, even an empty one. An LF then throws away whatever has gathered
// since: after a CR that is nothing, so CR LF acts as one line end, but in "ab\ncd" it is "ab",
// and "cd" alone is left.
TEST(SplitLines, CrEndsLinesLfDropsTheLineInProgressNulEndsTheText) {
    struct Case {
        std::u16string text;
        std::vector<std::u16string> lines;
    };
    // Text after the last CR counts as a line if it has characters, so "ab\r\n" gives one line and
    // not two. A NUL closes its line even when that is empty: "a\r\0b" gives "a" and "". Strings
    // with a NUL inside are built with their length, since the constructor would otherwise stop at
    // the NUL.
    const Case cases[] = {
        {u"ab\r\ncd", {u"ab", u"cd"}},
        {u"ab\r\n", {u"ab"}},
        {u"\r\nab", {u"", u"ab"}},
        {u"ab\ncd", {u"cd"}},
        {u"\r\r", {u"", u""}},
        {u"", {}},
        {std::u16string(u"ab\0cd", 5), {u"ab"}},
        {std::u16string(u"a\r\0b", 4), {u"a", u""}},
        {u"\u3042\u3044\r\nx", {u"\u3042\u3044", u"x"}},
    };
    for (const Case& c : cases) {
        TextEffectBase e;
        e.Param.Text = W(c.text);
        // The returned count is checked apart from the stored lines, as callers may rely on
        // either.
        EXPECT_EQ(static_cast<int>(c.lines.size()), e.SplitLines());
        EXPECT_EQ(c.lines, LinesOf(e));
    }
}

// CountLayoutLines works from the parameters without an effect object, so its rules must stay in
// step with SplitLines: a closing CR LF adds no line, and a lone LF loses the text before it.
TEST(SplitLines, CountLayoutLinesCountsTheSameLines) {
    EffectParam p;
    p.Text = W(u"ab\r\ncd\r\n");
    EXPECT_EQ(2, CountLayoutLines(p));
    p.Text = W(u"ab\ncd");
    EXPECT_EQ(1, CountLayoutLines(p));
    p.Text = W(u"");
    EXPECT_EQ(0, CountLayoutLines(p));
}

// The gap is size times percent over 100 in floating point. Size 101 at 33 percent must give
// 33.33; integer division would give 33 and fail.
TEST(Spacing, GapsArePercentOfTheSizeAndMayBeNegative) {
    struct Case {
        int size, percent;
        float gap;
    };
    const Case cases[] = {{200, 10, 20.0f}, {200, 0, 0.0f}, {100, -15, -15.0f}, {101, 33, 33.33f}, {300, 100, 300.0f}};
    for (const Case& c : cases) {
        TextEffectBase e;
        e.Param.Size = c.size;
        e.Param.LetterSpacing = c.percent;
        e.Param.LineSpacing = c.percent;
        EXPECT_FLOAT_EQ(c.gap, e.LetterGap());
        EXPECT_FLOAT_EQ(c.gap, e.LineGap());
    }
}

class LayoutTest : public EffectsTest {
protected:
    TextEffectBase e;
    void SetUp() override {
        EffectsTest::SetUp();
        e.Param.Size = 100;
        e.Param.LetterSpacing = 0;
        e.Param.LineSpacing = 0;
    }
    // SplitLines has to run before LayoutChars, which places the lines it finds in the effect. A
    // test that changes a style or the alignment but not the text can call LayoutChars again by
    // itself.
    void Layout(const std::u16string& text) {
        e.Param.Text = W(text);
        e.SplitLines();
        e.LayoutChars();
    }
};

TEST_F(LayoutTest, CharactersFollowTheirAdvancesLinesTheSize) {
    e.Param.LineSpacing = 20;
    Layout(u"AB\r\n\u3042C");
    ASSERT_EQ(4u, e.Chars.size());
    // At size 100 "A" advances by 50 and the kana by 100. The second line lies at 100 plus the 20
    // percent gap, so at y 120.
    const float want[4][2] = {{0, 0}, {50, 0}, {0, 120}, {100, 120}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(want[i][0], e.Chars[i].X) << i;
        EXPECT_FLOAT_EQ(want[i][1], e.Chars[i].Y) << i;
        EXPECT_FLOAT_EQ(100.0f, e.Chars[i].Size);
    }
    EXPECT_EQ(u"B", e.Chars[1].Text.str());
    EXPECT_EQ(u"\u3042", e.Chars[2].Text.str());
    // Advances are measured in the unstyled font.
    e.Param.Italic = e.Param.Bold = 1;
    // A second layout of the same lines makes the glyph source record a fresh advance font, now
    // that both styles are on.
    e.LayoutChars();
    EXPECT_EQ(0, glyphs.LastAdvanceFont.Italic);
    EXPECT_EQ(0, glyphs.LastAdvanceFont.Bold);
}

TEST_F(LayoutTest, LetterGapFollowsEveryCharacterIncludingTheLast) {
    e.Param.Size = 200;
    e.Param.LetterSpacing = 10;
    e.Param.Alignment = 2;
    Layout(u"AB\r\nA");
    ASSERT_EQ(3u, e.Chars.size());
    // The advance of 100 at size 200 plus the gap of 20.
    EXPECT_FLOAT_EQ(120.0f, e.Chars[1].X);
    // Widths 240 and 120 (each with its trailing gap).
    EXPECT_EQ((std::vector<int>{0, 120}), e.LineOffsets);
}

TEST_F(LayoutTest, AlignmentOffsetsEachLineAgainstTheWidest) {
    // No outline, ascent 0 and an advance of 41. The odd width shows the rounding: centring leaves
    // (100 - 41) / 2 = 29.5, which is cut to 29.
    glyphs.Overrides[u'C'] = {{}, 0, 41};
    struct Case {
        int alignment;
        std::vector<int> offsets;
    };
    // Lines of widths 100 and 41; values outside 0..2 centre.
    const Case cases[] = {{0, {0, 0}}, {1, {0, 29}}, {2, {0, 59}}, {3, {0, 29}}, {-1, {0, 29}}, {99, {0, 29}}};
    for (const Case& c : cases) {
        e.Param.Alignment = c.alignment;
        // One effect serves all the cases, so each layout must replace the offsets of the one
        // before and not add to them.
        Layout(u"AB\r\nC");
        EXPECT_EQ(c.offsets, e.LineOffsets) << "alignment " << c.alignment;
        EXPECT_EQ(e.Lines.size(), e.LineOffsets.size());
    }
}

// The gap of -100 outweighs the advance of 50, so widths turn negative. The widest width starts at
// 1 and stays there: centring gives (1 + 100) / 2 = 50 and (1 + 200) / 2 = 100 after cutting, and
// right alignment gives 101 and 201.
TEST_F(LayoutTest, NegativeLineWidthsDoNotWrapTheOffsets) {
    e.Param.LetterSpacing = -100;  // every character moves the pen back by 50
    e.Param.Alignment = 1;
    Layout(u"AB\r\nAAAA");
    // Widths -100 and -200 against the widest, which starts at 1.
    EXPECT_EQ((std::vector<int>{50, 100}), e.LineOffsets);
    e.Param.Alignment = 2;
    e.LayoutChars();
    EXPECT_EQ((std::vector<int>{101, 201}), e.LineOffsets);
}

TEST_F(LayoutTest, MeasuringFindsEachCharactersInkWithoutDrawing) {
    Image32 layer(600, 400);
    e.LayerWidth = layer.Width;
    e.LayerHeight = layer.Height;
    e.LayerPixels = layer.Pixels.data();
    e.Param.Alignment = 0;
    Layout(u"A B");
    // The layer's margin of 100 is added to the glyph's place in its cell: "A" starts at 100 + 10,
    // and "B", after two advances of 50, at 100 + 100 + 10 = 210.
    e.MeasureText();
    EXPECT_EQ(layer.Pixels.data(), e.LayerPixels);  // put back
    EXPECT_EQ(InkBox(), InkedBox(layer));            // nothing drawn
    ASSERT_EQ(3u, e.CharRects.size());
    // Box glyph x 10..40, y 10..90 at size 100; runs grow the box to their exclusive end.
    EXPECT_EQ(IntRect(110, 110, 140, 189), e.CharRects[0]);
    EXPECT_EQ(IntRect::Empty(), e.CharRects[1]);  // the space has no outline
    EXPECT_EQ(IntRect(210, 110, 240, 189), e.CharRects[2]);
    EXPECT_EQ(IntRect(110, 110, 240, 189), e.LayoutBounds);
    EXPECT_EQ(130, e.TextWidth);
    // The box's right side is exclusive but its bottom is the last inked row, so the height, 189 -
    // 110, is one less than the 80 rows of ink.
    EXPECT_EQ(79, e.TextHeight);
}

// Measured alone, the boxes are the ones drawing finds, where the ink has fractional edges and
// where the layer's edges cut the characters.
TEST_F(LayoutTest, MeasuringAloneFindsTheBoxesDrawingFinds) {
    struct Case {
        int size, width, height;
    };
    // Size 37 puts the box's side at 3.7, a fractional edge. In the 150 x 120 layer "A" is cut at
    // the bottom and "B" starts beyond the right side; in the layer 105 wide even the first ink,
    // at x 110, lies outside.
    for (const Case& c : {Case{100, 600, 400}, Case{37, 600, 400}, Case{13, 600, 400}, Case{37, 128, 140},
                          Case{100, 150, 120}, Case{100, 105, 400}}) {
        e.Param.Size = c.size;
        e.Param.Alignment = 0;
        Image32 layer(c.width, c.height);
        e.LayerWidth = layer.Width;
        e.LayerHeight = layer.Height;
        // The first pass has no pixels at all, so measuring alone must not touch the layer.
        e.LayerPixels = nullptr;
        Layout(u"AB\r\nC D");
        e.MeasureText(false);
        // Copies, because the second pass overwrites the boxes in the effect.
        const std::vector<IntRect> alone = e.CharRects;
        const IntRect aloneBox = e.LayoutBounds;
        e.LayerPixels = layer.Pixels.data();
        Layout(u"AB\r\nC D");
        e.MeasureText(true);
        EXPECT_EQ(e.CharRects, alone) << c.size << " " << c.width << "x" << c.height;
        EXPECT_EQ(e.LayoutBounds, aloneBox) << c.size << " " << c.width << "x" << c.height;
    }
}

TEST_F(LayoutTest, LineBoxesStayWhereTheLayoutPutsTheLines) {
    Image32 layer(600, 600);
    e.LayerWidth = layer.Width;
    e.LayerHeight = layer.Height;
    e.Param.Alignment = 0;
    // The layout puts the second line a size plus the line gap lower (100, 150, 50 at size 100);
    // the text box ends at the second line's last row whatever the spacing.
    struct Case {
        int spacing, secondTop;
    };
    // The second top is 100 + 100 + gap + 10. At -50 the lines overlap, rows 110 to 189 and 160 to
    // 239, and the text box is their union, 129 high.
    for (const Case& c : {Case{0, 210}, Case{50, 260}, Case{-50, 160}}) {
        e.Param.LineSpacing = c.spacing;
        Layout(u"A\r\nA");
        e.MeasureText();
        EXPECT_EQ(IntRect(110, c.secondTop, 140, c.secondTop + 79), e.CharRects[1]) << c.spacing;
        EXPECT_EQ(IntRect(110, std::min(110, c.secondTop), 140, std::max(189, c.secondTop + 79)), e.LayoutBounds)
            << c.spacing;
        EXPECT_EQ(e.CharRects[1], e.TextBounds) << c.spacing;  // the last line box stays
        EXPECT_EQ(e.LayoutBounds.Height(), e.TextHeight) << c.spacing;
    }
}

TEST_F(LayoutTest, TextWithoutInkHasNoSize) {
    e.LayerWidth = 600;
    e.LayerHeight = 400;
    Layout(u"  \u3000");
    e.MeasureText();
    EXPECT_EQ(IntRect::Empty(), e.LayoutBounds);
    // A new effect starts with a width and height of 100, so measuring must set both to 0 when it
    // finds no ink.
    EXPECT_EQ(0, e.TextWidth);
    EXPECT_EQ(0, e.TextHeight);
    // A blank last line leaves the empty box, not a moved one that looks inked.
    e.Param.LineSpacing = 100;
    Layout(u"A\r\n \r\n");
    e.MeasureText();
    EXPECT_FALSE(e.TextBounds.HasInk());
    EXPECT_EQ(IntRect(110, 110, 140, 189), e.LayoutBounds);
}

TEST_F(LayoutTest, StraightOutlinesFlattenToTheirCorners) {
    // The box glyph keeps its upright corners whatever the style, so the styles show in the font
    // the source was asked for and not in the points.
    e.Param.Italic = 1;
    e.Param.Bold = 1;
    e.Param.FontName = WString::FromUtf8("Box");
    e.Param.CharSet = 128;
    e.GetCharOutline(W(u"A"));
    ASSERT_EQ(1, e.Outline.Count);
    const Contour& c = e.Outline[0];
    // The side back to the start is implied: the first corner is not repeated at the end.
    ASSERT_EQ(4, c.Points.Count);
    const float want[4][2] = {{10, 10}, {40, 10}, {40, 90}, {10, 90}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(want[i][0], c.Points[i].X);
        EXPECT_FLOAT_EQ(want[i][1], c.Points[i].Y);
    }
    ASSERT_EQ(1, e.Curves.Count);
    EXPECT_EQ(10, e.Curves[0].Points.Count);  // start + 3 straight cubic segments
    // Outlines come from the styled font of the parameters.
    EXPECT_EQ(1, glyphs.LastOutlineFont.Italic);
    EXPECT_EQ(1, glyphs.LastOutlineFont.Bold);
    EXPECT_EQ(100, glyphs.LastOutlineFont.Size);
    EXPECT_EQ(128, glyphs.LastOutlineFont.CharSet);
    EXPECT_EQ("Box", glyphs.LastOutlineFont.Face.ToUtf8());
}

// The quadratic spline is held as a cubic with four points and cut at steps of 1/8, so point k of
// the contour lies at t = k / 8.
TEST_F(LayoutTest, CurvesFlattenInEightSteps) {
    NativeOutlineBuilder b;
    b.Polygon({0, 0}).QSpline({{8, 16}, {16, 0}}).Lines({{0, 0}});
    glyphs.Overrides[u'Q'] = {b.Bytes(), 0, 20};
    e.GetCharOutline(W(u"Q"));
    ASSERT_EQ(1, e.Outline.Count);
    const Contour& c = e.Outline[0];
    // start, 7 curve points, end of the curve; the closing line adds only its end (the start).
    ASSERT_EQ(10, c.Points.Count);
    EXPECT_FLOAT_EQ(0.0f, c.Points[0].X);
    // t = 0.5 lies on the parabola's apex (8, -8) (ascent 0 turns y down).
    EXPECT_FLOAT_EQ(8.0f, c.Points[4].X);
    EXPECT_FLOAT_EQ(-8.0f, c.Points[4].Y);
    EXPECT_FLOAT_EQ(16.0f, c.Points[8].X);
    EXPECT_FLOAT_EQ(0.0f, c.Points[9].X);
    for (int k = 1; k <= 7; ++k) {
        const Vec2 p = TextEffectBase::BezierPoint(e.Curves[0].Points[0], e.Curves[0].Points[1],
                                                   e.Curves[0].Points[2], e.Curves[0].Points[3], k * 0.125f);
        // Exact equality holds because multiples of 0.125 have no rounding error in a float;
        // flattening must use the same formula and the same steps.
        EXPECT_EQ(p, c.Points[k]);
    }
}

TEST_F(LayoutTest, MissingFontOrSourceGivesNoOutline) {
    glyphs.FailFont = true;
    e.GetCharOutline(W(u"A"));
    EXPECT_EQ(0, e.Outline.Count);
    EXPECT_EQ(0, e.Curves.Count);
    // Starts at ones, so the zeros checked below prove that GetCharSize writes the box even when
    // the font fails.
    IntRect r(1, 1, 1, 1);
    e.GetCharSize(W(u"A"), 0, &r);
    EXPECT_EQ(IntRect(0, 0, 0, 0), r);
    // The font works again, so the missing source alone accounts for the empty outline that
    // follows.
    glyphs.FailFont = false;
    SetGlyphSource(nullptr);
    e.GetCharOutline(W(u"A"));
    EXPECT_EQ(0, e.Outline.Count);
}

TEST(EffectBase, StartsAsConstructed) {
    TextEffectBase e;
    EXPECT_EQ(IntRect(-1, -1, -1, -1), e.TextBounds);
    EXPECT_EQ(nullptr, e.LayerPixels);
    EXPECT_EQ(0, e.MaskMode);
    EXPECT_EQ(100, e.TextWidth);
    EXPECT_EQ(100, e.TextHeight);
    EXPECT_EQ(16, e.Outline.GrowBy);
    e.ResetTextBounds();
    // The reset box is inside out, left far beyond right and top far below bottom, unlike the -1
    // box of a new effect, so taking the minimum and maximum with ordinary ink replaces all four
    // sides.
    EXPECT_EQ(IntRect(10000, 10000, -10000, -10000), e.TextBounds);
    EffectParam p;
    p.Text = WString::FromUtf8("xyz");
    p.Kind = 17;
    e.LoadParam(p);
    EXPECT_EQ("xyz", e.Param.Text.ToUtf8());
    EXPECT_EQ(17, e.Param.Kind);
}

}  // namespace
