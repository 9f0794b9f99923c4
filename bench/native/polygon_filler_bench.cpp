// Polygon filler against FreeType's anti-aliasing rasterizer.
//
// Glyph outlines are read from two system fonts with FreeType's outline walker and flattened as
// the text renderer flattens them (quadratic pieces raised to cubics, 8 steps per curved cubic,
// straight pieces as their end points). Each case fills that polygon with FillPolygon into an
// 8-bit gray bitmap, and has FreeType render the very same polygon (all points on the curve,
// even-odd rule) into a bitmap of the same size. FreeType on the font's own curves is timed too,
// for information. Pixel rates count the pixels of the filled bounding box.
//
// Before timing, every glyph case is checked against the exact areas in double precision
// (tests/geometry/filler_reference.h): every pixel within 8 of 65535.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "geometry/filler.h"
#include "geometry/filler_cells.h"
#include "tests/geometry/filler_reference.h"
#include "tests/geometry/glyph_outlines.h"

namespace {

using glyphs::JapaneseFont;
using glyphs::LatinFont;

FT_Library Library;

struct Bitmap {
    int W = 0, H = 0;
    std::vector<unsigned char> Bits;
};

// ---- Our sink: coverage to 8-bit gray, zero runs skipped (the bitmap starts cleared). ----

void SinkPixel(void* user, int x, int y, int cov) {
    Bitmap* b = static_cast<Bitmap*>(user);
    if (cov == 0 || x < 0 || y < 0 || x >= b->W || y >= b->H) return;
    b->Bits[static_cast<size_t>(y) * b->W + x] = static_cast<unsigned char>(cov >> 8);
}

void SinkRun(void* user, int x0, int x1, int y, int cov) {
    Bitmap* b = static_cast<Bitmap*>(user);
    if (cov == 0 || y < 0 || y >= b->H) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, b->W);
    if (x0 >= x1) return;
    unsigned char* q = &b->Bits[static_cast<size_t>(y) * b->W + x0];
    const unsigned char v = static_cast<unsigned char>(cov >> 8);
    // Short runs by hand, as FreeType's own span writer does: a call to memset costs more.
    if (x1 - x0 <= 8) {
        for (int i = 0; i < x1 - x0; ++i) q[i] = v;
    } else {
        std::memset(q, v, x1 - x0);
    }
}

struct Counter {
    long long Pixels = 0;
};
void CountPixel(void* user, int, int, int) { static_cast<Counter*>(user)->Pixels += 1; }
void CountRun(void* user, int x0, int x1, int, int) { static_cast<Counter*>(user)->Pixels += x1 - x0; }

// ---- Outlines ----

// An FT_Outline of straight edges in FreeType's frame (y up, bitmap height h).
FT_Outline PolygonOutline(const std::vector<std::vector<Vec2>>& contours, int h) {
    int np = 0;
    for (const auto& c : contours) np += static_cast<int>(c.size());
    FT_Outline o;
    std::memset(&o, 0, sizeof(o));
    if (FT_Outline_New(Library, np, static_cast<int>(contours.size()), &o)) std::abort();
    int i = 0, ci = 0;
    for (const auto& c : contours) {
        for (const Vec2& p : c) {
            o.points[i].x = std::lround(p.X * 64.0);
            o.points[i].y = std::lround((h - p.Y) * 64.0);
            o.tags[i] = FT_CURVE_TAG_ON;
            ++i;
        }
        o.contours[ci++] = static_cast<short>(i - 1);
    }
    o.flags = FT_OUTLINE_EVEN_ODD_FILL;
    return o;
}

void RenderFreeType(FT_Outline* o, Bitmap& b) {
    FT_Bitmap fb;
    std::memset(&fb, 0, sizeof(fb));
    fb.rows = b.H;
    fb.width = b.W;
    fb.pitch = b.W;
    fb.buffer = b.Bits.data();
    fb.num_grays = 256;
    fb.pixel_mode = FT_PIXEL_MODE_GRAY;
    FT_Outline_Get_Bitmap(Library, o, &fb);
}

struct GlyphCase {
    std::string Name;
    DynArray<Contour> Contours;
    Bitmap Ours, Theirs;
    FT_Outline Polygon;  // the flattened polygon, as FreeType takes it
    FT_Outline Curves;   // the font's own outline, moved into the same frame
    long long Pixels = 0;
    int Edges = 0;
};

std::vector<GlyphCase*> Glyphs;

GlyphCase* LoadGlyph(const char* font, unsigned long code, int size, const std::string& name) {
    FT_Face face;
    if (FT_New_Face(Library, font, 0, &face)) {
        std::fprintf(stderr, "cannot open %s\n", font);
        return nullptr;
    }
    FT_Set_Pixel_Sizes(face, 0, size);
    if (FT_Load_Char(face, code, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        FT_Done_Face(face);
        return nullptr;
    }
    glyphs::Flattener f;
    f.Read(face);

    // Move the glyph by whole pixels so that its box starts at (1, 1).
    float x1 = INFINITY, y1 = INFINITY, x2 = -INFINITY, y2 = -INFINITY;
    for (const auto& c : f.Contours)
        for (const Vec2& p : c) x1 = std::min(x1, p.X), y1 = std::min(y1, p.Y), x2 = std::max(x2, p.X), y2 = std::max(y2, p.Y);
    const float sx = 1 - std::floor(x1), sy = 1 - std::floor(y1);
    GlyphCase* g = new GlyphCase;
    g->Name = name;
    g->Contours = DynArray<Contour>(1000, 1000);
    for (auto& c : f.Contours) {
        Contour k(0, static_cast<int>(c.size()));
        for (Vec2& p : c) {
            p = Vec2(p.X + sx, p.Y + sy);
            k.Points.Add(p);
            ++g->Edges;
        }
        g->Contours.Add(k);
    }
    const int w = static_cast<int>(std::floor(x2 + sx)) + 2, h = static_cast<int>(std::floor(y2 + sy)) + 2;
    g->Ours.W = g->Theirs.W = w;
    g->Ours.H = g->Theirs.H = h;
    g->Ours.Bits.assign(static_cast<size_t>(w) * h, 0);
    g->Theirs.Bits.assign(static_cast<size_t>(w) * h, 0);
    g->Polygon = PolygonOutline(f.Contours, h);
    std::memset(&g->Curves, 0, sizeof(g->Curves));
    FT_Outline_New(Library, face->glyph->outline.n_points, face->glyph->outline.n_contours, &g->Curves);
    FT_Outline_Copy(&face->glyph->outline, &g->Curves);
    // Ours: x + sx, y = ascent - y_ft + sy; FreeType's bitmap frame: y_ft' = h - y.
    FT_Outline_Translate(&g->Curves, std::lround(sx * 64.0), std::lround((h - f.Ascent - sy) * 64.0));
    FT_Done_Face(face);

    Counter n;
    FillPolygon(g->Contours, CountPixel, CountRun, &n, 65535, false);
    g->Pixels = n.Pixels;
    return g;
}

// ---- Correctness guard and comparison ----

struct Call {
    int a, b, y, c;
    bool operator==(const Call& o) const { return a == o.a && b == o.b && y == o.y && c == o.c; }
};
void RecPixel(void* u, int x, int y, int c) { static_cast<std::vector<Call>*>(u)->push_back({x, -1, y, c}); }
void RecRun(void* u, int x0, int x1, int y, int c) { static_cast<std::vector<Call>*>(u)->push_back({x0, x1, y, c}); }

// The largest difference of any pixel from its exact coverage.
int LargestError(const DynArray<Contour>& contours) {
    std::vector<Call> calls;
    FillPolygon(contours, RecPixel, RecRun, &calls, 65535, false);
    const ref::Areas exact = ref::ExactAreas(contours, false);
    int worst = 0;
    for (const Call& c : calls)
        for (int x = c.a; x < (c.b < 0 ? c.a + 1 : c.b); ++x)
            worst = std::max(worst, std::abs(c.c - exact.Coverage(x, c.y)));
    return worst;
}

const char* MethodOf(const DynArray<Contour>& contours) {
    std::vector<filler::FigureRef> figures;
    for (int i = 0; i < contours.Count; ++i) {
        filler::FigureRef f;
        bool inside;
        if (filler::ScanFigure(contours[i].Points.Data, contours[i].Points.Count, &f, &inside)) figures.push_back(f);
    }
    filler::CellScratch scratch;
    switch (filler::ClassifyFigures(figures.data(), static_cast<int>(figures.size()), scratch)) {
        case filler::FillMethod::Cells: return "cells";
        case filler::FillMethod::Strips: return "strips";
        default: return "nothing";
    }
}

double MeanDifference(const Bitmap& a, const Bitmap& b, int* maxDiff) {
    double s = 0;
    *maxDiff = 0;
    for (size_t i = 0; i < a.Bits.size(); ++i) {
        int d = std::abs(static_cast<int>(a.Bits[i]) - static_cast<int>(b.Bits[i]));
        s += d;
        *maxDiff = std::max(*maxDiff, d);
    }
    return s / static_cast<double>(a.Bits.size());
}

// ---- Benchmarks ----

void BenchOurs(benchmark::State& st, GlyphCase* g) {
    for (auto _ : st) {
        FillPolygon(g->Contours, SinkPixel, SinkRun, &g->Ours, 65535, false);
        benchmark::DoNotOptimize(g->Ours.Bits.data());
        benchmark::ClobberMemory();
    }
    st.counters["pixels"] = benchmark::Counter(static_cast<double>(g->Pixels), benchmark::Counter::kIsIterationInvariantRate);
    st.counters["points"] = g->Edges;
}

void BenchFreeType(benchmark::State& st, GlyphCase* g, bool curves) {
    FT_Outline* o = curves ? &g->Curves : &g->Polygon;
    for (auto _ : st) {
        RenderFreeType(o, g->Theirs);
        benchmark::DoNotOptimize(g->Theirs.Bits.data());
        benchmark::ClobberMemory();
    }
    st.counters["pixels"] = benchmark::Counter(static_cast<double>(g->Pixels), benchmark::Counter::kIsIterationInvariantRate);
}

struct Quads {
    std::vector<DynArray<Vec2>> Points;
    std::vector<FT_Outline> Outlines;
    Bitmap Canvas;
    long long Pixels = 0;
};
Quads* QuadSet;

Quads* MakeQuads(int n) {
    Quads* q = new Quads;
    q->Canvas.W = q->Canvas.H = 1024;
    q->Canvas.Bits.assign(1024 * 1024, 0);
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> centre(16, 1008), radius(1.5f, 8.0f), jitter(-0.6f, 0.6f);
    for (int i = 0; i < n; ++i) {
        float cx = centre(rng), cy = centre(rng);
        DynArray<Vec2> pts(4, 0);
        std::vector<std::vector<Vec2>> one(1);
        for (int k = 0; k < 4; ++k) {
            double a = (k + jitter(rng) * 0.5) * 3.14159265358979 / 2;
            float r = radius(rng);
            Vec2 p(cx + r * static_cast<float>(std::cos(a)), cy + r * static_cast<float>(std::sin(a)));
            pts.Add(p);
            one[0].push_back(p);
        }
        Counter c;
        FillPolygonFixed(pts, CountPixel, CountRun, &c, 65535, false);
        q->Pixels += c.Pixels;
        q->Points.push_back(pts);
        q->Outlines.push_back(PolygonOutline(one, 1024));
    }
    return q;
}

void BenchQuadsFixed(benchmark::State& st) {
    for (auto _ : st) {
        for (const DynArray<Vec2>& p : QuadSet->Points) FillPolygonFixed(p, SinkPixel, SinkRun, &QuadSet->Canvas, 65535, false);
        benchmark::ClobberMemory();
    }
    st.counters["pixels"] = benchmark::Counter(static_cast<double>(QuadSet->Pixels), benchmark::Counter::kIsIterationInvariantRate);
}

void BenchQuadsGeneral(benchmark::State& st) {
    std::vector<DynArray<Contour>> shapes;
    for (const DynArray<Vec2>& p : QuadSet->Points) {
        DynArray<Contour> s(1, 0);
        s.Add(Contour(0, 0));
        s[0].Points = p;
        shapes.push_back(s);
    }
    for (auto _ : st) {
        for (const DynArray<Contour>& s : shapes) FillPolygon(s, SinkPixel, SinkRun, &QuadSet->Canvas, 65535, false);
        benchmark::ClobberMemory();
    }
    st.counters["pixels"] = benchmark::Counter(static_cast<double>(QuadSet->Pixels), benchmark::Counter::kIsIterationInvariantRate);
}

void BenchQuadsFreeType(benchmark::State& st) {
    for (auto _ : st) {
        for (FT_Outline& o : QuadSet->Outlines) RenderFreeType(&o, QuadSet->Canvas);
        benchmark::ClobberMemory();
    }
    st.counters["pixels"] = benchmark::Counter(static_cast<double>(QuadSet->Pixels), benchmark::Counter::kIsIterationInvariantRate);
}

// Console output plus a closing table of our CPU time over FreeType's for every case (the median
// when repetitions are asked for).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    bool ReportContext(const Context& c) override { return ConsoleReporter::ReportContext(c); }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            std::string name = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
            if (r.run_type == Run::RT_Iteration && Times.count(name) && Aggregated.count(name)) continue;
            Times[name] = r.GetAdjustedCPUTime();
            if (r.run_type == Run::RT_Aggregate) Aggregated[name] = true;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-28s %12s %12s %12s %9s %9s\n", "case (CPU us)", "ours", "FT polygon", "FT curves",
                    "ratio", "ratio/crv");
        for (const auto& kv : Times) {
            const std::string& n = kv.first;
            size_t p = n.rfind("/ours");
            if (p == std::string::npos) continue;
            std::string base = n.substr(0, p);
            double ours = kv.second;
            double ft = Get(base + "/freetype"), ftc = Get(base + "/freetype_curves");
            std::printf("%-28s %12.2f %12.2f %12.2f %9.3f %9.3f\n", base.c_str(), ours, ft, ftc,
                        ft > 0 ? ours / ft : 0.0, ftc > 0 ? ours / ftc : 0.0);
        }
    }

private:
    double Get(const std::string& n) const {
        auto it = Times.find(n);
        return it == Times.end() ? 0.0 : it->second;
    }
    std::map<std::string, double> Times;
    std::map<std::string, bool> Aggregated;
};

// ---- Instruction counts ----
// "--calls N" fills every case N times with each rasterizer, in functions of their own, and
// times nothing: run it under callgrind with --toggle-collect on CountOurs and CountFreeType
// (bench/native/filler_instructions.sh does) to read both sides' instructions from one run.

__attribute__((noinline)) void CountOurs(GlyphCase* g, int n) {
    for (int i = 0; i < n; ++i) FillPolygon(g->Contours, SinkPixel, SinkRun, &g->Ours, 65535, false);
}
__attribute__((noinline)) void CountFreeType(GlyphCase* g, int n) {
    for (int i = 0; i < n; ++i) RenderFreeType(&g->Polygon, g->Theirs);
}
__attribute__((noinline)) void CountQuadsOurs(int n) {
    for (int i = 0; i < n; ++i)
        for (const DynArray<Vec2>& p : QuadSet->Points) FillPolygonFixed(p, SinkPixel, SinkRun, &QuadSet->Canvas, 65535, false);
}
__attribute__((noinline)) void CountQuadsFreeType(int n) {
    for (int i = 0; i < n; ++i)
        for (FT_Outline& o : QuadSet->Outlines) RenderFreeType(&o, QuadSet->Canvas);
}

// ---- Paired ratios ----
// "--ratios ROUNDS" times every case in rounds: each round fills a batch with ours, then the
// same batch with FreeType, and keeps ours over theirs; the median over the rounds is steady on
// a shared machine where consecutive timings of one side swing widely.

double Seconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Median ratio, and the median times per fill of both sides, in microseconds.
template <class Ours, class Theirs>
void PairedRatio(const char* name, int rounds, int batch, Ours ours, Theirs theirs) {
    std::vector<double> ratio, a, b;
    ours(batch);  // warm both once
    theirs(batch);
    for (int r = 0; r < rounds; ++r) {
        const double t0 = Seconds();
        ours(batch);
        const double t1 = Seconds();
        theirs(batch);
        const double t2 = Seconds();
        ratio.push_back((t1 - t0) / (t2 - t1));
        a.push_back((t1 - t0) / batch * 1e6);
        b.push_back((t2 - t1) / batch * 1e6);
    }
    std::printf("%-22s %10.2f %10.2f %8.3f\n", name, Median(a), Median(b), Median(ratio));
}

void RunRatios(int rounds) {
    std::printf("%-22s %10s %10s %8s\n", "case (us per fill)", "ours", "FreeType", "ratio");
    for (GlyphCase* g : Glyphs) {
        // Batches of about a millisecond.
        const int batch = std::max(1, static_cast<int>(2000000 / std::max<long long>(1, g->Pixels + 20 * g->Edges)));
        PairedRatio(("glyph/" + g->Name).c_str(), rounds, batch,
                    [&](int n) { CountOurs(g, n); }, [&](int n) { CountFreeType(g, n); });
    }
    PairedRatio("quads10k", rounds, 1, [](int n) { CountQuadsOurs(n); }, [](int n) { CountQuadsFreeType(n); });
}

// Which case is being counted, for the script: the order of the calls below.
void RunCounts(int n) {
    for (GlyphCase* g : Glyphs) {
        std::printf("case %s\n", g->Name.c_str());
        CountOurs(g, n);
        CountFreeType(g, n);
    }
}

}  // namespace

int main(int argc, char** argv) {
#if defined(VELMORA_BENCH_SANITIZED)
    std::fprintf(stderr, "note: built with sanitizers; configure with -DVELMORA_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release for figures\n");
#endif
    if (FT_Init_FreeType(&Library)) return 1;
    int counts = 0, rounds = 0;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--calls") && i + 1 < argc) counts = std::atoi(argv[++i]);
        if (!std::strcmp(argv[i], "--ratios") && i + 1 < argc) rounds = std::atoi(argv[++i]);
        if (!std::strcmp(argv[i], "--case") && i + 1 < argc) only = argv[++i];
    }
    struct GlyphChoice {
        const char* font;
        unsigned long code;
        const char* name;
    } choices[] = {{LatinFont, 'a', "latin_a"}, {JapaneseFont, 0x3042, "kana_a"}, {JapaneseFont, 0x9B31, "kanji_utsu"}};
    for (const GlyphChoice& s : choices)
        for (int size : {50, 300, 1000}) {
            const std::string name = std::string(s.name) + "/" + std::to_string(size);
            if (!only.empty() && only != name) continue;
            GlyphCase* g = LoadGlyph(s.font, s.code, size, name);
            if (!g) {
                std::fprintf(stderr, "glyph %s at %d not available\n", s.name, size);
                continue;
            }
            const int error = LargestError(g->Contours);
            if (error > 8) {
                std::fprintf(stderr, "FAIL: %s is %d from the exact coverage\n", g->Name.c_str(), error);
                return 2;
            }
            // Both rasterizers once, to compare their pictures.
            FillPolygon(g->Contours, SinkPixel, SinkRun, &g->Ours, 65535, false);
            RenderFreeType(&g->Polygon, g->Theirs);
            int maxDiff;
            double mean = MeanDifference(g->Ours, g->Theirs, &maxDiff);
            std::fprintf(stderr, "%-18s %4dx%-4d points %5d  %-6s exact within %d  mean |ours-FT| %.3f gray levels, max %d\n",
                         g->Name.c_str(), g->Ours.W, g->Ours.H, g->Edges, MethodOf(g->Contours), error, mean, maxDiff);
            Glyphs.push_back(g);
        }
    QuadSet = MakeQuads(10000);
    if (rounds > 0) {
        RunRatios(rounds);
        return 0;
    }
    if (counts > 0) {
        if (only.empty() || only == "quads10k") {
            CountQuadsOurs(counts);
            CountQuadsFreeType(counts);
        } else {
            RunCounts(counts);
        }
        return 0;
    }

    for (GlyphCase* g : Glyphs) {
        benchmark::RegisterBenchmark(("glyph/" + g->Name + "/ours").c_str(), BenchOurs, g)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("glyph/" + g->Name + "/freetype").c_str(), BenchFreeType, g, false)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("glyph/" + g->Name + "/freetype_curves").c_str(), BenchFreeType, g, true)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("quads10k/fixed/ours", BenchQuadsFixed)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("quads10k/general", BenchQuadsGeneral)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("quads10k/fixed/freetype", BenchQuadsFreeType)->Unit(benchmark::kMicrosecond);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
