// The fill page and its panes inside a main dialog linked into the test program, next to the data
// folder: the colour and texture choosers, what the texture radio falls back to, the filter index
// that reaches the settings, and the gradient pane with the per-user gradient files.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/fill_page_win.h"
#include "dialogs/preset_dlg_win.h"
#include "effects/render_driver.h"
#include "effects/shared_state.h"
#include "framework/png_write.h"
#include "framework/win/wtext.h"
#include "host/folders.h"
#include "host/gdiplus_win.h"
#include "host/image_helpers.h"
#include "host/library_hooks.h"
#include "host/registry_win.h"
#include "host/velmora2.h"
#include "tests/support/window_test_win.h"

using namespace wintest;

namespace {

Watchdog g_watchdog(60);

GradationItem TwoStops(uint8_t red = 200, int angle = 0) {
    GradationItem g;
    g.Angle = angle;
    GradationPoint a, b;
    a.Color = ColorRGB(red, 40, 0);
    b.Color = ColorRGB(0, 60, 220);
    b.Position = 1000;
    g.Points = {a, b};
    return g;
}

// A main dialog over a host window, opened afresh for each run, and files of the test's own.
struct FillFixture {
    LogoRecord record{};
    std::string dir;

    FillFixture() {
        EXPECT_TRUE(GdiplusReady());
        InstallLibraryHooks();  // what the library's load does: glyphs, message pump, texture codecs
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        dir = std::string(temp) + "velmora-fill-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(dir.c_str(), nullptr);
    }

    std::wstring Wide(const std::string& path) const { return std::wstring(path.begin(), path.end()); }
    std::wstring WriteTexture(const wchar_t* name) const {
        const std::string path = dir + "\\" + std::string(name, name + wcslen(name));
        Image32 image(48, 32);
        for (int y = 0; y < image.Height; ++y)
            for (int x = 0; x < image.Width; ++x)
                image.Pixels[static_cast<size_t>(y) * image.Width + x] =
                    PackBGRA(static_cast<uint8_t>(x * 5), static_cast<uint8_t>(((x / 8 + y / 8) & 1) ? 160 : 60), 90, 255);
        EXPECT_TRUE(WritePng(path, image));
        return Wide(path);
    }
    std::wstring WriteBytes(const wchar_t* name, const std::string& bytes) const {
        const std::string path = dir + "\\" + std::string(name, name + wcslen(name));
        FILE* file = fopen(path.c_str(), "wb");
        if (file) {
            fwrite(bytes.data(), 1, bytes.size(), file);
            fclose(file);
        }
        return Wide(path);
    }
    void StoreFilterIndex(int index) const {
        DialogRegistrySave save;
        save.FilterIndex = index;
        WriteDialogRegistry(save, 1);
    }

    // Runs `script` on the fill page, then closes the dialog with its close button.
    void Run(const std::function<void(PresetDlg&, presetColDlg&)>& script) {
        HostWindow host(RECT{60, 60, 760, 360});
        PresetDlg dlg;
        dlg.SetHostRecord(&record);
        RunInLoop([&] {
            Step("fill page");
            presetColDlg* page = dlg.FillPage();
            if (!page || !page->ColorPane || !page->TexturePane) {
                ADD_FAILURE() << "no fill page or pane";
            } else {
                script(dlg, *page);
            }
            dlg.OnCancelButton();
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }

    // The fill page shown as its step shows it, with the pane of the parameters' fill.
    static void ShowPage(PresetDlg& dlg, presetColDlg& page) {
        dlg.Param.Kind = 2;
        dlg.Param.Text = u"Fill";
        dlg.SetStep(1);
        page.Refresh();
        // The strip grows to hold the whole page, which the product never shows.
        RECT strip, placed;
        dlg.GetWindowRect(&strip);
        page.GetWindowRect(&placed);
        dlg.MoveWindow(strip.left, strip.top, std::max<int>(strip.right, placed.right + 12) - strip.left,
                       std::max<int>(strip.bottom, placed.bottom + 12) - strip.top);
        Pump(200);
    }
};

// What the host's file chooser answers, and how it was asked.
struct FileAnswer {
    int result = 1;
    std::wstring path;
    bool unterminated = false;  // fills the whole buffer without a terminator
    int calls = 0;
    HWND owner = nullptr;
    int mode = 0;
} g_file;

int VELMORA_CALL HostFileChooser(VmChar* path, const VmChar*, void* owner, int mode) {
    ++g_file.calls;
    g_file.owner = static_cast<HWND>(owner);
    g_file.mode = mode;
    if (g_file.unterminated) {
        for (int i = 0; i < 260; ++i) path[i] = L'a';
    } else {
        wcsncpy(path, g_file.path.c_str(), 259);
    }
    return g_file.result;
}

std::wstring Name(const std::wstring& path) { return path.substr(path.find_last_of(L"\\/") + 1); }

std::wstring Unreadable(const std::wstring& path) {
    return L"指定されたテクスチャ　" + Name(path) + L" は読めません。";
}

TEST(FillPage, TheColourPaneAsksWithItsOwnWindowAndShowsTheColour) {
    FillFixture f;
    bool chosen = false, stored = false;
    COLORREF shown = 0;
    f.Run([&](PresetDlg& dlg, presetColDlg& page) {
        paramColorDlg& pane = *page.ColorPane;
        dlg.Param.TextColor = RGB(10, 20, 30);
        pane.Refresh();
        AnswerColorDialog(RGB(0, 128, 128));
        chosen = pane.OnColor();
        stored = dlg.Param.TextColor == RGB(0, 128, 128);
        f.ShowPage(dlg, page);
        RECT r;
        GetClientRect(pane.ColorButton.m_hWnd, &r);
        shown = ClientPixel(pane.ColorButton.m_hWnd, POINT{r.right / 2, r.bottom / 2});
        CaptureWindowPng(page.m_hWnd, "fill-colour.png");
        // A chooser that is cancelled keeps the colour.
        CancelNextDialog();
        EXPECT_FALSE(pane.OnColor());
        EXPECT_EQ(dlg.Param.TextColor, RGB(0, 128, 128));
    });
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(stored);
    EXPECT_EQ(shown, RGB(0, 128, 128));
    EXPECT_EQ(UnexpectedDialogs(), 0);
}

TEST(FillPage, TheHostsFileChooserPicksTheTextureAndItsBufferIsReadNoFurtherThanItsEnd) {
    FillFixture f;
    const std::wstring good = f.WriteTexture(L"brick.png");
    const std::wstring bad = f.WriteBytes(L"broken.png", "not a picture");
    struct Case {
        const char* what;
        int result;
        std::wstring path;
        bool unterminated;
        int browse;  // paramTextureDlg::BrowseResult
        int fillKind;
        std::vector<std::wstring> messages;
    } cases[] = {
        {"readable", 1, good, false, paramTextureDlg::Loaded, 1, {}},
        {"unreadable", 1, bad, false, paramTextureDlg::ChosenButUnreadable, 0, {Unreadable(bad)}},
        {"nothing chosen", 0, good, false, paramTextureDlg::NothingChosen, 2, {}},
        {"unterminated", 1, L"", true, paramTextureDlg::ChosenButUnreadable, 0,
         {Unreadable(std::wstring(259, L'a'))}},
    };
    f.record.FileChooser = &HostFileChooser;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_file = FileAnswer{};
        g_file.result = c.result;
        g_file.path = c.path;
        g_file.unterminated = c.unterminated;
        int browse = -2, fileChosen = -1;
        EffectParam after;
        bool textureShown = false;
        f.Run([&](PresetDlg& dlg, presetColDlg& page) {
            dlg.Param.FillKind = 2;
            paramTextureDlg& pane = *page.TexturePane;
            SeenDialogs().clear();
            if (!c.messages.empty()) AnswerMessageBox(IDOK);
            browse = pane.OnBrowse();
            fileChosen = pane.FileChosen;
            after = dlg.Param;
            textureShown = FillTexture != nullptr;
            if (c.browse == paramTextureDlg::Loaded) {
                f.ShowPage(dlg, page);
                CaptureWindowPng(page.m_hWnd, "fill-texture.png");
            }
        });
        EXPECT_EQ(g_file.calls, 1);
        EXPECT_EQ(g_file.mode, 1);
        EXPECT_NE(g_file.owner, nullptr);
        EXPECT_EQ(browse, c.browse);
        EXPECT_EQ(fileChosen, c.browse == paramTextureDlg::NothingChosen ? 0 : 1);
        EXPECT_EQ(after.FillKind, c.fillKind);
        if (c.browse == paramTextureDlg::Loaded) {
            EXPECT_EQ(after.TexturePath, FromW(good.c_str()));
            EXPECT_EQ(after.TexturePath2, FromW(good.c_str()));
            EXPECT_TRUE(textureShown);
        }
        if (c.browse == paramTextureDlg::ChosenButUnreadable) {
            EXPECT_TRUE(after.TexturePath.IsEmpty());
            EXPECT_TRUE(after.TexturePath2.IsEmpty());
        }
        ASSERT_EQ(SeenDialogs().size(), c.messages.size());
        for (size_t i = 0; i < c.messages.size(); ++i) {
            EXPECT_EQ(SeenDialogs()[i].text, c.messages[i]);
            EXPECT_EQ(SeenDialogs()[i].caption, L"riro");
        }
    }
    EXPECT_EQ(UnexpectedDialogs(), 0);
}

TEST(FillPage, TheTextureRadioGoesByTheLoadAndFallsBackToThePreviousFill) {
    FillFixture f;
    const std::wstring good = f.WriteTexture(L"stone.png");
    const std::wstring bad = f.WriteBytes(L"empty.png", "");
    f.record.FileChooser = &HostFileChooser;
    struct Case {
        const char* what;
        int startKind;               // 0 colour, 2 a gradient with its sample in FillTexture
        std::wstring texturePath;    // the parameters' own
        std::wstring chosenPath;     // TextureFilePath before the radio
        std::wstring browsed;        // what a browse picks; empty: the host cancels
        int fillKind;                // afterwards
        std::vector<std::wstring> messages;
        int browses;
    } cases[] = {
        // A gradient's sample is no texture: the empty texture path is named, the gradient stays.
        {"gradient sample, no texture path", 2, L"", L"x.png", L"", 2, {Unreadable(L"")}, 0},
        {"gradient sample, a texture path", 2, good, L"other.png", L"", 1, {}, 0},
        // The browse's own message only, naming its file; the fill is the one before.
        {"failed browse", 2, L"", L"", bad, 2, {Unreadable(bad)}, 1},
        {"browse picks", 2, L"", L"", good, 1, {}, 1},
        {"unreadable choice, browse cancelled", 0, L"", bad, L"", 0, {}, 1},
        {"unreadable choice, browse picks", 0, L"", bad, good, 1, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_file = FileAnswer{};
        g_file.result = c.browsed.empty() ? 0 : 1;
        g_file.path = c.browsed;
        EffectParam after;
        bool filled = false, radio = false;
        f.Run([&](PresetDlg& dlg, presetColDlg& page) {
            dlg.Param.FillKind = c.startKind;
            dlg.Param.UseColor = c.startKind == 0;
            dlg.Param.UseGradation = c.startKind == 2;
            dlg.Param.TexturePath = FromW(c.texturePath.c_str());
            dlg.Param.ReleaseGradation();
            FreeFillTexture();
            if (c.startKind == 2) {
                dlg.Param.Gradation = new GradationItem(TwoStops());
                LoadGradientSample(dlg.Param);
            }
            TextureFilePath() = FromW(c.chosenPath.c_str());
            SeenDialogs().clear();
            for (size_t i = 0; i < c.messages.size(); ++i) AnswerMessageBox(IDOK);
            CheckRadioButton(page.m_hWnd, 11010, 11013, 11011);
            page.OnTextureRadio();
            after = dlg.Param;
            filled = FillTexture != nullptr;
            const int radioId = c.fillKind == 0 ? 11010 : c.fillKind == 1 ? 11011 : 11013;
            radio = IsDlgButtonChecked(page.m_hWnd, radioId) == BST_CHECKED;
        });
        EXPECT_EQ(g_file.calls, c.browses);
        EXPECT_EQ(after.FillKind, c.fillKind);
        EXPECT_EQ(after.UseGradation, c.fillKind == 2 ? 1 : 0);
        EXPECT_EQ(after.UseTexture, c.fillKind == 1 ? 1 : 0);
        EXPECT_EQ(filled, c.fillKind != 0);
        EXPECT_TRUE(radio);
        if (c.fillKind != 1) EXPECT_TRUE(after.TexturePath == FromW(c.texturePath.c_str()));
        ASSERT_EQ(SeenDialogs().size(), c.messages.size());
        for (size_t i = 0; i < c.messages.size(); ++i) EXPECT_EQ(SeenDialogs()[i].text, c.messages[i]);
    }
    EXPECT_EQ(UnexpectedDialogs(), 0);
}

TEST(FillPage, TheFileDialogOpensOnTheStoredFilterAndTheSettingsKeepWhereItWasLeft) {
    FillFixture f;
    const std::wstring good = f.WriteTexture(L"wood.png");
    struct Case {
        const char* what;
        int stored;     // the registry's index at the start
        bool choose;    // else cancel
        int chooseFilter;
        int shownFilter;  // 1-based, as the dialog opened
        int saved;
    } cases[] = {
        {"default, cancelled", 6, false, 0, 6, 6},
        {"stored 3, cancelled", 3, false, 0, 3, 3},
        {"chosen under the PNG filter", 6, true, 2, 6, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.StoreFilterIndex(c.stored);
        int shown = -1, browse = -2;
        f.Run([&](PresetDlg&, presetColDlg& page) {
            AnswerNext([&](HWND dialog) {
                shown = static_cast<int>(SendDlgItemMessageW(dialog, 0x470, CB_GETCURSEL, 0, 0)) + 1;
                if (!c.choose) {
                    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                    return;
                }
                HWND filters = GetDlgItem(dialog, 0x470);
                SendMessageW(filters, CB_SETCURSEL, static_cast<WPARAM>(c.chooseFilter - 1), 0);
                for (WORD code : {CBN_SELCHANGE, CBN_SELENDOK})
                    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(0x470, code), reinterpret_cast<LPARAM>(filters));
                HWND name = GetDlgItem(dialog, 0x47C);
                if (!name) name = GetDlgItem(dialog, 0x480);
                SetWindowTextW(name, good.c_str());
                PostMessageW(dialog, WM_COMMAND, IDOK, 0);
            });
            SeenDialogs().clear();
            browse = page.TexturePane->OnBrowse();
        });
        EXPECT_EQ(shown, c.shownFilter);
        EXPECT_EQ(browse, c.choose ? paramTextureDlg::Loaded : paramTextureDlg::NothingChosen);
        EXPECT_EQ(SeenDialogs().size(), 1u);  // the file dialog itself, no message
        DialogRegistryState state;
        ASSERT_TRUE(ReadDialogRegistry(state));
        EXPECT_TRUE(state.HasFilterIndex);
        EXPECT_EQ(state.FilterIndex, c.saved);
    }
    EXPECT_EQ(UnexpectedDialogs(), 0);
}

}  // namespace
