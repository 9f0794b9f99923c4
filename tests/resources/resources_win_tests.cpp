/*
 * Loads the strings, the menu and the icons through the Windows resource functions and compares
 * them with fixed expectations. Each test on the Modules fixture runs twice, once on the resources
 * linked into this program and once on those of Velmora2.dll beside it, so both have to carry the
 * same content. SetUp chooses the module and the tests reach it only through module_. Strings pass
 * through Load, which returns the stored code units, and Hex makes differences between them
 * visible.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "framework/win/gdi.h"

namespace {

// The texts as the compiler encodes them, apart from the resource compiler's reading of the
// script; the look-alike characters are written as code units.
const struct {
    UINT id;
    const char16_t* text;
} kStrings[] = {
    {5000, u"このバージョンは読めません。"},
    {5001, u"このエフェクトは処理できません。"},
    {5002, u"ABC"},
    {5003, u"*.jpg"},
    {5004, u"JPEG ジョイント フォトグラフィックス エキスパートグループ|*.jpg;*.jpeg|"
           u"PNG  ポータブル ネットワーク グラフィックス|*.png|"
           u"GIF  グラフィックス インターチャンジ フォーマット|*.gif|"
           u"BMP  マイクロソフト Windows ビットマップ|*.bmp|"
           u"TIFF タグイメージファイル フォーマット|*.tiff;*.tif|"
           u"すべてのファイル形式|*.jpg;*.jpeg;*.png;*.gif;*.bmp;*.tiff;*.tif||"},
    {5005, u"指定されたテクスチャ\u3000%s は読めません。"},
    {5006, u"この色を削除しますか\uFF1F"},
    {5007, u"読み込みに失敗しました。"},
    {5008, u"ロゴのサイズが最大長の%dピクセルを超えています。\n%dピクセル以上の文字は表示されませんが、よろしいですか\uFF1F"},
    {5009, u"グラデーションを元に戻しますか\uFF1F"},
    {5010, u"'%s' をリストから削除しますか\uFF1F"},
    {5011, u"システムグラデーションを初期値に戻しますか\uFF1F"},
    {5012, u"システムグラデーションは初期値です。"},
    {5013, u"すべてプリセットデータに設定されますが、よろしいですか\uFF1F"},
    {5014, u"ロゴのサイズが縦の最大長の%dピクセルを超えています。\n%dピクセル以上の文字は表示されませんが、よろしいですか\uFF1F"},
    {5015, u"ここに文字を入力してください。"},
    {5016, u"登録したグラデーションを保存できませんでした。"},
    {57344, u"riro"},
};

// With a buffer size of 0, LoadStringW stores a pointer to the resource itself and returns its
// length. That text need not end in a zero, so the string is built from the count. A missing id
// returns 0 and gives an empty string.
std::u16string Load(HMODULE module, UINT id) {
    const wchar_t* text = nullptr;
    const int n = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
    return n > 0 && text ? std::u16string(reinterpret_cast<const char16_t*>(text), size_t(n)) : std::u16string();
}

// Turns "A" and a line feed into "0041 000A ", so a failure shows characters that look alike or
// cannot be seen.
std::string Hex(const std::u16string& s) {
    std::string out;
    char buf[8];
    for (char16_t c : s) {
        snprintf(buf, sizeof buf, "%04X ", unsigned(c));
        out += buf;
    }
    return out;
}

// This program, which links the script's object, and the library, loaded for its resources only.
class Modules : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!GetParam()) {
            // This handle is borrowed and adds no reference. library_ stays null, so TearDown
            // frees nothing.
            module_ = GetModuleHandleW(nullptr);
            return;
        }
        wchar_t path[MAX_PATH];
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring dll = path;
        // The + 1 keeps the separator. If none were found, npos + 1 wraps to 0 and only the bare
        // file name would remain.
        dll = dll.substr(0, dll.find_last_of(L"\\/") + 1) + L"Velmora2.dll";
        // Mapped as data, the library's resources can be read without running its entry point or
        // loading its dependencies.
        library_ = LoadLibraryExW(dll.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        // A fatal failure in SetUp skips the test body, but TearDown still runs, hence its null
        // check.
        ASSERT_NE(library_, nullptr) << "cannot load Velmora2.dll beside the test";
        module_ = library_;
    }
    void TearDown() override {
        if (library_) FreeLibrary(library_);
    }
    HMODULE module_ = nullptr;
    HMODULE library_ = nullptr;
};

TEST_P(Modules, EveryStringCodeUnitForCodeUnit) {
    for (const auto& s : kStrings) {
        const std::u16string got = Load(module_, s.id), want = s.text;
        EXPECT_EQ(Hex(got), Hex(want)) << "string " << s.id;
    }
    // Nothing beyond the table: no framework strings.
    for (UINT id : {4999u, 5017u, 57345u, 61440u, 61441u, 61446u, 61700u}) EXPECT_EQ(Load(module_, id), u"") << id;
}

// The details a careless copy loses: the LF of 5008 and 5014 (one code unit 0x0A, no CR), the
// ideographic space of 5005, the double spaces of 5004 and its six filter entries.
TEST_P(Modules, LineBreaksAndSpacesAreTheRightCodeUnits) {
    for (UINT id : {5008u, 5014u}) {
        const std::u16string s = Load(module_, id);
        EXPECT_EQ(std::count(s.begin(), s.end(), u'\n'), 1) << id;
        EXPECT_EQ(s.find(u'\r'), std::u16string::npos) << id;
        // A backslash followed by n would mean that the escape was stored as two characters and
        // not as a line feed.
        EXPECT_EQ(s.find(u"\\n"), std::u16string::npos) << id;
    }
    const std::u16string texture = Load(module_, 5005);
    // Steps back one unit from "%s" to include the space in front of it.
    EXPECT_EQ(texture.substr(texture.find(u"%s") - 1, 3), u"\u3000%s");
    const std::u16string filter = Load(module_, 5004);
    for (const char16_t* kind : {u"PNG  ", u"GIF  ", u"BMP  "}) EXPECT_NE(filter.find(kind), std::u16string::npos);
    EXPECT_EQ(std::count(filter.begin(), filter.end(), u'|'), 13);  // six pairs, then the closing bar
}

TEST_P(Modules, GradientMenuHasItsTwoPopups) {
    HMENU menu = LoadMenuW(module_, MAKEINTRESOURCEW(11016));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    const struct {
        const wchar_t* popup;
        UINT id;
        const wchar_t* item;
    } want[] = {{L"GRADMENU", 32771, L"削除"}, {L"GRADMENU2", 32773, L"初期値に戻す"}};
    for (int i = 0; i < 2; ++i) {
        wchar_t text[64] = {};
        // A popup has no command id, so its text is fetched by position; the item inside is
        // fetched by its id below.
        GetMenuStringW(menu, UINT(i), text, 64, MF_BYPOSITION);
        EXPECT_STREQ(text, want[i].popup);
        HMENU sub = GetSubMenu(menu, i);
        ASSERT_NE(sub, nullptr) << i;
        ASSERT_EQ(GetMenuItemCount(sub), 1) << i;
        EXPECT_EQ(GetMenuItemID(sub, 0), want[i].id);
        GetMenuStringW(sub, want[i].id, text, 64, MF_BYCOMMAND);
        EXPECT_STREQ(text, want[i].item);
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STATE;
        ASSERT_TRUE(GetMenuItemInfoW(sub, 0, TRUE, &info));
        EXPECT_EQ(info.fState & (MFS_GRAYED | MFS_CHECKED), 0u) << "the menu's user sets the state";
    }
    // A loaded menu that belongs to no window must be destroyed by its loader; the submenus go
    // with it.
    DestroyMenu(menu);
}

// The gradient editor loads each icon at the screen's scale of 32 pixels; every size the icon
// file offers comes back as drawn (not scaled from another), with its alpha.
TEST_P(Modules, GradientIconsLoadAtEverySize) {
    for (int id = 11008; id <= 11011; ++id)
        for (int size : {16, 24, 32, 48}) {
            // Without LR_SHARED each call creates a separate icon, which DestroyIcon has to
            // release below.
            HICON icon = static_cast<HICON>(LoadImageW(module_, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, 0));
            ASSERT_NE(icon, nullptr) << id << " at " << size;
            ICONINFO info = {};
            // GetIconInfo creates copies of both bitmaps, and the caller must delete them.
            ASSERT_TRUE(GetIconInfo(icon, &info));
            BITMAP bm = {};
            ASSERT_TRUE(GetObjectW(info.hbmColor, sizeof bm, &bm));
            EXPECT_EQ(bm.bmWidth, size);
            EXPECT_EQ(bm.bmHeight, size);
            // Read back: clear corners, some opaque ink.
            BITMAPINFO bi = TopDownDib(size, size, 32);
            std::vector<uint32_t> px(size_t(size) * size);
            HDC dc = GetDC(nullptr);
            // The return value is the number of rows copied, so it has to equal the height.
            ASSERT_EQ(GetDIBits(dc, info.hbmColor, 0, size, px.data(), &bi, DIB_RGB_COLORS), size);
            ReleaseDC(nullptr, dc);
            // The first pixel of the last row in memory, index 240 at size 16. The alpha is in the
            // top byte.
            EXPECT_EQ(px[size_t(size) * (size - 1)] >> 24, 0u) << id << " at " << size;
            // More than a tenth must be fully opaque: at size 16 the limit is 256 / 10 = 25, so at
            // least 26 pixels.
            EXPECT_GT(std::count_if(px.begin(), px.end(), [](uint32_t p) { return (p >> 24) == 255; }), size * size / 10);
            DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
            DestroyIcon(icon);
        }
}

// The name function replaces the default index in the test names, so a failure tells at once which
// module it came from.
INSTANTIATE_TEST_SUITE_P(Resources, Modules, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Library" : "TestProgram"; });

}  // namespace
