// The text page inside a main dialog linked into the test program, where its members are in
// reach: the debounced edits and their timer, and the colour swatches it makes and frees.
#include <windows.h>

#include <gtest/gtest.h>

#include "dialogs/preset_dlg_win.h"
#include "dialogs/preset_text_dlg_win.h"
#include "effects/shared_state.h"
#include "host/image_helpers.h"
#include "host/velmora2.h"
#include "tests/support/main_dialog_win.h"

using namespace wintest;

namespace {

Watchdog g_watchdog(40);

// Runs `script` on the text page of a main dialog opened over a host window, then cancels.
void WithTextPage(std::function<void(PresetDlg&, presetTextDlg&)> script) {
    WithMainDialog([&](PresetDlg& dlg) {
        Step("text page");
        presetTextDlg* page = dlg.TextPage();
        if (!page) {
            ADD_FAILURE() << "no text page";
        } else {
            script(dlg, *page);
        }
    });
}

TEST(TextPage, ADebouncedEditWaitsOutARenderAndClearsEditPendingOnItsTick) {
    bool quietStart = false, stillBlinking = false, stored = false, pending = false, waited = false, cleared = false;
    int clampedSize = 0, spin = 0;
    WithTextPage([&](PresetDlg& dlg, presetTextDlg& page) {
        // What the page writes into its own controls is no edit: no timer, no pending edit.
        page.TextEdit.SetWindowText(u"");
        page.OnTextChange();  // a multi-line edit need not report a text set by a program
        dlg.Param.LineSpacing = 150;
        page.Refresh();
        quietStart = EditPending == 0 && page.DebounceTimer == 0 && page.BlinkTimer != 0 &&
                     page.LineSpacingEdit.GetWindowText() == WString(u"100");
        Pump(100);
        stillBlinking = page.BlinkTimer != 0;

        page.SizeEdit.SetWindowText(u"120");
        stored = dlg.Param.Size == 120;
        pending = EditPending == 1 && page.DebounceTimer != 0;
        RenderBusy = 1;  // a render is running: the tick leaves it alone
        Pump(150);
        waited = EditPending == 1 && page.DebounceTimer != 0;
        RenderBusy = 0;
        cleared = PumpUntil([&] { return EditPending == 0; }, 2000) && page.DebounceTimer == 0;

        page.SizeEdit.SetWindowText(u"500");
        clampedSize = dlg.Param.Size;
        spin = page.SizeSpin.GetPos32();
        PumpUntil([&] { return EditPending == 0; }, 2000);
    });
    EXPECT_TRUE(quietStart);
    EXPECT_TRUE(stillBlinking);
    EXPECT_TRUE(stored);
    EXPECT_TRUE(pending);
    EXPECT_TRUE(waited);
    EXPECT_TRUE(cleared);
    EXPECT_EQ(clampedSize, 200);
    EXPECT_EQ(spin, 200);
}

TEST(TextPage, EverySwatchIsFreedWhenReplacedAndAtTheEndAndATinyButtonGetsNone) {
    HBITMAP first = nullptr, second = nullptr, third = nullptr, last = nullptr, tiny = reinterpret_cast<HBITMAP>(1);
    bool firstGone = false, secondGone = false, thirdGone = false;
    BITMAP size{};
    WithTextPage([&](PresetDlg&, presetTextDlg& page) {
        first = page.ColorButton.GetBitmap();  // the main dialog's, made at start-up
        page.SetColorSwatch(RGB(200, 0, 0));
        second = page.ColorButton.GetBitmap();
        firstGone = GetObjectType(first) == 0;
        GetObject(second, sizeof size, &size);
        page.SetColorSwatch(RGB(0, 0, 200));
        third = page.ColorButton.GetBitmap();
        secondGone = GetObjectType(second) == 0;
        // A button of 8 pixels or less has no room for a swatch.
        page.ColorButton.SetWindowPos(nullptr, 0, 0, 8, 30, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        page.SetColorSwatch(RGB(0, 200, 0));
        tiny = page.ColorButton.GetBitmap();
        thirdGone = GetObjectType(third) == 0;
        page.ColorButton.SetWindowPos(nullptr, 0, 0, 37, 30, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        page.SetColorSwatch(RGB(0, 200, 0));
        last = page.ColorButton.GetBitmap();
    });
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(firstGone);
    EXPECT_EQ(size.bmWidth, 29);
    EXPECT_EQ(size.bmHeight, 22);
    EXPECT_NE(third, second);
    EXPECT_TRUE(secondGone);
    EXPECT_EQ(tiny, nullptr);
    EXPECT_TRUE(thirdGone);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(GetObjectType(last), 0u);  // freed with the page
}

}  // namespace
