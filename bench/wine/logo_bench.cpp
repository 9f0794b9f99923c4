// Whole-logo benchmark: renders logos through Qx3DString_GetImage as a host does, for every kind
// and a few texts and shadows, and prints the median time per image as a tab-separated table.
//
// Two builds of this file:
//   logo_bench         loads Velmora2.dll from its own folder with LoadLibrary/GetProcAddress;
//                      the timings of record.
//   logo_bench_static  has the export and the effects linked in, installs the library's hooks
//                      itself and also reports the work per image from RenderStats (fit-loop
//                      renders, full-layer passes, the fitted size).
//
// Usage: logo_bench [--runs N] [--kinds 2,17,21] [--texts abc,fw10,lines2] [--shadows none,clear,blur]
//                   [--save DIR]
//        logo_bench --ratios 1 [--runs N] [--kinds ...] [--texts ...]   each kind without shadow
//                      against the simple kind, one image of every kind per round, so that a
//                      slower or faster stretch of a shared machine weighs on all kinds alike
//        logo_bench_static --phases 1 [...]   where the time of an image goes instead (below)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifdef VELMORA_BENCH_STATIC
#define VELMORA_BUILDING_DLL
#include "dialogs/preset_dlg.h"
#include "effects/glyph_source.h"
#include "effects/render_driver.h"
#include "effects/render_stats.h"
#include "effects/shared_state.h"
#include "host/library_hooks.h"
#endif
#include "bench/wine/bench_clock.h"
#include "framework/image32.h"
#include "framework/wstring.h"
#include "host/exec_effect.h"
#include "host/image_helpers.h"
#include "host/velmora2.h"

namespace {

struct TextCase {
    const char* Id;
    const char16* Text;
};
const TextCase kTexts[] = {
    {"abc", u"ABC"},
    {"fw10", u"\uFF21\uFF22\uFF23\uFF24\uFF25\uFF26\uFF27\uFF28\uFF29\uFF2A"},  // ＡＢＣＤＥＦＧＨＩＪ
    {"lines2", u"AB\r\nCD"},
};

struct KindCase {
    int Kind;
    const char* Name;
    bool Plain;  // also measured with a clear and a blurred shadow
    const char16* RockTextureFile = nullptr;
};
const KindCase kKinds[] = {
    {0, "relief", false},
    {1, "solid", false},
    {2, "simple", true},
    {3, "cut-out", false},
    {4, "edge", false},
    {5, "rock", false},
    {5, "rock-texture", false, u"\u7D20\u6750" u"01.jpg"},  // the texture old logo blocks name
    {8, "emboss", false},
    {9, "double-edge", false},
    {10, "metal", false},
    {13, "stained-glass", false},
    {17, "neon", true},
    {21, "many-steps", true},
};
const char* kShadowNames[] = {"none", "clear", "blur"};

using GetImageFn = void*(VELMORA_CALL*)(LogoRecord*, int*, int*);

// A LogoData block in GlobalAlloc memory, as a host keeps it.
void* MakeBlock(const KindCase& k, const char16* text, int shadow) {
    ExecEffect2 e;
    e.Param.Kind = k.Kind;
    if (k.RockTextureFile) e.Param.RockTextureFile = WString(k.RockTextureFile);
    e.Param.Text = WString(text);
    e.Param.ShadowType = shadow;
    std::vector<uint8_t> bytes = e.BuildLogoData();
    void* block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes.size());
    if (block) std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= s.size()) {
        size_t comma = s.find(',', start);
        if (comma == std::string::npos) comma = s.size();
        if (comma > start) out.push_back(s.substr(start, comma - start));
        start = comma + 1;
    }
    return out;
}

bool Listed(const std::vector<std::string>& list, const std::string& value) {
    return list.empty() || std::find(list.begin(), list.end(), value) != list.end();
}

struct Options {
    int Runs = 7;
    bool Phases = false;
    bool Ratios = false;
    std::vector<std::string> Kinds, Texts, Shadows;
    std::wstring SaveDir;
};

Options ParseOptions(int argc, wchar_t** argv) {
    Options o;
    auto narrow = [](const wchar_t* w) { return std::string(w, w + wcslen(w)); };
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::wstring key = argv[i];
        if (key == L"--runs")
            o.Runs = std::max(1, _wtoi(argv[i + 1]));
        else if (key == L"--kinds")
            o.Kinds = Split(narrow(argv[i + 1]));
        else if (key == L"--texts")
            o.Texts = Split(narrow(argv[i + 1]));
        else if (key == L"--save")
            o.SaveDir = argv[i + 1];
        else if (key == L"--phases")
            o.Phases = _wtoi(argv[i + 1]) != 0;
        else if (key == L"--shadows")
            o.Shadows = Split(narrow(argv[i + 1]));
        else if (key == L"--ratios")
            o.Ratios = _wtoi(argv[i + 1]) != 0;
    }
    std::replace(o.SaveDir.begin(), o.SaveDir.end(), L'/', L'\\');
    return o;
}

// Every listed case: kind, text and (for the plain kinds) shadow, in table order.
template <class Visit>
void ForEachCase(const Options& opt, Visit visit) {
    for (const KindCase& k : kKinds) {
        if (!Listed(opt.Kinds, std::to_string(k.Kind))) continue;
        for (const TextCase& t : kTexts) {
            if (!Listed(opt.Texts, t.Id)) continue;
            for (int shadow = 0; shadow <= (k.Plain ? 2 : 0); ++shadow)
                if (Listed(opt.Shadows, kShadowNames[shadow])) visit(k, t, shadow);
        }
    }
}

#ifdef VELMORA_BENCH_STATIC
// ---- Where the time goes ----
// The steps of the image export one by one, each timed, with the glyph source wrapped so that its
// share of the effect's time shows.

class TimedGlyphSource final : public GlyphSource {
public:
    explicit TimedGlyphSource(GlyphSource* inner) : inner_(inner) {}
    OutlineResult GetNativeOutline(const FontRequest& font, char16 ch, std::vector<uint8_t>* buffer,
                                   int* ascent) override {
        const double t = Now();
        OutlineResult r = inner_->GetNativeOutline(font, ch, buffer, ascent);
        Ms += Now() - t;
        ++Outlines;
        return r;
    }
    bool GetAdvance(const FontRequest& font, char16 ch, int* cx, int* cy) override {
        const double t = Now();
        bool r = inner_->GetAdvance(font, ch, cx, cy);
        Ms += Now() - t;
        ++Advances;
        return r;
    }
    double Ms = 0;
    int Outlines = 0, Advances = 0;

    GlyphSource* Inner() const { return inner_; }

private:
    GlyphSource* inner_;
};

struct PhaseTimes {
    double Prepare = 0, Effect = 0, Glyphs = 0, Crop = 0, Handover = 0, Release = 0, Total = 0;
    int Outlines = 0, Advances = 0;
};

// The export's steps (Qx3DString_GetImage) with a clock between them; the fit loop is the
// driver's own.
PhaseTimes TimePhases(LogoRecord& record) {
    PhaseTimes p;
    TimedGlyphSource glyphs(CurrentGlyphSource());
    SetGlyphSource(&glyphs);
    const double t0 = Now();
    double t = t0;
    auto lap = [&t](double& into) {
        const double n = Now();
        into += n - t;
        t = n;
    };
    void* result = nullptr;
    {
        PresetDlgCore dlg;
        dlg.SetHostRecord(&record);
        dlg.BuildFolderPaths();
        dlg.PrepareRendering();
        PresetDlgCore::SetHostRender(1);
        dlg.RenderEnabled = 1;
        lap(p.Prepare);
        dlg.FitTextSize();
        RunFitLoop(dlg.Param.Size, maxWidth, maxHeight, [&](int size) -> const Image32* {
            dlg.Param.Size = size;
            dlg.RunEffect();
            lap(p.Effect);
            dlg.CropToInk();
            lap(p.Crop);
            return ResultImage;
        });
        if (ResultImage) {
            const size_t bytes = ResultImage->Pixels.size() * 4;
            result = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes);
            if (result) BitmapToPixels(ResultImage, static_cast<uint8_t*>(result), ResultImage->Width, ResultImage->Height);
        }
        lap(p.Handover);
        dlg.ReleaseResources();
        dlg.ReleaseParams();
    }
    lap(p.Release);
    if (result) GlobalFree(result);
    p.Total = Now() - t0;
    SetGlyphSource(glyphs.Inner());
    p.Glyphs = glyphs.Ms;
    p.Effect -= glyphs.Ms;
    p.Outlines = glyphs.Outlines;
    p.Advances = glyphs.Advances;
    return p;
}
#endif

}  // namespace

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Every listed kind without shadow, round after round, with the median over the rounds of its time
// over the simple kind's on the same text.
int RunRatios(const Options& opt, GetImageFn getImage, const char* build) {
    std::printf("# logo_bench (%s): median of %d rounds after one warm-up, one image of each kind a round\n",
                build, opt.Runs);
    std::printf("kind\tname\ttext\tms\tms_min\tover_simple\n");
    int failures = 0;
    for (const TextCase& t : kTexts) {
        if (!Listed(opt.Texts, t.Id)) continue;
        std::vector<const KindCase*> kinds;
        for (const KindCase& k : kKinds)
            if (k.Kind == 2 || Listed(opt.Kinds, std::to_string(k.Kind))) kinds.push_back(&k);
        std::vector<void*> blocks;
        for (const KindCase* k : kinds) blocks.push_back(MakeBlock(*k, t.Text, 0));
        std::vector<std::vector<double>> times(kinds.size());
        std::vector<bool> ok(kinds.size(), true);
        for (int round = 0; round <= opt.Runs; ++round)
            for (size_t i = 0; i < kinds.size(); ++i) {
                if (!ok[i]) continue;
                LogoRecord record{};
                record.Data = blocks[i];
                int w = 0, h = 0;
                // The first image of a kind in a round is not timed: it would pay for the caches
                // the kind before it left cold, so a kind's time would depend on its neighbour.
                double ms = 0;
                for (int pass = 0; pass < 2 && ok[i]; ++pass) {
                    const double start = Now();
                    void* pixels = getImage(&record, &w, &h);
                    ms = Now() - start;
                    if (!pixels) ok[i] = false;
                    GlobalFree(pixels);
                }
                if (ok[i] && round > 0) times[i].push_back(ms);  // round 0 warms fonts and the heap
            }
        // Each round's time over the simple kind's in the same round: the machine's slower and
        // faster stretches cancel out.
        size_t simple = kinds.size();
        for (size_t i = 0; i < kinds.size(); ++i)
            if (kinds[i]->Kind == 2 && ok[i]) simple = i;
        for (size_t i = 0; i < kinds.size(); ++i) {
            GlobalFree(blocks[i]);
            if (!ok[i]) {
                std::printf("%d\t%s\t%s\tnone\t-\t-\n", kinds[i]->Kind, kinds[i]->Name, t.Id);
                ++failures;
                continue;
            }
            std::vector<double> ratios;
            if (simple < kinds.size() && times[simple].size() == times[i].size())
                for (size_t r = 0; r < times[i].size(); ++r)
                    if (times[simple][r] > 0) ratios.push_back(times[i][r] / times[simple][r]);
            std::printf("%d\t%s\t%s\t%.2f\t%.2f\t%.2f\n", kinds[i]->Kind, kinds[i]->Name, t.Id, Median(times[i]),
                        *std::min_element(times[i].begin(), times[i].end()), Median(ratios));
        }
        std::fflush(stdout);
    }
    return failures ? 1 : 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const Options opt = ParseOptions(argc, argv);
#ifdef VELMORA_BENCH_STATIC
    InstallLibraryHooks();
    GetImageFn getImage = &Qx3DString_GetImage;
    const char* build = "static";
#else
    HMODULE dll = LoadLibraryW(L"Velmora2.dll");
    if (!dll) {
        std::fprintf(stderr, "Velmora2.dll could not be loaded\n");
        return 1;
    }
    auto getImage = reinterpret_cast<GetImageFn>(reinterpret_cast<void*>(GetProcAddress(dll, "Qx3DString_GetImage")));
    if (!getImage) {
        std::fprintf(stderr, "Qx3DString_GetImage not exported\n");
        return 1;
    }
    const char* build = "dll";
#endif
    if (!opt.SaveDir.empty()) CreateDirectoryW(opt.SaveDir.c_str(), nullptr);
#ifdef VELMORA_BENCH_STATIC
    if (opt.Phases) {
        std::printf("# where the time goes (ms, median of %d runs; effect excludes glyphs)\n", opt.Runs);
        std::printf("kind\ttext\tshadow\tprepare\teffect\tglyphs\tcrop\thandover\trelease\ttotal\toutlines\tadvances\n");
        ForEachCase(opt, [&](const KindCase& k, const TextCase& t, int shadow) {
            void* block = MakeBlock(k, t.Text, shadow);
            LogoRecord record{};
            record.Data = block;
            std::vector<PhaseTimes> all;
            for (int run = 0; run <= opt.Runs; ++run) {
                PhaseTimes p = TimePhases(record);
                if (run > 0) all.push_back(p);
            }
            GlobalFree(block);
            auto med = [&all](double PhaseTimes::*field) {
                std::vector<double> v;
                for (const PhaseTimes& p : all) v.push_back(p.*field);
                std::sort(v.begin(), v.end());
                return v[v.size() / 2];
            };
            std::printf("%d\t%s\t%s\t%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t%d\t%d\n", k.Kind, t.Id,
                        kShadowNames[shadow], med(&PhaseTimes::Prepare), med(&PhaseTimes::Effect),
                        med(&PhaseTimes::Glyphs), med(&PhaseTimes::Crop), med(&PhaseTimes::Handover),
                        med(&PhaseTimes::Release), med(&PhaseTimes::Total), all.back().Outlines,
                        all.back().Advances);
            std::fflush(stdout);
        });
        return 0;
    }
#endif

    if (opt.Ratios) return RunRatios(opt, getImage, build);

    std::printf("# logo_bench (%s): median of %d runs after one warm-up\n", build, opt.Runs);
    std::printf("kind\tname\ttext\tshadow\tms\tms_min\twidth\theight\tsize\tfit_renders\tlayer_passes\n");
    std::fflush(stdout);
    int failures = 0;
    ForEachCase(opt, [&](const KindCase& k, const TextCase& t, int shadow) {
        void* block = MakeBlock(k, t.Text, shadow);
        LogoRecord record{};
        record.Data = block;
        std::vector<double> times;
        int w = 0, h = 0;
        bool ok = true;
        for (int run = 0; run <= opt.Runs && ok; ++run) {
#ifdef VELMORA_BENCH_STATIC
            RenderStats::Reset();
#endif
            const double start = Now();
            void* pixels = getImage(&record, &w, &h);
            const double ms = Now() - start;
            if (!pixels) {
                ok = false;
                break;
            }
            if (run == opt.Runs && !opt.SaveDir.empty()) {
                Image32 img(w, h);
                std::memcpy(img.Pixels.data(), pixels, img.Pixels.size() * 4);
                char name[96];
                std::snprintf(name, sizeof name, "\\%02d-%s-%s-%s.png", k.Kind, k.Name, t.Id,
                              kShadowNames[shadow]);
                std::wstring file = opt.SaveDir + std::wstring(name, name + std::strlen(name));
                SavePng(img, WString(reinterpret_cast<const char16*>(file.c_str())));
            }
            GlobalFree(pixels);
            if (run > 0) times.push_back(ms);  // run 0 warms fonts, caches and the heap
        }
        GlobalFree(block);
        if (!ok) {
            std::printf("%d\t%s\t%s\t%s\tnone\t-\t-\t-\t-\t-\t-\n", k.Kind, k.Name, t.Id, kShadowNames[shadow]);
            ++failures;
            std::fflush(stdout);
            return;
        }
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted[sorted.size() / 2];
        std::printf("%d\t%s\t%s\t%s\t%.1f\t%.1f\t%d\t%d\t", k.Kind, k.Name, t.Id, kShadowNames[shadow], median,
                    sorted.front(), w, h);
#ifdef VELMORA_BENCH_STATIC
        // The counters of the last run; every run of a case does the same work.
        std::printf("%d\t%lld\t%lld\n", RenderStats::LastFitSize,
                    static_cast<long long>(RenderStats::FitRenders),
                    static_cast<long long>(RenderStats::LayerPasses));
#else
        std::printf("-\t-\t-\n");
#endif
        std::fflush(stdout);
    });
    return failures ? 1 : 0;
}
