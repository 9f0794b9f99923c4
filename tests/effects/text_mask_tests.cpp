// The text mask: alpha arithmetic, pixel and run writers, fill colours, interruption.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "effects/shared_state.h"
#include "effects/text_effect_base.h"
#include "geometry/filler.h"
#include "tests/effects/effects_fixture.h"
#include "tests/support/native_outline.h"

namespace {

TEST(OverlayOpeque, AlphaUnionOnBytes) {
    struct Case {
        int dst, src, over;
    };
    const Case cases[] = {{0, 255, 255}, {0, 128, 129}, {0, 0, 1}, {100, 0, 101}, {254, 0, 255},
                          {255, 0, 255}, {255, 77, 255}, {129, 128, 193}, {200, 200, 244}};
    for (const Case& c : cases) EXPECT_EQ(c.over, OverlayOpeque::Over(c.dst, c.src)) << c.dst << " over " << c.src;
    EXPECT_EQ(254, OverlayOpeque::MulAlpha(255, 255));
    EXPECT_EQ(0, OverlayOpeque::MulAlpha(255, 1));
    EXPECT_EQ(64, OverlayOpeque::MulAlpha(128, 128));
}

// An effect writing into its own small layer.
struct Writer {
    Image32 layer;
    TextEffectBase e;
    Writer(int w, int h) : layer(w, h) {
        e.LayerWidth = w;
        e.LayerHeight = h;
        e.LayerPixels = layer.Pixels.data();
        e.ResetTextBounds();
    }
};

TEST(PixelWriter, AlphaGrowsWithCoverageAndFillAlpha) {
    struct Case {
        int textAlpha, coverage, writes, alpha;
    };
    const Case cases[] = {
        {255, 65535, 1, 255}, {128, 65535, 1, 129}, {128, 65535, 2, 193},
        {255, 200, 1, 1},     {255, 32768, 1, 129}, {0, 65535, 1, 1},
        {1000, 65535, 1, 255},  // damaged alpha is taken as 255
    };
    for (const Case& c : cases) {
        Writer w(4, 1);
        w.e.Param.TextColor = 0x123456;
        w.e.Param.TextAlpha = c.textAlpha;
        for (int i = 0; i < c.writes; ++i) w.e.PutPixel(1, 0, c.coverage);
        const uint32_t p = w.layer.At(1, 0);
        EXPECT_EQ(c.alpha, PixelA(p)) << c.textAlpha << " " << c.coverage << " x" << c.writes;
        EXPECT_EQ(0x56, PixelR(p));
        EXPECT_EQ(0x34, PixelG(p));
        EXPECT_EQ(0x12, PixelB(p));
        EXPECT_EQ(0u, w.layer.At(0, 0));
    }
}

TEST(PixelWriter, LaterWritesReplaceTheColour) {
    Writer w(2, 1);
    w.e.Param.TextColor = 0x0000FF;
    w.e.PutPixel(0, 0, 65535);
    w.e.Param.TextColor = 0xFF0000;
    w.e.PutPixel(0, 0, 0);
    EXPECT_EQ(PackBGRA(0xFF, 0, 0, 255), w.layer.At(0, 0));
}

TEST(PixelWriter, RunsAreClippedToTheLayerAndGrowTheBoxToTheirEnd) {
    Writer w(10, 3);
    w.e.Param.TextColor = 0xFFFFFF;
    w.e.OriginX = 5.0f;
    w.e.PutRun(0, 20, 1, 65535);  // layer columns 5..24: drawn up to the last column
    for (int x = 0; x < 10; ++x) EXPECT_EQ(x >= 5 ? 255 : 0, PixelA(w.layer.At(x, 1))) << x;
    EXPECT_EQ(IntRect(5, 1, 10, 1), w.e.TextBounds);

    // Runs and pixels outside the layer draw nothing and leave the box alone.
    w.e.OriginX = -30.0f;
    w.e.PutRun(0, 30, 1, 65535);  // ends where the layer starts
    w.e.PutRun(0, 10, -2, 65535);
    w.e.PutRun(0, 10, 5, 65535);
    w.e.OriginX = 10.0f;
    w.e.PutRun(0, 4, 0, 65535);
    w.e.PutSinglePixel(0, 0, 65535);
    w.e.OriginX = 0.0f;
    w.e.PutSinglePixel(-1, 0, 65535);
    w.e.PutSinglePixel(0, 3, 65535);
    EXPECT_EQ(IntRect(5, 1, 10, 1), w.e.TextBounds);
    EXPECT_EQ(0, PixelA(w.layer.At(0, 0)));

    w.e.PutSinglePixel(2, 2, 65535);  // a single pixel grows the box inclusively
    EXPECT_EQ(IntRect(2, 1, 10, 2), w.e.TextBounds);

    // Without pixels (the measuring pass) only the box grows.
    w.e.LayerPixels = nullptr;
    w.e.PutRun(0, 3, 0, 65535);
    EXPECT_EQ(IntRect(0, 0, 10, 2), w.e.TextBounds);
    EXPECT_EQ(0, PixelA(w.layer.At(0, 0)));
}

TEST(PixelWriter, MeasuredRowsGiveTheSameBoxWithOrWithoutTheMessagePump) {
    // Rows of runs left to right: single pixels and wide runs, some beyond either side of a
    // 10-column layer at origin offsets that move them across its edges.
    struct Case {
        float originX;
        std::vector<CoverageRun> runs;
    };
    const Case cases[] = {
        {0, {{2, 3, 100}, {3, 7, 65535}, {7, 8, 200}}},
        {0, {{-5, -4, 9}, {-4, 1, 65535}, {1, 2, 300}, {4, 5, 300}, {12, 13, 5}}},
        {-8, {{3, 4, 9}, {6, 9, 65535}, {9, 10, 40}, {10, 11, 7}, {14, 16, 900}, {19, 20, 3}}},
        {6, {{-2, -1, 9}, {0, 3, 65535}, {3, 4, 40}, {4, 9, 800}, {9, 10, 7}}},
        {0, {{-9, -8, 1}, {-7, -3, 65535}, {11, 12, 5}, {12, 20, 65535}}},  // none on the layer
        {0, {{5, 6, 1}, {6, 7, 2}}},
        {-0.5f, {{0, 1, 1}, {1, 10, 65535}, {10, 11, 2}, {11, 12, 3}}},
    };
    const int32_t savedHost = HostRender;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        IntRect boxes[2];
        for (int host = 0; host < 2; ++host) {
            HostRender = host;
            TextEffectBase e;
            e.LayerWidth = 10;
            e.LayerHeight = 3;
            e.LayerPixels = nullptr;
            e.OriginX = cases[i].originX;
            e.ResetTextBounds();
            e.MeasureRow(1, cases[i].runs.data(), static_cast<int>(cases[i].runs.size()));
            boxes[host] = e.TextBounds;
        }
        EXPECT_EQ(boxes[0], boxes[1]) << "row " << i;
    }
    HostRender = savedHost;
}

TEST(PixelWriter, MeasuringAFigureGivesTheBoxItsPixelsAndRunsWould) {
    // Glyph-like figures (a lobed outline with a hole, thin bars a pixel wide or less, specks) at
    // fractional origins on layers small and large, so that rows fall wholly on the layer, run
    // off either side or miss it. The box measured from the rows must be the one the pixel and
    // run writers grow.
    std::mt19937 rng(36);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    auto lobed = [&](float cx, float cy, float r, int n, bool clockwise) {
        Contour c(0, n);
        for (int i = 0; i < n; ++i) {
            const float a = 6.2831853f * static_cast<float>(clockwise ? n - i : i) / static_cast<float>(n);
            const float rr = r * (i % 2 ? 0.75f : 1.0f);
            c.Points.Add(Vec2(cx + rr * std::cos(a), cy + rr * std::sin(a)));
        }
        return c;
    };
    auto bar = [](float x, float y, float w, float h) {
        Contour c(0, 4);
        c.Points.Add(Vec2(x, y));
        c.Points.Add(Vec2(x + w, y));
        c.Points.Add(Vec2(x + w, y + h));
        c.Points.Add(Vec2(x, y + h));
        return c;
    };
    const int layers[][2] = {{6, 5}, {17, 30}, {40, 12}, {300, 200}};
    const int32_t savedHost = HostRender;
    int whole = 0, clipped = 0;
    for (int i = 0; i < 400; ++i) {
        DynArray<Contour> figure(0, 4);
        const float cx = uni(8, 30), cy = uni(8, 30), r = uni(2, 8);
        switch (i % 4) {
            case 0:  // an outline with a hole of the other direction
                figure.Add(lobed(cx, cy, r, 8 + i % 13, false));
                figure.Add(lobed(cx + uni(-0.5f, 0.5f), cy, r * 0.4f, 6 + i % 5, true));
                break;
            case 1:  // a bar down, a bar across, both thin
                figure.Add(bar(cx, cy - r, uni(0.1f, 1.5f), 2 * r));
                figure.Add(bar(cx + 3, cy, r, uni(0.1f, 1.2f)));
                break;
            case 2:  // specks, single pixels or less
                for (int k = 0; k < 3; ++k) figure.Add(bar(cx + 4 * k + uni(0, 1), cy + uni(0, 1), uni(0.05f, 1), uni(0.05f, 1)));
                break;
            default:
                figure.Add(lobed(cx, cy, r, 5 + i % 17, i % 8 == 3));
                break;
        }
        const int* layer = layers[(i / 4) % 4];
        for (int host = 0; host < 2; ++host) {
            HostRender = host;
            TextEffectBase e;
            e.LayerWidth = layer[0];
            e.LayerHeight = layer[1];
            e.LayerPixels = nullptr;
            e.OriginX = uni(-40, static_cast<float>(layer[0]));
            e.OriginY = uni(-30, static_cast<float>(layer[1]));
            if (i % 5 == 0) e.OriginX = std::floor(e.OriginX);
            e.Outline = figure;
            e.ResetTextBounds();
            e.FillOutline();
            const IntRect measured = e.TextBounds;
            e.ResetTextBounds();
            FillPolygon(e.Outline, TextEffectBase::OnPixel, TextEffectBase::OnRun, &e, 65535, false);
            EXPECT_EQ(e.TextBounds, measured) << "figure " << i << " host " << host;
            // Which rows were taken whole: every column of the figure inside the landing ones.
            float minX = INFINITY, maxX = -INFINITY;
            for (int c = 0; c < figure.Count; ++c)
                for (int k = 0; k < figure.Data[c].Points.Count; ++k)
                    minX = std::min(minX, figure.Data[c].Points.Data[k].X),
                    maxX = std::max(maxX, figure.Data[c].Points.Data[k].X);
            if (std::floor(minX) >= e.LandLo && std::floor(maxX) + 1 <= e.LandHi)
                ++whole;
            else
                ++clipped;
        }
    }
    HostRender = savedHost;
    EXPECT_GT(whole, 100);
    EXPECT_GT(clipped, 100);
}

TEST(PixelWriter, CoverageZeroIsIgnored) {
    Writer w(4, 1);
    TextEffectBase::OnRun(&w.e, 0, 4, 0, 0);
    TextEffectBase::OnPixel(&w.e, 1, 0, 0);
    EXPECT_EQ(IntRect::Empty(), w.e.TextBounds);
    EXPECT_EQ(0u, w.layer.At(1, 0));
    TextEffectBase::OnPixel(&w.e, 1, 0, 1);
    EXPECT_EQ(1, PixelA(w.layer.At(1, 0)));
}

// Texel (u, v) of a made-up texture: blue u, green v.
Image32* UvTexture(int w, int h) {
    auto* t = new Image32(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t->At(x, y) = PackBGRA(uint8_t(x), uint8_t(y), 0x77, 0x10);
    return t;
}

class FillTest : public EffectsTest {
protected:
    TextEffectBase e;
    FillColor At(int x, int y) {
        FillColor c;
        e.FillColorAt(x, y, &c);
        return c;
    }
};

TEST_F(FillTest, ColourMaskAndFallback) {
    e.Param.TextColor = 0x332211;
    e.Param.TextAlpha = 200;
    e.Param.ShadowColor = 0x665544;
    e.Param.ShadowAlpha = 90;
    FillColor c = At(3, 4);
    EXPECT_EQ(0x33, c.B);
    EXPECT_EQ(0x22, c.G);
    EXPECT_EQ(0x11, c.R);
    EXPECT_EQ(200, c.A);

    // A texture fill without a texture falls back to the text colour.
    e.Param.FillKind = 1;
    EXPECT_EQ(0x11, At(3, 4).R);

    // Mask mode takes the shadow colour whatever the fill.
    SetTexture(UvTexture(8, 8));
    e.LayoutBounds = IntRect(0, 0, 8, 8);
    e.MaskMode = 1;
    c = At(3, 4);
    EXPECT_EQ(0x66, c.B);
    EXPECT_EQ(0x55, c.G);
    EXPECT_EQ(0x44, c.R);
    EXPECT_EQ(90, c.A);

    // The colour fill ignores a loaded texture.
    e.MaskMode = 0;
    e.Param.FillKind = 0;
    EXPECT_EQ(0x11, At(3, 4).R);
}

TEST_F(FillTest, TextureCoversTheInkBoxCentredAndRepeatsWithTheScale) {
    SetTexture(UvTexture(50, 50));
    e.Param.FillKind = 1;
    e.Param.TextAlpha = 77;
    e.LayoutBounds = IntRect(100, 100, 300, 200);  // 200 x 100
    // At 100 % one copy covers the box: the texture is scaled to 200 x 200, centred vertically.
    EXPECT_EQ(0, At(100, 100).B);
    EXPECT_EQ(48, At(299, 100).B);
    EXPECT_EQ(12, At(100, 100).G);
    EXPECT_EQ(36, At(100, 199).G);
    EXPECT_EQ(0x77, At(150, 150).R);
    EXPECT_EQ(77, At(150, 150).A);
    // Columns rise monotonically across the box.
    int last = -1;
    for (int x = 100; x < 300; ++x) {
        EXPECT_LE(last, At(x, 150).B);
        last = At(x, 150).B;
    }
    // At 200 % the texture repeats around the box's middle: a whole copy in the middle and half
    // a copy on either side (u runs 26..49, 0..49, 0..23).
    e.Param.TextureScale = 200;
    EXPECT_EQ(26, At(100, 100).B);
    EXPECT_EQ(23, At(299, 100).B);
    int wraps = 0;
    last = At(100, 150).B;
    for (int x = 101; x < 300; ++x) {
        const int u = At(x, 150).B;
        if (u < last) ++wraps;
        last = u;
    }
    EXPECT_EQ(2, wraps);
}

TEST_F(FillTest, GradientSampleIsStretchedOverTheTextBox) {
    SetTexture(UvTexture(200, 200));
    e.Param.FillKind = 2;
    e.LayoutBounds = IntRect(100, 100, 180, 180);
    e.TextWidth = 0;
    e.TextHeight = 80;
    EXPECT_EQ(100, At(140, 100).B);
    EXPECT_EQ(80, e.TextWidth);  // a zero width takes the height
    EXPECT_EQ(197, At(100, 179).G);
    EXPECT_EQ(199, At(500, 500).B);  // beyond the box: the last texel
    EXPECT_EQ(0, At(100, 100).B);
    e.TextWidth = 0;
    e.TextHeight = 0;
    At(100, 100);
    EXPECT_EQ(1, e.TextWidth);
    EXPECT_EQ(1, e.TextHeight);
}

// Degenerate boxes and textures must keep every divisor positive and every texel inside the
// texture (the vector's checked access and UBSan catch the faults).
TEST_F(FillTest, DegenerateBoxesAndScalesStayInsideTheTexture) {
    struct Tex {
        int w, h;
    };
    const Tex textures[] = {{1, 50}, {50, 1}, {1, 1}, {2000, 3}};
    const IntRect boxes[] = {IntRect(5, 5, 5, 5), IntRect(5, 5, 6, 5), IntRect(5, 5, 5, 400), IntRect::Empty(),
                             IntRect(0, 0, 1900, 1900)};
    const int scales[] = {100, 0, -300, 1000000, 2000000000};
    for (int kind : {1, 2})
        for (const Tex& t : textures)
            for (const IntRect& box : boxes)
                for (int scale : scales) {
                    SetTexture(UvTexture(t.w, t.h));
                    e.Param.FillKind = kind;
                    e.Param.TextureScale = scale;
                    e.LayoutBounds = box;
                    e.TextWidth = box.Width();
                    e.TextHeight = box.Height();
                    for (int x : {-5000, 0, 5, 6, 1899, 100000})
                        for (int y : {-5000, 0, 5, 399, 100000}) {
                            const FillColor c = At(x, y);
                            ASSERT_LT(c.B, t.w);
                            ASSERT_LT(c.G, t.h);
                        }
                }
}

// A box filled at once holds FillColorAt's colour and alpha at every pixel: the texel columns
// worked out once for all rows, on both sides of the ink box's corner and for every fill.
TEST_F(FillTest, FilledBoxIsTheFillColourOfEveryPixel) {
    struct Case {
        int fillKind, maskMode, scale, alpha;
    };
    const Case cases[] = {{0, 0, 100, 200}, {0, 1, 100, 255}, {1, 0, 100, 255}, {1, 0, 200, 77},
                          {1, 0, 37, 255},  {1, 1, 100, 90},  {2, 0, 100, 255}, {2, 0, 100, 1000},
                          {2, 1, 100, 128}};
    for (const Case& c : cases) {
        SetTexture(UvTexture(50, 30));
        e.Param.FillKind = c.fillKind;
        e.MaskMode = c.maskMode;
        e.Param.TextureScale = c.scale;
        e.Param.TextAlpha = c.alpha;
        e.Param.ShadowAlpha = 90;
        e.Param.TextColor = 0x332211;
        e.LayoutBounds = IntRect(20, 10, 90, 40);
        e.TextWidth = 70;
        e.TextHeight = 30;
        Image32 layer(120, 60);
        layer.Clear(0xDEADBEEF);
        e.FillBox(layer, 5, 3, 110, 55);
        int wrong = 0;
        for (int y = 0; y < layer.Height; ++y)
            for (int x = 0; x < layer.Width; ++x) {
                uint32_t want = 0xDEADBEEF;
                if (x >= 5 && x < 110 && y >= 3 && y < 55) {
                    const FillColor f = At(x, y);
                    want = PackBGRA(uint8_t(f.B), uint8_t(f.G), uint8_t(f.R), uint8_t(f.A));
                }
                wrong += layer.At(x, y) != want;
            }
        EXPECT_EQ(0, wrong) << "fill " << c.fillKind << " mask " << c.maskMode << " scale " << c.scale
                            << " alpha " << c.alpha;
    }
}

// Draws "AB" (box glyphs, size 100) into TextLayer with the mask pass.
class MaskTest : public EffectsTest {
protected:
    TextEffectBase e;
    void SetUp() override {
        EffectsTest::SetUp();
        e.Param.Text = WString(u"AB");
        e.Param.Size = 100;
        e.Param.TextColor = 0x0000FF;
        e.SplitLines();
    }
};

TEST_F(MaskTest, FillsEveryCharacterAtItsLayoutPositionPlusTheMargin) {
    TextLayer->Clear(0xFFFFFFFF);
    e.RenderTextMask(TextLayer, 0, 1);
    EXPECT_EQ((InkBox{110, 110, 189, 189}), InkedBox(*TextLayer));
    EXPECT_EQ(PackBGRA(0, 0, 255, 255), TextLayer->At(110, 110));
    EXPECT_EQ(PackBGRA(0, 0, 255, 255), TextLayer->At(189, 189));
    EXPECT_EQ(0u, TextLayer->At(150, 150));  // between the letters
    EXPECT_EQ(0u, TextLayer->At(140, 110));  // the zero-coverage column right of a box
    // Exactly the two boxes: 2 x 30 x 80 pixels.
    int inked = 0;
    for (uint32_t p : TextLayer->Pixels) inked += PixelA(p) != 0;
    EXPECT_EQ(2 * 30 * 80, inked);
    EXPECT_EQ(IntRect(110, 110, 190, 189), e.TextBounds);
    EXPECT_EQ(0, e.MaskMode);
}

TEST_F(MaskTest, MaskModeDrawsTheShadowColourAndClearIsOptional) {
    e.Param.ShadowColor = 0x00FF00;
    e.Param.ShadowAlpha = 60;
    TextLayer->At(0, 0) = 0xFF123456;
    e.RenderTextMask(TextLayer, 1, 0);
    EXPECT_EQ(0xFF123456u, TextLayer->At(0, 0));  // not cleared
    EXPECT_EQ(PackBGRA(0, 255, 0, 61), TextLayer->At(120, 120));  // Over(0, 60)
    EXPECT_EQ(1, e.MaskMode);
}

TEST_F(MaskTest, TextLargerThanTheLayerIsClipped) {
    MakeLayers(150, 130);
    e.Param.Text = WString(u"AAAA\r\nAAAA");
    e.SplitLines();
    e.RenderTextMask(TextLayer, 0, 1);
    EXPECT_EQ((InkBox{110, 110, 139, 129}), InkedBox(*TextLayer));
    EXPECT_LE(e.TextBounds.right, 150);
    EXPECT_LE(e.TextBounds.bottom, 129);
    // A layer of no size draws nothing.
    Image32 none;
    e.RenderTextMask(&none, 0, 1);
    e.RenderTextMask(nullptr, 0, 1);
}

TEST_F(MaskTest, TheTextureLoaderIsAskedForTheInkBoxSize) {
    static int calls, fitWidth, minHeight;
    calls = fitWidth = minHeight = 0;
    LoadTextureImageHook = [](const WString&, const EffectParam*, int w, int h) {
        ++calls;
        fitWidth = w;
        minHeight = h;
        return 0;
    };
    e.RenderTextMask(TextLayer, 0, 1);
    EXPECT_EQ(1, calls);
    EXPECT_EQ(80, fitWidth);
    EXPECT_EQ(79, minHeight);
    e.Param.Kind = KindRock;
    e.RenderTextMask(TextLayer, 0, 1);
    EXPECT_EQ(0, fitWidth);
    EXPECT_EQ(0, minHeight);
    e.Param.Kind = KindMetal;
    e.RenderTextMask(TextLayer, 0, 1);
    e.Param.Kind = KindSolid;
    e.RenderTextMask(TextLayer, 0, 1);
    EXPECT_EQ(2, calls);
    // No ink: nothing to fit a texture to.
    e.Param.Kind = KindSimple;
    e.Param.Text = WString(u"   ");
    e.SplitLines();
    e.RenderTextMask(TextLayer, 0, 1);
    EXPECT_EQ(2, calls);
}

TEST_F(MaskTest, TextureFillSamplesTheLoadedTexture) {
    SetTexture(UvTexture(3, 3));
    e.Param.FillKind = 1;
    e.Param.TextAlpha = 255;
    e.RenderTextMask(TextLayer, 0, 1);
    // The ink box (110, 110)-(190, 189) is covered by one copy of the 3 x 3 texture, of which
    // the mapping reaches the first two columns and rows.
    EXPECT_EQ(PackBGRA(0, 0, 0x77, 255), TextLayer->At(110, 110));
    EXPECT_EQ(PackBGRA(1, 1, 0x77, 255), TextLayer->At(189, 189));
    EXPECT_EQ(PackBGRA(0, 1, 0x77, 255), TextLayer->At(110, 189));
    EXPECT_EQ(PackBGRA(1, 0, 0x77, 255), TextLayer->At(189, 110));
}

TEST_F(MaskTest, PendingEditStopsThePassAfterTheCurrentCharacter) {
    // Outside a host render the pump serves messages after every run; an edit arrives there.
    HostRender = 0;
    static int pumps;
    pumps = 0;
    MessagePumpHook = [] {
        ++pumps;
        EditPending = 1;
    };
    e.RenderChars(TextLayer->Pixels.data(), TextLayer->Width, TextLayer->Height);
    EXPECT_GT(pumps, 0);
    EXPECT_EQ(1, e.IsInterrupted());
    // The first character is drawn whole, the second not at all.
    EXPECT_EQ((InkBox{110, 110, 139, 189}), InkedBox(*TextLayer));

    // With the edit still pending a mask pass draws nothing.
    TextLayer->Clear(0);
    e.RenderTextMask(TextLayer, 0, 1);
    EXPECT_EQ(InkBox(), InkedBox(*TextLayer));

    // A host render never pumps and is never interrupted.
    EditPending = 0;
    HostRender = 1;
    pumps = 0;
    e.RenderChars(TextLayer->Pixels.data(), TextLayer->Width, TextLayer->Height);
    EXPECT_EQ(0, pumps);
    EXPECT_EQ((InkBox{110, 110, 189, 189}), InkedBox(*TextLayer));
    EditPending = 1;
    EXPECT_EQ(0, e.IsInterrupted());
}

// A kept layout is used only for the text, font, spacing and layer it was made for: whatever
// changes between passes, each pass draws what a fresh effect draws.
TEST_F(EffectsTest, AKeptLayoutIsRemadeWhenTheTextFontOrLayerChanges) {
    struct Change {
        const char* what;
        void (*apply)(EffectParam& p, int& layerW);
    };
    const Change changes[] = {
        {"nothing", [](EffectParam&, int&) {}},
        {"colour", [](EffectParam& p, int&) { p.TextColor = 0x00FF00; }},
        {"size", [](EffectParam& p, int&) { p.Size = 60; }},
        {"text", [](EffectParam& p, int&) { p.Text = WString(u"A\r\nBC"); }},
        {"letter spacing", [](EffectParam& p, int&) { p.LetterSpacing = -20; }},
        {"line spacing", [](EffectParam& p, int&) { p.LineSpacing = 40; }},
        {"alignment", [](EffectParam& p, int&) { p.Alignment = 2; }},
        {"bold", [](EffectParam& p, int&) { p.Bold = 1; }},
        {"face", [](EffectParam& p, int&) { p.FontName = WString(u"Other"); }},
        {"layer", [](EffectParam&, int& w) { w = 180; }},
    };
    // Boxes whose outlines are wider in bold and whose advances are wider in the other face.
    struct StyledBoxes : BoxGlyphSource {
        OutlineResult GetNativeOutline(const FontRequest& font, char16 ch, std::vector<uint8_t>* buffer,
                                       int* ascent) override {
            const OutlineResult r = BoxGlyphSource::GetNativeOutline(font, ch, buffer, ascent);
            if (font.Bold && !Blank(ch))
                *buffer = NativeOutlineBuilder::Rect(0.05 * font.Size, 0.7 * font.Size, 0.48 * font.Size,
                                                     -0.1 * font.Size);
            return r;
        }
        bool GetAdvance(const FontRequest& font, char16 ch, int* cx, int* cy) override {
            const bool ok = BoxGlyphSource::GetAdvance(font, ch, cx, cy);
            if (font.Face == WString(u"Other")) *cx += 17;
            return ok;
        }
    } styled;
    ScopedGlyphSource use(&styled);
    for (const Change& c : changes) {
        EffectParam p;
        p.Text = WString(u"AB\r\nC");
        p.Size = 100;
        p.TextColor = 0x0000FF;
        int layerW = 600;
        TextEffectBase kept;
        kept.KeepLayout = true;
        kept.LoadParam(p);
        kept.SplitLines();
        Image32 layer(layerW, 400);
        kept.RenderTextMask(&layer, 0, 1);
        c.apply(p, layerW);
        kept.Param.Assign(p);
        kept.SplitLines();
        Image32 again(layerW, 400);
        kept.RenderTextMask(&again, 0, 1);

        TextEffectBase fresh;
        fresh.LoadParam(p);
        fresh.SplitLines();
        Image32 want(layerW, 400);
        fresh.RenderTextMask(&want, 0, 1);
        EXPECT_TRUE(want.Pixels == again.Pixels) << c.what;
        EXPECT_EQ(fresh.LayoutBounds, kept.LayoutBounds) << c.what;
        EXPECT_EQ(fresh.TextBounds, kept.TextBounds) << c.what;
        EXPECT_EQ(fresh.TextWidth, kept.TextWidth) << c.what;
        EXPECT_TRUE(fresh.CharRects == kept.CharRects) << c.what;
        EXPECT_EQ(fresh.LineOffsets, kept.LineOffsets) << c.what;
    }
}

}  // namespace
