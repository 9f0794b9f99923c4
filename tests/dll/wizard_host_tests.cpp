// The detailed-settings wizard on the host's road: the property dialog opened through the library
// on a host's logo, the wizard opened by the strip's details command (the product never sends it),
// edited with keys and clicks, finished, and the dialog sent; what the host's record holds then.
// Steps are chained through the library's own loops.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/dll/dialog_fixture.h"
#include "tests/dll/host_fixture.h"
#include "tests/support/window_test_win.h"

using namespace wintest;

namespace {

Watchdog g_watchdog(40);

HWND FindWizard() { return FindThreadWindow(L"#32770", L"Dialog"); }

// The wizard's page on screen.
HWND ShownPage(HWND wizard) {
    for (HWND h = GetWindow(wizard, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        if (ClassOf(h) == L"#32770" && IsWindowVisible(h)) return h;
    return nullptr;
}

void ForgetRememberedText() {
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Brelton\\Tessvane\\", 0, KEY_WRITE, &key) != ERROR_SUCCESS) return;
    for (const wchar_t* name : {L"UsetText", L"FontName2", L"TextColor", L"LineStyle", L"Position-Edit"})
        RegDeleteValueW(key, name);
    RegCloseKey(key);
}

TEST(WizardFromAHost, WhatTheWizardFinishedIsWhatTheDialogSends) {
    RealMouseMove(POINT{2, 2});
    ForgetRememberedText();
    HostWindow host;
    Logo logo;
    logo.Set(L"Host", 1);
    std::wstring palette;
    bool finished = false, edgeShown = false;
    const int result = WithStrip([&] { return VelmoraDll::Get().PropertyDialog(&logo.record); }, [&](HWND strip) {
        RunInLoop([&, strip] {
            Step("wizard open");
            HWND wizard = FindWizard();
            HWND page = wizard ? ShownPage(wizard) : nullptr;
            HWND edit = page ? GetDlgItem(page, 1003) : nullptr;
            if (!edit) {
                ADD_FAILURE() << "no wizard text page";
                if (wizard) PostMessageW(wizard, WM_COMMAND, IDCANCEL, 0);
                PostMessageW(strip, WM_COMMAND, IDCANCEL, 0);
                return;
            }
            SetFocus(edit);
            SendMessageW(edit, EM_SETSEL, 0, -1);
            QueueText(L"From the wizard");
            RunInLoop([&, strip, wizard, page] {
                Step("wizard edits");
                // The edge kind, from the text page's kind list.
                HWND kinds = GetDlgItem(page, 11003);
                const int row = static_cast<int>(SendMessageW(kinds, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                              reinterpret_cast<LPARAM>(L"縁取り")));
                SendMessageW(kinds, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
                SendMessageW(page, WM_COMMAND, MAKEWPARAM(11003, CBN_SELCHANGE), reinterpret_cast<LPARAM>(kinds));
                HWND next = GetDlgItem(wizard, IDOK);
                SendMessageW(next, BM_CLICK, 0, 0);
                SendMessageW(next, BM_CLICK, 0, 0);
                HWND shown = ShownPage(wizard);
                edgeShown = shown && GetDlgItem(shown, 11030) != nullptr;
                SendMessageW(next, BM_CLICK, 0, 0);
                SendMessageW(next, BM_CLICK, 0, 0);  // finish
                RunInLoop([&, strip, wizard] {
                    Step("dialog send");
                    finished = !IsWindow(wizard);
                    if (HWND text = FindTextPage(strip)) palette = WindowText(GetDlgItem(text, 1003));
                    Notify(strip, 11081);
                    RunInLoop([strip] {
                        if (IsWindow(strip) && IsWindowVisible(strip)) PostMessageW(strip, WM_COMMAND, IDCANCEL, 0);
                    }, 600);
                }, 100);
            }, 300);
        });
        PostMessageW(strip, WM_COMMAND, MAKEWPARAM(1009, BN_CLICKED), 0);
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(edgeShown);
    EXPECT_TRUE(finished);
    EXPECT_EQ(palette, L"From the wizard");
    std::wstring text;
    const ParamW stored = Read(logo.record.Data, &text);
    EXPECT_EQ(stored.Kind, 4);
    EXPECT_EQ(text, L"From the wizard");
}

}  // namespace
