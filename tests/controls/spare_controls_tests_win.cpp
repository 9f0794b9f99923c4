// The spare controls in a test dialog: the size grip, the picture control, the plain edit box and
// list view, and two skinned drop-down lists driven by real keys and clicks.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "controls/my_combo_box2_win.h"
#include "controls/spare_controls_win.h"
#include "framework/win/dialog.h"
#include "host/image_helpers.h"
#include "tests/support/dialog_template_win.h"
#include "tests/support/window_test_win.h"

using namespace wintest;

namespace {

Watchdog g_watchdog(60);


constexpr WORD kEdit = 100, kList = 101;
constexpr UINT kGrip = 200, kMark = 201, kFitted = 202, kComboA = 203, kComboB = 204;

// Hosts the controls under test in a modal dialog and runs one script inside its message loop. The
// edit and the list come from the template; the script makes the others with Create.
class SpareDialog : public CDialog {
public:
    explicit SpareDialog(const DialogTemplate& t) : CDialog(t.data(), t.size()) {}
    MyEdit edit;
    MyListCtrl list;
    FSizeBox grip;
    QxMyMark mark, fitted;
    MyComboBox2 a, b;
    std::vector<UINT_PTR> notices;
    std::function<void(SpareDialog&)> script;

    void DoDataExchange(DataExchange* dx) override {
        DDX_Control(dx, kEdit, edit);
        DDX_Control(dx, kList, list);
    }
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // EndDialog follows the script, so DoModal gives IDOK even after a failed ASSERT in it: an
        // ASSERT returns only from the script's own lambda.
        RunInLoop([this] {
            ::SetForegroundWindow(m_hWnd);
            Pump(50);
            script(*this);
            EndDialog(IDOK);
        });
        return TRUE;
    }
    // Notifications from the two combo ids are recorded and answered here with result 1; the rest
    // go on to the base class.
    BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) override {
        if (wp == kComboA || wp == kComboB) {
            notices.push_back(wp);
            *result = 1;
            return TRUE;
        }
        return CDialog::OnNotify(wp, lp, result);
    }
};

// Sizes here are dialog units, while the rectangles the scripts pass to Create are compared with
// pixels.
DialogTemplate SpareTemplate() {
    DialogTemplate t(WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_THICKFRAME, 0, 0, 330, 260, L"spare controls");
    t.Add(kEdit, L"EDIT", L"an edit box", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 8, 8, 120, 14)
        .Add(kList, L"SysListView32", L"", LVS_REPORT | WS_BORDER, 8, 28, 120, 60);
    return t;
}

// Blocks until the script has run and the dialog has closed. The ASSERTs here leave only this
// function, so whatever a test does after RunSpare still runs.
void RunSpare(const std::function<void(SpareDialog&)>& script) {
    ASSERT_TRUE(GdiplusReady());
    DialogTemplate t = SpareTemplate();
    SpareDialog dlg(t);
    dlg.script = script;
    ASSERT_EQ(dlg.DoModal(), IDOK);
}

void Key(WORD vk) {
    RealKeyDown(vk);
    RealKeyUp(vk);
    // Lets the key messages be handled before the caller reads the control's state.
    Pump(30);
}

// A gradient picture so that where it lands and how it is scaled can be read back.
std::unique_ptr<Image32> TwoColourImage(int w, int h) {
    // Two flat halves in 0xAARRGGBB, split at w / 2: at a width of 60, columns 0 to 29 are the
    // first colour and 30 to 59 the second.
    auto img = std::make_unique<Image32>(w, h, 0xFFE03020u);
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x) img->At(x, y) = 0xFF2040E0u;
    return img;
}

void FillCombo(MyComboBox2& box, const char* prefix) {
    // Each item's value equals its row, 0 to 29, so 29 is the last valid selection.
    for (int i = 0; i < 30; ++i) box.AddItem(WString::FromUtf8(std::string(prefix) + " " + std::to_string(i)), i);
}

TEST(SpareControls, SizeGripSitsInTheCornerAndPicturesFitOrKeepTheirSize) {
    RunSpare([](SpareDialog& d) {
        Step("grip");
        FSizeBox orphan;
        // Without a parent, Create must report 0 and leave no window handle behind.
        EXPECT_EQ(orphan.Create(nullptr, kGrip), 0);
        EXPECT_FALSE(orphan.m_hWnd);
        ASSERT_EQ(d.grip.Create(&d, kGrip), 1);
        RECT client{}, grip{};
        d.GetClientRect(&client);
        d.grip.GetWindowRect(&grip);
        // GetWindowRect gives screen coordinates; they must be mapped to the dialog's client area
        // before they can be compared with the client rectangle.
        d.ScreenToClient(&grip);
        // The control keeps its grip in the rectangle's bottom-right corner at its own size.
        EXPECT_NEAR(grip.left, client.right - GetSystemMetrics(SM_CXVSCROLL), 1);
        EXPECT_NEAR(grip.top, client.bottom - GetSystemMetrics(SM_CYHSCROLL), 1);
        EXPECT_EQ(grip.right, client.right);
        EXPECT_EQ(grip.bottom, client.bottom);
        // The edit serves only as a sibling from which to reach the bottom of the z-order.
        EXPECT_EQ(GetWindow(d.GetDlgItem(kEdit), GW_HWNDLAST), d.grip.m_hWnd);  // last child
        // WM_SETCURSOR carries the hit-test code in the low word and the mouse message in the high
        // word. A TRUE answer stops further handling, so the cursor set by the grip stays.
        EXPECT_TRUE(d.grip.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(d.grip.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
        EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_SIZENWSE));

        Step("pictures");
        ASSERT_EQ(d.mark.Create(RECT{280, 10, 380, 110}, d.m_hWnd, kMark), 1);
        ASSERT_EQ(d.fitted.Create(RECT{390, 10, 490, 110}, d.m_hWnd, kFitted), 1);
        d.mark.SetBackgroundColor(0xFF20A020u);
        d.fitted.SetBackgroundColor(0xFF20A020u);
        d.mark.SetImage(TwoColourImage(60, 30));     // natural: at (0, 0), 60 x 30
        d.fitted.SetImage(TwoColourImage(200, 100));  // fitted: 100 x 50, centred at y = 25
        // The mode is set after the image here and before it in the combo box test, so both orders
        // have to work.
        d.fitted.SetFitMode(1);
        Pump(100);
        // The 60 x 30 picture is probed near two opposite corners, then the background to its
        // right (x = 70) and below it (y = 40).
        EXPECT_EQ(ClientPixel(d.mark.m_hWnd, POINT{2, 2}), RGB(0xE0, 0x30, 0x20));
        EXPECT_EQ(ClientPixel(d.mark.m_hWnd, POINT{57, 27}), RGB(0x20, 0x40, 0xE0));
        EXPECT_EQ(ClientPixel(d.mark.m_hWnd, POINT{70, 10}), RGB(0x20, 0xA0, 0x20));
        EXPECT_EQ(ClientPixel(d.mark.m_hWnd, POINT{10, 40}), RGB(0x20, 0xA0, 0x20));
        // The scale is the smaller of 100/200 and 100/100, so the picture is 100 x 50 and covers
        // rows 25 to 74. Rows 20 and 80 lie in the background bands above and below it.
        EXPECT_EQ(ClientPixel(d.fitted.m_hWnd, POINT{50, 20}), RGB(0x20, 0xA0, 0x20));
        EXPECT_EQ(ClientPixel(d.fitted.m_hWnd, POINT{25, 30}), RGB(0xE0, 0x30, 0x20));
        EXPECT_EQ(ClientPixel(d.fitted.m_hWnd, POINT{75, 70}), RGB(0x20, 0x40, 0xE0));
        EXPECT_EQ(ClientPixel(d.fitted.m_hWnd, POINT{50, 80}), RGB(0x20, 0xA0, 0x20));
        CaptureWindowPng(d.m_hWnd, "spare-controls.png");
        d.fitted.SetImage(nullptr);  // no image: only the background
        Pump(50);
        // This point was inside the fitted picture before, so finding the background here shows
        // that the old picture was erased.
        EXPECT_EQ(ClientPixel(d.fitted.m_hWnd, POINT{50, 50}), RGB(0x20, 0xA0, 0x20));

        Step("plain");
        d.list.InsertColumn(0, WString(u"name"), LVCFMT_LEFT, 100);
        EXPECT_EQ(d.list.InsertItem(0, WString(u"row")), 0);
        EXPECT_EQ(d.list.GetItemCount(), 1);
        EXPECT_TRUE(d.edit.GetWindowText() == WString(u"an edit box"));
    });
}

TEST(MyComboBox2, OpensMovesByOneAndFiveAndPicksEachBoxOnItsOwn) {
    RunSpare([](SpareDialog& d) {
        Step("set up");
        ASSERT_EQ(d.a.Create(RECT{150, 10, 270, 34}, d.m_hWnd, kComboA), 1);
        ASSERT_EQ(d.b.Create(RECT{150, 50, 270, 74}, d.m_hWnd, kComboB), 1);
        FillCombo(d.a, "alpha");
        FillCombo(d.b, "beta");
        // Box b is parked on 7 and checked again after the work on a, which would expose any
        // selection shared between the boxes.
        d.b.SetCurSel(7);
        ASSERT_EQ(d.a.GetCurSel(), 0);

        Step("keys");
        d.a.SetFocus();
        Pump(50);
        Key(VK_DOWN);
        EXPECT_EQ(d.a.GetCurSel(), 1);
        // Shift makes the arrow move five rows: 1 + 5 = 6.
        RealChord({VK_SHIFT, VK_DOWN});
        Pump(30);
        EXPECT_EQ(d.a.GetCurSel(), 6);
        // Six more steps of five would reach 36, past the last row, 29.
        for (int i = 0; i < 6; ++i) RealChord({VK_SHIFT, VK_DOWN});
        Pump(30);
        EXPECT_EQ(d.a.GetCurSel(), 29);  // clamped at the end
        RealChord({VK_SHIFT, VK_UP});
        Pump(30);
        EXPECT_EQ(d.a.GetCurSel(), 24);
        // From 24, six steps of five would reach -6.
        for (int i = 0; i < 6; ++i) RealChord({VK_SHIFT, VK_UP});
        Pump(30);
        EXPECT_EQ(d.a.GetCurSel(), 0);  // and at the start
        Key(VK_UP);
        EXPECT_EQ(d.a.GetCurSel(), 0);
        EXPECT_EQ(d.b.GetCurSel(), 7);  // the other box kept its own

        Step("open");
        // The rest of the spare controls beside it, for the picture.
        d.grip.Create(&d, kGrip);
        d.mark.Create(RECT{20, 200, 120, 300}, d.m_hWnd, kMark);
        d.mark.SetFitMode(1);
        d.mark.SetImage(TwoColourImage(200, 100));
        // Row 12 is outside the first ten, so opening the list has to scroll it into view.
        d.a.SetCurSel(12);
        Key(VK_RETURN);
        ASSERT_TRUE(d.a.IsPopupOpen());
        EXPECT_FALSE(d.b.IsPopupOpen());
        EXPECT_EQ(GetFocus(), d.a.m_hWnd);  // the list never takes the focus
        RECT box{}, list{}, inside{};
        d.a.GetWindowRect(&box);
        GetWindowRect(d.a.Popup->m_hWnd, &list);
        GetClientRect(d.a.Popup->m_hWnd, &inside);
        EXPECT_EQ(list.left, box.left);
        EXPECT_EQ(list.top, box.bottom);
        // The list is 400 pixels wide although the box is only 120.
        EXPECT_EQ(list.right - list.left, 400);
        EXPECT_EQ(inside.bottom, 10 * 24);  // ten rows of the box's height
        EXPECT_EQ(d.a.Highlight, 12);
        // Together these two say that row 12 is among the ten shown, wherever the list chose to
        // start.
        EXPECT_LE(d.a.First, 12);
        EXPECT_GT(d.a.First + 10, 12);
        // The wheel moves the highlight a row.
        d.a.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
        EXPECT_EQ(d.a.Highlight, 13);
        Pump(100);
        CaptureWindowPng(d.m_hWnd, "spare-controls-combo-open.png");

        Step("pick");
        POINT row{40, 3 * 24 + 12};  // the fourth shown row
        ClientToScreen(d.a.Popup->m_hWnd, &row);
        // Taken from First while the list is open, so the check doesn't depend on how far the list
        // scrolled. The click's y of 84 is the middle of the fourth row, 72 to 95.
        const int expected = d.a.First + 3;
        RealClick(row);
        Pump(100);
        EXPECT_EQ(d.a.GetCurSel(), expected);
        EXPECT_FALSE(d.a.IsPopupOpen());
        EXPECT_EQ(GetFocus(), d.a.m_hWnd);
        EXPECT_EQ(d.b.GetCurSel(), 7);

        Step("scroll bar");
        Key(VK_RETURN);
        ASSERT_TRUE(d.a.IsPopupOpen());
        // Starting from the top gives the arrow room to scroll and makes the result exact: one
        // click, one row.
        d.a.First = 0;
        POINT down{400 - 8, 10 * 24 - 8};  // the bar's down arrow
        ClientToScreen(d.a.Popup->m_hWnd, &down);
        RealClick(down);
        Pump(50);
        EXPECT_EQ(d.a.First, 1);
        EXPECT_TRUE(d.a.IsPopupOpen());  // a press on the bar picks nothing
        Key(VK_ESCAPE);
        EXPECT_FALSE(d.a.IsPopupOpen());

        Step("two boxes");
        d.b.SetFocus();
        Pump(30);
        Key(VK_RETURN);
        EXPECT_TRUE(d.b.IsPopupOpen());
        EXPECT_FALSE(d.a.IsPopupOpen());
        d.a.SetFocus();  // the focus leaves b: its list closes
        Pump(50);
        EXPECT_FALSE(d.b.IsPopupOpen());
        // Closing through loss of focus must leave the selection as it was.
        EXPECT_EQ(d.b.GetCurSel(), 7);
        EXPECT_EQ(d.a.GetCurSel(), expected);
    });
    // Nothing asked the loop above this one to end.
    MSG quit;
    // PM_REMOVE also takes a stray WM_QUIT off the thread's queue, so it can't end the message
    // loop of a later test.
    EXPECT_FALSE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST(MyComboBox2, DeletingABoxDestroysItsWindowAndItsListWithoutAQuit) {
    RunSpare([](SpareDialog& d) {
        Step("delete");
        // Held by pointer so that the test chooses when the box is destroyed, while its parent
        // dialog is still alive. The id kComboA is free because this script never creates d.a.
        auto box = std::make_unique<MyComboBox2>();
        ASSERT_EQ(box->Create(RECT{150, 90, 270, 114}, d.m_hWnd, kComboA), 1);
        FillCombo(*box, "gamma");
        box->SetFocus();
        box->OpenPopup();
        ASSERT_TRUE(box->IsPopupOpen());
        // Both handles are copied first, because after the reset neither the box nor its Popup may
        // be touched.
        const HWND window = box->m_hWnd, list = box->Popup->m_hWnd;
        box.reset();
        EXPECT_FALSE(IsWindow(window));
        EXPECT_FALSE(IsWindow(list));
        // Keeps the dialog's loop running for a while with the box gone, so that messages left
        // over from it come up before the dialog ends.
        Pump(100);
    });
    MSG quit;
    EXPECT_FALSE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

}  // namespace
