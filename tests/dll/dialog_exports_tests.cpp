// The property dialog through the four dialog exports, opened from a host window as a host opens
// it, driven from inside its own modal loop.
#include <windows.h>

#include <gtest/gtest.h>

#include <psapi.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "framework/win/wtext.h"
#include "host/effect_param.h"
#include "host/exec_effect.h"
#include "tests/dll/dialog_fixture.h"
#include "tests/dll/host_fixture.h"
#include "tests/support/window_test_win.h"

using namespace wintest;

namespace {

// Built at namespace scope, so it exists before the first test starts and outlives the last one.
// The tests below sit in modal loops that end when a step closes the strip.
Watchdog g_watchdog(40);

// Relative to HKEY_CURRENT_USER. The dialogs keep their state here between runs, so a value
// written by one test is still present for the next unless it is deleted.
const wchar_t kKey[] = L"SOFTWARE\\Brelton\\Tessvane\\";

// Passing null for the type, data and size asks only whether the value exists, so its type and
// length play no part. A key that can't be opened counts as the value being absent.
bool HasValue(const wchar_t* name) {
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    const bool has = RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return has;
}

// A missing key means there is nothing to delete, and a missing value is ignored too, so tests can
// name values that may never have been written. Deleting before a dialog opens means that a value
// found afterwards was written by that dialog.
void DeleteValues(std::initializer_list<const wchar_t*> names) {
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return;
    for (const wchar_t* n : names) RegDeleteValueW(key, n);
    RegCloseKey(key);
}

TEST(DialogExports, TheStripDocksUnderTheHostWindowShapedAndSkinned) {
    HostWindow host;
    Logo logo;
    logo.Set(L"ABC");
    RECT owner;
    GetWindowRect(host.hwnd, &owner);
    // Filled in by the step while the strip exists and compared after the call has returned.
    RECT placed{};
    bool roundCorners = false;
    const int result = WithStrip([&] { return VelmoraDll::Get().PropertyDialog(&logo.record); }, [&](HWND strip) {
        GetWindowRect(strip, &placed);
        // GetWindowRgn copies into a region that must already exist, hence the empty one. It
        // returns ERROR for a window without a region, which leaves roundCorners false and fails
        // the test.
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        if (GetWindowRgn(strip, region) != ERROR) {
            const int w = placed.right - placed.left, h = placed.bottom - placed.top;
            // Region points count from the window's own top left corner. The two opposite corner
            // pixels must be cut away, while (11, 0) on the top edge, (4, 4) on the diagonal and
            // the centre stay inside. That rules out both a plain rectangle and a curve that cuts
            // too deep.
            roundCorners = !PtInRegion(region, 0, 0) && !PtInRegion(region, w - 1, h - 1) && PtInRegion(region, 11, 0) &&
                           PtInRegion(region, w / 2, h / 2) && PtInRegion(region, 4, 4);
        }
        // The window keeps its own region; this handle is the test's copy and must be released
        // here.
        DeleteObject(region);
        // The host is disabled while the modal strip is up. The matching check after the call
        // makes sure that it is enabled again.
        EXPECT_FALSE(IsWindowEnabled(host.hwnd));
        RECT both{owner.left, owner.top, placed.right + 10, placed.bottom + 10};
        CaptureScreenRectPng(both, "main-strip-docked.png");
        // Posted, not sent, so the cancel is handled by the dialog's loop after this step has
        // returned.
        PostMessageW(strip, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(result, 0);
    // With a host from x = 100 to x = 900, the strip starts at 109 and is 800 - 16 = 784 wide, so
    // it ends at 893, 7 pixels inside the host's right edge.
    EXPECT_EQ(placed.left, owner.left + 9);
    EXPECT_EQ(placed.top, owner.bottom);
    EXPECT_EQ(placed.right - placed.left, (owner.right - owner.left) - 16);
    EXPECT_EQ(placed.bottom - placed.top, 160);
    EXPECT_TRUE(roundCorners);
    EXPECT_TRUE(IsWindowEnabled(host.hwnd));
}

// The path of an accepted dialog: the initial values override what the old block held, command
// 11081 accepts them, and the result goes into a new block whose pointer replaces the one in the
// record.
TEST(DialogExports, SendStoresANewBlockFromTheInitialValues) {
    HostWindow host;
    Logo logo;
    logo.Set(L"old");
    // Non-zero on entry, so the zeros checked below can only come from the accepted dialog. The
    // cancel test checks the opposite, that a value here survives.
    logo.record.ResetOnOk1 = 5;
    logo.record.ResetOnOk2 = 6;
    const void* before = logo.record.Data;
    InitValues init;
    VmDefaultInitValues(&init);
    init.UseText = 1;
    // A lone line feed goes in and a CR LF pair is expected back, since the text is stored with
    // Windows line ends.
    init.Text = L"A\nB";
    init.UseColor = 1;
    init.Color = RGB(10, 20, 30);
    init.UseAlignment = 1;
    init.Alignment = 2;
    const int result = WithStrip([&] { return VelmoraDll::Get().PropertyDialog3(&logo.record, &init, 0); },
                                 [](HWND strip) { Notify(strip, 11081); });
    ASSERT_EQ(result, 1);
    // Checked before Read is given the pointer; a null here ends the test at once.
    ASSERT_NE(logo.record.Data, nullptr);
    EXPECT_NE(logo.record.Data, before);
    EXPECT_EQ(logo.record.ResetOnOk1, 0);
    EXPECT_EQ(logo.record.ResetOnOk2, 0);
    std::wstring text;
    const ParamW p = Read(logo.record.Data, &text);
    EXPECT_EQ(text, L"A\r\nB");
    EXPECT_EQ(p.TextColor, static_cast<VmColor>(RGB(10, 20, 30)));
    EXPECT_EQ(p.Kind, 2);
}

// Accepting is refused while the text is blank, so 11081 leaves the strip open, and neither Enter
// nor Escape closes it. Only the cancel posted at the end does, which is why the result is 0 and
// the block pointer is unchanged.
TEST(DialogExports, BlankTextSendsNothingAndKeysNeverClose) {
    HostWindow host;
    Logo logo;
    logo.Set(L"keep");
    void* before = logo.record.Data;
    InitValues init;
    VmDefaultInitValues(&init);
    init.UseText = 1;
    // An ideographic space, an ordinary space and a line feed: not an empty string, yet it has to
    // count as blank.
    init.Text = L"\x3000 \n";
    bool stillOpen = false;
    HWND kindFocused = nullptr;
    const int result = WithStrip([&] { return VelmoraDll::Get().PropertyDialog3(&logo.record, &init, 0); }, [&](HWND strip) {
        Notify(strip, 11081);
        // Keys go through the library's own loop: post them and look in the next step.
        HWND focus = GetFocus();
        // Keys go both to the focused control and to the strip itself, because either could treat
        // them as OK or cancel. Without a focus window the strip gets both rounds.
        for (HWND target : {focus ? focus : strip, strip}) {
            PostKey(target, VK_RETURN, false, false);
            PostKey(target, VK_ESCAPE, false, false);
        }
        // The strip handle is captured by value because this step's parameter is gone by the time
        // the inner one runs. The other captures refer to locals of the test, which stay alive
        // while WithStrip is waiting.
        RunInLoop([&, strip] {
            Step("after keys");
            stillOpen = IsWindow(strip) && IsWindowVisible(strip);
            PostKey(strip, 'E', true, false);  // the kind list is hidden: Alt+E gives it no focus
            RunInLoop([&, strip] {
                // Used as a flag: it holds the strip's handle if control 11057 took the focus and
                // null otherwise.
                kindFocused = GetFocus() == GetDlgItem(strip, 11057) ? strip : nullptr;
                PostMessageW(strip, WM_COMMAND, IDCANCEL, 0);
            }, 50);
        }, 50);
    });
    EXPECT_FALSE(kindFocused);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(logo.record.Data, before);
}

TEST(DialogExports, CancelLeavesTheRecordAndSavesOnlyTheWindowState) {
    HostWindow host;
    Logo logo;
    logo.Set(L"keep");
    logo.record.ResetOnOk1 = 5;
    void* before = logo.record.Data;
    // Cleared first, so the checks below show what this one cancelled dialog wrote and not what
    // earlier tests left behind.
    DeleteValues({L"SelectID", L"FontName", L"Position", L"Screen", L"UsetText"});
    const int result = WithStrip([&] { return VelmoraDll::Get().PropertyDialog(&logo.record); },
                                 [](HWND strip) { PostMessageW(strip, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(logo.record.Data, before);
    EXPECT_EQ(logo.record.ResetOnOk1, 5);
    // Where the window stood is saved even on a cancel, but the choices made in the dialog are
    // not.
    EXPECT_TRUE(HasValue(L"Position"));
    EXPECT_TRUE(HasValue(L"Screen"));
    EXPECT_FALSE(HasValue(L"SelectID"));
    EXPECT_FALSE(HasValue(L"FontName"));
    EXPECT_FALSE(HasValue(L"UsetText"));
    // A cancel stops renders while the dialog closes; a quick render afterwards still draws.
    LogoRecord quickRecord{};
    // This record starts zeroed and has no block; the quick render gets its box size from here and
    // the rest from the QuickParam.
    quickRecord.BoxWidth = 300;
    quickRecord.BoxHeight = 100;
    QuickParam quick;
    VmDefaultQuickParam(&quick);
    quick.Init.FontName = L"DejaVu Sans";
    // With a last argument of 1 the fourth export renders straight into the QuickParam and
    // returns, so no WithStrip is needed to close a window. With 0 it opens the strip.
    EXPECT_EQ(VelmoraDll::Get().PropertyDialog4(&quickRecord, &quick, 1), 1);
    EXPECT_NE(quick.Pixels, nullptr);
}

// A second argument of 1 makes the dialog accept by itself, so the call returns without a step to
// drive it. Text and kind must come through unchanged.
TEST(DialogExports, AutoAcceptStoresWhatTheDialogStartedWith) {
    HostWindow host;
    Logo logo;
    logo.Set(L"XYZ", 3);
    ASSERT_EQ(VelmoraDll::Get().PropertyDialog2(&logo.record, 1), 1);
    std::wstring text;
    const ParamW p = Read(logo.record.Data, &text);
    EXPECT_EQ(text, L"XYZ");
    EXPECT_EQ(p.Kind, 3);
    EXPECT_TRUE(HasValue(L"SelectID"));  // an OK saves the listed kind
    EXPECT_EQ(VelmoraDll::Get().GetErrorCode(), 0);
}

// Auto-accept outlasts the call that set it. The fourth export must ignore the leftover setting
// and wait for the user.
TEST(DialogExports, TheFourthExportNeverClosesItself) {
    HostWindow host;
    Logo logo;
    logo.Set(L"ABC");
    ASSERT_EQ(VelmoraDll::Get().PropertyDialog2(&logo.record, 1), 1);  // leaves auto-accept set
    QuickParam quick;
    VmDefaultQuickParam(&quick);
    bool open = false;
    const int result = WithStrip([&] { return VelmoraDll::Get().PropertyDialog4(&logo.record, &quick, 0); }, [&](HWND strip) {
        // Time for the strip to close by itself if the leftover setting were obeyed; in that case
        // open stays false.
        Pump(300);
        open = IsWindow(strip) && IsWindowVisible(strip);
        PostMessageW(strip, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(result, 0);
}

// Auto-accept must not turn a failed load into a stored result: the call returns 0, the error code
// is -100 and the record keeps its pointer. One message box reports the failure.
TEST(DialogExports, AnUnreadableBlockIsReportedCaptionedAndKeptByAutoAccept) {
    HostWindow host;
    const std::vector<unsigned char> bad = {12, 0, 0, 0, 4, 0, 0, 0, 100, 0, 0, 0, 2, 0, 0, 0};
    LogoRecord record{};
    record.Data = GlobalCopy(bad);
    void* before = record.Data;
    // The list of seen dialogs outlives a test, so it is emptied to make the count of one below
    // meaningful.
    SeenDialogs().clear();
    // Has to be arranged before the call, because the message box blocks the thread inside
    // PropertyDialog2.
    AnswerMessageBox(IDOK);
    EXPECT_EQ(VelmoraDll::Get().PropertyDialog2(&record, 1), 0);
    EXPECT_EQ(VelmoraDll::Get().GetErrorCode(), -100);
    EXPECT_EQ(record.Data, before);  // the host's block is not replaced by defaults
    // Must hold before entry 0 is read, so a missing box ends the test here.
    ASSERT_EQ(SeenDialogs().size(), 1u);
    EXPECT_EQ(SeenDialogs()[0].caption, L"riro");
    EXPECT_EQ(SeenDialogs()[0].text, L"読み込みに失敗しました。");
    EXPECT_EQ(UnexpectedDialogs(), 0);
    // Still the test's own block, as the failed call neither replaced nor released it.
    GlobalFree(record.Data);
}

namespace {

// The second logo a host renders while its dialog is open: a relief text in a 200 x 100 box.
void SetOtherLogo(Logo& other) {
    other.Set(L"Other", 0);
    other.record.BoxWidth = 200;
    other.record.BoxHeight = 100;
}

}  // namespace

// On the dialog's own thread a second dialog is refused with 0, but rendering another logo is
// served. Accepting afterwards must still store the outer logo's text, which shows that the nested
// calls did not disturb the running dialog.
TEST(DialogExports, CallsFromInsideARunningDialog) {
    HostWindow host;
    Logo logo;
    logo.Set(L"ABC");
    Logo other;
    SetOtherLogo(other);
    DeleteValues({L"UsetText"});  // else the last text sent replaces the logo's
    int nestedDialog = -1;
    void* nestedImage = nullptr;
    int w = 0, h = 0;
    const int result = WithStrip([&] { return VelmoraDll::Get().PropertyDialog(&logo.record); }, [&](HWND strip) {
        nestedDialog = VelmoraDll::Get().PropertyDialog(&other.record);
        nestedImage = VelmoraDll::Get().GetImage(&other.record, &w, &h);
        Notify(strip, 11081);
    });
    EXPECT_EQ(nestedDialog, 0);
    ASSERT_NE(nestedImage, nullptr);
    // The picture may be narrower than the box but not wider than its 200 pixels.
    EXPECT_GT(w, 0);
    EXPECT_LE(w, 200);
    // GetImage hands back global memory that the caller has to free.
    GlobalFree(nestedImage);
    EXPECT_EQ(result, 1);
    std::wstring text;
    Read(logo.record.Data, &text);
    EXPECT_EQ(text, L"ABC");
}

// Every export called from a second thread while the dialog runs on this one: each fails as it
// fails, touching nothing; once the dialog is closed the same calls work from there.
TEST(DialogExports, ASecondThreadIsTurnedAwayWhileADialogRuns) {
    HostWindow host;
    Logo logo;
    logo.Set(L"ABC");
    Logo other;
    SetOtherLogo(other);
    void* const otherBlock = other.record.Data;
    const LogoRecord otherBefore = other.record;
    // The starting values are ones that a refusal does not return, so a 0 or null found later was
    // really returned by the call. The exception is w and h, where a refused GetImage must leave
    // the -7 in place.
    struct Answers {
        void* image = reinterpret_cast<void*>(1);
        int w = -7, h = -7;
        int getParam = -1, getParam2 = -1, dialog = -1, dialog2 = -1, dialog3 = -1, dialog4 = -1, quick = -1;
        int mode = -1;
        void* setParam = reinterpret_cast<void*>(1);
        void* setParam2 = reinterpret_cast<void*>(1);
        ParamA a{};
        ParamW w2{};
        QuickParam quickParam{};
        QuickParam quickBefore{};
    };
    auto callEverything = [&](Answers& r) {
        VelmoraDll& dll = VelmoraDll::Get();
        // A pattern that a refused call must leave whole; even one written byte shows up in the
        // memcmp below.
        std::memset(&r.a, 0x5A, sizeof r.a);
        std::memset(&r.w2, 0x5A, sizeof r.w2);
        VmDefaultQuickParam(&r.quickParam);
        r.quickParam.Init.FontName = L"DejaVu Sans";
        // Copied after the font is set, so it is the exact state handed to the quick render and
        // any later difference was made by a call.
        r.quickBefore = r.quickParam;
        r.image = dll.GetImage(&other.record, &r.w, &r.h);
        r.getParam = dll.GetParam(otherBlock, &r.a);
        r.getParam2 = dll.GetParam2(otherBlock, &r.w2);
        const ParamW inW{};
        const ParamA inA{};
        r.setParam2 = dll.SetParam2(otherBlock, &inW);
        r.setParam = dll.SetParam(otherBlock, &inA);
        r.mode = dll.SetDialogMode(5);
        r.dialog = dll.PropertyDialog(&other.record);
        // Refused like the others, although auto-accept would let it finish without a user.
        r.dialog2 = dll.PropertyDialog2(&other.record, 1);
        r.dialog3 = dll.PropertyDialog3(&other.record, nullptr, 1);
        r.dialog4 = dll.PropertyDialog4(&other.record, nullptr, 0);
        r.quick = dll.PropertyDialog4(&other.record, &r.quickParam, 1);
    };
    Answers during;
    void* nested = nullptr;
    const int result = WithStrip([&] { return VelmoraDll::Get().PropertyDialog(&logo.record); }, [&](HWND strip) {
        std::thread second([&] { callEverything(during); });
        // Joining here holds up the dialog's thread, so the calls must be turned away without
        // waiting for it; one that waited for this thread would never return.
        second.join();
        int w = 0, h = 0;
        nested = VelmoraDll::Get().GetImage(&other.record, &w, &h);  // this thread: still served
        PostMessageW(strip, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(during.image, nullptr);
    EXPECT_EQ(during.w, -7);
    EXPECT_EQ(during.h, -7);
    for (int answer : {during.getParam, during.getParam2, during.dialog, during.dialog2, during.dialog3,
                       during.dialog4, during.quick, during.mode})
        EXPECT_EQ(answer, 0);
    EXPECT_EQ(during.setParam, nullptr);
    EXPECT_EQ(during.setParam2, nullptr);
    const std::vector<uint8_t> untouched(sizeof(ParamW), 0x5A);
    EXPECT_EQ(std::memcmp(&during.w2, untouched.data(), sizeof during.w2), 0);
    EXPECT_EQ(std::memcmp(&during.a, untouched.data(), sizeof during.a), 0);
    EXPECT_EQ(std::memcmp(&during.quickParam, &during.quickBefore, sizeof during.quickParam), 0);
    // Covers the whole record, including its block pointer and box size, and not just the fields
    // the calls would be expected to change.
    EXPECT_EQ(std::memcmp(&other.record, &otherBefore, sizeof other.record), 0);
    ASSERT_NE(nested, nullptr);
    GlobalFree(nested);

    // Nothing is inside any more: the second thread is served.
    int w = 0, h = 0;
    void* image = nullptr;
    ParamW read{};
    int got = 0;
    std::thread later([&] {
        image = VelmoraDll::Get().GetImage(&other.record, &w, &h);
        got = VelmoraDll::Get().GetParam2(otherBlock, &read);
    });
    // The results are written by the other thread, so they may be read only after the join.
    later.join();
    ASSERT_NE(image, nullptr);
    EXPECT_GT(w, 0);
    GlobalFree(image);
    EXPECT_EQ(got, 1);
    // The kind that SetOtherLogo gave the block, which shows that the parameters were really read.
    EXPECT_EQ(read.Kind, 0);
}

// The placement a dialog saved, damaged to any size: the next dialog fits it to the screen before
// the window takes it, so it opens at once and small, and saves a sane one back.
TEST(DialogExports, AStoredPlacementOfAnySizeOpensOnTheScreen) {
    HostWindow host;
    Logo logo;
    logo.Set(L"ABC");
    // The last four numbers are left, right, top and bottom, not the order of a RECT. The cases
    // are 200000 pixels each way, a rectangle wholly above and left of the screen, one whose width
    // of 4294967295 overflows a 32-bit int, and one starting near the largest coordinate.
    const char* kStored[] = {
        "44,0,1,-1,-1,-1,-1,0,200000,0,200000",
        "44,0,1,-1,-1,-1,-1,-300000,-100000,-250000,-90000",
        "44,0,1,-1,-1,-1,-1,-2147483648,2147483647,-2147483648,2147483647",
        "44,0,1,2147483647,2147483647,2147483647,2147483647,2147483000,2147483647,100,2147483647",
    };
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    for (const char* stored : kStored) {
        HKEY key;
        // Creates the key or opens the existing one, so the test also works when no dialog has
        // saved anything yet.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // Widening character by character is enough because the strings hold only digits, commas
        // and minus signs.
        const std::wstring text(stored, stored + std::strlen(stored));
        RegSetValueExW(key, L"DlgWndPlacementOstrel", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
        RECT placed{};
        const int result = WithStrip([&] { return VelmoraDll::Get().PropertyDialog(&logo.record); }, [&](HWND strip) {
            GetWindowRect(strip, &placed);
            PostMessageW(strip, WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(result, 0) << stored;
        EXPECT_LE(placed.right - placed.left, work.right - work.left) << stored;
        EXPECT_LE(placed.bottom - placed.top, work.bottom - work.top) << stored;
        // Saved back: a rectangle on the screen.
        wchar_t back[200] = {};
        // One character less than the buffer, which is zeroed, so the text always ends in a null.
        DWORD bytes = sizeof back - sizeof(wchar_t);
        ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, kKey, L"DlgWndPlacementOstrel", RRF_RT_REG_SZ, nullptr, back, &bytes),
                  ERROR_SUCCESS);
        int v[11] = {};
        // All eleven fields must be read before the edges are checked; a shorter saved string
        // would leave zeros that could pass as a valid rectangle.
        ASSERT_EQ(swscanf(back, L"%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                          &v[7], &v[8], &v[9], &v[10]),
                  11)
            << stored;
        // One pixel of slack is allowed on each side of the work area.
        EXPECT_GE(v[7], work.left - 1) << stored;
        EXPECT_LE(v[8], work.right + 1) << stored;
        EXPECT_GE(v[9], work.top - 1) << stored;
        EXPECT_LE(v[10], work.bottom + 1) << stored;
    }
    // The window of a huge rectangle would have cost gigabytes of committed memory.
    PROCESS_MEMORY_COUNTERS_EX pmc{};
    pmc.cb = sizeof pmc;
    ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc));
    // The peak covers the whole life of the process, so even a huge bitmap that was freed at once
    // would show. At four bytes a pixel, 200000 by 200000 would take 160 billion bytes against the
    // limit of 2^30.
    EXPECT_LT(pmc.PeakPagefileUsage, SIZE_T{1} << 30);
    // Removed so that later dialogs open at their usual place and not at the last one saved here.
    DeleteValues({L"DlgWndPlacementOstrel"});
}

TEST(DialogExports, TheStripResizesFromItsCornerWithTheMouse) {
    HostWindow host;
    Logo logo;
    logo.Set(L"ABC");
    RECT before{}, after{};
    WithStrip([&] { return VelmoraDll::Get().PropertyDialog(&logo.record); }, [&](HWND strip) {
        GetWindowRect(strip, &before);
        // Four pixels in from the right and bottom edges, inside the strip, where a press takes
        // hold of the sizing corner.
        const POINT corner{before.right - 4, before.bottom - 4};
        RealMouseMove(corner);
        RealMouseMove(POINT{corner.x - 1, corner.y - 1});
        INPUT down{};
        down.type = INPUT_MOUSE;
        down.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        SendInput(1, &down, sizeof down);
        // Lets the press be handled before the mouse moves, so the move counts as a drag.
        Pump(50);
        RealMouseMove(POINT{corner.x + 60, corner.y + 40});
        INPUT up{};
        up.type = INPUT_MOUSE;
        up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
        SendInput(1, &up, sizeof up);
        Pump(100);
        GetWindowRect(strip, &after);
        RECT all{before.left - 20, before.top - 20, after.right + 20, after.bottom + 20};
        CaptureScreenRectPng(all, "main-strip-resized.png");
        PostMessageW(strip, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    // The dragged corner follows the mouse: the new right and bottom edges are where it let go.
    EXPECT_EQ(after.right, before.right - 4 + 60);
    EXPECT_EQ(after.bottom, before.bottom - 4 + 40);
}

}  // namespace

// ---- Presets ----

namespace {

// The block's parameters and the name of the preset chosen last, as the library reads them.
struct Stored {
    EffectParam param;
    std::wstring preset;
};
// Reads a block with the effect code linked into the test, not through the exports. The block must
// be global memory, because its length comes from GlobalSize.
Stored Decode(const void* block) {
    Stored s;
    ExecEffect2 e;
    // The load reports the preset name through this shared variable; emptied first, it can't show
    // a name left by an earlier decode.
    CurrentPresetName().Empty();
    EXPECT_EQ(e.LoadFromLogoData(block, GlobalSize(const_cast<void*>(block)), 0), 1);
    s.param.Assign(e.Param);
    s.preset = reinterpret_cast<const wchar_t*>(CurrentPresetName().c_str());
    return s;
}

std::wstring PresetFolderOfLibrary() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(VelmoraDll::Get().Module, path, MAX_PATH);
    std::wstring folder(path);
    // The presets lie beside the library: C:\\x\\a.dll gives C:\\x\\vidudud\\preset\\. The + 1
    // keeps the backslash, and for a path without one it wraps npos round to 0, which leaves a
    // relative folder.
    return folder.substr(0, folder.find_last_of(L'\\') + 1) + L"vidudud\\preset\\";
}

EffectParam PresetFile(const std::wstring& name) {
    EffectParam p;
    LoadLogoFile(FromW((PresetFolderOfLibrary() + name + L".KPW").c_str()), p);
    return p;
}

// The shipped preset files of a kind (-1: all).
int PresetFileCount(int kind = -1) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((PresetFolderOfLibrary() + L"*.KPW").c_str(), &fd);
    int n = 0;
    if (h == INVALID_HANDLE_VALUE) return 0;
    // FindFirstFileW has already delivered the first match, so the test for more comes at the end
    // of the loop.
    do {
        // A fresh object for each file, so no value is carried over from the one before.
        EffectParam p;
        LoadLogoFile(FromW((PresetFolderOfLibrary() + fd.cFileName).c_str()), p);
        if (kind < 0 || p.Kind == kind) ++n;
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return n;
}

// Setting a selection by message does not make a list or combo box notify its parent, so the
// notice a user's click would cause is sent by hand. Both are sent, not posted, so the strip has
// reacted by the time this returns.
void Select(HWND strip, int id, UINT setMessage, int row, WORD notice) {
    HWND control = GetDlgItem(strip, id);
    SendMessageW(control, setMessage, static_cast<WPARAM>(row), 0);
    SendMessageW(strip, WM_COMMAND, MAKEWPARAM(id, notice), reinterpret_cast<LPARAM>(control));
}

// Searches from the top for the whole text, ignoring case; the result is LB_ERR, which is -1, if
// no row matches.
int RowOf(HWND list, const wchar_t* text) {
    return static_cast<int>(SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text)));
}

}  // namespace

// A record without a block is a new logo: it takes kind and preset from the settings, then the
// host's text, colour and font on top. Saved values are deleted first, as they could otherwise
// take the place of these.
TEST(DialogPresets, ANewLogoStartsFromTheFirstPresetOfTheSettingsKindWithTheHostsValues) {
    HostWindow host;
    DeleteValues({L"UsetText", L"FontName2", L"TextColor", L"LineStyle", L"SelectID"});
    LogoRecord record{};
    InitValues init;
    VmDefaultInitValues(&init);
    init.UseText = 1;
    init.Text = L"Hello";
    init.UseColor = 1;
    init.Color = RGB(200, 10, 10);
    init.UseFont = 1;
    init.FontName = L"DejaVu Serif";
    ASSERT_EQ(VelmoraDll::Get().PropertyDialog3(&record, &init, 1), 1);
    const Stored s = Decode(record.Data);
    EXPECT_EQ(s.param.Kind, 2);  // "type" of the settings file: シンプル
    EXPECT_EQ(s.preset, L"ベーシック");
    EXPECT_EQ(s.param.Text.str(), u"Hello");
    EXPECT_EQ(s.param.TextColor, static_cast<uint32_t>(RGB(200, 10, 10)));
    EXPECT_EQ(s.param.FontName.str(), u"DejaVu Serif");
    GlobalFree(record.Data);
}

TEST(DialogPresets, AMetalLogoOpensOnTheMetalPresets) {
    HostWindow host;
    DeleteValues({L"UsetText"});
    Logo logo;
    logo.Set(L"Fe", 10);
    int listed = 0;
    // Stays -1 if the step never runs and becomes -2 if the combo box has no selection, so the two
    // failures can be told apart.
    int kindRow = -1;
    WithStrip([&] { return VelmoraDll::Get().PropertyDialog(&logo.record); }, [&](HWND strip) {
        listed = static_cast<int>(SendDlgItemMessageW(strip, 1004, LB_GETCOUNT, 0, 0));
        HWND kinds = GetDlgItem(strip, 11057);
        const int row = static_cast<int>(SendMessageW(kinds, CB_GETCURSEL, 0, 0));
        // The kind is kept as the row's item data, so the check does not depend on the order of
        // the rows.
        kindRow = row >= 0 ? static_cast<int>(SendMessageW(kinds, CB_GETITEMDATA, static_cast<WPARAM>(row), 0)) : -2;
        Notify(strip, 11081);
    });
    EXPECT_EQ(kindRow, 10);
    EXPECT_EQ(listed, PresetFileCount(10));
    EXPECT_GT(listed, 1);
    const Stored s = Decode(logo.record.Data);
    EXPECT_EQ(s.param.Kind, 10);
    // No row was picked, so the accepted logo must carry the metal of the preset that is selected
    // at the start.
    const EffectParam first = PresetFile(L"ゴールド");
    EXPECT_EQ(s.param.MetalKind, first.MetalKind);
    EXPECT_EQ(s.param.Text.str(), u"Fe");
}

TEST(DialogPresets, EveryKindListsAllPresetsAndAPickedRowTravelsInTheBlock) {
    HostWindow host;
    DeleteValues({L"UsetText"});
    Logo logo;
    logo.Set(L"ABC", 2);
    int listed = 0;
    WithStrip([&] { return VelmoraDll::Get().PropertyDialog(&logo.record); }, [&](HWND strip) {
        // The entry for all kinds is the last row, so its index is the count less one.
        const int everyKind = static_cast<int>(SendDlgItemMessageW(strip, 11057, CB_GETCOUNT, 0, 0)) - 1;
        Select(strip, 11057, CB_SETCURSEL, everyKind, CBN_SELCHANGE);  // すべて
        HWND list = GetDlgItem(strip, 1004);
        listed = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
        // Found by name in the list as it stands after the switch to all kinds. The logo opens as
        // kind 2 and this preset is of kind 10, so the kind in the block must change with the pick
        // while the text stays.
        Select(strip, 1004, LB_SETCURSEL, RowOf(list, L"ステンレス"), LBN_SELCHANGE);
        Notify(strip, 11081);
    });
    EXPECT_EQ(listed, PresetFileCount());
    const Stored s = Decode(logo.record.Data);
    EXPECT_EQ(s.preset, L"ステンレス");
    EXPECT_EQ(s.param.Kind, 10);
    EXPECT_EQ(s.param.MetalKind, PresetFile(L"ステンレス").MetalKind);
    EXPECT_EQ(s.param.Text.str(), u"ABC");
}

TEST(DialogPresets, AKindChangeKeepsThePresetNameThatTravels) {
    HostWindow host;
    DeleteValues({L"UsetText"});
    std::wstring plain, changed;
    // The same logo is accepted twice, without and with a change of kind. The names are compared
    // with each other, so the test does not depend on which preset is chosen at the start.
    for (bool change : {false, true}) {
        Logo logo;
        logo.Set(L"ABC", 2);
        WithStrip([&] { return VelmoraDll::Get().PropertyDialog(&logo.record); }, [&](HWND strip) {
            if (change) {
                const int metalRow = static_cast<int>(SendDlgItemMessageW(strip, 11057, CB_FINDSTRINGEXACT,
                                                                          static_cast<WPARAM>(-1),
                                                                          reinterpret_cast<LPARAM>(L"金属")));
                Select(strip, 11057, CB_SETCURSEL, metalRow >= 0 ? metalRow : 0, CBN_SELCHANGE);
            }
            Notify(strip, 11081);
        });
        (change ? changed : plain) = Decode(logo.record.Data).preset;
    }
    EXPECT_EQ(changed, plain);
}

// For eyes only: the strip's hidden controls (kind list, preset list, the older editing controls)
// shown over the text page's place, as they are kept working behind it.
TEST(DialogPresets, HiddenControlsShownForOneScreenshot) {
    HostWindow host;
    DeleteValues({L"UsetText"});
    Logo logo;
    logo.Set(L"ABC", 10);
    std::string shot;
    WithStrip([&] { return VelmoraDll::Get().PropertyDialog(&logo.record); }, [&](HWND strip) {
        RECT r;
        GetWindowRect(strip, &r);
        // Enlarged so that the controls shown next have room in the picture.
        MoveWindow(strip, r.left, r.top, 720, 420, TRUE);
        for (HWND child = GetWindow(strip, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            // A child window with control id 0 is taken to be the page covering the older
            // controls. It is hidden together with control 11066, and all other children are
            // shown.
            const bool page = (GetWindowLongPtrW(child, GWL_STYLE) & WS_CHILD) && GetDlgCtrlID(child) == 0;
            ShowWindow(child, page || GetDlgCtrlID(child) == 11066 ? SW_HIDE : SW_SHOW);
        }
        // RDW_UPDATENOW paints before the call returns, so the capture does not catch half-drawn
        // controls.
        RedrawWindow(strip, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        GetWindowRect(strip, &r);
        shot = CaptureScreenRectPng(r, "main-dialog-hidden-controls.png");
        // The preset list's first row shows its thumbnail above its name: much of the picture box
        // is ink, not the row's background.
        HWND list = GetDlgItem(strip, 1004);
        RECT row{};
        ASSERT_NE(SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)), LB_ERR);
        // One pixel in from the row's corner is taken as the background colour that the samples
        // are compared with.
        const COLORREF back = ClientPixel(list, POINT{row.left + 1, row.top + 1});
        int samples = 0, ink = 0;
        // Samples every fourth pixel, which gives 11 lines from 4 to 44 below the row's top. More
        // than a fifth must differ from the background: with 20 columns that is at least 45 of
        // 220.
        for (int y = row.top + 4; y < row.top + 46; y += 4)
            for (int x = row.left + 4; x < row.right - 4; x += 4, ++samples)
                ink += ClientPixel(list, POINT{x, y}) != back ? 1 : 0;
        EXPECT_GT(ink * 5, samples) << ink << " of " << samples;
        PostMessageW(strip, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_FALSE(shot.empty());
}
