// The option pages inside a real main dialog linked into the test program: trackbars moved by
// their notices and by keys, colour buttons with the host's chooser and the standard one, the
// shadow and double-edge enabling, the metal radios, the keys a page keeps, the templates' layout
// and one screenshot of each page.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <type_traits>

#include "dialogs/option_pages_win.h"
#include "dialogs/preset_dlg_win.h"
#include "tests/support/main_dialog_win.h"

using namespace wintest;

namespace {

Watchdog g_watchdog(60);

HWND Item(PresetPage* page, int id) { return GetDlgItem(page->m_hWnd, id); }
int BarPos(PresetPage* page, int id) { return static_cast<int>(SendMessageW(Item(page, id), TBM_GETPOS, 0, 0)); }

// This is the message a trackbar sends its parent: the code in the low word, the thumb in the high
// word, the bar's handle in lParam. It goes straight to the page and does not move the slider, so
// callers set the position first.
void Scroll(PresetPage* page, int bar, int code, int thumb) {
    page->SendMessage(WM_HSCROLL, MAKEWPARAM(code, thumb), reinterpret_cast<LPARAM>(Item(page, bar)));
}

// Only the notice is sent, so the button's own check mark does not change. Tests of a check box
// therefore call CheckDlgButton first where the page has to find the new state.
void Click(PresetPage* page, int id) {
    page->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(page, id)));
}

// CB_SETCURSEL sends no CBN_SELCHANGE by itself, so the notice is sent by hand. It also goes out
// when the row is already selected, which the tests of an unchanged choice rely on.
void SelectRow(PresetPage* page, int id, int row) {
    SendMessageW(Item(page, id), CB_SETCURSEL, static_cast<WPARAM>(row), 0);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(page, id)));
}

bool Enabled(PresetPage* page, int id) { return IsWindowEnabled(Item(page, id)) != FALSE; }
bool Checked(PresetPage* page, int id) { return IsDlgButtonChecked(page->m_hWnd, id) == BST_CHECKED; }

// -1 stands for no request since the reset, which keeps it apart from the real force values 0 and
// 1.
void ResetRequests(PresetDlg& dlg) {
    dlg.PreviewRequests = 0;
    dlg.LastPreviewForce = -1;
}

// One float view of the integer and float fields the sliders edit.
using Getter = float (*)(const EffectParam&);
using Setter = void (*)(EffectParam&, float);
// Expands to two arguments, a getter and a setter; the lambdas capture nothing, so they convert to
// the function pointers above. The reference has to be removed because decltype of an element such
// as Extra[0] is a reference type. The setter casts to the field's own type, so a fraction like
// 3.7 survives only in a float field.
#define FIELD(name) [](const EffectParam& p) { return static_cast<float>(p.name); }, \
                    [](EffectParam& p, float v) { p.name = static_cast<std::remove_reference_t<decltype(p.name)>>(v); }

// A change is stored at once for a thumb position, a page step or a finished key, while a drag or
// a line step leaves the field and the preview alone until the move ends. Relief strength counts
// in tens: thumb 7 stores 70, and a right arrow from 70 goes from 7 to 8 and stores 80. Edge width
// 3.7 is shown as 3, so the right arrow gives 4 and not 4.7.
TEST(OptionPages, SlidersStoreWhatTheyShowOnNoticesAndOnKeys) {
    struct Case {
        const char* what;
        int page, bar;
        Getter get;
        Setter set;
        float before;
        WORD key;        // a key pressed and let go on the trackbar, or 0 for a notice
        int code, pos;   // the notice, with the slider put at pos first (and pos as the thumb)
        float after;
        int requests;
    } cases[] = {
        {"relief strength: thumb at 7", kReliefPage, 11034, FIELD(ReliefStrength), 50, 0, TB_THUMBPOSITION, 7, 70, 1},
        {"relief strength: then the right arrow", kReliefPage, 11034, FIELD(ReliefStrength), 70, VK_RIGHT, 0, 0, 80, 1},
        {"relief light: a drag waits", kReliefPage, 11033, FIELD(ReliefLight), 5, 0, TB_THUMBTRACK, 8, 5, 0},
        {"relief light: a line step waits for its end", kReliefPage, 11033, FIELD(ReliefLight), 5, 0, TB_LINEDOWN, 6, 5, 0},
        {"shadow distance: Home", kShadowPage, 11008, FIELD(ShadowDistance), 50, VK_HOME, 0, 0, 10, 1},
        {"shadow distance: End", kShadowPage, 11008, FIELD(ShadowDistance), 50, VK_END, 0, 0, 100, 1},
        {"shadow transparency: page step", kShadowPage, 11035, FIELD(ShadowAlpha), 128, 0, TB_PAGEDOWN, 150, 150, 1},
        {"shadow blur: the end of a move at the same place", kShadowPage, 11072, FIELD(ShadowBlur), 5, 0, TB_ENDTRACK, 5, 5, 0},
        {"solid view: thumb past the range", kSolidPage, 11042, FIELD(Extra[0]), 3, 0, TB_THUMBPOSITION, 12, 10, 1},
        {"solid depth: left arrow", kSolidPage, 11043, FIELD(Extra[1]), 5, VK_LEFT, 0, 0, 4, 1},
        {"edge width 3.7: right arrow from 3", kEdgePage, 11030, FIELD(EdgeWidth), 3.7f, VK_RIGHT, 0, 0, 4, 1},
        {"double-edge size: End", kEdge2Page, 11008, FIELD(EdgeWidth), 2, VK_END, 0, 0, 9, 1},
        {"double-edge ratio: right arrow", kEdge2Page, 11009, FIELD(Edge2Ratio), 5, VK_RIGHT, 0, 0, 6, 1},
        {"emboss: Home stops at the slider's 1", kEmbossPage, 11033, FIELD(EmbossStrength), 5, VK_HOME, 0, 0, 1, 1},
    };
    // The results are gathered while the dialog runs and compared after it has closed, one Seen
    // for each case in the same order.
    struct Seen { float after; int requests, force, shown; };
    std::vector<Seen> seen;
    WithMainDialog([&](PresetDlg& dlg) {
        for (const Case& c : cases) {
            Step(c.what);
            PresetPage* page = dlg.Page(c.page);
            if (!page || !page->m_hWnd) {
                ADD_FAILURE() << "no page for " << c.what;
                // An empty result keeps the indexes of seen and cases in step, so the later rows
                // are still compared with their own expectations.
                seen.push_back({});
                continue;
            }
            // The order matters: the field is set, Refresh moves the slider to it, and only then
            // are the counters cleared, so that just the key or notice under test is counted.
            c.set(dlg.Param, c.before);
            page->Refresh();
            ResetRequests(dlg);
            if (c.key) {
                PostKey(Item(page, c.bar), c.key);
            } else {
                // TBM_SETPOS raises no scroll notice, so one is sent afterwards. The control
                // limits the position to its range: for the "past the range" row the slider stands
                // at its end while the notice still carries 12, and the field must become 10.
                SendMessageW(Item(page, c.bar), TBM_SETPOS, TRUE, c.pos);
                Scroll(page, c.bar, c.code, c.pos);
            }
            seen.push_back({c.get(dlg.Param), dlg.PreviewRequests, dlg.LastPreviewForce, BarPos(page, c.bar)});
        }
    });
    // The loop below indexes both arrays with i, so a run that ended early must stop here.
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < seen.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(seen[i].after, c.after) << c.what;
        EXPECT_EQ(seen[i].requests, c.requests) << c.what;
        // Without a request the force is still the -1 of the reset, so it is compared only when
        // one was expected.
        if (c.requests) EXPECT_EQ(seen[i].force, 1) << c.what;
        // After a key the slider shows the field, in slider units.
        if (c.key) EXPECT_EQ(seen[i].shown, static_cast<int>(c.after) / (c.bar == 11034 && c.page == kReliefPage ? 10 : 1)) << c.what;
    }
}

// The host's chooser: -1 says no, anything else is the colour picked.
int64_t g_hostAnswer = -1;
// Counts the calls, so that a test can tell a refusal by the host from a chooser that was never
// asked.
int g_hostAsked = 0;
// The answer is wider than a colour, so a value with its top byte set stays positive and is not
// mistaken for the -1 that means no.
int VELMORA_CALL HostChooser(VmColor* colour, void*) {
    ++g_hostAsked;
    // A refusal returns before the colour is written, so the caller's value stays untouched.
    if (g_hostAnswer < 0) return 0;
    *colour = static_cast<VmColor>(g_hostAnswer);
    return 1;
}

// GetObject fills a whole DIBSECTION only for a DIB section; another bitmap gives a smaller size
// and ends as CLR_INVALID, which no RGB value equals. The first pixel is read as 32 bits with blue
// in the lowest byte, whereas a COLORREF has red there, so the two are swapped: 0x0AC81E in memory
// becomes RGB(10, 200, 30).
COLORREF SwatchPixel(HBITMAP bitmap) {
    DIBSECTION ds{};
    if (!bitmap || GetObject(bitmap, sizeof ds, &ds) != sizeof ds || !ds.dsBm.bmBits) return CLR_INVALID;
    const uint32_t bgra = *static_cast<const uint32_t*>(ds.dsBm.bmBits);
    return RGB((bgra >> 16) & 0xFF, (bgra >> 8) & 0xFF, bgra & 0xFF);
}

// BM_GETIMAGE hands back the button's current handle without passing on ownership, so the tests
// only compare and inspect it and do not delete it.
HBITMAP ButtonBitmap(PresetPage* page, int id) {
    return reinterpret_cast<HBITMAP>(SendMessageW(Item(page, id), BM_GETIMAGE, IMAGE_BITMAP, 0));
}

// Every button runs through the same steps: a refusal has to change nothing, then a choice has to
// update the field, the swatch and the preview. Pointers to members let one loop serve the
// different colour fields.
TEST(OptionPages, ColourButtonsAskTheHostOrTheStandardDialogAndShowWhatWasChosen) {
    struct Case {
        const char* what;
        int page, button;
        uint32_t EffectParam::*field;
    } cases[] = {
        {"shadow colour", kShadowPage, 11017, &EffectParam::ShadowColor},
        {"plate colour", kCutOutPage, 11017, &EffectParam::PlateColor},
        {"edge colour", kEdgePage, 11017, &EffectParam::EdgeColor},
        {"double-edge colour", kEdge2Page, 11051, &EffectParam::EdgeColor},
        {"double-edge second colour", kEdge2Page, 11047, &EffectParam::Edge2Color2},
    };
    struct Seen {
        bool refusedKeeps = false;
        uint32_t picked = 0;
        COLORREF pixel = 0;
        int requests = 0, force = -1;
        bool oldDeleted = false, newShown = false;
    };
    std::vector<Seen> seen;
    // These are kept as bare handles past the end of the dialog, where GetObjectType tells whether
    // the bitmap behind each still exists.
    std::vector<HBITMAP> lastShown;
    Seen standard;
    // The dialog gets a pointer to this record, and its chooser is cleared further down while the
    // dialog is still running. The page therefore has to look at the record at each click and not
    // remember the chooser from its creation.
    LogoRecord record{};
    record.ColorChooser = &HostChooser;
    WithMainDialog([&](PresetDlg& dlg) {
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            Step(c.what);
            Seen s;
            PresetPage* page = dlg.Page(c.page);
            if (!page || !page->m_hWnd) {
                ADD_FAILURE() << "no page for " << c.what;
                seen.push_back(s);
                continue;
            }
            dlg.Param.*c.field = RGB(1, 2, 3);
            page->Refresh();
            // Taken after Refresh, which may itself put a new swatch on the button; this is the
            // bitmap the refusal must keep and the choice must replace.
            HBITMAP before = ButtonBitmap(page, c.button);
            ResetRequests(dlg);
            g_hostAnswer = -1;
            g_hostAsked = 0;
            Click(page, c.button);
            // A refusal counts as harmless only if the host was asked exactly once, the field and
            // the button's bitmap are the same as before, no preview was requested and the bitmap
            // is still a live object.
            s.refusedKeeps = g_hostAsked == 1 && dlg.Param.*c.field == RGB(1, 2, 3) && dlg.PreviewRequests == 0 &&
                             ButtonBitmap(page, c.button) == before && GetObjectType(before) == OBJ_BITMAP;
            // Red is 10, 50, 90, 130 and 170 for the five rows, so a colour left over from another
            // row cannot pass for this one.
            const COLORREF colour = RGB(10 + 40 * static_cast<int>(i), 200, 30);
            g_hostAnswer = colour | 0x01000000;  // a flag byte from the host is not a colour
            Click(page, c.button);
            s.picked = dlg.Param.*c.field;
            HBITMAP after = ButtonBitmap(page, c.button);
            s.pixel = SwatchPixel(after);
            s.requests = dlg.PreviewRequests;
            s.force = dlg.LastPreviewForce;
            // GetObjectType returns 0 for a handle that is no longer valid, so this shows that the
            // page deleted the swatch it replaced instead of leaking it.
            s.oldDeleted = GetObjectType(before) == 0;
            s.newShown = after && after != before;
            lastShown.push_back(after);
            seen.push_back(s);
        }
        // Without a host chooser the standard colour dialog asks.
        Step("standard dialog");
        record.ColorChooser = nullptr;
        PresetPage* shadow = dlg.Page(kShadowPage);
        ResetRequests(dlg);
        // The answer is arranged before the click because the colour dialog is modal: Click does
        // not return until that dialog has closed.
        AnswerColorDialog(RGB(0, 128, 255));
        Click(shadow, 11017);
        standard.picked = dlg.Param.ShadowColor;
        standard.pixel = SwatchPixel(ButtonBitmap(shadow, 11017));
        standard.requests = dlg.PreviewRequests;
        standard.force = dlg.LastPreviewForce;
        CancelNextDialog();
        Click(shadow, 11017);
        // The counters are not reset between the two clicks, so the single request is the one from
        // the accepted colour and the cancelled dialog added none.
        standard.refusedKeeps = dlg.Param.ShadowColor == RGB(0, 128, 255) && dlg.PreviewRequests == 1;
    }, &record);
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < seen.size(); ++i) {
        const COLORREF colour = RGB(10 + 40 * static_cast<int>(i), 200, 30);
        EXPECT_TRUE(seen[i].refusedKeeps) << cases[i].what;
        EXPECT_EQ(seen[i].picked, colour) << cases[i].what;
        EXPECT_EQ(seen[i].pixel, colour) << cases[i].what;
        EXPECT_EQ(seen[i].requests, 1) << cases[i].what;
        // A chosen colour asks for its preview with force 0, unlike the sliders, whose requests
        // carry 1.
        EXPECT_EQ(seen[i].force, 0) << cases[i].what;
        EXPECT_TRUE(seen[i].oldDeleted) << cases[i].what;
        EXPECT_TRUE(seen[i].newShown) << cases[i].what;
    }
    EXPECT_EQ(standard.picked, RGB(0, 128, 255));
    EXPECT_EQ(standard.pixel, RGB(0, 128, 255));
    EXPECT_EQ(standard.requests, 1);
    EXPECT_EQ(standard.force, 0);
    EXPECT_TRUE(standard.refusedKeeps);
    EXPECT_EQ(UnexpectedDialogs(), 0);
    // The pages freed the swatches they showed last.
    for (size_t i = 0; i < lastShown.size(); ++i) EXPECT_EQ(GetObjectType(lastShown[i]), 0u) << cases[i].what;
}

}  // namespace

namespace {

TEST(OptionPages, ChoicesEnablingAndRadiosWriteTheirFieldsWithTheirForce) {
    // Each default differs from the value expected at the end, so a step that never ran shows up
    // as a failure. This matters because an ASSERT inside the lambda leaves only the lambda, and
    // the checks after the dialog still run.
    struct Seen {
        int angleRowKept = -2, angleRow30 = -2;
        float angleChosen = 0;
        int sameAngleRequests = -1;
        bool offGreys = false, blurOnlyFor2 = false, disabledGreysAll = false, enabledAgain = false;
        int solidSameRequests = 0, reliefSameRequests = -1, reliefNewDirection = -1;
        bool edge2Second = false, edge2First = false;
        int metalKind = -1, metalKindStainless = -1, kind = -1, metalForce = -1;
        bool metalRefresh6 = false;
        int join = 0, raised = -1;
    } s;
    WithMainDialog([&](PresetDlg& dlg) {
        Step("shadow");
        PresetPage* shadow = dlg.Page(kShadowPage);
        ASSERT_TRUE(shadow && shadow->m_hWnd);
        dlg.Param.ShadowType = 2;
        // 90 degrees is row 3 of the direction combo. The next refresh, with 30, finds no row and
        // must leave that selection alone instead of clearing it.
        dlg.Param.ShadowAngle = 90.0f;
        shadow->Refresh();
        s.angleRowKept = static_cast<int>(SendMessageW(Item(shadow, 11009), CB_GETCURSEL, 0, 0));
        dlg.Param.ShadowAngle = 30.0f;  // no row: the combo keeps "右"
        shadow->Refresh();
        s.angleRow30 = static_cast<int>(SendMessageW(Item(shadow, 11009), CB_GETCURSEL, 0, 0));
        SelectRow(shadow, 11009, 4);
        s.angleChosen = dlg.Param.ShadowAngle;
        // Row 4 was chosen just before and stored 135, so choosing it again changes nothing and
        // must not ask for another preview.
        ResetRequests(dlg);
        SelectRow(shadow, 11009, 4);
        s.sameAngleRequests = dlg.PreviewRequests;
        s.blurOnlyFor2 = Enabled(shadow, 11072) && Enabled(shadow, 11040);
        // The radio is checked before the notice goes out, since Click alone leaves its state as
        // it was. Type 1 then keeps the distance slider enabled but greys the blur one.
        CheckDlgButton(shadow->m_hWnd, 11006, BST_CHECKED);
        Click(shadow, 11006);
        s.blurOnlyFor2 = s.blurOnlyFor2 && !Enabled(shadow, 11072) && Enabled(shadow, 11008) && dlg.Param.ShadowType == 1;
        Click(shadow, 11034);
        // With the shadow off its settings are grey, but the radio 11006 has to stay enabled, or
        // the user could not turn the shadow on again.
        s.offGreys = dlg.Param.ShadowType == 0 && !Enabled(shadow, 11008) && !Enabled(shadow, 11017) &&
                     !Enabled(shadow, 11009) && !Enabled(shadow, 11039) && Enabled(shadow, 11006);
        // The field is written without a Refresh, so EnablePage has to work from the parameter.
        // Switching the page off greys even the type radios but keeps type 2 in the field, and
        // switching it on again brings back the blur slider that belongs to that type.
        dlg.Param.ShadowType = 2;
        shadow->EnablePage(0);
        s.disabledGreysAll = dlg.Param.ShadowType == 2;
        for (int id : {11067, 11004, 11034, 11006, 11007, 11036, 11008, 11009, 11017, 11035, 11072, 11040})
            s.disabledGreysAll = s.disabledGreysAll && !Enabled(shadow, id);
        shadow->EnablePage(1);
        s.enabledAgain = Enabled(shadow, 11007) && Enabled(shadow, 11072) && Enabled(shadow, 11035);

        Step("solid and relief");
        PresetPage* solid = dlg.Page(kSolidPage);
        PresetPage* relief = dlg.Page(kReliefPage);
        // Both combos start on the row that is chosen again below, which brings out the
        // difference: the solid page requests a preview for an unchanged row, the relief page does
        // not.
        dlg.Param.Extra[2] = 3;
        dlg.Param.ReliefDirection = 2;
        solid->Refresh();
        relief->Refresh();
        ResetRequests(dlg);
        SelectRow(solid, 11041, 3);  // the same light still updates
        s.solidSameRequests = dlg.PreviewRequests;
        ResetRequests(dlg);
        SelectRow(relief, 11009, 2);  // the same direction does not
        s.reliefSameRequests = dlg.PreviewRequests;
        SelectRow(relief, 11009, 1);
        s.reliefNewDirection = dlg.Param.ReliefDirection;

        Step("double edge");
        PresetPage* edge2 = dlg.Page(kEdge2Page);
        // Starting with the second line on and no text colour, both groups are enabled. Clearing
        // 11048 must then grey the second group only and leave the first colour button 11051
        // usable.
        dlg.Param.DoubleLine = 1;
        dlg.Param.Edge2UseTextColor = 0;
        edge2->Refresh();
        CheckDlgButton(edge2->m_hWnd, 11048, BST_UNCHECKED);
        Click(edge2, 11048);
        s.edge2Second = dlg.Param.DoubleLine == 0 && !Enabled(edge2, 11047) && !Enabled(edge2, 11049) &&
                        !Enabled(edge2, 11052) && !Enabled(edge2, 11009) && Enabled(edge2, 11051);
        // Using the text colour makes the first colour pointless, so this check greys 11051 and
        // 11050, whatever the state of the second line.
        CheckDlgButton(edge2->m_hWnd, 11053, BST_CHECKED);
        Click(edge2, 11053);
        s.edge2First = dlg.Param.Edge2UseTextColor == 1 && !Enabled(edge2, 11051) && !Enabled(edge2, 11050);

        Step("edge");
        PresetPage* edge = dlg.Page(kEdgePage);
        // No check state is set before this click: the radio's id alone decides that the join
        // becomes 2.
        Click(edge, 11055);
        s.join = dlg.Param.EdgeJoin;
        CheckDlgButton(edge->m_hWnd, 11045, BST_CHECKED);
        Click(edge, 11045);
        s.raised = dlg.Param.EdgeRaised;

        Step("metal");
        PresetPage* metal = dlg.Page(kMetalPage);
        // Kind 2 is not the metal kind, so the click has to change two fields: 11010 selects metal
        // 5 and also moves the kind to 10.
        dlg.Param.Kind = 2;
        ResetRequests(dlg);
        Click(metal, 11010);
        s.metalKind = dlg.Param.MetalKind;
        s.kind = dlg.Param.Kind;
        s.metalForce = dlg.LastPreviewForce;
        Click(metal, 11011);
        s.metalKindStainless = dlg.Param.MetalKind;
        // For kind 6 a refresh turns on the first of the three radios 11006 to 11008 and turns the
        // other two off.
        dlg.Param.Kind = 6;
        metal->Refresh();
        s.metalRefresh6 = Checked(metal, 11006) && !Checked(metal, 11007) && !Checked(metal, 11008);
    });
    EXPECT_EQ(s.angleRowKept, 3);
    EXPECT_EQ(s.angleRow30, 3);
    EXPECT_EQ(s.angleChosen, 135.0f);
    EXPECT_EQ(s.sameAngleRequests, 0);
    EXPECT_TRUE(s.blurOnlyFor2);
    EXPECT_TRUE(s.offGreys);
    EXPECT_TRUE(s.disabledGreysAll);
    EXPECT_TRUE(s.enabledAgain);
    EXPECT_EQ(s.solidSameRequests, 1);
    EXPECT_EQ(s.reliefSameRequests, 0);
    EXPECT_EQ(s.reliefNewDirection, 1);
    EXPECT_TRUE(s.edge2Second);
    EXPECT_TRUE(s.edge2First);
    EXPECT_EQ(s.join, 2);
    EXPECT_EQ(s.raised, 1);
    EXPECT_EQ(s.metalKind, 5);
    EXPECT_EQ(s.kind, 10);
    EXPECT_EQ(s.metalForce, 0);
    EXPECT_EQ(s.metalKindStainless, 4);
    EXPECT_TRUE(s.metalRefresh6);
}

// Alt+E goes to the kind combo box while it is shown; hidden (as the strip keeps it), it takes no
// focus and the key leaves the focus where it was.
TEST(OptionPages, AltEFocusesTheKindComboAndEnterAndEscKeepEveryPage) {
    constexpr int kPages[] = {kShadowPage, kSolidPage, kReliefPage, kCutOutPage, kEdgePage, kEdge2Page, kMetalPage, kEmbossPage};
    // One entry for each page, in the order of kPages, so a failed comparison with a row of ones
    // shows by its position which page broke the rule.
    std::vector<int> kindFocused, keptWhileHidden, kept;
    WithMainDialog([&](PresetDlg& dlg) {
        for (int i : kPages) {
            Step("keys");
            PresetPage* page = dlg.Page(i);
            ASSERT_TRUE(page && page->m_hWnd) << i;
            // The keys have to reach a control that really holds the focus, so the page's children
            // are searched in order for the first one with the tab stop style.
            HWND target = GetWindow(page->m_hWnd, GW_CHILD);
            while (target && !(GetWindowLongPtrW(target, GWL_STYLE) & WS_TABSTOP)) target = GetWindow(target, GW_HWNDNEXT);
            ASSERT_TRUE(target) << i;
            SetFocus(target);
            // The combo is still hidden for this first Alt+E, so the focus has to stay on the
            // target; the same key is sent again once the combo is visible.
            PostKey(target, 'E', true);
            keptWhileHidden.push_back(GetFocus() == target ? 1 : 0);
            dlg.KindCombo.ShowWindow(SW_SHOW);
            PostKey(target, 'E', true);
            kindFocused.push_back(GetFocus() == dlg.GetDlgItem(11057) ? 1 : 0);
            // Hidden again so that the next page in the loop also starts with the combo out of
            // sight.
            dlg.KindCombo.ShowWindow(SW_HIDE);
            // Dialog handling normally turns Enter into IDOK and Esc into IDCANCEL. On a page
            // neither may destroy the page or end the main dialog's modal loop.
            PostKey(target, VK_RETURN);
            PostKey(target, VK_ESCAPE);
            kept.push_back(IsWindow(page->m_hWnd) && dlg.IsModalRunning() ? 1 : 0);
        }
    });
    EXPECT_EQ(keptWhileHidden, std::vector<int>(std::size(kPages), 1));
    EXPECT_EQ(kindFocused, std::vector<int>(std::size(kPages), 1));
    EXPECT_EQ(kept, std::vector<int>(std::size(kPages), 1));
}

}  // namespace

namespace {

// Every control of a page lies inside the page as the main dialog sizes it.
std::vector<int> ControlsOutside(PresetPage* page) {
    // A client rectangle starts at 0, 0, so right and bottom are the page's size, and the controls
    // can be compared with it once they are in page coordinates.
    RECT client;
    GetClientRect(page->m_hWnd, &client);
    std::vector<int> outside;
    // GetWindow also returns hidden and disabled children, so a control that is not visible at the
    // moment is checked as well.
    for (HWND c = GetWindow(page->m_hWnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        RECT r;
        GetWindowRect(c, &r);
        // GetWindowRect gives screen coordinates. Mapping two points converts both corners of the
        // rectangle in one call.
        MapWindowPoints(nullptr, page->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        // A control that ends exactly on the page's edge still counts as inside, as right and
        // bottom are exclusive.
        if (r.left < 0 || r.top < 0 || r.right > client.right || r.bottom > client.bottom) outside.push_back(GetDlgCtrlID(c));
    }
    return outside;
}

// Each row pairs a page with the kind and step at which the main dialog has to show it; the metal
// page comes at step 1, the others at step 2.
TEST(OptionPages, EachPageShowsAtItsStepWithItsControlsInsideIt) {
    struct Case {
        const char* shot;
        int page, kind, step;
    } cases[] = {
        {"option-shadow.png", kShadowPage, 2, 2},  {"option-solid.png", kSolidPage, 1, 2},
        {"option-relief.png", kReliefPage, 0, 2},  {"option-cutout.png", kCutOutPage, 3, 2},
        {"option-edge.png", kEdgePage, 4, 2},      {"option-edge2.png", kEdge2Page, 9, 2},
        {"option-metal.png", kMetalPage, 10, 1},   {"option-emboss.png", kEmbossPage, 8, 2},
    };
    std::vector<std::vector<int>> outside;
    std::vector<int> shown, textHidden, shots;
    bool offShot = false;
    WithMainDialog([&](PresetDlg& dlg) {
        RECT r;
        dlg.GetWindowRect(&r);
        // The size is fixed so that the layout check and the screenshots do not depend on how
        // large the dialog happens to open.
        dlg.MoveWindow(r.left, r.top, 800, 420, TRUE);
        dlg.Param.Text = u"ABC";
        // Shadow type 2 and a double line without text colour enable the controls that depend on
        // them, so the shots show those pages with their settings active.
        dlg.Param.ShadowType = 2;
        dlg.Param.DoubleLine = 1;
        dlg.Param.Edge2UseTextColor = 0;
        dlg.Param.MetalKind = 1;
        for (const Case& c : cases) {
            Step(c.shot);
            PresetPage* page = dlg.Page(c.page);
            ASSERT_TRUE(page && page->m_hWnd) << c.shot;
            // The kind has to be in place when the step changes: seven of the rows share step 2,
            // and only the kind tells which page belongs there.
            dlg.Param.Kind = c.kind;
            dlg.SetStep(c.step);
            page->Refresh();
            shown.push_back(page->IsWindowVisible() ? 1 : 0);
            // The option page has to take the place of the text page, so being visible is not
            // enough: the text page must be hidden at the same time.
            textHidden.push_back(dlg.Page(kTextPage)->IsWindowVisible() ? 0 : 1);
            outside.push_back(ControlsOutside(page));
            // RDW_UPDATENOW repaints the dialog and all its children before the call returns, and
            // the short pump then handles messages still waiting, so the capture does not catch a
            // half-drawn page.
            RedrawWindow(dlg.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            Pump(50);
            shots.push_back(CaptureWindowPng(page->m_hWnd, c.shot).empty() ? 0 : 1);
            // The shadow page is captured a second time with everything greyed, then enabled again
            // so that the dialog goes on in its normal state.
            if (c.page == kShadowPage) {
                page->EnablePage(0);
                Pump(50);
                offShot = !CaptureWindowPng(page->m_hWnd, "option-shadow-off.png").empty();
                page->EnablePage(1);
            }
        }
        dlg.SetStep(0);
    });
    const std::vector<int> ones(std::size(cases), 1);
    EXPECT_EQ(shown, ones);
    EXPECT_EQ(textHidden, ones);
    EXPECT_EQ(shots, ones);
    EXPECT_TRUE(offShot);
    ASSERT_EQ(outside.size(), std::size(cases));
    // front() would be invalid on an empty vector, but the message after a gtest check is
    // evaluated only when the check fails, and then at least one control id is there to print.
    for (size_t i = 0; i < outside.size(); ++i) EXPECT_TRUE(outside[i].empty()) << cases[i].shot << " " << outside[i].front();
}

}  // namespace
