// The cut-out and stained-glass kinds through real GDI glyph outlines (Wine maps the Japanese
// face to IPAPGothic in the test prefix). Checks are structural: the plate is one opaque
// rectangle around the simple kind's ink, holes show the fill, stained glass is the simple
// kind's picture. Every render is kept as a PNG.
#include <gtest/gtest.h>

#include <string>

#include "effects/effect_kinds.h"
#include "effects/effects_win.h"
#include "effects/shared_state.h"
#include "effects/text_cut_out.h"
#include "host/exec_effect.h"
#include "tests/effects/effects_fixture.h"
#include "framework/png_write.h"

namespace {

const WString kPGothic(u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF");  // ＭＳ Ｐゴシック
const WString kDejaVu(u"DejaVu Sans");
const uint32_t kFillRGB = 0xF0D040;   // COLORREF 0x40D0F0 as a pixel's colour
const uint32_t kPlateRGB = 0x203050;  // COLORREF 0x503020

class CutOutGdiTest : public EffectsTest {
protected:
    ExecEffect2 exec;
    void SetUp() override {
        EffectsTest::SetUp();
        InstallEffectsWin32Hooks();
        MakeLayers(1000, 500);
        exec.RenderEnabled = 1;
        exec.Param.Size = 120;
        exec.Param.TextColor = 0x40D0F0;
        exec.Param.PlateColor = 0x503020;
        exec.Param.ShadowColor = 0x000000;
    }
    void Render(int kind, const WString& face, const std::u16string& text, const char* png) {
        exec.Param.Kind = kind;
        exec.Param.FontName = face;
        exec.Param.Text = WString(text);
        exec.RunEffect();
        if (png) WritePng(png, *OutputLayer);
    }
};

struct FaceCase {
    const WString* face;
    std::u16string text;
    const char* name;
};

// The plate is one opaque rectangle: the simple kind's ink box grown by the plate margin on
// every side, also below the last of two lines whatever their spacing; inside it only the fill,
// the plate colour and their anti-aliased mixes.
TEST_F(CutOutGdiTest, PlateCoversTheInkBoxWithHolesOfTheFill) {
    struct Case {
        const WString* face;
        std::u16string text;
        int lineSpacing;
        const char* name;
    };
    const Case cases[] = {{&kPGothic, u"\u5207\u308A\u629C\u304D", 0, "pgothic"},
                          {&kDejaVu, u"Cut out", 0, "dejavu"},
                          {&kDejaVu, u"Cut\r\nOut", 50, "dejavu_spaced"},
                          {&kDejaVu, u"Cut\r\nOut", -50, "dejavu_overlapping"}};
    for (const Case& f : cases) {
        exec.Param.LineSpacing = f.lineSpacing;
        for (int shadowType : {0, 2}) {
            exec.Param.ShadowType = 0;
            Render(KindSimple, *f.face, f.text, nullptr);
            const InkBox ink = InkedBox(*OutputLayer);
            exec.Param.ShadowType = shadowType;
            const std::string png = std::string("gdi_cut_out_") + f.name + (shadowType ? "_shadow" : "") + ".png";
            Render(KindCutOut, *f.face, f.text, png.c_str());
            const InkBox plate = InkedBox(*OutputLayer);
            const int d = TextCutout::PlateMargin(exec.Param.Size);
            EXPECT_EQ((InkBox{ink.left - d, ink.top - d, ink.right + d, ink.bottom + d}), plate) << f.name;
            int notOpaque = 0, fill = 0, plateColour = 0, other = 0;
            for (int y = plate.top; y <= plate.bottom; ++y)
                for (int x = plate.left; x <= plate.right; ++x) {
                    const uint32_t p = OutputLayer->At(x, y);
                    notOpaque += PixelA(p) != 255;
                    const uint32_t rgb = p & 0xFFFFFF;
                    if (rgb == kFillRGB) ++fill;
                    else if (rgb == kPlateRGB) ++plateColour;
                    else ++other;
                }
            EXPECT_EQ(0, notOpaque) << f.name;
            EXPECT_GT(plateColour, fill) << f.name;
            EXPECT_GT(fill, 3000) << f.name;
            if (shadowType == 0) {
                // Only the edges of the holes mix the two colours.
                EXPECT_LT(other, fill / 2) << f.name;
            } else {
                EXPECT_GT(other, 2000) << f.name;  // the inner shadow darkens part of the holes
            }
        }
    }
}

TEST_F(CutOutGdiTest, StainedGlassIsTheSimpleKindsPicture) {
    const FaceCase faces[] = {{&kPGothic, u"\u30B9\u30C6\u30F3\u30C9\u30B0\u30E9\u30B9", "pgothic"},
                              {&kDejaVu, u"Glass\r\nlogo", "dejavu"}};
    for (const FaceCase& f : faces) {
        for (int shadowType : {0, 1, 2}) {
            exec.Param.ShadowType = shadowType;
            Render(KindSimple, *f.face, f.text, nullptr);
            const std::vector<uint32_t> simple = OutputLayer->Pixels;
            const std::string png = std::string("gdi_stained_glass_") + f.name + "_" +
                                    std::to_string(shadowType) + ".png";
            Render(KindStainedGlass, *f.face, f.text, png.c_str());
            EXPECT_NE(InkBox(), InkedBox(*OutputLayer)) << f.name;
            EXPECT_TRUE(simple == OutputLayer->Pixels) << f.name << " shadow " << shadowType;
        }
    }
}

}  // namespace
