// The rock texture page of a dialog opened through the export, over a rock folder of the test's
// own: the listing, picks by the strip's notice, the kept texture and when it goes, a nested image
// export of another rock logo, and everything freed when the dialog closes.
#include <windows.h>

#define VELMORA_BUILDING_DLL  // the exports are linked into this program

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "dialogs/preset_dlg_win.h"
#include "dialogs/preset_rock_dlg_win.h"
#include "effects/text_rock.h"
#include "framework/win/wtext.h"
#include "host/folders.h"
#include "host/image_helpers.h"
#include "host/library_hooks.h"
#include "host/velmora2.h"
#include "tests/support/window_test_win.h"

using namespace wintest;

namespace {

Watchdog g_watchdog(60);

WString ToW(const std::wstring& s) { return FromW(s.c_str()); }

Image32 Plain(int w, int h, uint32_t bgra) {
    Image32 image(w, h);
    std::fill(image.Pixels.begin(), image.Pixels.end(), bgra);
    return image;
}

// A rock folder: A.JPG and b.tif are images (PNG inside: the codecs go by content), c.txt is
// not, d.png is a folder, and e.gif holds no image at all.
struct RockFolderFixture {
    std::wstring dir;
    RockFolderFixture() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        dir = std::wstring(temp) + L"velmora-rock-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(dir.c_str(), nullptr);
        EXPECT_TRUE(SavePng(Plain(8, 8, 0xFF2040C0u), ToW(dir + L"\\A.JPG")));
        EXPECT_TRUE(SavePng(Plain(6, 5, 0xFFFF0000u), ToW(dir + L"\\b.tif")));
        Write(L"\\c.txt", "not an image");
        Write(L"\\e.gif", "GIF89a but nothing after it");
        CreateDirectoryW((dir + L"\\d.png").c_str(), nullptr);
    }
    // RemoveDirectoryW takes only an empty directory, so the files and the d.png folder go before
    // the folder itself. A file added in the constructor must be added here too.
    ~RockFolderFixture() {
        for (const wchar_t* f : {L"\\A.JPG", L"\\b.tif", L"\\c.txt", L"\\e.gif"}) DeleteFileW((dir + f).c_str());
        RemoveDirectoryW((dir + L"\\d.png").c_str());
        RemoveDirectoryW(dir.c_str());
    }
    // Here the name carries its own leading backslash, while Path adds one. The length is
    // strlen's, so the file gets no terminating zero.
    void Write(const wchar_t* name, const char* text) const {
        HANDLE f = CreateFileW((dir + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(f, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
        CloseHandle(f);
    }
    WString Path(const wchar_t* name) const { return ToW(dir + L"\\" + name); }
};

// The picked index travels in the notice's code field, so -1 arrives there as 0xFFFFFFFF.
// SendMessage returns once the notice is handled: the header can live on the stack, and the caller
// can look at the result at once.
void Pick(presetRockDlg* page, int index) {
    NMHDR hdr{nullptr, 1001, static_cast<UINT>(index)};
    page->SendMessage(WM_NOTIFY, 1001, reinterpret_cast<LPARAM>(&hdr));
}

// The running dialog's pages made again, over the fixture's rock folder; its rock page.
presetRockDlg* RockPageOver(const RockFolderFixture& folder, HWND strip, PresetDlg*& dlg) {
    dlg = static_cast<PresetDlg*>(CWnd::FromHandlePermanent(strip));
    if (!dlg) return nullptr;
    // The folder must be set before CreatePages, so that the new pages list it. dlg is filled in
    // even when null is returned for a missing rock page.
    RockFolder() = ToW(folder.dir);
    dlg->CreatePages();
    auto* page = static_cast<presetRockDlg*>(dlg->Page(kRockPage));
    return page && page->m_hWnd ? page : nullptr;
}

// Items are named without their extension, so A.JPG is found as A. The tests take no order of the
// list for granted and look each index up; -1 means not listed.
int IndexOf(const WString& name) {
    const auto& list = RockTextureList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->Name == name) return static_cast<int>(i);
    return -1;
}

// A rock logo's data block (kind 5) naming the texture file only.
void* RockLogo(const char16* text, const char16* file) {
    ExecEffect2 make;
    make.Param.Kind = 5;
    make.Param.Text = text;
    make.Param.FontName = u"DejaVu Sans";
    make.Param.RockTextureFile = file;
    return make.SaveToLogoData();
}

// Copies the exported pixels, four bytes each, into an image of its own and frees the export's
// block. A null result gives an empty image, which is why the nested check asks Empty() before it
// compares.
Image32 Render(LogoRecord& record) {
    int w = 0, h = 0;
    void* pixels = Qx3DString_GetImage(&record, &w, &h);
    Image32 image;
    if (pixels) {
        image = Image32(w, h);
        memcpy(image.Pixels.data(), pixels, static_cast<size_t>(w) * h * 4);
        GlobalFree(pixels);
    }
    return image;
}

TEST(RockPage, PicksLoadAndKeepTheTextureOfTheirFileUntilAnotherFileOrTheEnd) {
    ASSERT_TRUE(GdiplusReady());
    InstallLibraryHooks();
    RockFolderFixture folder;
    HostWindow host(RECT{60, 60, 760, 360});
    LogoRecord record{};
    LogoRecord other{};
    other.Data = RockLogo(u"Rock", u"nothing-there.png");
    const Image32 alone = Render(other);  // the other logo as it renders with no dialog open

    std::vector<std::u16string> names;
    struct Seen {
        WString file;
        int width = 0, height = 0, requests = 0, force = -1;
        bool kept = false;
    } first, second, outside;
    bool bareSelectsNothing = false, otherFileDrops = false, sameFileKeeps = false;
    bool nestedRestored = false, nestedOwn = false, shot = false;
    // The lambda runs inside the dialog that Qx3DString_PropertyDialog opens further down, so the
    // strip exists by the time it is looked up.
    RunInLoop([&] {
        Step("rock page");
        HWND strip = FindThreadWindow(L"#32770", L"riro");
        PresetDlg* dlg = nullptr;
        presetRockDlg* page = RockPageOver(folder, strip, dlg);
        ASSERT_TRUE(page);
        // The names are copied as strings because closing the dialog empties the list, and the
        // comparison comes after that.
        for (RockTextureItem* item : RockTextureList()) names.push_back(item->Name.str());
        std::sort(names.begin(), names.end());
        const int a = IndexOf(u"A"), b = IndexOf(u"b");
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        // Copies the state while the dialog is open, because closing it resets the texture globals
        // before the checks run. No texture counts as 0 x 0.
        auto look = [&](Seen& s) {
            s.file = dlg->Param.RockTextureFile;
            s.width = RockTexture ? RockTexture->Width : 0;
            s.height = RockTexture ? RockTexture->Height : 0;
            s.requests = dlg->PreviewRequests;
            s.force = dlg->LastPreviewForce;
            s.kept = KeptRockTextureFile() == s.file;
        };
        // Zeroed before each step so that look() reads the requests of that step alone.
        dlg->PreviewRequests = 0;
        Pick(page, a);
        look(first);
        dlg->PreviewRequests = 0;
        Pick(page, b);
        look(second);
        dlg->PreviewRequests = 0;
        // One past the last item, then -1: with three items listed the valid picks are 0 to 2. The
        // counter is not reset between the two, hence two requests are expected.
        Pick(page, static_cast<int>(RockTextureList().size()));
        Pick(page, -1);
        look(outside);

        Step("nested image");
        const Image32* kept = RockTexture;
        // The export runs while the dialog holds b.tif. It must render the other logo as it looked
        // with no dialog open, then leave the same texture pointer and file name in place.
        const Image32 nested = Render(other);
        nestedRestored = RockTexture == kept && KeptRockTextureFile() == folder.Path(L"b.tif");
        nestedOwn = !nested.Empty() && nested.Width == alone.Width && nested.Height == alone.Height &&
                    nested.Pixels == alone.Pixels;

        Step("screenshot");
        RECT r;
        dlg->GetWindowRect(&r);
        dlg->MoveWindow(r.left, r.top, 720, 420, TRUE);
        dlg->Param.Kind = 5;
        dlg->SetStep(1);
        page->Refresh();
        Pump(100);
        shot = !CaptureWindowPng(page->m_hWnd, "option-rock.png").empty();

        Step("refresh");
        page->Refresh();  // the same file: the texture stays
        sameFileKeeps = RockTexture == kept && page->Strip.CurSel == b;
        dlg->Param.RockTextureFile = u"b.tif";  // a preset names a bare file
        // The selection goes by the full path: the bare b.tif does not equal the path inside the
        // folder, so nothing is selected and the texture held for the old name is dropped.
        page->Refresh();
        bareSelectsNothing = page->Strip.CurSel == -1 && page->TextureList.GetCurSel() < 0;
        otherFileDrops = RockTexture == nullptr && KeptRockTextureFile().IsEmpty();
        // Loads a texture again, since the refresh above left none; otherwise the check after
        // closing that RockTexture is null would prove nothing.
        Pick(page, a);
        PostMessageW(strip, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(Qx3DString_PropertyDialog(&record), 0);

    // The extension decides, not the content: e.gif is listed though it holds no image, c.txt is
    // left out, and so is d.png, being a folder.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"A", u"b", u"e"}));
    EXPECT_EQ(first.file, folder.Path(L"A.JPG"));
    EXPECT_EQ(first.width, 8);
    EXPECT_EQ(first.height, 8);
    EXPECT_TRUE(first.kept);
    EXPECT_EQ(first.requests, 1);
    EXPECT_EQ(first.force, 1);
    EXPECT_EQ(second.file, folder.Path(L"b.tif"));
    EXPECT_EQ(second.width, 6);
    EXPECT_EQ(second.height, 5);
    // Outside the list only the preview is updated.
    EXPECT_EQ(outside.file, folder.Path(L"b.tif"));
    EXPECT_EQ(outside.width, 6);
    EXPECT_EQ(outside.requests, 2);
    EXPECT_TRUE(nestedRestored);
    EXPECT_TRUE(nestedOwn);
    EXPECT_TRUE(shot);
    EXPECT_TRUE(sameFileKeeps);
    EXPECT_TRUE(bareSelectsNothing);
    EXPECT_TRUE(otherFileDrops);
    // Closing freed the last texture and every item.
    EXPECT_EQ(RockTexture, nullptr);
    EXPECT_TRUE(RockTextureList().empty());
    EXPECT_TRUE(KeptRockTextureFile().IsEmpty());
    GlobalFree(other.Data);
}

TEST(RockPage, AFileThatDoesNotDecodeLeavesNoTextureButNamesTheFile) {
    ASSERT_TRUE(GdiplusReady());
    InstallLibraryHooks();
    RockFolderFixture folder;
    HostWindow host(RECT{60, 60, 760, 360});
    LogoRecord record{};
    WString file;
    bool none = false;
    RunInLoop([&] {
        Step("broken texture");
        HWND strip = FindThreadWindow(L"#32770", L"riro");
        PresetDlg* dlg = nullptr;
        presetRockDlg* page = RockPageOver(folder, strip, dlg);
        ASSERT_TRUE(page);
        // A good texture comes first, so that the broken file has something to drop; without it
        // the null check would pass even if the failed pick touched nothing.
        Pick(page, IndexOf(u"A"));
        Pick(page, IndexOf(u"e"));
        file = dlg->Param.RockTextureFile;
        none = RockTexture == nullptr && KeptRockTextureFile().IsEmpty();
        PostMessageW(strip, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(Qx3DString_PropertyDialog(&record), 0);
    EXPECT_EQ(file, folder.Path(L"e.gif"));
    EXPECT_TRUE(none);
}

}  // namespace
