// The folder walk, and the presets the build installs next to the library (Wine in CI).
#include <windows.h>

#include <objidl.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/file.h"
#include "framework/image32.h"
#include "host/folders.h"
#include "host/image_helpers.h"
#include "host/preset_library.h"
#include "host/settings.h"
#include "tools/preset_list.h"

namespace {

// Turns UTF-8 literals, the Japanese names among them, into the wide strings the host code takes.
WString U8(const char* s) { return WString::FromUtf8(s); }
// The cast relies on wchar_t being 16 bits wide on Windows, as char16 is. Nothing is copied: the
// pointer belongs to s, so pass the result straight to a call and don't keep it when s is a
// temporary.
const wchar_t* W(const WString& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
WString U(const wchar_t* s) { return WString(reinterpret_cast<const char16*>(s)); }

// A Unix path of the build as Wine sees it: the Z: drive maps the root.
WString WinePath(const char* unixPath) {
    // "/build/data" becomes "\build\data" and then "Z:\build\data". A path that starts with
    // anything but a slash gets no drive.
    WString path = U8(unixPath);
    for (char16& c : path.str())
        if (c == u'/') c = u'\\';
    if (path.At(0) == u'\\') path = U8("Z:") + path;
    return path;
}

WString TempDir(const char* name) {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    // GetTempPathW returns a path that ends in a backslash, so the name is appended without one.
    WString dir = U(base) + U8(name);
    // The result is ignored because the folder may exist from an earlier run. Its content is then
    // still there, so tests must write the same names each time.
    CreateDirectoryW(W(dir), nullptr);
    return dir;
}

// An ASSERT needs a function returning void, and a failure leaves only this helper: the calling
// test is marked failed but runs on.
void Touch(const WString& path) {
    const char byte = 0;
    ASSERT_TRUE(WriteFileAtomic(path, &byte, 1));
}

// Sorted because a folder walk promises no order. Texts below keeps the order it is given, since
// there the order is what gets tested.
std::vector<std::string> Titles(const std::vector<WString>& paths) {
    std::vector<std::string> out;
    for (const WString& p : paths) out.push_back(PathFileName(p).ToUtf8());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> Texts(const std::vector<WString>& v) {
    std::vector<std::string> out;
    for (const WString& s : v) out.push_back(s.ToUtf8());
    return out;
}

// kPresets is built from kData, so the two must stay in this order: constants in one file are
// initialised from top to bottom.
const WString kData = WinePath(VELMORA_SHIPPED_DATA);
const WString kPresets = kData + U8("\\preset");

// The list the build made the presets from serves as the expected result. EXPECT is used because
// an ASSERT can't stand in a function that returns a value.
std::vector<PresetDefinition> ShippedList() {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadWholeFile(WinePath(VELMORA_PRESET_LIST), bytes));
    return ParsePresetList(VELMORA_PRESET_LIST, std::string(bytes.begin(), bytes.end()));
}

}  // namespace

TEST(PresetFolder, FindsThePresetFilesAndNothingElse) {
    WString dir = TempDir("velmora-preset-walk");
    // Both spellings of the extension count. "c.KPW.bak" and "e.KPWX" contain it without ending in
    // it; the second can also slip through a "*.KPW" search, because Windows matches short 8.3
    // names too.
    for (const char* name : {"a.KPW", "b.kpw", "金属1.KPW", "c.KPW.bak", "d.txt", "e.KPWX"}) Touch(dir + U8("\\") + U8(name));
    // A folder whose name has the right extension must not be taken for a preset.
    CreateDirectoryW(W(dir + U8("\\folder.KPW")), nullptr);
    std::vector<WString> files = FindPresetFiles(dir);
    EXPECT_EQ(Titles(files), std::vector<std::string>({"a.KPW", "b.kpw", "金属1.KPW"}));
    // Results are full paths: the folder, one separator (the + 1), then the name.
    for (const WString& f : files) EXPECT_EQ(f.Mid(0, dir.Length() + 1), dir + U8("\\"));

    // A missing folder, and paths that were never built, list nothing: an empty folder would
    // otherwise name the root of the current drive.
    EXPECT_TRUE(FindPresetFiles(dir + U8("\\missing")).empty());
    EXPECT_TRUE(FindPresetFiles(WString()).empty());
}

TEST(InstalledPresets, AreListedInTheOrderOfTheSettingsFile) {
    std::vector<PresetDefinition> list = ShippedList();
    std::vector<std::string> names;
    for (const PresetDefinition& p : list) names.push_back(p.Name);

    // The settings file and the build's list each hold the order, and this keeps them the same.
    std::unique_ptr<ProfileSource> settings = OpenProfileFile(kData + U8("\\Velmora.ini"));
    EXPECT_EQ(Texts(ReadPresetOrder(*settings)), names);

    const std::vector<WString> files = FindPresetFiles(kPresets);
    // The same count on both sides shows a preset file that was not installed, or a stray one.
    EXPECT_EQ(files.size(), list.size());
    // This name and the text below are markers. Both are checked after the reload, so listing
    // presets must neither select one nor replace the user's text.
    CurrentPresetName() = U8("start");
    EffectParam params;
    params.Text = u"My text";
    std::vector<WString> order;
    PresetEntryList entries;
    // Kind -1 lists every kind. The files arrive in folder order and the rows must leave in
    // settings order.
    std::vector<WString> rows = ReloadPresetList(files, -1, params, *settings, order, entries);
    EXPECT_EQ(Texts(rows), names);
    // ASSERT, because the loop indexes entries by list position. Entry i has to describe the same
    // preset as row i.
    ASSERT_EQ(entries.size(), list.size());
    for (size_t i = 0; i < list.size(); ++i) EXPECT_TRUE(entries[i]->Equals(*list[i].Param)) << list[i].Name;
    EXPECT_EQ(params.Text, WString(u"My text"));
    EXPECT_EQ(CurrentPresetName(), U8("start"));

    // Each kind lists its own presets in list order, its plain look first.
    for (size_t k = 0; k < kPresetKindCount; ++k) {
        const int kind = kPresetKinds[k];
        std::vector<std::string> expected;
        for (const PresetDefinition& p : list)
            if (p.Param->Kind == kind) expected.push_back(p.Name);
        PresetEntryList ofKind;
        EXPECT_EQ(Texts(ReloadPresetList(files, kind, params, *settings, order, ofKind)), expected) << kind;
    }
    // The name is process-wide, so it is emptied for the tests that run later.
    CurrentPresetName().Empty();
}

TEST(InstalledPresets, EveryThumbnailLoadsAndHasInk) {
    std::vector<PresetDefinition> list = ShippedList();
    std::vector<std::unique_ptr<Image32>> thumbs;
    for (const PresetDefinition& p : list) {
        std::unique_ptr<Image32> thumb;
        EXPECT_TRUE(LoadImageWithAlpha(kPresets + U8("\\") + U8(p.Name.c_str()) + U8(".png"), thumb, nullptr))
            << p.Name;
        // A placeholder keeps thumbs[i] matched to list[i], so the sheet is still drawn when an
        // image fails to load.
        if (!thumb) {
            thumbs.push_back(std::make_unique<Image32>());
            continue;
        }
        // Made for the list box's picture box: about 2.6 : 1, twice its size at 96 dpi.
        EXPECT_LE(thumb->Width, 240) << p.Name;
        EXPECT_LE(thumb->Height, 92) << p.Name;
        // One side has to reach its limit: 240 x 80 passes, 200 x 80 does not.
        EXPECT_TRUE(thumb->Width == 240 || thumb->Height == 92) << p.Name;
        size_t inked = 0;
        // The comparison adds 0 or 1. A full 240 x 92 image has 22080 pixels, so more than 2208
        // must be over half opaque.
        for (uint32_t px : thumb->Pixels) inked += PixelA(px) > 128;
        EXPECT_GT(inked, thumb->Pixels.size() / 10) << p.Name;
        thumbs.push_back(std::move(thumb));
    }

    // The contact sheet: every thumbnail on the list box's white with its name under it.
    using namespace Gdiplus;
    const int cols = 6, cellW = 256, cellH = 124;
    // Rounds up so that a part-filled row counts: 13 presets give 18 / 6 = 3 rows.
    const int rows = static_cast<int>((list.size() + cols - 1) / cols);
    Image32 sheet(cols * cellW, rows * cellH, 0xFFFFFFFFu);
    for (size_t i = 0; i < list.size(); ++i) {
        const Image32& t = *thumbs[i];
        // Preset 7 lies in column 1, row 1. At 240 x 92 it starts at x = 256 + 8 = 264 and y = 124
        // + 6 = 130.
        const int x0 = static_cast<int>(i % cols) * cellW + (cellW - t.Width) / 2;
        const int y0 = static_cast<int>(i / cols) * cellH + 6 + (92 - t.Height) / 2;
        for (int y = 0; y < t.Height; ++y)
            for (int x = 0; x < t.Width; ++x) {
                // s is a copy of the source pixel, while d is a reference into the sheet and is
                // written below.
                uint32_t s = t.At(x, y), &d = sheet.At(x0 + x, y0 + y);
                const int a = PixelA(s);
                // Colours are weighted by alpha here, not beforehand: black at alpha 128 over
                // white gives 255 * 127 / 255 = 127.
                auto mix = [a](int sc, int dc) { return (sc * a + dc * (255 - a)) / 255; };
                d = PackBGRA(mix(PixelB(s), PixelB(d)), mix(PixelG(s), PixelG(d)), mix(PixelR(s), PixelR(d)), 255);
            }
    }
    // GDI+ must be running before the first of its objects is constructed.
    ASSERT_TRUE(GdiplusReady());
    {
        // The bitmap draws straight into sheet.Pixels without a copy. The inner scope destroys it
        // and the Graphics before the sheet is saved.
        Bitmap bmp(sheet.Width, sheet.Height, sheet.Width * 4, PixelFormat32bppARGB,
                   reinterpret_cast<BYTE*>(sheet.Pixels.data()));
        Graphics g(&bmp);
        g.SetTextRenderingHint(TextRenderingHintAntiAlias);
        FontFamily family(L"IPAPGothic");
        Font font(&family, 14, FontStyleRegular, UnitPixel);
        SolidBrush ink(Color(255, 40, 40, 40));
        StringFormat centred;
        centred.SetAlignment(StringAlignmentCenter);
        for (size_t i = 0; i < list.size(); ++i) {
            // The text starts 100 below the cell's top, clear of the picture, which ends at 98 or
            // above.
            RectF box(static_cast<REAL>(static_cast<int>(i % cols) * cellW), static_cast<REAL>(static_cast<int>(i / cols) * cellH + 100),
                      static_cast<REAL>(cellW), 20);
            WString name = U8(list[i].Name.c_str());
            g.DrawString(W(name), -1, &font, box, &centred, &ink);
        }
    }
    const WString screens = WinePath(VELMORA_SCREENS_DIR);
    // CreateDirectoryW makes one level at a time, so the parent comes first. Both may exist
    // already; a real failure shows when the PNG is saved.
    CreateDirectoryW(W(screens.Mid(0, screens.str().find_last_of(u'\\'))), nullptr);
    CreateDirectoryW(W(screens), nullptr);
    EXPECT_TRUE(SavePng(sheet, screens + U8("\\presets.png")));
}
