// The solid kind through real GDI glyph outlines: the walls stand out of the faces the way the
// eye sees them, and the memory alert is installed with the other Win32 hooks.
#include <gtest/gtest.h>

#include <vector>

#include "effects/effect_kinds.h"
#include "effects/effects_win.h"
#include "effects/shared_state.h"
#include "geometry/render3d.h"
#include "host/exec_effect.h"
#include "tests/effects/effects_fixture.h"
#include "framework/png_write.h"

namespace {

const WString kPGothic(u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF");  // ＭＳ Ｐゴシック
const WString kDejaVu(u"DejaVu Sans");

class SolidGdiTest : public EffectsTest {
protected:
    ExecEffect2 exec;
    void SetUp() override {
        EffectsTest::SetUp();
        InstallEffectsWin32Hooks();
        MakeLayers(1400, 1000);
        exec.RenderEnabled = 1;
        exec.Param.Kind = KindSolid;
        exec.Param.Size = 150;
        exec.Param.TextColor = 0x808080;
        exec.Param.Extra[0] = 5;
        exec.Param.Extra[2] = 0;
    }
    InkBox Render(const WString& face, const std::u16string& text, int depthSlider, const char* png) {
        exec.Param.FontName = face;
        exec.Param.Text = WString(text);
        exec.Param.Extra[1] = depthSlider;
        exec.RunEffect();
        WritePng(png, *OutputLayer);
        return InkedBox(*OutputLayer);
    }
};

}  // namespace

TEST_F(SolidGdiTest, WallsStandOutAboveTheFacesInBothFaces) {
    // The eye is above the text, so looking down each column the first opaque pixels belong to
    // a wall, and the front face (grey 128 lit head-on: 157) lies below them. Walls facing
    // inward would be hidden behind the faces, and the faces would come first.
    struct { const WString* face; const char16_t* text; const char* png; } cases[] = {
        {&kDejaVu, u"HIO", "solid_gdi_latin.png"},
        {&kPGothic, u"\u30ED\u3042", "solid_gdi_kana.png"},
    };
    for (const auto& c : cases) {
        InkBox box = Render(*c.face, c.text, 9, c.png);
        ASSERT_GE(box.right, 0) << c.png;
        EXPECT_TRUE(OutputLayer->Pixels == TextLayer->Pixels);
        int columns = 0, wallFirst = 0, faces = 0;
        for (int x = box.left; x <= box.right; ++x) {
            int y = box.top;
            while (y <= box.bottom && PixelA(OutputLayer->At(x, y)) != 255) ++y;
            if (y > box.bottom) continue;
            ++columns;
            if (PixelR(OutputLayer->At(x, y)) != 157) ++wallFirst;
            for (; y <= box.bottom; ++y)
                if (OutputLayer->At(x, y) == PackBGRA(157, 157, 157, 255)) {
                    ++faces;
                    break;
                }
        }
        EXPECT_GT(columns, 100) << c.png;
        EXPECT_GT(wallFirst, columns * 9 / 10) << c.png;
        EXPECT_GT(faces, columns / 2) << c.png;
    }
}

// With real glyphs, whose side bearings differ from letter to letter, centred lines share the
// middle of their ink and right-aligned lines its right end, over a long first line and over
// five lines at the size the image export starts from.
TEST_F(SolidGdiTest, AlignedLinesLineUpByTheirInk) {
    MakeLayers(2200, 2200);
    exec.Param.Size = 300;
    struct Case {
        const WString* face;
        const char16_t* text;
        int alignment;
        const char* png;
    };
    const Case cases[] = {
        {&kDejaVu, u"ABCDEFGi\r\nI", 1, "solid_gdi_centred_long_line.png"},
        {&kDejaVu, u"AB\r\nA\r\nABC\r\nA\r\nABCD", 1, "solid_gdi_centred_five_lines.png"},
        {&kDejaVu, u"One\r\nTwo\r\nThree\r\nFour\r\nFive", 2, "solid_gdi_right_five_lines.png"},
        {&kPGothic, u"\u30ED\u30B4\u6587\u5B57\r\n\u3042", 1, "solid_gdi_centred_kana.png"},
    };
    for (const Case& c : cases) {
        exec.Param.Alignment = c.alignment;
        Render(*c.face, c.text, 0, c.png);
        const std::vector<InkBox> bands = InkBands(*OutputLayer);
        ASSERT_GE(bands.size(), 2u) << c.png;
        ASSERT_LT(bands[0].right, OutputLayer->Width - 1) << c.png;  // all of it on the layer
        auto where = [&c](const InkBox& b) { return c.alignment == 2 ? b.right : (b.left + b.right) / 2.0; };
        for (size_t l = 1; l < bands.size(); ++l)
            EXPECT_NEAR(where(bands[0]), where(bands[l]), 2.0) << c.png << " line " << l;
    }
}

TEST_F(SolidGdiTest, TheMemoryAlertIsInstalled) {
    EXPECT_NE(nullptr, GetRender3DMemoryAlert());
}

TEST_F(SolidGdiTest, ALargeCharacterComesOutWhole) {
    // At size 1500 a glyph's solid reaches far beyond the renderer's 1000 x 1000 canvas: its ink
    // box is the one at size 300 scaled by 5 about the canvas centre (500, 500).
    MakeLayers(2200, 2200);
    exec.Param.Size = 300;
    const InkBox small = Render(kDejaVu, u"R", 9, "solid_gdi_small.png");
    exec.Param.Size = 1500;
    const InkBox large = Render(kDejaVu, u"R", 9, "solid_gdi_large.png");
    ASSERT_GE(small.right, 0);
    EXPECT_GT(large.right, 1000);
    EXPECT_GT(large.bottom, 1000);
    EXPECT_NEAR(large.left - 500, 5 * (small.left - 500), 12);
    EXPECT_NEAR(large.top - 500, 5 * (small.top - 500), 12);
    EXPECT_NEAR(large.right - 500, 5 * (small.right - 500), 12);
    EXPECT_NEAR(large.bottom - 500, 5 * (small.bottom - 500), 12);
}
