// The three plain kinds rendered through real GDI glyph outlines (Wine maps the Japanese face
// to IPAPGothic in the test prefix). Fonts differ in detail between systems, so the checks are
// structural: where the ink lands, its colours and its alpha. Every render is kept as a PNG.
#include <gtest/gtest.h>

#include <string>

#include "effects/effect_kinds.h"
#include "effects/effects_win.h"
#include "effects/shared_state.h"
#include "effects/text_shadow.h"
#include "host/exec_effect.h"
#include "tests/effects/effects_fixture.h"
#include "framework/png_write.h"

namespace {

const WString kPGothic(u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF");  // ＭＳ Ｐゴシック
const WString kDejaVu(u"DejaVu Sans");

class GdiRenderTest : public EffectsTest {
protected:
    ExecEffect2 exec;
    void SetUp() override {
        EffectsTest::SetUp();
        InstallEffectsWin32Hooks();
        MakeLayers(1000, 500);
        exec.RenderEnabled = 1;
        exec.Param.Size = 120;
        exec.Param.TextColor = 0x2060E0;  // COLORREF: red 0xE0, green 0x60, blue 0x20
    }
    void Render(int kind, const WString& face, const std::u16string& text, const char* png) {
        exec.Param.Kind = kind;
        exec.Param.FontName = face;
        exec.Param.Text = WString(text);
        exec.RunEffect();
        WritePng(png, *OutputLayer);
    }
};

// Counts of opaque pixels, partly covered pixels, and opaque pixels not in the colour.
struct InkStats {
    int opaque = 0, partial = 0, offColour = 0;
};
InkStats Stats(const Image32& img, uint32_t rgb, const InkBox& within) {
    InkStats s;
    for (int y = within.top; y <= within.bottom; ++y)
        for (int x = within.left; x <= within.right; ++x) {
            const uint32_t p = img.At(x, y);
            if (PixelA(p) == 255) {
                ++s.opaque;
                if ((p & 0xFFFFFF) != rgb) ++s.offColour;
            } else if (PixelA(p) > 0) {
                ++s.partial;
            }
        }
    return s;
}

TEST_F(GdiRenderTest, OutlinesComeFromTheRequestedFont) {
    TextShadow e;
    e.Param.Size = 120;
    e.Param.FontName = kPGothic;
    // ゴ is コ plus two dakuten strokes: at least three contours, and curves make more than corners.
    e.GetCharOutline(WString(u"\u30B4"));
    EXPECT_GE(e.Outline.Count, 3);
    // ロ is a frame: two contours, and its middle is a hole.
    e.GetCharOutline(WString(u"\u30ED"));
    EXPECT_EQ(2, e.Outline.Count);
    // A space has no outline but an advance.
    e.GetCharOutline(WString(u" "));
    EXPECT_EQ(0, e.Outline.Count);
    IntRect r;
    e.GetCharSize(WString(u" "), 0, &r);
    EXPECT_GT(r.right, 0);
    e.GetCharSize(WString(u"\u6587"), 0, &r);
    EXPECT_NEAR(120, r.right, 2);  // a full-width character advances about its size
    EXPECT_GT(r.bottom, 100);
}

TEST_F(GdiRenderTest, SimpleKindInksTheTextInItsColour) {
    Render(KindSimple, kPGothic, u"\u30ED\u30B4\u6587\u5B57", "gdi_simple_pgothic.png");
    const InkBox box = InkedBox(*OutputLayer);
    // Four full-width characters of about 120 pixels, drawn 100 pixels into the layer.
    EXPECT_GE(box.left, 100);
    EXPECT_LE(box.left, 130);
    EXPECT_GE(box.top, 100);
    EXPECT_LE(box.top, 140);
    EXPECT_GE(box.right, 100 + 3 * 120);
    EXPECT_LE(box.right, 100 + 4 * 120);
    EXPECT_LE(box.bottom, 100 + 130);
    const InkStats s = Stats(*OutputLayer, 0xE06020, box);
    EXPECT_GT(s.opaque, 4 * 1500);
    EXPECT_GT(s.partial, 200);  // anti-aliased edges
    EXPECT_EQ(0, s.offColour);
    // The hole of ロ stays transparent.
    TextShadow e;
    e.LoadParam(exec.Param);
    e.SplitLines();
    e.RenderTextMask(TextLayer, 0, 1);
    const IntRect ro = e.CharRects[0];
    EXPECT_EQ(0, PixelA(TextLayer->At((ro.left + ro.right) / 2, (ro.top + ro.bottom) / 2)));
    // The mask's box is the ink's (runs end exclusively, single pixels inclusively).
    EXPECT_EQ(box.left, e.LayoutBounds.left);
    EXPECT_EQ(box.top, e.LayoutBounds.top);
    EXPECT_EQ(box.bottom, e.LayoutBounds.bottom);
    EXPECT_GE(e.LayoutBounds.right, box.right);
    EXPECT_LE(e.LayoutBounds.right, box.right + 1);

    exec.CropToInk();
    ASSERT_NE(nullptr, ResultImage);
    EXPECT_EQ(box.right - box.left + 1, ResultImage->Width);
    EXPECT_EQ(box.bottom - box.top + 1, ResultImage->Height);
}

TEST_F(GdiRenderTest, LatinTextStylesAndLines) {
    exec.Param.Size = 100;
    Render(KindSimple, kDejaVu, u"Logo\r\nText", "gdi_simple_dejavu.png");
    const InkBox regular = InkedBox(*OutputLayer);
    const InkStats plain = Stats(*OutputLayer, 0xE06020, regular);
    EXPECT_EQ(0, plain.offColour);
    // Two lines: the second starts one size lower.
    EXPECT_GE(regular.bottom - regular.top, 100 + 60);
    EXPECT_LE(regular.bottom - regular.top, 200 + 10);

    exec.Param.Bold = 1;
    Render(KindSimple, kDejaVu, u"Logo\r\nText", "gdi_simple_dejavu_bold.png");
    EXPECT_GT(Stats(*OutputLayer, 0xE06020, InkedBox(*OutputLayer)).opaque, plain.opaque * 11 / 10);
    exec.Param.Bold = 0;
    exec.Param.Italic = 1;
    Render(KindSimple, kDejaVu, u"l", "gdi_simple_dejavu_italic.png");
    const InkBox slanted = InkedBox(*OutputLayer);
    exec.Param.Italic = 0;
    Render(KindSimple, kDejaVu, u"l", "gdi_simple_dejavu_l.png");
    EXPECT_GT(slanted.right - slanted.left, InkedBox(*OutputLayer).right - InkedBox(*OutputLayer).left + 5);
}

TEST_F(GdiRenderTest, SimpleKindWithBlurredShadow) {
    Render(KindSimple, kPGothic, u"\u5F71\u4ED8\u304D", "gdi_simple_no_shadow.png");
    const InkBox text = InkedBox(*OutputLayer);
    exec.Param.ShadowType = 2;
    exec.Param.ShadowColor = 0x000000;
    Render(KindSimple, kPGothic, u"\u5F71\u4ED8\u304D", "gdi_simple_shadow.png");
    const InkBox box = InkedBox(*OutputLayer);
    // The shadow lies 60 pixels (50 % of the size) down and to the right (angle 135), blurred.
    EXPECT_GT(box.right, text.right + 42);
    EXPECT_GT(box.bottom, text.bottom + 42);
    EXPECT_LT(box.right, text.right + 42 + 30);
    EXPECT_LE(box.left, text.left);
    int shadowOnly = 0;
    for (uint32_t p : OutputLayer->Pixels)
        if (PixelA(p) > 0 && PixelA(p) <= 128 && (p & 0xFFFFFF) == 0) ++shadowOnly;
    EXPECT_GT(shadowOnly, 3000);
}

TEST_F(GdiRenderTest, NeonIsTheTextWithoutShadow) {
    exec.Param.ShadowType = 2;
    Render(KindNeon, kPGothic, u"\u30CD\u30AA\u30F3", "gdi_neon.png");
    const std::vector<uint32_t> neon = OutputLayer->Pixels;
    exec.Param.ShadowType = 0;
    Render(KindSimple, kPGothic, u"\u30CD\u30AA\u30F3", "gdi_neon_as_simple.png");
    EXPECT_TRUE(neon == OutputLayer->Pixels);
    EXPECT_NE(InkBox(), InkedBox(*OutputLayer));
}

TEST_F(GdiRenderTest, ManyStepsShowsItsCopiesBehindTheText) {
    ColorList& steps = exec.Param.StepColors;
    steps.FreeColors();
    steps.Count = 3;
    steps.Colors = new COLORREF32[3]{0x0000FF, 0x00FF00, 0xFF0000};
    steps.Value1 = 4;
    steps.Value3 = 4;
    Render(KindManySteps, kPGothic, u"\u6BB5\u3005", "gdi_many_steps.png");
    const InkBox box = InkedBox(*OutputLayer);
    Render(KindSimple, kPGothic, u"\u6BB5\u3005", "gdi_many_steps_front.png");
    const InkBox front = InkedBox(*OutputLayer);
    EXPECT_EQ(front.right + 12, box.right);
    EXPECT_EQ(front.bottom + 12, box.bottom);
    Render(KindManySteps, kPGothic, u"\u6BB5\u3005", "gdi_many_steps.png");
    int seen[3] = {0, 0, 0};
    for (uint32_t p : OutputLayer->Pixels) {
        if (PixelA(p) != 255) continue;
        const uint32_t rgb = p & 0xFFFFFF;
        if (rgb == 0xFF0000) ++seen[0];  // COLORREF 0x0000FF is red
        if (rgb == 0x00FF00) ++seen[1];
        if (rgb == 0x0000FF) ++seen[2];
    }
    EXPECT_GT(seen[0], 300);
    EXPECT_GT(seen[1], 300);
    EXPECT_GT(seen[2], 300);
}

}  // namespace
