// The relief, emboss, rock and metal kinds rendered end to end with box glyphs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "effects/effect_kinds.h"
#include "effects/text_metal.h"
#include "effects/text_rock.h"
#include "host/exec_effect.h"
#include "host/folders.h"
#include "tests/effects/effects_fixture.h"
#include "framework/png_write.h"

namespace {

// Renders text made of plain boxes at known coordinates, so single pixels can be compared with
// exact values. Texture loading goes through the TextureFileLoader hook, which the fixture points
// at FakeTextures; that records the requested paths and hands out a copy of an image chosen by the
// test, or reports a missing file. A test sets parameters on exec, calls Render and then reads
// OutputLayer or the returned copy. Parameters and the fake's records persist between renders
// within a test, so tests clear or reset them where a later check depends on it.
uint32_t Bgra(int b, int g, int r, int a) {
    return PackBGRA(static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r),
                    static_cast<uint8_t>(a));
}

// What the installed texture loader was asked for, and what it hands out.
struct FakeTextures {
    // The members are static because the hook takes a plain function pointer, which has no object
    // to carry state.
    static std::vector<WString> asked;
    static Image32* next;  // a copy is handed out; null: the file is missing
    static bool Load(const WString& path, int width, int height, Image32* out) {
        // The path is recorded before the check for a missing file, so failed requests are counted
        // too. The wanted width and height are ignored: the caller gets the image at its own size.
        asked.push_back(path);
        if (!next) return false;
        *out = *next;
        return true;
    }
};
std::vector<WString> FakeTextures::asked;
Image32* FakeTextures::next = nullptr;

// A texture whose red and green give the texel position and whose blue is flat (no bump).
Image32 PositionTexture(int w, int h) {
    // Positions are stored in bytes, so the sides must not exceed 256 or texels would repeat their
    // colours.
    Image32 t(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t.At(x, y) = Bgra(90, y, x, 255);
    return t;
}

// A bumpy texture: blue varies from pixel to pixel.
Image32 BumpyTexture(int w, int h) {
    // Neighbours differ strongly: (0, 0) gives 0, (1, 0) gives 37, (0, 1) gives 91, and (7, 0)
    // wraps from 259 to 3.
    Image32 t(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t.At(x, y) = Bgra((x * 37 + y * 91) % 256, 60, 60, 255);
    return t;
}

class ReliefKindsTest : public EffectsTest {
protected:
    ExecEffect2 exec;
    // FakeTextures::next points at this member, so it must stay alive through the render, and
    // assigning a new image to it changes what the loader hands out.
    Image32 texture;

    void SetUp() override {
        EffectsTest::SetUp();
        SetFolderPaths(u"C:\\Apps\\Velmora2.dll", u"C:\\Users\\u\\AppData\\Roaming");
        exec.Param.Text = WString(u"AB");  // boxes x 110..139 and 160..189, y 110..189
        exec.Param.Size = 100;
        exec.Param.TextColor = 0x808080;
        exec.RenderEnabled = 1;
        // Static state outlives a test, so the records of the previous one are dropped here.
        FakeTextures::asked.clear();
        FakeTextures::next = nullptr;
        TextureFileLoader = &FakeTextures::Load;
    }
    void TearDown() override {
        TextureFileLoader = nullptr;
        // Frees the texture a test placed in RockTexture itself, which the render leaves alone.
        delete RockTexture;
        RockTexture = nullptr;
        ClearFolderPaths();
        EffectsTest::TearDown();
    }
    std::vector<uint32_t> Render(int kind) {
        exec.Param.Kind = kind;
        exec.RunEffect();
        return OutputLayer->Pixels;
    }
    static std::vector<uint8_t> Alphas(const std::vector<uint32_t>& px) {
        std::vector<uint8_t> a;
        for (uint32_t p : px) a.push_back(PixelA(p));
        return a;
    }
    // Writes the current OutputLayer when VELMORA_PNG_DIR is set and does nothing otherwise, so it
    // has to be called before the next render replaces the picture.
    static void Keep(const char* name) {
        if (const char* dir = std::getenv("VELMORA_PNG_DIR")) WritePng(std::string(dir) + "/" + name, *OutputLayer);
    }
};

TEST_F(ReliefKindsTest, ReliefLightsTheEdgesAndKeepsTheMask) {
    const std::vector<uint8_t> mask = Alphas(Render(KindSimple));
    const std::vector<uint32_t> relief = Render(KindRelief);
    Keep("relief.png");
    EXPECT_EQ(mask, Alphas(relief));
    // The text is 0x808080, so an unlit pixel is 128 in each channel, and a brighter or darker
    // value can come only from the lighting.
    EXPECT_EQ(Bgra(128, 128, 128, 255), OutputLayer->At(125, 150));  // flat inside
    EXPECT_GT(PixelR(OutputLayer->At(110, 150)), 128);               // the upper-left edges brighten
    EXPECT_GT(PixelR(OutputLayer->At(125, 110)), 128);
    EXPECT_LT(PixelR(OutputLayer->At(139, 150)), 128);               // the lower-right ones darken
    EXPECT_LT(PixelR(OutputLayer->At(125, 189)), 128);
    // Lit from the lower right, the sides swap.
    exec.Param.ReliefDirection = 2;
    Render(KindRelief);
    EXPECT_LT(PixelR(OutputLayer->At(110, 150)), 128);
    EXPECT_GT(PixelR(OutputLayer->At(139, 150)), 128);
}

TEST_F(ReliefKindsTest, EmbossIsMidGreyInsideWithBandsAtTheEdges) {
    // A coloured text shows that the flat inside turns to mid grey rather than keeping the text
    // colour.
    exec.Param.TextColor = 0x2060C0;
    const std::vector<uint8_t> mask = Alphas(Render(KindSimple));
    Render(KindEmboss);
    Keep("emboss.png");
    EXPECT_EQ(mask, Alphas(OutputLayer->Pixels));
    EXPECT_EQ(Bgra(128, 128, 128, 255), OutputLayer->At(125, 150));
    EXPECT_EQ(Bgra(128, 128, 128, 255), OutputLayer->At(175, 140));
    // The scan covers the first box, 110..139 by 110..189, with a margin of 5 pixels; transparent
    // pixels are skipped, as their zero red would count as darker.
    bool lighter = false, darker = false;
    for (int x = 105; x < 145; ++x)
        for (int y = 105; y < 195; ++y) {
            const uint32_t p = OutputLayer->At(x, y);
            if (!PixelA(p)) continue;
            lighter |= PixelR(p) > 128;
            darker |= PixelR(p) < 128;
        }
    EXPECT_TRUE(lighter);
    EXPECT_TRUE(darker);
}

TEST_F(ReliefKindsTest, RockLoadsItsTextureFromTheRockFolderForOneRender) {
    // The sides differ, so swapped axes would show. Pixel (131, 146) lies 21 and 36 from the
    // corner: red is 21 mod 20 = 1 and green is 36 mod 16 = 4.
    texture = PositionTexture(20, 16);
    FakeTextures::next = &texture;
    exec.Param.RockTextureFile = WString(u"D:\\elsewhere\\素材01.jpg");
    Render(KindRock);
    Keep("rock.png");
    ASSERT_EQ(1u, FakeTextures::asked.size());
    // The path keeps nothing of D:\elsewhere; the file name is joined to the rock folder beside
    // the DLL.
    EXPECT_EQ(WString(u"C:\\Apps\\vidudud\\rock\\素材01.jpg"), FakeTextures::asked[0]);
    EXPECT_EQ(nullptr, RockTexture);  // freed with the effect
    // Flat inside: the texture tiled from the ink box's corner (110, 110).
    for (int x : {120, 131, 175})
        for (int y : {130, 146})
            EXPECT_EQ(Bgra(90, (y - 110) % 16, (x - 110) % 20, 255), OutputLayer->At(x, y)) << x << "," << y;
}

TEST_F(ReliefKindsTest, RockUsesATextureThePageHolds) {
    // A texture already in RockTexture takes the place of loading. The loader would fail here
    // anyway, as next is null, so the texel check below can pass only with this image.
    RockTexture = new Image32(PositionTexture(30, 30));
    const Image32* held = RockTexture;
    exec.Param.RockTextureFile = WString(u"素材01.jpg");
    Render(KindRock);
    EXPECT_TRUE(FakeTextures::asked.empty());
    EXPECT_EQ(held, RockTexture);  // still the page's
    // (125, 130) is 15 right of and 20 below the corner (110, 110), inside the first 30 x 30 tile,
    // so red is 15 and green 20.
    EXPECT_EQ(Bgra(90, 20, 15, 255), OutputLayer->At(125, 130));
}

TEST_F(ReliefKindsTest, RockWithoutItsTextureIsTheReliefOfDepthThree) {
    exec.Param.RockTextureFile = WString(u"missing.jpg");
    const std::vector<uint32_t> rock = Render(KindRock);
    EXPECT_EQ(1u, FakeTextures::asked.size());
    exec.Param.ReliefLight = 3;
    exec.Param.ReliefStrength = 50;
    // The rock render ran with the direction left at its default; the relief is set to 0
    // explicitly so both are lit from the upper left.
    exec.Param.ReliefDirection = 0;
    EXPECT_TRUE(rock == Render(KindRelief));
    // An empty file name asks for nothing.
    exec.Param.RockTextureFile = WString();
    // The first render recorded one request, which would hide whether the empty name adds another.
    FakeTextures::asked.clear();
    Render(KindRock);
    EXPECT_TRUE(FakeTextures::asked.empty());
}

TEST_F(ReliefKindsTest, SilverIsGreyAndKeepsTheMask) {
    const std::vector<uint8_t> mask = Alphas(Render(KindSimple));
    exec.Param.MetalKind = 1;
    Render(KindMetal);
    Keep("metal_silver.png");
    EXPECT_EQ(mask, Alphas(OutputLayer->Pixels));
    int inked = 0;
    for (uint32_t p : OutputLayer->Pixels) {
        if (!PixelA(p)) continue;
        ++inked;
        ASSERT_TRUE(PixelR(p) == PixelG(p) && PixelR(p) == PixelB(p));
    }
    // The two boxes are 30 x 80 pixels each, 4800 together. The lower bound keeps the grey check
    // above from passing on an empty layer.
    EXPECT_GT(inked, 4000);
    EXPECT_TRUE(FakeTextures::asked.empty());
}

TEST_F(ReliefKindsTest, MetalIgnoresTheTextColourAndDamagedKindsAreGold) {
    exec.Param.MetalKind = 0;
    const std::vector<uint32_t> gold = Render(KindMetal);
    Keep("metal_gold.png");
    exec.Param.TextColor = 0x00FF00;
    exec.Param.TextAlpha = 90;
    // The new colour and an alpha of 90 must leave the gold unchanged, alpha included, because
    // whole pixels are compared.
    EXPECT_TRUE(gold == Render(KindMetal));
    // Valid kinds run from 0 to 6, so 7 is the first value past the end and -3 covers the negative
    // side.
    for (int kind : {-3, 7, 99}) {
        exec.Param.MetalKind = kind;
        EXPECT_TRUE(gold == Render(KindMetal)) << kind;
    }
}

TEST_F(ReliefKindsTest, TexturedMetalsBumpWithTheirOwnFile) {
    const struct { int kind; const char16* file; } metals[] = {
        {3, u"青銅.jpg"}, {4, u"ステンレス.jpg"}, {5, u"鉄.jpg"}, {6, u"鉄2.jpg"}};
    for (const auto& m : metals) {
        exec.Param.MetalKind = m.kind;
        FakeTextures::asked.clear();
        FakeTextures::next = nullptr;
        const std::vector<uint32_t> missing = Render(KindMetal);
        // The count must be exactly one before element 0 is read; an empty list would make that
        // access undefined.
        ASSERT_EQ(1u, FakeTextures::asked.size());
        EXPECT_EQ(WString(u"C:\\Apps\\vidudud\\metal\\") + WString(m.file), FakeTextures::asked[0]);
        // A texture of one blue has no bump: the same as no texture.
        texture = Image32(16, 16, Bgra(77, 1, 2, 255));
        FakeTextures::next = &texture;
        EXPECT_TRUE(missing == Render(KindMetal)) << m.kind;
        EXPECT_EQ(nullptr, MetalTexture);  // freed at the end of the render
        // The loader's pointer still refers to this member, so the next render gets the bumpy
        // image without setting next again.
        texture = BumpyTexture(16, 16);
        const std::vector<uint32_t> bumpy = Render(KindMetal);
        EXPECT_FALSE(missing == bumpy) << m.kind;
        EXPECT_EQ(Alphas(missing), Alphas(bumpy));
        if (m.kind == 4) {
            Keep("metal_stainless.png");
        }
    }
}

TEST_F(ReliefKindsTest, EveryKindCastsItsShadow) {
    exec.Param.ShadowType = 2;
    exec.Param.ShadowAngle = 135.0f;
    for (int kind : {KindRelief, KindEmboss, KindRock, KindMetal}) {
        Render(kind);
        const InkBox box = InkedBox(*OutputLayer);
        // The left edge stays at the text's own 110: at 135 degrees the shadow falls right and
        // down, by more than 20 pixels past the last column and row, 189.
        EXPECT_EQ(110, box.left) << kind;
        EXPECT_GT(box.right, 189 + 20) << kind;
        EXPECT_GT(box.bottom, 189 + 20) << kind;
        // The shadow's colour (black) shows below and right of the text.
        const uint32_t p = OutputLayer->At(200, 200);
        EXPECT_GT(PixelA(p), 0) << kind;
        EXPECT_EQ(0u, p & 0x00FFFFFFu) << kind;
    }
}

TEST_F(ReliefKindsTest, TextAtTheLayerEdgeStaysInside) {
    // Wide text runs off the right edge of the layer: every stage must stop at the last column.
    MakeLayers(280, 260);
    // A and B start 50 pixels apart; at that step D covers 260..289 and is cut by the layer's last
    // column, 279.
    exec.Param.Text = WString(u"ABCDEFG");
    texture = BumpyTexture(9, 7);
    FakeTextures::next = &texture;
    exec.Param.RockTextureFile = WString(u"x.jpg");
    for (int kind : {KindRelief, KindEmboss, KindRock, KindMetal}) {
        // Kind 0 is a metal without a texture and 5 one with a texture, so the metal is tried at
        // the edge both with and without the bump.
        for (int metal : {0, 5}) {
            exec.Param.MetalKind = metal;
            Render(kind);
            // Ink in the last column proves the text really reached the edge, so the clipping was
            // exercised.
            EXPECT_GT(PixelA(OutputLayer->At(279, 150)), 0) << kind;
        }
    }
}

}  // namespace
