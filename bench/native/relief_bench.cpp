// The relief stages on a 2000 x 2000 layer (the layer size of a 1500-pixel logo), and the kinds
// against the simple kind on the same text, end to end, on the tracked layers the DLL renders
// into and with the glyphs of a real font (the box glyphs where the font is missing).
#include <benchmark/benchmark.h>

#include "effects/effect_kinds.h"
#include "effects/gauss_blur.h"
#include "effects/layer_ink.h"
#include "effects/relief_stages.h"
#include "effects/shared_state.h"
#include "effects/text_rock.h"
#include "host/exec_effect.h"
#include "tests/support/box_glyphs.h"

#include "bench/native/font_glyphs.h"

namespace {

constexpr int kLayer = 2000;

// Ten characters of 140 pixels: about 1400 x 112 of ink, drawn as the box glyphs.
const char16 kText[] = u"ABCDEFGHIJ";
constexpr int kSize = 140;

// A layer holding the mask of the text, and its ink box.
struct Scene {
    Image32 layer{kLayer, kLayer};
    IntRect box = IntRect::Empty();
    Scene() {
        // The box glyphs of the text: x 0.1S..0.4S of each cell of S / 2, y 0.1S..0.9S.
        for (int i = 0; i < 10; ++i) {
            const int x0 = 100 + i * kSize / 2 + kSize / 10, x1 = 100 + i * kSize / 2 + 4 * kSize / 10;
            for (int y = 100 + kSize / 10; y < 100 + 9 * kSize / 10; ++y)
                for (int x = x0; x < x1; ++x) layer.At(x, y) = PackBGRA(40, 120, 200, 255);
            box.Merge(IntRect(x0, 100 + kSize / 10, x1, 100 + 9 * kSize / 10 - 1));
        }
    }
};

void BM_ReliefHeightMap(benchmark::State& state) {
    Scene s;
    GaussBlur blur;
    for (auto _ : state) {
        HeightMap h;
        MakeReliefHeightMap(s.layer, s.box, 10, blur, &h);
        benchmark::DoNotOptimize(h.Plane.data());
    }
}
BENCHMARK(BM_ReliefHeightMap)->Unit(benchmark::kMillisecond);

// Height map and slope sum together: the whole lighting stage (depth 5).
void BM_ReliefLighting(benchmark::State& state) {
    Scene s;
    GaussBlur blur;
    for (auto _ : state) {
        state.PauseTiming();
        Image32 layer = s.layer;
        state.ResumeTiming();
        ApplyReliefLighting(layer, s.box, 5, 50, 0, blur);
        benchmark::DoNotOptimize(layer.Pixels.data());
    }
}
BENCHMARK(BM_ReliefLighting)->Unit(benchmark::kMillisecond);

void BM_Emboss(benchmark::State& state) {
    Scene s;
    EmbossWeights k;
    k.Make(45.0f);
    for (auto _ : state) {
        state.PauseTiming();
        Image32 layer = s.layer;
        state.ResumeTiming();
        ApplyEmboss(layer, s.box, k);
        benchmark::DoNotOptimize(layer.Pixels.data());
    }
}
BENCHMARK(BM_Emboss)->Unit(benchmark::kMillisecond);

void BM_RockTexture(benchmark::State& state) {
    Scene s;
    Image32 texture(512, 512);
    for (int i = 0; i < 512 * 512; ++i) texture.Pixels[i] = PackBGRA(uint8_t(i * 7), uint8_t(i >> 3), 90, 255);
    for (auto _ : state) {
        state.PauseTiming();
        Image32 layer = s.layer;
        state.ResumeTiming();
        ApplyRockTexture(layer, s.box, &texture);
        benchmark::DoNotOptimize(layer.Pixels.data());
    }
}
BENCHMARK(BM_RockTexture)->Unit(benchmark::kMillisecond);

void BM_MetalColours(benchmark::State& state) {
    Scene s;
    GaussBlur blur;
    MetalKey keys[14];
    MetalColorKeys(0, keys);
    MetalRamp ramp;
    ramp.Build(keys, 14);
    for (auto _ : state) {
        state.PauseTiming();
        Image32 layer = s.layer;
        state.ResumeTiming();
        MetalBlurLuminance(layer, s.box, MetalBlurRadius(kSize), blur);
        ApplyMetalColors(layer, s.box, ramp, nullptr);
        benchmark::DoNotOptimize(layer.Pixels.data());
    }
}
BENCHMARK(BM_MetalColours)->Unit(benchmark::kMillisecond);

// ---- Whole kinds through the dispatcher, 2000 x 2000 tracked layers ----

// The face the default font name stands for in the test prefix.
const char* const kFontFile = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf";

struct KindRun {
    BoxGlyphSource boxes;
    FontGlyphSource font{kFontFile};
    ExecEffect2 exec;
    Image32 rock{512, 512};
    KindRun(int kind, int metal, const char16* text, int size) {
        SetGlyphSource(font.Ok() ? static_cast<GlyphSource*>(&font) : &boxes);
        OutputLayer = NewTrackedLayer(kLayer, kLayer);
        TextLayer = NewTrackedLayer(kLayer, kLayer);
        ShadowLayer = NewTrackedLayer(kLayer, kLayer);
        HostRender = 1;
        EditPending = 0;
        for (int i = 0; i < 512 * 512; ++i) rock.Pixels[i] = PackBGRA(uint8_t(i * 7), uint8_t(i >> 3), 90, 255);
        RockTexture = &rock;  // held as the rock page holds it: no file to read
        exec.RenderEnabled = 1;
        exec.Param.Kind = kind;
        exec.Param.MetalKind = metal;
        exec.Param.Text = WString(text);
        exec.Param.Size = size;
        exec.Param.TextColor = 0x2080C0;
    }
    ~KindRun() {
        RockTexture = nullptr;
        for (Image32** layer : {&OutputLayer, &TextLayer, &ShadowLayer}) {
            ForgetLayer(*layer);
            delete *layer;
            *layer = nullptr;
        }
        SetGlyphSource(nullptr);
    }
};

void BM_Kind(benchmark::State& state) {
    // Third argument 1: "ABC" at the settings' text size, strokes far wider than the blurs.
    const bool abc = state.range(2) == 1;
    KindRun run(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), abc ? u"ABC" : kText,
                abc ? 300 : kSize);
    if (!run.font.Ok()) state.SetLabel("box glyphs");
    for (auto _ : state) {
        run.exec.RunEffect();
        benchmark::DoNotOptimize(OutputLayer->Pixels.data());
    }
}
// Kind, metal kind, text (0 the ten characters at 140, 1 "ABC" at 300): simple, relief, emboss, rock, metal gold, solid, cut-out, double edge.
BENCHMARK(BM_Kind)
    ->Args({KindSimple, 0, 0})
    ->Args({KindRelief, 0, 0})
    ->Args({KindEmboss, 0, 0})
    ->Args({KindRock, 0, 0})
    ->Args({KindMetal, 0, 0})
    ->Args({KindSolid, 0, 0})
    ->Args({KindCutOut, 0, 0})
    ->Args({KindDoubleEdge, 0, 0})
    ->Args({KindSimple, 0, 1})
    ->Args({KindMetal, 0, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
