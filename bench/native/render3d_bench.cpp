// One character of the solid kind through the 3D renderer at size 300 on its 1000 x 1000 canvas:
// the clear of what the last render inked, the extrusion, the front face and wall fills and the
// shading of every pixel.
//
// Outlines come from system fonts through FreeType (unhinted, quadratic pieces raised to cubic
// control points as the native outline reader gives them); a synthetic ring glyph stands in when
// a font is missing, so the benchmark always has a case.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "geometry/render3d.h"
#include "geometry/render3d_char.h"

namespace {

const char* const LatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const JapaneseFont = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
constexpr int kSize = 300;
constexpr int kCanvas = 1000;

using Contours = std::vector<std::vector<Vec2>>;

struct Glyph {
    Contours Curves;  // cubic control points per contour
    int Advance = 0;
    int Cell = 0;
    bool Ok = false;
};

// ---- FreeType outline to cubic control points ----

struct Walker {
    Contours* Out;
    Vec2 Cur;
    float Ascent;
    Vec2 Map(const FT_Vector* v) const { return Vec2(v->x / 64.0f, Ascent - v->y / 64.0f); }
    void Put(const Vec2& c1, const Vec2& c2, const Vec2& e) {
        Out->back().push_back(c1);
        Out->back().push_back(c2);
        Out->back().push_back(e);
        Cur = e;
    }
    static int MoveTo(const FT_Vector* to, void* u) {
        Walker* w = static_cast<Walker*>(u);
        w->Out->emplace_back();
        w->Cur = w->Map(to);
        w->Out->back().push_back(w->Cur);
        return 0;
    }
    static int LineTo(const FT_Vector* to, void* u) {
        Walker* w = static_cast<Walker*>(u);
        Vec2 p = w->Map(to);
        w->Put(w->Cur, p, p);
        return 0;
    }
    static int ConicTo(const FT_Vector* q, const FT_Vector* to, void* u) {
        Walker* w = static_cast<Walker*>(u);
        Vec2 c = w->Cur, m = w->Map(q), e = w->Map(to);
        w->Put(Vec2((c.X + 2 * m.X) / 3, (c.Y + 2 * m.Y) / 3), Vec2((2 * m.X + e.X) / 3, (2 * m.Y + e.Y) / 3), e);
        return 0;
    }
    static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
        Walker* w = static_cast<Walker*>(u);
        w->Put(w->Map(c1), w->Map(c2), w->Map(to));
        return 0;
    }
};

Glyph LoadGlyph(const char* path, unsigned long code) {
    Glyph g;
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) return g;
    FT_Face face;
    if (FT_New_Face(lib, path, 0, &face) == 0) {
        FT_Set_Pixel_Sizes(face, 0, kSize);
        if (FT_Load_Char(face, code, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
            face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            Walker w{&g.Curves, Vec2(), face->size->metrics.ascender / 64.0f};
            FT_Outline_Funcs funcs = {&Walker::MoveTo, &Walker::LineTo, &Walker::ConicTo, &Walker::CubicTo, 0, 0};
            FT_Outline_Decompose(&face->glyph->outline, &funcs, &w);
            g.Advance = static_cast<int>(face->glyph->advance.x / 64);
            g.Cell = static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) / 64);
            g.Ok = !g.Curves.empty();
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return g;
}

// A ring of four cubic arcs outside and four inside (the inner one wound the other way).
Glyph RingGlyph() {
    Glyph g;
    auto circle = [](float cx, float cy, float r, bool reverse) {
        const float k = 0.5523f * r;
        std::vector<Vec2> c = {Vec2(cx, cy + r),
                               Vec2(cx - k, cy + r), Vec2(cx - r, cy + k), Vec2(cx - r, cy),
                               Vec2(cx - r, cy - k), Vec2(cx - k, cy - r), Vec2(cx, cy - r),
                               Vec2(cx + k, cy - r), Vec2(cx + r, cy - k), Vec2(cx + r, cy),
                               Vec2(cx + r, cy + k), Vec2(cx + k, cy + r), Vec2(cx, cy + r)};
        if (reverse) std::reverse(c.begin(), c.end());
        return c;
    };
    g.Curves = {circle(150, 150, 130, false), circle(150, 150, 80, true)};
    g.Advance = kSize;
    g.Cell = kSize;
    g.Ok = true;
    return g;
}

class BenchSource : public CubicSource {
public:
    explicit BenchSource(const Glyph& g, bool uniform = false) : g_(g), uniform_(uniform) {}
    bool MeasureChar(char16, int* cx, int* cy) override {
        *cx = g_.Advance;
        *cy = g_.Cell;
        return true;
    }
    bool CharOutline(char16, DynArray<Contour>* out) override {
        for (const auto& pts : g_.Curves) {
            Contour c(0, static_cast<int>(pts.size()));
            for (const Vec2& p : pts) c.Points.Add(p);
            out->Add(c);
        }
        return true;
    }
    // A soft diagonal ramp, like a gradient fill.
    void FillColorAt(int x, int y, int* r, int* g, int* b) override {
        if (uniform_) {
            *r = *g = *b = 128;
            return;
        }
        *r = (x + y) & 255;
        *g = 128;
        *b = 255 - ((x + y) & 255);
    }
    bool UniformFill(int* r, int* g, int* b) override {
        if (!uniform_) return false;
        FillColorAt(0, 0, r, g, b);
        return true;
    }

private:
    const Glyph& g_;
    bool uniform_;
};

void RenderCase(benchmark::State& state, const Glyph& glyph, bool measuring, bool uniform = false) {
    if (!glyph.Ok) {
        state.SkipWithError("font not available");
        return;
    }
    BenchSource src(glyph, uniform);
    CubicRenderer r;
    CubicCharMemory memory;
    r.SetSource(&src);
    if (measuring) {
        r.SetDrawSides(0);
        r.SetDrawPixels(0);
    }
    EffectParam p;
    p.Text = WString(u"A");
    p.Size = kSize;
    p.Extra[0] = 7;  // view a little to the right
    p.Extra[1] = 5;
    p.Extra[2] = 0;
    std::vector<uint8_t> buffer(static_cast<size_t>(ColorBufferBytes(kCanvas, kCanvas)));
    // Kept between renders as the solid kind keeps it: each render clears what the last inked.
    memory.KeptBuffer = buffer.data();
    memory.KeptWidth = kCanvas;
    memory.KeptHeight = kCanvas;
    memory.InkedBox = CharBox();
    for (auto _ : state) {
        RenderCubicChar(r, memory, p, nullptr, 0, 0, buffer.data(), kCanvas, kCanvas);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["box_px"] = static_cast<double>((LastCharBox.Right - LastCharBox.Left + 1)) *
                               (LastCharBox.Bottom - LastCharBox.Top + 1);
}

const Glyph& Kana() {
    static Glyph g = LoadGlyph(JapaneseFont, 0x3042);  // HIRAGANA A
    return g;
}
const Glyph& LatinW() {
    static Glyph g = LoadGlyph(LatinFont, 'W');
    return g;
}
const Glyph& Ring() {
    static Glyph g = RingGlyph();
    return g;
}

void BM_RenderChar_Kana300(benchmark::State& s) { RenderCase(s, Kana(), false); }
void BM_RenderChar_LatinW300(benchmark::State& s) { RenderCase(s, LatinW(), false); }
void BM_RenderChar_Ring300(benchmark::State& s) { RenderCase(s, Ring(), false); }
void BM_MeasureChar_Kana300(benchmark::State& s) { RenderCase(s, Kana(), true); }
// The solid kind's default: the text colour, the same at every position.
void BM_RenderChar_LatinW300_TextColour(benchmark::State& s) { RenderCase(s, LatinW(), false, true); }

}  // namespace

BENCHMARK(BM_RenderChar_Kana300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderChar_LatinW300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderChar_Ring300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasureChar_Kana300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderChar_LatinW300_TextColour)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
