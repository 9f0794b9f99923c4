// The main dialog linked into the test program, where a test can reach its members: the size
// question on send, and the strip without a data folder (no corner images, skins or presets).
#include <windows.h>

#define VELMORA_BUILDING_DLL  // the exports are linked into this program

#include <gtest/gtest.h>

#include <vector>

#include "dialogs/preset_dlg_win.h"
#include "dialogs/progress_dlg_win.h"
#include "effects/shared_state.h"
#include "framework/win/app.h"
#include "framework/win/wtext.h"
#include "host/image_helpers.h"
#include "host/gradation_files.h"
#include "host/library_hooks.h"
#include "host/host_state.h"
#include "host/velmora2.h"
#include "tests/support/window_test_win.h"

using namespace wintest;

namespace {

Watchdog g_watchdog(40);

void Send(PresetDlg& dlg) {
    NMHDR hdr{dlg.m_hWnd, 11081, 0};
    dlg.SendMessage(WM_NOTIFY, 11081, reinterpret_cast<LPARAM>(&hdr));
}

TEST(PresetDlg, TheSizeQuestionKeepsTheDialogOnNoAndSendsOnYes) {
    ASSERT_TRUE(GdiplusReady());
    HostWindow host(RECT{60, 60, 760, 360});
    LogoRecord record{};
    PresetDlg dlg;
    dlg.SetHostRecord(&record);
    bool stayed = false;
    RunInLoop([&] {
        Step("size question");
        dlg.Param.Text = u"ABC";
        dlg.ClipFlag = 1;
        SeenDialogs().clear();
        AnswerMessageBox(IDNO);
        Send(dlg);
        stayed = dlg.IsModalRunning();
        dlg.ClipFlag = 2;
        AnswerMessageBox(IDYES);
        Send(dlg);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(SeenDialogs().size(), 2u);
    EXPECT_EQ(SeenDialogs()[0].caption, L"riro");
    EXPECT_NE(SeenDialogs()[0].text.find(std::to_wstring(maxWidth)), std::wstring::npos);
    EXPECT_NE(SeenDialogs()[1].text.find(std::to_wstring(maxHeight)), std::wstring::npos);
    EXPECT_EQ(UnexpectedDialogs(), 0);
}

TEST(PresetDlg, WithoutADataFolderTheStripIsPaintedWithoutCornerImages) {
    ASSERT_TRUE(GdiplusReady());
    HostWindow host(RECT{60, 60, 760, 360});
    LogoRecord record{};
    PresetDlg dlg;
    dlg.SetHostRecord(&record);
    bool noCorners = false;
    RunInLoop([&] {
        Step("no corners");
        noCorners = !dlg.CornerImages[0] && !dlg.CornerImages[3];
        RECT owner, strip;
        GetWindowRect(host, &owner);
        dlg.GetWindowRect(&strip);
        CaptureScreenRectPng(RECT{owner.left, owner.top, strip.right + 10, strip.bottom + 10}, "main-strip-no-corners.png");
        dlg.OnCancelButton();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(noCorners);
    EXPECT_EQ(EditPending, 1);  // a cancel stops renders; the exports clear it once the dialog has ended
}

TEST(ProgressDlg, OpensWithItsBarAndCancels) {
    HostWindow host(RECT{60, 60, 760, 360});
    ProgressDlg dlg;
    bool bound = false;
    RunInLoop([&] {
        bound = dlg.Progress.m_hWnd != nullptr;
        dlg.SendMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(bound);
}

}  // namespace

namespace {

TEST(PresetDlg, WithoutPresetsTheHostsFaceStays) {
    HostWindow host(RECT{60, 60, 760, 360});
    LogoRecord record{};
    InitValues init;
    VmDefaultInitValues(&init);
    init.UseFont = 1;
    init.FontName = L"DejaVu Serif";
    PresetDlg dlg;
    dlg.SetHostRecordAndInitValues(&record, &init);
    const int32_t autoAccept = AutoAccept;
    AutoAccept = 1;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    AutoAccept = autoAccept;
    EXPECT_TRUE(dlg.PresetEntries.empty());
    EXPECT_EQ(dlg.Param.FontName.str(), u"DejaVu Serif");
}

// A pointer whose flag is clear is never read: here it points nowhere.
TEST(PresetDlg, InitialValuesAreReadOnlyUnderTheirFlags) {
    HostWindow host(RECT{60, 60, 760, 360});
    const VmChar* nowhere = reinterpret_cast<const VmChar*>(static_cast<uintptr_t>(0x10));
    struct Case {
        const char* what;
        int32_t useText, useFont;
        const VmChar* text;
        const VmChar* face;
    } cases[] = {
        {"both flags clear, pointers invalid", 0, 0, nowhere, nowhere},
        {"text only, face pointer invalid", 1, 0, L"Given", nowhere},
        {"face only, text pointer invalid", 0, 1, nowhere, L"DejaVu Serif"},
    };
    const int32_t autoAccept = AutoAccept;
    AutoAccept = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Step(c.what);
        // What the dialog starts from without initial values (each send remembers its text).
        LogoRecord plainRecord{};
        PresetDlg plain;
        plain.SetHostRecordAndInitValues(&plainRecord, nullptr);
        ASSERT_EQ(plain.DoModal(), IDOK);

        LogoRecord record{};
        InitValues init;
        VmDefaultInitValues(&init);
        init.UseText = c.useText;
        init.Text = c.text;
        init.UseFont = c.useFont;
        init.FontName = c.face;
        PresetDlg dlg;
        dlg.SetHostRecordAndInitValues(&record, &init);
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.Param.Text.str(), c.useText ? WString(u"Given").str() : plain.Param.Text.str());
        EXPECT_EQ(dlg.Param.FontName.str(), c.useFont ? WString(u"DejaVu Serif").str() : plain.Param.FontName.str());
        for (LogoRecord* r : {&plainRecord, &record})
            if (r->Data) GlobalFree(r->Data);
    }
    AutoAccept = autoAccept;
}

// A window-less dialog (the image export's) makes no drawing surface for its font combo box.
TEST(PresetDlg, AWindowlessDialogMakesNoFontComboSurface) {
    PresetDlg dlg;
    EXPECT_EQ(dlg.FontCombo.WorkBitmap, nullptr);
    EXPECT_TRUE(dlg.FontCombo.WorkPixels.empty());
    EXPECT_EQ(dlg.FontCombo.WorkPixels.capacity(), 0u);
}

TEST(PresetDlg, AnImageAskedForFromInsideTheDialogLeavesTheDialogsRenderState) {
    ASSERT_TRUE(GdiplusReady());
    InstallLibraryHooks();  // what the library's load does: glyphs, message pump, texture codecs
    HostWindow host(RECT{60, 60, 760, 360});
    LogoRecord record{};
    LogoRecord other{};
    ExecEffect2 make;
    make.Param.Text = u"Other";
    make.Param.FontName = u"DejaVu Sans";
    make.Param.FillKind = 2;  // a gradient fill: the dialog's fill texture must survive too
    other.Data = make.SaveToLogoData();
    const Image32* layers[3] = {};
    const Image32* after[3] = {};
    int gradientsBefore = -1, gradientsAfter = -2;
    void* image = nullptr;
    RunInLoop([&] {
        Step("nested image");
        layers[0] = OutputLayer, layers[1] = TextLayer, layers[2] = ShadowLayer;
        UserGradients().InsertCopy(0, GradationItem());
        gradientsBefore = UserGradients().Count();
        int w = 0, h = 0;
        image = Qx3DString_GetImage(&other, &w, &h);
        after[0] = OutputLayer, after[1] = TextLayer, after[2] = ShadowLayer;
        gradientsAfter = UserGradients().Count();
        // The closing dialog writes the user gradients to the prefix's file: the stand-in goes.
        UserGradients().RemoveAt(0);
        HWND strip = FindThreadWindow(L"#32770", L"riro");
        PostMessageW(strip, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(Qx3DString_PropertyDialog(&record), 0);
    ASSERT_NE(image, nullptr);
    GlobalFree(image);
    ASSERT_NE(layers[0], nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(after[i], layers[i]) << i;
    EXPECT_EQ(gradientsAfter, gradientsBefore);
    GlobalFree(other.Data);
}

}  // namespace

namespace {

// The steps show and hide the pages, every one of which exists.
TEST(PresetDlg, StepsShowAndHideThePagesThatExist) {
    HostWindow host(RECT{60, 60, 760, 360});
    LogoRecord record{};
    PresetDlg dlg;
    dlg.SetHostRecord(&record);
    struct Seen { int result, step; uint32_t shown; };
    std::vector<Seen> seen;
    RunInLoop([&] {
        Step("steps");
        for (int i = kTextPage; i < kPageCount; ++i) EXPECT_TRUE(dlg.Page(i) && dlg.Page(i)->m_hWnd) << i;
        auto record = [&](int result) {
            uint32_t shown = 0;
            for (int i = 0; i < kPageCount; ++i)
                if (dlg.Page(i) && dlg.Page(i)->IsWindowVisible()) shown |= PageBit(i);
            seen.push_back({result, dlg.Step, shown});
        };
        dlg.Param.Kind = 2;
        dlg.Param.Text = u"ABC";
        record(dlg.SetStep(1));   // the text page goes, the fill page comes
        record(dlg.SetStep(2));   // the shadow page
        record(dlg.SetStep(3));   // no such step: nothing changes
        dlg.Param.Kind = 0;
        record(dlg.SetStep(2));   // shadow and relief
        dlg.Param.Kind = 5;
        record(dlg.SetStep(1));   // rock
        dlg.Param.Kind = 10;
        record(dlg.SetStep(1));   // metal
        record(dlg.SetStep(0));
        dlg.Param.Kind = 17;      // neon has no sequence
        record(dlg.SetStep(1));
        EXPECT_TRUE(dlg.NextButton.IsWindowEnabled());  // step 0 with a text
        EXPECT_FALSE(dlg.BackButton.IsWindowEnabled());
        dlg.OnCancelButton();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    const uint32_t T = PageBit(kTextPage), C = PageBit(kColourPage), S = PageBit(kShadowPage),
                   R = PageBit(kReliefPage), K = PageBit(kRockPage), M = PageBit(kMetalPage);
    const Seen expected[] = {{1, 1, C}, {1, 2, S}, {0, 2, S}, {1, 2, S | R}, {1, 1, K}, {1, 1, M}, {1, 0, T}, {0, 0, T}};
    ASSERT_EQ(seen.size(), std::size(expected));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].result, expected[i].result) << i;
        EXPECT_EQ(seen[i].step, expected[i].step) << i;
        EXPECT_EQ(seen[i].shown, expected[i].shown) << i;
    }
}

TEST(PresetDlg, ThePresetListDrawsItsRowsAndItsMarkFollowsEditsWhileTracking) {
    HostWindow host(RECT{60, 60, 760, 360});
    LogoRecord record{};
    PresetDlg dlg;
    dlg.SetHostRecord(&record);
    std::vector<int> marks;
    RunInLoop([&] {
        Step("preset mark");
        const DWORD style = dlg.PresetList.GetStyle();
        EXPECT_TRUE(style & LBS_OWNERDRAWFIXED);
        EXPECT_TRUE(style & LBS_DISABLENOSCROLL);
        EXPECT_TRUE(style & LBS_HASSTRINGS);
        EXPECT_FALSE(dlg.PresetList.IsWindowVisible());
        marks.push_back(dlg.PresetList.SelectionCurrent);  // set by the start-up
        dlg.SetPresetMark(0);  // an edit on a page
        marks.push_back(dlg.PresetList.SelectionCurrent);
        dlg.MarkTracking = 0;  // while a preset is being applied, its own edits leave the mark
        dlg.SetPresetMark(1);
        marks.push_back(dlg.PresetList.SelectionCurrent);
        dlg.MarkTracking = 1;
        dlg.SetPresetMark(1);
        marks.push_back(dlg.PresetList.SelectionCurrent);
        dlg.OnCancelButton();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(marks, (std::vector<int>{1, 0, 0, 1}));
}

}  // namespace
