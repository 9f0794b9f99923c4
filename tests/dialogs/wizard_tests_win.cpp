// The detailed-settings wizard opened by the details command (1009) of a real main dialog linked
// into the test program, driven by clicks and keys from inside its own loop; the main dialog's and
// the wizard's members are reached to see what each step did.
#include <windows.h>

#define VELMORA_BUILDING_DLL  // the exports are linked into this program

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialogs/edit_dlg_win.h"
#include "dialogs/preset_dlg_win.h"
#include "dialogs/preset_text_dlg_win.h"
#include "dialogs/wizard_pages_win.h"
#include "effects/shared_state.h"
#include "framework/win/wtext.h"
#include "host/image_helpers.h"
#include "host/registry_win.h"
#include "host/velmora2.h"
#include "tests/dll/dialog_fixture.h"
#include "tests/support/window_test_win.h"

using namespace wintest;

namespace {

Watchdog g_watchdog(40);

// Returns null both when no such window is open and when the one found is not an EditDlg:
// FromHandlePermanent gives back just an object already attached to the handle, and the
// dynamic_cast drops dialogs of another class. The caller has one failure case to test.
EditDlg* FindWizard() {
    HWND h = FindThreadWindow(L"#32770", L"Dialog");
    return h ? dynamic_cast<EditDlg*>(CWnd::FromHandlePermanent(h)) : nullptr;
}

// The page of the wizard's step that is on screen, or -1.
int ShownPage(const EditDlg& w) {
    int shown = -1;
    // The scan goes on after the first visible page so that an overlap is noticed. -2, like -1,
    // equals no page index, so a test comparing with an expected page fails on both.
    for (int i = 0; i < kWizardPageCount; ++i)
        if (w.Pages[i] && w.Pages[i]->IsWindowVisible()) {
            if (shown >= 0) return -2;  // two at once
            shown = i;
        }
    return shown;
}

// The tests read the page on screen and the parameters on the line after a click, so the click has
// to be fully handled by the time this returns.
void Click(HWND h) { PostClick(h, POINT{6, 6}); }
void Click(const CWnd& c) { Click(c.m_hWnd); }

// A combo box's row chosen as a user chooses it: selected, then its change reported to its page.
void Choose(HWND page, int id, int row) {
    // CB_SETCURSEL makes a combo box change its row without sending CBN_SELCHANGE, so the page
    // would not hear of it; the notice is sent by hand. Both messages are sent, not posted, so the
    // page's fields can be read as soon as this returns.
    HWND combo = GetDlgItem(page, id);
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

// A trackbar's notice as it sends it to its page.
void Scroll(HWND page, int id, int code, int pos = 0) {
    // The notice goes to the page and the trackbar itself receives nothing. A thumb position read
    // afterwards is therefore one the page has set, which is how the relief test sees the clamped
    // value come back to the control. `pos` matters for the thumb codes; line, page, top and
    // bottom steps leave it 0.
    SendMessageW(page, WM_HSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}

std::wstring Text(HWND h) { return WindowText(h); }

// Closing a wizard stores its position, so without this one test would decide where the next one's
// wizard opens. The stored "Screen" value is left as it is.
void ForgetWizardPosition() {
    HKEY key;
    // A missing key means nothing has been stored yet, which is the state wanted. The deletes
    // below ignore their results for the same reason: a value that is not there is no failure.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRegistryKeyPath, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return;
    RegDeleteValueW(key, L"Position-Edit");
    for (const wchar_t* name : {L"UsetText", L"FontName2", L"TextColor", L"LineStyle"}) RegDeleteValueW(key, name);
    RegCloseKey(key);
}

// A missing key, a missing value and an empty value all come back as an empty string, so a test
// expecting some text fails on each of them without a check of its own.
std::wstring StoredValue(const wchar_t* name) {
    DSCtrlRegist reg;
    WString text;
    if (!reg.Open(HKEY_CURRENT_USER, kRegistryKeyPath, KEY_READ) || !reg.ReadText(name, text)) return L"";
    return W(text);
}

// Picks a colour unlike the one given to the standard dialog, RGB(10, 200, 30), so the stored
// value tells which of the two choosers was asked. The colour test repeats this value as its
// expectation; change both together.
int VELMORA_CALL HostPicksOlive(VmColor* colour, void*) {
    *colour = RGB(128, 128, 0);
    return 1;
}

// Holds one main dialog for all the Run calls of a test, so a test can open the wizard several
// times and see what the earlier rounds stored. `dlg` is declared after `host` and `record`, and
// is therefore destroyed before them.
class WizardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no dialog is opened
        // when GDI+ could not be started.
        ASSERT_TRUE(GdiplusReady());
        // Parks the pointer outside the host window, whose top left corner is at (60, 60).
        RealMouseMove(POINT{2, 2});
        ForgetWizardPosition();
    }

    // Opens the main dialog, sets its parameters with `prepare`, opens the wizard with the
    // details command and runs `script` on it; then `after` on the main dialog once the wizard has
    // ended with `result`. The main dialog is cancelled at the end.
    void Run(const std::function<void(EffectParam&)>& prepare, const std::function<void(EditDlg&)>& script,
             const std::function<void(PresetDlg&)>& after = nullptr) {
        // Handed over on each Run, after the test has had its chance to change `record`, as the
        // colour test does with ColorChooser.
        dlg.SetHostRecord(&record);
        WithStrip([&] { return static_cast<int>(dlg.DoModal()); }, [&](HWND strip) {
            prepare(dlg.Param);
            // `prepare` writes dlg.Param directly, past the controls. The text box is brought into
            // line here, so that it starts with the same text as the parameters.
            if (presetTextDlg* page = dlg.TextPage()) page->SetEditText(dlg.Param.Text);
            // Has to be queued before the details command is sent: that SendMessageW does not
            // return until the wizard has ended, so the script can run nowhere but inside the
            // wizard's own loop.
            RunInLoop([&] {
                Step("wizard");
                EditDlg* w = FindWizard();
                // Recorded as a failure of its own because `wizardClosed` would not show it: with
                // `wizard` still null, IsWindow is false and the wizard counts as closed.
                if (!w) {
                    ADD_FAILURE() << "no wizard";
                    return;
                }
                // The bare handle is kept so that the window can be checked after the modal call
                // is over, without touching the EditDlg object.
                wizard = w->m_hWnd;
                script(*w);
                // The handle is checked first, so `w` is asked only while its window exists.
                // Ending a wizard that the script left open lets the waiting SendMessageW return;
                // otherwise the test would hang there instead of failing.
                if (IsWindow(wizard) && w->IsModalRunning()) {
                    ADD_FAILURE() << "the wizard is still open";
                    w->EndDialog(IDCANCEL);
                }
            });
            Step("details");
            // Blocks for the wizard's whole life. The lines after it see the main dialog once
            // Finish or Cancel has had its effect, and before the main dialog itself is cancelled.
            SendMessageW(strip, WM_COMMAND, MAKEWPARAM(1009, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(strip, 1009)));
            wizardClosed = !IsWindow(wizard);
            if (after) after(dlg);
            // Posted, not sent, so the command waits in the queue instead of closing the main
            // dialog in the middle of this callback.
            PostMessageW(strip, WM_COMMAND, IDCANCEL, 0);
        });
    }

    HostWindow host{RECT{60, 60, 760, 360}};
    LogoRecord record{};
    PresetDlg dlg;
    HWND wizard = nullptr;
    bool wizardClosed = false;
};

TEST_F(WizardTest, EachKindWalksItsPagesAndFinishesOnTheLast) {
    // Array entries left out of `shots` are null, and null means no picture: kind 1 captures just
    // its third page and kind 17 captures nothing.
    struct Case { int kind; std::vector<int> pages; const char* shots[4]; } cases[] = {
        {0, {kWizardText, kWizardFill, kWizardRelief, kWizardShadow},
         {"wizard-text.png", "wizard-fill.png", "wizard-relief.png", "wizard-shadow.png"}},
        {1, {kWizardText, kWizardFill, kWizardSolid}, {nullptr, nullptr, "wizard-solid.png"}},
        {17, {kWizardText, kWizardFill, kWizardShadow}, {}},
    };
    for (const Case& c : cases) {
        std::vector<int> shown;
        std::vector<std::wstring> captions;
        std::vector<bool> back;
        bool finishedBeforeLast = false;
        Run([&](EffectParam& p) { p.Kind = c.kind; p.Text = u"Wizard"; }, [&](EditDlg& w) {
            for (size_t i = 0; i < c.pages.size(); ++i) {
                // Page, caption and Back state are noted before the click, so entry i of each list
                // describes step i. For kind 0 that gives four entries, and the fourth click is
                // the one that finishes.
                shown.push_back(ShownPage(w));
                captions.push_back(Text(w.NextButton.m_hWnd));
                back.push_back(w.BackButton.IsWindowEnabled() != FALSE);
                if (c.shots[i]) CaptureWindowPng(w.m_hWnd, c.shots[i]);
                Click(w.NextButton);
                // The click on the last page is meant to end the wizard and is left out. With
                // three pages, the clicks at i = 0 and 1 must leave it open and the one at i = 2
                // may close it.
                if (i + 1 < c.pages.size() && !w.IsModalRunning()) finishedBeforeLast = true;
            }
        }, [&](PresetDlg& d) { EXPECT_EQ(d.Param.Kind, c.kind); });
        EXPECT_TRUE(wizardClosed) << c.kind;
        EXPECT_FALSE(finishedBeforeLast) << c.kind;
        EXPECT_EQ(shown, c.pages) << c.kind;
        // Fatal, because the loop below uses one index for the captions, the Back states and the
        // expected pages.
        ASSERT_EQ(captions.size(), c.pages.size());
        for (size_t i = 0; i < captions.size(); ++i) {
            EXPECT_EQ(captions[i], i + 1 == c.pages.size() ? L"完了(&N)>" : L"次へ(&N)>") << c.kind << " " << i;
            EXPECT_EQ(back[i], i > 0) << c.kind << " " << i;
        }
    }
}

TEST_F(WizardTest, BackReturnsAndAKindChosenOnTheTextPageGivesItsPages) {
    std::vector<int> shown;
    bool backOffAtStart = false, backOnAfterNext = false, backOffAgain = false;
    std::wstring lastCaption;
    // Kind 2 would show the shadow as its third page. Finding the relief page there after the
    // choice below proves that the steps follow the kind chosen in the wizard and not the one it
    // was opened with.
    Run([](EffectParam& p) { p.Kind = 2; p.Text = u"Kinds"; }, [&](EditDlg& w) {
        HWND text = w.Page(kWizardText)->m_hWnd;
        backOffAtStart = !w.BackButton.IsWindowEnabled();
        Click(w.BackButton);  // nothing at the first step
        shown.push_back(ShownPage(w));
        Click(w.NextButton);
        backOnAfterNext = w.BackButton.IsWindowEnabled() != FALSE;
        shown.push_back(ShownPage(w));
        // BM_CLICK is sent, so Back has done its work when the next line looks at the button.
        SendMessageW(w.BackButton.m_hWnd, BM_CLICK, 0, 0);
        backOffAgain = !w.BackButton.IsWindowEnabled();
        shown.push_back(ShownPage(w));
        // Relief is the first row of the kind list.
        Choose(text, 11003, FindChoiceValue(LogoKindChoices, LogoKindCount(), 0));
        // From the text page, three clicks show the fill, relief and shadow pages. The fourth,
        // after the loop, presses the last page's finishing button.
        for (int i = 0; i < 3; ++i) {
            Click(w.NextButton);
            shown.push_back(ShownPage(w));
        }
        lastCaption = Text(w.NextButton.m_hWnd);
        Click(w.NextButton);
    }, [](PresetDlg& d) { EXPECT_EQ(d.Param.Kind, 0); });
    EXPECT_TRUE(backOffAtStart);
    EXPECT_TRUE(backOnAfterNext);
    EXPECT_TRUE(backOffAgain);
    EXPECT_EQ(shown, (std::vector<int>{kWizardText, kWizardFill, kWizardText, kWizardFill, kWizardRelief, kWizardShadow}));
    EXPECT_EQ(lastCaption, L"完了(&N)>");
    EXPECT_TRUE(wizardClosed);
}

TEST_F(WizardTest, CancelKeepsTheMainDialogsParametersAndFinishCopiesThemBackToThePalette) {
    // Both rounds use the same main dialog. `prepare` puts kind 2 and "Before" back each time, so
    // the finishing round does not lean on what the cancelled one left.
    for (bool finish : {false, true}) {
        std::wstring palette;
        int mainKind = -1;
        std::u16string mainText;
        Run([](EffectParam& p) { p.Kind = 2; p.Text = u"Before"; }, [&](EditDlg& w) {
            HWND edit = w.TextPage()->TextEdit.m_hWnd;
            SetFocus(edit);
            // Selects the whole text, so that the typed characters replace "Before" instead of
            // being added to it.
            SendMessageW(edit, EM_SETSEL, 0, -1);
            QueueText(L"After");
            // The characters are only queued above; pumping lets the edit box take them and the
            // page store them before the kind is changed.
            Pump(200);
            Choose(w.Page(kWizardText)->m_hWnd, 11003, FindChoiceValue(LogoKindChoices, LogoKindCount(), 4));
            if (!finish) {
                Click(w.CancelButton);
                return;
            }
            // Kind 4 has four pages (text, fill, edge, shadow), so the fourth click finishes. The
            // IsModalRunning test keeps the loop from clicking in a wizard that has already ended.
            for (int i = 0; i < 4 && w.IsModalRunning(); ++i) Click(w.NextButton);
        }, [&](PresetDlg& d) {
            mainKind = d.Param.Kind;
            mainText = d.Param.Text.str();
            // The parameters and the palette's text box are read separately, since finishing has
            // to update both; either could be right while the other still says "Before".
            if (presetTextDlg* page = d.TextPage()) palette = Text(page->TextEdit.m_hWnd);
        });
        EXPECT_TRUE(wizardClosed);
        EXPECT_EQ(mainKind, finish ? 4 : 2) << finish;
        EXPECT_EQ(mainText, finish ? u"After" : u"Before") << finish;
        EXPECT_EQ(palette, finish ? L"After" : L"Before") << finish;
    }
}

TEST_F(WizardTest, TheReliefPageEditsTheReliefGroupAndLeavesTheSolidFields) {
    int light[4] = {}, direction = -1, sliderAfterEnd = -1;
    Run([](EffectParam& p) {
        p.Kind = 0;
        p.Text = u"Relief";
        p.ReliefLight = 5;
        p.ReliefDirection = 0;
        // 3 and 4 differ from the 1 and 2 that the relief fields end with, so a relief value
        // written into the wrong field would show up in the checks below.
        p.Extra[0] = 3;
        p.Extra[2] = 4;
    }, [&](EditDlg& w) {
        Click(w.NextButton);
        Click(w.NextButton);
        auto* page = static_cast<EditReliefDlg*>(w.Page(kWizardRelief));
        light[0] = page->LightSlider.GetPos();
        // The steps run 5 to 6 for one line, to 10 for the end of the range, and then to 1 for the
        // top.
        Scroll(page->m_hWnd, 11033, TB_LINEDOWN);
        light[1] = w.Param.ReliefLight;
        Scroll(page->m_hWnd, 11033, TB_BOTTOM);
        light[2] = w.Param.ReliefLight;
        // Read from the control, not from the field: the notice did not move the thumb, so 10 here
        // means that the page wrote the stored value back.
        sliderAfterEnd = page->LightSlider.GetPos();
        Scroll(page->m_hWnd, 11033, TB_TOP);
        light[3] = w.Param.ReliefLight;
        Choose(page->m_hWnd, 11009, 2);
        direction = w.Param.ReliefDirection;
        // One click leaves the relief page for the shadow page and the second finishes, which
        // copies the parameters to the main dialog for the checks that follow.
        Click(w.NextButton);
        Click(w.NextButton);
    }, [](PresetDlg& d) {
        EXPECT_EQ(d.Param.ReliefLight, 1);
        EXPECT_EQ(d.Param.ReliefDirection, 2);
        EXPECT_EQ(d.Param.Extra[0], 3);
        EXPECT_EQ(d.Param.Extra[2], 4);
    });
    EXPECT_EQ(light[0], 5);
    EXPECT_EQ(light[1], 6);
    EXPECT_EQ(light[2], 10);
    EXPECT_EQ(sliderAfterEnd, 10);
    EXPECT_EQ(light[3], 1);  // Home is 0, below the range
    EXPECT_EQ(direction, 2);
}

TEST_F(WizardTest, SlidersStepFromTheFieldAndKeysMoveTheFieldWithTheControl) {
    float width[2] = {};
    int widthShown = -1, alphaEnd = -1, alphaShown = -1, alphaHome = -1;
    Run([](EffectParam& p) {
        p.Kind = 4;
        p.Text = u"Edge";
        // The slider has whole steps and shows 3. The field must stay 3.7 until the user moves the
        // slider, and one step right then stores 3 + 1 = 4.0, not 4.7.
        p.EdgeWidth = 3.7f;
        p.ShadowType = 1;
        p.ShadowAlpha = 128;
    }, [&](EditDlg& w) {
        Click(w.NextButton);
        Click(w.NextButton);
        auto* edge = static_cast<EditEdgeDlg*>(w.Page(kWizardEdge));
        widthShown = edge->WidthSlider.GetPos();
        width[0] = w.Param.EdgeWidth;
        SetFocus(edge->WidthSlider.m_hWnd);
        // A real key press, unlike Scroll: the trackbar moves its own thumb first and then tells
        // the page, so this covers the control and the field moving together.
        PostKey(edge->WidthSlider.m_hWnd, VK_RIGHT);
        width[1] = w.Param.EdgeWidth;
        Click(w.NextButton);
        auto* shadow = static_cast<EditShadowDlg*>(w.Page(kWizardShadow));
        SetFocus(shadow->AlphaSlider.m_hWnd);
        // End takes the field to 100 and not to the end of the slider's range. The thumb is read
        // as well, because the page has to pull it to 100 after the control has moved by itself.
        PostKey(shadow->AlphaSlider.m_hWnd, VK_END);
        alphaEnd = w.Param.ShadowAlpha;
        alphaShown = shadow->AlphaSlider.GetPos();
        PostKey(shadow->AlphaSlider.m_hWnd, VK_HOME);
        alphaHome = w.Param.ShadowAlpha;
        Click(w.CancelButton);
    });
    EXPECT_EQ(widthShown, 3);
    EXPECT_FLOAT_EQ(width[0], 3.7f);
    EXPECT_FLOAT_EQ(width[1], 4.0f);
    EXPECT_EQ(alphaEnd, 100);
    EXPECT_EQ(alphaShown, 100);
    EXPECT_EQ(alphaHome, 10);
}

TEST_F(WizardTest, ColourButtonsAskTheStandardDialogOrTheHostsChooser) {
    for (bool hostChooser : {false, true}) {
        record.ColorChooser = hostChooser ? &HostPicksOlive : nullptr;
        // The list outlives a round; it is cleared so that the count at the end covers this round
        // alone.
        SeenDialogs().clear();
        const COLORREF expected = hostChooser ? RGB(128, 128, 0) : RGB(10, 200, 30);
        uint32_t edge = 0, plate = 0;
        int rendersBefore = 0, rendersAfterEdge = 0, rendersAfterPlate = 0;
        // EdgeColor starts as 0, which differs from both expected colours, so the choice is a real
        // change and has to render once.
        Run([](EffectParam& p) { p.Kind = 4; p.Text = u"Colour"; p.EdgeColor = 0; }, [&](EditDlg& w) {
            Click(w.NextButton);
            Click(w.NextButton);
            // Arranged before the click because the standard colour dialog is modal and would
            // otherwise sit waiting for an answer.
            if (!hostChooser) AnswerColorDialog(expected);
            rendersBefore = w.PreviewRenders;
            Click(w.Page(kWizardEdge)->GetDlgItem(11017));
            PumpUntil([&] { return w.Param.EdgeColor == expected; }, 3000);
            edge = w.Param.EdgeColor;
            rendersAfterEdge = w.PreviewRenders;
            // The cut-out page's plate colour updates even when the parameters render the same.
            if (!hostChooser) AnswerColorDialog(expected);
            // The plate gets the expected colour in advance and is rendered once. Choosing the
            // same colour again then changes no parameter, so the further render counted below can
            // come only from a forced update.
            w.Param.PlateColor = expected;
            w.UpdatePreview(1);
            const int forcedOnce = w.PreviewRenders;
            // The cut-out page is not among kind 4's pages and is never shown here. Its button is
            // reached through the page object and clicked by message.
            static_cast<EditCutoutDlg*>(w.Page(kWizardCutOut))->ColorButton.SendMessage(BM_CLICK);
            PumpUntil([&] { return w.PreviewRenders > forcedOnce; }, 3000);
            plate = w.Param.PlateColor;
            rendersAfterPlate = w.PreviewRenders - forcedOnce;
            Click(w.CancelButton);
        });
        EXPECT_EQ(edge, expected) << hostChooser;
        EXPECT_EQ(plate, expected) << hostChooser;
        EXPECT_EQ(rendersAfterEdge, rendersBefore + 1) << hostChooser;  // a change renders
        EXPECT_EQ(rendersAfterPlate, 1) << hostChooser;                 // forced, though equal
        // Without the host's chooser the standard dialog appears twice, once for the edge and once
        // for the plate; with it, not at all.
        EXPECT_EQ(SeenDialogs().size(), hostChooser ? 0u : 2u);
        EXPECT_EQ(UnexpectedDialogs(), 0);
    }
    record.ColorChooser = nullptr;
}

TEST_F(WizardTest, TheFillRadiosSwitchOnlyToAFillTheParametersCarry) {
    struct Seen { int kind; bool colourChecked; };
    Seen noTexture{}, noGradient{}, texture{}, gradient{}, colour{};
    const Image32* textureBefore = nullptr;
    bool textureKept = false;
    GradationItem ramp;
    ramp.Points.resize(2);
    ramp.Points[0].Color = ColorRGB{255, 0, 0};
    ramp.Points[1].Color = ColorRGB{0, 0, 255};
    ramp.Points[1].Position = 1000;
    // Starts with neither a texture path nor a gradient, so the first two radio clicks have
    // nothing to switch to.
    Run([](EffectParam& p) { p.Kind = 2; p.Text = u"Fill"; p.FillKind = 0; p.TexturePath.Empty(); p.ReleaseGradation(); },
        [&](EditDlg& w) {
            Click(w.NextButton);
            auto* fill = static_cast<EditColorDlg*>(w.Page(kWizardFill));
            // Field and radio are taken together: a refused click has to leave FillKind at 0 and
            // also put the check mark back on the colour radio, which Windows alone would not do.
            auto seen = [&] { return Seen{w.Param.FillKind, fill->ColorRadio.GetCheck() == BST_CHECKED}; };
            // FillTexture is shared outside the wizard. Its pointer is noted so that the test can
            // tell whether choosing the texture radio replaced the picture.
            textureBefore = FillTexture;
            Click(fill->TextureRadio);
            noTexture = seen();
            Click(fill->GradientRadio);
            noGradient = seen();
            // The path is all that changes between the refused click and this one; it is enough
            // for the texture fill to be accepted.
            w.Param.TexturePath = u"C:\\textures\\stone.png";
            Click(fill->TextureRadio);
            texture = seen();
            textureKept = FillTexture == textureBefore;
            // The parameters hold a plain pointer, so they are given a heap copy and not the
            // address of the local `ramp`.
            w.Param.Gradation = new GradationItem(ramp);
            Click(fill->GradientRadio);
            gradient = seen();
            Click(fill->ColorRadio);
            colour = seen();
            Click(w.CancelButton);
        });
    EXPECT_EQ(noTexture.kind, 0);
    EXPECT_TRUE(noTexture.colourChecked);
    EXPECT_EQ(noGradient.kind, 0);
    EXPECT_TRUE(noGradient.colourChecked);
    EXPECT_EQ(texture.kind, 1);
    EXPECT_FALSE(texture.colourChecked);
    EXPECT_TRUE(textureKept);
    EXPECT_EQ(gradient.kind, 2);
    EXPECT_EQ(colour.kind, 0);
    EXPECT_TRUE(colour.colourChecked);
}

TEST_F(WizardTest, AFaceThatIsNotInstalledStaysAndEachFaceIsListedOnce) {
    int selectedAtOpen = 0, duplicates = 0, rows = 0;
    std::u16string kept, picked;
    int pickedCharset = -1;
    WString pickedRow;
    DWORD_PTR pickedData = 0;
    Run([](EffectParam& p) { p.Kind = 2; p.Text = u"Face"; p.FontName = u"No Such Face 9"; }, [&](EditDlg& w) {
        EditTextDlg* text = w.TextPage();
        // No row matches the missing face, so nothing is selected. The name in the parameters must
        // survive that and not be replaced by the first face in the list.
        selectedAtOpen = text->FontCombo.GetCurSel();
        kept = w.Param.FontName.str();
        rows = text->FontCombo.GetCount();
        // Comparing neighbours finds repeated faces as long as equal names stand next to each
        // other, as they do in a sorted list.
        for (int i = 1; i < rows; ++i)
            if (text->FontCombo.GetLBText(i) == text->FontCombo.GetLBText(i - 1)) ++duplicates;
        // -1 starts the search at the top of the list. The test needs this face to be installed;
        // if it is not, `row` becomes CB_ERR.
        const int row = text->FontCombo.FindStringExact(-1, u"DejaVu Sans");
        pickedRow = text->FontCombo.GetLBText(row);
        // The item data of a row is its character set, which choosing the row has to store along
        // with the face name.
        pickedData = text->FontCombo.GetItemData(row);
        Choose(text->m_hWnd, 11001, row);
        picked = w.Param.FontName.str();
        pickedCharset = w.Param.CharSet;
        Click(w.CancelButton);
    });
    EXPECT_EQ(selectedAtOpen, CB_ERR);
    EXPECT_EQ(kept, u"No Such Face 9");
    EXPECT_GT(rows, 1);
    EXPECT_EQ(duplicates, 0);
    EXPECT_EQ(picked, pickedRow.str());
    EXPECT_EQ(pickedCharset, static_cast<int>(pickedData));
}

TEST_F(WizardTest, TheSizeBoxClampsWhatItStoresAndKeepsWhatWasTyped) {
    // `size` is what the parameters and the spin control get, `row` the size list's selection,
    // with -1 for a size the list does not have. "0250" is read as 250 and held at 200, which is
    // row 6, while the box goes on showing "0250".
    struct Case { const wchar_t* typed; int size; int row; } cases[] = {
        {L"5", 10, 0}, {L"0250", 200, 6}, {L"abc", 10, 0}, {L"120", 120, -1}, {L"50", 50, 3},
    };
    int openedSize = 0, spinAtOpen = 0;
    std::vector<int> sizes, rows, spins;
    std::vector<std::wstring> boxes;
    // 300 is above the limit, so opening the wizard must already bring the size and the spin
    // control to 200, before anything is typed.
    Run([](EffectParam& p) { p.Kind = 2; p.Text = u"Size"; p.Size = 300; }, [&](EditDlg& w) {
        EditTextDlg* text = w.TextPage();
        openedSize = w.Param.Size;
        spinAtOpen = text->SizeSpin.GetPos32();
        for (const Case& c : cases) {
            // Setting the text of a single-line edit box sends EN_CHANGE at once, so the page has
            // stored the size and moved the list and the spin control when the next lines read
            // them.
            text->SizeEdit.SetWindowText(FromW(c.typed));
            sizes.push_back(w.Param.Size);
            rows.push_back(text->SizeCombo.GetCurSel());
            spins.push_back(text->SizeSpin.GetPos32());
            boxes.push_back(Text(text->SizeEdit.m_hWnd));
        }
        Click(w.CancelButton);
    });
    EXPECT_EQ(openedSize, 200);
    EXPECT_EQ(spinAtOpen, 200);
    ASSERT_EQ(sizes.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(sizes[i], cases[i].size) << i;
        EXPECT_EQ(rows[i], cases[i].row) << i;
        EXPECT_EQ(spins[i], cases[i].size) << i;
        EXPECT_EQ(boxes[i], cases[i].typed) << i;
    }
}

TEST_F(WizardTest, EnterAndEscOnTheCutOutPagePressNextAndCancelAndNoPageEndsItself) {
    int afterEnter = -1;
    bool pageAlive = false, textPageAlive = false;
    std::u16string typed;
    Run([](EffectParam& p) { p.Kind = 3; p.Text = u"Plate"; }, [&](EditDlg& w) {
        // Esc on the text page is the page's; Enter in its text box is a line break.
        HWND kind = w.Page(kWizardText)->GetDlgItem(11003);
        SetFocus(kind);
        PostKey(kind, VK_ESCAPE);
        HWND edit = w.TextPage()->TextEdit.m_hWnd;
        SetFocus(edit);
        // Puts the caret after the five letters of "Plate", so Enter adds its line break at the
        // end of the text.
        SendMessageW(edit, EM_SETSEL, 5, 5);
        PostKey(edit, VK_RETURN);
        Pump(50);
        typed = w.Param.Text.str();
        // Esc and Enter must have left everything in place: the page exists, the wizard is running
        // and it is still at its first step.
        textPageAlive = w.Page(kWizardText) && w.IsModalRunning() && w.Step == 0;
        Click(w.NextButton);
        Click(w.NextButton);
        HWND page = w.Page(kWizardCutOut)->m_hWnd;
        SetFocus(w.m_hWnd);
        PostKey(page, VK_RETURN);
        afterEnter = ShownPage(w);
        pageAlive = IsWindow(page) != FALSE;
        // The shadow page is on screen by now, but the cut-out page still exists and receives the
        // key. Esc there has to cancel the whole wizard and not close the page alone.
        PostKey(page, VK_ESCAPE);
    }, [](PresetDlg& d) { EXPECT_EQ(d.Param.Kind, 3); });
    EXPECT_TRUE(textPageAlive);
    EXPECT_EQ(typed, u"Plate\r\n");
    EXPECT_EQ(afterEnter, kWizardShadow);
    EXPECT_TRUE(pageAlive);
    EXPECT_TRUE(wizardClosed);
}

TEST_F(WizardTest, ThePositionIsSavedOnBothWaysOutAndRestoredOrCentredForAnotherScreen) {
    HDC screen = GetDC(nullptr);
    const int sw = GetDeviceCaps(screen, HORZRES), sh = GetDeviceCaps(screen, VERTRES);
    ReleaseDC(nullptr, screen);
    std::wstring afterCancel, afterFinish;
    RECT restored{}, centred{};
    MINMAXINFO limits{};
    Run([](EffectParam& p) { p.Kind = 2; p.Text = u"Place"; }, [&](EditDlg& w) {
        w.MoveWindow(40, 50, 700, 520);
        // No test position was stored before this round, so "40,50,700,520" can come only from
        // this move followed by Cancel. The stored text is left, top, width and height.
        Click(w.CancelButton);
    }, [&](PresetDlg&) { afterCancel = StoredValue(L"Position-Edit"); });
    Run([](EffectParam& p) { p.Kind = 2; p.Text = u"Place"; }, [&](EditDlg& w) {
        // Read before the window is moved again, so it shows where the position saved by the
        // cancelled round has put it.
        w.GetWindowRect(&restored);
        w.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        w.MoveWindow(30, 20, 660, 480);
        // Kind 2 has three pages, so the third click finishes and the new position is saved by the
        // other way out.
        for (int i = 0; i < 3 && w.IsModalRunning(); ++i) Click(w.NextButton);
    }, [&](PresetDlg&) {
        afterFinish = StoredValue(L"Position-Edit");
        // As if the settings had been saved on another screen.
        DSCtrlRegist reg;
        reg.Open(HKEY_CURRENT_USER, kRegistryKeyPath, KEY_WRITE);
        reg.WriteString(L"Screen", FormatScreenSize(sw + 100, sh));
    });
    EXPECT_EQ(afterCancel, L"40,50,700,520");
    EXPECT_EQ(restored.left, 40);
    EXPECT_EQ(restored.top, 50);
    EXPECT_EQ(restored.right - restored.left, 700);
    EXPECT_EQ(restored.bottom - restored.top, 520);
    EXPECT_EQ(limits.ptMinTrackSize.x, 626);
    EXPECT_EQ(limits.ptMinTrackSize.y, 426);
    EXPECT_EQ(afterFinish, L"30,20,660,480");

    // The main dialog writes the current screen when it closes: the other one goes in while the
    // main dialog is open.
    Run([&](EffectParam& p) {
        p.Kind = 2;
        p.Text = u"Place";
        DSCtrlRegist reg;
        reg.Open(HKEY_CURRENT_USER, kRegistryKeyPath, KEY_WRITE);
        // Only the width differs from the real screen. The stored position 30,20 would fit on this
        // one, so centring can be due to nothing but the screen mismatch.
        reg.WriteString(L"Screen", FormatScreenSize(sw + 100, sh));
    }, [&](EditDlg& w) {
        w.GetWindowRect(&centred);
        Click(w.CancelButton);
    });
    // On a 1920 by 1080 screen, a 660 by 480 window goes to (630, 300). The stored size is kept
    // and just the place is replaced.
    EXPECT_EQ(centred.left, (sw - 660) / 2);
    EXPECT_EQ(centred.top, (sh - 480) / 2);
    EXPECT_EQ(centred.right - centred.left, 660);
}

TEST_F(WizardTest, ResizingMovesThePreviewAndButtonsAndTheFirstUpdateRendersOnce) {
    int rendersAtOpen = -1, rendersUnchanged = -1, rendersForced = -1;
    RECT preview{}, back{}, next{}, cancel{}, client{};
    Run([](EffectParam& p) { p.Kind = 2; p.Text = u"Large"; p.Size = 100; }, [&](EditDlg& w) {
        rendersAtOpen = w.PreviewRenders;
        // 0 leaves the preview alone when the parameters are unchanged, so the count stays 1; 1
        // renders regardless and makes it 2.
        w.UpdatePreview(0);
        rendersUnchanged = w.PreviewRenders;
        w.UpdatePreview(1);
        rendersForced = w.PreviewRenders;
        w.MoveWindow(20, 20, 900, 700);
        Pump(100);
        w.GetClientRect(&client);
        // Turns a control's screen rectangle into the wizard's client coordinates, the ones its
        // layout is worked out in.
        auto rectOf = [&](const CWnd& c) {
            RECT r;
            c.GetWindowRect(&r);
            w.ScreenToClient(&r);
            return r;
        };
        preview = rectOf(w.Preview);
        back = rectOf(w.BackButton);
        next = rectOf(w.NextButton);
        cancel = rectOf(w.CancelButton);
        CaptureWindowPng(w.m_hWnd, "wizard-large.png");
        Click(w.CancelButton);
    });
    EXPECT_EQ(rendersAtOpen, 1);
    EXPECT_EQ(rendersUnchanged, 1);
    EXPECT_EQ(rendersForced, 2);
    // The preview ends 30 pixels from the right and 48 from the bottom of the client area: for 700
    // by 500 that is 670 and 452. The buttons keep their left edges and end 16 pixels above the
    // bottom, whatever their heights.
    EXPECT_EQ(preview.right, client.right - 30);
    EXPECT_EQ(preview.bottom, client.bottom - 48);
    EXPECT_EQ(back.left, 8);
    EXPECT_EQ(next.left, 90);
    EXPECT_EQ(cancel.left, 180);
    EXPECT_EQ(back.bottom, client.bottom - 16);
    EXPECT_EQ(cancel.bottom, client.bottom - 16);
    EXPECT_GE(preview.top, kWizardPageHeight);  // under the page area
}

}  // namespace

namespace {

TEST_F(WizardTest, ListsAndChecksStoreTheirFieldsAndEnableWhatDependsOnThem) {
    int solidRow = -1, shadowRenders[2] = {}, sizeRow = -1, sizeSpin = -1, spinRow = 0;
    float angle = 0;
    std::wstring sizeBox, spinBox;
    bool ratioOn[2] = {}, colourOn[2] = {}, noJoin = false;
    int join = 0;
    float width = 0;
    Run([](EffectParam& p) {
        p.Kind = 9;
        p.Text = u"Lists";
        p.Extra[2] = 3;
        p.ShadowType = 1;
        p.ShadowAngle = 135.0f;
        p.DoubleLine = 1;
        p.Edge2UseTextColor = 0;
        p.EdgeJoin = 3;
        p.EdgeWidth = 8.5f;
    }, [&](EditDlg& w) {
        // The solid page is not among kind 9's pages, yet it is already filled from the
        // parameters. This test never presses Next: it drives the pages through their handles,
        // shown or not.
        solidRow = static_cast<EditSolidDlg*>(w.Page(kWizardSolid))->LightCombo.GetCurSel();
        EditTextDlg* text = w.TextPage();
        Choose(text->m_hWnd, 1068, 3);  // 50
        sizeBox = Text(text->SizeEdit.m_hWnd);
        sizeSpin = text->SizeSpin.GetPos32();
        sizeRow = text->SizeCombo.GetCurSel();
        // Stands in for the spin control reporting position 120. The size list has no such row, so
        // its selection must be cleared while the box takes the number.
        SendMessageW(text->m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 120),
                     reinterpret_cast<LPARAM>(text->SizeSpin.m_hWnd));
        spinBox = Text(text->SizeEdit.m_hWnd);
        spinRow = text->SizeCombo.GetCurSel();

        HWND edge2 = w.Page(kWizardEdge2)->m_hWnd;
        // A join that is neither round nor square checks no radio; the width steps to the range's end.
        noJoin = SendDlgItemMessageW(edge2, 11054, BM_GETCHECK, 0, 0) == BST_UNCHECKED &&
                 SendDlgItemMessageW(edge2, 11055, BM_GETCHECK, 0, 0) == BST_UNCHECKED;
        Click(GetDlgItem(edge2, 11055));
        join = w.Param.EdgeJoin;
        // 8.5 counts as 8, so the first step stores 9.0, and the second is held there by the end
        // of the range.
        Scroll(edge2, 11008, TB_PAGEDOWN);
        Scroll(edge2, 11008, TB_PAGEDOWN);
        width = w.Param.EdgeWidth;
        ratioOn[0] = IsWindowEnabled(GetDlgItem(edge2, 11009)) && IsWindowEnabled(GetDlgItem(edge2, 11047));
        colourOn[0] = IsWindowEnabled(GetDlgItem(edge2, 11051)) && IsWindowEnabled(GetDlgItem(edge2, 11050));
        Click(GetDlgItem(edge2, 11048));  // double line off
        Click(GetDlgItem(edge2, 11053));  // the text's colour on
        // The two enabled states are joined with "and" for the on case but with "or" here, so a
        // single control left enabled fails the check.
        ratioOn[1] = IsWindowEnabled(GetDlgItem(edge2, 11009)) || IsWindowEnabled(GetDlgItem(edge2, 11047)) ||
                     IsWindowEnabled(GetDlgItem(edge2, 11049)) || IsWindowEnabled(GetDlgItem(edge2, 11052));
        colourOn[1] = IsWindowEnabled(GetDlgItem(edge2, 11051)) || IsWindowEnabled(GetDlgItem(edge2, 11050));

        HWND shadow = w.Page(kWizardShadow)->m_hWnd;
        // Both counts below are taken from this one start: the first choice turns 135 degrees into
        // 90 and renders once, and the repeated choice must leave the total at 1.
        const int before = w.PreviewRenders;
        Choose(shadow, 11009, 3);  // 右
        angle = w.Param.ShadowAngle;
        shadowRenders[0] = w.PreviewRenders - before;
        Choose(shadow, 11009, 3);
        shadowRenders[1] = w.PreviewRenders - before;
        Click(w.CancelButton);
    });
    EXPECT_EQ(solidRow, 3);
    EXPECT_EQ(sizeBox, L"50");
    EXPECT_EQ(sizeSpin, 50);
    EXPECT_EQ(sizeRow, 3);
    EXPECT_EQ(spinBox, L"120");
    EXPECT_EQ(spinRow, -1);
    EXPECT_TRUE(noJoin);
    EXPECT_EQ(join, 2);
    EXPECT_FLOAT_EQ(width, 9.0f);
    EXPECT_TRUE(ratioOn[0]);
    EXPECT_TRUE(colourOn[0]);
    EXPECT_FALSE(ratioOn[1]);
    EXPECT_FALSE(colourOn[1]);
    EXPECT_FLOAT_EQ(angle, 90.0f);
    EXPECT_EQ(shadowRenders[0], 1);
    EXPECT_EQ(shadowRenders[1], 1);  // the same direction again changes nothing
}

}  // namespace
