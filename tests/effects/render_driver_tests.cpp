#include <gtest/gtest.h>

#include <map>
#include <string>

#include "dialogs/preset_dlg.h"
#include "effects/render_driver.h"
#include "effects/shared_state.h"
#include "host/effect_param.h"
#include "host/folders.h"
#include "host/gradation_files.h"
#include "host/host_state.h"
#include "host/settings.h"
#include "host/velmora2.h"
#include "tests/support/box_glyphs.h"

namespace {

WString U8(const char* s) { return WString::FromUtf8(s); }

// ---- The settings file as a table ----
std::map<std::string, std::string>& SettingsTable() {
    static std::map<std::string, std::string> table;
    return table;
}
class TableSource : public ProfileSource {
public:
    WString Read(const char16* section, const char16* key) override {
        auto& t = SettingsTable();
        auto it = t.find(WString(section).ToUtf8() + "/" + WString(key).ToUtf8());
        return it == t.end() ? WString() : U8(it->second.c_str());
    }
};
std::unique_ptr<ProfileSource> OpenTable() { return std::make_unique<TableSource>(); }

// ---- Texture files: a path "WxH" decodes to a W x H image ----
int g_decodes = 0;
std::unique_ptr<Image32> DecodeBySize(const WString& path) {
    ++g_decodes;
    int w = 0, h = 0;
    if (std::sscanf(path.ToUtf8().c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) return nullptr;
    auto img = std::make_unique<Image32>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img->At(x, y) = PackBGRA(uint8_t(x), uint8_t(y), 0x80, 0xFF);
    return img;
}

int g_notices = 0;
void CountNotice() { ++g_notices; }

// Every process-wide value the driver touches back at its load-time value.
void ResetRenderState() {
    FreeRenderLayers();
    FreeFillTexture();
    ReleaseTextureCache();
    maxWidth = maxHeight = 0;
    EditPending = 0;
    HostRender = 1;
    RenderBusy = 0;
    ErrorCode = 0;
    DialogMode = 0;
    SelectedKindId = -1;
    LoadTextureImageHook = nullptr;
    DecodeImageHook = nullptr;
    StretchImageHook = nullptr;
    BlockSizeHook = nullptr;
    LoadFailedNoticeHook = nullptr;
    OpenSettingsHook = nullptr;
    SettingsTable().clear();
    PresetDlgCore::ForgetSettingsTextSize();
    g_decodes = 0;
    g_notices = 0;
}

class Driver : public ::testing::Test {
protected:
    BoxGlyphSource glyphs;
    void SetUp() override {
        ResetRenderState();
        SetGlyphSource(&glyphs);
        OpenSettingsHook = &OpenTable;
        DecodeImageHook = &DecodeBySize;
        LoadTextureImageHook = &LoadTextureImage;
    }
    void TearDown() override {
        SetGlyphSource(nullptr);
        ResetRenderState();
    }
};

// The main dialog without a window, with the preview and the send buttons observed.
class ObservedDlg : public PresetDlgCore {
public:
    int Cleared = 0, Shown = 0;
    int ShownW = 0, ShownH = 0;
    std::vector<int> SendStates;
    bool Buttons = false;

protected:
    void ClearPreviewImage() override { ++Cleared; }
    void SetPreviewImage(const Image32& img) override {
        ++Shown;
        ShownW = img.Width;
        ShownH = img.Height;
    }
    bool HasSendButtons() const override { return Buttons; }
    void SetSendButtonsEnabled(int e) override { SendStates.push_back(e); }
};

// The image export's steps up to the render.
void HostRenderSteps(PresetDlgCore& dlg, LogoRecord* record) {
    dlg.SetHostRecord(record);
    dlg.PrepareRendering();
    PresetDlgCore::SetHostRender(1);
    dlg.RenderEnabled = 1;
    dlg.UpdatePreview(1);
}

}  // namespace

TEST(BoxFit, ShrinksIntoTheHostBoxKeepingTheAspect) {
    struct Case {
        int w, h, bw, bh, ew, eh;
    } cases[] = {
        {400, 200, 100, 100, 100, 50},   {400, 200, 1000, 50, 100, 50},
        {400, 200, 500, 300, 400, 200},  {400, 200, 0, 100, 400, 200},
        {400, 200, 100, 0, 400, 200},    {400, 200, -5, -5, 400, 200},
        {400, 200, 400, 200, 400, 200},  {200, 400, 100, 100, 50, 100},
        {2000, 10, 100, 100, 100, 1},    {10, 2000, 100, 100, 1, 100},
        {3, 2, 1, 1, 1, 1},              {0, 0, 100, 100, 0, 0},
        {INT32_MAX, 1000, INT32_MAX - 1, 1000, INT32_MAX - 1, 999},
    };
    for (const Case& c : cases) {
        int w = -1, h = -1;
        FitIntoBox(c.w, c.h, c.bw, c.bh, &w, &h);
        EXPECT_EQ(w, c.ew) << c.w << "x" << c.h << " into " << c.bw << "x" << c.bh;
        EXPECT_EQ(h, c.eh) << c.w << "x" << c.h << " into " << c.bw << "x" << c.bh;
    }
}

TEST(TextMeasures, LinesAndWidestLine) {
    struct Case {
        const char* text;
        int lines, chars, widest;  // widest at size 300
    } cases[] = {
        {"", 0, 0, 0},
        {"ABC", 1, 3, 450},
        {"A\r\n", 1, 1, 150},
        {"A\r\nB", 2, 1, 150},
        {"\r\n", 1, 0, 0},
        {"AB\r\n\r\nあいう", 3, 3, 900},
        {"ABCD\nあ", 2, 4, 600},
        {"A\rB", 1, 2, 300},
        {"\xc3\xbf\xc4\x80", 1, 2, 450},  // U+00FF counts half, U+0100 whole
    };
    for (const Case& c : cases) {
        WString t = U8(c.text);
        EXPECT_EQ(CountTextLines(t), c.lines) << c.text;
        int widest = -1;
        EXPECT_EQ(MeasureWidestLine(t, 300, &widest), c.chars) << c.text;
        EXPECT_EQ(widest, c.widest) << c.text;
    }
    // Odd sizes halve with truncation.
    int widest = 0;
    MeasureWidestLine(U8("AB"), 301, &widest);
    EXPECT_EQ(widest, 300);
}

TEST(FitEstimate, SizeThatFits95PercentOfTheMaximumWidth) {
    struct Case {
        const char* text;
        int letterSpacing, lineSpacing, ini, maxW, size;
    } cases[] = {
        {"ABC", 0, 0, 300, 1500, 300},
        {"あいうえおかきくけこ", 0, 0, 300, 1500, 142},
        {"ABCDEFGHIJ", 0, 0, 300, 1500, 285},
        {"ABCDEFGHI", 0, 0, 300, 1500, 300},     // 1350 fits the limit 1425
        {"ABC", 100, 0, 300, 1500, 300},          // 450 + 2 x 300 = 1050
        {"ABCDEF", 100, 0, 300, 1500, 178},       // 900 + 5 x 300 = 2400
        {"A\r\nB\r\nC\r\nD\r\nE", 0, 0, 300, 1500, 285},  // height 1500
        {"A\r\nB\r\nC\r\nD", 0, 50, 300, 1500, 259},      // 1200 + 3 x 150 = 1650
        {"A\r\nB", 0, 0, 300, 64, 30},            // limit int(60.8) = 60, M = 600: 300 / 10
        {"", 0, 0, 300, 1500, 300},
    };
    for (const Case& c : cases) {
        EffectParam p;
        p.Text = U8(c.text);
        p.LetterSpacing = c.letterSpacing;
        p.LineSpacing = c.lineSpacing;
        EXPECT_EQ(EstimateFitSize(p, c.ini, c.maxW), c.size) << c.text;
    }
}

TEST(FitEstimate, OutsideValuesStayBoundedAndPositive) {
    EffectParam p;
    p.Text = WString(std::u16string(200000, u'あ'));
    EXPECT_EQ(EstimateFitSize(p, 300, 1500), 1);  // never 0: that is the font mapper's default
    p.Text = U8("AB");
    p.LetterSpacing = INT32_MAX;
    EXPECT_GE(EstimateFitSize(p, 100000, 1500), 1);
    p.LetterSpacing = INT32_MIN;  // a negative block width leaves the height to decide
    EXPECT_EQ(EstimateFitSize(p, 300, 1500), 300);
    EXPECT_EQ(EstimateFitSize(p, 300, 0), 1);
}

TEST(FitLoop, LowersBy10UntilTheResultFits) {
    EXPECT_FALSE(ExceedsLogoSize(1425, 1425, 1500, 1500));
    EXPECT_TRUE(ExceedsLogoSize(1500, 100, 1500, 1500));
    EXPECT_TRUE(ExceedsLogoSize(100, 1426, 1500, 1500));
    // A result as wide as five times the size: fits 95 % of 1500 at 285 or below.
    Image32 img;
    std::vector<int> sizes;
    FitOutcome out = RunFitLoop(300, 1500, 1500, [&](int s) -> const Image32* {
        sizes.push_back(s);
        img = Image32(5 * s, 10);
        return &img;
    });
    // 290 would give 1450, sure to exceed too: it is passed over.
    EXPECT_EQ(sizes, (std::vector<int>{300, 280}));
    EXPECT_EQ(out.Size, 280);
    EXPECT_EQ(out.Renders, 2);
    EXPECT_EQ(out.Result, &img);
}

// Whatever the ink does as the size drops, the loop ends where lowering by 10 one render at a time
// ends, and a logo as large as the settings allow takes a few renders, not one per step.
TEST(FitLoop, EndsWhereSteppingBy10EndsInAFewRenders) {
    struct Case {
        const char* name;
        int start, maxSide;
        std::function<int(int)> extent;  // crop width at a size
        int mostRenders;
    } cases[] = {
        {"in proportion", 5188, 8192, [](int s) { return s * 2; }, 4},
        {"in proportion, capped by the crop", 5188, 8192, [](int s) { return std::min(s * 2, 8192); }, 9},
        {"plus a fixed margin", 5188, 8192, [](int s) { return s * 2 + 300; }, 5},
        {"a pen that grows with the size", 5188, 8192, [](int s) { return s * 2 + s / 8 + 18; }, 4},
        {"rounded to 8 pixels", 5188, 8192, [](int s) { return (s * 19 / 10 + 7) / 8 * 8; }, 4},
        {"the default size", 300, 1500, [](int s) { return s * 5; }, 2},
        {"a fixed size that never fits", 95, 300, [](int) { return 400; }, 5},
        {"already fits", 300, 1500, [](int s) { return s; }, 1},
    };
    for (const Case& c : cases) {
        int stepped = c.start;
        while (ExceedsLogoSize(c.extent(stepped), 10, c.maxSide, c.maxSide) && stepped - 10 >= kSmallestFitSize)
            stepped -= 10;
        Image32 img;
        FitOutcome out = RunFitLoop(c.start, c.maxSide, c.maxSide, [&](int s) -> const Image32* {
            img = Image32(c.extent(s), 10);
            return &img;
        });
        EXPECT_EQ(out.Size, stepped) << c.name;
        EXPECT_LE(out.Renders, c.mostRenders) << c.name;  // stepping: up to 146
        EXPECT_EQ(img.Width, c.extent(stepped)) << c.name;  // the last render is the one kept
    }
}

// A text twice as wide as its size, fitted to 8192: the crop is cut at 8192 and the layer at 8692.
// Told the ink's uncut width, the loop passes over more and still ends on the same size.
TEST(FitLoop, ACutCropJudgedByItsUncutInk) {
    auto crop = [](int s) { return std::min(2 * s, 8192); };
    auto ink = [](int s) { return std::min(2 * s, 8692); };
    Image32 img;
    int last = 0;
    auto render = [&](int s) -> const Image32* {
        last = s;
        img = Image32(crop(s), 10);
        return &img;
    };
    const FitOutcome cutOnly = RunFitLoop(5188, 8192, 8192, render);
    const FitOutcome told = RunFitLoop(5188, 8192, 8192, render, [&] { return InkSize{ink(last), 10}; });
    EXPECT_EQ(cutOnly.Size, 3888);  // the first of 5188, 5178, ... with 2 x size <= 7782.4
    EXPECT_EQ(told.Size, 3888);
    EXPECT_LT(told.Renders, cutOnly.Renders);
    EXPECT_LE(told.Renders, 6);
    // An uncut size smaller than the crop (unknown) changes nothing.
    const FitOutcome zero = RunFitLoop(5188, 8192, 8192, render, [] { return InkSize{}; });
    EXPECT_EQ(zero.Size, 3888);
    EXPECT_EQ(zero.Renders, cutOnly.Renders);
}

TEST(FitLoop, StopsAtTheSmallestSizeKeepingTheLastResult) {
    Image32 img(5000, 5000);
    std::vector<int> sizes;
    FitOutcome out = RunFitLoop(95, 1500, 1500, [&](int s) -> const Image32* {
        sizes.push_back(s);
        return &img;
    });
    // 85 to 35 would still be far too large: passed over.
    EXPECT_EQ(sizes, (std::vector<int>{95, 25, 15}));
    EXPECT_EQ(out.Result, &img);
    // Starting below the smallest size renders once.
    sizes.clear();
    out = RunFitLoop(3, 1500, 1500, [&](int s) -> const Image32* {
        sizes.push_back(s);
        return &img;
    });
    EXPECT_EQ(sizes, (std::vector<int>{3}));
    // Nothing inked ends the loop at once.
    out = RunFitLoop(300, 1500, 1500, [&](int) -> const Image32* { return nullptr; });
    EXPECT_EQ(out.Renders, 1);
    EXPECT_EQ(out.Result, nullptr);
}

TEST(TextureSize, FitsOrScalesAndCapsEachSide) {
    struct Case {
        int iw, ih, fit, minH, scale, w, h;
    } cases[] = {
        {3000, 1000, 0, 0, 100, 2000, 1000},  // each side capped alone
        {3000, 1000, 0, 0, 0, 1, 1},
        {400, 200, 0, 0, 50, 200, 100},
        {400, 200, 0, 0, 600, 2000, 1200},
        {400, 200, 0, 0, -100, 1, 1},
        {400, 200, 300, 0, 100, 300, 150},
        {400, 200, 300, 200, 100, 400, 200},  // raised to the minimum height
        {1000, 10, 50, 0, 100, 50, 1},        // never 0
        {100, 100, -20000, -20000, 100, 1, 1},  // a fit to a text without ink
        {100, 100, 5000, 0, 100, 2000, 2000},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        TextureTargetSize(c.iw, c.ih, c.fit, c.minH, c.scale, &w, &h);
        EXPECT_EQ(w, c.w) << c.iw << "x" << c.ih << " fit " << c.fit << " scale " << c.scale;
        EXPECT_EQ(h, c.h) << c.iw << "x" << c.ih << " fit " << c.fit << " scale " << c.scale;
    }
}

TEST_F(Driver, TextureLoadingKeepsOrFreesTheFillAsTheCaseAsks) {
    EffectParam p;
    p.FillKind = 1;
    p.TextureScale = 100;
    ASSERT_EQ(LoadTextureImage(U8("3000x1000"), &p, 0, 0), 1);
    ASSERT_NE(FillTexture, nullptr);
    EXPECT_EQ(FillTexture->Width, 2000);
    EXPECT_EQ(FillTexture->Height, 1000);
    Image32* made = FillTexture;
    // Another fill or no path: 0, and the texture stays.
    p.FillKind = 2;
    EXPECT_EQ(LoadTextureImage(U8("3000x1000"), &p, 0, 0), 0);
    p.FillKind = 1;
    EXPECT_EQ(LoadTextureImage(WString(), &p, 0, 0), 0);
    EXPECT_EQ(LoadTextureImage(U8("3000x1000"), nullptr, 0, 0), 0);
    EXPECT_EQ(FillTexture, made);
    // A file that cannot be decoded leaves no texture.
    EXPECT_EQ(LoadTextureImage(U8("broken"), &p, 0, 0), 0);
    EXPECT_EQ(FillTexture, nullptr);
}

TEST_F(Driver, TheMaskReloadReadsTheFileOnce) {
    EffectParam p;
    p.FillKind = 1;
    WString path = U8("64x32");
    for (int i = 0; i < 5; ++i) ASSERT_EQ(LoadTextureImage(path, &p, 200, 0), 1);
    EXPECT_EQ(g_decodes, 1);
    EXPECT_EQ(FillTexture->Width, 200);
    EXPECT_EQ(FillTexture->Height, 100);
    ASSERT_EQ(LoadTextureImage(path, &p, 100, 0), 1);
    EXPECT_EQ(FillTexture->Width, 100);
    EXPECT_EQ(g_decodes, 1);
    // At its own size the texture is the file's pixels.
    ASSERT_EQ(LoadTextureImage(path, &p, 0, 0), 1);
    EXPECT_EQ(FillTexture->At(5, 7), PackBGRA(5, 7, 0x80, 0xFF));
    // A texture someone else put in its place is not mistaken for the cached one.
    delete FillTexture;
    FillTexture = new Image32(64, 32, 0xFF00FF00u);
    ASSERT_EQ(LoadTextureImage(path, &p, 0, 0), 1);
    EXPECT_EQ(FillTexture->At(5, 7), PackBGRA(5, 7, 0x80, 0xFF));
    ReleaseTextureCache();
    LoadTextureImage(path, &p, 0, 0);
    EXPECT_EQ(g_decodes, 2);
}

TEST_F(Driver, GradientSampleIs200Square) {
    EffectParam p;
    LoadGradientSample(p);
    EXPECT_EQ(FillTexture, nullptr);
    p.Gradation = new GradationItem();
    GradationPoint a, b;
    a.Color = ColorRGB(255, 0, 0);
    b.Color = ColorRGB(0, 0, 255);
    b.Position = 1000;
    p.Gradation->Points = {a, b};
    LoadGradientSample(p);
    ASSERT_NE(FillTexture, nullptr);
    EXPECT_EQ(FillTexture->Width, 200);
    EXPECT_EQ(FillTexture->Height, 200);
    EXPECT_EQ(PixelA(FillTexture->At(0, 0)), 255);
    EXPECT_EQ(PixelR(FillTexture->At(0, 0)), 255);
    EXPECT_EQ(PixelB(FillTexture->At(199, 0)), 255);
}

TEST_F(Driver, MaximumLogoSizeSettlesOnce) {
    SettleMaxLogoSize();
    EXPECT_EQ(maxWidth, 1500);
    EXPECT_EQ(maxHeight, 1500);
    maxWidth = maxHeight = 0;
    SettingsTable() = {{"VelmoraParam/maxWidth", "1200"}, {"VelmoraParam/maxHeight", "300"}};
    SettleMaxLogoSize();
    EXPECT_EQ(maxWidth, 1200);
    EXPECT_EQ(maxHeight, 1200);  // the lazy path takes the width for both
    SettingsTable() = {{"VelmoraParam/maxWidth", "900"}};
    SettleMaxLogoSize();
    EXPECT_EQ(maxWidth, 1200);
    maxHeight = 0;
    SettleMaxLogoSize();
    EXPECT_EQ(maxHeight, 1200);
    maxWidth = maxHeight = 0;
    SettingsTable() = {{"VelmoraParam/maxWidth", "-4"}};
    SettleMaxLogoSize();
    EXPECT_EQ(maxWidth, 1500);
}

int g_tableOpens = 0;
std::unique_ptr<ProfileSource> OpenTableCounted() {
    ++g_tableOpens;
    return OpenTable();
}

TEST_F(Driver, TheSettingsTextSizeIsReadOncePerProcess) {
    maxWidth = maxHeight = 1500;
    OpenSettingsHook = &OpenTableCounted;
    g_tableOpens = 0;
    SettingsTable() = {{"VelmoraParam/size", "200"}};
    {
        PresetDlgCore dlg;
        dlg.FitTextSize();
        EXPECT_EQ(dlg.IniTextSize, 200);
        EXPECT_EQ(g_tableOpens, 1);
    }
    // A later dialog (the next image) keeps the size without opening the file again.
    SettingsTable() = {{"VelmoraParam/size", "250"}};
    {
        PresetDlgCore dlg;
        dlg.FitTextSize();
        EXPECT_EQ(dlg.IniTextSize, 200);
        EXPECT_EQ(g_tableOpens, 1);
    }
    // Settings from another reader are read afresh; so is a data folder moved elsewhere.
    OpenSettingsHook = &OpenTable;
    {
        PresetDlgCore dlg;
        dlg.FitTextSize();
        EXPECT_EQ(dlg.IniTextSize, 250);
    }
    OpenSettingsHook = &OpenTableCounted;
    SettingsTable().clear();
    SetFolderPaths(U8("C:\\elsewhere\\lib.dll"), U8("C:\\Roaming"));
    {
        PresetDlgCore dlg;
        dlg.FitTextSize();
        EXPECT_EQ(dlg.IniTextSize, 300);  // absent: the default
        EXPECT_EQ(g_tableOpens, 2);
    }
    ClearFolderPaths();
    // Forgetting it reads the file on the next fit.
    SettingsTable() = {{"VelmoraParam/size", "180"}};
    PresetDlgCore::ForgetSettingsTextSize();
    PresetDlgCore dlg;
    dlg.FitTextSize();
    EXPECT_EQ(dlg.IniTextSize, 180);
    EXPECT_EQ(g_tableOpens, 3);
    // "abc" has no digits: a size of 0, kept like any other (the fit still renders at size 1).
    SettingsTable() = {{"VelmoraParam/size", "abc"}};
    PresetDlgCore::ForgetSettingsTextSize();
    for (int i = 0; i < 2; ++i) {
        PresetDlgCore d;
        d.Param.Text = U8("ABC");
        d.FitTextSize();
        EXPECT_EQ(d.IniTextSize, 0);
        EXPECT_EQ(d.Param.Size, 1);
    }
    EXPECT_EQ(g_tableOpens, 4);
}

TEST_F(Driver, ConstructionSetsTheDialogFlags) {
    EditPending = 1;
    HostRender = 1;
    DialogMode = 0;
    SelectedKindId = 5;
    PresetDlgCore dlg;
    EXPECT_EQ(EditPending, 0);
    EXPECT_EQ(HostRender, 0);
    EXPECT_EQ(DialogMode, 1);
    EXPECT_EQ(SelectedKindId, -1);
    EXPECT_EQ(dlg.RenderEnabled, 0);
    EXPECT_EQ(dlg.PreviewEnabled, 1);
    PresetDlgCore::SetHostRender(1);
    EXPECT_EQ(HostRender, 1);
}

TEST_F(Driver, FirstExportWithoutASizeMakes2000SquareLayers) {
    PresetDlgCore dlg;
    dlg.PrepareRendering();
    EXPECT_EQ(maxWidth, 1500);
    EXPECT_EQ(maxHeight, 1500);
    for (Image32* layer : {OutputLayer, TextLayer, ShadowLayer}) {
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->Width, 2000);
        EXPECT_EQ(layer->Height, 2000);
    }
    EXPECT_EQ(dlg.HostDataLoaded, 0);
    EXPECT_EQ(FillTexture, nullptr);
}

TEST_F(Driver, PrepareDecodesTheHostBlockOrReportsIt) {
    maxWidth = maxHeight = 300;
    ExecEffect2 source;
    source.Param.Kind = 4;
    source.Param.Text = U8("Logo");
    source.Param.FillKind = 1;
    source.Param.TexturePath = U8("40x20");
    std::vector<uint8_t> block = source.BuildLogoData();
    LogoRecord record{};
    record.Data = block.data();
    record.BackgroundColor = 0x123456;
    {
        PresetDlgCore dlg;
        dlg.SetHostRecord(&record);
        LoadFailedNoticeHook = &CountNotice;
        dlg.PrepareRendering();
        EXPECT_EQ(dlg.HostDataLoaded, 1);
        EXPECT_EQ(dlg.Param.Kind, 4);
        EXPECT_EQ(dlg.Param.Text, U8("Logo"));
        EXPECT_EQ(dlg.BackgroundColor, 0x123456u);
        EXPECT_EQ(ErrorCode, 0);
        EXPECT_EQ(g_notices, 0);
        ASSERT_NE(FillTexture, nullptr);  // the texture fill is loaded at its scale
        EXPECT_EQ(FillTexture->Width, 40);
    }
    // An undecodable block: -100, the notice while DialogMode is set, rendering goes on.
    std::vector<uint8_t> bad = {8, 0, 0, 0, 9, 0, 0, 0, 1, 2, 3, 4};
    record.Data = bad.data();
    for (int mode : {1, 0}) {
        g_notices = 0;
        ErrorCode = 0;
        PresetDlgCore dlg;
        DialogMode = mode;
        dlg.SetHostRecord(&record);
        dlg.PrepareRendering();
        EXPECT_EQ(ErrorCode, kErrorUndecodable);
        EXPECT_EQ(dlg.HostDataLoaded, 0);
        EXPECT_EQ(g_notices, mode);
        EXPECT_NE(OutputLayer, nullptr);
    }
}

TEST_F(Driver, HostRenderFitsAndKeepsTheParametersOwnSize) {
    maxWidth = maxHeight = 1500;
    PresetDlgCore dlg;
    dlg.Param.Text = U8("あいうえおかきくけこ");
    dlg.Param.Size = 77;
    HostRenderSteps(dlg, nullptr);
    ASSERT_NE(ResultImage, nullptr);
    // Box glyphs: ten wide boxes at size 142, each 0.8 x 142 wide, advancing 142.
    EXPECT_EQ(dlg.LastFitRenders, 1);
    ASSERT_NE(dlg.LastRendered, nullptr);
    EXPECT_EQ(dlg.LastRendered->Size, 142);
    EXPECT_EQ(dlg.Param.Size, 77);
    EXPECT_EQ(dlg.IniTextSize, 300);
    EXPECT_LE(ResultImage->Width, 1425);
    EXPECT_GT(ResultImage->Width, 1250);
    dlg.ReleaseResources();
    EXPECT_EQ(ResultImage, nullptr);
    EXPECT_EQ(OutputLayer, nullptr);
    EXPECT_EQ(TextLayer, nullptr);
    EXPECT_EQ(ShadowLayer, nullptr);
    EXPECT_EQ(dlg.LastRendered, nullptr);
}

TEST_F(Driver, TooTallResultsAreRenderedSmallerUntilTheyFit) {
    // The estimate looks at the width only; a low maximum height is met by the loop: box glyphs
    // are 0.8 x size tall, and 0.95 x 200 = 190 first holds at size 230.
    maxWidth = 1500;
    maxHeight = 200;
    ObservedDlg dlg;
    dlg.Param.Text = U8("ABC");
    HostRenderSteps(dlg, nullptr);
    ASSERT_NE(ResultImage, nullptr);
    // 300 is cut at 200 but inked 240 high: 290 to 250 are sure to be too tall; 240, then 230.
    EXPECT_EQ(dlg.LastFitRenders, 3);
    EXPECT_EQ(ResultImage->Height, 184);
    EXPECT_EQ(dlg.Shown, 1);
    EXPECT_EQ(dlg.ShownH, 184);
    EXPECT_EQ(dlg.Param.Size, 200);
    EXPECT_EQ(dlg.LastRendered->Size, 300);  // the snapshot holds the estimate's size
    dlg.ReleaseResources();
}

TEST_F(Driver, AGlyphThatNeverFitsEndsAtTheSmallestSize) {
    maxWidth = maxHeight = 400;
    // One outline of fixed pixel size, whatever the requested size: 400 x 400 is above
    // 0.95 x 400 at every size.
    BoxGlyphSource::Glyph big;
    big.Outline = NativeOutlineBuilder::Rect(0, 300, 400, -100);
    big.Ascent = 300;
    big.Advance = 400;
    glyphs.Overrides[u'X'] = big;
    ObservedDlg dlg;
    dlg.Param.Text = U8("X");
    HostRenderSteps(dlg, nullptr);
    ASSERT_NE(ResultImage, nullptr);
    EXPECT_EQ(dlg.LastFitRenders, 29);  // 300 down to 10, but for one size sure to be too large
    EXPECT_EQ(dlg.Shown, 1);
    EXPECT_EQ(ResultImage->Width, 400);
    EXPECT_EQ(ResultImage->Height, 400);
    EXPECT_EQ(dlg.Param.Size, 200);
    dlg.ReleaseResources();
}

TEST_F(Driver, BlankTextRendersNothingAndDisablesSending) {
    maxWidth = maxHeight = 300;
    ObservedDlg dlg;
    dlg.Buttons = true;
    dlg.Param.Text = U8("\xe3\x80\x80 \r\n");
    HostRenderSteps(dlg, nullptr);
    EXPECT_EQ(dlg.Cleared, 1);
    EXPECT_EQ(dlg.Shown, 0);
    EXPECT_EQ(dlg.LastRendered, nullptr);
    EXPECT_EQ(dlg.SendStates, (std::vector<int>{0, 0}));
    // With a visible text the buttons come back on after the render.
    dlg.SendStates.clear();
    dlg.Param.Text = U8("A");
    dlg.UpdatePreview(1);
    EXPECT_EQ(dlg.SendStates, (std::vector<int>{0, 1}));
    // ...but not while an edit is pending.
    dlg.SendStates.clear();
    EditPending = 1;
    dlg.UpdatePreview(1);
    EXPECT_EQ(dlg.SendStates, (std::vector<int>{0}));
    EditPending = 0;
    dlg.ReleaseResources();
}

TEST_F(Driver, UnforcedUpdatesRenderOnlyAfterAChange) {
    maxWidth = maxHeight = 300;
    ObservedDlg dlg;
    dlg.PrepareRendering();
    dlg.RenderEnabled = 1;
    PresetDlgCore::SetHostRender(1);
    dlg.UpdatePreview(0);  // nothing rendered yet
    EXPECT_EQ(dlg.Shown + dlg.Cleared, 0);
    dlg.Param.Text = U8("AB");
    dlg.Param.Size = 300;
    dlg.UpdatePreview(1);
    EXPECT_EQ(dlg.Shown, 1);
    // The snapshot holds the fitted size ("AB" at 300 is 300 high, above 0.95 x 300), so
    // unchanged parameters still differ from it.
    EXPECT_LT(dlg.LastRendered->Size, 300);
    dlg.UpdatePreview(0);
    EXPECT_EQ(dlg.Shown, 2);
    // With the parameters at the snapshot's size nothing is rendered.
    dlg.Param.Size = dlg.LastRendered->Size;
    dlg.UpdatePreview(0);
    EXPECT_EQ(dlg.Shown, 2);
    dlg.PreviewEnabled = 0;
    dlg.UpdatePreview(1);
    EXPECT_EQ(dlg.Shown, 2);
    dlg.ReleaseResources();
}

TEST_F(Driver, DialogRendersStayEmpty) {
    // RenderEnabled stays 0 in the dialogs: the output is cleared and nothing is inked.
    maxWidth = maxHeight = 300;
    ObservedDlg dlg;
    dlg.Param.Text = U8("ABC");
    dlg.PrepareRendering();
    OutputLayer->At(10, 10) = 0xFFFFFFFFu;
    dlg.UpdatePreview(1);
    EXPECT_EQ(ResultImage, nullptr);
    EXPECT_EQ(dlg.Cleared, 1);
    EXPECT_EQ(OutputLayer->At(10, 10), 0u);
    dlg.ReleaseResources();
}

TEST_F(Driver, ReleaseEmptiesTheUserGradientsAndThePresetOrder) {
    UserGradients().Items.push_back(std::make_unique<GradationItem>());
    PresetDlgCore dlg;
    dlg.PresetOrder = {U8("Red")};
    dlg.Param.FillKind = 2;
    dlg.Param.Gradation = new GradationItem();
    dlg.Param.Gradation->Points.resize(2);
    dlg.Param.Gradation->Points[1].Position = 1000;
    maxWidth = maxHeight = 100;
    dlg.PrepareRendering();
    ASSERT_NE(FillTexture, nullptr);
    EXPECT_EQ(FillTexture->Width, 200);
    dlg.ReleaseResources();
    EXPECT_EQ(FillTexture, nullptr);
    EXPECT_EQ(UserGradients().Count(), 0);
    EXPECT_TRUE(dlg.PresetOrder.empty());
    dlg.ReleaseParams();
    EXPECT_EQ(dlg.Param.Gradation, nullptr);
}
