// MyButton in a dialog, driven from inside its modal loop, with skins whose frames are flat
// colours so the screen names the frame shown.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "controls/my_button_win.h"
#include "framework/win/dialog.h"
#include "tests/controls/skinned_test_support_win.h"
#include "tests/support/dialog_template_win.h"
#include "tests/support/window_test_win.h"

using namespace wintest;
using flatskins::Opaque;
using flatskins::Ref;
using flatskins::RunDialog;

namespace {

// One watchdog for the whole program (the scroll bar's tests share it).
Watchdog g_watchdog(30);

// The tests move the real cursor; the run's later programs share the display and find it where
// this one did.
struct CursorKeeper {
    // Filled during static initialization, before any test moves the cursor. The destructor runs
    // after the last test, and before g_watchdog is destroyed, since objects of one source file go
    // in reverse order.
    POINT start{};
    CursorKeeper() { GetCursorPos(&start); }
    ~CursorKeeper() { RealMouseMove(start); }
} g_cursor;

// These serve both as dialog item ids and, through SetNotifyId, as the ids the notices carry, so
// the tests compare notices directly with them.
constexpr WORD kPush = 201, kToggle = 202, kBare = 203, kOther = 204;

// The order is the frame order in the strip: 0 normal, 1 hover, 2 pressed, 4 disabled. Frame 3 is
// not looked for in these tests, but it must stay so that the disabled frame keeps its place.
const std::vector<uint32_t> kPushColours = {Opaque(200, 0, 0), Opaque(0, 200, 0), Opaque(0, 0, 200),
                                            Opaque(200, 200, 0), Opaque(90, 90, 90)};
// Frames 0 to 2 are off (normal, hover, pressed), 3 to 5 the same looks when on, and 6 is
// disabled. On with hover is thus 3 + 1 = 4.
const std::vector<uint32_t> kToggleColours = {Opaque(255, 128, 0), Opaque(0, 255, 128), Opaque(128, 0, 255),
                                              Opaque(255, 0, 128), Opaque(128, 255, 0), Opaque(0, 128, 255),
                                              Opaque(60, 60, 60)};
// White is none of the frame colours, so a leftover column that got into a face would fail the
// corner check in ExpectFace.
const uint32_t kLeftOver = Opaque(255, 255, 255);

// Push frames 20 x 12; toggle frames 24 x 14 with 3 columns left over.
const std::string& SkinFolder() {
    // The static's initializer runs on the first call only, so the pictures are written once and
    // every later dialog loads the same files.
    static const std::string folder = [] {
        const std::string f = flatskins::FreshFolder("velmora-button-skins");
        flatskins::Write(f, "push.png", flatskins::Strip(kPushColours, 20, 12));
        // Seven frames of 24 plus 3 spare columns make 171 pixels, a width that does not divide
        // evenly by 7. This puts the rounding of the frame width to the test.
        flatskins::Write(f, "toggle.png", flatskins::Strip(kToggleColours, 24, 14, 3, kLeftOver));
        return f;
    }();
    return folder;
}

// Holds copies of the header's values, because the NMHDR behind lParam is good only while the
// notification is being handled, and the tests read the notices later.
struct Notice {
    HWND from;
    UINT_PTR id;
    UINT code;
    WPARAM wp;
};

class ButtonDialog : public CDialog {
public:
    static wintest::DialogTemplate Template() {
        wintest::DialogTemplate t(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 20, 20, 160, 80, L"buttons");
        t.Add(kPush, L"BUTTON", L"", BS_OWNERDRAW | WS_TABSTOP, 10, 10, 40, 20)
            .Add(kToggle, L"BUTTON", L"", BS_OWNERDRAW | WS_TABSTOP, 60, 10, 40, 20)
            .Add(kBare, L"BUTTON", L"", BS_OWNERDRAW | WS_TABSTOP, 110, 10, 30, 16)
            .Add(kOther, L"BUTTON", L"other", BS_PUSHBUTTON | WS_TABSTOP, 10, 50, 40, 14);
        return t;
    }
    // Delegating keeps the temporary template alive until the private constructor returns, so that
    // data() and size() are read from one and the same object.
    ButtonDialog() : ButtonDialog(Template()) {}

    MyButton push, toggle, bare;
    // -1 means InitSkin was not called; its results in these tests are 0 and 1, so a skipped call
    // cannot pass for either.
    int pushInit = -1, toggleInit = -1, bareInit = -1;
    SIZE bareTemplateSize{};
    std::vector<Notice> notices;
    MyButton* deleteOnNotice = nullptr;  // a close button: its owner lets go of it on the click

    void DoDataExchange(DataExchange* dx) override {
        DDX_Control(dx, kPush, push);
        DDX_Control(dx, kToggle, toggle);
        DDX_Control(dx, kBare, bare);
    }
    BOOL OnInitDialog() override {
        // Has to come first: the lines below work on the windows of push, toggle and bare, which
        // the members must be bound to by then.
        CDialog::OnInitDialog();
        RECT r{};
        bare.GetWindowRect(&r);
        // Measured before InitSkin, so the test without a skin can tell that the call left the
        // size alone. Pixels are needed here, as the template gives dialog units.
        bareTemplateSize = {r.right - r.left, r.bottom - r.top};
        LoadImageWithAlpha(flatskins::Wide(SkinFolder() + "\\push.png"), push.Skin);
        LoadImageWithAlpha(flatskins::Wide(SkinFolder() + "\\toggle.png"), toggle.Skin);
        // SkinFolder writes no such file, which is how this button comes to have no skin.
        LoadImageWithAlpha(flatskins::Wide(SkinFolder() + "\\missing.png"), bare.Skin);
        pushInit = push.InitSkin(0);
        toggleInit = toggle.InitSkin(1);
        bareInit = bare.InitSkin(0);
        push.SetNotifyId(kPush);
        toggle.SetNotifyId(kToggle);
        bare.SetNotifyId(kBare);
        // Owners move the buttons after skinning them, keeping their size.
        push.SetWindowPos(nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        toggle.SetWindowPos(nullptr, 80, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        return TRUE;
    }
    BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) override {
        const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lp);
        // Recorded before the deletion below, so the notice survives the button that sent it.
        notices.push_back({hdr->hwndFrom, hdr->idFrom, hdr->code, wp});
        // Matched by window handle, so clicks on the other buttons leave the pointer alone. It
        // must still point to a live button here, as its m_hWnd is read.
        if (deleteOnNotice && hdr->hwndFrom == deleteOnNotice->m_hWnd) {
            // This runs inside the button's own notification, so control returns into a method of
            // an object that is gone. MyButton must not touch its members after notifying.
            delete deleteOnNotice;
            deleteOnNotice = nullptr;
        }
        *result = 0;
        return TRUE;
    }

private:
    explicit ButtonDialog(const wintest::DialogTemplate& t) : CDialog(t.data(), t.size()) {}
};

SIZE WindowSize(const CWnd& w) {
    RECT r{};
    w.GetWindowRect(&r);
    return {r.right - r.left, r.bottom - r.top};
}

// The colour at the middle and at both corners of a w x h face: one frame, nothing bled in.
void ExpectFace(const CWnd& w, int width, int height, uint32_t colour, const char* what) {
    // For a 20 x 12 face these are (10,6), (0,0) and (19,11). A frame cut one column too early or
    // too late shows a neighbour's colour at a corner.
    const POINT points[] = {{width / 2, height / 2}, {0, 0}, {width - 1, height - 1}};
    for (POINT p : points)
        EXPECT_EQ(ClientPixel(w.m_hWnd, p), Ref(colour)) << what << " at " << p.x << "," << p.y;
}

// What the window's own surface holds now, before the screen has caught up: a redraw "at once"
// is there when the call returns.
COLORREF Painted(const CWnd& w, POINT p) {
    // Reads through the window's own DC and pumps no messages, so a pending paint cannot run in
    // between and make a late redraw look immediate.
    HDC dc = GetDC(w.m_hWnd);
    const COLORREF c = GetPixel(dc, p.x, p.y);
    ReleaseDC(w.m_hWnd, dc);
    return c;
}

POINT ScreenCentre(const CWnd& w) {
    RECT r{};
    w.GetWindowRect(&r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void MoveCursorAway(ButtonDialog& dlg) {
    RECT r{};
    dlg.GetWindowRect(&r);
    // 60 pixels beyond the dialog's bottom right corner is off every button, so none of them is
    // hovered by the real cursor.
    RealMouseMove({r.right + 60, r.bottom + 60});
    Pump(50);
}

}  // namespace

TEST(MyButton, SkinsSizeTheWindowAndEveryStateShowsItsFrame) {
    ButtonDialog dlg;
    RunDialog(dlg, [&] {
        Step("push button states");
        EXPECT_EQ(dlg.pushInit, 1);
        EXPECT_EQ(dlg.toggleInit, 1);
        EXPECT_EQ(WindowSize(dlg.push).cx, 20);
        EXPECT_EQ(WindowSize(dlg.push).cy, 12);
        EXPECT_EQ(WindowSize(dlg.toggle).cx, 24);  // 171 / 7: the 3 columns left over never show
        EXPECT_EQ(WindowSize(dlg.toggle).cy, 14);
        EXPECT_EQ(dlg.toggle.ToggleMode, 1);
        MoveCursorAway(dlg);
        ExpectFace(dlg.push, 20, 12, kPushColours[0], "normal");

        RealMouseMove(ScreenCentre(dlg.push));
        // Hover follows the real cursor and arrives in its own time, so the colour is polled here
        // before all three points are checked.
        EXPECT_TRUE(PumpUntil([&] { return ClientPixel(dlg.push.m_hWnd, {10, 6}) == Ref(kPushColours[1]); }));
        ExpectFace(dlg.push, 20, 12, kPushColours[1], "hover");
        CaptureWindowPng(dlg.m_hWnd, "button-test-push-hover.png");
        PostPress(dlg.push.m_hWnd, {10, 6});
        Pump(30);
        ExpectFace(dlg.push, 20, 12, kPushColours[2], "pressed");
        PostRelease(dlg.push.m_hWnd, {10, 6});
        Pump(30);
        ExpectFace(dlg.push, 20, 12, kPushColours[1], "released under the cursor");
        MoveCursorAway(dlg);
        // Leaving is noticed with a delay too. The wait is for the state, and the short pump after
        // it lets the repaint reach the screen.
        EXPECT_TRUE(PumpUntil([&] { return dlg.push.Hover == 0; }));
        Pump(30);
        ExpectFace(dlg.push, 20, 12, kPushColours[0], "left");
        dlg.push.EnableWindow(FALSE);
        Pump(30);
        ExpectFace(dlg.push, 20, 12, kPushColours[4], "disabled");
        dlg.push.EnableWindow(TRUE);

        Step("toggle button states");
        Pump(30);
        ExpectFace(dlg.toggle, 24, 14, kToggleColours[0], "off");
        // The owner's check and clear show at once, without waiting for a paint message.
        dlg.toggle.SetCheck(1);
        // Nothing is pumped between SetCheck and this read, so only a redraw done inside the call
        // can give the colour.
        EXPECT_EQ(Painted(dlg.toggle, {12, 7}), Ref(kToggleColours[3]));
        Pump(30);
        ExpectFace(dlg.toggle, 24, 14, kToggleColours[3], "on");
        RealMouseMove(ScreenCentre(dlg.toggle));
        EXPECT_TRUE(PumpUntil([&] { return ClientPixel(dlg.toggle.m_hWnd, {12, 7}) == Ref(kToggleColours[4]); }));
        ExpectFace(dlg.toggle, 24, 14, kToggleColours[4], "on, hover");
        PostPress(dlg.toggle.m_hWnd, {12, 7});
        Pump(30);
        ExpectFace(dlg.toggle, 24, 14, kToggleColours[5], "on, pressed");
        PostRelease(dlg.toggle.m_hWnd, {12, 7});
        Pump(30);
        EXPECT_EQ(dlg.toggle.Checked, 1);  // only the owner changes it
        dlg.toggle.ClearCheck(1);
        // The cursor still rests on the button, so clearing the check leads to off with hover,
        // frame 1, and not to frame 0.
        EXPECT_EQ(Painted(dlg.toggle, {12, 7}), Ref(kToggleColours[1]));
        Pump(30);
        ExpectFace(dlg.toggle, 24, 14, kToggleColours[1], "off, hover");
        PostPress(dlg.toggle.m_hWnd, {12, 7});
        Pump(30);
        ExpectFace(dlg.toggle, 24, 14, kToggleColours[2], "off, pressed");
        PostRelease(dlg.toggle.m_hWnd, {12, 7});
        // Without redraw the look waits for the next paint.
        dlg.toggle.SetCheck(0);
        // The argument of SetCheck is the redraw flag, not the new state: SetCheck(0) still checks
        // the button. The surface keeps frame 1 until moving the cursor away brings a repaint,
        // which then shows frame 3, on.
        EXPECT_EQ(Painted(dlg.toggle, {12, 7}), Ref(kToggleColours[1]));
        MoveCursorAway(dlg);
        EXPECT_TRUE(PumpUntil([&] { return ClientPixel(dlg.toggle.m_hWnd, {12, 7}) == Ref(kToggleColours[3]); }));
        dlg.toggle.EnableWindow(FALSE);
        Pump(30);
        ExpectFace(dlg.toggle, 24, 14, kToggleColours[6], "on, disabled");
        dlg.toggle.ClearCheck(1);
        // Both check states share the one disabled frame, so clearing the check here changes no
        // pixel.
        EXPECT_EQ(Painted(dlg.toggle, {12, 7}), Ref(kToggleColours[6]));
        dlg.toggle.EnableWindow(TRUE);
        Pump(30);
    });
}

TEST(MyButton, FocusChangeAloneKeepsTheCheckedLook) {
    ButtonDialog dlg;
    RunDialog(dlg, [&] {
        Step("focus");
        MoveCursorAway(dlg);
        dlg.toggle.SetCheck(1);
        ::SetFocus(dlg.GetDlgItem(kOther));
        Pump(30);
        dlg.toggle.SetFocus();
        Pump(30);
        // Without the focus really on the toggle, the colour checks around it would pass while
        // proving nothing.
        ASSERT_EQ(::GetFocus(), dlg.toggle.m_hWnd);
        ExpectFace(dlg.toggle, 24, 14, kToggleColours[3], "checked, focused");
        ::SetFocus(dlg.GetDlgItem(kOther));
        Pump(30);
        ExpectFace(dlg.toggle, 24, 14, kToggleColours[3], "checked, focus lost");
    });
}

TEST(MyButton, ClicksNotifyTheParentOnRelease) {
    ButtonDialog dlg;
    RunDialog(dlg, [&] {
        Step("click");
        PostClick(dlg.push.m_hWnd, {10, 6});
        // An ASSERT, because the lines below index notices[0]. PostClick has to have delivered its
        // messages by the time it returns, as no pump stands between.
        ASSERT_EQ(dlg.notices.size(), 1u);
        EXPECT_EQ(dlg.notices[0].from, dlg.push.m_hWnd);
        EXPECT_EQ(dlg.notices[0].id, kPush);
        EXPECT_EQ(dlg.notices[0].wp, kPush);
        EXPECT_EQ(dlg.notices[0].code, 0u);

        Step("drag out and release outside");
        dlg.notices.clear();
        PostPress(dlg.push.m_hWnd, {10, 6});
        PostMove(dlg.push.m_hWnd, {-15, 6}, MK_LBUTTON);
        PostRelease(dlg.push.m_hWnd, {-15, 6});
        PostPress(dlg.push.m_hWnd, {10, 6});
        PostMove(dlg.push.m_hWnd, {10, 40}, MK_LBUTTON);
        // The face is 20 wide, so its columns are 0 to 19 and x = 20 is the first one outside. The
        // release point decides, even though the press was inside.
        PostRelease(dlg.push.m_hWnd, {20, 6});  // just right of the last column
        EXPECT_TRUE(dlg.notices.empty());
        // A capture kept after an outside release would go on sending the dialog's mouse input to
        // this button.
        EXPECT_NE(::GetCapture(), dlg.push.m_hWnd);

        Step("drag out and back in");
        PostPress(dlg.push.m_hWnd, {10, 6});
        PostMove(dlg.push.m_hWnd, {-15, 6}, MK_LBUTTON);
        // (19,11) is the last pixel inside the 20 x 12 face, the counterpart of the x = 20 release
        // above: coming back before the release makes it a click again.
        PostMove(dlg.push.m_hWnd, {19, 11}, MK_LBUTTON);
        PostRelease(dlg.push.m_hWnd, {19, 11});
        EXPECT_EQ(dlg.notices.size(), 1u);

        Step("double click");
        dlg.notices.clear();
        PostDoubleClick(dlg.toggle.m_hWnd, {12, 7});
        // Each of the two releases gives a notice, so a fast pair of clicks is not swallowed as
        // one.
        ASSERT_EQ(dlg.notices.size(), 2u);
        EXPECT_EQ(dlg.notices[1].id, kToggle);
        EXPECT_EQ(dlg.toggle.Checked, 0);

        Step("disabled: the system sends no input");
        dlg.notices.clear();
        dlg.push.EnableWindow(FALSE);
        // Needs real input: a posted message goes straight to the window, past the system's check
        // for disabled windows.
        RealClick(ScreenCentre(dlg.push));
        Pump(100);
        EXPECT_TRUE(dlg.notices.empty());
        dlg.push.EnableWindow(TRUE);
        MoveCursorAway(dlg);
    });
}

TEST(MyButton, AnOwnerMayDeleteTheButtonInItsClickHandler) {
    ButtonDialog dlg;
    RunDialog(dlg, [&] {
        Step("delete on click");
        // Owned by the raw pointer until the dialog's OnNotify deletes it, so it must be on the
        // heap and is not to be deleted here.
        auto* closer = new MyButton;
        ASSERT_TRUE(closer->CreateEx(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{200, 20, 216, 36},
                                     dlg.m_hWnd, 210));
        LoadImageWithAlpha(flatskins::Wide(SkinFolder() + "\\push.png"), closer->Skin);
        EXPECT_EQ(closer->InitSkin(0), 1);
        closer->SetNotifyId(210);
        // Saved now, since closer dangles once the click has been handled.
        const HWND hwnd = closer->m_hWnd;
        dlg.deleteOnNotice = closer;
        PostClick(hwnd, {5, 5});
        Pump(50);
        EXPECT_EQ(dlg.deleteOnNotice, nullptr);
        // Deleting the object has to take its window along, or a dead button would stay in the
        // dialog.
        EXPECT_FALSE(::IsWindow(hwnd));
        ASSERT_EQ(dlg.notices.size(), 1u);
        EXPECT_EQ(dlg.notices[0].id, 210u);
    });
}

TEST(MyButton, WithoutASkinTheTemplateSizeAndBackgroundStayAndClicksStillNotify) {
    ButtonDialog dlg;
    RunDialog(dlg, [&] {
        Step("no skin");
        EXPECT_EQ(dlg.bareInit, 0);
        EXPECT_FALSE(dlg.bare.Skin);
        EXPECT_FALSE(dlg.bare.FrameBitmap);
        const SIZE size = WindowSize(dlg.bare);
        EXPECT_EQ(size.cx, dlg.bareTemplateSize.cx);
        EXPECT_EQ(size.cy, dlg.bareTemplateSize.cy);
        ExpectFace(dlg.bare, size.cx, size.cy, Opaque(0, 0, 0), "background only");
        PostClick(dlg.bare.m_hWnd, {5, 5});
        ASSERT_EQ(dlg.notices.size(), 1u);
        EXPECT_EQ(dlg.notices[0].id, kBare);
        dlg.bare.Refresh();  // no frame bitmap: nothing to do

        Step("second InitSkin");
        // A button takes its skin once. The call passes the opposite mode on purpose, so that a
        // refused call which still changed ToggleMode or the size would be caught.
        EXPECT_EQ(dlg.push.InitSkin(1), 0);
        EXPECT_EQ(dlg.push.ToggleMode, 0);
        EXPECT_EQ(WindowSize(dlg.push).cx, 20);
        EXPECT_EQ(dlg.toggle.InitSkin(0), 0);
        EXPECT_EQ(dlg.toggle.ToggleMode, 1);
        EXPECT_EQ(WindowSize(dlg.toggle).cx, 24);
    });
}

TEST(MyButton, AutoRepeatTicksCarryTheirTimeAndLeaveTheClickCode) {
    ButtonDialog dlg;
    RunDialog(dlg, [&] {
        Step("auto-repeat");
        // Set before the press, because the press is what starts the delay timer checked below.
        dlg.push.AutoRepeat = 1;
        PostPress(dlg.push.m_hWnd, {10, 6});
        EXPECT_NE(dlg.push.RepeatDelayTimer, 0);
        // Three notices cannot come from one press and release, so they must be repeat ticks, sent
        // while the button is still held.
        EXPECT_TRUE(PumpUntil([&] { return dlg.notices.size() >= 3; }, 3000));
        PostRelease(dlg.push.m_hWnd, {10, 6});
        // Counted after the release, so a click notice sent by the release itself would be counted
        // in; the check of the codes below would catch it, as its 0 would follow a higher tick
        // code.
        const size_t ticks = dlg.notices.size();
        Pump(100);
        EXPECT_EQ(dlg.notices.size(), ticks);  // no click after a repeat, no more ticks
        UINT last = 0;
        for (const Notice& n : dlg.notices) {
            EXPECT_EQ(n.id, kPush);
            // Codes may be equal but must not fall from one tick to the next.
            EXPECT_GE(n.code, last);
            last = n.code;
        }
        // Back to 0, so that the next plain click does not carry the last tick's time.
        EXPECT_EQ(dlg.push.NotifyCode, 0);
        EXPECT_EQ(dlg.push.RepeatTimer, 0);
        // A click shorter than the delay is an ordinary click with code 0.
        dlg.notices.clear();
        PostClick(dlg.push.m_hWnd, {10, 6});
        ASSERT_EQ(dlg.notices.size(), 1u);
        EXPECT_EQ(dlg.notices[0].code, 0u);
    });
}
