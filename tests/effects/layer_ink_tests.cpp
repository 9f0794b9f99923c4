// The ink extents of the driver's layers: renders on layers that keep them must give exactly the
// pixels of renders on plain layers, whatever ran before, and anything not known to keep an
// extent must be treated as inked everywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "effects/effect_kinds.h"
#include "effects/text_edge.h"
#include "effects/layer_ink.h"
#include "effects/render_driver.h"
#include "effects/shadow.h"
#include "effects/text_rock.h"
#include "host/exec_effect.h"
#include "host/image_helpers.h"
#include "tests/effects/effects_fixture.h"

namespace {

// A kind that writes pixels straight into the layers, far from any text, as kinds that draw by
// their own means (GDI+ paths, the 3D renderer) do.
constexpr int kRawKind = 77;
void RunRawWriter(ExecEffect2&) {
    for (Image32* layer : {OutputLayer, TextLayer, ShadowLayer}) {
        layer->At(0, 0) = 0xFF203040u;
        layer->At(layer->Width - 1, layer->Height - 1) = 0x80506070u;
    }
}

// Path text for the edge kind without GDI+: a box per character, and a figure of one point
// (the kind GDI+ can leave in a path) after each line.
bool BoxPathText(const PathTextRequest& r, PathPoints* out) {
    for (size_t line = 0; line < r.Lines.size(); ++line)
        for (size_t i = 0; i < r.Lines[line].Length(); ++i) {
            const float x = r.Left + r.EmSize * 0.6f * static_cast<float>(i), y = r.Top + r.EmSize * 1.2f * line;
            const Vec2 box[] = {{x, y}, {x + r.EmSize * 0.5f, y}, {x + r.EmSize * 0.5f, y + r.EmSize}, {x, y + r.EmSize}};
            const uint8_t types[] = {0, 1, 1, 0x81};
            for (int k = 0; k < 4; ++k) {
                out->Points.push_back(box[k]);
                out->Types.push_back(types[k]);
            }
            out->Points.push_back(Vec2(x + 1, y + 1));
            out->Types.push_back(0x80);
        }
    return true;
}

struct Step {
    int Kind;
    const char16* Text;
    int Shadow;  // 0 none, 1 clear, 2 blurred
    int Size;
    float Angle;
    int Alignment;
    int Distance = 50;
};

// After every render: the three layers and the crop.
struct Snapshot {
    std::vector<uint32_t> Output, Text, Shadow, Result;
    int ResultW = -1, ResultH = -1, Clip = -1;
};

class LayerInkTest : public EffectsTest {
protected:
    // Layers of 1000 x 800 (maxWidth 500 + 500, maxHeight 300 + 500), so that the text can reach
    // every edge.
    static constexpr int kW = 1000, kH = 800;

    static void PlainLayers() {
        FreeLayers();
        OutputLayer = new Image32(kW, kH);
        TextLayer = new Image32(kW, kH);
        ShadowLayer = new Image32(kW, kH);
    }

    static std::vector<Snapshot> Run(const std::vector<Step>& steps) {
        std::vector<Snapshot> out;
        ExecEffect2 exec;
        exec.RenderEnabled = 1;
        exec.Param.TextColor = 0x2080F0;
        for (const Step& s : steps) {
            exec.Param.Kind = s.Kind;
            exec.Param.Text = WString(s.Text);
            exec.Param.ShadowType = s.Shadow;
            exec.Param.Size = s.Size;
            exec.Param.ShadowAngle = s.Angle;
            exec.Param.Alignment = s.Alignment;
            exec.Param.ShadowDistance = s.Distance;
            exec.RunEffect();
            exec.CropToInk();
            Snapshot snap;
            snap.Output = OutputLayer->Pixels;
            snap.Text = TextLayer->Pixels;
            snap.Shadow = ShadowLayer->Pixels;
            if (ResultImage) {
                snap.Result = ResultImage->Pixels;
                snap.ResultW = ResultImage->Width;
                snap.ResultH = ResultImage->Height;
            }
            snap.Clip = exec.ClipFlag;
            out.push_back(std::move(snap));
        }
        return out;
    }

    static void ExpectSame(const std::vector<Snapshot>& want, const std::vector<Snapshot>& got,
                           const std::vector<Step>& steps) {
        ASSERT_EQ(want.size(), got.size());
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "step " << i << ": kind " << steps[i].Kind << ", shadow "
                                            << steps[i].Shadow << ", size " << steps[i].Size);
            EXPECT_TRUE(want[i].Output == got[i].Output);
            EXPECT_TRUE(want[i].Text == got[i].Text);
            EXPECT_TRUE(want[i].Shadow == got[i].Shadow);
            EXPECT_TRUE(want[i].Result == got[i].Result);
            EXPECT_EQ(want[i].ResultW, got[i].ResultW);
            EXPECT_EQ(want[i].ResultH, got[i].ResultH);
            EXPECT_EQ(want[i].Clip, got[i].Clip);
        }
    }

    void SetUp() override {
        EffectsTest::SetUp();
        FreeLayers();
        RegisterEffectRunner(kRawKind, &RunRawWriter);
        EdgePathTextHook = &BoxPathText;
    }
    void TearDown() override {
        EdgePathTextHook = nullptr;
        FreeRenderLayers();
        EffectsTest::TearDown();
    }
};

// Big renders before small ones (the small one must clear everything the big one left), the
// shadows thrown every way and cut at the layer edges, text past the right and bottom edges,
// kinds that keep no extent in between, an empty text (the dialogs' clear), and sizes that give
// partly covered edge pixels.
const std::vector<Step> kSequence = {
    {KindSimple, u"ABC", 2, 295, 135.0f, 1},
    {KindSimple, u"AB", 0, 95, 135.0f, 1},
    {KindManySteps, u"AB\r\nCD", 1, 185, 315.0f, 1},
    {KindNeon, u"W", 2, 145, 135.0f, 0},
    {KindSimple, u"MMMMMMMMMMMMMMMMMMMMMMMM", 2, 205, 45.0f, 2},  // past the right edge
    {KindSimple, u"A\r\nB\r\nC\r\nD", 1, 255, 200.0f, 1},               // past the bottom
    {KindRelief, u"ABC", 1, 105, 135.0f, 1},
    {kRawKind, u"A", 0, 100, 135.0f, 1},                              // draws by its own means
    {KindSimple, u"AB", 1, 75, 90.0f, 1},
    {KindSimple, u"", 0, 100, 135.0f, 1},                             // nothing to render
    {KindManySteps, u"\u5B57\u5B57", 2, 135, 270.0f, 1},
    {KindStainedGlass, u"AB", 2, 115, 135.0f, 1},
    {KindCutOut, u"Cut", 0, 125, 135.0f, 1},                          // a plate beyond the mask
    {KindCutOut, u"AB", 2, 95, 315.0f, 0},                            // and its shadow
    {KindManySteps, u"A", 0, 65, 135.0f, 0},
    {KindSimple, u"A", 2, 35, 0.0f, 1},
};

// The kinds that work on the mask with pixel stages of their own (lighting, emboss, rock
// texture, metal blur and colours, the cut-out plate, the solid kind's character blits, the
// edge kinds' strokes and fills): each
// large then small, with and without shadows, so that whatever a stage wrote beyond the extent
// it recorded is either missing from a blit or left behind for the next render.
const std::vector<Step> kOwnStages = {
    {KindRelief, u"ABC", 0, 205, 135.0f, 1},
    {KindRelief, u"W", 2, 95, 315.0f, 0},
    {KindSimple, u"A", 0, 35, 0.0f, 2},
    {KindEmboss, u"ABC", 1, 205, 45.0f, 1},
    {KindEmboss, u"A\r\nB", 0, 85, 135.0f, 2},
    {KindRock, u"MMMMMMMMMMMMMMMMMMMM", 2, 205, 135.0f, 2},  // past the right edge
    {KindRock, u"AB", 1, 75, 270.0f, 1},
    {KindMetal, u"ABC", 0, 245, 135.0f, 1},
    {KindMetal, u"A\r\nB\r\nC\r\nD", 2, 235, 200.0f, 0},  // past the bottom
    {KindMetal, u"A", 1, 55, 90.0f, 1},
    {KindSimple, u"AB", 0, 45, 0.0f, 0},
    {KindStainedGlass, u"ABC", 0, 195, 135.0f, 1},
    {KindStainedGlass, u"A", 1, 65, 315.0f, 2},
    {KindCutOut, u"ABC", 2, 225, 135.0f, 1},
    {KindCutOut, u"A", 1, 65, 45.0f, 0},
    {KindCutOut, u"W", 0, 45, 135.0f, 2},
    {KindSolid, u"ABC", 0, 215, 135.0f, 1},
    {KindSolid, u"A\r\nBC", 2, 95, 135.0f, 2},
    {KindSolid, u"A", 1, 45, 135.0f, 0},
    {KindRelief, u"AB", 2, 65, 135.0f, 1},
    {KindEdge, u"ABC", 2, 205, 135.0f, 1},
    {KindEdge, u"A\nB", 1, 65, 315.0f, 2},
    {KindDoubleEdge, u"ABC", 1, 215, 45.0f, 1},
    {KindEdge, u"W", 0, 45, 135.0f, 0},
    {KindDoubleEdge, u"A\r\nB", 2, 75, 270.0f, 2},
    {KindDoubleEdge, u"A", 0, 45, 135.0f, 0},
    {KindDoubleEdge, u"AB", 2, 215, 315.0f, 1, 100},  // the text moves for the shadow
    {KindEdge, u"AB", 2, 155, 0.0f, 1, 100},          // the first line moves down for it
    {KindDoubleEdge, u"W", 1, 65, 135.0f, 2},
    {KindSimple, u"AB", 0, 45, 0.0f, 0},
};

TEST_F(LayerInkTest, KindsWithPixelStagesOfTheirOwnKeepTheirInk) {
    // A texture of its own, so that the rock stage runs and is not one the kind loaded.
    Image32 texture(7, 5);
    for (int y = 0; y < texture.Height; ++y)
        for (int x = 0; x < texture.Width; ++x)
            texture.At(x, y) = PackBGRA(uint8_t(30 * x + 11 * y), uint8_t(200 - 20 * y), uint8_t(90 + 9 * x), 255);
    RockTexture = &texture;
    struct Restore {
        ~Restore() { RockTexture = nullptr; }
    } restore;

    PlainLayers();
    const std::vector<Snapshot> plain = Run(kOwnStages);
    for (size_t i = 0; i < plain.size(); ++i) EXPECT_GT(plain[i].ResultW, 0) << "step " << i << " drew nothing";
    MakeRenderLayers();
    ASSERT_TRUE(IsTrackedLayer(*ShadowLayer));
    ExpectSame(plain, Run(kOwnStages), kOwnStages);
}

TEST_F(LayerInkTest, RendersOnTrackedLayersEqualRendersOnPlainLayers) {
    PlainLayers();
    const std::vector<Snapshot> plain = Run(kSequence);

    MakeRenderLayers();
    ASSERT_NE(nullptr, OutputLayer);
    ASSERT_EQ(kW, OutputLayer->Width);
    ASSERT_EQ(kH, OutputLayer->Height);
    ASSERT_TRUE(IsTrackedLayer(*OutputLayer));
    ExpectSame(plain, Run(kSequence), kSequence);

    // The same again on the layers kept from the run above, handed out again after a release.
    FreeRenderLayers();
    MakeRenderLayers();
    ASSERT_TRUE(IsTrackedLayer(*TextLayer));
    ExpectSame(plain, Run(kSequence), kSequence);
}

TEST_F(LayerInkTest, KeptLayersComeBackTransparent) {
    MakeRenderLayers();
    Run({{KindSimple, u"ABC", 2, 295, 135.0f, 1}});
    const Image32* kept = TextLayer;
    FreeRenderLayers();
    EXPECT_EQ(nullptr, OutputLayer);
    EXPECT_EQ(nullptr, ResultImage);
    MakeRenderLayers();
    EXPECT_EQ(kept, TextLayer);  // the memory is reused...
    const std::vector<uint32_t> clear(size_t(kW) * kH, 0u);
    for (Image32* layer : {OutputLayer, TextLayer, ShadowLayer}) {
        EXPECT_TRUE(layer->Pixels == clear);  // ...and fully transparent
        EXPECT_TRUE(LayerInk(*layer).Empty());
    }
}

TEST_F(LayerInkTest, OnlyTheDriversLayersKeepAnExtent) {
    MakeRenderLayers();
    ASSERT_TRUE(IsTrackedLayer(*OutputLayer));
    // A copy, a new image of the same size, or a resized layer counts as inked everywhere.
    std::unique_ptr<Image32> copy = CloneBitmap(*OutputLayer);
    Image32 fresh(kW, kH);
    for (const Image32* img : {static_cast<const Image32*>(copy.get()), static_cast<const Image32*>(&fresh)}) {
        EXPECT_FALSE(IsTrackedLayer(*img));
        const InkExtent e = LayerInk(*img);
        EXPECT_TRUE(e.Covers(*img));
    }
    // A layer deleted behind the driver's back and replaced by one at the same address is not
    // taken for the old one.
    Image32* old = OutputLayer;
    delete OutputLayer;
    OutputLayer = new Image32(kW, kH);
    if (OutputLayer == old) {
        EXPECT_FALSE(IsTrackedLayer(*OutputLayer));
    }
    OutputLayer->At(kW - 1, kH - 1) = 0xFF000000u;
    ExecEffect2 exec;
    exec.CropToInk();
    ASSERT_NE(nullptr, ResultImage);
    EXPECT_EQ(1, ResultImage->Width);
    EXPECT_EQ(1, ResultImage->Height);
    // Marked inked, a driver layer is read and cleared whole again.
    TextLayer->At(3, 4) = 0xFF102030u;
    MarkLayerInked(*TextLayer);
    ClearLayerInk(*TextLayer);
    EXPECT_EQ(0u, TextLayer->At(3, 4));
    EXPECT_TRUE(LayerInk(*TextLayer).Empty());
}

TEST_F(LayerInkTest, BlitsGrowTheExtentByWhatTheyCanWrite) {
    MakeRenderLayers();
    Image32 src(20, 10, 0xFF00FF00u);
    // Whole and fractional positions, partly off every edge.
    const float positions[][2] = {{5, 7}, {5.5f, 7.25f}, {-6.5f, -3.75f}, {kW - 8.5f, kH - 4.5f}};
    for (const auto& p : positions) {
        ClearLayerInk(*ShadowLayer);
        Image32 plain(kW, kH);
        DrawImageOver(plain, src, p[0], p[1]);
        DrawImageOver(*ShadowLayer, src, p[0], p[1]);
        EXPECT_TRUE(plain.Pixels == ShadowLayer->Pixels);
        // Everything inked lies inside the extent.
        const InkExtent e = LayerInk(*ShadowLayer);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (ShadowLayer->At(x, y)) {
                    ASSERT_TRUE(x >= e.Left && x < e.Right && y >= e.Top && y < e.Bottom) << x << ", " << y;
                }
        // A layer's extent limits what it hands on.
        Image32 onto(kW, kH);
        DrawImageOver(onto, *ShadowLayer, 0.5f, 0.5f);
        Image32 reference(kW, kH), copy(*ShadowLayer);
        DrawImageOver(reference, copy, 0.5f, 0.5f);
        EXPECT_TRUE(onto.Pixels == reference.Pixels);
    }
}

// The blit written out plainly: every destination pixel mixes its four source neighbours
// (premultiplied, weights in 1/65536) and is drawn source-over.
uint32_t RefOver(uint32_t dst, uint32_t src) {
    const uint32_t sa = src >> 24, da = dst >> 24;
    if (sa == 255 || da == 0) return sa ? src : dst;
    if (sa == 0) return dst;
    const uint32_t dw = (da * (255 - sa) + 127) / 255, oa = sa + dw;
    uint32_t out = oa << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = (((src >> shift) & 0xFF) * sa + ((dst >> shift) & 0xFF) * dw + oa / 2) / oa;
        out |= std::min(c, 255u) << shift;
    }
    return out;
}

void RefDraw(Image32& dst, const Image32& src, int ox, int oy, int fx, int fy) {
    auto at = [&](int x, int y) { return x < 0 || y < 0 || x >= src.Width || y >= src.Height ? 0u : src.At(x, y); };
    const uint32_t w[4] = {uint32_t(fx * fy), uint32_t((256 - fx) * fy), uint32_t(fx * (256 - fy)),
                           uint32_t((256 - fx) * (256 - fy))};
    for (int y = 0; y < dst.Height; ++y)
        for (int x = 0; x < dst.Width; ++x) {
            const int sx = x - ox, sy = y - oy;
            const uint32_t p[4] = {at(sx - 1, sy - 1), at(sx, sy - 1), at(sx - 1, sy), at(sx, sy)};
            uint64_t a = 0, c[3] = {0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                const uint64_t aw = uint64_t(p[k] >> 24) * w[k];
                a += aw;
                for (int ch = 0; ch < 3; ++ch) c[ch] += aw * ((p[k] >> (8 * ch)) & 0xFF);
            }
            const uint32_t oa = uint32_t((a + 32768) >> 16);
            if (oa == 0) continue;
            uint32_t s = oa << 24;
            for (int ch = 0; ch < 3; ++ch) s |= uint32_t(std::min<uint64_t>((c[ch] + a / 2) / a, 255)) << (8 * ch);
            dst.At(x, y) = RefOver(dst.At(x, y), s);
        }
}

TEST(LayerBlit, FractionalBlitsMatchThePlainFormula) {
    // Flat insides, soft edges and a busy corner, over a destination that is partly inked.
    Image32 src(23, 17), base(40, 30);
    for (int y = 0; y < src.Height; ++y)
        for (int x = 0; x < src.Width; ++x) {
            uint32_t p = (x > 3 && x < 18 && y > 2 && y < 14) ? 0xFF3060C0u : 0u;
            if ((x == 18 || x == 19) && y > 2 && y < 14) p = 0x7F3060C0u;  // a soft band two wide
            if (x < 3 && y < 4) p = PackBGRA(uint8_t(40 * x), uint8_t(60 * y), 200, uint8_t(90 + 50 * x + 30 * y));
            if (x == src.Width - 1 || y == src.Height - 1) p = PackBGRA(90, uint8_t(10 * x), uint8_t(12 * y), 160);
            src.At(x, y) = p;
        }
    for (int y = 0; y < base.Height; ++y)
        for (int x = 0; x < base.Width; ++x)
            if ((x + y) % 3 == 0) base.At(x, y) = PackBGRA(200, 100, uint8_t(x * 6), uint8_t(y * 8));
    // Fractions in 1/256 pixel, at positions inside and partly off every edge.
    const int offsets[][4] = {{5, 6, 128, 64}, {0, 0, 1, 255}, {-8, -5, 200, 30}, {30, 20, 77, 128}, {-22, 12, 128, 0},
                              {7, -16, 0, 140}};
    for (const auto& o : offsets) {
        SCOPED_TRACE(testing::Message() << o[0] << " + " << o[2] << "/256, " << o[1] << " + " << o[3] << "/256");
        Image32 want = base, got = base;
        RefDraw(want, src, o[0], o[1], o[2], o[3]);
        DrawImageOver(got, src, float(o[0]) + float(o[2]) / 256.0f, float(o[1]) + float(o[3]) / 256.0f);
        EXPECT_TRUE(want.Pixels == got.Pixels);
    }
}

}  // namespace
