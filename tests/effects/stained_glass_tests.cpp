// The stained-glass kind: the simple kind's picture, and the cell grid laid out beside it.
#include <gtest/gtest.h>

#include "effects/effect_kinds.h"
#include "effects/text_stained_glass.h"
#include "host/exec_effect.h"
#include "tests/effects/effects_fixture.h"

namespace {

// Sets up two lines of text with rendering enabled; each test varies the parameters that matter to
// it.
class StainedGlassTest : public EffectsTest {
protected:
    ExecEffect2 exec;
    void SetUp() override {
        EffectsTest::SetUp();
        exec.Param.Text = WString(u"AB\r\nC");
        exec.Param.Size = 80;
        exec.Param.TextColor = 0x3060C0;
        exec.RenderEnabled = 1;
    }
    // Returns a copy of the pixels, because the next run draws into the same shared OutputLayer.
    std::vector<uint32_t> Render(int kind) {
        exec.Param.Kind = kind;
        exec.RunEffect();
        return OutputLayer->Pixels;
    }
};

TEST_F(StainedGlassTest, PictureEqualsTheSimpleKind) {
    auto* gradient = new Image32(200, 200);
    // Blue follows x and green follows y, so a texture shifted by even one pixel between the two
    // kinds would change the picture.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) gradient->At(x, y) = PackBGRA(uint8_t(x), uint8_t(y), 90, 255);
    SetTexture(gradient);
    struct Case {
        int shadowType, fillKind, glassSize, textAlpha;
    };
    const Case cases[] = {{0, 0, 5, 255}, {1, 0, 2, 128}, {2, 0, 500, 255}, {2, 2, 20, 200}, {1, 1, 5, 255}};
    for (const Case& c : cases) {
        exec.Param.ShadowType = c.shadowType;
        exec.Param.FillKind = c.fillKind;
        exec.Param.GlassParams[0] = c.glassSize;
        exec.Param.TextAlpha = c.textAlpha;
        const std::vector<uint32_t> simple = Render(KindSimple);
        EXPECT_NE(InkBox(), InkedBox(*OutputLayer));
        const std::vector<uint32_t> glass = Render(KindStainedGlass);
        // Comparing inside EXPECT_TRUE keeps a failure from printing both pixel arrays.
        EXPECT_TRUE(simple == glass) << "shadow " << c.shadowType << " fill " << c.fillKind;
    }
}

TEST_F(StainedGlassTest, CellGridCoversTheTextBox) {
    struct Case {
        int width, height, glassSize;
        int cell, columns, rows;
    };
    // Each count is the box side divided by the cell size, raised to at least 3, plus one: 100 / 4
    // + 1 = 26 columns and 40 / 4 + 1 = 11 rows. With cells of 300 the quotient is 0, giving 3 + 1
    // = 4.
    const Case cases[] = {
        {100, 40, 20, 20, 6, 4},    // 5 + 1 columns, 2 is below 4 so 3 + 1 rows
        {100, 40, 2, 4, 26, 11},    // sizes below 5 are 4
        {100, 40, 500, 300, 4, 4},  // and at most 300
        {100, 40, 5, 5, 21, 9},
        {0, 0, 5, 5, 4, 4},         // a box without size still has 4 x 4 cells
    };
    for (const Case& c : cases) {
        TextStainedGlass e;
        EffectParam p;
        p.GlassParams[0] = c.glassSize;
        // Above the limit on purpose: the randomness is expected to come out as 100.
        p.GlassParams[1] = 150;
        e.LoadParam(p);
        // The box starts at (30, 20), yet the seeds below are checked from 0, so they are relative
        // to the box's corner.
        e.TextBounds = IntRect(30, 20, 30 + c.width, 20 + c.height);
        Image32 shadow(8, 8, 0x11223344);
        e.BuildCells(&shadow);
        EXPECT_EQ(c.cell, e.CellSize) << c.glassSize;
        EXPECT_EQ(100, e.Randomness);
        EXPECT_EQ(c.width, e.BoxWidth);
        EXPECT_EQ(c.height, e.BoxHeight);
        EXPECT_EQ(c.columns, e.CellColumns) << c.glassSize;
        EXPECT_EQ(c.rows, e.CellRows) << c.glassSize;
        ASSERT_EQ(size_t(c.columns * c.rows), e.CellSeeds.size());
        // Row by row, left to right, each seed inside its own cell.
        for (int i = 0; i < c.rows; ++i)
            for (int j = 0; j < c.columns; ++j) {
                const CellPoint pt = e.CellSeeds[size_t(i * c.columns + j)];
                EXPECT_GE(pt.x, c.cell * j);
                // A seed stays at least two short of the next cell: for cell size 20 the offset
                // runs from 0 to 18.
                EXPECT_LE(pt.x, c.cell * j + c.cell - 2);
                EXPECT_GE(pt.y, c.cell * i);
                EXPECT_LE(pt.y, c.cell * i + c.cell - 2);
            }
        // BuildCells receives the shadow layer but must leave its pixels alone.
        for (uint32_t px : shadow.Pixels) EXPECT_EQ(0x11223344u, px);
    }
}

TEST_F(StainedGlassTest, SameSeedGivesTheSameCells) {
    // Each call uses a new effect, so nothing carries over inside the object. The steps before
    // BuildCells supply the text box that the previous test sets by hand, so they must come first.
    auto cells = [](int seed) {
        TextStainedGlass e;
        EffectParam p;
        p.Text = WString(u"AB");
        p.Size = 100;
        p.GlassParams[0] = 10;
        p.GlassParams[3] = seed;
        e.LoadParam(p);
        e.SplitLines();
        e.RenderTextMask(TextLayer, 0, 1);
        e.BuildCells(ShadowLayer);
        return e.CellSeeds;
    };
    const std::vector<CellPoint> first = cells(100);
    // With cell size 10, 80 / 10 + 1 = 9 columns and 79 / 10 + 1 = 8 rows, 72 seeds in all.
    EXPECT_EQ(size_t(9 * 8), first.size());  // box 80 x 79: 8 + 1 columns, 7 + 1 rows
    EXPECT_TRUE(first == cells(100));
    EXPECT_FALSE(first == cells(101));
    // Repeating seed 100 after 101 shows that the earlier call leaves no random state behind.
    EXPECT_TRUE(first == cells(100));
}

}  // namespace
