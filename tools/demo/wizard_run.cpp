/*
 * Walks the settings wizard from timer callbacks while the dialog call that opened it is still
 * running. RunWizardTour queues the steps, arms the first timer and then calls the dialog, so
 * RunNext does its work on the dialog's own thread, one step per timer. Steps share window
 * handles, the queue position and the caller's result record through g_script, which must be
 * filled before the dialog call. Checks on the stored block follow once the dialog returns.
 */
#include "tools/demo/wizard_run.h"

#include <cstdio>
#include <functional>
#include <vector>

#include "host/choice_item.h"
#include "host/image_helpers.h"
#include "tools/demo/demo_windows.h"

namespace {

const wchar_t kTourText[] = L"Wizard tour";

// Kept global because a timer callback receives no pointer of the caller's own.
struct Script {
    HWND host = nullptr, strip = nullptr, wizard = nullptr;
    std::wstring screens;
    std::vector<std::function<void()>> steps;
    size_t next = 0;
    WizardTour* tour = nullptr;
    bool failed = false;
} g_script;

// The wizard's page on screen: the visible child dialog.
HWND ShownPage() {
    for (HWND h = GetWindow(g_script.wizard, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        if (ClassOf(h) == L"#32770" && IsWindowVisible(h)) return h;
    return nullptr;
}

// BM_CLICK is sent, so the button's handler has run before this returns and two presses in a row
// act on successive pages. A missing button is passed over silently.
void Press(int id) {
    if (HWND button = GetDlgItem(g_script.wizard, id)) SendMessageW(button, BM_CLICK, 0, 0);
}

void ChooseKind(int kind) {
    HWND page = ShownPage();
    HWND combo = page ? GetDlgItem(page, 11003) : nullptr;
    if (!combo) {
        g_script.failed = true;
        return;
    }
    // The box is set by row, so the kind's value is first looked up in the choice table.
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(FindChoiceValue(LogoKindChoices, LogoKindCount(), kind)), 0);
    // CB_SETCURSEL raises no CBN_SELCHANGE, so the page is told by hand; otherwise it would not
    // learn of the new kind.
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(11003, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

void Shot(const wchar_t* page) {
    // RDW_UPDATENOW paints before the call returns, so the picture does not catch a page half
    // drawn.
    RedrawWindow(g_script.wizard, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const std::wstring name = std::wstring(L"demo-wizard-") + page + L".png";
    if (SaveWindowShot(g_script.wizard, g_script.screens, name.c_str())) ++g_script.tour->Shots;
}

// Each call takes one step and arms a fresh timer before running it, leaving the pause between
// steps for the windows to handle posted messages.
void CALLBACK RunNext(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (g_script.next >= g_script.steps.size()) return;
    const std::function<void()> step = g_script.steps[g_script.next++];
    if (g_script.next < g_script.steps.size()) Later(g_script.failed ? 10 : 350, RunNext);
    if (!g_script.failed) step();
}

void FindWizard() {
    g_script.wizard = FindDialog(L"Dialog");
    if (!g_script.wizard) g_script.failed = true;
}

// Posted, not sent: the step returns at once and a later step looks for the wizard window.
void OpenWizard() { PostMessageW(g_script.strip, WM_COMMAND, MAKEWPARAM(1009, BN_CLICKED), 0); }

// Back to the text page, another kind, and Next to the kind's own page.
void KindPage(std::vector<std::function<void()>>& s, int kind, const wchar_t* name) {
    // Pages run text, fill, the kind's own, so two Backs from the third page reach the text page
    // and two Nexts return to the third. The previous step must therefore have ended on a third
    // page, as the relief shot does for kind 1.
    s.push_back([] { Press(11005); Press(11005); });
    s.push_back([kind] { ChooseKind(kind); Press(IDOK); Press(IDOK); });
    s.push_back([name] { Shot(name); });
}

void BuildSteps() {
    auto& s = g_script.steps;
    s.push_back([] {
        g_script.strip = FindStrip();
        if (!g_script.strip) g_script.failed = true;
    });
    s.push_back(OpenWizard);
    s.push_back([] {
        FindWizard();
        HWND page = ShownPage();
        HWND edit = page ? GetDlgItem(page, 1003) : nullptr;
        if (!edit) {
            g_script.failed = true;
            return;
        }
        SetFocus(edit);
        // Selects the whole text, so typing replaces what the field held.
        SendMessageW(edit, EM_SETSEL, 0, -1);
        TypeText(kTourText);
    });
    s.push_back([] { ChooseKind(0); Shot(L"text"); });
    s.push_back([] { Press(IDOK); });
    s.push_back([] { Shot(L"fill"); Press(IDOK); });
    s.push_back([] { Shot(L"relief"); });
    KindPage(s, 1, L"solid");
    KindPage(s, 3, L"cutout");
    KindPage(s, 4, L"edge");
    KindPage(s, 9, L"edge2");
    s.push_back([] { Press(IDOK); });
    s.push_back([] { Shot(L"shadow"); Press(IDOK); });  // Finish
    s.push_back([] {
        // A wizard that has finished no longer has a window, so the old handle tells the outcome.
        g_script.tour->Finished = !IsWindow(g_script.wizard);
        HWND page = FindPage(g_script.strip);
        wchar_t text[256] = {};
        if (page) GetDlgItemTextW(page, 1003, text, 256);
        g_script.tour->PaletteText = text;
        RECT host, strip, both;
        GetWindowRect(g_script.host, &host);
        GetWindowRect(g_script.strip, &strip);
        UnionRect(&both, &host, &strip);
        InflateRect(&both, 8, 8);
        const std::wstring file = g_script.screens + L"\\demo-wizard-palette.png";
        SavePng(CaptureScreen(both), WString(reinterpret_cast<const char16*>(file.c_str())));
    });
    s.push_back(OpenWizard);
    // The second wizard is a new window, so its handle must be fetched again before the press.
    s.push_back([] { FindWizard(); Press(IDCANCEL); });
    s.push_back([] {
        g_script.tour->Cancelled = !IsWindow(g_script.wizard);
        // The palette's send button, clicked.
        if (HWND send = GetDlgItem(FindPage(g_script.strip), 11099)) {
            PostMessageW(send, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
            PostMessageW(send, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
        }
    });
    s.push_back([] {
        // Still open: the script went wrong somewhere; close what is left.
        if (HWND wizard = FindDialog(L"Dialog")) PostMessageW(wizard, WM_COMMAND, IDCANCEL, 0);
        if (g_script.strip && IsWindow(g_script.strip) && IsWindowVisible(g_script.strip))
            PostMessageW(g_script.strip, WM_COMMAND, IDCANCEL, 0);
    });
}

// After a failed step the rest is skipped, the last one closing what is open.
void CALLBACK Rescue(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (HWND wizard = FindDialog(L"Dialog")) PostMessageW(wizard, WM_COMMAND, IDCANCEL, 0);
    if (g_script.strip && IsWindow(g_script.strip)) PostMessageW(g_script.strip, WM_COMMAND, IDCANCEL, 0);
}

}  // namespace

bool RunWizardTour(PFN_Qx3DString_PropertyDialog dialog, PFN_Qx3DString_GetParam2 getParam,
                   const std::wstring& screensDir, WizardTour& tour) {
    HWND host = OpenDemoHost(260);
    if (!host) {
        std::printf("  no display: the wizard is not shown\n");
        return false;
    }
    // Clears the queue and position left by an earlier tour; without this BuildSteps would append
    // to the old steps.
    g_script = Script{};
    g_script.host = host;
    g_script.screens = screensDir;
    g_script.tour = &tour;
    CreateDirectoryW(screensDir.c_str(), nullptr);
    BuildSteps();

    LogoRecord record{};
    Later(600, RunNext);
    // With 26 steps, the timers add up to 600 + 25 * 350 = 9350 ms, well short of this limit.
    const UINT_PTR rescue = Later(60000, Rescue);
    tour.DialogResult = dialog(&record);
    KillTimer(nullptr, rescue);
    DestroyWindow(host);
    if (record.Data) {
        // The text must be read before the block is freed on the next line.
        tour.StoredText = StoredText(getParam, record.Data, &tour.StoredKind);
        GlobalFree(record.Data);
    }
    // Kind 9 is expected because it is the last one KindPage chooses before the wizard finishes.
    // The shot count is not part of the verdict.
    const bool ok = !g_script.failed && tour.Finished && tour.Cancelled && tour.PaletteText == kTourText &&
                    tour.DialogResult == 1 && tour.StoredText == kTourText && tour.StoredKind == 9;
    if (!ok)
        std::printf("  the tour went wrong: step %zu of %zu%s, finished %d, cancelled %d, dialog %d\n", g_script.next,
                    g_script.steps.size(), g_script.failed ? " failed" : "", tour.Finished, tour.Cancelled,
                    tour.DialogResult);
    return ok;
}
