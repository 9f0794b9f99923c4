// MyScrollbarV in a dialog over a placeholder, driven from inside the modal loop, with skins whose
// frames are flat colours so the screen names the frame each part shows.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "controls/my_scrollbar_win.h"
#include "controls/redraw_win.h"
#include "framework/win/dialog.h"
#include "host/folders.h"
#include "tests/controls/skinned_test_support_win.h"
#include "tests/support/dialog_template_win.h"
#include "tests/support/window_test_win.h"

using namespace wintest;
using flatskins::Opaque;
using flatskins::Ref;
using flatskins::RunDialog;

namespace {

// Ids in template order, which is also the sibling order: the scroll bar has to end up between the
// two buttons, where its placeholder stood.
constexpr WORD kBefore = 300, kPlaceholder = 301, kAfter = 302;
// A height of 300 less two 16-pixel arrows leaves a track of 268 rows, the number behind most
// offsets checked below.
constexpr int kBarX = 40, kBarY = 10, kBarHeight = 300;

// Frame order in each strip is idle, under the cursor, pressed, disabled, so index 2 is the
// pressed look and index 3 the one shown when nothing can scroll.
const std::vector<uint32_t> kTop = {Opaque(200, 0, 0), Opaque(255, 90, 90), Opaque(120, 0, 0), Opaque(80, 40, 40)};
const std::vector<uint32_t> kBottom = {Opaque(0, 0, 200), Opaque(90, 90, 255), Opaque(0, 0, 120), Opaque(40, 40, 80)};
const std::vector<uint32_t> kThumb = {Opaque(0, 180, 0), Opaque(120, 255, 120), Opaque(0, 100, 0), Opaque(40, 80, 40)};
// The track picture gets different colours at its two ends, so a pixel shows which part of the
// picture was drawn there.
const uint32_t kTrackCap = Opaque(250, 250, 0), kTrackMiddle = Opaque(230, 230, 230), kTrackEnd = Opaque(0, 250, 250);

// Filled once, on the first call, and then shared by the tests that use skins; they must not
// change the files in it.
const std::string& SkinFolder() {
    static const std::string folder = [] {
        const std::string f = flatskins::FreshFolder("velmora-scrollbar-skins");
        flatskins::Write(f, "scrollbar-top.png", flatskins::Strip(kTop, 16, 16));
        flatskins::Write(f, "scrollbar-bottom.png", flatskins::Strip(kBottom, 16, 16));
        flatskins::Write(f, "scrollbar-center.png", flatskins::Strip(kThumb, 16, 32));
        // Taller than the 300-pixel bar on purpose, so the bar has to cope with a track picture
        // longer than the room it has.
        Image32 track(16, 500, kTrackMiddle);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Colours rows 0 to 15 and, mirrored, rows 499 down to 484; the rows between keep
                // the middle colour.
                track.At(x, y) = kTrackCap;
                track.At(x, 499 - y) = kTrackEnd;
            }
        flatskins::Write(f, "scrollbar-back.png", track);
        return f;
    }();
    return folder;
}

const std::string& EmptyFolder() {
    static const std::string folder = flatskins::FreshFolder("velmora-no-skins");
    return folder;
}

// One notification as the owner saw it. The position is read while the message is handled, so a
// notification sent before the bar updates itself would record a stale value.
struct Notice {
    UINT_PTR id;
    UINT code;
    int pos;  // what the owner reads when told
};

class ScrollDialog : public CDialog {
public:
    static wintest::DialogTemplate Template() {
        wintest::DialogTemplate t(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 20, 20, 120, 220, L"scroll bar");
        t.Add(kBefore, L"BUTTON", L"before", BS_PUSHBUTTON | WS_TABSTOP, 60, 10, 50, 14)
            .Add(kPlaceholder, L"STATIC", L"", SS_LEFT, 20, 10, 30, 100)
            .Add(kAfter, L"BUTTON", L"after", BS_PUSHBUTTON | WS_TABSTOP, 60, 40, 50, 14);
        return t;
    }
    explicit ScrollDialog(const std::string& folder) : CDialog(Template().data(), Template().size()), folder_(folder) {}

    MyScrollbarV bar;
    // Starts at a value the tests don't accept, so a creation call that never ran can't pass for a
    // successful one.
    int created = -1;
    // Read in OnInitDialog, so a test must change these before RunDialog. With the defaults the
    // thumb is 268 x 300 / 2000 = 40 rows long, leaving 228 rows of travel for 1700 scroll
    // positions.
    int total = 2000, page = 300, pos = 0;
    std::vector<Notice> notices;

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // Has to come before LoadSkin, which takes its pictures from this folder. The setting
        // outlives the dialog, so each dialog sets its own.
        DataFolder() = flatskins::Wide(folder_);
        created = bar.CreateFromPlaceholder(GetDlgItem(kPlaceholder));
        bar.LoadSkin();
        RECT r{};
        bar.GetWindowRect(&r);
        // Taken between LoadSkin and SetWindowPos: it records the size the skin gave the bar,
        // before the fixed test height replaces it.
        loadedSize = {r.right - r.left, r.bottom - r.top};
        bar.SetWindowPos(nullptr, kBarX, kBarY, r.right - r.left, kBarHeight, SWP_NOZORDER);
        bar.SetRange(total, page);
        bar.SetScrollPos(pos);
        bar.StepPressedPart();
        RedrawNow(&bar);
        return TRUE;
    }
    BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) override {
        const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lp);
        // Requires the sender's handle as well as a matching id, so notifications from the buttons
        // are not counted.
        if (hdr->hwndFrom == bar.m_hWnd && wp == hdr->idFrom)
            notices.push_back({hdr->idFrom, hdr->code, bar.GetScrollPos()});
        *result = 1;
        return TRUE;
    }
    SIZE loadedSize{};

private:
    std::string folder_;
};

// Column 8 is the middle of the 16-pixel bar; y counts from the bar's own top, so the upper arrow
// is rows 0 to 15 and the lower one 284 to 299.
COLORREF At(const ScrollDialog& dlg, int y) { return ClientPixel(dlg.bar.m_hWnd, {8, y}); }

POINT BarScreenPoint(const ScrollDialog& dlg, int y) { return ClientToScreenPoint(dlg.bar.m_hWnd, {8, y}); }

// Parks the real cursor 60 pixels beyond the dialog's lower right corner. A cursor left over the
// bar would light up a part and change the colours the tests read.
void MoveCursorAway(const ScrollDialog& dlg) {
    RECT r{};
    dlg.GetWindowRect(&r);
    RealMouseMove({r.right + 60, r.bottom + 60});
}

// Rows of the thumb for an offset: 16 + offset up to 16 + offset + length.
void ExpectThumb(const ScrollDialog& dlg, int offset, int length, uint32_t colour, const char* what) {
    // Samples the first, middle and last row. For offset 114 and length 40 these are rows 130, 150
    // and 169.
    for (int y : {16 + offset, 16 + offset + length / 2, 16 + offset + length - 1})
        EXPECT_EQ(At(dlg, y), Ref(colour)) << what << " row " << y;
}

}  // namespace

TEST(MyScrollbar, TakesThePlaceholdersPlaceAndDrawsItsParts) {
    ScrollDialog dlg(SkinFolder());
    // Half of the 1700 positions, so the thumb should stand at half of its 228 rows of travel, at
    // offset 114.
    dlg.pos = 850;
    RunDialog(dlg, [&] {
        Step("placement");
        EXPECT_EQ(dlg.created, 1);
        EXPECT_EQ(dlg.GetDlgItem(kPlaceholder), dlg.bar.m_hWnd);
        EXPECT_EQ(::GetParent(dlg.bar.m_hWnd), dlg.m_hWnd);
        // The neighbours in window order decide the tab order, so this shows the bar was inserted
        // in the placeholder's slot and not at the end.
        EXPECT_EQ(::GetWindow(dlg.bar.m_hWnd, GW_HWNDPREV), dlg.GetDlgItem(kBefore));
        EXPECT_EQ(::GetWindow(dlg.bar.m_hWnd, GW_HWNDNEXT), dlg.GetDlgItem(kAfter));
        // Without this class style Windows sends the second press of a fast pair as an ordinary
        // button-down, never as a double click.
        EXPECT_TRUE(GetClassLongPtrW(dlg.bar.m_hWnd, GCL_STYLE) & CS_DBLCLKS);
        EXPECT_TRUE(dlg.bar.GetStyle() & WS_GROUP);
        EXPECT_FALSE(dlg.bar.GetStyle() & WS_TABSTOP);
        EXPECT_EQ(dlg.loadedSize.cx, 16);  // one arrow frame wide
        EXPECT_GT(dlg.loadedSize.cy, 16);  // the placeholder's height kept
        EXPECT_EQ(dlg.bar.ButtonLength, 16);
        EXPECT_EQ(dlg.bar.TrackLength, 268);
        EXPECT_EQ(dlg.bar.TrackImage->Height, 500);

        Step("idle look");
        MoveCursorAway(dlg);
        Pump(100);
        EXPECT_EQ(dlg.bar.ThumbOffset, 114);
        EXPECT_EQ(dlg.bar.GetScrollPos(), 850);
        EXPECT_EQ(At(dlg, 0), Ref(kTop[0]));
        EXPECT_EQ(At(dlg, 15), Ref(kTop[0]));
        EXPECT_EQ(At(dlg, 284), Ref(kBottom[0]));
        EXPECT_EQ(At(dlg, 299), Ref(kBottom[0]));
        ExpectThumb(dlg, 114, 40, kThumb[0], "idle");
        EXPECT_EQ(At(dlg, 16), Ref(kTrackMiddle));   // the track's own caps lie under the arrows
        // Rows 129 and 170 touch the thumb's rows 130 to 169 from outside, so a thumb one row too
        // long or misplaced shows up here.
        EXPECT_EQ(At(dlg, 16 + 113), Ref(kTrackMiddle));
        EXPECT_EQ(At(dlg, 16 + 154), Ref(kTrackMiddle));
        EXPECT_EQ(At(dlg, 283), Ref(kTrackMiddle));
        // The last column: the thumb must cover the bar's full width.
        EXPECT_EQ(ClientPixel(dlg.bar.m_hWnd, {15, 150}), Ref(kThumb[0]));
        CaptureWindowPng(dlg.m_hWnd, "scrollbar-test-idle.png");
    });
}

TEST(MyScrollbar, ArrowHeldByMessagesStepsNotifiesAndReportsTheLastPosition) {
    ScrollDialog dlg(SkinFolder());
    RunDialog(dlg, [&] {
        Step("held arrow");
        MoveCursorAway(dlg);
        Pump(50);
        // Taken before the press, so the measured time is never shorter than the real hold and the
        // upper limit on steps stays valid.
        const DWORD start = GetTickCount();
        PostPress(dlg.bar.m_hWnd, {8, 290});
        EXPECT_EQ(dlg.bar.PressedPart, kPartArrow2);
        EXPECT_EQ(dlg.bar.ThumbOffset, 1);  // one step with the press
        ASSERT_FALSE(dlg.notices.empty());
        EXPECT_EQ(dlg.notices[0].code, UINT(kPartArrow2));
        EXPECT_EQ(dlg.notices[0].id, UINT_PTR(kScrollNotify));
        EXPECT_TRUE(PumpUntil([&] { return At(dlg, 292) == Ref(kBottom[2]); }));
        EXPECT_TRUE(PumpUntil([&] { return dlg.notices.size() >= 8; }));
        CaptureWindowPng(dlg.m_hWnd, "scrollbar-test-arrow-pressed.png");
        const DWORD held = GetTickCount() - start;
        // Steps are more than 100 ms apart, however often the 30 ms timer fires.
        EXPECT_GE(dlg.bar.ThumbOffset, 2);
        // One step for the press, one for each full 100 ms held, and one spare for timing. A hold
        // of 250 ms allows up to 1 + 2 + 1 = 4.
        EXPECT_LE(dlg.bar.ThumbOffset, 1 + int(held / 100) + 1);
        for (const Notice& n : dlg.notices) EXPECT_EQ(n.code, UINT(kPartArrow2));

        PostRelease(dlg.bar.m_hWnd, {8, 290});
        ASSERT_FALSE(dlg.notices.empty());
        // The owner must have been told the final position, otherwise its content would stay
        // behind the thumb.
        EXPECT_EQ(dlg.notices.back().pos, dlg.bar.GetScrollPos());
        const size_t told = dlg.notices.size();
        // Long enough for several 30 ms ticks, so a timer that went on notifying after the release
        // would raise the count.
        Pump(200);
        EXPECT_EQ(dlg.notices.size(), told);
        EXPECT_EQ(dlg.bar.PressedPart, kPartNone);
        EXPECT_NE(::GetCapture(), dlg.bar.m_hWnd);

        Step("double click on an arrow");
        const int before = dlg.bar.ThumbOffset;
        PostDoubleClick(dlg.bar.m_hWnd, {8, 5});
        // A double click holds two presses and each moves the thumb one row. The hold above left
        // the offset at 2 or more, so the upper end doesn't cut this short.
        EXPECT_EQ(dlg.bar.ThumbOffset, before - 2);
    });
}

TEST(MyScrollbar, ThumbDraggedTenPixelsAndTheOwnerAgreesAfterRelease) {
    ScrollDialog dlg(SkinFolder());
    RunDialog(dlg, [&] {
        Step("drag");
        MoveCursorAway(dlg);
        Pump(50);
        // With the thumb at offset 0 it covers rows 16 to 55, so row 30 grabs it 14 rows below its
        // top.
        PostPress(dlg.bar.m_hWnd, {8, 30});
        ASSERT_EQ(dlg.bar.PressedPart, kPartThumb);
        // The move and the release arrive before any timer tick: only the release can tell.
        PostMessageW(dlg.bar.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(8, 40));
        Pump();
        EXPECT_EQ(dlg.bar.ThumbOffset, 10);
        ExpectThumb(dlg, 10, 40, kThumb[2], "dragged");
        CaptureWindowPng(dlg.m_hWnd, "scrollbar-test-thumb-dragged.png");
        PostMessageW(dlg.bar.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(8, 45));
        PostMessageW(dlg.bar.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(8, 45));
        Pump();
        // Measured from the press at row 30, not from the previous move: 45 - 30 = 15.
        EXPECT_EQ(dlg.bar.ThumbOffset, 15);
        // 15 x 1700 / 228 is 111.8, and the fraction is dropped.
        EXPECT_EQ(dlg.bar.GetScrollPos(), 111);  // 15 / 228 x 1700
        ASSERT_FALSE(dlg.notices.empty());
        EXPECT_EQ(dlg.notices.back().code, UINT(kPartThumb));
        EXPECT_EQ(dlg.notices.back().pos, dlg.bar.GetScrollPos());

        Step("drag past the ends");
        // The thumb now covers rows 31 to 70, so row 40 still hits it.
        PostPress(dlg.bar.m_hWnd, {8, 40});
        PostMove(dlg.bar.m_hWnd, {8, 900}, MK_LBUTTON);
        // The thumb stops where its end meets the lower arrow: 268 - 40 = 228.
        EXPECT_EQ(dlg.bar.ThumbOffset, 228);
        PostMove(dlg.bar.m_hWnd, {8, -900}, MK_LBUTTON);
        EXPECT_EQ(dlg.bar.ThumbOffset, 0);
        PostRelease(dlg.bar.m_hWnd, {8, -900});
        EXPECT_EQ(dlg.notices.back().pos, 0);
    });
}

TEST(MyScrollbar, HoverFollowsTheCursorAndStartsAgainAfterLeaving) {
    ScrollDialog dlg(SkinFolder());
    RunDialog(dlg, [&] {
        Step("hover");
        MoveCursorAway(dlg);
        Pump(100);
        RealMouseMove(BarScreenPoint(dlg, 30));
        EXPECT_TRUE(PumpUntil([&] { return At(dlg, 30) == Ref(kThumb[1]); }));
        // The timer runs while the cursor is over the bar and its id goes back to 0 after the
        // cursor leaves; the waits below rely on that.
        EXPECT_EQ(dlg.bar.TimerId, kHeldTimerId);
        EXPECT_EQ(At(dlg, 8), Ref(kTop[0]));
        CaptureWindowPng(dlg.m_hWnd, "scrollbar-test-hover.png");
        RealMouseMove(BarScreenPoint(dlg, 8));
        EXPECT_TRUE(PumpUntil([&] { return At(dlg, 8) == Ref(kTop[1]); }));
        EXPECT_EQ(At(dlg, 30), Ref(kThumb[0]));

        MoveCursorAway(dlg);
        EXPECT_TRUE(PumpUntil([&] { return dlg.bar.TimerId == 0; }));
        EXPECT_EQ(At(dlg, 8), Ref(kTop[0]));
        // A second visit shows that leaving did not stop the hover look for good.
        RealMouseMove(BarScreenPoint(dlg, 30));
        EXPECT_TRUE(PumpUntil([&] { return At(dlg, 30) == Ref(kThumb[1]); }));
        MoveCursorAway(dlg);
        EXPECT_TRUE(PumpUntil([&] { return dlg.bar.TimerId == 0; }));
    });
}

TEST(MyScrollbar, ContentShorterThanTheViewShowsTheDisabledFramesEverywhere) {
    ScrollDialog dlg(SkinFolder());
    // Less content than the 300 page leaves nothing to scroll, so the starting position of 50 must
    // be turned into 0.
    dlg.total = 200;
    dlg.pos = 50;
    RunDialog(dlg, [&] {
        Step("nothing to scroll");
        MoveCursorAway(dlg);
        Pump(50);
        EXPECT_EQ(dlg.bar.ThumbOffset, 0);
        EXPECT_EQ(dlg.bar.GetScrollPos(), 0);
        EXPECT_EQ(At(dlg, 8), Ref(kTop[3]));
        EXPECT_EQ(At(dlg, 292), Ref(kBottom[3]));
        ExpectThumb(dlg, 0, 268, kThumb[3], "fills the track");
        CaptureWindowPng(dlg.m_hWnd, "scrollbar-test-cannot-scroll.png");
        PostPress(dlg.bar.m_hWnd, {8, 290});
        // Longer than the 100 ms between steps, so a held arrow that wrongly scrolled would have
        // moved by now.
        Pump(150);
        EXPECT_EQ(At(dlg, 292), Ref(kBottom[3]));
        PostRelease(dlg.bar.m_hWnd, {8, 290});
        EXPECT_EQ(dlg.bar.ThumbOffset, 0);
        // Notifications are allowed here, but they must not report any position other than 0.
        for (const Notice& n : dlg.notices) EXPECT_EQ(n.pos, 0);

        // Exactly one page (15 rows of 20 in 300).
        dlg.bar.SetRange(300, 300);
        // The scrollable distance is 300 - 300 = 0, the boundary case, so a request for 140 ends
        // at 0 as well.
        dlg.bar.SetScrollPos(140);
        EXPECT_EQ(dlg.bar.ThumbOffset, 0);
        EXPECT_EQ(dlg.bar.GetScrollPos(), 0);
    });
}

TEST(MyScrollbar, WithoutSkinsNothingIsDrawnAndNothingHangs) {
    ScrollDialog dlg(EmptyFolder());
    RunDialog(dlg, [&] {
        Step("no skins");
        EXPECT_EQ(dlg.created, 1);
        EXPECT_FALSE(dlg.bar.Arrow1Image);
        EXPECT_FALSE(dlg.bar.TrackImage);
        EXPECT_GT(dlg.loadedSize.cx, 16);  // not resized
        EXPECT_EQ(dlg.bar.ButtonLength, 16);
        // From here the press, drag, double click and hover paths run with no pictures loaded; the
        // test passes if they return and the timer stops.
        PostPress(dlg.bar.m_hWnd, {8, 150});
        PostMove(dlg.bar.m_hWnd, {8, 170}, MK_LBUTTON);
        Pump(150);
        PostRelease(dlg.bar.m_hWnd, {8, 170});
        PostDoubleClick(dlg.bar.m_hWnd, {8, 5});
        RealMouseMove(BarScreenPoint(dlg, 100));
        Pump(100);
        MoveCursorAway(dlg);
        EXPECT_TRUE(PumpUntil([&] { return dlg.bar.TimerId == 0; }));
        CaptureWindowPng(dlg.m_hWnd, "scrollbar-test-no-skins.png");
    });
}
