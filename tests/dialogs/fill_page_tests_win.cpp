// The fill page and its panes inside a main dialog linked into the test program, next to the data
// folder: the colour and texture choosers, what the texture radio falls back to, the filter index
// that reaches the settings, and the gradient pane with the per-user gradient files.
#include <windows.h>

#define VELMORA_BUILDING_DLL  // the exports are linked into this program

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/edit_grad_dlg_win.h"
#include "dialogs/fill_page_win.h"
#include "dialogs/gradient_pane_win.h"
#include "dialogs/preset_dlg_win.h"
#include "effects/render_driver.h"
#include "effects/shared_state.h"
#include "framework/png_write.h"
#include "framework/win/wtext.h"
#include "host/exec_effect.h"
#include "host/folders.h"
#include "host/gradation_files.h"
#include "host/gdiplus_win.h"
#include "host/image_helpers.h"
#include "host/library_hooks.h"
#include "host/registry_win.h"
#include "host/velmora2.h"
#include "tests/support/window_test_win.h"

using namespace wintest;

namespace {

Watchdog g_watchdog(60);

// The red argument changes the first stop alone; the second stop is the same blue in each gradient
// made here.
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
    // The dialog gets a pointer to this record, so a test sets FileChooser on it before calling
    // Run, and the same record serves each run of the fixture.
    LogoRecord record{};
    std::string dir;
    // Paths the destructor deletes. It is mutable because the const writing helpers add to it.
    mutable std::vector<std::string> written;

    FillFixture() {
        EXPECT_TRUE(GdiplusReady());
        InstallLibraryHooks();  // what the library's load does: glyphs, message pump, texture codecs
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The process id keeps two test programs running at once out of each other's folder.
        // Fixtures within one program reuse the same name one after another.
        dir = std::string(temp) + "velmora-fill-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(dir.c_str(), nullptr);
    }
    // RemoveDirectoryA removes an empty folder only, so the files go first. A file made in the
    // folder without being added to the list would keep the folder there.
    ~FillFixture() {
        for (const std::string& file : written) DeleteFileA(file.c_str());
        RemoveDirectoryA(dir.c_str());
    }

    // Widens byte by byte, which reproduces a path of ASCII characters.
    std::wstring Wide(const std::string& path) const { return std::wstring(path.begin(), path.end()); }
    std::wstring WriteTexture(const wchar_t* name) const {
        const std::string path = dir + "\\" + std::string(name, name + wcslen(name));
        // Blue climbs by 5 a column to 47 * 5 = 235, so it stays within a byte. Green alternates
        // in 8 x 8 squares: pixel (0, 0) gets 60 and pixel (8, 0) gets 160.
        Image32 image(48, 32);
        for (int y = 0; y < image.Height; ++y)
            for (int x = 0; x < image.Width; ++x)
                image.Pixels[static_cast<size_t>(y) * image.Width + x] =
                    PackBGRA(static_cast<uint8_t>(x * 5), static_cast<uint8_t>(((x / 8 + y / 8) & 1) ? 160 : 60), 90, 255);
        EXPECT_TRUE(WritePng(path, image));
        written.push_back(path);
        return Wide(path);
    }
    std::wstring WriteBytes(const wchar_t* name, const std::string& bytes) const {
        const std::string path = dir + "\\" + std::string(name, name + wcslen(name));
        // Listed before the file is opened, so a file that was only partly written is deleted too.
        // Empty bytes give a file of length 0, which one test uses as an unreadable picture.
        written.push_back(path);
        FILE* file = fopen(path.c_str(), "wb");
        if (file) {
            fwrite(bytes.data(), 1, bytes.size(), file);
            fclose(file);
        }
        return Wide(path);
    }
    // Call this before Run: the index has to be in the registry by the time the file dialog is
    // opened.
    void StoreFilterIndex(int index) const {
        DialogRegistrySave save;
        save.FilterIndex = index;
        WriteDialogRegistry(save, 1);
    }

    // Runs `script` on the fill page, then closes the dialog with its close button.
    void Run(const std::function<void(PresetDlg&, presetColDlg&)>& script) {
        // Declared before the dialog, so it is destroyed after it.
        HostWindow host(RECT{60, 60, 760, 360});
        PresetDlg dlg;
        dlg.SetHostRecord(&record);
        // This queues the script; it runs once DoModal below is pumping messages. Capturing locals
        // by reference works because DoModal returns before they go out of scope.
        RunInLoop([&] {
            Step("fill page");
            presetColDlg* page = dlg.FillPage();
            if (!page || !page->ColorPane || !page->TexturePane) {
                ADD_FAILURE() << "no fill page or pane";
            } else {
                script(dlg, *page);
            }
            // Reached after a missing pane as well as after the script, since without it DoModal
            // would keep waiting. A fatal assertion inside a script returns from the script alone,
            // so the dialog still closes then.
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
        // MoveWindow takes a width and a height, hence the subtractions. A strip from 100 to 500
        // with a page ending at 620 becomes 620 + 12 - 100 = 532 wide; a strip that is already
        // large enough keeps its size.
        dlg.MoveWindow(strip.left, strip.top, std::max<int>(strip.right, placed.right + 12) - strip.left,
                       std::max<int>(strip.bottom, placed.bottom + 12) - strip.top);
        // Gives the windows time to paint before a test reads pixels or captures the page.
        Pump(200);
    }
};

// What the host's file chooser answers, and how it was asked.
struct FileAnswer {
    // 1 reports a chosen file and 0 a cancelled chooser. The answer is a global because the
    // callback is a plain function with no argument for test data, so each case resets it before
    // its run.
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
        // wcsncpy writes all 259 slots, with zeros after a shorter path, and leaves path[259] as
        // the caller had it.
        wcsncpy(path, g_file.path.c_str(), 259);
    }
    return g_file.result;
}

// Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
// returned. An empty path gives an empty name.
std::wstring Name(const std::wstring& path) { return path.substr(path.find_last_of(L"\\/") + 1); }

// The message the page is expected to show, with the file name only, not its folder. The space
// before the name is the ideographic one and the space after it is ASCII; the tests compare the
// text exactly.
std::wstring Unreadable(const std::wstring& path) {
    return L"指定されたテクスチャ　" + Name(path) + L" は読めません。";
}

TEST(FillPage, TheColourPaneAsksWithItsOwnWindowAndShowsTheColour) {
    FillFixture f;
    bool chosen = false, stored = false;
    COLORREF shown = 0;
    f.Run([&](PresetDlg& dlg, presetColDlg& page) {
        paramColorDlg& pane = *page.ColorPane;
        // Starts from a different colour, so the stored result can only match if the chooser's
        // answer was taken over.
        dlg.Param.TextColor = RGB(10, 20, 30);
        pane.Refresh();
        // The answer has to be queued first, because OnColor does not return until its modal
        // chooser has closed.
        AnswerColorDialog(RGB(0, 128, 128));
        chosen = pane.OnColor();
        stored = dlg.Param.TextColor == RGB(0, 128, 128);
        f.ShowPage(dlg, page);
        RECT r;
        GetClientRect(pane.ColorButton.m_hWnd, &r);
        // Reads the middle of the button, away from its border.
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

TEST(FillPage, TheColourAndGradientRadiosSwitchTheFillAndShowTheirPane) {
    FillFixture f;
    struct Seen {
        int fillKind, useColor, useGradation;
        bool colourShown, textureShown, gradientShown;
        // Kept for its address, which shows whether FillTexture was replaced; the image itself is
        // not read.
        const Image32* texture;
    };
    std::vector<Seen> seen;
    const Image32* before = nullptr;
    f.Run([&](PresetDlg& dlg, presetColDlg& page) {
        dlg.Param.FillKind = 0;
        FillFixture::ShowPage(dlg, page);
        // Taken after the page is shown, so that a later difference could come only from the radio
        // clicks.
        before = FillTexture;
        // The fill starts as colour, so this goes to the gradient, back to colour and to the
        // gradient again, which covers the switch in both directions.
        for (int radio : {11013, 11010, 11013}) {
            // SendMessageW returns after the click has been handled, so the next lines read the
            // finished state.
            SendMessageW(GetDlgItem(page.m_hWnd, radio), BM_CLICK, 0, 0);
            seen.push_back({dlg.Param.FillKind, dlg.Param.UseColor, dlg.Param.UseGradation,
                            page.ColorPane->IsWindowVisible() != FALSE, page.TexturePane->IsWindowVisible() != FALSE,
                            page.GradationPane->IsWindowVisible() != FALSE, FillTexture});
        }
    });
    const Seen want[] = {{2, 0, 1, false, false, true, nullptr}, {0, 1, 0, true, false, false, nullptr},
                         {2, 0, 1, false, false, true, nullptr}};
    // If the page was missing the script did not run and the list is empty; stopping here keeps
    // the loop from indexing it.
    ASSERT_EQ(seen.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].fillKind, want[i].fillKind);
        EXPECT_EQ(seen[i].useColor, want[i].useColor);
        EXPECT_EQ(seen[i].useGradation, want[i].useGradation);
        EXPECT_EQ(seen[i].colourShown, want[i].colourShown);
        EXPECT_EQ(seen[i].textureShown, want[i].textureShown);
        EXPECT_EQ(seen[i].gradientShown, want[i].gradientShown);
        EXPECT_EQ(seen[i].texture, before);  // the fill texture waits for an applied gradient
    }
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
        // Each case starts from 2. A loaded texture turns it into 1, an unreadable file into 0,
        // and a cancelled chooser leaves 2. The cancelled case still puts a readable path in the
        // buffer, so it is the result, not the buffer, that has to decide.
        int fillKind;
        // The unterminated case expects a name of 259 characters: of the 260 slots the host
        // filled, the last has to give way to a terminator.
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
        // Neither expected value of fileChosen is -1, so a script that did not run is noticed.
        int browse = -2, fileChosen = -1;
        EffectParam after;
        bool textureShown = false;
        HWND paneWindow = nullptr;
        f.Run([&](PresetDlg& dlg, presetColDlg& page) {
            dlg.Param.FillKind = 2;
            paramTextureDlg& pane = *page.TexturePane;
            paneWindow = pane.m_hWnd;
            // Cleared right before the browse, so the list holds what the browse raised and
            // nothing from opening the dialog.
            SeenDialogs().clear();
            if (!c.messages.empty()) AnswerMessageBox(IDOK);
            browse = pane.OnBrowse();
            fileChosen = pane.FileChosen;
            // Copied out because the dialog and its parameters are gone when Run returns, and the
            // checks come after that.
            after = dlg.Param;
            textureShown = FillTexture != nullptr;
            if (c.browse == paramTextureDlg::Loaded) {
                f.ShowPage(dlg, page);
                CaptureWindowPng(page.m_hWnd, "fill-texture.png");
            }
        });
        EXPECT_EQ(g_file.calls, 1);
        EXPECT_EQ(g_file.mode, 1);
        // The pane's window no longer exists here; the two handles are compared as plain values.
        EXPECT_EQ(g_file.owner, paneWindow);
        EXPECT_EQ(browse, c.browse);
        // The flag tells that the host returned a file, not that the file could be loaded, so it
        // is 1 for the unreadable cases too.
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

// Goes through the page's radio handler, unlike the test above, which calls the pane's browse
// directly. There an unreadable file leaves fill kind 0; here the page must return to the fill
// that was active, so a failed browse from a gradient ends on 2 again.
TEST(FillPage, TheTextureRadioGoesByTheLoadAndFallsBackToThePreviousFill) {
    FillFixture f;
    const std::wstring good = f.WriteTexture(L"stone.png");
    const std::wstring bad = f.WriteBytes(L"empty.png", "");
    f.record.FileChooser = &HostFileChooser;
    struct Case {
        const char* what;
        int startKind;               // 0 colour, 2 a gradient with its sample in FillTexture
        std::wstring texturePath;    // the parameters' own
        // The cases show when a browse follows: this is empty, or the fill was a colour and the
        // file named here cannot be read. With a gradient sample loaded and a name here, even one
        // such as x.png that was not written, no browse is expected.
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
            // The flags are set to agree with FillKind, because the fields are written directly
            // and no radio handler has run yet.
            dlg.Param.UseColor = c.startKind == 0;
            dlg.Param.UseGradation = c.startKind == 2;
            dlg.Param.TexturePath = FromW(c.texturePath.c_str());
            // Clears what the dialog opened with, so a colour case starts without a texture and a
            // gradient case has just the sample loaded below.
            dlg.Param.ReleaseGradation();
            FreeFillTexture();
            if (c.startKind == 2) {
                dlg.Param.Gradation = new GradationItem(TwoStops());
                LoadGradientSample(dlg.Param);
            }
            TextureFilePath() = FromW(c.chosenPath.c_str());
            SeenDialogs().clear();
            // One answer is queued for each expected message, before the handler that raises them;
            // an unanswered message box would hold up the script.
            for (size_t i = 0; i < c.messages.size(); ++i) AnswerMessageBox(IDOK);
            // The handler is called directly, so the texture radio is checked by hand as a click
            // would have done. The later check then proves that a fallback moved the mark back to
            // the earlier fill's button.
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
        // FillTexture holds the gradient's sample as well as a real texture, so of the three kinds
        // only colour leaves it null.
        EXPECT_EQ(filled, c.fillKind != 0);
        EXPECT_TRUE(radio);
        // A fill that did not become a texture must leave the path the case began with, even after
        // a failed browse of another file.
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
                // The list selection counts from 0 and the filter index from 1, so a stored 3
                // appears as selection 2.
                shown = static_cast<int>(SendDlgItemMessageW(dialog, 0x470, CB_GETCURSEL, 0, 0)) + 1;
                if (!c.choose) {
                    // Posted, not sent, so this callback returns before the dialog starts to
                    // close.
                    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                    return;
                }
                HWND filters = GetDlgItem(dialog, 0x470);
                SendMessageW(filters, CB_SETCURSEL, static_cast<WPARAM>(c.chooseFilter - 1), 0);
                // CB_SETCURSEL sends no notification to the parent, so the dialog is told of the
                // new choice by hand. Without these messages it would still go by the earlier
                // filter.
                for (WORD code : {CBN_SELCHANGE, CBN_SELENDOK})
                    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(0x470, code), reinterpret_cast<LPARAM>(filters));
                // The file name field is looked up under two ids, the second when the first is
                // absent. The full path is entered, so the folder the dialog opened in does not
                // matter.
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
        // Read after the dialog has closed. A cancel has to leave the index at 3 or 6 as stored,
        // while choosing under the second filter has to save 2.
        ASSERT_TRUE(ReadDialogRegistry(state));
        EXPECT_TRUE(state.HasFilterIndex);
        EXPECT_EQ(state.FilterIndex, c.saved);
    }
    EXPECT_EQ(UnexpectedDialogs(), 0);
}

// ---- The gradient pane and the per-user gradient files ----

std::vector<uint8_t> FileOf(const WString& path) {
    // A missing file and an empty one both give no bytes, which is why UserGradientFiles records
    // separately whether its files existed.
    std::vector<uint8_t> bytes;
    if (FILE* file = _wfopen(W(path), L"rb")) {
        uint8_t buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, file)) > 0) bytes.insert(bytes.end(), buf, buf + n);
        fclose(file);
    }
    return bytes;
}

// Mode "wb" truncates, so nothing of a longer earlier file remains behind the new bytes.
void PutFile(const WString& path, const std::vector<uint8_t>& bytes) {
    if (FILE* file = _wfopen(W(path), L"wb")) {
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
}

// The angle doubles as the red of the first stop, so entries with different angles also differ in
// colour. The cast wraps a negative angle: -45 gives red 211.
GradationItem Registered(int n, int angle) {
    GradationItem g = TwoStops(static_cast<uint8_t>(angle), angle);
    // The number is one character counted up from '0', so n must lie between 0 and 9.
    g.Name = WString(u"登録") + WString(std::u16string(1, static_cast<char16>(u'0' + n)));
    return g;
}

// The per-user gradient files as a test starts them, put back as they were afterwards.
struct UserGradientFiles {
    std::vector<uint8_t> keptUser, keptChanges;
    bool hadUser = false, hadChanges = false;
    // Tests declare this object before the fixture and the dialog, so its destructor runs last and
    // the files go back after the dialog's own writes. The folder paths are built first, since the
    // file names are asked for right after.
    UserGradientFiles() {
        BuildFolderPaths();
        EnsureUserFolder(nullptr);
        hadUser = GetFileAttributesW(W(UserGradationFile())) != INVALID_FILE_ATTRIBUTES;
        hadChanges = GetFileAttributesW(W(SystemGradationFile())) != INVALID_FILE_ATTRIBUTES;
        keptUser = FileOf(UserGradationFile());
        keptChanges = FileOf(SystemGradationFile());
        // Removed so that changes kept from earlier use do not alter the system gradients in a
        // test. The user file stays as found, and each test writes the one it needs.
        DeleteFileW(W(SystemGradationFile()));
    }
    ~UserGradientFiles() {
        // A file that was not there before is deleted and not left behind empty.
        if (hadUser) PutFile(UserGradationFile(), keptUser); else DeleteFileW(W(UserGradationFile()));
        if (hadChanges) PutFile(SystemGradationFile(), keptChanges); else DeleteFileW(W(SystemGradationFile()));
    }
    void WriteUsers(std::initializer_list<GradationItem> items) const {
        GradationGroup g;
        // Inserting at Count() appends, so the file keeps the order of the list, on which the
        // tests' indexes depend.
        for (const GradationItem& item : items) g.InsertCopy(g.Count(), item);
        ASSERT_TRUE(WriteGradientFile(UserGradationFile(), g));
    }
    GradationGroup ReadUsers() const {
        GradationGroup g;
        // A fatal assertion cannot be used in a function that returns a value, so a failed read is
        // recorded and the group is returned as it stands.
        EXPECT_EQ(ReadGradientFile(UserGradationFile(), g), GradientFileState::Loaded);
        return g;
    }
};

int IndexOf(const GradationGroup& g, const WString& name) {
    for (int i = 0; i < g.Count(); ++i)
        if (g[i].Name == name) return i;
    return -1;
}

// Opens the editor on entry index and presses its register button from inside its loop.
void RegisterInEditor(paramGradDlg& pane, int index, bool* registered) {
    // Set before OnEditGradation, which opens the editor on the selected entry. The script is
    // queued before that call too, because the call returns only when the editor has closed.
    pane.SelectedIndex = index;
    RunInLoop([&pane, registered] {
        Step("editor register");
        if (!pane.Editor) {
            ADD_FAILURE() << "no editor";
            return;
        }
        // Nothing else here closes the editor, so the register button has to end its loop as well.
        // The flag is read at once, because the pane's Editor pointer is null after the loop.
        pane.Editor->OnRegister();
        *registered = pane.Editor->Registered != 0;
    });
    pane.OnEditGradation();
    EXPECT_EQ(pane.Editor, nullptr);
}

TEST(GradientPane, AnUnreadableUserFileStaysAsItWasAndARegisterThatCannotBeWrittenSaysSo) {
    UserGradientFiles files;
    // A newer or damaged file: its header is no gradient file's.
    const std::vector<uint8_t> damaged = {0x05, 'N', 'e', 'w', 'e', 'r', 1, 0, 0, 0, 0x2A, 0x2B, 0x2C};
    enum Close { Cancel, Ok, RegisterThenCancel };
    for (Close close : {Cancel, Ok, RegisterThenCancel}) {
        SCOPED_TRACE(static_cast<int>(close));
        PutFile(UserGradationFile(), damaged);
        FillFixture f;
        bool registered = false, kept = false;
        // The fixture's Run closes with the cancel button, and this test has to leave with OK as
        // well, so it builds the dialog itself.
        HostWindow host(RECT{60, 60, 760, 360});
        PresetDlg dlg;
        dlg.SetHostRecord(&f.record);
        RunInLoop([&] {
            Step("unreadable user gradients");
            presetColDlg* page = dlg.FillPage();
            paramGradDlg* pane = page ? page->GradationPane : nullptr;
            if (!pane) {
                ADD_FAILURE() << "no gradient pane";
                dlg.OnCancelButton();
                return;
            }
            SeenDialogs().clear();
            if (close == RegisterThenCancel) {
                AnswerMessageBox(IDOK);
                RegisterInEditor(*pane, 0, &registered);
                // This session keeps the gradient.
                kept = UserGradients().Count() == 1 && IndexOf(pane->Gradients, u"登録1") >= 0;
            }
            if (close == Ok) dlg.OnOK(); else dlg.OnCancelButton();
        });
        EXPECT_EQ(dlg.DoModal(), close == Ok ? IDOK : IDCANCEL);
        // Compared byte for byte after each way of closing: neither OK nor a failed register may
        // replace a file that could not be read.
        EXPECT_EQ(FileOf(UserGradationFile()), damaged);
        if (close == RegisterThenCancel) {
            EXPECT_TRUE(registered);
            EXPECT_TRUE(kept);
            ASSERT_EQ(SeenDialogs().size(), 1u);
            EXPECT_EQ(SeenDialogs()[0].text, L"登録したグラデーションを保存できませんでした。");
        } else {
            // Opening the dialog on the damaged file and closing it again has to stay silent; the
            // message belongs to the failed save.
            EXPECT_TRUE(SeenDialogs().empty());
        }
    }
    EXPECT_EQ(UnexpectedDialogs(), 0);
}

TEST(GradientPane, DeletingTheSecondOfThreeRegisteredLeavesTwoRenumberedInTheFile) {
    UserGradientFiles files;
    // The angles 10, 20 and 30 identify the entries once their names are renumbered.
    files.WriteUsers({Registered(1, 10), Registered(2, 20), Registered(3, 30)});
    FillFixture f;
    std::vector<std::string> listed;
    bool asked = false;
    f.Run([&](PresetDlg&, presetColDlg& page) {
        paramGradDlg& pane = *page.GradationPane;
        pane.SelectedIndex = IndexOf(pane.Gradients, u"登録2");
        // Queued before OnDelete, which waits for the question to be answered.
        AnswerMessageBox(IDYES);
        SeenDialogs().clear();
        pane.OnDelete();
        asked = SeenDialogs().size() == 1 && SeenDialogs()[0].text == L"'登録2' をリストから削除しますか？";
        for (int i = 0; i < 3 && i < pane.Gradients.Count(); ++i)
            listed.push_back(pane.Gradients[i].Name.ToUtf8() + "/" + std::to_string(pane.Gradients[i].Angle));
    });
    EXPECT_TRUE(asked);
    ASSERT_GE(listed.size(), 2u);
    EXPECT_EQ(listed[0], "登録1/10");
    // The former third entry has moved up: it is now called 登録2 but still has its angle of 30.
    EXPECT_EQ(listed[1], "登録2/30");
    // rfind with position 0 tests the start of the name only, so npos means that the third entry
    // listed is not a registered one.
    if (listed.size() > 2) EXPECT_EQ(listed[2].rfind("登録", 0), std::string::npos);
    const GradationGroup saved = files.ReadUsers();
    ASSERT_EQ(saved.Count(), 2);
    EXPECT_EQ(saved[0].Name, WString(u"登録1"));
    EXPECT_EQ(saved[0].Angle, 10);
    EXPECT_EQ(saved[1].Name, WString(u"登録2"));
    EXPECT_EQ(saved[1].Angle, 30);
    EXPECT_EQ(UnexpectedDialogs(), 0);
}

TEST(GradientPane, ARegisterSurvivesAnImageExportedFromInsideTheDialog) {
    UserGradientFiles files;
    files.WriteUsers({Registered(1, 10)});
    FillFixture f;
    LogoRecord other{};
    ExecEffect2 make;
    make.Param.Text = u"Other";
    make.Param.FontName = u"DejaVu Sans";
    // A second logo, separate from the one in the dialog, gives the export something to render
    // while the dialog is open.
    other.Data = make.SaveToLogoData();
    bool registered = false;
    void* image = nullptr;
    f.Run([&](PresetDlg&, presetColDlg& page) {
        paramGradDlg& pane = *page.GradationPane;
        // Changed in the pane's list only; the file still says 10. Registering must therefore add
        // a second entry with 45 and leave the first at 10, which the checks at the end tell
        // apart.
        pane.Gradients[0].Angle = 45;  // the entry the editor opens on
        SeenDialogs().clear();
        RegisterInEditor(pane, 0, &registered);
        int w = 0, h = 0;
        // Called after the register and before the dialog closes, so an export that disturbed the
        // user gradients would show up in the file read afterwards.
        image = Qx3DString_GetImage(&other, &w, &h);
    });
    EXPECT_TRUE(SeenDialogs().empty());
    ASSERT_NE(image, nullptr);
    // The image and the saved logo data are global memory that the caller has to release.
    GlobalFree(image);
    GlobalFree(other.Data);
    EXPECT_TRUE(registered);
    const GradationGroup saved = files.ReadUsers();
    ASSERT_EQ(saved.Count(), 2);
    EXPECT_EQ(saved[0].Angle, 10);
    EXPECT_EQ(saved[1].Name, WString(u"登録2"));
    EXPECT_EQ(saved[1].Angle, 45);
}

TEST(GradientPane, TheEditorsOkBecomesTheFillEntryAndCancelChangesNothing) {
    UserGradientFiles files;
    files.WriteUsers({Registered(1, 10)});
    FillFixture f;
    struct Run {
        INT_PTR answer;
        std::vector<std::string> top;
        bool fillUnchanged;
    };
    std::vector<Run> runs;
    for (INT_PTR answer : {IDOK, IDCANCEL}) {
        f.Run([&](PresetDlg& dlg, presetColDlg& page) {
            paramGradDlg& pane = *page.GradationPane;
            // Only the address is kept, to see whether the fill's gradient was exchanged; the
            // object is not read through it later.
            const GradationItem* fillBefore = dlg.Param.Gradation;
            pane.SelectedIndex = 2;  // a system gradient after the registered one
            RunInLoop([&pane, answer] {
                Step("editor closes");
                if (!pane.Editor || !pane.Editor->Gradient) {
                    ADD_FAILURE() << "no editor";
                    return;
                }
                // Edits the editor's gradient directly. The same change is made before OK and
                // before cancel, so the way of closing is the sole difference between the two
                // runs.
                pane.Editor->Gradient->Angle = 77;
                if (answer == IDOK) pane.Editor->OnOK(); else pane.Editor->EndDialog(IDCANCEL);
            });
            pane.OnEditGradation();
            Run run{answer, {}, dlg.Param.Gradation == fillBefore};
            for (int i = 0; i < 3 && i < pane.Gradients.Count(); ++i)
                run.top.push_back(pane.Gradients[i].Name.ToUtf8() + "/" + std::to_string(pane.Gradients[i].Angle));
            runs.push_back(run);
        });
    }
    ASSERT_EQ(runs.size(), 2u);
    // OK: a "UserData" entry with the edit comes first, the registered one after it.
    ASSERT_EQ(runs[0].top.size(), 3u);
    EXPECT_EQ(runs[0].top[0], "UserData/77");
    EXPECT_EQ(runs[0].top[1], "登録1/10");
    EXPECT_TRUE(runs[0].fillUnchanged);  // the fill changes only when an entry is applied
    ASSERT_GE(runs[1].top.size(), 2u);
    EXPECT_EQ(runs[1].top[0], "登録1/10");
    // Compares just the part from the slash on, so the test does not depend on the name of the
    // system gradient that follows.
    EXPECT_NE(runs[1].top[1].substr(runs[1].top[1].find('/')), "/77");
    EXPECT_TRUE(runs[1].fillUnchanged);
}

TEST(GradientPane, AnApplyWhileOneRendersWaitsAndTheTickAppliesTheStripsSelection) {
    UserGradientFiles files;
    files.WriteUsers({Registered(1, 10)});
    FillFixture f;
    bool pending = false, timer = false, unchanged = false, applied = false;
    int selected = -1, gradationIndex = -9, timerAfter = -1;
    bool systemDeletable = true, userDeletable = false;
    f.Run([&](PresetDlg& dlg, presetColDlg& page) {
        paramGradDlg& pane = *page.GradationPane;
        // Entries 0 to 2 are used below. A failure leaves the script, and Run still closes the
        // dialog.
        ASSERT_GE(pane.Gradients.Count(), 3) << "the shipped gradients and the registered one";
        pane.ApplyGradation(0);
        // Entry 0 is the registered gradient and can be deleted; entry 2 is a system one, so
        // applying it must disable the button.
        userDeletable = pane.DeleteButton.IsWindowEnabled() != FALSE;
        pane.ApplyGradation(2);
        systemDeletable = pane.DeleteButton.IsWindowEnabled() != FALSE;

        pane.Busy = 1;  // as if the apply above were still rendering and pumped a click
        // Reset so that the 1 read below can come only from the call that follows.
        EditPending = 0;
        pane.ApplyGradation(1);
        pending = EditPending == 1;
        timer = pane.TimerId != 0;
        unchanged = pane.SelectedIndex == 2;
        // The waiting apply takes the strip's selection when it finally runs, so the strip is put
        // on the entry that was asked for.
        pane.Strip.CurSel = 1;
        Pump(100);  // ticks while busy keep waiting
        unchanged = unchanged && pane.SelectedIndex == 2 && pane.TimerId != 0;
        pane.Busy = 0;
        // Waits for a timer tick with a time limit, so a tick that does not come fails the test
        // instead of hanging it.
        applied = PumpUntil([&] { return pane.SelectedIndex == 1; }, 2000);
        selected = pane.SelectedIndex;
        gradationIndex = dlg.Param.GradationIndex;
        timerAfter = static_cast<int>(pane.TimerId);
        // The applied gradient is compared by content, so it may be a separate object from the one
        // in the list.
        applied = applied && EditPending == 0 && dlg.Param.Gradation && dlg.Param.Gradation->Equals(pane.Gradients[1]);
    });
    EXPECT_TRUE(userDeletable);
    EXPECT_FALSE(systemDeletable);
    EXPECT_TRUE(pending);
    EXPECT_TRUE(timer);
    EXPECT_TRUE(unchanged);
    EXPECT_TRUE(applied);
    EXPECT_EQ(selected, 1);
    // The parameters' index leaves out the registered entries: list entry 1 follows one registered
    // gradient, so it is system gradient 1 - 1 = 0.
    EXPECT_EQ(gradationIndex, 0);
    // The timer has to stop once the apply is done, or later ticks would apply the selection
    // again.
    EXPECT_EQ(timerAfter, 0);
}

TEST(GradientPane, AClickOnTheStripFillsWithThatGradient) {
    UserGradientFiles files;
    files.WriteUsers({Registered(1, 60), Registered(2, -45)});
    FillFixture f;
    WString picked, listedThird;
    int fillKind = -1;
    f.Run([&](PresetDlg& dlg, presetColDlg& page) {
        paramGradDlg& pane = *page.GradationPane;
        dlg.Param.FillKind = 2;
        FillFixture::ShowPage(dlg, page);
        // The third cell: the first system gradient after the two registered ones.
        const int cell = 2;
        // Aims at the middle of the cell: with an item width of 40 the x position is 40 * 2 + 20 =
        // 100. The click is posted, so it takes effect during the pump that follows.
        PostClick(pane.Strip.m_hWnd, POINT{pane.Strip.ItemWidth * cell + pane.Strip.ItemWidth / 2, 20});
        Pump(200);
        picked = dlg.Param.Gradation ? dlg.Param.Gradation->Name : WString();
        listedThird = pane.Gradients.Count() > cell ? pane.Gradients[cell].Name : WString();
        fillKind = dlg.Param.FillKind;
        CaptureWindowPng(page.m_hWnd, "fill-gradient.png");
    });
    // Checked first because both names fall back to an empty string, and two empty names would
    // count as equal below.
    EXPECT_FALSE(picked.IsEmpty());
    EXPECT_EQ(picked, listedThird);
    EXPECT_EQ(fillKind, 2);
}

}  // namespace
