// The relief stages on a 2000 x 2000 layer (the layer size of a 1500-pixel logo), and the kinds
// against the simple kind on the same text, end to end, on the tracked layers the DLL renders
// into and with the glyphs of a real font (the box glyphs where the font is missing).
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "effects/effect_kinds.h"
#include "effects/gauss_blur.h"
#include "effects/layer_ink.h"
#include "effects/relief_stages.h"
#include "effects/outline_parser.h"
#include "effects/shared_state.h"
#include "effects/text_edge.h"
#include "effects/text_rock.h"
#include "host/exec_effect.h"
#include "tests/support/box_glyphs.h"

#include "bench/native/font_glyphs.h"

namespace {

constexpr int kLayer = 2000;

// Ten characters of 140 pixels: about 1400 x 112 of ink, drawn as the box glyphs.
const char16 kText[] = u"ABCDEFGHIJ";
// The kinds' benchmark takes the whole-logo benchmark's texts instead with VELMORA_BENCH_TEXT
// set to one of their names; VELMORA_BENCH_DUMP=FILE writes the last output layer's pixels
// (raw BGRA), so that two builds' results can be compared byte by byte.
struct BenchText {
    const char* Id;
    const char16* Text;
};
const BenchText kBenchTexts[] = {
    {"abc", u"ABC"},
    {"fw10", u"\uFF21\uFF22\uFF23\uFF24\uFF25\uFF26\uFF27\uFF28\uFF29\uFF2A"},
    {"lines2", u"AB\r\nCD"},
};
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

// The edge kind's path text from the font's own outlines: each line from the left of the layout
// box, a line spacing of 1.2 em apart, one cubic figure per contour (the platform lays it out in
// the DLL; here only its cost matters).
FontGlyphSource* PathFont = nullptr;

bool FontPathText(const PathTextRequest& request, PathPoints* out) {
    out->Points.clear();
    out->Types.clear();
    if (!PathFont) return false;
    FontRequest font;
    font.Size = static_cast<int>(request.EmSize);
    std::vector<uint8_t> buffer;
    for (size_t line = 0; line < request.Lines.size(); ++line) {
        float x = request.Left;
        const float top = request.Top + 1.2f * request.EmSize * static_cast<float>(line);
        const std::u16string& text = request.Lines[line].str();
        for (char16 ch : text) {
            int ascent = 0, cx = 0, cy = 0;
            if (PathFont->GetNativeOutline(font, ch, &buffer, &ascent) != GlyphSource::Read) continue;
            DynArray<Contour> contours(0, 16);
            ParseNativeOutline(buffer.data(), buffer.size(), ascent, &contours);
            for (int c = 0; c < contours.Count; ++c) {
                const DynArray<Vec2>& pts = contours[c].Points;
                for (int k = 0; k < pts.Count; ++k) {
                    out->Points.push_back(Vec2(pts[k].X + x, pts[k].Y + top));
                    out->Types.push_back(k == 0 ? 0 : 3);
                }
                if (pts.Count > 0) out->Types.back() |= 0x80;
            }
            PathFont->GetAdvance(font, ch, &cx, &cy);
            x += static_cast<float>(cx);
        }
    }
    return true;
}

struct KindRun {
    BoxGlyphSource boxes;
    FontGlyphSource font{kFontFile};
    ExecEffect2 exec;
    Image32 rock{512, 512};
    KindRun(int kind, int metal) {
        SetGlyphSource(font.Ok() ? static_cast<GlyphSource*>(&font) : &boxes);
        PathFont = font.Ok() ? &font : nullptr;
        EdgePathTextHook = &FontPathText;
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
        exec.Param.Text = WString(kText);
        if (const char* t = getenv("VELMORA_BENCH_TEXT"))
            for (const BenchText& b : kBenchTexts)
                if (!strcmp(t, b.Id)) exec.Param.Text = WString(b.Text);
        exec.Param.Size = kSize;
        // VELMORA_BENCH_SIZE=300: the settings' text size, where strokes are far wider than the blurs.
        if (const char* size = getenv("VELMORA_BENCH_SIZE"))
            if (atoi(size) > 0) exec.Param.Size = atoi(size);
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
        EdgePathTextHook = nullptr;
        PathFont = nullptr;
    }
};

void BM_Kind(benchmark::State& state) {
    KindRun run(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!run.font.Ok()) state.SetLabel("box glyphs");
    for (auto _ : state) {
        run.exec.RunEffect();
        benchmark::DoNotOptimize(OutputLayer->Pixels.data());
    }
    if (const char* dump = getenv("VELMORA_BENCH_DUMP")) {
        if (FILE* f = fopen(dump, "wb")) {
            fwrite(OutputLayer->Pixels.data(), 4, OutputLayer->Pixels.size(), f);
            fclose(f);
        }
    }
}
// Kind, metal kind: simple, relief, emboss, rock, metal gold, silver, copper, bronze (its texture
// file is not found here, so it runs the textured path without a bump), solid, cut-out, double edge, edge.
BENCHMARK(BM_Kind)
    ->Args({KindSimple, 0})
    ->Args({KindRelief, 0})
    ->Args({KindEmboss, 0})
    ->Args({KindRock, 0})
    ->Args({KindMetal, 0})
    ->Args({KindMetal, 1})
    ->Args({KindMetal, 2})
    ->Args({KindMetal, 3})
    ->Args({KindSolid, 0})
    ->Args({KindCutOut, 0})
    ->Args({KindDoubleEdge, 0})
    ->Args({KindEdge, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
