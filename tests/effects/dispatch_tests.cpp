// The effect dispatcher and the crop of the output layer to its ink.
#include <gtest/gtest.h>

#include <stdexcept>

#include "effects/effect_kinds.h"
#include "host/exec_effect.h"
#include "tests/effects/effects_fixture.h"

namespace {

// Drives ExecEffect2 from the kind number through to the cropped result. RunEffect picks a runner
// by Param.Kind and draws into the shared OutputLayer; CropToInk then cuts that layer's inked box
// into ResultImage and reports in ClipFlag whether the maximum size shortened it. The layers,
// ResultImage, EditPending, RenderBusy and the pump hook are globals, so the tests set them up
// before a call and read them back after it. The crop tests skip rendering and paint the layer by
// hand.
class DispatchTest : public EffectsTest {
protected:
    ExecEffect2 exec;
    void SetUp() override {
        EffectsTest::SetUp();
        exec.Param.Text = WString(u"ABC");
        exec.Param.Size = 100;
        exec.RenderEnabled = 1;
    }
};

TEST_F(DispatchTest, RegisteredKindsDrawIntoTheOutputLayer) {
    // Box ends are inclusive: the copy 6 pixels away moves the right edge from 239 to 245 and the
    // bottom from 189 to 195.
    struct Case {
        int kind;
        InkBox box;
    };
    // Many steps adds its default copies 2, 4 and 6 pixels down and right.
    const Case cases[] = {{KindSimple, {110, 110, 239, 189}},
                          {KindNeon, {110, 110, 239, 189}},
                          {KindManySteps, {110, 110, 245, 195}}};
    for (const Case& c : cases) {
        OutputLayer->Clear(0);
        exec.Param.Kind = c.kind;
        exec.RunEffect();
        EXPECT_EQ(c.box, InkedBox(*OutputLayer)) << "kind " << c.kind;
        EXPECT_EQ(0, RenderBusy);
    }
}

// However often a kind measures, draws, strokes or extrudes its text, each character's outline
// is read from the font once per image; a character that comes again is not read again, and a
// font that changes is read anew.
TEST_F(DispatchTest, EveryKindReadsEachOutlineOncePerImage) {
    exec.Param.Text = WString(u"ABA\r\nBC");
    exec.Param.ShadowType = 2;
    MakeLayers(1300, 900);
    for (int kind : {KindSimple, KindNeon, KindManySteps, KindRelief, KindEmboss, KindRock, KindMetal, KindCutOut,
                     KindStainedGlass, KindSolid, KindDoubleEdge})
        for (int fill : {0, 2}) {
            SetTexture(new Image32(16, 16));
            exec.Param.Kind = kind;
            exec.Param.FillKind = fill;
            // The solid kind's view a little from the side (edge-on it draws nothing).
            exec.Param.Extra[0] = exec.Param.Extra[1] = kind == KindSolid ? 5 : 0;
            glyphs.OutlineCalls = 0;
            exec.RunEffect();
            EXPECT_EQ(3, glyphs.OutlineCalls) << "kind " << kind << " fill " << fill;
            EXPECT_TRUE(InkedBox(*OutputLayer).right > 0) << "kind " << kind << " fill " << fill;
        }
}

TEST_F(DispatchTest, KindsOutsideTheTableLeaveTheOutputLayerAsItWas) {
    exec.RunEffect();
    // This snapshot holds a finished picture, so a runner that cleared the layer for an unknown
    // kind would fail just as one that drew would.
    const std::vector<uint32_t> before = OutputLayer->Pixels;
    for (int kind : {6, 7, 11, 12, 14, 15, 16, 18, 19, 20, 22, 50, 99, -1, -1000, 100, 150, 100000}) {
        EXPECT_EQ(nullptr, FindEffectRunner(kind)) << kind;
        exec.Param.Kind = kind;
        exec.RunEffect();
        EXPECT_TRUE(before == OutputLayer->Pixels) << "kind " << kind;
    }
    exec.CropToInk();
    ASSERT_NE(nullptr, ResultImage);
    // The first render's ink still spans columns 110 to 239, which is 130 pixels.
    EXPECT_EQ(130, ResultImage->Width);
}

TEST_F(DispatchTest, NoRenderClearsTheOutputLayer) {
    struct Case {
        const char* name;
        void (*arrange)(ExecEffect2&);
    };
    const Case cases[] = {
        {"empty text", [](ExecEffect2& x) { x.Param.Text = WString(); }},
        {"rendering not enabled", [](ExecEffect2& x) { x.RenderEnabled = 0; }},
        {"edit pending", [](ExecEffect2&) { EditPending = 1; }},
    };
    for (const Case& c : cases) {
        // Opaque green everywhere, so an early return that skipped the clear would show up as ink.
        OutputLayer->Clear(0xFF00FF00);
        // Each case spoils one condition, so all three are restored before arrange runs.
        exec.Param.Text = WString(u"ABC");
        exec.RenderEnabled = 1;
        EditPending = 0;
        c.arrange(exec);
        exec.RunEffect();
        EXPECT_EQ(InkBox(), InkedBox(*OutputLayer)) << c.name;
        EXPECT_EQ(InkBox(), InkedBox(*TextLayer)) << c.name;
        exec.CropToInk();
        EXPECT_EQ(nullptr, ResultImage) << c.name;
    }
}

TEST_F(DispatchTest, RenderBusyIsSetExactlyWhileARenderRuns) {
    HostRender = 0;  // let the pump run inside the render
    // Static, so the lambda can write it without a capture. The -1 start makes the test fail if
    // the pump is never reached.
    static int busySeen;
    busySeen = -1;
    MessagePumpHook = [] { busySeen = RenderBusy; };
    exec.RunEffect();
    EXPECT_EQ(1, busySeen);
    EXPECT_EQ(0, RenderBusy);

    // Also when an exception leaves the render.
    MessagePumpHook = [] { throw std::runtime_error("window procedure failed"); };
    // The throw comes from inside the render, so the flag has to be reset during unwinding, not
    // only on the normal way out.
    EXPECT_THROW(exec.RunEffect(), std::runtime_error);
    EXPECT_EQ(0, RenderBusy);
}

TEST_F(DispatchTest, MissingLayersDrawNothing) {
    delete TextLayer;
    TextLayer = nullptr;
    OutputLayer->Clear(0);
    exec.RunEffect();
    EXPECT_EQ(InkBox(), InkedBox(*OutputLayer));
    FreeLayers();
    exec.RunEffect();
    // The 7 and the 3x3 image are markers: a blank output layer would reset both, a missing one
    // must leave them alone.
    exec.ClipFlag = 7;
    ResultImage = new Image32(3, 3);
    exec.CropToInk();  // without an output layer nothing changes
    EXPECT_EQ(7, exec.ClipFlag);
    ASSERT_NE(nullptr, ResultImage);
    EXPECT_EQ(3, ResultImage->Width);
}

class CropTest : public EffectsTest {
protected:
    ExecEffect2 exec;
    void SetUp() override {
        EffectsTest::SetUp();
        FreeLayers();
        OutputLayer = new Image32(2000, 2000);
        maxWidth = maxHeight = 1500;
    }
    // Colours follow the position modulo 256, so a crop shifted by a pixel gives different corner
    // values.
    void Ink(int left, int top, int w, int h) {
        for (int y = top; y < top + h; ++y)
            for (int x = left; x < left + w; ++x) OutputLayer->At(x, y) = PackBGRA(uint8_t(x), uint8_t(y), 9, 200);
    }
};

TEST_F(CropTest, CutsTheInkedBoxToTheMaximumLogoSize) {
    struct Case {
        int w, h;
        int resultW, resultH, clip;
    };
    // Clip is 1 when the width was cut, 2 when only the height was; 1600x1600 loses both and still
    // reports 1.
    const Case cases[] = {
        {1600, 300, 1500, 300, 1}, {300, 1600, 300, 1500, 2}, {1600, 1600, 1500, 1500, 1},
        {1500, 1500, 1500, 1500, 0}, {1, 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        OutputLayer->Clear(0);
        // A value no case expects, so a flag left unwritten is noticed.
        exec.ClipFlag = 9;
        Ink(150, 170, c.w, c.h);
        exec.CropToInk();
        ASSERT_NE(nullptr, ResultImage) << c.w << "x" << c.h;
        EXPECT_EQ(c.resultW, ResultImage->Width);
        EXPECT_EQ(c.resultH, ResultImage->Height);
        EXPECT_EQ(c.clip, exec.ClipFlag);
        // The cut keeps the top-left corner.
        EXPECT_EQ(OutputLayer->At(150, 170), ResultImage->At(0, 0));
        EXPECT_EQ(OutputLayer->At(150 + c.resultW - 1, 170 + c.resultH - 1),
                  ResultImage->At(c.resultW - 1, c.resultH - 1));
    }
}

TEST_F(CropTest, AnyAlphaCountsAsInkAndNothingInkedLeavesNoResult) {
    OutputLayer->At(1999, 1999) = PackBGRA(0, 0, 0, 1);
    OutputLayer->At(7, 1998) = PackBGRA(255, 255, 255, 1);
    // If this counted, the box would start at row 3 and the height would be cut to 1500 instead of
    // being 2.
    OutputLayer->At(40, 3) = 0x00FFFFFF;  // colour without alpha is not ink
    exec.CropToInk();
    ASSERT_NE(nullptr, ResultImage);
    EXPECT_EQ(1500, ResultImage->Width);  // 1993 wide, cut
    EXPECT_EQ(2, ResultImage->Height);
    EXPECT_EQ(1, exec.ClipFlag);
    EXPECT_EQ(PackBGRA(255, 255, 255, 1), ResultImage->At(0, 0));

    OutputLayer->Clear(0);
    exec.CropToInk();
    EXPECT_EQ(nullptr, ResultImage);  // the previous result is gone
    EXPECT_EQ(0, exec.ClipFlag);

    // An unsettled maximum size gives no result.
    maxWidth = maxHeight = 0;
    Ink(5, 5, 2, 2);
    exec.CropToInk();
    EXPECT_EQ(nullptr, ResultImage);
}

}  // namespace
