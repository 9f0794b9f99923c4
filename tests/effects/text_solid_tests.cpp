// The solid kind: line layout, the copy of each character's box, and whole renders with box
// glyphs through the 3D renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "effects/effect_kinds.h"
#include "effects/layer_ink.h"
#include "effects/shadow.h"
#include "effects/text_solid.h"
#include "geometry/render3d.h"
#include "geometry/render3d_effect.h"
#include "host/exec_effect.h"
#include "tests/effects/effects_fixture.h"
#include "framework/png_write.h"

namespace {

class SolidTest : public EffectsTest {
protected:
    ExecEffect2 exec;
    void SetUp() override {
        EffectsTest::SetUp();
        MakeLayers(1300, 900);
        exec.Param.Kind = KindSolid;
        exec.Param.Text = WString(u"A");
        exec.Param.Size = 100;
        exec.Param.TextColor = 0x808080;
        exec.Param.Extra[0] = 5;
        exec.Param.Extra[1] = 5;
        exec.Param.Extra[2] = 0;
        exec.Param.ShadowType = 2;  // the solid kind draws no shadow
        exec.RenderEnabled = 1;
    }
    void Render() { exec.RunEffect(); }
    static void Keep(const char* name) {
        if (const char* dir = std::getenv("VELMORA_PNG_DIR")) WritePng(std::string(dir) + "/" + name, *OutputLayer);
    }
};

dataOfChar2 Cell(float x, float y) { return dataOfChar2(WString(u"A"), x, y, 100); }

}  // namespace

TEST(SolidLayout, LineWidthsHeightAndTextBox) {
    const IntRect none = IntRect::Empty();
    struct Case {
        const char* name;
        std::vector<WString> lines;
        std::vector<dataOfChar2> chars;
        std::vector<IntRect> rects;
        std::vector<int> widths;
        int H;
        IntRect box;
    };
    const Case cases[] = {
        // One line: H is the tallest rectangle met; the width runs to the last rectangle's right.
        {"one line", {WString(u"AB")}, {Cell(0, 0), Cell(50, 0)},
         {IntRect(110, 120, 150, 190), IntRect(160, 105, 190, 185)}, {80}, 80, IntRect(110, 105, 190, 185)},
        // Two lines: H = Y of the last character + that line's height.
        {"two lines", {WString(u"A"), WString(u"A")}, {Cell(0, 0), Cell(0, 100)},
         {IntRect(110, 110, 150, 190), IntRect(110, 210, 140, 280)}, {40, 30}, 170, IntRect(110, 110, 150, 280)},
        // A line whose only character has no ink: its width is the character's X, its height 0,
        // and it leaves the text box alone.
        {"blank line", {WString(u"A"), WString(u" ")}, {Cell(0, 0), Cell(20, 100)},
         {IntRect(110, 110, 150, 190), none}, {40, 20}, 100, IntRect(110, 110, 150, 210)},
        // A leading space keeps the line rectangle of the inked character after it.
        {"leading space", {WString(u" A")}, {Cell(0, 0), Cell(50, 0)}, {none, IntRect(160, 110, 190, 190)},
         {80}, 80, IntRect(160, 110, 240, 190)},
        // An empty line (CR CR) has no character at all.
        {"empty line", {WString(u"A"), WString(u"")}, {Cell(0, 0)}, {IntRect(110, 110, 150, 190)}, {40, 0}, 0,
         IntRect(110, 110, 150, 110)},
    };
    for (const Case& c : cases) {
        TextSolid::SolidLayout l = TextSolid::LayoutLines(c.lines, c.chars, c.rects);
        EXPECT_EQ(l.Widths, c.widths) << c.name;
        EXPECT_EQ(l.H, c.H) << c.name;
        EXPECT_TRUE(l.TextBox == c.box) << c.name << ": " << l.TextBox.left << "," << l.TextBox.top << ","
                                        << l.TextBox.right << "," << l.TextBox.bottom;
    }
}

TEST(SolidLayout, LinesAlignByTheirInk) {
    // Two inked lines and one without ink, in the text's frame.
    const std::vector<TextSolid::LineInk> ink = {{10, 310, true}, {5, 106, true}, {0, 0, false}};
    struct Case {
        int alignment;
        std::vector<int> offsets;
    };
    const Case cases[] = {
        {0, {0, 0, 0}},
        {1, {0, 104, 0}},  // middles 160 and 55.5
        {2, {0, 204, 0}},  // right ends 310 and 106
        {7, {0, 104, 0}},  // other values centre, as in the 2D kinds
        {-1, {0, 104, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.offsets, TextSolid::AlignLines(ink, c.alignment)) << c.alignment;

    // A line's ink runs from its leftmost to its rightmost box, each moved by its shift; empty
    // boxes do not count.
    const std::vector<WString> lines = {WString(u"AB"), WString(u" A"), WString(u"")};
    const IntRect none = IntRect::Empty();
    const std::vector<IntRect> rects = {IntRect(110, 0, 150, 9), IntRect(160, 0, 190, 9), none, IntRect(130, 0, 170, 9)};
    const std::vector<TextSolid::LineInk> got = TextSolid::InkOfLines(lines, rects, {-100, -100, -80, -80});
    ASSERT_EQ(3u, got.size());
    EXPECT_TRUE(got[0].Inked && got[0].Left == 10 && got[0].Right == 90);
    EXPECT_TRUE(got[1].Inked && got[1].Left == 50 && got[1].Right == 90);
    EXPECT_FALSE(got[2].Inked);
}

TEST_F(SolidTest, BlitCharCopiesTheBoxCutToTheCanvas) {
    const int w = 10, h = 6;
    std::vector<uint8_t> buf(static_cast<size_t>(ColorBufferBytes(w, h)), 0);
    const int stride = ColorPlaneStride(w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            buf[y * stride + x * 3 + 0] = static_cast<uint8_t>(x);       // blue
            buf[y * stride + x * 3 + 1] = static_cast<uint8_t>(y);       // green
            buf[y * stride + x * 3 + 2] = 200;                           // red
            buf[stride * h + y * w + x] = 255;                           // alpha
        }
    TextSolid solid;
    solid.CharBitmap.reset(new Image32());
    // A box reaching one pixel beyond every edge of the canvas: only the canvas is copied.
    LastCharBox = CharBox{-1, -1, w, h};
    solid.BlitChar(buf.data(), w, h, 100, 50);
    EXPECT_EQ((InkBox{100, 50, 100 + w - 1, 50 + h - 1}), InkedBox(*TextLayer));
    EXPECT_EQ(PackBGRA(3, 4, 200, 255), TextLayer->At(103, 54));
    EXPECT_EQ(PackBGRA(9, 5, 200, 255), TextLayer->At(109, 55));

    // An inner box: only it is drawn, at its place on the canvas.
    TextLayer->Clear(0);
    LastCharBox = CharBox{2, 1, 4, 3};
    solid.BlitChar(buf.data(), w, h, 10, 20);
    EXPECT_EQ((InkBox{12, 21, 14, 23}), InkedBox(*TextLayer));
    EXPECT_EQ(PackBGRA(2, 1, 200, 255), TextLayer->At(12, 21));

    // The empty box or one wholly outside draws nothing.
    TextLayer->Clear(0);
    for (CharBox b : {CharBox(), CharBox{w, 0, w + 5, 3}, CharBox{-9, -9, -1, -1}}) {
        LastCharBox = b;
        solid.BlitChar(buf.data(), w, h, 0, 0);
    }
    EXPECT_EQ(InkBox{}, InkedBox(*TextLayer));
}

TEST_F(SolidTest, BlitCharDrawsAsTheBoxPictureDrawnOver) {
    // The box is drawn from the canvas directly where it lands on whole pixels: every pixel as
    // DrawImageOver draws the box's picture, over a layer holding clear, partly and fully
    // covered pixels, at places inside, across the edges of and between the layer's pixels.
    const int w = 37, h = 23;
    std::vector<uint8_t> buf(static_cast<size_t>(ColorBufferBytes(w, h)), 0);
    const int stride = ColorPlaneStride(w);
    unsigned seed = 12345;
    auto next = [&seed]() { return (seed = seed * 1103515245u + 12345u) >> 16; };
    auto alphaOf = [](unsigned v) { return v % 4 == 0 ? 0u : v % 4 == 1 ? 255u : (v >> 2) & 255; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            for (int k = 0; k < 3; ++k) buf[y * stride + x * 3 + k] = static_cast<uint8_t>(next());
            buf[stride * h + y * w + x] = static_cast<uint8_t>(alphaOf(next()));
        }
    Image32 before(TextLayer->Width, TextLayer->Height);
    for (uint32_t& p : before.Pixels) {
        const unsigned v = next();
        p = alphaOf(v) ? (alphaOf(v) << 24) | (next() << 8 & 0xFFFF00) | (v & 0xFF) : 0u;
    }
    struct Place {
        float x, y;
        CharBox box;
    } places[] = {{100, 50, CharBox{-1, -1, w, h}}, {-10, -5, CharBox{3, 2, 30, 20}},
                  {static_cast<float>(TextLayer->Width) - 20, 7, CharBox{0, 0, w - 1, h - 1}},
                  {40.25f, 60.5f, CharBox{1, 1, 20, 9}}, {70.999f, 80, CharBox{5, 4, 12, 22}}};
    TextSolid solid;
    solid.CharBitmap.reset(new Image32());
    for (const Place& p : places) {
        const int left = std::max(p.box.Left, 0), top = std::max(p.box.Top, 0);
        const int right = std::min(p.box.Right, w - 1), bottom = std::min(p.box.Bottom, h - 1);
        Image32 picture(right - left + 1, bottom - top + 1);
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                picture.At(x - left, y - top) = PackBGRA(buf[y * stride + x * 3], buf[y * stride + x * 3 + 1],
                                                         buf[y * stride + x * 3 + 2], buf[stride * h + y * w + x]);
        Image32 want = before;
        DrawImageOver(want, picture, p.x + left, p.y + top);
        *TextLayer = before;
        LastCharBox = p.box;
        solid.BlitChar(buf.data(), w, h, p.x, p.y);
        EXPECT_TRUE(TextLayer->Pixels == want.Pixels) << p.x << ", " << p.y;
    }
}

TEST_F(SolidTest, BlitCharDrawsRunsOfEveryCoverageAsOverPixel) {
    // The whole-pixel draw takes runs of pixels together: transparent runs, opaque runs, edges
    // over a clear, an opaque or a partly covered layer, and pixels whose colour bytes are not
    // zero where their alpha is. Every pixel must come out as OverPixel of the canvas pixel.
    const int w = 61, h = 6;  // a row: three runs of sixteen, three of four and one pixel
    const int stride = ColorPlaneStride(w);
    unsigned seed = 777;
    auto next = [&seed]() { return (seed = seed * 1103515245u + 12345u) >> 16; };
    auto runs = [](int x, unsigned v) { return (x / 16) % 2 ? 255u : (x % 16 < 4 ? v & 255 : 0u); };
    auto edges = [](int x, unsigned v) { return x % 5 == 0 ? 0u : x % 5 == 1 ? 255u : v & 255; };
    auto opaqueRuns = [](int x, unsigned v) { return x < 32 ? 255u : (x % 3 ? 0u : v & 255); };
    auto none = [](unsigned) { return 0u; };
    auto opaque = [](unsigned v) { return 0xFF000000u | (v * 2654435761u >> 8); };
    auto partly = [](unsigned v) { return ((v % 254 + 1) << 24) | (v * 2654435761u >> 8); };
    auto colourOnly = [](unsigned v) { return (v * 2654435761u >> 8) & 0xFFFFFF; };
    auto mixed = [&](unsigned v) { return v % 3 == 0 ? 0u : v % 3 == 1 ? opaque(v >> 2) : partly(v >> 2); };
    struct Case {
        const char* name;
        std::function<unsigned(int, unsigned)> alpha;
        std::function<uint32_t(unsigned)> layer;
    } cases[] = {
        {"runs onto a clear layer", runs, none},
        {"edges onto a clear layer", edges, none},
        {"edges onto an opaque layer", edges, opaque},
        {"opaque runs onto an opaque layer", opaqueRuns, opaque},
        {"edges onto a partly covered layer", edges, partly},
        {"runs onto a mixed layer", runs, mixed},
        {"edges onto clear pixels that hold colour", edges, colourOnly},
    };
    std::vector<uint8_t> buf(static_cast<size_t>(ColorBufferBytes(w, h)), 0);
    TextSolid solid;
    solid.CharBitmap.reset(new Image32());
    for (const Case& c : cases) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                for (int k = 0; k < 3; ++k) buf[y * stride + x * 3 + k] = static_cast<uint8_t>(next());
                buf[stride * h + y * w + x] = static_cast<uint8_t>(c.alpha(x, next()));
            }
        for (uint32_t& p : TextLayer->Pixels) p = 0;
        const int bx = 7, by = 3;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) TextLayer->At(bx + x, by + y) = c.layer(next());
        Image32 want = *TextLayer;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* px = &buf[y * stride + x * 3];
                want.At(bx + x, by + y) =
                    OverPixel(want.At(bx + x, by + y), PackBGRA(px[0], px[1], px[2], buf[stride * h + y * w + x]));
            }
        LastCharBox = CharBox{0, 0, w - 1, h - 1};
        solid.BlitChar(buf.data(), w, h, bx, by);
        int wrong = 0;
        for (size_t i = 0; i < want.Pixels.size(); ++i) wrong += TextLayer->Pixels[i] != want.Pixels[i];
        EXPECT_EQ(0, wrong) << c.name;
    }
}

TEST_F(SolidTest, BlitCharOverAnEarlierCharacterMixesOnlyWhereTheLayerHasInk) {
    // Where the layer has no ink yet the box lands without the layer being read; a character
    // drawn across an earlier one's box, above, below and beside it, must still mix with it there
    // and only there. Each as DrawImageOver draws the boxes' pictures one after the other.
    const int w = 53, h = 29;
    const int stride = ColorPlaneStride(w);
    unsigned seed = 4242;
    auto next = [&seed]() { return (seed = seed * 1103515245u + 12345u) >> 16; };
    std::vector<uint8_t> buf(static_cast<size_t>(ColorBufferBytes(w, h)), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            for (int k = 0; k < 3; ++k) buf[y * stride + x * 3 + k] = static_cast<uint8_t>(next());
            const unsigned v = next();
            buf[stride * h + y * w + x] = static_cast<uint8_t>(v % 3 == 0 ? 255 : v % 3 == 1 ? 0 : v >> 4);
        }
    Image32 picture(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.At(x, y) = PackBGRA(buf[y * stride + x * 3], buf[y * stride + x * 3 + 1], buf[y * stride + x * 3 + 2],
                                        buf[stride * h + y * w + x]);
    struct Pair {
        int x2, y2;  // the second character's corner; the first's is (40, 30)
    } pairs[] = {{70, 30}, {20, 45}, {61, 9}, {40, 30}, {93, 30}, {57, 17}};
    TextSolid solid;
    solid.CharBitmap.reset(new Image32());
    LastCharBox = CharBox{0, 0, w - 1, h - 1};
    for (const Pair& p : pairs) {
        ClearLayerInk(*TextLayer);
        Image32 want(TextLayer->Width, TextLayer->Height);
        DrawImageOver(want, picture, 40, 30);
        DrawImageOver(want, picture, static_cast<float>(p.x2), static_cast<float>(p.y2));
        solid.BlitChar(buf.data(), w, h, 40, 30);
        solid.BlitChar(buf.data(), w, h, static_cast<float>(p.x2), static_cast<float>(p.y2));
        int wrong = 0;
        for (size_t i = 0; i < want.Pixels.size(); ++i) wrong += TextLayer->Pixels[i] != want.Pixels[i];
        EXPECT_EQ(0, wrong) << p.x2 << ", " << p.y2;
    }
}

TEST_F(SolidTest, OneCharacterLandsAtItsCellPlusTheCanvasCentre) {
    Render();
    Keep("solid_A.png");
    // Box glyph x 10..40, y 10..90 of the cell; the canvas centre is (500, 500); the front face
    // is a little enlarged around the vanishing point and the top wall rises above it.
    InkBox b = InkedBox(*OutputLayer);
    EXPECT_NEAR(b.left, 510, 2);
    EXPECT_NEAR(b.right, 541, 2);
    EXPECT_NEAR(b.bottom, 593, 3);
    EXPECT_LT(b.top, 510);  // the top wall
    EXPECT_GT(b.top, 495);
    // Without a shadow the output is the text layer.
    EXPECT_TRUE(OutputLayer->Pixels == TextLayer->Pixels);
    EXPECT_EQ(0u, ShadowLayer->At(525, 550));
    // Front face in the text colour (grey 128) lit head-on.
    EXPECT_EQ(PackBGRA(157, 157, 157, 255), OutputLayer->At(525, 560));
}

TEST_F(SolidTest, LinesAndAlignment) {
    // "AB" over "A", centred: the second line is offset by half the width difference.
    exec.Param.Text = WString(u"AB\r\nA");
    Render();
    Keep("solid_lines.png");
    // Line 0: A at x 0, B at x 50; line 1: A at y 100, offset (W - w1) / 2.
    auto inked = [&](int x, int y) { return PixelA(OutputLayer->At(x, y)) != 0; };
    EXPECT_TRUE(inked(525, 560));  // A of line 0
    EXPECT_TRUE(inked(575, 560));  // B of line 0
    EXPECT_FALSE(inked(505, 660));
    // Line 1 is centred under line 0: its A lies between the two characters above it.
    InkBox line1;
    {
        Image32 lower(OutputLayer->Width, OutputLayer->Height);
        for (int y = 620; y < OutputLayer->Height; ++y)
            for (int x = 0; x < OutputLayer->Width; ++x) lower.At(x, y) = OutputLayer->At(x, y);
        line1 = InkedBox(lower);
    }
    InkBox all = InkedBox(*OutputLayer);
    EXPECT_NEAR((line1.left + line1.right) / 2.0, (all.left + all.right) / 2.0, 3.0);
}

// A colour fill reads the 2D ink boxes only to align lines. A single line is drawn without them;
// with an empty line after it the boxes are measured, and nothing may move.
TEST_F(SolidTest, TheInkBoxesMoveNothingWhereNoLineIsAligned) {
    for (int alignment : {0, 1, 2}) {
        exec.Param.Alignment = alignment;
        exec.Param.Text = WString(u"AB");
        Render();
        const std::vector<uint32_t> single = OutputLayer->Pixels;
        exec.Param.Text = WString(u"AB\r\r");
        Render();
        EXPECT_NE(InkBox{}, InkedBox(*OutputLayer)) << alignment;
        EXPECT_TRUE(OutputLayer->Pixels == single) << alignment;
    }
}

TEST_F(SolidTest, SpacesOnlyDrawNothing) {
    exec.Param.Text = WString(u"   ");
    TextLayer->At(3, 3) = 0xFFFFFFFF;
    OutputLayer->At(3, 3) = 0xFFFFFFFF;
    Render();
    EXPECT_EQ(InkBox{}, InkedBox(*TextLayer));
    EXPECT_EQ(InkBox{}, InkedBox(*OutputLayer));
}

TEST_F(SolidTest, InterruptionAfterTheFirstCharacterLeavesTheOutputEmpty) {
    HostRender = 0;
    // An edit arrives while the messages are served once the first character is on the layer.
    MessagePumpHook = []() {
        if (PixelA(TextLayer->At(525, 560))) EditPending = 1;
    };
    TextSolid solid;
    solid.LoadParam(exec.Param);
    solid.Param.Text = WString(u"AB");
    solid.Render();
    EXPECT_EQ(1, EditPending);
    EXPECT_EQ(InkBox{}, InkedBox(*OutputLayer));
    InkBox t = InkedBox(*TextLayer);
    EXPECT_NEAR(t.right, 541, 2);  // only A
}

TEST_F(SolidTest, GradientRunsAcrossTheCharacters) {
    // A gradient sample from red (left) to blue (right): with the 3D boxes of the measuring pass
    // the first character takes the left colours and the second the right ones.
    Image32* grad = new Image32(200, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) grad->At(x, y) = PackBGRA(static_cast<uint8_t>(x * 255 / 199), 0,
                                                                static_cast<uint8_t>(255 - x * 255 / 199), 255);
    SetTexture(grad);
    exec.Param.FillKind = 2;
    exec.Param.Text = WString(u"AB");
    Render();
    Keep("solid_gradient.png");
    const uint32_t a = OutputLayer->At(520, 560), b = OutputLayer->At(580, 560);
    ASSERT_EQ(255, PixelA(a));
    ASSERT_EQ(255, PixelA(b));
    EXPECT_GT(PixelR(a), PixelB(a));
    EXPECT_GT(PixelB(b), PixelR(b));
    // Within one character the colour moves to the right as well.
    EXPECT_GT(PixelB(OutputLayer->At(538, 560)), PixelB(OutputLayer->At(513, 560)));
}

TEST_F(SolidTest, LargeSizeStaysInsideTheCanvasAndTheLayers) {
    // At size 700 the character runs off the renderer's 1000 canvas and the layers' bottom: the
    // copy is cut to the layers (run under the address sanitizer this catches any read or write
    // beyond the buffers).
    exec.Param.Size = 700;
    exec.Param.Extra[0] = 10;
    Render();
    InkBox b = InkedBox(*OutputLayer);
    ASSERT_GE(b.left, 0);
    EXPECT_LE(b.right, 999);
    EXPECT_LE(b.bottom, 999);
}

// A character whose solid reaches beyond the renderer's 1000 x 1000 canvas comes out whole: its
// ink box at size 1400 is the one at size 200 scaled by 7 about the canvas centre (500, 500),
// where the 1000 canvas would cut it at x and y 999.
TEST_F(SolidTest, LargeCharacterComesOutWholeAsTheSmallOneScaled) {
    MakeLayers(2400, 2400);
    Image32* grad = new Image32(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) grad->At(x, y) = PackBGRA(static_cast<uint8_t>(x * 4), 0, 0, 255);
    SetTexture(grad);
    struct Case {
        int view, depth, fill;  // fill 2: a gradient, laid out by the measuring pass's 3D boxes
    } cases[] = {{5, 0, 0}, {5, 9, 0}, {0, 5, 0}, {10, 5, 0}, {5, 9, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "view " << c.view << " depth " << c.depth << " fill " << c.fill);
        exec.Param.Extra[0] = c.view;
        exec.Param.Extra[1] = c.depth;
        exec.Param.FillKind = c.fill;
        exec.Param.Size = 200;
        Render();
        const InkBox small = InkedBox(*OutputLayer);
        exec.Param.Size = 1400;
        Render();
        const InkBox large = InkedBox(*OutputLayer);
        ASSERT_GE(large.right, 1000);
        EXPECT_NEAR(large.left - 500, 7 * (small.left - 500), 16);
        EXPECT_NEAR(large.right - 500, 7 * (small.right - 500), 16);
        EXPECT_NEAR(large.bottom - 500, 7 * (small.bottom - 500), 16);
        if (large.top > 0) {
            EXPECT_NEAR(large.top - 500, 7 * (small.top - 500), 16);
        }
    }
}

// A character whose solid needs more than the largest canvas the depth buffer allows is drawn as
// far as the layer reaches, with no memory message and nothing beyond the buffers (under the
// address sanitizer).
TEST_F(SolidTest, CharacterBeyondTheLargestCanvasFillsTheLayer) {
    MakeLayers(3000, 3000);
    static int alerts;
    alerts = 0;
    const Render3DAlertFn before = GetRender3DMemoryAlert();
    SetRender3DMemoryAlert([]() { return ++alerts, 0; });
    exec.Param.Size = 8000;
    exec.Param.Extra[1] = 9;
    Render();
    SetRender3DMemoryAlert(before);
    EXPECT_EQ(0, alerts);
    const InkBox b = InkedBox(*OutputLayer);
    // The face: x 800..3200 and y 800..7200 of the cell from 500, 500 on, its left wall a little
    // further left and its top wall above it; the layer cuts the rest.
    EXPECT_GE(b.left, 1250);
    EXPECT_LE(b.left, 1310);
    EXPECT_LT(b.top, 1300);
    EXPECT_EQ(2999, b.right);
    EXPECT_EQ(2999, b.bottom);
}

// The canvas of a character beyond the 1000 one: its solid's box with a margin, or where that is
// more than the depth buffer allows, the largest part of it that is, over the front face.
TEST(SolidCanvas, WholeCanvasForASolidsBox) {
    const int64_t most = kMaxDepthBufferBytes / 4;
    struct Case {
        float x0, y0, x1, y1, fx, fy;
        bool whole;
    } cases[] = {
        {-300.5f, 200, 1800, 2400.25f, 700, 1200, true},
        {0, -4000, 999, 999, 500, 500, true},
        {-20000, -100, 20000, 900, 15000, 400, false},  // wide: cut across, around the face
        {-1e12f, -1e12f, 1e12f, 1e12f, 0, 0, false},    // damaged sizes
        {0, 0, 9000, 9000, 8900, 100, false},           // the face in a corner of the box
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << ", " << c.y0 << ", " << c.x1 << ", " << c.y1);
        const TextSolid::WholeCanvas w = TextSolid::WholeCanvasFor(c.x0, c.y0, c.x1, c.y1, c.fx, c.fy);
        ASSERT_GT(w.Width, 0);
        ASSERT_GT(w.Height, 0);
        EXPECT_LE(int64_t(w.Width) * w.Height, most);
        EXPECT_TRUE(DepthBufferFits(w.Width, w.Height));
        if (c.whole) {
            // Every pixel a point of the box covers, and a margin of a pixel or two.
            EXPECT_EQ(int(std::floor(c.x0)) - 2, w.Left);
            EXPECT_EQ(int(std::floor(c.y0)) - 2, w.Top);
            EXPECT_EQ(int(std::floor(c.x1)) + 3, w.Left + w.Width);
            EXPECT_EQ(int(std::floor(c.y1)) + 3, w.Top + w.Height);
        } else {
            // Nearly the whole allowance, inside the box, holding the front face's middle.
            EXPECT_GT(int64_t(w.Width) * w.Height, most * 99 / 100);
            EXPECT_GE(double(w.Left), std::max(double(c.x0), -1e8) - 3);
            EXPECT_LE(double(w.Left + w.Width), std::min(double(c.x1), 1e8) + 4);
            EXPECT_GE(double(w.Top), std::max(double(c.y0), -1e8) - 3);
            EXPECT_LE(double(w.Top + w.Height), std::min(double(c.y1), 1e8) + 4);
            EXPECT_LE(w.Left, c.fx);
            EXPECT_GE(w.Left + w.Width, c.fx);
            EXPECT_LE(w.Top, c.fy);
            EXPECT_GE(w.Top + w.Height, c.fy);
        }
    }
}

// Centred lines share the middle of their ink, right-aligned lines its right end, also where the
// text reaches past the first 1000 pixels: at size 280 the G of a long first line straddles
// x 1000 of the text, and the fifth line lies wholly below y 1000.
TEST_F(SolidTest, AlignedLinesLineUpHoweverFarTheTextReaches) {
    MakeLayers(1800, 2000);
    exec.Param.Size = 280;
    exec.Param.Extra[1] = 0;  // shallow walls keep the lines apart
    struct Case {
        const char* png;
        const char16_t* text;
        size_t lines;
        int alignment;
    };
    const Case cases[] = {
        {"solid_centred_long_line.png", u"ABCDEFG\r\nI", 2, 1},
        {"solid_centred_wide_end.png", u"ABCDEFG\u5B57\r\nI", 2, 1},
        {"solid_centred_five_lines.png", u"AB\r\nA\r\nABC\r\nA\r\nABCD", 5, 1},
        {"solid_right_five_lines.png", u"AB\r\nA\r\nABC\r\nA\r\nABCD", 5, 2},
        {"solid_out_of_range_long_line.png", u"ABCDEFG\r\nI", 2, 7},  // centres
    };
    for (const Case& c : cases) {
        exec.Param.Alignment = c.alignment;
        exec.Param.Text = WString(c.text);
        Render();
        Keep(c.png);
        const std::vector<InkBox> bands = InkBands(*OutputLayer);
        ASSERT_EQ(c.lines, bands.size()) << c.png;
        auto where = [&c](const InkBox& b) { return c.alignment == 2 ? b.right : (b.left + b.right) / 2.0; };
        for (size_t l = 1; l < bands.size(); ++l)
            EXPECT_NEAR(where(bands[0]), where(bands[l]), 2.0) << c.png << " line " << l;
    }
}

TEST_F(SolidTest, ARenderLeavesNothingForTheNext) {
    // The character canvas and its depth buffer are kept from one render to the next: whatever
    // was drawn before, a render gives the pixels it gives after itself.
    exec.Param.Text = WString(u"AB");
    auto render = [&]() {
        Render();
        return OutputLayer->Pixels;
    };
    render();
    const std::vector<uint32_t> want = render();
    ASSERT_NE(InkBox{}, InkedBox(*OutputLayer));
    struct Before {
        const char* name;
        const char16* text;
        int size, tilt, depth, light, fill;
    };
    const Before cases[] = {
        {"larger and deeper", u"WM", 300, 10, 10, 3, 0},
        {"off the canvas", u"A", 700, 10, 5, 0, 0},
        {"other light", u"BA", 100, 0, 1, 5, 0},
        {"gradient", u"AB", 100, 5, 5, 0, 2},
        {"nothing inked", u"  ", 100, 5, 5, 0, 0},
    };
    Image32* grad = new Image32(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) grad->At(x, y) = PackBGRA(static_cast<uint8_t>(x * 4), 90, static_cast<uint8_t>(y * 4), 255);
    SetTexture(grad);
    const EffectParam keep = exec.Param;
    for (const Before& b : cases) {
        exec.Param.Text = WString(b.text);
        exec.Param.Size = b.size;
        exec.Param.Extra[0] = b.tilt;
        exec.Param.Extra[1] = b.depth;
        exec.Param.Extra[2] = b.light;
        exec.Param.FillKind = b.fill;
        Render();
        exec.Param = keep;
        EXPECT_TRUE(render() == want) << "after " << b.name;
    }
}

TEST(SolidDriver, RenderCharThroughTheEffectBase) {
    BoxGlyphSource glyphs;
    ScopedGlyphSource scoped(&glyphs);
    EffectParam p;
    p.Text = WString(u"AB");
    p.Size = 100;
    p.FontName = WString(u"IPAGothic");
    p.Bold = 1;
    execEffect3DString r;
    r.Setup(p, 1000, 1000);
    ASSERT_EQ(1u, r.Cubic.Lines.size());
    ASSERT_EQ(2u, r.Cubic.Chars.size());
    EXPECT_EQ(50.0f, r.Cubic.Chars[1].X);
    ASSERT_EQ(2u, r.Cubic.CharRects.size());
    EXPECT_EQ(110, r.Cubic.CharRects[0].left);  // 2D ink box with the margin of 100

    EffectParam one = p;
    one.Text = WString(u"B");
    one.Size = 50;
    std::vector<uint8_t> buf(static_cast<size_t>(ColorBufferBytes(1000, 1000)), 0);
    r.RenderChar(&one, buf.data(), 1000, 1000);
    // The character's font comes from the record passed in, styled.
    EXPECT_EQ(50, glyphs.LastOutlineFont.Size);
    EXPECT_EQ(1, glyphs.LastOutlineFont.Bold);
    EXPECT_EQ(WString(u"IPAGothic"), glyphs.LastOutlineFont.Face);
    EXPECT_FALSE(LastCharBox.IsEmpty());
    EXPECT_NEAR(LastCharBox.Left, 505, 2);
    // Without a buffer it renders into a block of its own.
    LastCharBox = CharBox();
    r.RenderChar(&one, nullptr, 1000, 1000);
    EXPECT_NEAR(LastCharBox.Left, 505, 2);
}
