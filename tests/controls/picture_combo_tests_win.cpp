// The preview picture and the font-name combo box in a test dialog, driven from inside its loop.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/my_combo_box_win.h"
#include "controls/qx_my_picture_win.h"
#include "effects/shared_state.h"
#include "framework/win/dialog.h"
#include "host/image_helpers.h"
#include "tests/support/dialog_template_win.h"
#include "tests/support/window_test_win.h"

using namespace wintest;

namespace {

// Exercises the picture control and the font combo box as live windows: each test builds the same
// dialog template, stores a script in the dialog and runs it modally, and the dialog calls the
// script from its loop and then closes with IDOK. Scripts act through member calls, sent messages
// and posted mouse input, then check public fields, recorded clicks and captured pixels. Painting
// happens only while messages are pumped, so the captures come after a Pump. The picture tests
// also set the global maxWidth, from which the scroll extent follows.
Watchdog g_watchdog(30);

// The controls come in pairs because some behaviour hangs on the id: 1005 obeys scroll-bar
// requests and 1006 ignores them, while 11001 draws its rows and 11002 leaves them blank.
constexpr WORD kBefore = 10, kAfter = 11, kPicture = 1005, kOtherPicture = 1006, kFonts = 11001, kOtherFonts = 11002;

DialogTemplate PictureTemplate() {
    DialogTemplate t(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 420, 260, L"controls");
    // The order of the Add calls is the tab order. The first picture must stay between the two
    // buttons, since a test looks for them as its neighbours after the control is replaced.
    t.Add(kBefore, L"BUTTON", L"before", BS_PUSHBUTTON | WS_TABSTOP, 4, 4, 40, 14)
        .Add(kPicture, L"STATIC", L"", SS_BLACKRECT, 4, 22, 200, 130)
        .Add(kAfter, L"BUTTON", L"after", BS_PUSHBUTTON | WS_TABSTOP, 4, 160, 40, 14)
        .Add(kOtherPicture, L"STATIC", L"", SS_BLACKRECT, 210, 22, 100, 60)
        .Add(kFonts, L"COMBOBOX", L"", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP,
             210, 100, 150, 120)
        .Add(kOtherFonts, L"COMBOBOX", L"",
             CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP, 210, 180, 150, 60);
    return t;
}

class ControlsDialog : public CDialog {
public:
    // Each test declares its template before the dialog, so the template outlives the dialog that
    // points into it.
    explicit ControlsDialog(const DialogTemplate& t) : CDialog(t.data(), t.size()) {}
    QxMyPicture picture;
    QxMyPicture other;
    MyComboBox fonts;
    MyComboBox otherFonts;
    // One entry per notification from either picture: the control id, then the code, which holds x
    // in the high 16 bits and y in the low 16.
    std::vector<std::pair<UINT_PTR, UINT>> clicks;
    // Must be set before DoModal, because calling an empty std::function throws.
    std::function<void(ControlsDialog&)> script;

    // The member named other is left out on purpose: it has no window until a script calls
    // CreateFromPlaceholder on it, and one test relies on that state.
    void DoDataExchange(DataExchange* dx) override {
        DDX_Control(dx, kPicture, picture);
        DDX_Control(dx, kFonts, fonts);
        DDX_Control(dx, kOtherFonts, otherFonts);
    }
    // Takes whatever code the two pictures send, since the code is a position rather than a fixed
    // number. Returning TRUE marks the message as handled; notifications from other controls go on
    // to the base class.
    BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) override {
        const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lp);
        if (hdr->idFrom == kPicture || hdr->idFrom == kOtherPicture) {
            clicks.emplace_back(hdr->idFrom, hdr->code);
            *result = 1;
            return TRUE;
        }
        return CDialog::OnNotify(wp, lp, result);
    }
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // The script runs later, from the message loop, when the dialog is already up. A failed
        // ASSERT inside a script returns from the script alone, so EndDialog still runs and
        // DoModal still yields IDOK.
        RunInLoop([this] {
            script(*this);
            EndDialog(IDOK);
        });
        return TRUE;
    }
};

Image32 Solid(int w, int h, uint32_t argb) { return Image32(w, h, argb); }

// Bounding box of the pixels of an image that satisfy pred.
RECT Where(const Image32& img, const std::function<bool(uint32_t)>& pred) {
    // Starts inverted so that the first match sets all four sides. With no match right stays -1,
    // which callers test for "nothing found". Right and bottom are inclusive, unlike in an
    // ordinary RECT, so a width is right - left + 1.
    RECT r{100000, 100000, -1, -1};
    for (int y = 0; y < img.Height; ++y)
        for (int x = 0; x < img.Width; ++x)
            if (pred(img.At(x, y))) {
                // LONG is spelled out because the field is a LONG and x an int, and std::min
                // cannot deduce one type from both.
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x);
                r.bottom = std::max<LONG>(r.bottom, y);
            }
    return r;
}

// Leaves out blended edge pixels: half red over the grey 0x404040 gives about (159, 32, 32), which
// fails the red limit.
bool Reddish(uint32_t p) { return PixelR(p) > 200 && PixelG(p) < 60 && PixelB(p) < 60; }

TEST(QxMyPicture, TakesThePlaceholdersPlaceAndIsANoOpWithoutItsBuffer) {
    ASSERT_TRUE(GdiplusReady());
    maxWidth = 1500;
    DialogTemplate t = PictureTemplate();
    ControlsDialog dlg(t);
    dlg.script = [](ControlsDialog& d) {
        Step("placeholder");
        HWND placeholder = d.GetDlgItem(kOtherPicture);
        RECT before;
        // Read now, because CreateFromPlaceholder destroys the placeholder window.
        GetWindowRect(placeholder, &before);
        const Image32 red = Solid(50, 40, 0xFFFF0000u);
        d.other.SetImage(&red);  // no window yet: nothing kept
        EXPECT_FALSE(d.other.Image);
        ASSERT_EQ(d.other.CreateFromPlaceholder(placeholder), 1);
        EXPECT_FALSE(IsWindow(placeholder));
        EXPECT_EQ(d.other.GetDlgCtrlID(), kOtherPicture);
        RECT after;
        d.other.GetWindowRect(&after);
        EXPECT_TRUE(EqualRect(&before, &after));
        EXPECT_FALSE(d.other.GetStyle() & WS_TABSTOP);

        // The bound member as its own placeholder keeps its place in the tab order.
        ASSERT_EQ(d.picture.CreateFromPlaceholder(&d.picture), 1);
        // Sibling z-order is what the dialog manager tabs through, so the neighbours show whether
        // the new window took over the old slot.
        EXPECT_EQ(GetWindow(d.picture.m_hWnd, GW_HWNDPREV), d.GetDlgItem(kBefore));
        EXPECT_EQ(GetWindow(d.picture.m_hWnd, GW_HWNDNEXT), d.GetDlgItem(kAfter));
        EXPECT_TRUE(d.picture.GetExStyle() & WS_EX_CLIENTEDGE);
        // The background: the button face darkened to four fifths.
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        // The stored colour has red in bits 16 to 23, while a COLORREF has it lowest, hence the
        // repacking. A face channel of 240 becomes 240 * 4 / 5 = 192.
        EXPECT_EQ(d.picture.BackgroundColor & 0xFFFFFFu,
                  uint32_t(GetRValue(face) * 4 / 5) << 16 | uint32_t(GetGValue(face) * 4 / 5) << 8 |
                      uint32_t(GetBValue(face) * 4 / 5));

        d.picture.SetImage(&red);
        EXPECT_TRUE(d.picture.Image && d.picture.DisplayImage);
        // From here to the resize there is no back buffer, and SetImage, ClearImage and
        // FillBackBuffer must each leave all three fields null.
        d.picture.ReleaseImages();
        d.picture.SetImage(&red);
        d.picture.ClearImage();
        d.picture.FillBackBuffer(RGB(1, 2, 3));
        EXPECT_FALSE(d.picture.Image || d.picture.BackBuffer || d.picture.DisplayImage);
        d.picture.MoveWindow(10, 40, 300, 200);  // WM_SIZE makes the buffer again
        d.picture.SetImage(&red);
        EXPECT_TRUE(d.picture.Image);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST(QxMyPicture, FitsScrollsClearsAndReportsClicks) {
    ASSERT_TRUE(GdiplusReady());
    maxWidth = 1500;
    DialogTemplate t = PictureTemplate();
    ControlsDialog dlg(t);
    dlg.script = [](ControlsDialog& d) {
        Step("fit");
        ASSERT_EQ(d.picture.CreateFromPlaceholder(&d.picture), 1);
        ASSERT_EQ(d.other.CreateFromPlaceholder(d.GetDlgItem(kOtherPicture)), 1);
        d.picture.MoveWindow(10, 40, 300, 200);
        d.picture.SetBackgroundColor(0x404040);
        d.picture.SetFitMode(1);
        d.picture.HideScrollBars(1);
        // At 96 dpi a margin of 4 on each side leaves 300 - 8 = 292 pixels, half of 584, so the
        // height halves to 50. The top is (200 - 50) / 2 - 2 = 73.
        const Image32 wide = Solid(584, 100, 0xFFFF0000u);
        d.picture.SetImage(&wide);
        d.picture.Invalidate(FALSE);
        Pump(50);
        // Drawn at (2, 73), 292 x 50 in the window's outer coordinates; the capture starts at the
        // outer edge, the drawing at the client's (2 pixels of sunken edge).
        Image32 shot = CaptureWindow(d.picture.m_hWnd);
        RECT red = Where(shot, Reddish);
        EXPECT_NEAR(red.left, 2 + 2, 1);
        EXPECT_NEAR(red.top, 73 + 2, 1);
        EXPECT_NEAR(red.right - red.left + 1, 292, 2);
        EXPECT_NEAR(red.bottom - red.top + 1, 50, 2);
        CaptureWindowPng(d.m_hWnd, "picture-fitted.png");

        Step("scroll");
        d.picture.SetFitMode(0);
        d.picture.HideScrollBars(0);
        d.picture.UpdateHScroll();
        d.picture.UpdateVScroll();
        // Tiles of 50 pixels: (60, 10) gives 1 + 0, odd, so white; (60, 60) gives 1 + 1, even, so
        // it stays blue.
        Image32 big(700, 500, 0xFF2080FFu);
        for (int y = 0; y < 500; ++y)
            for (int x = 0; x < 700; ++x)
                if ((x / 50 + y / 50) % 2) big.At(x, y) = 0xFFFFFFFFu;
        d.picture.SetImage(&big);
        d.picture.SendMessage(WM_HSCROLL, SB_PAGERIGHT);
        d.picture.SendMessage(WM_VSCROLL, SB_LINEDOWN);
        EXPECT_EQ(d.picture.ScrollX, -200);
        EXPECT_EQ(d.picture.ScrollY, -50);
        d.picture.SendMessage(WM_VSCROLL, SB_BOTTOM);
        const int visibleHeight = 200 - GetSystemMetrics(SM_CYHSCROLL);
        // The extent is maxWidth + 4 = 1504, not the image's 500 rows. With a 17 pixel scroll bar
        // the visible height is 183 and the end lies at 183 - 1504 = -1321.
        EXPECT_EQ(d.picture.ScrollY, visibleHeight - 1504);
        // Puts ScrollY back to -50, so the drag below starts from (-200, -50).
        d.picture.SendMessage(WM_VSCROLL, SB_TOP);
        d.picture.SendMessage(WM_VSCROLL, SB_LINEDOWN);
        Pump(50);
        CaptureWindowPng(d.m_hWnd, "picture-scrolled.png");

        // Dragging moves the picture with the mouse, never past its start.
        PostPress(d.picture.m_hWnd, POINT{100, 100});
        PostMove(d.picture.m_hWnd, POINT{60, 90}, MK_LBUTTON);
        // The pointer moved by (-40, -10) since the press, so -200 becomes -240 and -50 becomes
        // -60.
        EXPECT_EQ(d.picture.ScrollX, -240);
        EXPECT_EQ(d.picture.ScrollY, -60);
        // Measured from the press at (100, 100), this would give (200, 350); both are clamped to
        // 0.
        PostMove(d.picture.m_hWnd, POINT{500, 500}, MK_LBUTTON);
        EXPECT_EQ(d.picture.ScrollX, 0);
        EXPECT_EQ(d.picture.ScrollY, 0);
        d.clicks.clear();
        PostRelease(d.picture.m_hWnd, POINT{10, 20});
        ASSERT_EQ(d.clicks.size(), 1u);  // a release after a drag is reported too
        EXPECT_EQ(d.clicks[0].first, kPicture);
        EXPECT_EQ(d.clicks[0].second, (10u << 16) + 20u);
        PostClick(d.picture.m_hWnd, POINT{3, 4});
        EXPECT_EQ(d.clicks.back().second, (3u << 16) + 4u);

        // A picture whose id is not the preview's leaves scroll-bar requests alone.
        d.other.SetFitMode(0);
        d.other.SendMessage(WM_VSCROLL, SB_BOTTOM);
        d.other.SendMessage(WM_HSCROLL, SB_PAGERIGHT);
        EXPECT_EQ(d.other.ScrollX, 0);
        EXPECT_EQ(d.other.ScrollY, 0);

        Step("clear");
        d.picture.ClearImage();
        Pump(50);
        Image32 cleared = CaptureWindow(d.picture.m_hWnd);
        const COLORREF inside = ClientPixel(d.picture.m_hWnd, POINT{50, 50});
        EXPECT_EQ(inside, RGB(0x40, 0x40, 0x40));  // nothing but the background
        // Looks for the blue tiles (red 32, blue 255) of the picture just cleared; the white tiles
        // fail the red limit.
        EXPECT_EQ(Where(cleared, [](uint32_t p) { return PixelB(p) > 200 && PixelR(p) < 100; }).right, -1);
        CaptureWindowPng(d.m_hWnd, "picture-cleared.png");
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

// ---- Font-name combo box ----

struct Face {
    const wchar_t* name;
    int charset;
};

bool Inky(uint32_t p) { return PixelR(p) < 128 && PixelG(p) < 128 && PixelB(p) < 128; }

TEST(MyComboBox, WritesEachFaceInItsOwnFaceFourteenPixelsHigh) {
    DialogTemplate t = PictureTemplate();
    ControlsDialog dlg(t);
    dlg.script = [](ControlsDialog& d) {
        Step("fonts");
        // The scratch surface comes with the first row drawn, not with the box.
        for (MyComboBox* box : {&d.fonts, &d.otherFonts}) {
            EXPECT_EQ(box->WorkBitmap, nullptr);
            EXPECT_TRUE(box->WorkPixels.empty());
        }
        const Face faces[] = {{L"DejaVu Sans", ANSI_CHARSET}, {L"ＭＳ Ｐゴシック", SHIFTJIS_CHARSET},
                              {L"DejaVu Serif", SYMBOL_CHARSET}, {L"IPAMincho", SHIFTJIS_CHARSET}};
        for (MyComboBox* box : {&d.fonts, &d.otherFonts}) {
            box->ItemDrawHeight = 18;
            // In a fixed-height owner-drawn box, index 0 sets the height of all list rows, and -1
            // that of the closed selection field.
            box->SetItemHeight(0, 18);
            box->SetItemHeight(-1, 18);
            // The charset travels as item data beside the name. The box is not sorted, so row i is
            // faces[i], and the selection and the row checks below count on that.
            for (const Face& f : faces)
                box->SetItemData(box->AddString(FromW(f.name)), static_cast<DWORD_PTR>(f.charset));
        }
        d.fonts.SetCurSel(1);
        d.otherFonts.SetCurSel(0);
        Pump(50);
        CaptureWindowPng(d.m_hWnd, "font-combo-closed.png");

        SetCursorPos(0, 0);  // a cursor resting on the list would highlight a row
        d.fonts.ShowDropDown(TRUE);
        Pump(100);
        // The dropped list is a window of its own outside the dialog, so it is found by class and
        // captured by its own handle.
        HWND list = FindThreadWindow(L"ComboLBox");
        ASSERT_TRUE(list);
        CaptureWindowPng(d.m_hWnd, "font-combo-dropped.png");
        EXPECT_NE(d.fonts.WorkBitmap, nullptr);
        EXPECT_EQ(d.fonts.WorkPixels.size(), size_t(MyComboBox::kWorkWidth) * MyComboBox::kWorkHeight * 3);
        Image32 shot = CaptureWindow(list);
        RECT lr, cr;
        GetWindowRect(list, &lr);
        GetClientRect(list, &cr);
        // Item rectangles are in client coordinates but the capture starts at the outer edge.
        // Outer 152 and client 150 give a frame of 1 pixel to add.
        const int border = ((lr.right - lr.left) - cr.right) / 2;
        const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
        for (int i = 0; i < 4; ++i) {
            RECT item;
            SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            Image32 row(item.right - item.left, item.bottom - item.top);
            for (int y = 0; y < row.Height; ++y)
                for (int x = 0; x < row.Width; ++x) row.At(x, y) = shot.At(x + item.left + border, y + item.top + border);
            const bool selected = i == 1;
            // The selected row is the highlight colour around its sample.
            const uint32_t corner = row.At(row.Width - 2, row.Height / 2);
            if (selected)
                EXPECT_EQ(RGB(PixelR(corner), PixelG(corner), PixelB(corner)), highlight) << i;
            // Text on the highlight colour is light, so the selected row needs the opposite test
            // for ink.
            const std::function<bool(uint32_t)> light = [](uint32_t p) {
                return PixelR(p) > 200 && PixelG(p) > 200 && PixelB(p) > 200;
            };
            // Wrapping Inky gives both branches of the conditional the same type.
            const RECT ink = Where(row, selected ? light : std::function<bool(uint32_t)>(Inky));
            // The sample covers rows 2 to 15 of the 18. A blank row would pass the two limits,
            // with top 100000 and bottom -1, and is caught by the height check after them.
            EXPECT_GE(ink.top, 2) << "row " << i;
            EXPECT_LE(ink.bottom, 2 + 14 - 1) << "row " << i;
            EXPECT_GE(ink.bottom - ink.top + 1, 10) << "row " << i;  // the sample fills its 14 rows
            EXPECT_NEAR(ink.left, 4, 2) << "row " << i;
        }
        d.fonts.ShowDropDown(FALSE);
        Pump(20);

        // Items of a box whose id is not the font combo's stay blank.
        d.otherFonts.ShowDropDown(TRUE);
        Pump(100);
        HWND otherList = FindThreadWindow(L"ComboLBox");
        ASSERT_TRUE(otherList);
        {
            // The rows only: the list's frame and any scroll bar have ink of their own.
            Image32 shot = CaptureWindow(otherList);
            RECT lr, cr;
            GetWindowRect(otherList, &lr);
            GetClientRect(otherList, &cr);
            const int border = ((lr.right - lr.left) - cr.right) / 2;
            const int rows = static_cast<int>(SendMessageW(otherList, LB_GETCOUNT, 0, 0));
            RECT item;
            SendMessageW(otherList, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
            const LONG bar = (GetWindowLongPtrW(otherList, GWL_STYLE) & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0;
            // Takes the smallest of the candidate sizes, so the copy never reads outside the
            // capture and empty space below the last row is not examined. Four rows of 18 give at
            // most 72 lines.
            Image32 area(std::min<LONG>({cr.right, item.right - item.left, shot.Width - 2 * border - bar}),
                         std::min<LONG>({cr.bottom, shot.Height - 2 * border, (item.bottom - item.top) * rows}));
            for (int y = 0; y < area.Height; ++y)
                for (int x = 0; x < area.Width; ++x) area.At(x, y) = shot.At(x + border, y + border);
            EXPECT_EQ(Where(area, Inky).right, -1);
        }
        d.otherFonts.ShowDropDown(FALSE);
        Pump(20);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

}  // namespace
