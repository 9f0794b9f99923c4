// The cut-out kind rendered end to end with box glyphs, and its plate step on hand-made masks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "effects/effect_kinds.h"
#include "effects/text_cut_out.h"
#include "host/exec_effect.h"
#include "tests/effects/effects_fixture.h"
#include "framework/png_write.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
const uint32_t kBlackPixel = PackBGRA(0, 0, 0, 255);
const uint32_t kWhitePixel = PackBGRA(255, 255, 255, 255);

class CutOutTest : public EffectsTest {
protected:
    ExecEffect2 exec;
    void SetUp() override {
        EffectsTest::SetUp();
        exec.Param.Text = WString(u"AB");
        exec.Param.Size = 100;
        exec.Param.TextColor = kWhite;
        exec.Param.PlateColor = 0x000000;
        exec.Param.ShadowType = 0;
        // Stored records may carry the keep-outside flag; the outside is cleared regardless.
        exec.Param.Extra[0] = 1;
        exec.RenderEnabled = 1;
    }
    std::vector<uint32_t> Render(int kind = KindCutOut) {
        exec.Param.Kind = kind;
        exec.RunEffect();
        return OutputLayer->Pixels;
    }
    static void Keep(const char* name) {
        if (const char* dir = std::getenv("VELMORA_PNG_DIR")) WritePng(std::string(dir) + "/" + name, *OutputLayer);
    }
    // "AB" at size S: the letters are x 0.1S..0.4S of their S/2 cells, y 0.1S..0.9S, drawn 100
    // pixels in; the plate reaches d beyond their ink on every side.
    static InkBox PlateOfAB(int size) {
        const int d = TextCutout::PlateMargin(size);
        const int first = 100 + size / 10, last = 100 + size * 9 / 10 - 1;
        return {first - d, first - d, last + d, last + d};
    }
    // The box of the pixels inside box that are not the plate's.
    static InkBox HolesIn(const Image32& img, const InkBox& box, uint32_t plate) {
        return BoxWhere(img, box, [plate](uint32_t p) { return p != plate; });
    }
    static bool InLetterOfAB(int x, int y, int size) {
        const int s = size;
        if (y < 100 + s / 10 || y >= 100 + s * 9 / 10) return false;
        return (x >= 100 + s / 10 && x < 100 + s * 4 / 10) ||
               (x >= 100 + s / 2 + s / 10 && x < 100 + s / 2 + s * 4 / 10);
    }
};

TEST_F(CutOutTest, PlateMarginIsASixteenthOfTheSizeAndAtLeastTwo) {
    const int cases[][2] = {{200, 12}, {100, 6}, {20, 2}, {31, 2}, {48, 3}, {0, 2}, {-50, 2}};
    for (const auto& c : cases) EXPECT_EQ(c[1], TextCutout::PlateMargin(c[0])) << c[0];
}

// The inked box is the plate rectangle, whatever shadow is thrown and wherever it points: the
// clearing covers every column a shadow can reach, so no detached strip of it remains. The plate
// is as thick below the letters as on the other three sides.
TEST_F(CutOutTest, InkedBoxIsExactlyThePlateRectangle) {
    struct Case {
        int size, shadowType;
        float angle;
        int distance;
        bool moved;  // the shadow needs more room left or above than the text's margin leaves
    };
    const Case cases[] = {
        {100, 0, 135.0f, 50, false}, {20, 0, 135.0f, 50, false}, {160, 1, 135.0f, 50, false},
        {200, 1, 135.0f, 50, false},  // offset 70.7: beyond a 40-column strip right of the plate
        {200, 2, 135.0f, 50, false}, {100, 2, 90.0f, 90, false}, {100, 1, 270.0f, 60, true},
        {100, 2, 0.0f, 60, true},    {100, 2, 315.0f, 40, false},
    };
    exec.Param.ShadowColor = 0x0000FF;  // never the plate's black, also inside the holes
    for (const Case& c : cases) {
        exec.Param.Size = c.size;
        exec.Param.ShadowType = c.shadowType;
        exec.Param.ShadowAngle = c.angle;
        exec.Param.ShadowDistance = c.distance;
        Render();
        const std::string what = "size " + std::to_string(c.size) + " shadow " + std::to_string(c.shadowType) +
                                 " angle " + std::to_string(c.angle);
        const InkBox plate = PlateOfAB(c.size);
        const InkBox box = InkedBox(*OutputLayer);
        if (!c.moved) EXPECT_EQ(plate, box) << what;
        EXPECT_EQ(plate.right - plate.left, box.right - box.left) << what;
        EXPECT_EQ(plate.bottom - plate.top, box.bottom - box.top) << what;
        int notOpaque = 0;
        for (int y = box.top; y <= box.bottom; ++y)
            for (int x = box.left; x <= box.right; ++x) notOpaque += PixelA(OutputLayer->At(x, y)) != 255;
        EXPECT_EQ(0, notOpaque) << what;
        // The letters' holes lie d inside the plate on all four sides.
        const int d = TextCutout::PlateMargin(c.size);
        EXPECT_EQ((InkBox{box.left + d, box.top + d, box.right - d, box.bottom - d}),
                  HolesIn(*OutputLayer, box, kBlackPixel))
            << what;
        if (c.size == 200 && c.shadowType == 2) Keep("cut_out_blurred_shadow.png");
    }
    exec.CropToInk();
    ASSERT_NE(nullptr, ResultImage);
    const InkBox last = PlateOfAB(100);
    EXPECT_EQ(last.right - last.left + 1, ResultImage->Width);
    EXPECT_EQ(last.bottom - last.top + 1, ResultImage->Height);
}

// The plate covers the lines where they are drawn, with the same margin below the last line as
// on the other sides, whatever the line spacing.
TEST_F(CutOutTest, PlateOfTwoLinesEndsAMarginBelowTheLastLine) {
    exec.Param.Text = WString(u"A\r\nA");
    for (int spacing : {50, -50}) {
        exec.Param.LineSpacing = spacing;
        Render();
        Keep("cut_out_two_lines.png");
        const int d = TextCutout::PlateMargin(100);
        // The second line lies a size plus the gap below the first: its A ends at row 189 + that.
        const int lastRow = 189 + 100 + spacing;
        const InkBox box = InkedBox(*OutputLayer);
        EXPECT_EQ((InkBox{110 - d, 110 - d, 139 + d, lastRow + d}), box) << spacing;
        EXPECT_EQ((InkBox{110, 110, 139, lastRow}), HolesIn(*OutputLayer, box, kBlackPixel)) << spacing;
    }
}

TEST_F(CutOutTest, BlackPlateWithWhiteLettersHasOnlyThoseTwoColours) {
    for (int size : {100, 60}) {
        exec.Param.Size = size;
        Render();
        Keep("cut_out_black_plate.png");
        const InkBox box = PlateOfAB(size);
        int wrong = 0;
        for (int y = box.top; y <= box.bottom; ++y)
            for (int x = box.left; x <= box.right; ++x)
                wrong += OutputLayer->At(x, y) != (InLetterOfAB(x, y, size) ? kWhitePixel : kBlackPixel);
        EXPECT_EQ(0, wrong) << size;
    }
}

TEST_F(CutOutTest, HolesAreCutFullyAndShowTheFillAtTheTextAlpha) {
    exec.Param.TextAlpha = 128;
    exec.Param.TextColor = 0x0000FF;
    exec.Param.PlateColor = 0x00FF00;
    Render();
    EXPECT_EQ(PackBGRA(0, 0, 255, 128), OutputLayer->At(120, 150));
    EXPECT_EQ(PackBGRA(0, 0, 255, 128), OutputLayer->At(189, 189));
    EXPECT_EQ(PackBGRA(0, 255, 0, 255), OutputLayer->At(150, 150));
    EXPECT_EQ(PackBGRA(0, 255, 0, 255), OutputLayer->At(104, 104));
}

// A texture or gradient shows only in the holes, with the simple kind's pixels there; the plate
// keeps its plain colour.
TEST_F(CutOutTest, TextureAndGradientFillShowOnlyInTheHoles) {
    for (int fillKind : {1, 2}) {
        auto* t = new Image32(64, 32);
        for (int y = 0; y < t->Height; ++y)
            for (int x = 0; x < t->Width; ++x) t->At(x, y) = PackBGRA(uint8_t(x * 4), uint8_t(y * 8), 7, 255);
        SetTexture(t);
        exec.Param.FillKind = fillKind;
        exec.Param.TextureScale = 200;
        exec.Param.PlateColor = 0x102030;
        const std::vector<uint32_t> simple = Render(KindSimple);
        Render(KindCutOut);
        Keep("cut_out_texture.png");
        const InkBox box = PlateOfAB(100);
        std::set<uint32_t> holeColours;
        int wrong = 0;
        for (int y = box.top; y <= box.bottom; ++y)
            for (int x = box.left; x <= box.right; ++x) {
                const uint32_t p = OutputLayer->At(x, y);
                const uint32_t s = simple[size_t(y) * OutputLayer->Width + x];
                if (InLetterOfAB(x, y, 100)) {
                    wrong += p != s;
                    holeColours.insert(p);
                } else {
                    wrong += p != PackBGRA(0x10, 0x20, 0x30, 255);
                }
            }
        EXPECT_EQ(0, wrong) << "fill kind " << fillKind;
        EXPECT_GT(holeColours.size(), 20u) << "fill kind " << fillKind;
    }
}

// The shadow plate carries ShadowAlpha once, for the clear and for the blurred shadow alike:
// deep inside the shadow the blurred alpha equals the clear one.
TEST_F(CutOutTest, ShadowAlphaIsAppliedOnce) {
    exec.Param.ShadowColor = 0x000080;
    exec.Param.TextColor = 0xFFFFFF;
    exec.Param.ShadowAngle = 90.0f;  // 20 pixels to the right
    exec.Param.ShadowDistance = 20;
    for (int alpha : {128, 200, 255}) {
        exec.Param.ShadowAlpha = alpha;
        uint32_t outputs[2] = {0, 0};
        for (int type : {1, 2}) {
            exec.Param.ShadowType = type;
            Render();
            // The gap between the letters (x 140..159) thrown 20 pixels right lands in B's hole
            // (x 160..189) at x 160..179; (170, 150) is 10 pixels from every edge of it.
            EXPECT_EQ(PackBGRA(0, 0, 0x80, uint8_t(alpha)), ShadowLayer->At(170, 150))
                << "alpha " << alpha << " type " << type;
            outputs[type - 1] = OutputLayer->At(170, 150);
            // B's own hole thrown right leaves the rest of B's hole unshadowed.
            EXPECT_EQ(kWhitePixel, OutputLayer->At(186, 150)) << "alpha " << alpha << " type " << type;
            // The plate covers the shadow everywhere else.
            EXPECT_EQ(kBlackPixel, OutputLayer->At(150, 150));
            EXPECT_EQ(kBlackPixel, OutputLayer->At(194, 150));
        }
        EXPECT_EQ(outputs[0], outputs[1]) << alpha;
        // The shadow darkens the white fill by its alpha.
        EXPECT_NEAR(255 - alpha, PixelG(outputs[0]), 1) << alpha;
        EXPECT_EQ(255, PixelA(outputs[0]));
    }
    exec.Param.ShadowType = 0;
    Render();
    EXPECT_EQ(kWhitePixel, OutputLayer->At(170, 150));
}

TEST_F(CutOutTest, MakePlateInvertsTheMaskInsideTheGrownBox) {
    struct Case {
        int maskMode, shadowAlpha;
        uint8_t fromFull, fromEmpty, fromPartial;  // alpha 255, 0 and 100 before
    };
    const Case cases[] = {{0, 128, 0, 255, 155}, {1, 128, 0, 128, 77}, {1, 255, 0, 255, 155}, {1, 0, 0, 0, 0}};
    // Ink in columns 10..11 of rows 10..11. The mask's box ends at the runs' exclusive end (12)
    // or, when its right edge was a lone pixel, at that pixel's column (11); either way the
    // plate reaches the margin beyond the last inked column and row.
    const IntRect boxes[] = {IntRect(10, 10, 12, 11), IntRect(10, 10, 11, 11)};
    for (const Case& c : cases)
        for (const IntRect& maskBox : boxes) {
            Image32 img(40, 30);
            for (int y : {10, 11}) {
                img.At(10, y) = PackBGRA(1, 2, 3, 255);
                img.At(11, y) = PackBGRA(1, 2, 3, 100);
            }
            TextCutout e;
            e.Param.Size = 48;  // margin 3
            e.Param.ShadowAlpha = c.shadowAlpha;
            e.MaskMode = c.maskMode;
            e.TextBounds = maskBox;
            e.MakePlate(&img, 0x332211);
            EXPECT_EQ(PackBGRA(0x33, 0x22, 0x11, c.fromFull), img.At(10, 10));
            EXPECT_EQ(PackBGRA(0x33, 0x22, 0x11, c.fromPartial), img.At(11, 11));
            // Both ends of the grown box (7..14, 7..14) are included.
            for (const auto& xy : {std::pair<int, int>{7, 7}, {14, 14}, {14, 7}, {7, 14}})
                EXPECT_EQ(PackBGRA(0x33, 0x22, 0x11, c.fromEmpty), img.At(xy.first, xy.second));
            for (const auto& xy : {std::pair<int, int>{6, 7}, {15, 14}, {14, 6}, {7, 15}})
                EXPECT_EQ(0u, img.At(xy.first, xy.second));
            // The plate with exclusive right and bottom ends.
            EXPECT_EQ(IntRect(7, 7, 15, 15), e.TextBounds);
        }
}

TEST_F(CutOutTest, PlateStepsStayInsideTheLayer) {
    // A box that reaches past every side: the plate covers the image, the box is clipped with
    // the image's width and height as exclusive ends.
    Image32 img(20, 10);
    TextCutout e;
    e.Param.Size = 100;
    e.TextBounds = IntRect(1, 1, 20, 9);
    e.MakePlate(&img, 0x0000FF);
    for (uint32_t p : img.Pixels) EXPECT_EQ(PackBGRA(0, 0, 255, 255), p);
    EXPECT_EQ(IntRect(0, 0, 20, 10), e.TextBounds);
    e.FillPlate(&img);
    for (uint32_t p : img.Pixels) EXPECT_EQ(PackBGRA(255, 255, 255, 255), p);
    // A mask without ink makes no plate.
    Image32 blank(20, 10);
    e.ResetTextBounds();
    e.MakePlate(&blank, 0x0000FF);
    for (uint32_t p : blank.Pixels) EXPECT_EQ(0u, p);
}

// Text running off the layer's right and bottom edges: the plate reaches the last column and
// row and nothing is read or written outside the layer.
TEST_F(CutOutTest, TextAtTheLayerEdge) {
    MakeLayers(220, 150);  // C (x 210..239) runs off the right edge
    exec.Param.Text = WString(u"ABC");
    for (int shadowType : {0, 1, 2}) {
        exec.Param.ShadowType = shadowType;
        Render();
        EXPECT_EQ((InkBox{104, 104, 219, 149}), InkedBox(*OutputLayer)) << shadowType;
        // C's hole is cut up to the last column and row; the plate reaches them above and left of it.
        EXPECT_EQ(kWhitePixel, OutputLayer->At(219, 149));
        EXPECT_EQ(kBlackPixel, OutputLayer->At(219, 104));
        EXPECT_EQ(kBlackPixel, OutputLayer->At(205, 149));
    }
    Keep("cut_out_edge.png");
}

TEST_F(CutOutTest, TextWithoutInkLeavesNothing) {
    for (const char16_t* text : {u"", u"  ", u"\r\n"}) {
        OutputLayer->Clear(0x40102030);
        TextCutout e;
        EffectParam p;
        p.Assign(exec.Param);
        p.Text = WString(text);
        p.ShadowType = 2;
        e.LoadParam(p);
        e.Render();
        EXPECT_EQ(InkBox(), InkedBox(*OutputLayer));
    }
    // Through the dispatcher an empty text clears the output and the crop finds nothing.
    OutputLayer->Clear(0x40102030);
    exec.Param.Text = WString(u"");
    Render();
    EXPECT_EQ(InkBox(), InkedBox(*OutputLayer));
    exec.CropToInk();
    EXPECT_EQ(nullptr, ResultImage);
}

int pumpCalls = 0;
int interruptAt = 0;
void CountingPump() {
    if (++pumpCalls == interruptAt) EditPending = 1;
}

// An edit arriving in either mask pass, or at the pump after the plate, stops the render
// before the output is touched.
TEST_F(CutOutTest, InterruptedRenderLeavesTheOutputAsItWas) {
    HostRender = 0;
    MessagePumpHook = CountingPump;
    exec.Param.ShadowType = 1;
    pumpCalls = 0;
    interruptAt = 0;
    Render();
    const int total = pumpCalls;
    ASSERT_GT(total, 8);
    for (int at : {1, total / 4, total / 2 + 1, total - 1, total}) {
        OutputLayer->Clear(0x40102030);
        EditPending = 0;
        pumpCalls = 0;
        interruptAt = at;
        TextCutout e;
        e.LoadParam(exec.Param);
        e.Render();
        for (uint32_t p : OutputLayer->Pixels) ASSERT_EQ(0x40102030u, p) << "interrupted at " << at;
    }
}

}  // namespace
