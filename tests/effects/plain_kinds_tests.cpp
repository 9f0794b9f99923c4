// The simple, neon and many-steps kinds rendered end to end with box glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "effects/effect_kinds.h"
#include "effects/text_many_steps.h"
#include "effects/tool_gradation.h"
#include "host/exec_effect.h"
#include "tests/effects/effects_fixture.h"
#include "tests/support/native_outline.h"
#include "framework/png_write.h"

namespace {

constexpr uint32_t kRed = 0x0000FF;  // COLORREF
const uint32_t kRedPixel = PackBGRA(0, 0, 255, 255);

class PlainKindsTest : public EffectsTest {
protected:
    ExecEffect2 exec;
    void SetUp() override {
        EffectsTest::SetUp();
        exec.Param.Text = WString(u"A");
        exec.Param.Size = 100;
        exec.Param.TextColor = kRed;
        exec.RenderEnabled = 1;
    }
    std::vector<uint32_t> Render(int kind) {
        exec.Param.Kind = kind;
        exec.RunEffect();
        return OutputLayer->Pixels;
    }
    // Writes the output layer for a look when VELMORA_PNG_DIR names a folder.
    static void Keep(const char* name) {
        if (const char* dir = std::getenv("VELMORA_PNG_DIR")) WritePng(std::string(dir) + "/" + name, *OutputLayer);
    }
    void UseSteps(int direction, int step, std::vector<uint32_t> colours) {
        ColorList& steps = exec.Param.StepColors;
        steps.FreeColors();
        steps.Count = static_cast<int>(colours.size());
        steps.Colors = new COLORREF32[colours.size()];
        for (size_t i = 0; i < colours.size(); ++i) steps.Colors[i] = colours[i];
        steps.Value1 = direction;
        steps.Value3 = step;
    }
};

// The inclusive box of the pixels that are exactly p.
InkBox BoxOf(const Image32& img, uint32_t p) {
    return BoxWhere(img, [p](uint32_t q) { return q == p; });
}

TEST_F(PlainKindsTest, SimpleKindDrawsTheFilledTextAtItsInkedBox) {
    exec.Param.Text = WString(u"AB");
    exec.Param.TextAlpha = 128;
    Render(KindSimple);
    EXPECT_EQ((InkBox{110, 110, 189, 189}), InkedBox(*OutputLayer));
    EXPECT_EQ(PackBGRA(0, 0, 255, 129), OutputLayer->At(120, 150));
    EXPECT_EQ(0u, OutputLayer->At(150, 150));
    // Without a shadow the output is exactly the text layer.
    EXPECT_TRUE(OutputLayer->Pixels == TextLayer->Pixels);
    exec.CropToInk();
    ASSERT_NE(nullptr, ResultImage);
    EXPECT_EQ(80, ResultImage->Width);
    EXPECT_EQ(80, ResultImage->Height);
    EXPECT_EQ(PackBGRA(0, 0, 255, 129), ResultImage->At(0, 0));
    EXPECT_EQ(0u, ResultImage->At(30, 0));
    EXPECT_EQ(0, exec.ClipFlag);
}

TEST_F(PlainKindsTest, ClearShadowIsATintedCopyUnderTheText) {
    exec.Param.ShadowType = 1;
    exec.Param.ShadowAngle = 90.0f;  // to the right
    exec.Param.ShadowDistance = 20;  // 20 pixels at size 100
    exec.Param.ShadowColor = 0xFF0000;
    exec.Param.ShadowAlpha = 100;
    Render(KindSimple);
    Keep("simple_clear_shadow.png");
    EXPECT_EQ((InkBox{110, 110, 159, 189}), InkedBox(*OutputLayer));
    EXPECT_EQ(kRedPixel, OutputLayer->At(120, 150));                   // text over shadow
    EXPECT_EQ(PackBGRA(255, 0, 0, 100), OutputLayer->At(150, 150));    // shadow alone
    EXPECT_EQ(PackBGRA(255, 0, 0, 100), ShadowLayer->At(130, 110));
    EXPECT_EQ(0u, ShadowLayer->At(129, 110));
}

TEST_F(PlainKindsTest, BlurredShadowFadesInTheShadowColour) {
    exec.Param.ShadowType = 2;
    exec.Param.ShadowAngle = 180.0f;  // below
    exec.Param.ShadowColor = 0x00FF00;
    Render(KindSimple);
    Keep("simple_blurred_shadow.png");
    const InkBox box = InkedBox(*OutputLayer);
    EXPECT_LT(box.left, 110);
    EXPECT_GT(box.bottom, 189 + 40);
    // Below the text the shadow's alpha falls off smoothly and its colour is the shadow colour.
    int last = 256;
    for (int y = 200; y <= box.bottom; ++y) {
        const uint32_t p = OutputLayer->At(125, y);
        if (PixelA(p) == 0) continue;
        EXPECT_EQ(0u, p & 0x00FF00FFu) << y;
        EXPECT_EQ(255, PixelG(p)) << y;
        EXPECT_LE(PixelA(p), 128) << y;
        if (y > 240) {
            EXPECT_LE(PixelA(p), last) << y;
        }
        last = PixelA(p);
    }
    EXPECT_EQ(kRedPixel, OutputLayer->At(125, 150));
}

TEST_F(PlainKindsTest, GradientFillStretchesTheSampleOverTheText) {
    // The render driver's 200 x 200 sample of a black-to-white gradient, left to right.
    GradationItem item;
    GradationPoint black, white;
    white.Color = ColorRGB(255, 255, 255);
    white.Position = 1000;
    item.Points = {black, white};
    auto* sample = new Image32(200, 200);
    PaintGradation(&item, sample);
    SetTexture(sample);
    exec.Param.FillKind = 2;
    exec.Param.Text = WString(u"AB");
    Render(KindSimple);
    Keep("simple_gradient.png");
    // The ink box x 110..189: the left edge black, the right edge nearly white, rising between.
    EXPECT_EQ(PackBGRA(0, 0, 0, 255), OutputLayer->At(110, 150));
    EXPECT_GE(PixelR(OutputLayer->At(189, 150)), 245);
    int last = -1;
    for (int x = 110; x < 190; ++x) {
        const uint32_t p = OutputLayer->At(x, 150);
        if (!PixelA(p)) continue;
        EXPECT_EQ(PixelR(p), PixelG(p));
        EXPECT_EQ(PixelR(p), PixelB(p));
        EXPECT_LE(last, PixelR(p)) << x;
        last = PixelR(p);
    }
    // Every row has the same colours.
    EXPECT_EQ(OutputLayer->At(170, 110), OutputLayer->At(170, 189));
}

// A gradient from top to bottom runs over the lines where they are drawn: the last line's last
// row takes the end colour, and the colour rises up to it, whatever the line spacing.
TEST_F(PlainKindsTest, GradientRunsDownToTheLastLine) {
    auto* sample = new Image32(200, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) sample->At(x, y) = PackBGRA(uint8_t(y * 255 / 199), uint8_t(y * 255 / 199),
                                                                  uint8_t(y * 255 / 199), 255);
    SetTexture(sample);
    exec.Param.FillKind = 2;
    exec.Param.Text = WString(u"A\r\nA");
    for (int spacing : {50, -50, 0}) {
        exec.Param.LineSpacing = spacing;
        Render(KindSimple);
        Keep("simple_gradient_two_lines.png");
        const int lastRow = 189 + 100 + spacing;  // of the second A
        ASSERT_EQ(lastRow, InkedBox(*OutputLayer).bottom) << spacing;
        EXPECT_EQ(0, PixelR(OutputLayer->At(125, 110))) << spacing;
        EXPECT_GE(PixelR(OutputLayer->At(125, lastRow)), 250) << spacing;
        // Still rising ten rows above the end.
        EXPECT_LT(PixelR(OutputLayer->At(125, lastRow - 10)), PixelR(OutputLayer->At(125, lastRow))) << spacing;
    }
}

TEST_F(PlainKindsTest, NeonNeverDrawsAShadow) {
    const std::vector<uint32_t> simple = Render(KindSimple);
    exec.Param.ShadowType = 2;
    EXPECT_TRUE(simple == Render(KindNeon));
    exec.Param.ShadowType = 1;
    EXPECT_TRUE(simple == Render(KindNeon));
}

TEST_F(PlainKindsTest, ManyStepsStacksCopiesBehindTheText) {
    struct Case {
        int direction, step;
        int dx, dy;  // per copy
    };
    const Case cases[] = {{7, 5, -1, 0}, {4, 2, 1, 1}, {1, 3, 0, -1}, {2, 4, 1, -1}};
    const uint32_t colours[3] = {0x0000AA, 0x00BB00, 0xCC0000};
    for (const Case& c : cases) {
        UseSteps(c.direction, c.step, {colours[0], colours[1], colours[2]});
        Render(KindManySteps);
        const int sx = c.dx * c.step, sy = c.dy * c.step;
        // The text box x 110..139, y 110..189; copy i lies (i + 1) steps away.
        const InkBox want{std::min(110, 110 + 3 * sx), std::min(110, 110 + 3 * sy),
                          std::max(139, 139 + 3 * sx), std::max(189, 189 + 3 * sy)};
        EXPECT_EQ(want, InkedBox(*OutputLayer)) << "direction " << c.direction;
        EXPECT_EQ(kRedPixel, OutputLayer->At(125, 150));
        // Where only copy i reaches: its own colour, nearer copies cover farther ones.
        for (int i = 0; i < 3; ++i) {
            const int px = (sx < 0 ? 110 : sx > 0 ? 139 : 125) + (i + 1) * sx;
            const int py = (sy < 0 ? 110 : sy > 0 ? 189 : 150) + (i + 1) * sy;
            const uint32_t p = OutputLayer->At(px, py);
            EXPECT_EQ(colours[i] & 0xFF, PixelR(p)) << "copy " << i << " direction " << c.direction;
            EXPECT_EQ((colours[i] >> 8) & 0xFF, PixelG(p));
            EXPECT_EQ((colours[i] >> 16) & 0xFF, PixelB(p));
            EXPECT_EQ(255, PixelA(p));
        }
    }
    Keep("many_steps.png");
}

// A shadow or copies thrown left or up further than the text's margin stay whole: the text moves
// to make room for them. "A" at size 300 is the box x 30..119, y 30..269 of its cell; the
// shadow lies 150 pixels away, the farthest of three copies 150 too.
TEST_F(PlainKindsTest, ShadowsAndCopiesThrownLeftOrUpStayWhole) {
    MakeLayers(900, 800);
    exec.Param.Size = 300;
    exec.Param.ShadowColor = 0xFF0000;
    exec.Param.ShadowAlpha = 255;
    const uint32_t shadowRGB = 0x0000FF;  // the shadow colour as a pixel's colour bytes
    struct Case {
        const char* png;
        int kind, shadowType;
        float angle;
        int direction;  // of the copies
        int dx, dy;     // where the shadow or the farthest copy lies from the text
    };
    const Case cases[] = {
        {"shadow_left_clear.png", KindSimple, 1, 270.0f, 0, -150, 0},
        {"shadow_up_clear.png", KindSimple, 1, 0.0f, 0, 0, -150},
        {"shadow_left_blurred.png", KindSimple, 2, 270.0f, 0, -150, 0},
        {"shadow_up_blurred.png", KindSimple, 2, 0.0f, 0, 0, -150},
        {"copies_up_left.png", KindManySteps, 0, 0.0f, 0, -150, -150},
        {"copies_up.png", KindManySteps, 0, 0.0f, 1, 0, -150},
        {"copies_up_right.png", KindManySteps, 0, 0.0f, 2, 150, -150},
        {"copies_down_left.png", KindManySteps, 0, 0.0f, 6, -150, 150},
        {"copies_left.png", KindManySteps, 0, 0.0f, 7, -150, 0},
    };
    for (const Case& c : cases) {
        exec.Param.ShadowType = c.shadowType;
        exec.Param.ShadowAngle = c.angle;
        UseSteps(c.direction, 50, {0x00AA00, 0x00BB00, 0x00CC00});
        Render(c.kind);
        Keep(c.png);
        const InkBox text = BoxOf(*OutputLayer, kRedPixel);
        ASSERT_EQ(89, text.right - text.left) << c.png;
        ASSERT_EQ(239, text.bottom - text.top) << c.png;
        const InkBox thrown{text.left + c.dx, text.top + c.dy, text.right + c.dx, text.bottom + c.dy};
        const InkBox all = InkedBox(*OutputLayer);
        if (c.shadowType == 2) {
            // The blur spreads evenly around the thrown copy and fades out before the layer's edge.
            const InkBox shadow = InkedBox(*ShadowLayer);
            EXPECT_EQ(thrown.left - shadow.left, shadow.right - thrown.right) << c.png;
            EXPECT_EQ(thrown.top - shadow.top, shadow.bottom - thrown.bottom) << c.png;
            EXPECT_GT(thrown.left - shadow.left, 5) << c.png;
            EXPECT_GT(shadow.left, 0) << c.png;
            EXPECT_GT(shadow.top, 0) << c.png;
            EXPECT_EQ(std::min(shadow.left, text.left), all.left) << c.png;
            EXPECT_EQ(std::min(shadow.top, text.top), all.top) << c.png;
            EXPECT_EQ(shadowRGB, ShadowLayer->At((thrown.left + thrown.right) / 2, (thrown.top + thrown.bottom) / 2) &
                                     0xFFFFFFu)
                << c.png;
        } else {
            // The clear shadow or the farthest copy, all of it.
            const InkBox want{std::min(text.left, thrown.left), std::min(text.top, thrown.top),
                              std::max(text.right, thrown.right), std::max(text.bottom, thrown.bottom)};
            EXPECT_EQ(want, all) << c.png;
            if (c.kind == KindSimple) EXPECT_EQ(thrown, InkedBox(*ShadowLayer)) << c.png;
        }
    }
}

// The blurred shadow of many steps is the whole stack's, blurred and in the shadow colour: no
// part of it is a sharp copy in the copies' colours beyond the front text's blur window.
TEST_F(PlainKindsTest, ManyStepsBlurredShadowIsTheWholeStacksShadow) {
    MakeLayers(900, 800);
    exec.Param.Size = 300;
    exec.Param.ShadowColor = 0xFF0000;
    struct Case {
        int direction;
        float angle;
    };
    for (const Case& c : {Case{4, 135.0f}, Case{0, 315.0f}}) {
        UseSteps(c.direction, 20, {0x00AA00, 0x00BB00, 0x00CC00});
        exec.Param.ShadowAngle = c.angle;
        exec.Param.ShadowType = 0;
        Render(KindManySteps);
        const Image32 plain = *OutputLayer;
        exec.Param.ShadowType = 2;
        Render(KindManySteps);
        Keep("many_steps_blurred_shadow.png");
        // The text moves to make room for a shadow thrown left or up.
        const InkBox from = BoxOf(plain, kRedPixel), to = BoxOf(*OutputLayer, kRedPixel);
        const int mx = to.left - from.left, my = to.top - from.top;
        int shadow = 0, wrong = 0;
        for (int y = 0; y < plain.Height; ++y)
            for (int x = 0; x < plain.Width; ++x) {
                const uint32_t p = OutputLayer->At(x, y);
                const int px = x - mx, py = y - my;
                const bool inPlain = px >= 0 && py >= 0 && px < plain.Width && py < plain.Height &&
                                     PixelA(plain.At(px, py));
                if (inPlain || !PixelA(p)) continue;
                ++shadow;
                wrong += (p & 0xFFFFFFu) != 0x0000FFu;
            }
        EXPECT_GT(shadow, 10000) << c.direction;
        EXPECT_EQ(0, wrong) << c.direction;
    }
}

TEST_F(PlainKindsTest, ManyStepsWithoutCopiesIsTheSimpleKind) {
    exec.Param.Text = WString(u"AB\r\nC");
    const std::vector<uint32_t> simple = Render(KindSimple);
    exec.Param.StepColors.Count = 0;
    EXPECT_TRUE(simple == Render(KindManySteps));
    exec.Param.StepColors.Count = 3;
    exec.Param.StepColors.Value1 = 8;  // no direction: every copy under the text
    EXPECT_TRUE(simple == Render(KindManySteps));
}

// Every copy is the text's mask in the copy's own colour, partial coverage and the text's alpha
// included: where a copy lies apart from the text and from the other copies, its pixels are the
// simple kind's in that colour, moved by its steps. Black, a colour repeated and white in turn.
TEST_F(PlainKindsTest, ManyStepsCopiesAreTheMaskInEachCopysColour) {
    MakeLayers(900, 400);
    NativeOutlineBuilder tri;
    tri.Polygon({5, 70}).Lines({{45, 60}, {20, -10}});
    glyphs.Overrides[u'g'] = {tri.Bytes(), 80, 55};
    exec.Param.Text = WString(u"g");
    exec.Param.TextAlpha = 200;
    const std::vector<uint32_t> colours = {0x000000, 0x3060C0, 0x3060C0, 0xFFFFFF};
    std::vector<std::vector<uint32_t>> alone;
    InkBox box;
    for (uint32_t c : colours) {
        exec.Param.TextColor = c;
        alone.push_back(Render(KindSimple));
        box = InkedBox(*OutputLayer);
    }
    ASSERT_LT(box.right - box.left, 100);
    exec.Param.TextColor = kRed;
    UseSteps(3, 100, colours);  // right, 100 pixels a step
    const std::vector<uint32_t> steps = Render(KindManySteps);
    const int w = OutputLayer->Width;
    for (size_t i = 0; i < colours.size(); ++i) {
        const int shift = 100 * static_cast<int>(i + 1);
        int partial = 0;
        for (int y = box.top; y <= box.bottom; ++y)
            for (int x = box.left; x <= box.right; ++x) {
                const uint32_t want = alone[i][static_cast<size_t>(y) * w + x];
                ASSERT_EQ(want, steps[static_cast<size_t>(y) * w + x + shift]) << "copy " << i << " at " << x << "," << y;
                partial += PixelA(want) != 0 && PixelA(want) != 200;
            }
        EXPECT_GT(partial, 20) << "copy " << i;
    }
}

TEST_F(PlainKindsTest, ManyStepsDrawsCopiesInPlainColoursAndTheTextWithItsFill) {
    auto* t = new Image32(3, 3);
    for (uint32_t& p : t->Pixels) p = PackBGRA(1, 2, 3, 255);
    SetTexture(t);
    exec.Param.FillKind = 1;
    exec.Param.StepColors.Value1 = 3;  // right
    exec.Param.StepColors.Value3 = 10;
    Render(KindManySteps);
    EXPECT_EQ(PackBGRA(1, 2, 3, 255), OutputLayer->At(120, 150));
    EXPECT_EQ(PackBGRA(0x80, 0x80, 0x80, 255), OutputLayer->At(160, 150));
}

// Many steps lays the text out and measures it once per render; every layer ends as it does when
// each copy lays out and measures afresh (the way kept in this test as the reference).
TEST_F(PlainKindsTest, ManyStepsLaidOutOnceDrawsWhatLayingOutEveryCopyDraws) {
    // Glyphs with slanted and curved edges, so coverage is partial and every character differs.
    NativeOutlineBuilder tri;
    tri.Polygon({5, 70}).Lines({{45, 60}, {20, -10}});
    glyphs.Overrides[u'g'] = {tri.Bytes(), 80, 55};
    NativeOutlineBuilder curve;
    curve.Polygon({10, 0}).QSpline({{10, 80}, {60, 40}}).Lines({{60, 0}});
    glyphs.Overrides[u'Q'] = {curve.Bytes(), 80, 70};
    auto* texture = new Image32(7, 5);
    for (size_t i = 0; i < texture->Pixels.size(); ++i)
        texture->Pixels[i] = PackBGRA(uint8_t(i * 9), uint8_t(255 - i * 5), uint8_t(i * 31), 255);
    struct Case {
        const char16_t* text;
        int alignment, letterSpacing, lineSpacing, fillKind, shadow, copies, direction;
    };
    const Case cases[] = {
        {u"A", 1, 0, 0, 0, 0, 3, 4},
        {u"AB\r\nCD", 1, 0, 0, 0, 1, 5, 3},
        {u"gQ A\r\n\u5B57Q\r\ng", 0, -30, 20, 1, 2, 4, 7},
        {u"gQ A\r\n\u5B57Q\r\ng", 2, 15, -40, 2, 0, 2, 1},
        {u"Qg\r\n\r\n \u3000", 1, 0, 0, 2, 1, 3, 6},
        {u" ", 1, 0, 0, 0, 2, 2, 4},
    };
    for (const Case& c : cases) {
        EffectParam& p = exec.Param;
        p.Text = WString(c.text);
        p.Size = 60;
        p.Alignment = c.alignment;
        p.LetterSpacing = c.letterSpacing;
        p.LineSpacing = c.lineSpacing;
        p.FillKind = c.fillKind;
        p.TextAlpha = 200;
        p.ShadowType = c.shadow;
        p.StepColors.FreeColors();
        p.StepColors.Count = c.copies;
        p.StepColors.Colors = new COLORREF32[static_cast<size_t>(c.copies)];
        for (int i = 0; i < c.copies; ++i) p.StepColors.Colors[i] = 0x203040u * static_cast<uint32_t>(i + 1);
        p.StepColors.Value1 = c.direction;
        p.StepColors.Value3 = 4;
        SetTexture(new Image32(*texture));
        struct Layers {
            std::vector<uint32_t> out, text, shadow;
            IntRect bounds, layout;
            int outlines;
        };
        auto render = [&](bool keep) {
            glyphs.OutlineCalls = 0;
            TextManySteps effect;
            effect.LoadParam(p);
            effect.KeepLayout = keep;
            effect.Render();
            return Layers{OutputLayer->Pixels, TextLayer->Pixels, ShadowLayer->Pixels, effect.TextBounds,
                          effect.LayoutBounds, glyphs.OutlineCalls};
        };
        const Layers want = render(false);
        const Layers got = render(true);
        const std::string what = WString(c.text).ToUtf8();
        EXPECT_TRUE(want.out == got.out) << what;
        EXPECT_TRUE(want.text == got.text) << what;
        EXPECT_TRUE(want.shadow == got.shadow) << what;
        EXPECT_EQ(want.bounds, got.bounds) << what;
        EXPECT_EQ(want.layout, got.layout) << what;
        // Each character's outline is read once in the render, kept or not.
        EXPECT_EQ(want.outlines, got.outlines) << what;
    }
    delete texture;
}

TEST_F(PlainKindsTest, InterruptedRenderLeavesTheOutputAsItWas) {
    OutputLayer->Clear(0x40102030);
    HostRender = 0;
    MessagePumpHook = [] { EditPending = 1; };
    for (int kind : {KindSimple, KindNeon, KindManySteps}) {
        EditPending = 0;
        Render(kind);
        EXPECT_EQ(0x40102030u, OutputLayer->At(0, 0)) << kind;
        EXPECT_EQ(0x40102030u, OutputLayer->At(120, 150)) << kind;
    }
}

}  // namespace
