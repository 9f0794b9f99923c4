// Largest-logo benchmark: every kind rendered through Qx3DString_GetImage at the default maximum
// logo size and at the largest one the settings allow, with the text sized to fill it, and the
// time per inked pixel of the two side by side. A kind whose time per inked pixel grows with the
// size has a stage that grows faster than the pixels it draws.
//
// Usage: largest_bench [--runs N] [--large-runs N] [--kinds 0,5,10] [--side 8192]
// The default size is the shipped settings (text size 300, maximum logo size 1500); the largest
// is a maximum logo size of `side` with a text size of `side`, which the fit brings down to fill
// 95 % of it.
// Both sizes are measured in one process, one after the other per kind, so that a slower stretch
// of the shared machine weighs on a kind's two sizes alike.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#define VELMORA_BUILDING_DLL
#include "bench/wine/bench_clock.h"
#include "effects/render_stats.h"
#include "effects/shared_state.h"
#include "framework/image32.h"
#include "framework/wstring.h"
#include "host/exec_effect.h"
#include "host/library_hooks.h"
#include "host/settings.h"
#include "host/velmora2.h"

namespace {

struct KindCase {
    int Kind;
    const char* Name;
    const char16* RockTextureFile = nullptr;
};
const KindCase kKinds[] = {
    {0, "relief"},  {1, "solid"},        {2, "simple"},        {3, "cut-out"},
    {4, "edge"},    {5, "rock"},         {5, "rock-texture", u"\u7D20\u6750" u"01.jpg"},
    {8, "emboss"},  {9, "double-edge"},  {10, "metal"},         {13, "stained-glass"},
    {17, "neon"},   {21, "many-steps"},
};

void* MakeBlock(const KindCase& k) {
    ExecEffect2 e;
    e.Param.Kind = k.Kind;
    if (k.RockTextureFile) e.Param.RockTextureFile = WString(k.RockTextureFile);
    e.Param.Text = WString(u"ABC");
    std::vector<uint8_t> bytes = e.BuildLogoData();
    void* block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes.size());
    if (block) std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

struct Measure {
    bool Ok = false;
    double Ms = 0;
    int Width = 0, Height = 0, Size = 0;
    int64_t Inked = 0, FitRenders = 0;
    double NsPerInked() const { return Inked > 0 ? Ms * 1e6 / static_cast<double>(Inked) : 0; }
};

// The shipped settings file, and the same with the text size and maximum logo size of the large
// case. Two readers: the text size is read again whenever the reader changes.
int g_side = kMaxLogoSide;

class LargeSettings final : public ProfileSource {
public:
    explicit LargeSettings(std::unique_ptr<ProfileSource> inner) : inner_(std::move(inner)) {}
    WString Read(const char16* section, const char16* key) override {
        const std::u16string k(key);
        if (k == u"size" || k == u"maxWidth" || k == u"maxHeight") return WString::FromUtf8(std::to_string(g_side).c_str());
        return inner_->Read(section, key);
    }

private:
    std::unique_ptr<ProfileSource> inner_;
};

std::unique_ptr<ProfileSource> ShippedSettings() { return OpenDataFolderSettings(); }
std::unique_ptr<ProfileSource> LargestSettings() { return std::make_unique<LargeSettings>(OpenDataFolderSettings()); }

// The median of `runs` images after one warm-up, at a maximum logo size of side x side.
Measure Render(void* block, int side, int runs) {
    OpenSettingsHook = side == kDefaultLogoSide ? &ShippedSettings : &LargestSettings;
    maxWidth = side;
    maxHeight = side;
    Measure m;
    std::vector<double> times;
    for (int run = 0; run <= runs; ++run) {
        RenderStats::Reset();
        LogoRecord record{};
        record.Data = block;
        int w = 0, h = 0;
        const double start = Now();
        void* pixels = Qx3DString_GetImage(&record, &w, &h);
        const double ms = Now() - start;
        if (!pixels) return m;
        if (run == runs) {
            const uint8_t* bytes = static_cast<const uint8_t*>(pixels);
            int64_t inked = 0;
            for (size_t i = 0; i < size_t(w) * size_t(h); ++i) inked += bytes[i * 4 + 3] != 0;
            m.Inked = inked;
            m.Width = w;
            m.Height = h;
            m.Size = RenderStats::LastFitSize;
            m.FitRenders = RenderStats::FitRenders;
        }
        GlobalFree(pixels);
        if (run > 0) times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    m.Ms = times[times.size() / 2];
    m.Ok = true;
    return m;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    int runs = 5, largeRuns = 1, side = kMaxLogoSide;
    std::vector<int> kinds;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::wstring key = argv[i];
        if (key == L"--runs") runs = std::max(1, _wtoi(argv[i + 1]));
        else if (key == L"--large-runs") largeRuns = std::max(1, _wtoi(argv[i + 1]));
        else if (key == L"--side") side = std::clamp(_wtoi(argv[i + 1]), kDefaultLogoSide + 1, kMaxLogoSide);
        else if (key == L"--kinds")
            for (const wchar_t* p = argv[i + 1]; *p;) {
                kinds.push_back(_wtoi(p));
                while (*p && *p != L',') ++p;
                if (*p) ++p;
            }
    }
    InstallLibraryHooks();
    g_side = side;
    std::printf("# largest_bench: text \"ABC\" fitted to a maximum logo size of %d and of %d; medians of %d and %d"
                " images after one warm-up\n",
                kDefaultLogoSide, side, runs, largeRuns);
    std::printf("kind\tname\tdefault_ms\tdefault_w\tdefault_h\tdefault_inked\tdefault_ns_per_px\tlarge_ms\tlarge_w"
                "\tlarge_h\tlarge_inked\tlarge_ns_per_px\tlarge_size\tlarge_fit_renders\tgrowth\n");
    std::fflush(stdout);
    int failures = 0;
    for (const KindCase& k : kKinds) {
        if (!kinds.empty() && std::find(kinds.begin(), kinds.end(), k.Kind) == kinds.end()) continue;
        void* block = MakeBlock(k);
        const Measure small = Render(block, kDefaultLogoSide, runs);
        const Measure large = small.Ok ? Render(block, side, largeRuns) : Measure{};
        GlobalFree(block);
        if (!small.Ok || !large.Ok) {
            std::printf("%d\t%s\tnone\n", k.Kind, k.Name);
            ++failures;
            continue;
        }
        const double growth = small.NsPerInked() > 0 ? large.NsPerInked() / small.NsPerInked() : 0;
        std::printf("%d\t%s\t%.1f\t%d\t%d\t%lld\t%.2f\t%.1f\t%d\t%d\t%lld\t%.2f\t%d\t%lld\t%.2f\n", k.Kind, k.Name,
                    small.Ms, small.Width, small.Height, static_cast<long long>(small.Inked), small.NsPerInked(),
                    large.Ms, large.Width, large.Height, static_cast<long long>(large.Inked), large.NsPerInked(),
                    large.Size, static_cast<long long>(large.FitRenders), growth);
        std::fflush(stdout);
    }
    return failures ? 1 : 0;
}
