// Folders, the settings file and the registry on the real platform (Wine in CI).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "host/effect_param.h"
#include "host/folders.h"
#include "host/registry_win.h"
#include "host/settings.h"

namespace {

// The literals are UTF-8 bytes. W and U cast between char16 and wchar_t without converting, which
// works because both are 16 bits wide on Windows. W's pointer belongs to its argument: for a
// temporary, as in W(appData + ...), it lasts to the end of the full expression and must not be
// stored.
WString U8(const char* s) { return WString::FromUtf8(s); }
const wchar_t* W(const WString& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
WString U(const wchar_t* s) { return WString(reinterpret_cast<const char16*>(s)); }

// GetTempPathW gives a path ending in a backslash, so the name is appended directly. A folder left
// by an earlier run is reused with whatever it holds, since the result of CreateDirectoryW is not
// looked at.
WString TempDir(const char* name) {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    WString dir = U(base) + U8(name);
    CreateDirectoryW(W(dir), nullptr);
    return dir;
}

// Writes a UTF-16LE file with a byte-order mark.
void WriteUtf16File(const WString& path, const char* utf8) {
    // CREATE_ALWAYS truncates a file left from an earlier run, so no old tail survives behind a
    // shorter text.
    HANDLE f = CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // A fatal assertion leaves just this helper; the calling test records the failure and goes on.
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    WString text = U8(utf8);
    DWORD n;
    const uint8_t bom[2] = {0xFF, 0xFE};
    WriteFile(f, bom, 2, &n, nullptr);
    // Length counts 16-bit units while WriteFile wants bytes, hence the doubling. No terminating
    // zero is written.
    WriteFile(f, text.c_str(), static_cast<DWORD>(text.Length() * 2), &n, nullptr);
    CloseHandle(f);
}

// Removes the key with its subkeys and values; when it does not exist, the error code is ignored.
// The path is spelled out here and again in OpenForReadingCreatesTheKey, so a change of
// kRegistryKeyPath must be repeated in both.
void DeleteOurKey() { RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\Brelton\\Tessvane"); }

// The tests work in the real registry of the account that runs them, and whatever it had stored
// under this key is lost. Deleting before as well as after covers a run that ended between the
// two.
class Registry : public ::testing::Test {
protected:
    void SetUp() override { DeleteOurKey(); }
    void TearDown() override { DeleteOurKey(); }
};

// These values belong to the process, not to an EffectParam, so what one test reads from a file
// would leak into the next. The tests that load real values call this at both ends.
void ResetProcessValues() {
    maxTextNum = 100;
    edgeMul = 300;
    SelectedKindId = -1;
    CurrentPresetName().Empty();
    StartPresetName().Empty();
}

}  // namespace

TEST(Folders, ModuleFolderIsThisProgramsFolder) {
    BuildFolderPaths();
    wchar_t exe[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
    ASSERT_GT(n, 0u);
    WString self = U(exe);
    // Drops the file name but keeps the backslash: C:\t\a.exe has 10 characters and a.exe has 5,
    // so Mid(0, 5) gives C:\t\. That is why "vidudud" is appended without a separator below.
    WString folder = self.Mid(0, self.Length() - PathFileName(self).Length());
    EXPECT_EQ(ModuleFolder(), folder);
    EXPECT_EQ(DataFolder(), folder + U8("vidudud"));
    EXPECT_EQ(RockFolder(), folder + U8("vidudud\\rock"));
    WString appData;
    ASSERT_TRUE(GetAppDataFolder(appData));
    // Unlike the module folder, this path has no trailing backslash, so the suffixes added to it
    // start with one.
    EXPECT_NE(appData.str().back(), u'\\');
    EXPECT_EQ(UserFolder(), appData + U8("\\Brelton\\ViduDud"));
    EXPECT_EQ(UserGradationFile(), UserFolder() + U8("\\userdata.dgd"));
}

TEST(Folders, UserFolderIsMadeWithItsParents) {
    BuildFolderPaths();
    WString appData;
    ASSERT_TRUE(GetAppDataFolder(appData));
    // Innermost first, because RemoveDirectoryW takes away empty folders and nothing else. A
    // folder that still holds something stays, and EnsureUserFolder then has less to create, which
    // the test accepts.
    RemoveDirectoryW(W(appData + U8("\\Brelton\\ViduDud")));
    RemoveDirectoryW(W(appData + U8("\\Brelton")));
    EXPECT_EQ(EnsureUserFolder(nullptr), 1);
    DWORD a = GetFileAttributesW(W(UserFolder()));
    ASSERT_NE(a, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(a & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(EnsureUserFolder(nullptr), 1);  // already there
    // This empties the stored path itself, and without a path the result is 0. The Folders tests
    // therefore begin with BuildFolderPaths.
    UserFolder().Empty();
    EXPECT_EQ(EnsureUserFolder(nullptr), 0);
}

TEST(SettingsFile, MissingDataFolderOrFileGivesTheDefaults) {
    ResetProcessValues();
    SetFolderPaths(U8("C:\\no-such-folder-velmora\\lib.dll"), U8("C:\\Roaming"));
    // Three ways to have no file: a path below a folder that does not exist, an existing folder
    // without the file, and an empty path.
    for (const WString& path : {SettingsFile(), TempDir("velmora-empty") + U8("\\Velmora.ini"), WString()}) {
        auto src = OpenProfileFile(path);
        EffectParam p;
        int32_t ini = 0, mw = 0, mh = 0;
        StartupTargets t;
        t.Param = &p;
        t.IniTextSize = &ini;
        t.MaxWidth = &mw;
        t.MaxHeight = &mh;
        ReadStartupSettings(*src, t);
        EXPECT_EQ(p.Size, 200);
        // The startup targets end at 0 for a missing file, while ReadIniTextSize and
        // ReadMaxLogoWidth below fall back to 300 and 1500. The fallback depends on the reader
        // used.
        EXPECT_EQ(ini, 0);
        EXPECT_EQ(mw, 0);
        EXPECT_EQ(maxTextNum, 100);
        EXPECT_EQ(SelectedKindId, -1);
        EXPECT_EQ(ReadIniTextSize(*src), 300);
        EXPECT_EQ(ReadMaxLogoWidth(*src), 1500);
        EXPECT_TRUE(ReadPresetOrder(*src).empty());
    }
    // The made-up paths are process-wide too and would otherwise reach later tests.
    ClearFolderPaths();
}

TEST(SettingsFile, ReadsAUtf16FileWithJapaneseValues) {
    ResetProcessValues();
    WString path = TempDir("velmora-ini") + U8("\\Velmora.ini");
    std::string longText(3000, 'x');
    // One case per entry: a font and a kind by name, a size without digits, a padded number, one
    // beyond 32 bits, a negative one, an overlong text and a gap in the numbered order.
    WriteUtf16File(path, ("[VelmoraParam]\r\nfont=ＭＳ Ｐゴシック\r\ntype=縁取り\r\nsize=abc\r\n"
                          "maxWidth=  1200  \r\nmaxHeight=99999999999999\r\nedgeMul=-3\r\nstart=金属1\r\n"
                          "text=" + longText + "\r\n"
                          "[PresetOrder2]\r\norder001=金属1\r\norder002=Red\r\norder004=Gap\r\n").c_str());
    auto src = OpenProfileFile(path);
    EffectParam p;
    int32_t ini = 0, mw = 0, mh = 0;
    StartupTargets t;
    t.Param = &p;
    t.IniTextSize = &ini;
    t.MaxWidth = &mw;
    t.MaxHeight = &mh;
    ReadStartupSettings(*src, t);
    EXPECT_EQ(p.FontName, U8("ＭＳ Ｐゴシック"));
    EXPECT_EQ(SelectedKindId, 4);
    EXPECT_EQ(ini, 0);       // "abc" has no digits: 0
    // A size that is present but not a number gives 0. The default of 200 seen in the missing-file
    // test applies to an absent size.
    EXPECT_EQ(p.Size, 0);
    EXPECT_EQ(mw, 1200);
    EXPECT_EQ(mh, 0);        // layers of that size could not be made
    EXPECT_EQ(edgeMul, -3);
    EXPECT_EQ(StartPresetName(), U8("金属1"));
    // An overlong value is cut to the reader's buffer, never beyond it.
    EXPECT_EQ(p.Text.Length(), 999u);
    std::vector<WString> order = ReadPresetOrder(*src);
    // Reading stops at the first gap: order001 and order002 are taken, order003 is missing, so
    // order004 is not reached.
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], U8("金属1"));
    ResetProcessValues();
}

#ifdef VELMORA_SHIPPED_INI
TEST(SettingsFile, TheShippedFileHoldsSoundValues) {
    ResetProcessValues();
    WString path = U8(VELMORA_SHIPPED_INI);
    for (char16& c : path.str())
        if (c == u'/') c = u'\\';
    // A Unix path under Wine: the Z: drive maps the root.
    if (path.At(0) == u'\\') path = U8("Z:") + path;
    auto src = OpenProfileFile(path);
    EffectParam p;
    int32_t ini = 0, mw = 0, mh = 0;
    StartupTargets t;
    t.Param = &p;
    t.IniTextSize = &ini;
    t.MaxWidth = &mw;
    t.MaxHeight = &mh;
    ReadStartupSettings(*src, t);
    EXPECT_EQ(p.FontName, U8("ＭＳ Ｐゴシック"));
    EXPECT_EQ(p.Text, U8("ABC"));
    EXPECT_EQ(SelectedKindId, 2);
    // The startup values stay 0 when no file is found, so these three show that the file was
    // really read. The 300 and 1500 of the two readers further down would also come from a missing
    // file.
    EXPECT_EQ(ini, 300);
    EXPECT_EQ(mw, 1500);
    EXPECT_EQ(mh, 1500);
    EXPECT_EQ(maxTextNum, 100);
    EXPECT_EQ(edgeMul, 300);
    EXPECT_EQ(ReadIniTextSize(*src), 300);
    EXPECT_EQ(ReadMaxLogoWidth(*src), 1500);
    ResetProcessValues();
}
#endif

TEST_F(Registry, OpenForReadingCreatesTheKey) {
    DSCtrlRegist reg;
    ASSERT_EQ(reg.Open(HKEY_CURRENT_USER, kRegistryKeyPath, KEY_READ), 1);
    HKEY k;
    // Looked up through the system API: SetUp deleted the key, so it exists now because Open made
    // it, even with KEY_READ.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Brelton\\Tessvane", 0, KEY_READ, &k), ERROR_SUCCESS);
    RegCloseKey(k);
    // A failed read must leave the caller's variable alone, so callers can preset a default. The 5
    // and "keep" would show a stray write.
    int32_t v = 5;
    EXPECT_EQ(reg.ReadDword(L"SelectID", v), 0);
    EXPECT_EQ(v, 5);
    WString s = U8("keep");
    EXPECT_EQ(reg.ReadText(L"UsetText", s), 0);
    EXPECT_EQ(s, U8("keep"));
    EXPECT_EQ(reg.Close(), 1);
    // Closing again still reports success, and later reads return 0 instead of using the old
    // handle.
    EXPECT_EQ(reg.Close(), 1);
    EXPECT_EQ(reg.ReadDword(L"SelectID", v), 0);  // no key held
}

TEST_F(Registry, StringsAndNumbersRoundTrip) {
    DSCtrlRegist reg;
    ASSERT_EQ(reg.Open(HKEY_CURRENT_USER, kRegistryKeyPath, KEY_WRITE | KEY_READ), 1);
    WString longText(std::u16string(2000, u'字'));
    const WString texts[] = {WString(), U8("A"), U8("こんにちは\r\n二行目"), longText};
    for (const WString& t : texts) {
        ASSERT_EQ(reg.WriteString(L"UsetText", t), 1);
        // Written without a terminating zero (the system itself adds one when the character after
        // the data is a zero, as it is here).
        DWORD type = 0, bytes = 0;
        ASSERT_EQ(RegQueryValueExW(reg.Key(), L"UsetText", nullptr, &type, nullptr, &bytes), ERROR_SUCCESS);
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        // For "A" that is 2 bytes, or 4 with the added zero.
        EXPECT_TRUE(bytes == t.Length() * 2 || bytes == t.Length() * 2 + 2) << bytes;
        // The preset "x" proves that reading an empty string really clears the target.
        WString back = U8("x");
        EXPECT_EQ(reg.ReadText(L"UsetText", back), 1);
        EXPECT_EQ(back, t);
    }
    // The fixed-buffer read refuses what does not fit instead of cutting it.
    wchar_t small[130];
    // UsetText still holds the last text, 2000 units or 4000 bytes, against a buffer of 260 bytes.
    EXPECT_EQ(reg.ReadString(L"UsetText", small, sizeof small), 0);
    // Signed values pass through an unsigned registry number and must return bit for bit, -1 as
    // 0xFFFFFFFF. The 12345 below is not among the cases, so a match cannot be a leftover.
    for (int32_t v : {0, -1, INT32_MAX, INT32_MIN, 6}) {
        ASSERT_EQ(reg.WriteDword(L"FilterIndex", v), 1);
        int32_t back = 12345;
        EXPECT_EQ(reg.ReadDword(L"FilterIndex", back), 1);
        EXPECT_EQ(back, v);
    }
}

TEST_F(Registry, MalformedValuesCountAsAbsent) {
    HKEY k;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, kRegistryKeyPath, &k), ERROR_SUCCESS);
    DWORD four = 4;
    // Two characters without the terminator are 4 bytes, the size of a number, so the type alone
    // shows that LineStyle is not one.
    const wchar_t ab[] = L"AB";
    // A string where a number belongs, a number where a string belongs, a number of 2 bytes,
    // a text longer than any reader takes.
    RegSetValueExW(k, L"LineStyle", 0, REG_SZ, reinterpret_cast<const BYTE*>(ab), 4);
    RegSetValueExW(k, L"UsetText", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&four), 4);
    RegSetValueExW(k, L"TextColor", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&four), 2);
    std::wstring huge(DSCtrlRegist::kMaxTextChars + 10, L'x');
    RegSetValueExW(k, L"FontName2", 0, REG_SZ, reinterpret_cast<const BYTE*>(huge.data()),
                   static_cast<DWORD>(huge.size() * 2));
    // Two numbers, where a position has x, y, width and height.
    RegSetValueExW(k, L"Position", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"10,20"), 10);
    RegSetValueExW(k, L"Screen", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"oops"), 8);
    RegCloseKey(k);

    EffectParam p;
    // A malformed value does not fail the whole read; the field keeps its default.
    ASSERT_TRUE(ReadTextSettings(p));
    EffectParam defaults;
    EXPECT_EQ(p.Text, defaults.Text);
    EXPECT_EQ(p.Alignment, defaults.Alignment);
    EXPECT_EQ(p.TextColor, defaults.TextColor);
    EXPECT_EQ(p.FontName, defaults.FontName);

    DialogRegistryState s;
    ASSERT_TRUE(ReadDialogRegistry(s));
    EXPECT_FALSE(s.HasPosition);
    // Unlike the position, an unreadable screen size still counts as present and becomes 640 by
    // 480.
    EXPECT_TRUE(s.HasScreen);
    EXPECT_EQ(s.ScreenW, 640);
    EXPECT_EQ(s.ScreenH, 480);
    EXPECT_FALSE(s.HasSelectId);
    EXPECT_EQ(s.FilterIndex, 6);
}

TEST_F(Registry, AlignmentOutsideTheThreeIsIgnored) {
    DSCtrlRegist reg;
    ASSERT_EQ(reg.Open(HKEY_CURRENT_USER, kRegistryKeyPath, KEY_WRITE), 1);
    reg.WriteDword(L"LineStyle", 7);
    reg.Close();
    EffectParam p;
    // The stored 7 must not replace what the caller had set.
    p.Alignment = 2;
    ReadTextSettings(p);
    EXPECT_EQ(p.Alignment, 2);
}

TEST_F(Registry, TextSettingsRoundTrip) {
    EffectParam p;
    p.Text = U8("一行目\r\nsecond");
    p.Alignment = 0;
    p.TextColor = 0x123456;
    p.FontName = U8("IPAGothic");
    ASSERT_TRUE(WriteTextSettings(p));
    EffectParam q;
    ASSERT_TRUE(ReadTextSettings(q));
    EXPECT_EQ(q.Text, p.Text);
    EXPECT_EQ(q.Alignment, 0);
    EXPECT_EQ(q.TextColor, 0x123456u);
    EXPECT_EQ(q.FontName, p.FontName);
    // Empty strings do not replace the text or the face.
    p.Text.Empty();
    p.FontName.Empty();
    ASSERT_TRUE(WriteTextSettings(p));
    EffectParam r;
    ReadTextSettings(r);
    // The earlier text and face are gone from the registry, and the empty ones are skipped, so r
    // keeps its own defaults.
    EXPECT_EQ(r.Text, EffectParam().Text);
    EXPECT_EQ(r.FontName, EffectParam().FontName);
}

TEST_F(Registry, DialogSettingsRoundTrip) {
    DialogRegistrySave v;
    v.SelectId = 9;
    v.FontName = U8("ＭＳ ゴシック");
    v.Placement.Length = 44;
    v.Placement.ShowCmd = 1;
    v.Placement.Left = 10;
    v.Placement.Top = 20;
    v.Placement.Right = 810;
    v.Placement.Bottom = 180;
    v.X = 100;
    v.Y = 100;
    v.W = 400;
    v.H = 300;
    v.ScreenW = 1920;
    v.ScreenH = 1080;
    v.FilterIndex = 3;
    v.AllPreview = 0;
    v.TextSize = 150;
    // Cancelled: the kind and the face are not saved.
    ASSERT_TRUE(WriteDialogRegistry(v, 1));
    DialogRegistryState s;
    ASSERT_TRUE(ReadDialogRegistry(s));
    EXPECT_FALSE(s.HasSelectId);
    ASSERT_TRUE(WriteDialogRegistry(v, 0));
    // A fresh state, so flags set by the first read cannot pass for results of the second.
    s = DialogRegistryState();
    ASSERT_TRUE(ReadDialogRegistry(s));
    EXPECT_TRUE(s.HasSelectId);
    EXPECT_EQ(s.SelectId, 9);
    ASSERT_TRUE(s.HasPlacement);
    EXPECT_TRUE(s.Placement == v.Placement);
    ASSERT_TRUE(s.HasPosition);
    EXPECT_EQ(s.X, 100);
    EXPECT_EQ(s.H, 300);
    ASSERT_TRUE(s.HasScreen);
    EXPECT_EQ(s.ScreenW, 1920);
    EXPECT_EQ(s.FilterIndex, 3);
    EXPECT_TRUE(s.HasAllPreview);
    EXPECT_EQ(s.AllPreview, 0);
    EXPECT_EQ(s.TextSize, 150);
    // The saved screen size equals the current one and a placement is present, so it is applied.
    DialogWindowPlan plan = PlanDialogWindow(s, 1920, 1080);
    EXPECT_EQ(plan.What, DialogWindowPlan::ApplyPlacement);
    DSCtrlRegist reg;
    reg.Open(HKEY_CURRENT_USER, kRegistryKeyPath, KEY_READ);
    WString face;
    EXPECT_EQ(reg.ReadText(L"FontName", face), 1);
    EXPECT_EQ(face, v.FontName);
}

TEST_F(Registry, WizardPosition) {
    int32_t x = 1, y = 2, w = 3, h = 4;
    EXPECT_FALSE(ReadWizardPosition(x, y, w, h));
    // 1 + 2 + 3 + 4 = 10: one check that the failed read changed none of the four.
    EXPECT_EQ(x + y + w + h, 10);
    ASSERT_TRUE(WriteWizardPosition(-20, 30, 640, 480));
    ASSERT_TRUE(ReadWizardPosition(x, y, w, h));
    EXPECT_EQ(x, -20);
    EXPECT_EQ(y, 30);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
}
