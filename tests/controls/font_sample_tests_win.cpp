// Face-name samples and text requests drawn by the platform: real faces through GDI, the text
// through GDI+, read back pixel by pixel.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "controls/font_sample_win.h"
#include "framework/png_write.h"
#include "host/gdiplus_win.h"
#include "host/image_helpers.h"
#include "tests/support/window_test_win.h"

using namespace wintest;
using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

Watchdog g_watchdog(60);

struct Box {
    int left = 100000, top = 100000, right = -1, bottom = -1;
    bool empty() const { return right < left; }
};

Box Where(const Image32& img, const std::function<bool(uint32_t)>& pred) {
    Box b;
    for (int y = 0; y < img.Height; ++y)
        for (int x = 0; x < img.Width; ++x)
            if (pred(img.At(x, y))) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

bool Dark(uint32_t p) { return PixelB(p) <= 128; }
bool Light(uint32_t p) { return PixelR(p) >= 200 && PixelG(p) >= 200; }

FontSampleStyle Style(const char16* face, int charset) {
    FontSampleStyle s;
    s.FaceName = WString(face);
    s.Charset = charset;
    return s;
}

// Samples stacked, each magnified, for looking at.
void SaveSheet(const std::vector<std::shared_ptr<const Image32>>& samples, const std::string& name) {
    const int zoom = 3;
    Image32 sheet(kFontSampleWidth * zoom, int(samples.size()) * (FontRowHeight + 2) * zoom, 0xFF808080u);
    for (size_t i = 0; i < samples.size(); ++i)
        for (int y = 0; y < samples[i]->Height * zoom; ++y)
            for (int x = 0; x < samples[i]->Width * zoom; ++x)
                sheet.At(x, int(i) * (FontRowHeight + 2) * zoom + y) = samples[i]->At(x / zoom, y / zoom);
    WritePng(ScreensDir() + "\\" + name, sheet);
}

TEST(MakeFontSample, LatinJapaneseAndSymbolFacesFillTheirRows) {
    ClearFontSampleCache();
    struct Case { const char16* face; int charset; } cases[] = {
        {u"DejaVu Sans", ANSI_CHARSET}, {u"IPAPGothic", SHIFTJIS_CHARSET}, {u"ＭＳ Ｐゴシック", SHIFTJIS_CHARSET},
        {u"Marlett", SYMBOL_CHARSET},
    };
    std::vector<std::shared_ptr<const Image32>> shown;
    for (const Case& c : cases) {
        const FontSampleStyle style = Style(c.face, c.charset);
        auto sample = MakeFontSample(style, kSampleFresh);
        ASSERT_TRUE(sample);
        EXPECT_EQ(sample->Width, 250);
        EXPECT_EQ(sample->Height, 20);
        for (uint32_t p : sample->Pixels) ASSERT_EQ(PixelA(p), 255);
        EXPECT_EQ(sample->At(0, 0), style.BackColor);
        EXPECT_EQ(sample->At(249, 19), style.BackColor);
        // The ink starts 4 pixels in and fills the 14 rows from row 3.
        const Box ink = Where(*sample, Dark);
        ASSERT_FALSE(ink.empty());
        EXPECT_NEAR(ink.left, 4, 1);
        EXPECT_NEAR(ink.top, 3, 1);
        EXPECT_NEAR(ink.bottom, 16, 1);
        EXPECT_GT(ink.right, 40);
        EXPECT_EQ(FontSampleCacheSize(), 0u);  // mode 0 keeps nothing
        shown.push_back(sample);
    }
    // A symbol face's name is written in the fallback face, " (SYMBOL)" after it: much wider than
    // the same name as a plain face.
    const Box symbol = Where(*shown[3], Dark);
    const Box plain = Where(*MakeFontSample(Style(u"Marlett", SHIFTJIS_CHARSET), kSampleFresh), Dark);
    EXPECT_GT(symbol.right, plain.right + 40);
    shown.push_back(MakeFontSample(Style(u"IPAMincho", SHIFTJIS_CHARSET), kSampleFresh));
    FontSampleStyle hot = Style(u"DejaVu Sans", ANSI_CHARSET);
    hot.TextColor = 0xFFFFFFFFu;
    hot.BackColor = 0xFF3399FFu;
    shown.push_back(MakeFontSample(hot, kSampleLight));
    SaveSheet(shown, "font-samples.png");
}

TEST(MakeFontSample, LightInkOnTheHighlightIsFoundByItsLightness) {
    FontSampleStyle hot = Style(u"DejaVu Sans", ANSI_CHARSET);
    hot.TextColor = 0xFFFFFFFFu;
    hot.BackColor = 0xFF3399FFu;
    auto sample = MakeFontSample(hot, kSampleLight);
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->At(0, 0), 0xFF3399FFu);
    const Box ink = Where(*sample, Light);
    ASSERT_FALSE(ink.empty());
    EXPECT_NEAR(ink.left, 4, 1);
    EXPECT_NEAR(ink.top, 3, 1);
    EXPECT_NEAR(ink.bottom, 16, 1);
    // By darkness the same text finds no ink (the highlight's blue byte is 255): plain.
    auto dark = MakeFontSample(hot, kSampleFresh);
    for (uint32_t p : dark->Pixels) ASSERT_EQ(p, 0xFF3399FFu);
}

TEST(MakeFontSample, WithoutInkTheSampleIsPlain) {
    FontSampleStyle blank = Style(u"   ", ANSI_CHARSET);  // nothing drawn
    FontSampleStyle unseen = Style(u"DejaVu Sans", ANSI_CHARSET);
    unseen.TextColor = unseen.BackColor;  // drawn, but invisible
    for (const FontSampleStyle& s : {blank, unseen}) {
        auto sample = MakeFontSample(s, kSampleFresh);
        ASSERT_TRUE(sample);
        for (uint32_t p : sample->Pixels) ASSERT_EQ(p, s.BackColor);
    }
}

TEST(MakeFontSample, TheCacheKeepsOnePicturePerFaceUntilCleared) {
    ClearFontSampleCache();
    const FontSampleStyle style = Style(u"DejaVu Serif", ANSI_CHARSET);
    auto first = MakeFontSample(style, kSampleCached);
    auto again = MakeFontSample(style, kSampleCached);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), again.get());
    EXPECT_EQ(FindFontSample(style.FaceName).get(), first.get());
    EXPECT_FALSE(FindFontSample(WString(u"dejavu serif")));  // case-sensitive
    EXPECT_EQ(FontSampleCacheSize(), 1u);
    EXPECT_NE(MakeFontSample(style, kSampleFresh).get(), first.get());  // mode 0 is always fresh
    EXPECT_EQ(FontSampleCacheSize(), 1u);

    const Image32 copy = *first;
    ClearFontSampleCache();
    EXPECT_EQ(FontSampleCacheSize(), 0u);
    EXPECT_FALSE(FindFontSample(style.FaceName));
    EXPECT_EQ(first->Pixels, copy.Pixels);  // a sample held past the clearing stays whole
    auto fresh = MakeFontSample(style, kSampleCached);
    EXPECT_NE(fresh.get(), first.get());
    EXPECT_EQ(fresh->Pixels, copy.Pixels);

    AddFontSample(nullptr, style);  // nothing to add
    EXPECT_EQ(FontSampleCacheSize(), 1u);
    ClearFontSampleCache();
}

// ---- Text requests ----

struct Canvas {
    Image32 image{200, 60, 0xFF000000u};
    WrappedBitmap bitmap{image};
    GraphicsOn graphics{bitmap.image()};
};

QxMyFontData Request(const char16* face, int flags) {
    QxMyFontData r;
    r.Text = WString(u"Abc");
    r.FaceName = WString(face);
    r.Size = 16;
    r.LayoutRect = TextBox{20, 10, 160, 40};
    r.CenterFlags = flags;
    return r;
}

TEST(DrawTextRequest, CentresTheTextAndReportsWhereItWent) {
    ASSERT_TRUE(GdiplusReady());
    Canvas c;
    QxMyFontData r = Request(u"DejaVu Sans", kCenterHorizontally | kCenterVertically);
    DrawTextRequest(c.graphics.get(), r);
    const float bw = r.ResultRect.Width - 1, bh = r.ResultRect.Height;
    EXPECT_GT(bw, 20);
    EXPECT_LT(bw, 60);
    EXPECT_NEAR(r.ResultRect.X, 20 + (160 - bw) / 2, 0.01);
    EXPECT_NEAR(r.ResultRect.Y, 10 + (40 - bh) / 2, 0.01);
    GdipFlush(c.graphics.get(), FlushIntentionSync);
    const Box ink = Where(c.image, [](uint32_t p) { return PixelR(p) > 100; });
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.left, r.ResultRect.X - 1);
    EXPECT_LE(ink.right, r.ResultRect.X + r.ResultRect.Width + 1);
    EXPECT_GE(ink.top, r.ResultRect.Y - 1);
    EXPECT_LE(ink.bottom, r.ResultRect.Y + r.ResultRect.Height + 1);

    // Without centring the text sits at the box's corner; bold is wider.
    QxMyFontData plain = Request(u"DejaVu Sans", 0), bold = Request(u"DejaVu Sans", 0);
    bold.Bold = 1;
    Canvas c2;
    DrawTextRequest(c2.graphics.get(), plain);
    DrawTextRequest(c2.graphics.get(), bold);
    EXPECT_EQ(plain.ResultRect.X, 20);
    EXPECT_EQ(plain.ResultRect.Y, 10);
    EXPECT_GT(bold.ResultRect.Width, plain.ResultRect.Width);
}

TEST(DrawTextRequest, AFaceGdiplusCannotMakeFallsBackToSansSerifAndANegativeBoxDrawsNothing) {
    ASSERT_TRUE(GdiplusReady());
    // The test prefix maps the dialog face for GDI, which GDI+ then finds too; a bare prefix (and
    // a machine without the mapping) has no family of that name, like this one.
    const wchar_t* missing = L"Velmora Missing Face";
    GpFontFamily* direct = nullptr;
    ASSERT_NE(GdipCreateFontFamilyFromName(missing, nullptr, &direct), Ok);
    Canvas c;
    QxMyFontData r = Request(u"Velmora Missing Face", kCenterHorizontally | kCenterVertically);
    DrawTextRequest(c.graphics.get(), r);
    GdipFlush(c.graphics.get(), FlushIntentionSync);
    EXPECT_FALSE(Where(c.image, [](uint32_t p) { return PixelR(p) > 100; }).empty());  // the caption shows
    EXPECT_LT(r.ResultRect.Width, 100);  // measured, not the layout box

    Canvas blank;
    QxMyFontData none = Request(u"DejaVu Sans", kCenterHorizontally);
    none.LayoutRect.Width = -5;
    none.ResultRect = TextBox{1, 2, 3, 4};
    DrawTextRequest(blank.graphics.get(), none);
    EXPECT_EQ(none.ResultRect, (TextBox{1, 2, 3, 4}));
    GdipFlush(blank.graphics.get(), FlushIntentionSync);
    for (uint32_t p : blank.image.Pixels) ASSERT_EQ(p, 0xFF000000u);

    // A box too small for the text: the text is cut to it, never drawn outside.
    Canvas small;
    QxMyFontData cut = Request(u"DejaVu Sans", 0);
    cut.Text = WString(u"A long caption");
    cut.LayoutRect = TextBox{10, 10, 30, 20};
    DrawTextRequest(small.graphics.get(), cut);
    EXPECT_EQ(cut.ResultRect.Width, 31);
    GdipFlush(small.graphics.get(), FlushIntentionSync);
    const Box ink = Where(small.image, [](uint32_t p) { return PixelR(p) > 60; });
    ASSERT_FALSE(ink.empty());
    EXPECT_LE(ink.right, 41);
}

TEST(DrawTextRequest, TheDialogFaceDrawsInTheFaceGdiMapsItTo) {
    ASSERT_TRUE(GdiplusReady());
    // The test prefix maps "MS Shell Dlg" to IPAPGothic for GDI; GDI+ alone would put a family
    // without Japanese glyphs in its place, and the caption would show boxes.
    auto draw = [](const char16* face) {
        Canvas c;
        QxMyFontData r = Request(face, 0);
        r.Text = WString(u"夕焼けゴールド");
        DrawTextRequest(c.graphics.get(), r);
        GdipFlush(c.graphics.get(), FlushIntentionSync);
        return c.image.Pixels;
    };
    const std::vector<uint32_t> mapped = draw(u"MS Shell Dlg"), direct = draw(u"IPAPGothic");
    EXPECT_EQ(mapped, direct);
    EXPECT_NE(direct, draw(u"DejaVu Sans"));
}

}  // namespace
