// The relief, emboss, rock and metal kinds through real GDI glyph outlines, with the rock and
// metal textures the build generated, decoded by GDI+. Every render is kept as a PNG.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effects/effect_kinds.h"
#include "effects/effects_win.h"
#include "effects/shared_state.h"
#include "effects/text_metal.h"
#include "effects/text_rock.h"
#include "host/exec_effect.h"
#include "host/folders.h"
#include "host/image_helpers.h"
#include "tests/effects/effects_fixture.h"
#include "framework/png_write.h"

namespace {

// Renders one Japanese and Latin string in the relief, emboss, rock and metal kinds and checks the
// pixels that come out. The fixture installs the Win32 hooks, points the data folders at the
// build's bin folder and fills one exec whose settings stay from render to render within a test.
// The tests change a few settings, render again and compare the new pixels with an earlier render.
// Comparing alpha alone shows that the letters kept their shape, while counts of opaque pixels by
// brightness show that the shading happened.
const WString kPGothic(u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF");  // ＭＳ Ｐゴシック

// The build's bin folder (which holds vidudud) as a Windows path on the drive Wine maps to /.
WString BinFolder() {
    // For example, /work/bin becomes Z:\work\bin.
    WString path(u"Z:");
    for (char ch : std::string(VELMORA_TEST_BIN_DIR)) path += static_cast<char16>(ch == '/' ? '\\' : ch);
    return path;
}

struct Texture {
    const char16* folder;
    const char16* name;
    // Expected width and height in pixels; the textures are square.
    int size;
};
const Texture kTextures[] = {
    {u"rock", u"素材01.jpg", 512},    {u"rock", u"granite.jpg", 512}, {u"rock", u"sand.jpg", 512},
    {u"rock", u"marble.jpg", 512},   {u"rock", u"slate.jpg", 512},   {u"rock", u"cobble.jpg", 512},
    {u"metal", u"青銅.jpg", 256},     {u"metal", u"ステンレス.jpg", 256}, {u"metal", u"鉄.jpg", 256},
    {u"metal", u"鉄2.jpg", 256},
};

class ReliefGdiTest : public EffectsTest {
protected:
    ExecEffect2 exec;
    void SetUp() override {
        EffectsTest::SetUp();
        InstallEffectsWin32Hooks();
        SetFolderPaths(BinFolder() + WString(u"\\Velmora2.dll"), WString(u"C:\\users\\Public"));
        MakeLayers(1000, 500);
        exec.RenderEnabled = 1;
        exec.Param.Size = 140;
        exec.Param.FontName = kPGothic;
        exec.Param.Text = WString(u"\u5CA9Rock");  // 岩Rock
        // The low byte, 0xD0, is the value the relief test compares red with, so a change here
        // needs its thresholds changed too.
        exec.Param.TextColor = 0x3070D0;
    }
    void TearDown() override {
        TextureFileLoader = nullptr;
        // The rock test expects this pointer to be null after a render, so the delete matters when
        // a render left a texture behind. Clearing it keeps the next test from meeting a dangling
        // pointer.
        delete RockTexture;
        RockTexture = nullptr;
        ClearFolderPaths();
        EffectsTest::TearDown();
    }
    // Only the kind is set here; every other setting carries over from the previous render. The
    // result is a copy, so it outlives the next render, while OutputLayer holds just the latest
    // one.
    std::vector<uint32_t> Render(int kind, const std::string& png) {
        exec.Param.Kind = kind;
        exec.RunEffect();
        WritePng(png, *OutputLayer);
        return OutputLayer->Pixels;
    }
    static std::vector<uint8_t> Alphas(const std::vector<uint32_t>& px) {
        std::vector<uint8_t> a;
        a.reserve(px.size());
        for (uint32_t p : px) a.push_back(PixelA(p));
        return a;
    }
};

TEST_F(ReliefGdiTest, GeneratedTexturesDecodeAndLookTheirPart) {
    struct Mean {
        double r = 0, g = 0, b = 0, spread = 0;
    };
    auto measure = [](const Image32& img) {
        Mean m;
        const double n = static_cast<double>(img.Pixels.size());
        for (uint32_t p : img.Pixels) {
            m.r += PixelR(p) / n;
            m.g += PixelG(p) / n;
            m.b += PixelB(p) / n;
        }
        // Needs the finished mean of blue, hence a second pass. The result is a variance, so the
        // limit of 40 below means a standard deviation of about 6.3 levels.
        for (uint32_t p : img.Pixels) m.spread += (PixelB(p) - m.b) * (PixelB(p) - m.b) / n;
        return m;
    };
    for (const Texture& t : kTextures) {
        const WString path = DataFolder() + WString(u"\\") + WString(t.folder) + WString(u"\\") + WString(t.name);
        std::unique_ptr<Image32> img;
        // An assertion rather than an expectation, because the lines below dereference the image.
        ASSERT_TRUE(LoadImageWithAlpha(path, img, nullptr, ImageUse::Texture)) << path.ToUtf8();
        EXPECT_EQ(t.size, img->Width);
        EXPECT_EQ(t.size, img->Height);
        for (uint32_t p : img->Pixels) ASSERT_EQ(255, PixelA(p));
        // Every texture has a relief in its blue channel for the bump.
        const Mean m = measure(*img);
        EXPECT_GT(m.spread, 40.0) << path.ToUtf8();
        const std::u16string name = t.name;
        if (name == u"青銅.jpg") {
            EXPECT_GT(m.r, m.b + 20);  // warm brown under the patina
        } else if (name == u"ステンレス.jpg") {
            EXPECT_NEAR(m.r, m.g, 6);  // cool light grey
            EXPECT_GT(m.g, 150);
        } else if (name == u"鉄.jpg" || name == u"鉄2.jpg") {
            EXPECT_LT(m.g, 120);  // dark
        } else if (name == u"marble.jpg") {
            EXPECT_GT(m.g, 180);  // white
        }
        if (name == u"granite.jpg") WritePng("texture_granite.png", *img);
    }
}

TEST_F(ReliefGdiTest, ReliefAndEmbossShadeTheMaskOfTheText) {
    const std::vector<uint8_t> mask = Alphas(Render(KindSimple, "gdi_relief_mask.png"));
    EXPECT_EQ(mask, Alphas(Render(KindRelief, "gdi_relief.png")));
    int lit = 0, shaded = 0;
    // OutputLayer still holds the relief, the last kind rendered above.
    for (uint32_t p : OutputLayer->Pixels) {
        // Soft edge pixels are left out, so the counts cover only fully inked ones. A red of
        // exactly 0xD0, the unlit colour, counts as neither lit nor shaded.
        if (PixelA(p) != 255) continue;
        lit += PixelR(p) > 0xD0;
        shaded += PixelR(p) < 0xD0;
    }
    EXPECT_GT(lit, 500);
    EXPECT_GT(shaded, 500);
    // These two settings stay in force for the emboss renders below.
    exec.Param.ReliefDirection = 2;
    exec.Param.ReliefLight = 8;
    Render(KindRelief, "gdi_relief_lower_right.png");
    // Emboss: mid grey where the lit text is flat, lighter and darker bands along the edges.
    exec.Param.Size = 200;
    exec.Param.EmbossStrength = 3;
    // The larger size changes the outlines, so the first mask no longer fits and a new one is
    // rendered.
    const std::vector<uint8_t> bigMask = Alphas(Render(KindSimple, "gdi_emboss_mask.png"));
    EXPECT_EQ(bigMask, Alphas(Render(KindEmboss, "gdi_emboss.png")));
    int grey = 0, light = 0, dark = 0;
    for (uint32_t p : OutputLayer->Pixels) {
        if (PixelA(p) != 255) continue;
        // Only the exact mid grey counts as flat; greens from 0x70 to 0x90 fall in neither band.
        grey += (p & 0xFFFFFF) == 0x808080;
        light += PixelG(p) > 0x90;
        dark += PixelG(p) < 0x70;
    }
    EXPECT_GT(grey, 2000);
    EXPECT_GT(light, 300);
    EXPECT_GT(dark, 300);
}

TEST_F(ReliefGdiTest, RockTakesItsTextureFromTheRockFolder) {
    exec.Param.ShadowType = 2;
    // The folder in this path is not the data folder; the difference from the missing file below
    // shows that the texture was still found by its name.
    exec.Param.RockTextureFile = WString(u"C:\\anywhere\\素材01.jpg");
    const std::vector<uint32_t> rock = Render(KindRock, "gdi_rock.png");
    EXPECT_EQ(nullptr, RockTexture);  // freed with the effect
    exec.Param.RockTextureFile = WString(u"cobble.jpg");
    Render(KindRock, "gdi_rock_cobble.png");
    exec.Param.RockTextureFile = WString(u"granite.jpg");
    Render(KindRock, "gdi_rock_granite.png");
    // Without its file the rock is the text's own colour, lit with depth 3.
    exec.Param.RockTextureFile = WString(u"no-such-rock.jpg");
    const std::vector<uint32_t> missing = Render(KindRock, "gdi_rock_missing.png");
    EXPECT_FALSE(rock == missing);
    EXPECT_EQ(Alphas(rock), Alphas(missing));
    // With the light at 3 and the strength at 50, a plain relief must give the same pixels as the
    // rock without its texture.
    exec.Param.ReliefLight = 3;
    exec.Param.ReliefStrength = 50;
    EXPECT_TRUE(missing == Render(KindRelief, "gdi_rock_as_relief.png"));
}

TEST_F(ReliefGdiTest, EveryMetalRendersAndTheTexturedOnesTakeTheirBump) {
    // Indexed by MetalKind, so the order must follow the kinds' numbers.
    const char* names[7] = {"gold", "silver", "copper", "bronze", "stainless", "iron", "iron2"};
    for (int kind = 0; kind < 7; ++kind) {
        exec.Param.MetalKind = kind;
        const std::vector<uint32_t> withData = Render(KindMetal, std::string("gdi_metal_") + names[kind] + ".png");
        EXPECT_EQ(nullptr, MetalTexture);
        int inked = 0;
        for (uint32_t p : withData) inked += PixelA(p) == 255;
        EXPECT_GT(inked, 5000) << kind;
        // Without the data folder the textured metals lose only their bump.
        ClearFolderPaths();
        const std::vector<uint32_t> without = Render(KindMetal, "gdi_metal_without_data.png");
        // Restored before the next kind, whose first render needs the textures again.
        SetFolderPaths(BinFolder() + WString(u"\\Velmora2.dll"), WString(u"C:\\users\\Public"));
        // Kinds 0 to 2 must come out identical without the folder and kinds 3 to 6 must differ.
        // For copper, kind 2, both sides are false when the renders match.
        EXPECT_EQ(kind >= 3, !(withData == without)) << kind;
        EXPECT_EQ(Alphas(withData), Alphas(without)) << kind;
    }
}

}  // namespace
