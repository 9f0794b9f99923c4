// The gradient editor linked into the test program and opened straight on a gradient, driven by
// the mouse and keys from inside its own loop: hover, drag, press and release on a stop, clicks
// on the strip, the context menu, the icon buttons, the angle, reset and register.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "controls/screen_scale.h"
#include "dialogs/edit_grad_dlg_win.h"
#include "effects/tool_gradation.h"
#include "framework/win/app.h"
#include "framework/win/wtext.h"
#include "host/folders.h"
#include "host/gradation_files.h"
#include "host/image_helpers.h"
#include "tests/dialogs/gradient_stops.h"
#include "tests/support/window_test_win.h"

using namespace wintest;
using namespace gradient_stops;
using grad_editor::StopX;

namespace {

Watchdog g_watchdog(40);

// The editor only asks whether it has a pane; it never reaches into it.
paramGradDlg* SomePane() {
    // Static, so the address stays good after the return. There is no paramGradDlg behind it: the
    // pointer may be compared with null but never followed.
    static int stand_in;
    return reinterpret_cast<paramGradDlg*>(&stand_in);
}

// Opens the editor on g over a host window, runs script inside its loop and cancels it unless
// the script ended it; returns what DoModal gave.
INT_PTR RunEditor(GradationItem& g, paramGradDlg* pane, const std::function<void(EditGradDlg&)>& script) {
    // DoModal does not return until the editor closes, so the script is queued beforehand and runs
    // once the loop turns. The editor works on g itself, which lets a script read g between two
    // steps. The lambda holds dlg and script by reference; both outlive the loop.
    EXPECT_TRUE(GdiplusReady());
    HostWindow host(RECT{40, 40, 640, 440});
    // The real pointer stays out of the way, so only the posted mouse moves count.
    SetCursorPos(1, 1);
    EditGradDlg dlg;
    dlg.SetGradient(&g);
    dlg.SetOwnerPane(pane);
    RunInLoop([&] {
        Step("editor open");
        Pump(50);
        script(dlg);
        // A script that pressed OK or register has already set the result; cancelling then would
        // blur what the test wants to know.
        if (dlg.IsModalRunning()) dlg.EndDialog(IDCANCEL);
    });
    return dlg.DoModal();
}

// Where a stop's marker sits, in the dialog's client coordinates.
POINT Marker(const EditGradDlg& dlg, int position) {
    // The centre is 20 - 6 = 14 pixels above the strip at 96 DPI, inside the band that reacts to
    // the pointer. The strip is asked for on each call, so the point follows the layout at the
    // current DPI.
    const grad_editor::Strip s = dlg.StripRect();
    return POINT{StopX(s, position), s.Top - ScaleDpi(20) + ScaleDpi(12) / 2};
}

// dx is in plain pixels, not scaled, like the hover reach it is used to probe.
POINT Offset(POINT p, int dx) { return POINT{p.x + dx, p.y}; }

// The pixel of the dialog's own surface, as it holds it now.
COLORREF SurfacePixel(HWND hwnd, POINT p) {
    // The DC covers the client area, matching the points Marker gives. A point that is clipped
    // away reads as CLR_INVALID, which can never pass for black.
    HDC dc = GetDC(hwnd);
    const COLORREF c = GetPixel(dc, p.x, p.y);
    ReleaseDC(hwnd, dc);
    return c;
}

// A highlighted stop is a raised button: its right edge is a dark line where a plain stop's row
// shows the face colour.
bool LooksHighlighted(const EditGradDlg& dlg, int position) {
    // The raised button reaches 12 scaled pixels from its centre and its right edge is exclusive,
    // so the last column painted is at 12 - 1.
    return SurfacePixel(dlg.m_hWnd, Offset(Marker(dlg, position), ScaleDpi(12) - 1)) == RGB(0, 0, 0);
}

// Answers the next colour dialog with `answer`, noting the colour it opened on.
void AnswerColourNoting(COLORREF* offered, COLORREF answer) {
    // Has to be called before the step that opens the dialog. The pointer is captured, not the
    // value, so the variable behind it must live until the answer was given.
    AnswerNext([offered, answer](HWND d) {
        *offered = RGB(GetDlgItemInt(d, 706, nullptr, FALSE), GetDlgItemInt(d, 707, nullptr, FALSE),
                       GetDlgItemInt(d, 708, nullptr, FALSE));
        // The offered colour was read first, since these writes replace it. OK is then posted, not
        // sent, so this callback returns before the dialog starts to close.
        SetDlgItemInt(d, 706, GetRValue(answer), FALSE);
        SetDlgItemInt(d, 707, GetGValue(answer), FALSE);
        SetDlgItemInt(d, 708, GetBValue(answer), FALSE);
        PostMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, IDOK)));
    });
}

void PressButton(EditGradDlg& dlg, int id) {
    // Posts the notification a click would cause, with the button's handle in lParam. It goes
    // straight to the dialog, so what is exercised is the command's handler and not the button's
    // own mouse handling.
    dlg.PostMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(dlg.GetDlgItem(id)));
    Pump(20);
}

// The strip picture's release at (x, y) of its own client area, as the user's click ends.
void ReleaseOnStrip(EditGradDlg& dlg, int x, int y) {
    // x may be negative, as when a drag is let go left of the strip. The casts keep the low 16
    // bits, so -20 travels as 0xFFEC and can be read back with its sign.
    PostMessageW(dlg.StripPicture.m_hWnd, WM_LBUTTONUP, 0,
                 MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y))));
    Pump(20);
}

TEST(GradEditor, HoverLightsTheStopWithinSevenPixelsAndTheScreenShowsIt) {
    GradationItem g = Gradient({{ColorRGB(20, 40, 160), 0}, {ColorRGB(250, 200, 40), 500}, {ColorRGB(200, 20, 60), 1000}}, 45);
    // -2 is no value the editor is expected to give, so a script that never ran cannot pass for
    // the expected -1.
    int at7 = -2, at8 = -2, back = -2;
    bool lit = false, plainAfter = false;
    std::string shot;
    RunEditor(g, nullptr, [&](EditGradDlg& dlg) {
        PostMove(dlg.m_hWnd, Offset(Marker(dlg, 500), 8));
        at8 = dlg.SelectedStop;
        PostMove(dlg.m_hWnd, Offset(Marker(dlg, 500), -7));
        at7 = dlg.SelectedStop;
        // The ends are checked too: painting every marker as raised would otherwise look right.
        lit = LooksHighlighted(dlg, 500) && !LooksHighlighted(dlg, 0) && !LooksHighlighted(dlg, 1000);
        Pump(100);
        shot = CaptureWindowPng(dlg.m_hWnd, "grad-editor.png");
        // A point away from the markers must both clear the index and repaint the stop as plain;
        // the pixel check catches a highlight left on the screen.
        PostMove(dlg.m_hWnd, POINT{5, 5});
        back = dlg.SelectedStop;
        plainAfter = !LooksHighlighted(dlg, 500);
    });
    EXPECT_EQ(at8, -1);
    EXPECT_EQ(at7, 1);
    EXPECT_TRUE(lit);
    EXPECT_EQ(back, -1);
    EXPECT_TRUE(plainAfter);
    EXPECT_FALSE(shot.empty());
}

TEST(GradEditor, ADragPastANeighbourResortsAndRepaintsThePreviewsOnlyAtTheRelease) {
    GradationItem g = Gradient({{kRed, 0}, {kGreen, 200}, {kBlue, 300}, {kWhite, 1000}});
    int selectedDuring = -1, pressDuring = -1;
    std::vector<int> order, expected;
    bool stripKept = false, stripChanged = false, stillSelected = false;
    size_t seenBefore = 0, seenAfter = 0;
    RunEditor(g, nullptr, [&](EditGradDlg& dlg) {
        // Column 350 lies between blue at 300 and white at 1000 before the drag, and between blue
        // and green near 400 after it. Its colour therefore has to change as soon as the strip is
        // painted anew, and must not change before.
        const int column = dlg.StripImage->Width * 350 / 1000;
        const uint32_t before = dlg.StripImage->At(column, 0);
        seenBefore = SeenDialogs().size();
        PostPress(dlg.m_hWnd, Marker(dlg, 200));
        // Marker cuts 400 to a whole pixel, so the pointer may stand for slightly less. The
        // expected position is worked out from that pixel, the way the drag does it.
        const int dropped = grad_editor::PositionAt(dlg.StripRect(), Marker(dlg, 400).x);
        expected = {0, 300, dropped, 1000};
        // PressState goes from 1 at the press to 2 at this move, and the release sets it back to
        // 0. The state 2 is what tells a drag from a click, which would open the colour dialog.
        PostMove(dlg.m_hWnd, Marker(dlg, 400), MK_LBUTTON);
        selectedDuring = dlg.SelectedStop;
        pressDuring = dlg.PressState;
        // Read while the button is still down: the list is already resorted during the drag, only
        // the previews wait.
        for (const auto& p : g.Points) order.push_back(p.Position);
        stripKept = dlg.StripImage->At(column, 0) == before;
        PostRelease(dlg.m_hWnd, Marker(dlg, 400));
        stripChanged = dlg.StripImage->At(column, 0) != before;
        stillSelected = dlg.SelectedStop == 2 && dlg.PressState == 0;
        seenAfter = SeenDialogs().size();
    });
    EXPECT_EQ(selectedDuring, 2);
    EXPECT_EQ(pressDuring, 2);
    EXPECT_EQ(order, expected);
    // Makes sure the cut pixel still lies beyond blue; otherwise no neighbour would have been
    // passed and the resort would go untested.
    EXPECT_GT(expected[2], 300);
    EXPECT_EQ(g.Points[2].Color, kGreen);
    EXPECT_TRUE(stripKept);
    EXPECT_TRUE(stripChanged);
    EXPECT_TRUE(stillSelected);
    EXPECT_EQ(seenAfter, seenBefore) << "a drag opens no colour dialog";
}

TEST(GradEditor, PressAndReleaseOnAStopOpensTheColourDialogOnItsColour) {
    GradationItem g = Gradient({{kRed, 0}, {ColorRGB(10, 120, 230), 500}, {kWhite, 1000}});
    COLORREF offered = CLR_INVALID;
    int pressed = -1;
    RunEditor(g, nullptr, [&](EditGradDlg& dlg) {
        // Queued before the press, because the release opens the colour dialog at once and
        // something must be there to answer it.
        AnswerColourNoting(&offered, RGB(1, 2, 3));
        PostPress(dlg.m_hWnd, Marker(dlg, 500));
        pressed = dlg.PressState;
        PostRelease(dlg.m_hWnd, Marker(dlg, 500));
        // An empty queue means the answer was given, not that the editor has stored the colour
        // yet; the further Pump leaves time for that.
        PumpUntil([] { return PendingAnswers() == 0; });
        Pump(50);
    });
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(offered, RGB(10, 120, 230));
    EXPECT_EQ(g.Points[1].Color, ColorRGB(1, 2, 3));
    EXPECT_EQ(g.Points[1].Position, 500);
    EXPECT_EQ(g.Points[0].Color, kRed);
}

TEST(GradEditor, AClickOnTheStripProposesItsColourThereAndAddsAStop) {
    struct Case { int x; int position; bool cancel; const char* what; } cases[] = {
        {-1, 500, false, "the middle of the strip"},
        {-20, 0, false, "released left of the strip after a drag: its left end, not its right"},
        {-2, 0, true, "a cancelled colour dialog adds nothing"},
    };
    for (const Case& c : cases) {
        GradationItem g = Gradient({{kBlack, 0}, {kWhite, 1000}});
        COLORREF offered = CLR_INVALID, expected = CLR_INVALID;
        int selectedAfter = 0, position = -1;
        RunEditor(g, nullptr, [&](EditGradDlg& dlg) {
            const grad_editor::Strip s = dlg.StripRect();
            // In the table -1 and -2 are marks for the middle of the strip, whose width is not
            // known until the editor is open. -20 is a real coordinate.
            const int x = c.x == -1 || c.x == -2 ? s.Width / 2 : c.x;
            // Half of an odd width is a little short of the middle.
            position = c.position == 500 ? x * 1000 / s.Width : c.position;
            // The expected colour comes from the gradient engine, asked at the clamped column. A
            // release at x -20 must therefore propose the black of column 0; taken for the right
            // end it would propose white.
            ToolGradation tool;
            tool.Set(g.Points, ToolGradation::kLinear, 0, 0, s.Width, s.Height);
            ColorRGB there;
            tool.ColorAt(there, std::max(x, 0), 0);
            expected = there.ToColorRef();
            if (c.cancel) {
                CancelNextDialog();
            } else {
                AnswerColourNoting(&offered, RGB(200, 100, 50));
            }
            // A stop lit before the click: its index means nothing once the list changed.
            PostMove(dlg.m_hWnd, Marker(dlg, 1000));
            ReleaseOnStrip(dlg, x, 4);
            PumpUntil([] { return PendingAnswers() == 0; });
            Pump(50);
            // Index 1 was white's before the click. With a stop added in the middle, index 1 is
            // the new stop, so a kept selection would point at the wrong one.
            selectedAfter = dlg.SelectedStop;
        });
        if (c.cancel) {
            EXPECT_EQ(g.Points.size(), 2u) << c.what;
            continue;
        }
        EXPECT_EQ(offered, expected) << c.what;
        ASSERT_EQ(g.Points.size(), 3u) << c.what;
        // Looked up by colour, since a click at the left end leaves two stops at position 0. The
        // sort check below allows such equal places.
        const auto added = std::find_if(g.Points.begin(), g.Points.end(),
                                        [](const GradationPoint& p) { return p.Color == ColorRGB(200, 100, 50); });
        ASSERT_NE(added, g.Points.end()) << c.what;
        EXPECT_EQ(added->Position, position) << c.what;
        EXPECT_NEAR(added->Position, c.position, 4) << c.what;
        EXPECT_EQ(added->Reserved, 255) << c.what;
        EXPECT_TRUE(std::is_sorted(g.Points.begin(), g.Points.end(),
                                   [](const GradationPoint& a, const GradationPoint& b) { return a.Position < b.Position; }))
            << c.what;
        EXPECT_EQ(selectedAfter, -1) << c.what;
    }
}

// The context menu while it is open: whether "削除" can be chosen. The check runs inside the
// menu's own loop and closes the menu.
TEST(GradEditor, TheContextMenuGreysDeleteAtTwoStopsAndItsCommandDeletesFromThree) {
    struct Case { int stops; bool enabled; } cases[] = {{2, false}, {3, true}, {4, true}};
    for (const Case& c : cases) {
        // Two stops are the fewest a gradient may keep, so the cases lie at that limit and just
        // above it.
        GradationItem g = c.stops == 2 ? Gradient({{kRed, 0}, {kBlue, 1000}})
                        : c.stops == 3 ? Gradient({{kRed, 0}, {kGreen, 500}, {kBlue, 1000}})
                                       : Gradient({{kRed, 0}, {kGreen, 300}, {kWhite, 600}, {kBlue, 1000}});
        int menuState = -1;
        bool menuSeen = false;
        RunEditor(g, nullptr, [&](EditGradDlg& dlg) {
            PostMove(dlg.m_hWnd, Marker(dlg, 1000));
            // An open menu runs a loop of its own and holds up the code that showed it. The check
            // is therefore queued before the right click is posted, with a delay for the menu to
            // appear.
            RunInLoop([&] {
                Step("menu open");
                HWND menu = FindWindowW(L"#32768", nullptr);
                if (menu) {
                    menuSeen = true;
                    HMENU h = reinterpret_cast<HMENU>(SendMessageW(menu, MN_GETHMENU, 0, 0));
                    // GetMenuState gives -1 for a command the menu does not contain. The test's
                    // lower bound of 0 turns that into a failure of its own, apart from a wrong
                    // grey state.
                    menuState = static_cast<int>(GetMenuState(h, EditGradDlg::ID_DELETE_STOP, MF_BYCOMMAND));
                }
                // Called even when no menu window was found, so that a menu open after all cannot
                // keep the test waiting.
                EndMenu();
            }, 100);
            dlg.PostMessage(WM_RBUTTONUP, 0, MAKELPARAM(Marker(dlg, 1000).x, Marker(dlg, 1000).y));
            Pump(300);
        });
        EXPECT_TRUE(menuSeen) << c.stops;
        ASSERT_GE(menuState, 0) << c.stops;
        EXPECT_EQ((menuState & MF_GRAYED) == 0, c.enabled) << c.stops;
    }

    // The command itself: never below two stops, and only after a yes.
    struct Command { int stops; int answer; size_t left; } commands[] = {{3, IDYES, 2}, {3, IDNO, 3}, {2, 0, 2}};
    // An answer of 0 means that no question may come. None is queued then, as it would stay
    // pending and keep the wait for an empty queue from ending.
    for (const Command& c : commands) {
        GradationItem g = c.stops == 3 ? Gradient({{kRed, 0}, {kGreen, 500}, {kBlue, 1000}})
                                       : Gradient({{kRed, 0}, {kBlue, 1000}});
        size_t seenBefore = 0, seenAfter = 0;
        int selectedAfter = 0;
        RunEditor(g, nullptr, [&](EditGradDlg& dlg) {
            seenBefore = SeenDialogs().size();
            if (c.answer) AnswerMessageBox(c.answer);
            PostMove(dlg.m_hWnd, Marker(dlg, c.stops == 3 ? 500 : 1000));
            // The command is posted directly, past the greyed menu item, so the handler itself has
            // to refuse at two stops.
            dlg.PostMessage(WM_COMMAND, EditGradDlg::ID_DELETE_STOP, 0);
            Pump(20);
            PumpUntil([] { return PendingAnswers() == 0; });
            Pump(50);
            seenAfter = SeenDialogs().size();
            selectedAfter = dlg.SelectedStop;
        });
        EXPECT_EQ(g.Points.size(), c.left) << c.stops << " " << c.answer;
        EXPECT_EQ(seenAfter - seenBefore, c.answer ? 1u : 0u) << "asked";
        if (c.answer == IDYES) {
            // The middle one of three was lit, so red and blue remain and blue moves down to index
            // 1. Any other stop deleted would leave green in the list.
            EXPECT_EQ(g.Points[1].Color, kBlue) << "the highlighted stop went";
            EXPECT_EQ(selectedAfter, -1);
        }
    }
}

TEST(GradEditor, ResetWithAStopHighlightedThatTheBackupLacks) {
    GradationItem g = Gradient({{kRed, 0}, {kGreen, 500}, {kBlue, 1000}}, 30);
    // A copy taken before the editor opens; g itself is edited in place and could not serve for
    // the comparison.
    const GradationItem original = g;
    int selected = -2, press = -2;
    WString box;
    int slider = 0;
    RunEditor(g, nullptr, [&](EditGradDlg& dlg) {
        COLORREF offered;
        AnswerColourNoting(&offered, RGB(9, 9, 9));
        ReleaseOnStrip(dlg, dlg.StripRect().Width / 4, 3);  // a fourth stop at 250
        PumpUntil([] { return PendingAnswers() == 0; });
        Pump(30);
        // A second change besides the added stop, so reset has to bring back the angle of 30 as
        // well as the points.
        dlg.AngleEdit.SetWindowText(u"-60");
        Pump(20);
        // Light the last of four stops, then reset to three.
        PostMove(dlg.m_hWnd, Marker(dlg, 1000));
        // Index 3 is valid for four stops and past the end for three, which is the whole point of
        // the test. If it is not lit, the rest proves nothing; the failure is noted, but the
        // script goes on so that the editor still gets closed.
        if (dlg.SelectedStop != 3) ADD_FAILURE() << "the fourth stop is not lit: " << dlg.SelectedStop;
        AnswerMessageBox(IDYES);
        PressButton(dlg, EditGradDlg::IDC_RESET);
        PumpUntil([] { return PendingAnswers() == 0; });
        Pump(50);
        selected = dlg.SelectedStop;
        // What used the stale index: painting, a press and a right click.
        dlg.Invalidate(TRUE);
        // Forces the paint now, while a stale index would still be there to be used.
        dlg.UpdateWindow();
        // No move is posted first, so the press depends on the selection the reset left behind.
        // With -1 it must not start anything, and PressState stays 0.
        dlg.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        Pump(20);
        press = dlg.PressState;
        dlg.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        dlg.PostMessage(WM_RBUTTONUP, 0, MAKELPARAM(2, 2));
        Pump(20);
        // The box and the slider are read separately from g, as reset has to refresh both controls
        // and not just the data.
        box = dlg.AngleEdit.GetWindowText();
        slider = dlg.AngleSlider.GetPos();
    });
    EXPECT_TRUE(g.Equals(original));
    EXPECT_EQ(selected, -1);
    EXPECT_EQ(press, 0);
    EXPECT_EQ(box, WString(u"30"));
    EXPECT_EQ(slider, 30);
}

TEST(GradEditor, TheIconButtonsActOnTheStopsInOrder) {
    GradationItem g = Gradient({{kRed, 0}, {kGreen, 100}, {kBlue, 200}, {kWhite, 1000}});
    std::vector<ColorRGB> reversed, back, forward;
    std::vector<int> spaced;
    RunEditor(g, nullptr, [&](EditGradDlg& dlg) {
        // Each button works on what the one before left. Red, green, blue, white becomes white,
        // blue, green, red; shifting back gives blue, green, red, white, and shifting forward
        // undoes exactly that.
        PressButton(dlg, EditGradDlg::IDC_REVERSE);
        reversed = Colours(g);
        PressButton(dlg, EditGradDlg::IDC_SHIFT_BACK);
        back = Colours(g);
        PressButton(dlg, EditGradDlg::IDC_SHIFT_FORWARD);
        forward = Colours(g);
        PressButton(dlg, EditGradDlg::IDC_EVEN);
        spaced = Positions(g);
    });
    EXPECT_EQ(reversed, (std::vector<ColorRGB>{kWhite, kBlue, kGreen, kRed}));
    EXPECT_EQ(back, (std::vector<ColorRGB>{kBlue, kGreen, kRed, kWhite}));
    EXPECT_EQ(forward, reversed);
    EXPECT_EQ(spaced, (std::vector<int>{0, 333, 666, 1000}));
}

TEST(GradEditor, TheAngleBoxIsClampedAndTheSliderWritesIntoIt) {
    GradationItem g = Gradient({{kRed, 0}, {kBlue, 1000}}, 170);
    int typed = 0, slid = 0, paged = 0;
    WString typedBox, endBox, pageBox;
    uint32_t previewBefore = 0, previewAfter = 0;
    RunEditor(g, nullptr, [&](EditGradDlg& dlg) {
        // The last pixel of the top row is a corner, whose colour depends on the direction of the
        // gradient. It is read at 170 degrees here and again at 0.
        previewBefore = dlg.PreviewImage->At(dlg.PreviewImage->Width - 1, 0);
        dlg.AngleEdit.SetWindowText(u"200");
        Pump(20);
        // The typed 200 stays in the box while the gradient and the slider take 179. The text is
        // not corrected under the user's hands; the slider, by contrast, writes its angle into the
        // box.
        typed = g.Angle;
        typedBox = dlg.AngleEdit.GetWindowText();
        slid = dlg.AngleSlider.GetPos();
        // Back to 170 so that the page step has something to do: 170 + 45 = 215 is held to 179.
        dlg.AngleEdit.SetWindowText(u"170");
        Pump(20);
        dlg.AngleSlider.SetFocus();
        PostKey(dlg.AngleSlider.m_hWnd, VK_NEXT);  // a page to the right
        paged = g.Angle;
        pageBox = dlg.AngleEdit.GetWindowText();
        // Set to 0 first, because the page step already left 179 and the End key would otherwise
        // change nothing that could be seen.
        dlg.AngleEdit.SetWindowText(u"0");
        Pump(20);
        previewAfter = dlg.PreviewImage->At(dlg.PreviewImage->Width - 1, 0);
        PostKey(dlg.AngleSlider.m_hWnd, VK_END);
        endBox = dlg.AngleEdit.GetWindowText();
    });
    EXPECT_EQ(typed, 179);
    EXPECT_EQ(typedBox, WString(u"200"));
    EXPECT_EQ(slid, 179);
    EXPECT_EQ(paged, 179);
    EXPECT_EQ(pageBox, WString(u"179"));
    EXPECT_EQ(endBox, WString(u"179"));
    EXPECT_EQ(g.Angle, 179);
    EXPECT_NE(previewBefore, previewAfter) << "the preview follows the angle";
}

TEST(GradEditor, EnterAndEscAreIgnoredAndOkCloses) {
    GradationItem g = Gradient({{kRed, 0}, {kBlue, 1000}});
    bool open = false;
    const INT_PTR result = RunEditor(g, nullptr, [&](EditGradDlg& dlg) {
        for (WORD key : {VK_RETURN, VK_ESCAPE}) {
            // Each key goes to whatever has the focus and then to the angle box, since a dialog
            // normally turns Enter into OK and Esc into cancel whichever control has the focus.
            PostKey(GetFocus(), key);
            dlg.AngleEdit.SetFocus();
            PostKey(dlg.AngleEdit.m_hWnd, key);
        }
        Pump(50);
        // Noted before OK is pressed. The result of IDOK then shows that this button closed the
        // editor and not the cancel at the end of RunEditor.
        open = dlg.IsModalRunning();
        PressButton(dlg, IDOK);
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(result, IDOK);
}

// The strip is shown at its size, which the picture scales by the DPI: at any DPI the shown strip
// is as wide as its window, so the whole gradient is in view.
TEST(GradEditor, TheWholeStripIsShownAtEveryDpi) {
    for (int dpi : {96, 120, 144, 192}) {
        // Set before the editor is created, so its layout and pictures are built for this DPI. The
        // variable is shared by the whole program and is put back after the loop.
        ScreenDpiX = dpi;
        GradationItem g = Gradient({{kRed, 0}, {kBlue, 1000}});
        int window = 0, shown = -1;
        RunEditor(g, nullptr, [&](EditGradDlg& dlg) {
            window = dlg.StripRect().Width;
            // Without a picture shown stays -1 and fails the lower bound. The upper bound allows
            // one surplus pixel for rounding when the picture is scaled.
            if (dlg.StripPicture.DisplayImage) shown = dlg.StripPicture.DisplayImage->Width;
        });
        EXPECT_GE(shown, window) << dpi;
        EXPECT_LE(shown, window + 1) << dpi;
    }
    ScreenDpiX = 96;
}

// A register with a per-user folder of its own: the gradient joins the user gradients under the
// next number and is written; without a pane the button only closes.
TEST(GradEditor, RegisterNamesTheNextNumberWritesTheFileAndClosesWithOk) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "grad-editor-register";
    // Files left by an earlier run would upset the checks on whether the file exists.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // UserFolder returns a reference to the shared setting. The old value is kept so the tests
    // that follow do not use the temporary folder.
    const WString savedFolder = UserFolder();
    UserFolder() = WString(folder.u16string());

    struct Case { bool pane; bool writable; const char* what; } cases[] = {
        {true, true, "a pane and a folder"},
        {true, false, "a file that did not load: kept for the session, and the user told"},
        {false, true, "no pane: only closes"},
    };
    for (const Case& c : cases) {
        // The previous case may have written the file, so it goes first; its existence afterwards
        // then speaks for this case alone.
        std::filesystem::remove(folder / "userdata.dgd");
        GradationGroup& users = UserGradients();
        users.Clear();
        // Two gradients are there already, so the new one must be number 3 and land at index 2.
        for (int i = 0; i < 2; ++i) {
            auto item = std::make_unique<GradationItem>(Gradient({{kRed, 0}, {kWhite, 1000}}));
            item->Kind = GradationItem::UserRegistered;
            users.Items.push_back(std::move(item));
        }
        RenumberUserGradients(users);
        // Absent lets the register create the file. Unreadable must keep it from writing, so that
        // a file it could not load is not replaced by the session's list.
        users.FileState = c.writable ? GradientFileState::Absent : GradientFileState::Unreadable;
        GradationItem g = Gradient({{kGreen, 0}, {kBlue, 1000}}, 45);
        size_t seenBefore = 0;
        int registered = -1;
        const INT_PTR result = RunEditor(g, c.pane ? SomePane() : nullptr, [&](EditGradDlg& dlg) {
            seenBefore = SeenDialogs().size();
            // A message is expected in the unreadable case alone; elsewhere a queued answer would
            // never be used up.
            if (!c.writable) AnswerMessageBox(IDOK);
            PressButton(dlg, EditGradDlg::IDC_REGISTER);
            PumpUntil([] { return PendingAnswers() == 0; });
            registered = dlg.Registered;
        });
        EXPECT_EQ(result, IDOK) << c.what;
        if (!c.pane) {
            EXPECT_EQ(users.Count(), 2) << c.what;
            EXPECT_EQ(registered, 0) << c.what;
            continue;
        }
        EXPECT_EQ(registered, 1) << c.what;
        ASSERT_EQ(users.Count(), 3) << c.what;
        EXPECT_EQ(users[2].Name, WString(u"登録3")) << c.what;
        EXPECT_EQ(users[2].Kind, GradationItem::UserRegistered) << c.what;
        EXPECT_EQ(users[2].Points, g.Points) << c.what;
        EXPECT_EQ(users[2].Angle, 45) << c.what;
        EXPECT_EQ(std::filesystem::exists(folder / "userdata.dgd"), c.writable) << c.what;
        if (c.writable) {
            GradationGroup read;
            // Reading the file into an empty group shows that all three gradients were written,
            // not just the new one.
            EXPECT_EQ(ReadGradientFile(WString((folder / "userdata.dgd").u16string()), read), GradientFileState::Loaded);
            EXPECT_EQ(read.Count(), 3) << c.what;
            EXPECT_EQ(SeenDialogs().size(), seenBefore) << c.what;
        } else {
            ASSERT_EQ(SeenDialogs().size(), seenBefore + 1) << c.what;
            EXPECT_EQ(FromW(SeenDialogs().back().text.c_str()), LoadResourceString(5016)) << c.what;
        }
    }
    // The user gradients are shared too, so the test's own are removed before the folder is
    // restored.
    UserGradients().Clear();
    UserFolder() = savedFolder;
    std::filesystem::remove_all(folder);
}

}  // namespace
