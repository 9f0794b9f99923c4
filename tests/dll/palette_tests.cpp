// The text palette as a host's user meets it: the property dialog opened through the library from
// a host window, typed into with real keys, and looked at on the screen. Keys are injected and
// the next step waits in the library's own loop, so they take the way a user's keys take.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "framework/image32.h"
#include "host/effect_param.h"
#include "host/exec_effect.h"
#include "tests/dll/dialog_fixture.h"
#include "tests/dll/host_fixture.h"
#include "tests/support/window_test_win.h"

using namespace wintest;

namespace {

Watchdog g_watchdog(40);

// Both the face asked for by the fallback test and the marker that test uses to tell its two cases
// apart, so its table must hold this very array and not another literal with the same characters.
const wchar_t kGothic[] = L"ＭＳ Ｐゴシック";
const COLORREF kTeal = RGB(0, 128, 128);

// Plain window handles, owned by the dialog and never destroyed here. The object a script receives
// is a local of the callback in WithPalette, so steps handed to RunInLoop capture it by value
// ("[&, p]"). A reference would dangle once the script has returned and the later steps run.
struct Palette {
    HWND strip = nullptr;
    HWND page = nullptr;
    HWND Item(int id) const { return GetDlgItem(page, id); }
    HWND Edit() const { return Item(1003); }
    std::wstring Text() const { return WindowText(Edit()); }
    // Measured on the window rectangle, borders included. The tests rely on two states: a height
    // of 1 while the text is empty, and more than 40 once there is a line to show.
    int EditHeight() const {
        RECT r{};
        GetWindowRect(Edit(), &r);
        return r.bottom - r.top;
    }
    // IsWindowEnabled also answers FALSE for a null handle, so an id that the page does not have
    // reads as disabled, not as an error.
    bool Enabled(int id) const { return IsWindowEnabled(Item(id)) != FALSE; }
    // Takes the strip's rectangle and not the page's, grown by 6 pixels on each side, straight
    // from the screen. Whatever covers the strip at that moment is in the picture too.
    void Screenshot(const char* name) const {
        RECT r;
        GetWindowRect(strip, &r);
        InflateRect(&r, 6, 6);
        CaptureScreenRectPng(r, name);
    }
};

// Opens the dialog on the logo (through the third export when there are initial values) and runs
// the script on its palette.
int WithPalette(Logo& logo, std::function<void(const Palette&)> script) {
    // The call returns when the dialog has ended, and its value is the dialog's result: the tests
    // expect 1 after a send and 0 after a cancel. That is why scripts may store what they see in
    // locals of the test by reference, and why the checks on those locals come after this call.
    return WithStrip([&] { return VelmoraDll::Get().PropertyDialog(&logo.record); }, [script](HWND strip) {
        Palette p;
        p.strip = strip;
        p.page = FindTextPage(strip);
        if (!p.page) {
            // Without a page the script has nothing to work on. The failure is recorded and a
            // cancel is posted, because the dialog would otherwise go on waiting for a user and
            // the call above would not return.
            ADD_FAILURE() << "no text page";
            PostMessageW(strip, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        // Lets waiting messages run first, so that the script finds the opening focus and painting
        // done.
        Pump(100);
        script(p);
    });
}

// A dialog that should have closed by now but is still open is closed, so the test goes on.
void CloseIfStillOpen(HWND strip, const char* why) {
    // The check runs later, in the loop, since the send or cancel it watches has only been posted
    // when this is called. Both captures are by value: the caller's frame may be gone by then, and
    // the reason has to be a string that lives on, such as a literal.
    RunInLoop([strip, why] {
        // Hidden counts as closed, as does destroyed. IsWindow comes first because the handle may
        // no longer name a window.
        if (!IsWindow(strip) || !IsWindowVisible(strip)) return;
        ADD_FAILURE() << "still open: " << why;
        PostMessageW(strip, WM_COMMAND, IDCANCEL, 0);
    }, 600);
}

// A key pressed and let go, for the library's loop to take.
void Press(WORD vk) {
    // The second argument of QueueKey tells a release from a press. Leaving out the release would
    // keep the key down for the steps that follow.
    QueueKey(vk, false);
    QueueKey(vk, true);
}
// The hint's ink in a part of the text area that typing a short word leaves blank.
struct HintInk {
    int pixels = 0;  // not white
    int darkest = 255;
};
HintInk MeasureHint(const Palette& p) {
    // The rectangle is in page coordinates, 190 by 24 pixels, and is mapped to the screen because
    // the capture works on screen coordinates. It starts at x = 100 so that a word like "Logo"
    // ends before it; a longer text would be counted as hint.
    RECT r{100, 56, 290, 80};
    MapWindowPoints(p.page, nullptr, reinterpret_cast<POINT*>(&r), 2);
    const Image32 shot = CaptureScreenRect(r);
    HintInk ink;
    for (uint32_t px : shot.Pixels) {
        // The lowest channel stands for the pixel, so coloured ink counts as well as grey. A pixel
        // of (255, 255, 200) gives 200, which is below 250 and is counted; (252, 252, 252) is
        // taken for white. An area with no ink at all gives 0 pixels.
        const int grey = std::min({PixelR(px), PixelG(px), PixelB(px)});
        if (grey < 250) ++ink.pixels;
        ink.darkest = std::min(ink.darkest, grey);
    }
    return ink;
}

// The caret left of where the text starts: seen both drawn and not within a few blinks.
bool CaretBlinks(const Palette& p) {
    // One sample cannot tell a steady caret from a blinking one, so the same page pixel is polled
    // until it has been both dark (below 60) and light (above 200). Values between count as
    // neither. The wait ends as soon as both were seen; a caret that stays on, or never shows,
    // runs into the time limit and gives false.
    bool on = false, off = false;
    PumpUntil([&] {
        const COLORREF c = ClientPixel(p.page, POINT{8, 64});
        if (GetRValue(c) < 60) on = true;
        if (GetRValue(c) > 200) off = true;
        return on && off;
    }, 3000);
    return on && off;
}

// Toggle frames that are on sit on an accent plate; off ones on grey or the band.
bool LooksOn(HWND button) {
    HDC dc = GetDC(button);
    // A point near the corner, away from the picture in the middle. The plate is told by its blue
    // excess: (200, 220, 240) is on because 240 > 215, while grey (200, 200, 200) is off because
    // 200 is not above 215. A pixel that can't be read comes back as CLR_INVALID, with all
    // channels 255, and so reads as off.
    const COLORREF c = GetPixel(dc, 4, 4);
    ReleaseDC(button, dc);
    return GetBValue(c) > GetRValue(c) + 15;
}

// What the last send remembered would replace the logo's own text, face, colour and alignment.
void ForgetRememberedText() {
    HKEY key;
    // If the key can't be opened, nothing is removed and the test goes on; on a fresh profile
    // there is nothing to forget.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Brelton\\Tessvane\\", 0, KEY_WRITE, &key) != ERROR_SUCCESS) return;
    // A value that is not there makes the delete fail, which is ignored since the outcome is the
    // same.
    for (const wchar_t* name : {L"UsetText", L"FontName2", L"TextColor", L"LineStyle"}) RegDeleteValueW(key, name);
    RegCloseKey(key);
}

class PaletteTest : public ::testing::Test {
protected:
    // Runs once for each test, not for each case in a test's table. Tests that send several times
    // in a loop therefore call ForgetRememberedText again at the start of every pass.
    void SetUp() override {
        RealMouseMove(POINT{2, 2});  // nothing of the dialog under the cursor
        ForgetRememberedText();
    }
    HostWindow host;
};

// One dialog is walked through empty, typed and cleared states. Input takes effect only when the
// loop runs, so each step sends its input and leaves the looking to a nested RunInLoop step. The
// innermost step cancels the dialog, which ends WithPalette, and only then are the collected
// values judged.
TEST_F(PaletteTest, TheHintAndCaretShowUntilTypingAndComeBackWhenTheTextIsCleared) {
    Logo logo;
    logo.Set(L"");
    // One snapshot type for the three states; a state fills just the fields its step looks at, and
    // the rest keep their defaults.
    struct Seen {
        bool focused = false, blinks = false, sendOff = false, alignOff = false;
        int height = 0;
        HintInk hint, light, back;
        bool editRefocused = false, kindFocused = false, focusKept = false, allSelected = false, clickFocused = false;
    } empty, typed, cleared;
    std::wstring text;
    const int result = WithPalette(logo, [&](const Palette& p) {
        Step("empty");
        empty.focused = GetFocus() == p.Edit();
        empty.height = p.EditHeight();
        empty.sendOff = !p.Enabled(11099);
        empty.hint = MeasureHint(p);
        empty.blinks = CaretBlinks(p);
        // Waits for the drawn phase of the blink so that the picture shows the caret. The outcome
        // is not checked here, since CaretBlinks has already given the verdict.
        PumpUntil([&] { return GetRValue(ClientPixel(p.page, POINT{8, 64})) < 60; }, 2000);
        p.Screenshot("palette-empty.png");
        QueueText(L"Logo");
        RunInLoop([&, p] {
            Step("typed");
            text = p.Text();
            typed.height = p.EditHeight();
            typed.sendOff = !p.Enabled(11099);
            typed.alignOff = !p.Enabled(11081) && !p.Enabled(11090) && !p.Enabled(11091);
            typed.hint = MeasureHint(p);
            p.Screenshot("palette-one-line.png");
            // From 0 to -1 selects the whole text, so a single Delete empties the edit whatever
            // its length.
            SendMessageW(p.Edit(), EM_SETSEL, 0, -1);
            Press(VK_DELETE);
            RunInLoop([&, p] {
                Step("cleared");
                cleared.height = p.EditHeight();
                cleared.sendOff = !p.Enabled(11099);
                cleared.hint = MeasureHint(p);
                cleared.blinks = CaretBlinks(p);
                // Alt+E leaves the focus where it is: the kind list is hidden. Away from the edit
                // the hint is lighter; Alt+T comes back with everything selected.
                PostKey(p.Edit(), 'E', true, false);
                RunInLoop([&, p] {
                    Step("alt+e");
                    cleared.kindFocused = GetFocus() == GetDlgItem(p.strip, 11057);
                    cleared.focusKept = GetFocus() == p.Edit();
                    // Focus is moved to another control of the page, and the short pump lets the
                    // hint be painted in its lighter grey before it is measured.
                    SetFocus(p.Item(11094));
                    Pump(50);
                    cleared.light = MeasureHint(p);
                    // Posted to the control that now has the focus and not to the edit, so the
                    // shortcut is shown to work from elsewhere in the dialog.
                    PostKey(GetFocus(), 'T', true, false);
                    RunInLoop([&, p] {
                        Step("alt+t");
                        cleared.editRefocused = GetFocus() == p.Edit();
                        cleared.back = MeasureHint(p);
                        // A click on the hint starts typing.
                        SetFocus(p.Item(11094));
                        PostClick(p.page, POINT{150, 70});
                        RunInLoop([&, p] {
                            cleared.clickFocused = GetFocus() == p.Edit();
                            PostMessageW(p.strip, WM_COMMAND, IDCANCEL, 0);
                        }, 50);
                    }, 100);
                }, 100);
            }, 200);
        }, 200);
    });
    EXPECT_EQ(result, 0);

    EXPECT_TRUE(empty.focused);
    // With no text the edit shrinks to a single pixel, which leaves the page's own pixels, hint
    // and caret, open to the measurements.
    EXPECT_EQ(empty.height, 1);
    EXPECT_TRUE(empty.sendOff);
    EXPECT_GT(empty.hint.pixels, 50);
    EXPECT_LE(empty.hint.darkest, 150);  // the darker grey while the edit has the focus
    EXPECT_TRUE(empty.blinks);

    EXPECT_EQ(text, L"Logo");
    EXPECT_GT(typed.height, 40);
    EXPECT_FALSE(typed.sendOff);
    EXPECT_TRUE(typed.alignOff);  // one line: alignment does not matter
    EXPECT_EQ(typed.hint.pixels, 0);

    EXPECT_EQ(cleared.height, 1);
    EXPECT_TRUE(cleared.sendOff);
    EXPECT_GT(cleared.hint.pixels, 50);
    EXPECT_TRUE(cleared.blinks);
    EXPECT_FALSE(cleared.kindFocused);
    EXPECT_TRUE(cleared.focusKept);
    EXPECT_GT(cleared.light.pixels, 50);
    // Together with the pixel count this puts the unfocused hint in a band: its darkest ink is at
    // least 190, yet more than 50 pixels lie below 250.
    EXPECT_GE(cleared.light.darkest, 190);
    EXPECT_TRUE(cleared.editRefocused);
    EXPECT_LE(cleared.back.darkest, 150);
    EXPECT_TRUE(cleared.clickFocused);
}

// Checks alignment on three levels: the buttons are enabled only from the second line on, one
// button at a time looks pressed, and the last choice ends up in the stored block.
TEST_F(PaletteTest, EnterAddsALineThatEnablesAlignmentOfWhichExactlyOneButtonIsOn) {
    Logo logo;
    logo.Set(L"Top");
    bool oneLineOff = false, twoLinesOn = false, open = false;
    std::wstring twoLines;
    std::vector<std::vector<bool>> states;
    const int order[] = {2, 1, 1, 0, 1};  // right, centre, centre again, left, centre
    const int result = WithPalette(logo, [&](const Palette& p) {
        Step("one line");
        oneLineOff = !p.Enabled(11081) && !p.Enabled(11090) && !p.Enabled(11091);
        // Puts the caret behind the three letters of "Top", so Enter and the word after it make a
        // second line and do not split the first.
        SendMessageW(p.Edit(), EM_SETSEL, 3, 3);
        Press(VK_RETURN);
        QueueText(L"Line");
        RunInLoop([&, p] {
            Step("two lines");
            open = IsWindowVisible(p.strip) != FALSE;
            twoLines = p.Text();
            twoLinesOn = p.Enabled(11081) && p.Enabled(11090) && p.Enabled(11091);
            const int ids[3] = {11081, 11090, 11091};
            // The values in the order table are positions in ids. Every click is followed by a
            // pump, because the look is read from the screen and the button must have repainted
            // first. A row of three flags is kept per click.
            for (int i : order) {
                PostClick(p.Item(ids[i]), POINT{5, 5});
                Pump(30);
                std::vector<bool> on;
                for (int id : ids) on.push_back(LooksOn(p.Item(id)));
                states.push_back(on);
            }
            for (int id : ids) PostMessageW(p.Item(id), WM_MOUSELEAVE, 0, 0);  // the posted moves are over
            Pump(50);
            p.Screenshot("palette-two-lines-centre.png");
            PostClick(p.Item(11099), POINT{10, 10});
            CloseIfStillOpen(p.strip, "send button");
        }, 250);
    });
    // Longer than the delay of 600 in CloseIfStillOpen, so that its check is over before the
    // results are judged.
    Pump(700);
    EXPECT_TRUE(oneLineOff);
    EXPECT_TRUE(open);
    EXPECT_EQ(twoLines, L"Top\r\nLine");
    EXPECT_TRUE(twoLinesOn);
    // An assertion and not an expectation, because the loop below indexes the order table by row.
    // It also catches a script that never got as far as the clicks.
    ASSERT_EQ(states.size(), std::size(order));
    // Row k must be on only at order[k]. After click 0 (order 2) the row is off, off, on; click 2
    // repeats position 1, which must stay on and not toggle off.
    for (size_t k = 0; k < states.size(); ++k)
        for (int i = 0; i < 3; ++i) EXPECT_EQ(states[k][i], i == order[k]) << "click " << k << ", button " << i;
    ASSERT_EQ(result, 1);
    std::wstring stored;
    Read(logo.record.Data, &stored);
    EXPECT_EQ(stored, L"Top\r\nLine");
    // The parameter record does not carry the alignment, so the block is decoded to reach it. The
    // stored value equals the button's position: 11081 gives 0, 11090 gives 1 and 11091 gives 2.
    // The last click was at position 1.
    ExecEffect2 decoded;
    ASSERT_EQ(decoded.LoadFromLogoData(logo.record.Data, GlobalSize(logo.record.Data), 0), 1);
    EXPECT_EQ(decoded.Param.Alignment, 1);
}

TEST_F(PaletteTest, ShiftOrCtrlEnterSendsAVisibleTextAsItWasAndOnlyBreaksABlankOne) {
    struct Case {
        const wchar_t* text;
        WORD modifier;
        bool sends;
    } cases[] = {
        {L"Hello", VK_SHIFT, true},
        {L"Hello", VK_CONTROL, true},
        {L" \x3000", VK_SHIFT, false},
        {L"", VK_CONTROL, false},
    };
    // The chord is pressed on a visible text, which must be sent unchanged, and on a blank one,
    // where it must act as a line break and leave the dialog open. A space and an ideographic
    // space together count as blank, just as the empty text does.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text \"" << (c.text[0] == 'H' ? "Hello" : "blank") << "\", "
                                        << (c.modifier == VK_SHIFT ? "Shift" : "Ctrl"));
        ForgetRememberedText();
        Logo logo;
        logo.Set(c.text);
        void* before = logo.record.Data;
        std::wstring after;
        bool open = false, sendOff = false;
        const int result = WithPalette(logo, [&](const Palette& p) {
            SetFocus(p.Edit());
            SendMessageW(p.Edit(), EM_SETSEL, 2, 2);  // wherever the caret is
            // The modifier goes down before Enter and stays down while the loop takes it;
            // releasing it at once could turn the chord into a plain Enter.
            QueueKey(c.modifier, false);
            Press(VK_RETURN);
            RunInLoop([&, p] {
                Step("after the chord");
                QueueKey(c.modifier, true);
                open = IsWindow(p.strip) && IsWindowVisible(p.strip);
                // After a send the page's controls are gone or hidden, so nothing more is read
                // from them.
                if (!open) return;
                after = p.Text();
                sendOff = !p.Enabled(11099);
                if (c.modifier == VK_SHIFT) p.Screenshot("palette-blank.png");
                PostMessageW(p.strip, WM_COMMAND, IDCANCEL, 0);
            }, 300);
        });
        // Released once more outside the dialog, since the step above may not have run if the
        // dialog closed first. A modifier left down would change the keys of the next case; a
        // second release does no harm.
        QueueKey(c.modifier, true);
        Pump(100);
        if (c.sends) {
            ASSERT_EQ(result, 1);
            std::wstring stored;
            Read(logo.record.Data, &stored);
            EXPECT_EQ(stored, L"Hello");  // the line break the key typed is not kept
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(open);
            // The break goes in at the caret, which was asked for at 2 but can't lie beyond the
            // end. The two blanks have length 2 and get the break behind them; the empty text has
            // length 0 and becomes just the break.
            EXPECT_EQ(after, std::wstring(c.text).insert(std::min<size_t>(2, wcslen(c.text)), L"\r\n"));
            EXPECT_TRUE(sendOff);
            // Compares the handle, not the contents: a cancelled dialog must not even replace the
            // block.
            EXPECT_EQ(logo.record.Data, before);
        }
    }
}

TEST_F(PaletteTest, EnterOnTheSelectorOrAnAlignmentButtonSendsAndOnCloseCancels) {
    struct Case {
        int id;
        int result;
    } cases[] = {{11094, 1}, {11090, 1}, {11091, 1}, {11093, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ForgetRememberedText();
        Logo logo;
        logo.Set(L"A\r\nB");
        void* before = logo.record.Data;
        bool focused = false;
        const int result = WithPalette(logo, [&](const Palette& p) {
            SetFocus(p.Item(c.id));
            // Recorded so that the result can be put down to this control; Enter with the focus
            // elsewhere might end the dialog in another way.
            focused = GetFocus() == p.Item(c.id);
            PostKey(p.Item(c.id), VK_RETURN, false, false);
            CloseIfStillOpen(p.strip, "Enter");
        });
        Pump(700);
        EXPECT_TRUE(focused);
        EXPECT_EQ(result, c.result);
        if (c.result == 0) EXPECT_EQ(logo.record.Data, before);
    }
}

// The host's colour chooser: records how it was asked and answers as set.
struct Chooser {
    int calls = 0;
    HWND owner = nullptr;
    HWND ownerParent = nullptr, ownerGrandParent = nullptr;  // while the chooser is open
    bool ownerHasColourButton = false, parentHasFillRadios = false;
    COLORREF offered = 0;
    COLORREF answer = 0;
    // Nonzero means a colour was picked and is written back; 0 leaves the caller's colour alone.
    int result = 1;
} g_chooser;

// The callback gets no pointer to the test, so it reports through the global. The parents are
// noted during the call because the windows no longer exist when the test checks them. The offered
// colour must be read before the answer overwrites it in the same variable.
int VELMORA_CALL HostChooser(VmColor* colour, void* owner) {
    ++g_chooser.calls;
    g_chooser.owner = static_cast<HWND>(owner);
    g_chooser.ownerParent = GetParent(g_chooser.owner);
    g_chooser.ownerGrandParent = GetParent(g_chooser.ownerParent);
    g_chooser.ownerHasColourButton = GetDlgItem(g_chooser.owner, 11017) != nullptr;
    g_chooser.parentHasFillRadios = GetDlgItem(g_chooser.ownerParent, 11013) != nullptr;
    g_chooser.offered = *colour;
    if (g_chooser.result) *colour = g_chooser.answer;
    return g_chooser.result;
}

TEST_F(PaletteTest, TheColourButtonAsksTheHostsChooserAndShowsWhatItChose) {
    Logo logo;
    logo.Set(L"Colour");
    logo.record.ColorChooser = &HostChooser;
    // The global outlives a test run, so counts and answers from an earlier one are cleared before
    // the dialog opens.
    g_chooser = Chooser{};
    g_chooser.answer = kTeal;
    COLORREF initialSwatch = 0, pickedSwatch = 0, keptSwatch = 0;
    HWND page = nullptr, strip = nullptr;
    int callsAfterEnter = 0, callsAfterClick = 0;
    COLORREF offeredSecond = 0;
    const int result = WithPalette(logo, [&](const Palette& p) {
        page = p.page;
        strip = p.strip;
        HWND button = p.Item(11017);
        auto swatch = [button] {
            RECT r;
            GetClientRect(button, &r);
            return ClientPixel(button, POINT{r.right / 2, r.bottom / 2});
        };
        initialSwatch = swatch();
        SetFocus(button);
        PostKey(button, VK_RETURN, false, false);
        RunInLoop([&, p, button, swatch] {
            Step("picked");
            callsAfterEnter = g_chooser.calls;
            // Takes the focus off the button before its colour is sampled and the picture is
            // taken.
            SetFocus(p.Edit());
            Pump(100);
            pickedSwatch = swatch();
            p.Screenshot("palette-colour-picked.png");
            // A chooser that picks nothing leaves the colour.
            g_chooser.result = 0;
            PostClick(button, POINT{10, 10});
            RunInLoop([&, p, swatch] {
                Step("not picked");
                callsAfterClick = g_chooser.calls;
                offeredSecond = g_chooser.offered;
                keptSwatch = swatch();
                PostClick(p.Item(11099), POINT{10, 10});
                CloseIfStillOpen(p.strip, "send button");
            }, 150);
        }, 150);
    });
    Pump(700);
    EXPECT_EQ(callsAfterEnter, 1);
    EXPECT_EQ(callsAfterClick, 2);
    // The chooser behind the button is the fill page's colour pane: a child of the fill page,
    // which holds the fill radios, inside the strip.
    ASSERT_NE(g_chooser.owner, nullptr);
    EXPECT_NE(g_chooser.owner, page);
    EXPECT_TRUE(g_chooser.ownerHasColourButton);
    EXPECT_TRUE(g_chooser.parentHasFillRadios);
    EXPECT_EQ(g_chooser.ownerGrandParent, strip);
    // The second call is offered the colour picked in the first, so the pick reached the dialog's
    // state and not just the button's face.
    EXPECT_EQ(offeredSecond, kTeal);
    // Without this the later comparisons would prove nothing, as the button could have been teal
    // from the start.
    EXPECT_NE(initialSwatch, kTeal);
    EXPECT_EQ(pickedSwatch, kTeal);
    EXPECT_EQ(keptSwatch, kTeal);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(Read(logo.record.Data).TextColor, static_cast<VmColor>(kTeal));
}

TEST_F(PaletteTest, CloseCancelsAndLeavesTheRecord) {
    Logo logo;
    logo.Set(L"Keep");
    // An arbitrary mark that must still be there after the cancel.
    logo.record.ResetOnOk1 = 7;
    void* before = logo.record.Data;
    const int result = WithPalette(logo, [&](const Palette& p) {
        PostClick(p.Item(11093), POINT{8, 8});
        CloseIfStillOpen(p.strip, "close button");
    });
    Pump(700);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(logo.record.Data, before);
    EXPECT_EQ(logo.record.ResetOnOk1, 7);
}

TEST_F(PaletteTest, AFaceThisMachineDoesNotListBecomesTheDefaultFaceWhenAPresetIsApplied) {
    struct Case {
        const wchar_t* face;
        const wchar_t* stored;
    } cases[] = {{L"No Such Face 7", kGothic}, {L"DejaVu Sans", L"DejaVu Sans"}};
    for (const Case& c : cases) {
        // Compares pointers, not text: it holds because the first case stores kGothic itself.
        SCOPED_TRACE(testing::Message() << (c.stored == kGothic ? "unlisted" : "listed"));
        ForgetRememberedText();
        Logo logo;
        logo.Set(L"Face", 2, c.face);
        const int result = WithPalette(logo, [&](const Palette& p) {
            HWND list = GetDlgItem(p.strip, 1004);
            // LB_SETCURSEL does not notify the parent, so the LBN_SELCHANGE a user's click would
            // cause is sent by hand in the next statement. Without it the preset would be selected
            // but not applied.
            SendMessageW(list, LB_SETCURSEL, 0, 0);
            SendMessageW(p.strip, WM_COMMAND, MAKEWPARAM(1004, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
            // Here 11081 goes to the strip, where it sends the text. On the page the same id
            // belongs to the left alignment button, so the window it is addressed to matters.
            Notify(p.strip, 11081);
            CloseIfStillOpen(p.strip, "send");
        });
        Pump(700);
        ASSERT_EQ(result, 1);
        EXPECT_EQ(std::wstring(Read(logo.record.Data).FontName), c.stored);
    }
}

// The installed faces the popup lists, each once, in its order.
std::vector<std::wstring> ListedFaces() {
    std::vector<std::wstring> faces;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesW(
        screen, nullptr,
        [](const LOGFONTW* f, const TEXTMETRICW*, DWORD type, LPARAM lp) -> int {
            const int cs = f->lfCharSet;
            // Names starting with @ are the variants for vertical writing and are left out. The
            // filter has to match the popup's, because the popup test works out the expected face
            // from this list.
            if ((type & TRUETYPE_FONTTYPE) && f->lfFaceName[0] != L'@' && (cs == 0 || cs == 1 || cs == 128))
                reinterpret_cast<std::vector<std::wstring>*>(lp)->push_back(f->lfFaceName);
            // Nonzero keeps the enumeration going; 0 would end it after the first face.
            return 1;
        },
        reinterpret_cast<LPARAM>(&faces));
    ReleaseDC(nullptr, screen);
    // unique removes only neighbours that are equal, so sorting comes first: B, A, B becomes A, B,
    // B and then A, B. The sorted order is also what makes "the next face" well defined.
    std::sort(faces.begin(), faces.end());
    faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
    return faces;
}

TEST_F(PaletteTest, TheSelectorsPopupListPicksTheFaceThatIsSent) {
    const std::vector<std::wstring> faces = ListedFaces();
    const auto current = std::find(faces.begin(), faces.end(), L"DejaVu Sans");
    // The two assertions must stay in this order: stepping past the face is only valid once it has
    // been found, and the next one is read at the end of the test. The test therefore needs a
    // machine with this face and at least one listed after it.
    ASSERT_NE(current, faces.end());
    ASSERT_NE(current + 1, faces.end());
    Logo logo;
    logo.Set(L"Face", 2, L"DejaVu Sans");
    bool opened = false, closed = false;
    const int result = WithPalette(logo, [&](const Palette& p) {
        PostClick(p.Item(11094), POINT{40, 12});
        RunInLoop([&, p] {
            Step("popup open");
            HWND popup = FindFontPopup();
            opened = popup != nullptr;
            if (!popup) {
                PostMessageW(p.strip, WM_COMMAND, IDCANCEL, 0);
                return;
            }
            RECT a, b;
            GetWindowRect(p.strip, &a);
            GetWindowRect(popup, &b);
            // The popup can reach beyond the strip, so the picture covers both rectangles.
            UnionRect(&a, &a, &b);
            InflateRect(&a, 6, 6);
            CaptureScreenRectPng(a, "palette-font-popup.png");
            // The list opens on the logo's current face, so one step down and Enter choose its
            // successor in ListedFaces.
            PostKey(popup, VK_DOWN, false, false);
            PostKey(popup, VK_RETURN, false, false);
            RunInLoop([&, p, popup] {
                Step("picked");
                closed = !IsWindowVisible(popup);
                p.Screenshot("palette-font-picked.png");
                PostClick(p.Item(11099), POINT{10, 10});
                CloseIfStillOpen(p.strip, "send button");
            }, 300);
        }, 400);
    });
    Pump(700);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(closed);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(std::wstring(Read(logo.record.Data).FontName), *(current + 1));
}

// A logo made by a host: its own text, face, colour and alignment.
void MakeHostLogo(Logo& logo, const std::wstring& text, const std::wstring& face, COLORREF colour, int alignment) {
    ParamW p{};
    p.Flags = VM_PARAM_KIND | VM_PARAM_TEXT | VM_PARAM_FONT | VM_PARAM_TEXTCOLOR;
    p.Kind = 2;
    // Text takes a writable pointer, so the constant argument is copied. The copy has to live
    // until SetParam2 has returned.
    std::wstring t = text;
    p.Text = &t[0];
    // Copies at most one character less than the array holds. The record was zeroed above, so even
    // a name that is cut off ends with a null.
    wcsncpy(p.FontName, face.c_str(), sizeof p.FontName / sizeof p.FontName[0] - 1);
    p.TextColor = colour;
    void* block = VelmoraDll::Get().SetParam2(nullptr, &p);
    // A failed assertion leaves this helper but not the test that called it; the logo then keeps
    // the block it had.
    ASSERT_NE(block, nullptr);
    // The parameter record has no alignment: it is set on the decoded block.
    ExecEffect2 e;
    ASSERT_EQ(e.LoadFromLogoData(block, GlobalSize(block), 0), 1);
    GlobalFree(block);
    e.Param.Alignment = alignment;
    // The record owns its block, so the old one is freed before the new handle replaces it.
    if (logo.record.Data) GlobalFree(logo.record.Data);
    logo.record.Data = e.SaveToLogoData();
}

COLORREF SwatchColour(HWND button) {
    RECT r;
    GetClientRect(button, &r);
    return ClientPixel(button, POINT{r.right / 2, r.bottom / 2});
}

TEST_F(PaletteTest, AnOpenedLogoShowsAndKeepsItsOwnTextFaceColourAndAlignment) {
    const COLORREF green = RGB(0, 160, 0);
    {
        // Another logo sent first: what it leaves remembered must not reach the next one.
        Logo first;
        first.Set(L"A", 2, L"DejaVu Serif");
        const int sent = WithPalette(first, [](const Palette& p) {
            Notify(p.strip, 11081);
            CloseIfStillOpen(p.strip, "first send");
        });
        Pump(300);
        ASSERT_EQ(sent, 1);
    }
    // ForgetRememberedText is deliberately not called between the two dialogs. The serif face of
    // the first send stays remembered, and the second logo has to win against it.
    Logo logo;
    MakeHostLogo(logo, L"Existing\r\nLogo", L"DejaVu Sans", green, 2);
    std::wstring shown;
    COLORREF swatch = 0;
    // Both flags start as the opposite of what is expected, so a script that never ran can't pass.
    bool rightOn = false, centreOn = true;
    const int result = WithPalette(logo, [&](const Palette& p) {
        Step("opened");
        shown = p.Text();
        swatch = SwatchColour(p.Item(11017));
        for (int id : {11081, 11090, 11091}) PostMessageW(p.Item(id), WM_MOUSELEAVE, 0, 0);
        Pump(50);
        rightOn = LooksOn(p.Item(11091));
        centreOn = LooksOn(p.Item(11090));
        p.Screenshot("palette-opened-logo.png");
        Notify(p.strip, 11081);  // sent untouched
        CloseIfStillOpen(p.strip, "send");
    });
    Pump(300);
    EXPECT_EQ(shown, L"Existing\r\nLogo");
    EXPECT_EQ(swatch, green);
    EXPECT_TRUE(rightOn);
    EXPECT_FALSE(centreOn);
    ASSERT_EQ(result, 1);
    std::wstring stored;
    const ParamW after = Read(logo.record.Data, &stored);
    EXPECT_EQ(stored, L"Existing\r\nLogo");
    EXPECT_EQ(std::wstring(after.FontName), L"DejaVu Sans");
    EXPECT_EQ(after.TextColor, static_cast<VmColor>(green));
    ExecEffect2 decoded;
    ASSERT_EQ(decoded.LoadFromLogoData(logo.record.Data, GlobalSize(logo.record.Data), 0), 1);
    EXPECT_EQ(decoded.Param.Alignment, 2);
}

TEST_F(PaletteTest, AltEWithTheKindListHiddenLeavesTheFocusAndTheListedKind) {
    Logo logo;
    logo.Set(L"Kind", 2);
    HWND focusAfter = nullptr, edit = nullptr;
    // Two different start values, neither of them the -1 that CB_GETCURSEL gives for no selection.
    // If the steps don't run, the comparison fails.
    LRESULT kindBefore = -2, kindAfter = -3;
    const int result = WithPalette(logo, [&](const Palette& p) {
        edit = p.Edit();
        SetFocus(p.Edit());
        kindBefore = SendDlgItemMessageW(p.strip, 11057, CB_GETCURSEL, 0, 0);
        PostKey(p.Edit(), 'E', true, false);
        // If Alt+E had moved the focus to the hidden list, these two keys would change its
        // selection, which the comparison with kindBefore would show.
        PostKey(p.Edit(), VK_DOWN, false, false);
        PostKey(p.Edit(), VK_DOWN, false, false);
        RunInLoop([&, p] {
            Step("after alt+e");
            focusAfter = GetFocus();
            kindAfter = SendDlgItemMessageW(p.strip, 11057, CB_GETCURSEL, 0, 0);
            Notify(p.strip, 11081);
            CloseIfStillOpen(p.strip, "send");
        }, 100);
    });
    Pump(300);
    EXPECT_EQ(focusAfter, edit);
    EXPECT_EQ(kindAfter, kindBefore);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(Read(logo.record.Data).Kind, 2);
}

// Dark pixels of a frame a few pixels in from a button's edges: where the focus mark runs.
int FocusMarkPixels(HWND button) {
    RECT r;
    GetClientRect(button, &r);
    RECT s = r;
    MapWindowPoints(button, nullptr, reinterpret_cast<POINT*>(&s), 2);
    const Image32 shot = CaptureScreenRect(s);
    int dark = 0;
    // Walks along row 2, leaving out 3 pixels at either end where the corners are. The highest
    // channel must be below 90, so only near-black counts: (80, 80, 80) does, a strong blue such
    // as (0, 0, 200) does not.
    for (int x = 3; x < shot.Width - 3; ++x) {
        const uint32_t px = shot.At(x, 2);
        if (std::max({PixelR(px), PixelG(px), PixelB(px)}) < 90) ++dark;
    }
    return dark;
}

TEST_F(PaletteTest, SpaceClicksAFocusedImageButtonThatShowsAFocusMark) {
    struct Case {
        const char* what;
        int id;
        int result;      // how the dialog ends
        int alignment;   // stored after the send, or -1
        const char* file;
    } cases[] = {
        {"close", 11093, 0, -1, "close"},
        {"send", 11099, 1, -1, "send"},
        {"left alignment", 11081, 1, 0, "left"},
        {"right alignment", 11091, 1, 2, "right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetRememberedText();
        Logo logo;
        logo.Set(L"Two\r\nLines");
        void* before = logo.record.Data;
        int markFocused = -1, markElsewhere = -1;
        const int result = WithPalette(logo, [&](const Palette& p) {
            HWND button = p.Item(c.id);
            PostMessageW(button, WM_MOUSELEAVE, 0, 0);
            // The row is first measured with the focus in the edit and must hold no dark pixel.
            // Only then do the dark pixels found with the button focused count as the focus mark
            // and not as part of its picture.
            SetFocus(p.Edit());
            Pump(50);
            markElsewhere = FocusMarkPixels(button);
            SetFocus(button);
            Pump(50);
            markFocused = FocusMarkPixels(button);
            p.Screenshot((std::string("palette-focus-") + c.file + ".png").c_str());
            PostKey(button, VK_SPACE, false, false);
            RunInLoop([&, p] {
                // Space on close or send has already ended the dialog. On an alignment button it
                // only changes the alignment, so the text is sent from here to get a stored value
                // to check.
                if (!IsWindow(p.strip) || !IsWindowVisible(p.strip)) return;
                if (c.alignment >= 0) Notify(p.strip, 11081);
                CloseIfStillOpen(p.strip, "Space");
            }, 150);
        });
        Pump(300);
        EXPECT_EQ(markElsewhere, 0);
        EXPECT_GT(markFocused, 2);
        EXPECT_EQ(result, c.result);
        if (c.result == 0) {
            EXPECT_EQ(logo.record.Data, before);
        }
        if (c.alignment >= 0 && result == 1) {
            ExecEffect2 decoded;
            ASSERT_EQ(decoded.LoadFromLogoData(logo.record.Data, GlobalSize(logo.record.Data), 0), 1);
            EXPECT_EQ(decoded.Param.Alignment, c.alignment);
        }
    }
}

TEST_F(PaletteTest, TheSelectorOpensItsListFromTheKeyboard) {
    struct Case {
        const char* what;
        WORD key;
        bool alt;
    } cases[] = {{"Space", VK_SPACE, false}, {"F4", VK_F4, false}, {"Alt+Down", VK_DOWN, true}};
    // Every pass ends in a cancel and nothing is sent, so no remembered text needs clearing
    // between them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Logo logo;
        logo.Set(L"Face", 2, L"DejaVu Sans");
        bool opened = false;
        const int result = WithPalette(logo, [&](const Palette& p) {
            SetFocus(p.Item(11094));
            PostKey(p.Item(11094), c.key, c.alt, false);
            RunInLoop([&, p] {
                Step("popup");
                HWND popup = FindFontPopup();
                opened = popup != nullptr;
                // Escape is for the popup alone. The cancel for the strip waits for a later step,
                // when the popup has had time to close.
                if (popup) PostKey(popup, VK_ESCAPE, false, false);
                RunInLoop([p] { PostMessageW(p.strip, WM_COMMAND, IDCANCEL, 0); }, 200);
            }, 300);
        });
        Pump(300);
        EXPECT_TRUE(opened);
        EXPECT_EQ(result, 0);
    }
}

// What a window receives while the test looks: counted by a procedure put in front of its own.
struct MessageCounter {
    // A window procedure gets no pointer to its object, so live counters are listed here and found
    // by their window handle.
    static std::vector<MessageCounter*>& All() {
        static std::vector<MessageCounter*> all;
        return all;
    }
    HWND hwnd = nullptr;
    WNDPROC previous = nullptr;
    int erases = 0, selectorDraws = 0, blinkTicks = 0;
    explicit MessageCounter(HWND h) : hwnd(h) {
        All().push_back(this);
        previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
    }
    // Puts back the procedure found at construction, unless the window has already been destroyed,
    // and takes the counter off the list so that Proc can't reach a dead object.
    ~MessageCounter() {
        if (IsWindow(hwnd)) SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        All().erase(std::find(All().begin(), All().end(), this));
    }
    void Reset() { erases = selectorDraws = blinkTicks = 0; }
    // Counts and then passes every message on, so the window behaves as before. The search stops
    // at the first counter for the window: a second one on the same window would count nothing.
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
        for (MessageCounter* c : All()) {
            if (c->hwnd != h) continue;
            if (m == WM_ERASEBKGND) ++c->erases;
            if (m == WM_TIMER && wp == 1001) ++c->blinkTicks;
            // Owner-drawn controls send WM_DRAWITEM to their parent, so the selector's redraws are
            // counted at the page.
            if (m == WM_DRAWITEM && reinterpret_cast<const DRAWITEMSTRUCT*>(lp)->CtlID == 11094) ++c->selectorDraws;
            return CallWindowProcW(c->previous, h, m, wp, lp);
        }
        return DefWindowProcW(h, m, wp, lp);
    }
};

TEST_F(PaletteTest, TypingIntoAVisibleTextRepaintsNeitherThePageNorTheSelectorAndStopsTheBlink) {
    Logo logo;
    logo.Set(L"");
    // The expected counts are 0, so -1 marks a step that was not reached.
    int erases = -1, selectorDraws = -1, blinkTicks = -1, emptyTicks = -1;
    std::wstring typed;
    const int result = WithPalette(logo, [&](const Palette& p) {
        // Shared by the nested steps, which outlive the script. The counter comes off the page
        // when the last step holding it is gone.
        auto counter = std::make_shared<MessageCounter>(p.page);
        // Empty: the caret blinks.
        PumpUntil([&] { return counter->blinkTicks >= 2; }, 3000);
        emptyTicks = counter->blinkTicks;
        QueueText(L"a");
        RunInLoop([&, p, counter] {
            Step("first letter");
            // The first letter replaces the hint and makes the edit grow, which may well repaint
            // the page. Counting starts afresh after it, so only the letters typed into an already
            // visible text are judged.
            counter->Reset();
            QueueText(L"bcd");
            RunInLoop([&, p, counter] {
                Step("typed");
                // Longer than a blink: a timer still running would tick.
                Pump(1400);
                typed = p.Text();
                erases = counter->erases;
                selectorDraws = counter->selectorDraws;
                blinkTicks = counter->blinkTicks;
                PostMessageW(p.strip, WM_COMMAND, IDCANCEL, 0);
            }, 100);
        }, 200);
    });
    Pump(200);
    EXPECT_EQ(result, 0);
    EXPECT_GE(emptyTicks, 2);
    EXPECT_EQ(typed, L"abcd");
    EXPECT_EQ(erases, 0);
    EXPECT_EQ(selectorDraws, 0);
    EXPECT_EQ(blinkTicks, 0);
}

// With two lines every control of the palette is enabled: Tab visits each, in the page's order.
TEST_F(PaletteTest, TabReachesEveryVisibleControlOfThePalette) {
    Logo logo;
    logo.Set(L"Two\r\nLines");
    std::vector<int> order;
    const int result = WithPalette(logo, [&](const Palette& p) {
        SetFocus(p.Item(11094));
        // The step schedules itself again after each Tab, so the function has to outlive the
        // script that builds it and is held by shared pointer.
        auto step = std::make_shared<std::function<void(int)>>();
        *step = [&, p, step](int left) {
            order.push_back(GetDlgCtrlID(GetFocus()));
            if (left == 0) {
                PostMessageW(p.strip, WM_COMMAND, IDCANCEL, 0);
                return;
            }
            PostKey(GetFocus(), VK_TAB, false, false);
            // The focus moves only when the posted Tab has been handled; the next control is
            // therefore noted in a later step.
            RunInLoop([step, left] { (*step)(left - 1); }, 30);
        };
        // Eight Tabs give nine entries, as the starting control is noted before the first one.
        // Seven more controls follow the selector, so the eighth Tab must come back to it.
        RunInLoop([step] { (*step)(8); }, 30);
    });
    Pump(200);
    EXPECT_EQ(result, 0);
    // Selector, colour, the three alignments, send, close, the text, and round again; nothing
    // hidden takes the focus on the way.
    const std::vector<int> expected{11094, 11017, 11081, 11090, 11091, 11099, 11093, 1003, 11094};
    EXPECT_EQ(order, expected);
}

}  // namespace
