// The edge kinds under Wine, with box glyphs for the double edge and GDI+'s path text for the
// edge kind: band widths, colours and joins.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "effects/text_edge.h"
#include "framework/png_write.h"
#include "host/folders.h"
#include "host/velmora2.h"
#include "tests/effects/effects_fixture.h"
#include "tests/support/native_outline.h"

namespace {

constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00;  // COLORREF

enum Seen { None, Fill, Outer, Inner, Other };

Seen Classify(uint32_t p) {
    if (PixelA(p) == 0) return None;
    uint8_t r = PixelR(p), g = PixelG(p), b = PixelB(p);
    if (r > 200 && g < 60 && b < 60) return Fill;
    if (b > 200 && r < 60 && g < 60) return Outer;
    if (g > 200 && r < 60 && b < 60) return Inner;
    return Other;
}

// Lengths of the runs of each kind met walking a row from the left until the first fill pixel.
std::vector<std::pair<Seen, int>> RunsToFill(const Image32& img, int y) {
    std::vector<std::pair<Seen, int>> runs;
    for (int x = 0; x < img.Width; ++x) {
        Seen s = Classify(img.At(x, y));
        if (s == None && runs.empty()) continue;
        if (!runs.empty() && runs.back().first == s) ++runs.back().second;
        else runs.push_back({s, 1});
        if (s == Fill) break;
    }
    return runs;
}

class EdgeKinds : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        MakeLayers(800, 500);
        edgeMul = 300;
        RegisterEdgeKinds();
    }
    EffectParam Params(int kind) {
        EffectParam p;
        p.Kind = kind;
        p.Text = u"I";
        p.FontName = u"DejaVu Sans";
        p.Size = 200;
        p.TextColor = kRed;
        p.EdgeColor = kBlue;
        p.Edge2Color2 = kGreen;
        p.Alignment = 0;
        return p;
    }
    // A triangle glyph with its apex at the top (cell y 10), for the joins.
    void UseTriangleGlyph() {
        BoxGlyphSource::Glyph g;
        NativeOutlineBuilder b;
        b.Polygon({20, 10}).Lines({{180, 10}, {100, 170}});  // font units, y up from the baseline
        g.Outline = b.Bytes();
        g.Ascent = 180;
        g.Advance = 200;
        glyphs.Overrides[u'A'] = g;
    }
    // Writes the output layer for a look when VELMORA_PNG_DIR names a folder.
    static void Keep(const std::string& name) {
        if (const char* dir = std::getenv("VELMORA_PNG_DIR")) WritePng(std::string(dir) + "/" + name, *OutputLayer);
    }
};

InkBox Moved(const InkBox& b, int dx, int dy) { return {b.left + dx, b.top + dy, b.right + dx, b.bottom + dy}; }

}  // namespace

TEST_F(EdgeKinds, PenWidthFollowsEdgeWidthEdgeMulAndTheQuickExtras) {
    TextEdge e;
    EffectParam p = Params(KindEdge);
    p.EdgeWidth = 3.0f;
    e.LoadParamEx(p, nullptr);
    EXPECT_FLOAT_EQ(e.WorkOutPenWidth(), 18.0f);
    edgeMul = 100;
    EXPECT_FLOAT_EQ(e.WorkOutPenWidth(), 6.0f);

    QuickParam q{};
    q.FitMode = 0.1f;
    q.DefaultWidth = 400;  // font size 40
    TextEdge quick;
    quick.LoadParamEx(p, &q);
    quick.UseWidthRatio = 1;
    quick.WidthRatio = 10.0f;
    quick.MinHalfWidth = 3.0f;
    EXPECT_FLOAT_EQ(quick.WorkOutPenWidth(), 6.0f);  // 4 raised to 2 x 3
    EXPECT_FLOAT_EQ(quick.FontEmSize, 40.0f);
}

TEST_F(EdgeKinds, EdgeBandIsHalfThePenOutsideTheFill) {
    for (float width : {2.0f, 3.0f, 5.0f}) {
        TextEdge e;
        EffectParam p = Params(KindEdge);
        p.EdgeWidth = width;
        e.LoadParamEx(p, nullptr);
        e.Render();
        InkBox box = InkedBox(*OutputLayer);
        ASSERT_GE(box.right, 0) << "nothing drawn for " << width;
        auto runs = RunsToFill(*OutputLayer, (box.top + box.bottom) / 2);
        ASSERT_GE(runs.size(), 2u);
        EXPECT_EQ(runs.front().first, Outer);
        const float half = width * 2.0f * 3.0f / 2.0f;
        EXPECT_NEAR(runs.front().second, half, 2.0) << width;
        EXPECT_EQ(runs.back().first, Fill);
    }
}

TEST_F(EdgeKinds, NoOutlineWithWidthRatioMinusOne) {
    TextEdge e;
    e.LoadParamEx(Params(KindEdge), nullptr);
    e.UseWidthRatio = -1;
    e.Render();
    int outer = 0, fill = 0;
    for (uint32_t px : OutputLayer->Pixels) {
        outer += Classify(px) == Outer;
        fill += Classify(px) == Fill;
    }
    EXPECT_EQ(outer, 0);
    EXPECT_GT(fill, 1000);
}

// Two upright strokes whose pens come within a pixel of each other without overlapping: one
// group. Each covers 0.3 of the column between them, which must show the 0.6 of one fill of
// both, not the 0.51 of one drawn over the other.
bool TwoUprights(const PathTextRequest&, PathPoints* out) {
    out->Points = {{100.3f, 150.0f}, {100.3f, 250.0f}, {130.7f, 150.0f}, {130.7f, 250.0f}};
    out->Types = {0, 1, 0, 1};
    return true;
}

TEST_F(EdgeKinds, NeighbouringStrokesAddUpWhereTheyShareAPixel) {
    const PathTextFn installed = EdgePathTextHook;
    EdgePathTextHook = TwoUprights;
    TextEdge e;
    EffectParam p = Params(KindEdge);
    p.EdgeWidth = 5.0f;  // a pen of 30 with edgeMul 300: the uprights' sides at 115.3 and 115.7
    e.LoadParamEx(p, nullptr);
    e.Render();
    EdgePathTextHook = installed;
    for (int y : {170, 200, 230}) {
        EXPECT_EQ(PixelA(OutputLayer->At(114, y)), 255) << y;
        EXPECT_NEAR(PixelA(OutputLayer->At(115, y)), 153, 1) << y;
        EXPECT_EQ(PixelA(OutputLayer->At(116, y)), 255) << y;
        EXPECT_EQ(Classify(OutputLayer->At(115, y)), Outer) << y;
    }
}

TEST_F(EdgeKinds, RightAlignedTextKeepsItsWholeOutlineAndLinesDoNotWrap) {
    TextEdge e;
    EffectParam p = Params(KindEdge);
    p.Text = u"ABC DEF\r\nG";
    p.Size = 100;
    p.Alignment = 2;
    e.LoadParamEx(p, nullptr);
    e.Render();
    InkBox box = InkedBox(*OutputLayer);
    ASSERT_GE(box.right, 0);
    EXPECT_LT(box.right, OutputLayer->Width - 1);  // the pen's outer half is not cut off
    // The rightmost ink is edge colour, not cut fill.
    bool edgeAtRight = false;
    for (int y = box.top; y <= box.bottom; ++y)
        edgeAtRight |= Classify(OutputLayer->At(box.right, y)) == Outer;
    EXPECT_TRUE(edgeAtRight);
    // Two lines: "ABC DEF" stays on one line, so the ink is over one line high but under three.
    EXPECT_GT(box.bottom - box.top, 150);
    EXPECT_LT(box.bottom - box.top, 3 * 120);
}

TEST_F(EdgeKinds, BlurredShadowOfTheEdgeKindIsBlurred) {
    TextEdge e;
    EffectParam p = Params(KindEdge);
    p.ShadowType = 2;
    p.ShadowColor = 0;
    p.ShadowAlpha = 200;
    p.ShadowDistance = 20;
    e.LoadParamEx(p, nullptr);
    e.Render();
    std::vector<int> alphas(256, 0);
    for (uint32_t px : OutputLayer->Pixels)
        if (PixelR(px) == 0 && PixelG(px) == 0 && PixelB(px) == 0) ++alphas[PixelA(px)];
    int levels = 0;
    for (int a = 1; a < 200; ++a) levels += alphas[a] > 0;
    EXPECT_GT(levels, 20) << "a blurred shadow has many alpha levels";
}

TEST_F(EdgeKinds, DoubleEdgeColoursAndBandWidths) {
    struct Case { int doubleLine; int useTextColor; Seen outer; float outerHalf; bool inner; };
    const Case cases[] = {
        {1, 0, Outer, 9.0f, true},   // outer 4 x 3 + 6 = 18, inner 18 x 6 / 12 = 9
        {0, 0, Outer, 4.5f, false},  // outer 2 x 3 + 3 = 9
        {1, 1, Fill, 9.0f, true},    // the outer line takes the text colour
    };
    for (const Case& c : cases) {
        EffectParam p = Params(KindDoubleEdge);
        p.Text = u"I";  // box glyph: x 10..40 of a 50 cell at size 100
        p.Size = 100;
        p.EdgeWidth = 3.0f;
        p.Edge2Ratio = 5;
        p.DoubleLine = c.doubleLine;
        p.Edge2UseTextColor = c.useTextColor;
        TextEdge2 e;
        e.LoadParam(p);
        e.Render();
        InkBox box = InkedBox(*OutputLayer);
        ASSERT_GE(box.right, 0);
        // The glyph's left side is at x = 100 + 10: the outer line reaches half its width beyond.
        EXPECT_NEAR(box.left, 110 - c.outerHalf, 1.5) << c.doubleLine << c.useTextColor;
        const int mid = (box.top + box.bottom) / 2;
        auto runs = RunsToFill(*OutputLayer, mid);
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs.front().first, c.outer);
        bool inner = false;
        for (int x = 0; x < OutputLayer->Width; ++x) inner |= Classify(OutputLayer->At(x, mid)) == Inner;
        EXPECT_EQ(inner, c.inner);
        if (c.inner && c.outer == Outer) {
            EXPECT_NEAR(runs.front().second, 4.5, 1.5);
        }
    }
}

// Under an opaque fill the lines may cover the glyph's inside; under a translucent one what lies
// deeper inside than the pens reach must stay clear, so that the fill shows over nothing there,
// while the outer line's inner half shows through it near the side. Pens 18 and 9 on box glyph
// "I" at size 200, its side half the outer pen inside the ink.
TEST_F(EdgeKinds, DoubleEdgeInsideStaysClearUnderATranslucentFill) {
    struct Case { int alpha; int deepAlpha; };
    const Case cases[] = {{255, 255}, {128, 128}, {40, 40}};
    for (const Case& c : cases) {
        EffectParam p = Params(KindDoubleEdge);
        p.Text = u"I";
        p.Size = 200;
        p.EdgeWidth = 3.0f;
        p.DoubleLine = 1;
        p.Edge2UseTextColor = 0;
        p.TextAlpha = c.alpha;
        TextEdge2 e;
        e.LoadParam(p);
        e.Render();
        const InkBox box = InkedBox(*OutputLayer);
        ASSERT_GE(box.right, 0);
        const int mid = (box.top + box.bottom) / 2;
        const uint32_t deep = OutputLayer->At((box.left + box.right) / 2, mid);
        EXPECT_NEAR(PixelA(deep), c.deepAlpha, 1) << c.alpha;
        EXPECT_EQ(Classify(deep), Fill) << c.alpha;
        EXPECT_EQ(PixelB(deep), 0) << c.alpha;
        // Between the inner line (4.5 each side of the side) and the outer line's inner edge.
        const uint32_t near = OutputLayer->At(box.left + 9 + 6, mid);
        EXPECT_EQ(PixelA(near), 255) << c.alpha;
        if (c.alpha < 255) EXPECT_GT(PixelB(near), 100) << c.alpha;
    }
}

// A contour with another inside it (a hole) keeps the inside of its line clear: whatever a
// line may leave to the fill over it, the hole's middle is filled by nothing. The edge kind's
// "O" from the path text, and the double edge's square ring (cell 10..190 with a hole 60..140).
TEST_F(EdgeKinds, HolesStayClearInsideTheirLines) {
    BoxGlyphSource::Glyph ring;
    NativeOutlineBuilder b;
    b.Polygon({10, 10}).Lines({{190, 10}, {190, 190}, {10, 190}});
    b.Polygon({60, 60}).Lines({{60, 140}, {140, 140}, {140, 60}});
    ring.Outline = b.Bytes();
    ring.Ascent = 200;
    ring.Advance = 200;
    glyphs.Overrides[u'O'] = ring;
    for (int kind : {KindEdge, KindDoubleEdge}) {
        EffectParam p = Params(kind);
        p.Text = u"O";
        p.Size = 200;
        p.EdgeWidth = 3.0f;  // pens of 18
        if (kind == KindEdge) {
            TextEdge e;
            e.LoadParamEx(p, nullptr);
            e.Render();
        } else {
            TextEdge2 e;
            e.LoadParam(p);
            e.Render();
        }
        const InkBox box = InkedBox(*OutputLayer);
        ASSERT_GE(box.right, 0) << kind;
        const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
        EXPECT_EQ(PixelA(OutputLayer->At(cx, cy)), 0) << kind;
        // The glyph's body between the outer side and the hole is filled.
        EXPECT_EQ(Classify(OutputLayer->At(box.left + 24, cy)), Fill) << kind;
    }
}

TEST_F(EdgeKinds, DoubleEdgeJoinsAtASharpCorner) {
    UseTriangleGlyph();
    // How far the ink reaches above the apex.
    auto topOf = [&](int join) {
        EffectParam p = Params(KindDoubleEdge);
        p.Text = u"A";
        p.Size = 200;
        p.DoubleLine = 0;
        p.EdgeWidth = 10.0f;  // outer line 23 wide
        p.EdgeJoin = join;
        p.Edge2UseTextColor = 0;
        TextEdge2 e;
        e.LoadParam(p);
        e.Render();
        return InkedBox(*OutputLayer).top;
    };
    const int miter = topOf(0), round = topOf(1), clipped = topOf(2);
    const double apex = 100 + (180 - 170);  // the margin plus the apex's cell y
    const double half = 11.5;                // the outer line is 2 x 10 + 3 wide
    // The apex's half angle is atan(80 / 160): a miter reaches half / sin of it, about 25.7.
    EXPECT_NEAR(miter, apex - 25.7, 2.5);
    // A round join reaches half the width beyond the vertex. The miter would be 2.24 times the
    // width from the inner corner to the outer, past the clipped miter's limit of 2: a bevel.
    const double bevel = half * std::sin(std::atan(0.5));
    EXPECT_NEAR(round, apex - half, 1.5);
    EXPECT_NEAR(clipped, apex - bevel, 1.5);
    EXPECT_LT(miter, std::min(round, clipped) - 5);
}

// A shadow thrown left or up beyond the text's margin stays whole, and the text it belongs to
// too. Both kinds leave in the text layer the picture the shadow is made of: the shadow layer
// holds that picture moved by the shadow's offset, all of it (clear) or blurred evenly around
// it and faded out inside the layer. The double edge draws box glyphs, "I" at size 300 the box
// x 30..119, y 30..269 of its cell, thrown 150 pixels; the edge kind a capital with an accent,
// which reaches the top of its line, thrown the longest distance up, one font size.
TEST_F(EdgeKinds, ShadowsThrownLeftOrUpStayWhole) {
    MakeLayers(900, 1000);
    struct Case {
        const char* png;
        int kind, shadowType;
        float angle;
        int dx, dy;  // the shadow's offset
    };
    const Case cases[] = {
        {"double_edge_shadow_left_clear.png", KindDoubleEdge, 1, 270.0f, -150, 0},
        {"double_edge_shadow_up_clear.png", KindDoubleEdge, 1, 0.0f, 0, -150},
        {"double_edge_shadow_left_blurred.png", KindDoubleEdge, 2, 270.0f, -150, 0},
        {"double_edge_shadow_up_blurred.png", KindDoubleEdge, 2, 0.0f, 0, -150},
        {"edge_shadow_up_clear.png", KindEdge, 1, 0.0f, 0, -200},
        {"edge_shadow_up_blurred.png", KindEdge, 2, 0.0f, 0, -200},
        {"edge_shadow_left_blurred.png", KindEdge, 2, 270.0f, -200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.png);
        EffectParam p = Params(c.kind);
        p.ShadowType = c.shadowType;
        p.ShadowAngle = c.angle;
        p.ShadowColor = 0x808080;
        p.ShadowAlpha = 255;
        if (c.kind == KindDoubleEdge) {
            p.Size = 300;
            p.EdgeWidth = 3.0f;  // outer line 18, inner 9
            p.Edge2UseTextColor = 0;
            TextEdge2 e;
            e.LoadParam(p);
            e.Render();
            // The lines stay on the letter where it moved to: the outer one reaches half its
            // width beyond the fill on every side.
            const InkBox fill = BoxWhere(*TextLayer, [](uint32_t px) { return Classify(px) == Fill; });
            const InkBox lines = InkedBox(*TextLayer);
            EXPECT_EQ(89, fill.right - fill.left);
            EXPECT_EQ(239, fill.bottom - fill.top);
            EXPECT_NEAR(fill.left - 9, lines.left, 1);
            EXPECT_NEAR(fill.top - 9, lines.top, 1);
            EXPECT_NEAR(fill.right + 9, lines.right, 1);
            EXPECT_NEAR(fill.bottom + 9, lines.bottom, 1);
            EXPECT_EQ(Outer, RunsToFill(*TextLayer, (fill.top + fill.bottom) / 2).front().first);
        } else {
            p.Text = u"\u00C9";
            p.Size = 200;
            p.ShadowDistance = 100;
            TextEdge e;
            e.LoadParamEx(p, nullptr);
            e.Render();
        }
        Keep(c.png);
        const InkBox picture = InkedBox(*TextLayer), shadow = InkedBox(*ShadowLayer);
        ASSERT_GE(picture.right, 0);
        const InkBox thrown = Moved(picture, c.dx, c.dy);
        EXPECT_GT(shadow.left, 0);
        EXPECT_GT(shadow.top, 0);
        if (c.shadowType == 1) {
            EXPECT_EQ(thrown, shadow);
        } else {
            EXPECT_GT(thrown.left - shadow.left, 5);
            EXPECT_NEAR(thrown.left - shadow.left, shadow.right - thrown.right, 1);
            EXPECT_NEAR(thrown.top - shadow.top, shadow.bottom - thrown.bottom, 1);
        }
        const InkBox all = InkedBox(*OutputLayer);
        EXPECT_EQ(std::min(picture.left, shadow.left), all.left);
        EXPECT_EQ(std::min(picture.top, shadow.top), all.top);
    }
}

// A miter join at a thin spike reaches far beyond the line's half width. The blurred shadow is
// worked around all the lines drew, so no part of the spike stays a sharp copy in the lines'
// colours, and the text moves so that the spike and its shadow stay in the layer.
TEST_F(EdgeKinds, DoubleEdgeBlurredShadowCoversLongMiters) {
    // Spikes of half angle atan 0.15 in font units (y up from the baseline), one pointing up and
    // one down; the outer line 23 wide reaches 11.5 / sin(atan 0.15), 78 pixels, beyond the tip.
    auto spike = [&](char16 ch, float baseY, float tipY) {
        BoxGlyphSource::Glyph g;
        NativeOutlineBuilder b;
        b.Polygon({76, baseY}).Lines({{124, baseY}, {100, tipY}});
        g.Outline = b.Bytes();
        g.Ascent = 180;
        g.Advance = 200;
        glyphs.Overrides[ch] = g;
    };
    spike(u'A', 10, 170);
    spike(u'V', 170, 10);
    struct Case {
        const char* png;
        const char16_t* text;
        float angle;
    };
    const Case cases[] = {{"double_edge_miter_up_shadow_up.png", u"A", 0.0f},
                          {"double_edge_miter_down_shadow_down.png", u"V", 180.0f},
                          {"double_edge_miter_down_shadow_up.png", u"V", 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.png);
        EffectParam p = Params(KindDoubleEdge);
        p.Text = c.text;
        p.DoubleLine = 0;
        p.EdgeWidth = 10.0f;
        p.EdgeJoin = 0;
        p.Edge2UseTextColor = 0;
        p.ShadowType = 2;
        p.ShadowAngle = c.angle;  // thrown 100 pixels
        p.ShadowColor = 0x808080;
        p.ShadowAlpha = 255;
        TextEdge2 e;
        e.LoadParam(p);
        e.Render();
        Keep(c.png);
        const InkBox fill = BoxWhere(*TextLayer, [](uint32_t px) { return Classify(px) == Fill; });
        const InkBox picture = InkedBox(*TextLayer), shadow = InkedBox(*ShadowLayer);
        ASSERT_GE(fill.top, 0);
        EXPECT_GT(std::max(fill.top - picture.top, picture.bottom - fill.bottom), 70);  // the spike
        EXPECT_GT(picture.top, 0);
        EXPECT_GT(shadow.top, 0);
        EXPECT_LT(shadow.bottom, ShadowLayer->Height - 1);
        int wrong = 0;
        for (uint32_t px : ShadowLayer->Pixels) wrong += PixelA(px) != 0 && (px & 0xFFFFFFu) != 0x808080u;
        EXPECT_EQ(0, wrong);
    }
}
