// The font selector and its popup font list in a test dialog that plays the main dialog: it holds
// the parameters, stores a pick (1002) and answers the close request (1005). Opening and closing
// are driven with real input where activation matters, since the display has no window manager.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "controls/font_list_scroll.h"
#include "controls/font_sample_win.h"
#include "controls/my_font_select_win.h"
#include "controls/picked_font.h"
#include "dialogs/font_list.h"
#include "framework/win/dialog.h"
#include "host/folders.h"
#include "host/image_helpers.h"
#include "tests/support/dialog_template_win.h"
#include "tests/support/window_test_win.h"

using namespace wintest;

namespace {

Watchdog g_watchdog(60);


constexpr WORD kSelector = 11070, kElsewhere = 11071;

WString DataFolderOfBuild() {
    WString path(u"Z:");
    for (char ch : std::string(VELMORA_TEST_DATA_DIR)) path += static_cast<char16>(ch == '/' ? '\\' : ch);
    return path;
}

// The installed faces once each, then as many more rows as it takes for a long list, each named
// after an installed face of a Latin name (such a name in a face of its own is drawn by the
// fallback face, which has the Latin letters).
void FillFontList(size_t rows) {
    EnumFontList();
    std::vector<ChoiceItem*>& list = FontList();
    for (size_t i = 1; i < list.size();) {
        bool seen = false;
        for (size_t j = 0; j < i && !seen; ++j) seen = list[j]->Label == list[i]->Label;
        if (seen) {
            DeleteChoiceItem(list[i]);
            list.erase(list.begin() + long(i));
        } else {
            ++i;
        }
    }
    std::vector<ChoiceItem> latin;
    for (const ChoiceItem* item : list) {
        bool ascii = true;
        for (size_t k = 0; k < item->Label.Length(); ++k) ascii = ascii && item->Label.c_str()[k] < 0x80;
        if (ascii) latin.push_back(*item);
    }
    ASSERT_GT(latin.size(), 3u);
    for (size_t i = 0; FontList().size() < rows; ++i) {
        const ChoiceItem& base = latin[i % latin.size()];
        FontList().push_back(new ChoiceItem(base.Label + WString::FromUtf8(" " + std::to_string(i)), base.Value));
    }
}

DialogTemplate MainTemplate() {
    // 400 x 500 pixels or so: room for the popup below the selector inside the dialog's picture.
    DialogTemplate t(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 230, 300, L"font selector");
    t.Add(kSelector, L"BUTTON", L"", BS_OWNERDRAW | WS_TABSTOP, 10, 10, 160, 18)
        .Add(kElsewhere, L"BUTTON", L"elsewhere", BS_PUSHBUTTON | WS_TABSTOP, 180, 270, 45, 14);
    return t;
}

class MainStandIn : public CDialog {
public:
    explicit MainStandIn(const DialogTemplate& t) : CDialog(t.data(), t.size()) {}
    MyFontSelect selector;
    EffectParam param;
    FontPopupCloser* closer = nullptr;  // what the text page hands the main dialog
    std::vector<int> picks;   // PickedFontIndex at each 1002
    int closeRequests = 0;
    NMHDR lastClose{};        // the header of the last 1005, as it reads when it arrives
    std::function<void(MainStandIn&)> script;

    void DoDataExchange(DataExchange* dx) override { DDX_Control(dx, kSelector, selector); }
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // As the text page sets up its selector.
        LoadImageWithAlpha(DataFolder() + WString(u"\\font-select.png"), selector.Skin);
        EXPECT_EQ(selector.InitSkin(0), 1);
        selector.SetNotifyId(kSelector);
        selector.SetParam(&param);
        selector.SetWindowPos(nullptr, 12, 14, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        closer = &selector;
        RunInLoop([this] {
            ::SetForegroundWindow(m_hWnd);
            Pump(50);
            script(*this);
            EndDialog(IDOK);
        });
        return TRUE;
    }
    BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) override {
        // By wParam only: a posted 1005 may outlive its popup.
        if (wp == kFontPickedNotify) {
            picks.push_back(PickedFontIndex);
            if (PickedFontIndex >= 0 && PickedFontIndex < int(FontList().size()))
                param.FontName = FontList()[size_t(PickedFontIndex)]->Label;
            *result = 1;
            return TRUE;
        }
        if (wp == kFontPopupCloseNotify) {
            ++closeRequests;
            if (lp) lastClose = *reinterpret_cast<const NMHDR*>(lp);
            if (closer) closer->TogglePopup();
            *result = 1;
            return TRUE;
        }
        return CDialog::OnNotify(wp, lp, result);
    }
};

RECT ScreenRect(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r;
}
POINT Centre(HWND h) {
    const RECT r = ScreenRect(h);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}
// Screen point of the middle of row `row` of the popup as it is scrolled now.
POINT RowPoint(const fontListDlg& popup, int row) {
    POINT p{60, popup.ScrollOffset + row * FontRowHeight + FontRowHeight / 2};
    ClientToScreen(popup.m_hWnd, &p);
    return p;
}

bool IsOpen(const MyFontSelect& s) {
    return s.Popup && s.Popup->m_hWnd && IsWindowVisible(s.Popup->m_hWnd) && s.PopupOpen == 1;
}
bool IsClosed(const MyFontSelect& s) {
    return s.PopupOpen == 0 && (!s.Popup || !s.Popup->m_hWnd || !IsWindowVisible(s.Popup->m_hWnd));
}

DWORD g_lastClick = 0;

// A real click, never so soon after the last one that the two make a double click.
void Click(POINT screen) {
    const DWORD wait = GetDoubleClickTime() + 50;
    while (g_lastClick && GetTickCount() - g_lastClick < wait) Pump(20);
    RealClick(screen);
    g_lastClick = GetTickCount();
}

// A real press and release on the selector, then time for whatever activation follows.
void PressSelector(MainStandIn& d) {
    Click(Centre(d.selector.m_hWnd));
    Pump(150);
}

void SetFace(MainStandIn& d, int index) { d.param.FontName = FontList()[size_t(index)]->Label; }

void RunMain(const std::function<void(MainStandIn&)>& script) {
    DataFolder() = DataFolderOfBuild();
    ClearFontSampleCache();
    DialogTemplate t = MainTemplate();
    MainStandIn dlg(t);
    dlg.script = script;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ClearFontSampleCache();
}

class FontSelectTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GdiplusReady());
        FillFontList(200);
    }
    void TearDown() override { ClearFontList(); }
};

TEST_F(FontSelectTest, APressOpensThePopupBelowActiveAndOpenAndNearTheBottomAbove) {
    RunMain([](MainStandIn& d) {
        Step("open below");
        SetFace(d, 50);
        ASSERT_FALSE(d.selector.Popup);
        PressSelector(d);
        ASSERT_TRUE(IsOpen(d.selector));
        fontListDlg& popup = *d.selector.Popup;
        EXPECT_EQ(GetActiveWindow(), popup.m_hWnd);
        EXPECT_EQ(GetParent(popup.m_hWnd), d.m_hWnd);  // the owner: the selector's top-level window
        const RECT button = ScreenRect(d.selector.m_hWnd), placed = ScreenRect(popup.m_hWnd);
        EXPECT_EQ(placed.left, button.left);
        EXPECT_EQ(placed.top, button.bottom);
        EXPECT_EQ(placed.right - placed.left, 260);
        EXPECT_EQ(placed.bottom - placed.top, 300);
        // The current face in the middle and highlighted; the scroll bar at the right edge.
        EXPECT_EQ(popup.ScrollOffset, -860);
        EXPECT_EQ(popup.HoverIndex, 50);
        EXPECT_EQ(popup.ScrollBar.GetDlgCtrlID(), fontListDlg::kScrollBarPlace);
        const RECT bar = ScreenRect(popup.ScrollBar.m_hWnd);
        EXPECT_EQ(bar.left - placed.left, 244);
        EXPECT_EQ(bar.bottom - bar.top, 300);
        EXPECT_NEAR(popup.ScrollBar.GetScrollPos(), 860, 15);  // the thumb moves in whole pixels
        // Time passes: the popup stays open, whatever activation messages come late.
        Pump(300);
        EXPECT_TRUE(IsOpen(d.selector));
        EXPECT_EQ(GetActiveWindow(), popup.m_hWnd);
        EXPECT_EQ(d.closeRequests, 0);
        CaptureWindowPng(d.m_hWnd, "font-select-open.png");

        Step("second press closes");
        PressSelector(d);
        Pump(150);
        EXPECT_TRUE(IsClosed(d.selector));
        EXPECT_TRUE(d.picks.empty());

        Step("near the bottom");
        const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
        RECT dr = ScreenRect(d.m_hWnd);
        const RECT before = ScreenRect(d.selector.m_hWnd);
        // The selector's bottom 100 pixels above the screen's.
        d.SetWindowPos(nullptr, dr.left, dr.top + (screenHeight - 100 - before.bottom), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        Pump(50);
        const RECT low = ScreenRect(d.selector.m_hWnd);
        ASSERT_EQ(low.bottom, screenHeight - 100);
        PressSelector(d);
        ASSERT_TRUE(IsOpen(d.selector));
        const RECT above = ScreenRect(d.selector.Popup->m_hWnd);
        EXPECT_EQ(above.top, low.top - 300);
        EXPECT_EQ(above.left, low.left);
        PressSelector(d);
        EXPECT_TRUE(IsClosed(d.selector));
    });
}

TEST_F(FontSelectTest, ARowClickPicksThenClosesAndALaterPressOpensAFreshPopup) {
    RunMain([](MainStandIn& d) {
        Step("pick by click");
        SetFace(d, 0);
        PressSelector(d);
        ASSERT_TRUE(IsOpen(d.selector));
        fontListDlg* first = d.selector.Popup.get();
        EXPECT_EQ(first->ScrollOffset, 0);
        Click(RowPoint(*first, 4));
        Pump(150);
        ASSERT_EQ(d.picks.size(), 1u);
        EXPECT_EQ(d.picks[0], 4);
        EXPECT_EQ(PickedFontIndex, 4);
        EXPECT_TRUE(d.param.FontName == FontList()[4]->Label);
        EXPECT_TRUE(IsClosed(d.selector));
        EXPECT_GE(d.closeRequests, 1);
        Pump(200);
        EXPECT_TRUE(IsClosed(d.selector));  // nothing reopens it

        Step("fresh popup");
        const HWND oldWindow = first->m_hWnd;
        PressSelector(d);
        ASSERT_TRUE(IsOpen(d.selector));
        EXPECT_FALSE(IsWindow(oldWindow));  // the hidden one went
        EXPECT_EQ(d.selector.Popup->HoverIndex, 4);
        EXPECT_EQ(d.selector.Popup->SavedIndex, 4);

        Step("click below the rows");
        // Scrolled to the end, a click on the outline row below the last picks nothing.
        d.selector.Popup->ScrollOffset = -(200 * 20 - 300);
        d.selector.Popup->UpdateScrollBar();
        POINT below{60, 299};
        ClientToScreen(d.selector.Popup->m_hWnd, &below);
        Click(below);
        Pump(150);
        EXPECT_EQ(d.picks.back(), 199);  // row 199 ends at the popup's bottom edge
    });
}

TEST_F(FontSelectTest, KeysPickRestoreAndStopAtTheEnds) {
    RunMain([](MainStandIn& d) {
        Step("enter");
        SetFace(d, 10);
        PressSelector(d);
        ASSERT_TRUE(IsOpen(d.selector));
        RealKeyDown(VK_DOWN); RealKeyUp(VK_DOWN);
        RealKeyDown(VK_DOWN); RealKeyUp(VK_DOWN);
        Pump(50);
        EXPECT_EQ(d.selector.Popup->HoverIndex, 12);
        RealKeyDown(VK_RETURN); RealKeyUp(VK_RETURN);
        Pump(150);
        ASSERT_EQ(d.picks.size(), 1u);
        EXPECT_EQ(d.picks[0], 12);
        EXPECT_TRUE(d.param.FontName == FontList()[12]->Label);
        EXPECT_TRUE(IsClosed(d.selector));

        Step("escape");
        PressSelector(d);
        ASSERT_TRUE(IsOpen(d.selector));
        fontListDlg& popup = *d.selector.Popup;
        EXPECT_EQ(popup.SavedIndex, 12);
        for (int i = 0; i < 20; ++i) PostKey(popup.m_hWnd, VK_DOWN, false, false);
        Pump(100);
        EXPECT_EQ(popup.HoverIndex, 32);
        // The highlight was kept in view: row 32 is the last whole row.
        EXPECT_EQ(popup.ScrollOffset, -32 * 20 + 280);
        EXPECT_NEAR(popup.ScrollBar.GetScrollPos(), 32 * 20 - 280, 15);
        CaptureWindowPng(d.m_hWnd, "font-popup-middle.png");
        d.param.FontName = WString(u"changed elsewhere");
        RealKeyDown(VK_ESCAPE); RealKeyUp(VK_ESCAPE);
        Pump(150);
        EXPECT_EQ(d.picks.size(), 1u);  // no pick
        EXPECT_TRUE(d.param.FontName == FontList()[12]->Label);
        EXPECT_EQ(d.selector.Popup->HoverIndex, 12);
        EXPECT_TRUE(IsClosed(d.selector));

        Step("ends");
        SetFace(d, 0);
        PressSelector(d);
        ASSERT_TRUE(IsOpen(d.selector));
        PostKey(d.selector.Popup->m_hWnd, VK_UP);
        EXPECT_EQ(d.selector.Popup->HoverIndex, 0);
        CaptureWindowPng(d.m_hWnd, "font-popup-top.png");
        PressSelector(d);
        SetFace(d, 199);
        PressSelector(d);
        ASSERT_TRUE(IsOpen(d.selector));
        EXPECT_EQ(d.selector.Popup->ScrollOffset, -3700);
        PostKey(d.selector.Popup->m_hWnd, VK_DOWN);
        EXPECT_EQ(d.selector.Popup->HoverIndex, 199);
        CaptureWindowPng(d.m_hWnd, "font-popup-end.png");
        PressSelector(d);
        EXPECT_TRUE(IsClosed(d.selector));
    });
}

TEST_F(FontSelectTest, WheelAndThumbScrollTheRows) {
    RunMain([](MainStandIn& d) {
        Step("wheel");
        SetFace(d, 50);
        PressSelector(d);
        ASSERT_TRUE(IsOpen(d.selector));
        fontListDlg& popup = *d.selector.Popup;
        const POINT at = RowPoint(popup, 55);  // screen coordinates, as the wheel carries them
        popup.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(at.x, at.y));
        EXPECT_EQ(popup.ScrollOffset, -860 - 280);
        EXPECT_EQ(popup.HoverIndex, 55 + 14);  // the row now under the cursor
        EXPECT_NEAR(popup.ScrollBar.GetScrollPos(), 1140, 15);
        popup.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(3 * WHEEL_DELTA)), MAKELPARAM(at.x, at.y));
        EXPECT_EQ(popup.ScrollOffset, -860);  // 280 per message, whatever the delta
        for (int i = 0; i < 20; ++i)
            popup.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(WHEEL_DELTA)), MAKELPARAM(at.x, at.y));
        EXPECT_EQ(popup.ScrollOffset, 0);
        for (int i = 0; i < 20; ++i)
            popup.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(at.x, at.y));
        EXPECT_EQ(popup.ScrollOffset, -3700);

        Step("thumb drag");
        popup.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(20 * WHEEL_DELTA)), MAKELPARAM(at.x, at.y));
        for (int i = 0; i < 20; ++i)
            popup.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(WHEEL_DELTA)), MAKELPARAM(at.x, at.y));
        ASSERT_EQ(popup.ScrollOffset, 0);
        const ScrollRect thumb = popup.ScrollBar.ThumbRect;
        const POINT grab{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
        PostPress(popup.ScrollBar.m_hWnd, grab);
        PostMove(popup.ScrollBar.m_hWnd, POINT{grab.x, grab.y + 60}, MK_LBUTTON);
        Pump(200);  // the bar reports on its ticks
        EXPECT_LT(popup.ScrollOffset, -60 * 10);  // 60 pixels of thumb are many rows
        EXPECT_EQ(popup.ScrollOffset, -popup.ScrollBar.GetScrollPos());
        PostRelease(popup.ScrollBar.m_hWnd, POINT{grab.x, grab.y + 60});
        Pump(100);
        EXPECT_EQ(popup.ScrollOffset, -popup.ScrollBar.GetScrollPos());
        EXPECT_TRUE(IsOpen(d.selector));
        PressSelector(d);
    });
}

TEST_F(FontSelectTest, AClickElsewhereClosesAndAStaleRequestReadsNothingFreed) {
    RunMain([](MainStandIn& d) {
        Step("elsewhere");
        SetFace(d, 30);
        PressSelector(d);
        ASSERT_TRUE(IsOpen(d.selector));
        PickedFontIndex = 7;
        Click(Centre(d.GetDlgItem(kElsewhere)));
        Pump(200);
        EXPECT_TRUE(IsClosed(d.selector));
        EXPECT_EQ(PickedFontIndex, -1);
        EXPECT_TRUE(d.picks.empty());
        EXPECT_EQ(GetActiveWindow(), d.m_hWnd);

        Step("stale close request");
        PressSelector(d);
        ASSERT_TRUE(IsOpen(d.selector));
        const HWND gone = d.selector.Popup->m_hWnd;
        const int before = d.closeRequests;
        MSG esc{gone, WM_KEYDOWN, VK_ESCAPE, 1};
        EXPECT_TRUE(d.selector.Popup->PreTranslateMessage(&esc));  // posts its close request
        d.selector.Popup.reset();  // the popup goes before the request is read
        Pump(150);
        EXPECT_EQ(d.closeRequests, before + 1);
        EXPECT_EQ(d.lastClose.idFrom, UINT_PTR(kFontPopupCloseNotify));
        EXPECT_EQ(d.lastClose.hwndFrom, gone);
        EXPECT_FALSE(d.selector.Popup);
        d.selector.TogglePopup();  // no popup: nothing

        Step("reopen after");
        PressSelector(d);
        EXPECT_TRUE(IsOpen(d.selector));
        PressSelector(d);
    });
}

TEST_F(FontSelectTest, TheSelectorShowsTheFaceNormalHoveredAndOpen) {
    RunMain([](MainStandIn& d) {
        Step("looks");
        d.param.FontName = WString(u"IPAPGothic");
        d.param.CharSet = SHIFTJIS_CHARSET;
        ::SetFocus(d.GetDlgItem(kElsewhere));  // the normal look: no focus mark
        RealMouseMove(POINT{ScreenRect(d.m_hWnd).right + 40, ScreenRect(d.m_hWnd).bottom + 40});
        EXPECT_TRUE(PumpUntil([&] { return d.selector.Hover == 0; }, 3000));
        d.selector.Refresh();
        const RECT r = ScreenRect(d.selector.m_hWnd);
        EXPECT_EQ(r.right - r.left, 250);
        EXPECT_EQ(r.bottom - r.top, 28);
        CaptureWindowPng(d.selector.m_hWnd, "font-select-normal.png");
        // Normal: the band's grey with the name from x = 1 + 4; the mark at the right end.
        EXPECT_EQ(ClientPixel(d.selector.m_hWnd, POINT{2, 1}), RGB(245, 245, 245));
        Image32 normal = CaptureWindow(d.selector.m_hWnd);
        int inkLeft = 1000;
        for (int y = 0; y < normal.Height; ++y)
            for (int x = 0; x < 200; ++x)
                if (PixelB(normal.At(x, y)) < 128) inkLeft = std::min(inkLeft, x);
        EXPECT_NEAR(inkLeft, 5, 1);

        RealMouseMove(Centre(d.selector.m_hWnd));
        Pump(150);
        EXPECT_EQ(d.selector.Hover, 1);
        EXPECT_EQ(ClientPixel(d.selector.m_hWnd, POINT{2, 1}), RGB(255, 255, 255));
        CaptureWindowPng(d.selector.m_hWnd, "font-select-hovered.png");

        PressSelector(d);
        ASSERT_TRUE(IsOpen(d.selector));
        RealMouseMove(POINT{ScreenRect(d.m_hWnd).right + 40, ScreenRect(d.m_hWnd).bottom + 40});
        EXPECT_TRUE(PumpUntil([&] { return d.selector.Hover == 0; }, 3000));
        d.selector.Refresh();
        // Open: the hover look stays while the popup shows, the mouse gone.
        EXPECT_EQ(ClientPixel(d.selector.m_hWnd, POINT{2, 1}), RGB(255, 255, 255));
        CaptureWindowPng(d.selector.m_hWnd, "font-select-face-open.png");
        PressSelector(d);
        EXPECT_TRUE(IsClosed(d.selector));
    });
}

// Dark pixels of the selector's face left of where the name starts: the focus mark's.
int MarkPixels(HWND selector) {
    const Image32 shot = CaptureWindow(selector);
    int dark = 0;
    for (int y = 0; y < shot.Height; ++y)
        for (int x = 0; x < 4 && x < shot.Width; ++x)
            if (PixelB(shot.At(x, y)) < 128) ++dark;
    return dark;
}

TEST_F(FontSelectTest, TheFocusedSelectorShowsAMarkAndSpaceF4OrAltDownOpensTheList) {
    struct Case {
        const char* what;
        WORD key;
        bool alt;
    } cases[] = {{"Space", VK_SPACE, false}, {"F4", VK_F4, false}, {"Alt+Down", VK_DOWN, true}};
    RunMain([&](MainStandIn& d) {
        Step("focus mark");
        SetFace(d, 20);
        RealMouseMove(POINT{ScreenRect(d.m_hWnd).right + 40, ScreenRect(d.m_hWnd).bottom + 40});
        PumpUntil([&] { return d.selector.Hover == 0; }, 3000);
        ::SetFocus(d.GetDlgItem(kElsewhere));
        Pump(50);
        const int unfocused = MarkPixels(d.selector.m_hWnd);
        ::SetFocus(d.selector.m_hWnd);
        Pump(50);
        const int focused = MarkPixels(d.selector.m_hWnd);
        CaptureWindowPng(d.selector.m_hWnd, "font-select-focused.png");
        EXPECT_EQ(unfocused, 0);
        EXPECT_GT(focused, 5);

        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Step(c.what);
            ::SetFocus(d.selector.m_hWnd);
            Pump(20);
            PostKey(d.selector.m_hWnd, c.key, c.alt, false);
            PumpUntil([&] { return IsOpen(d.selector); }, 1000);
            ASSERT_TRUE(IsOpen(d.selector));
            EXPECT_EQ(GetActiveWindow(), d.selector.Popup->m_hWnd);
            // The popup's own keys: Down moves the highlight, Enter picks and closes.
            const int before = d.selector.Popup->HoverIndex;
            PostKey(d.selector.Popup->m_hWnd, VK_DOWN, false, false);
            PostKey(d.selector.Popup->m_hWnd, VK_RETURN, false, false);
            PumpUntil([&] { return IsClosed(d.selector); }, 1000);
            EXPECT_TRUE(IsClosed(d.selector));
            ASSERT_FALSE(d.picks.empty());
            EXPECT_EQ(d.picks.back(), before + 1);
            SetFace(d, 20);
        }
        // Esc closes a list opened from the keyboard and keeps the face.
        Step("Esc");
        ::SetFocus(d.selector.m_hWnd);
        PostKey(d.selector.m_hWnd, VK_F4, false, false);
        PumpUntil([&] { return IsOpen(d.selector); }, 1000);
        ASSERT_TRUE(IsOpen(d.selector));
        const size_t picks = d.picks.size();
        PostKey(d.selector.Popup->m_hWnd, VK_DOWN, false, false);
        PostKey(d.selector.Popup->m_hWnd, VK_ESCAPE, false, false);
        PumpUntil([&] { return IsClosed(d.selector); }, 1000);
        EXPECT_TRUE(IsClosed(d.selector));
        EXPECT_EQ(d.picks.size(), picks);
        EXPECT_EQ(d.param.FontName, FontList()[20]->Label);
    });
}

// The face's sample is made again only for a new face, character set or background.
TEST_F(FontSelectTest, TheFaceSampleIsKeptUntilTheFaceItsSetOrTheBackgroundChanges) {
    RunMain([](MainStandIn& d) {
        Step("face sample");
        struct Case {
            const char* what;
            std::function<void(MainStandIn&)> change;
            bool remade;
        } cases[] = {
            {"nothing", [](MainStandIn&) {}, false},
            {"the face", [](MainStandIn& m) { SetFace(m, 3); }, true},
            {"the character set", [](MainStandIn& m) { m.param.CharSet = m.param.CharSet == 0 ? 128 : 0; }, true},
            {"the background", [](MainStandIn& m) { m.selector.SetBackgroundColor(0xFFE0E0E0u); }, true},
            {"nothing again", [](MainStandIn&) {}, false},
        };
        SetFace(d, 2);
        d.selector.DrawFace(0);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const auto before = d.selector.FaceSample;
            ASSERT_TRUE(before);
            c.change(d);
            d.selector.DrawFace(0);
            EXPECT_EQ(d.selector.FaceSample != before, c.remade);
        }
    });
}

}  // namespace
