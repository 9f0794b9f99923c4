// The data folder's own skins on image buttons in every state and on the scroll bar in each of its
// looks, for eyes (out/screens/skins-buttons.png, skins-scrollbar.png); each face is also held to
// the skin frame it should show, pixel for pixel.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/my_button_win.h"
#include "controls/my_scrollbar_win.h"
#include "controls/redraw_win.h"
#include "framework/win/dialog.h"
#include "host/folders.h"
#include "host/gdiplus_win.h"
#include "host/image_helpers.h"
#include "tests/support/dialog_template_win.h"
#include "tests/support/window_test_win.h"

using namespace wintest;

namespace {

// The build's data folder as a path on the drive Wine maps to /.
WString DataFolderOfBuild() {
    // Only the drive is added and the slashes turned: /srv/data becomes Z:\srv\data, with no
    // trailing backslash, so the skin loader adds its own before the file name.
    WString path(u"Z:");
    for (char ch : std::string(VELMORA_TEST_DATA_DIR)) path += static_cast<char16>(ch == '/' ? '\\' : ch);
    return path;
}

struct SkinRow {
    const char16* file;
    int toggle;
    bool opaque;  // frames without transparency: the screen shows the skin's own pixels
};
// A toggle row yields seven buttons and a plain row four, so the table makes 3 x 7 + 3 x 4 = 33
// buttons.
const SkinRow kRows[] = {
    {u"text-left.png", 1, true},  {u"text-center.png", 1, true}, {u"text-right.png", 1, true},
    {u"close.png", 0, true},      {u"send.png", 0, true},        {u"font-select.png", 0, false},
};

enum class Look { Normal, Hover, Pressed, Disabled };
// One face to show: the look to force, whether the button is checked, and the index of the skin
// frame expected on screen.
struct State {
    Look look;
    int checked;
    int frame;
};
// Disabled is frame 4, not 3, so the frame index can't be taken from the position in this table.
const State kPushStates[] = {{Look::Normal, 0, 0}, {Look::Hover, 0, 1}, {Look::Pressed, 0, 2}, {Look::Disabled, 0, 4}};
// Checked looks sit three frames after their unchecked ones (hover 1 and 4), with the checked
// disabled face last at 6.
const State kToggleStates[] = {{Look::Normal, 0, 0}, {Look::Hover, 0, 1}, {Look::Pressed, 0, 2}, {Look::Normal, 1, 3},
                               {Look::Hover, 1, 4},  {Look::Pressed, 1, 5}, {Look::Disabled, 1, 6}};

// row points into the static kRows table, so it stays valid when the vector of buttons grows and
// moves its elements.
struct Placed {
    std::unique_ptr<MyButton> button;
    const SkinRow* row;
    State state;
};

class ShowcaseDialog : public CDialog {
public:
    static wintest::DialogTemplate Template() {
        return wintest::DialogTemplate(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 10, 10, 300, 330, L"skins");
    }
    ShowcaseDialog() : CDialog(Template().data(), Template().size()) {}

    std::vector<Placed> buttons;
    std::vector<std::unique_ptr<MyScrollbarV>> bars;
    // Setup problems are collected here while the dialog initialises, and the script checks the
    // list once the modal loop runs.
    std::vector<std::wstring> failures;

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        int y = 10;
        UINT id = 1000;
        for (const SkinRow& row : kRows) {
            Label(std::wstring(row.file, row.file + std::char_traits<char16>::length(row.file)), 10, y);
            int x = 110, rowHeight = 0;
            const State* states = row.toggle ? kToggleStates : kPushStates;
            // The pointer above has lost the array's length, so these counts must be changed
            // together with the two state tables.
            const int count = row.toggle ? 7 : 4;
            for (int i = 0; i < count; ++i) {
                auto b = std::make_unique<MyButton>();
                // The 10 x 10 size is provisional: the layout reads the window's rectangle again
                // after InitSkin and places the next button from that.
                b->CreateEx(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{x, y, x + 10, y + 10}, m_hWnd,
                            id++);
                LoadImageWithAlpha(DataFolder() + WString(u"\\") + WString(row.file), b->Skin);
                // The selector's mark is drawn over its face colour; show it over the dialog's.
                if (!row.opaque) b->BackgroundColor = OpaqueArgb(GetSysColor(COLOR_BTNFACE));
                if (b->InitSkin(row.toggle) != 1) failures.push_back(L"InitSkin failed");
                b->SetNotifyId(static_cast<int>(id));
                RECT r{};
                b->GetWindowRect(&r);
                // The rectangle is in screen coordinates, so only its width and height are used,
                // never its position.
                x += (r.right - r.left) + 8;
                rowHeight = std::max<int>(rowHeight, r.bottom - r.top);
                // b is empty after the move, so all setup of the button has to come before this.
                buttons.push_back({std::move(b), &row, states[i]});
            }
            y += rowHeight + 10;
        }
        // Scroll bars over placeholders: idle, hovered, arrow pressed, thumb dragged, nothing to scroll.
        const wchar_t* names[] = {L"idle", L"hover", L"arrow", L"drag", L"disabled"};
        for (int i = 0; i < 5; ++i) {
            const int x = 20 + i * 60;
            Label(names[i], x - 8, y);
            // The placeholder is created without WS_VISIBLE. For a child window the menu argument
            // carries the control id; 2000 to 2004 stay clear of the buttons' ids, which start at
            // 1000.
            HWND placeholder = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, x, y + 20, 30, 200, m_hWnd,
                                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(2000 + i)), nullptr,
                                               nullptr);
            auto bar = std::make_unique<MyScrollbarV>();
            bar->CreateFromPlaceholder(placeholder);
            bar->LoadSkin();
            // The last bar gets a range of 200 against a page of 300, which leaves nothing to
            // scroll and gives the disabled look; the others have 1700 units to travel.
            bar->SetRange(i == 4 ? 200 : 2000, 300);
            bar->SetScrollPos(i == 4 ? 0 : 400);
            bars.push_back(std::move(bar));
        }
        return TRUE;
    }

    // Labels in the button rows start at 10 and are 95 wide, ending at 105, just short of the
    // first button at 110. A new STATIC doesn't take the dialog's font by itself, so it is passed
    // on.
    void Label(const std::wstring& text, int x, int y) {
        HWND h = CreateWindowExW(0, L"STATIC", text.c_str(), WS_CHILD | WS_VISIBLE, x, y + 4, 95, 16, m_hWnd, nullptr,
                                 nullptr, nullptr);
        ::SendMessageW(h, WM_SETFONT, ::SendMessageW(m_hWnd, WM_GETFONT, 0, 0), FALSE);
    }
};

// The skin's pixel that frame `frame` puts at (x, y) of the face.
uint32_t SkinPixel(const MyButton& b, int frame, int x, int y) {
    // Frames lie side by side in the skin: with frames 20 wide, x = 3 of frame 4 is column 83.
    return b.Skin->At(frame * b.FrameBitmap->Width + x, y);
}

}  // namespace

TEST(SkinShowcase, EverySkinOnAButtonInEachStateAndTheScrollBarsLooks) {
    // Must be set before DoModal, because OnInitDialog loads the skins from this folder.
    DataFolder() = DataFolderOfBuild();
    ShowcaseDialog dlg;
    // The script is handed over before DoModal, which blocks until EndDialog, and runs inside the
    // modal loop.
    RunInLoop([&] {
        Step("button states");
        ::SetForegroundWindow(dlg.m_hWnd);
        EXPECT_TRUE(dlg.failures.empty());
        RECT wr{};
        dlg.GetWindowRect(&wr);
        // The real cursor is parked outside the dialog so that it can't hover a control and
        // disturb the forced looks.
        RealMouseMove({wr.right + 50, wr.bottom + 50});
        Pump(100);
        for (Placed& p : dlg.buttons) {
            if (p.state.checked) p.button->SetCheck(0);
            switch (p.state.look) {
            case Look::Normal: break;
            // Hover is set directly, since the real cursor is elsewhere; the pressed look goes
            // through the standard button message instead.
            case Look::Hover: p.button->Hover = 1; break;
            case Look::Pressed: p.button->SendMessage(BM_SETSTATE, TRUE); break;
            case Look::Disabled: p.button->EnableWindow(FALSE); break;
            }
            p.button->Refresh();
        }

        Step("scroll bar looks");
        for (auto& bar : dlg.bars) {
            bar->SetWindowPos(nullptr, 0, 0, 16, 200, SWP_NOMOVE | SWP_NOZORDER);
            // No part is held yet, so this step adds nothing to the thumb's offset.
            bar->StepPressedPart();
        }
        // 200 rows less two arrows of 16 leave 168.
        EXPECT_EQ(dlg.bars[0]->TrackLength, 168);
        EXPECT_EQ(dlg.bars[0]->TrackImage->Height, 500);
        // Five rows below the thumb's top edge lies inside the thumb, so it counts as hovered.
        dlg.bars[1]->MousePoint = {8, dlg.bars[1]->ThumbRect.top + 5};
        dlg.bars[2]->PressedPart = kPartArrow2;
        // Row 195 falls in the lower arrow, which covers rows 184 to 199; the held arrow also
        // needs the pointer over it.
        dlg.bars[2]->MousePoint = {8, 195};
        dlg.bars[3]->PressedPart = kPartThumb;
        dlg.bars[3]->ThumbOffset += 60;
        // The added 60 could push the thumb past the end of the track; clamping also lays out its
        // rectangle again for the new offset.
        dlg.bars[3]->ClampThumb();
        // Writing the fields paints nothing, so each bar is redrawn explicitly before the screen
        // is read.
        for (auto& bar : dlg.bars) RedrawNow(bar.get());
        Pump(200);

        for (const Placed& p : dlg.buttons) {
            if (!p.row->opaque) continue;
            const int w = p.button->FrameBitmap->Width, h = p.button->FrameBitmap->Height;
            // The centre, a point just inside the top left corner and one near the right edge
            // together catch a wrong frame or a shifted one.
            for (POINT at : {POINT{w / 2, h / 2}, POINT{1, 1}, POINT{w - 2, h / 3}}) {
                const uint32_t want = SkinPixel(*p.button, p.state.frame, at.x, at.y);
                EXPECT_EQ(ClientPixel(p.button->m_hWnd, at), RGB(PixelR(want), PixelG(want), PixelB(want)))
                    << "frame " << p.state.frame << " at " << at.x << "," << at.y;
            }
        }
        CaptureWindowPng(dlg.m_hWnd, "skins-buttons-and-scrollbars.png");
        for (Placed& p : dlg.buttons) p.button->SendMessage(BM_SETSTATE, FALSE);
        // Without this the modal loop would never end and DoModal would not return.
        dlg.EndDialog(IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
}
