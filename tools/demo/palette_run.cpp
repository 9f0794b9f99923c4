/*
 * Plays a user's session on the property dialog through timers that fire in the dialog's own
 * message loop. Type fills the edit, PickColour clicks the colour button, and Send takes the
 * picture and clicks send; GiveUp cancels a strip that is still open three seconds later. The
 * steps share g_script, reset before each run. Once the dialog returns, RunPalette reads the
 * stored text and renders the logo before freeing the block.
 */
#include "tools/demo/palette_run.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/win/gdi.h"
#include "host/image_helpers.h"
#include "tools/demo/demo_windows.h"

namespace {

// What the steps, which run from the dialog's own message loop, share.
struct Script {
    HWND host = nullptr;
    HWND strip = nullptr;
    HWND page = nullptr;
    std::wstring screens;
    bool typed = false, shot = false, sent = false, closedByHand = false;
    // Kept so that RunPalette can kill the timer if the dialog ends first.
    UINT_PTR giveUp = 0;
} g_script;

void CALLBACK GiveUp(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    // Acts only if the strip is still showing; the cancel makes the blocked dialog call return,
    // and the flag goes into the printed report.
    if (g_script.strip && IsWindow(g_script.strip) && IsWindowVisible(g_script.strip)) {
        g_script.closedByHand = true;
        PostMessageW(g_script.strip, WM_COMMAND, IDCANCEL, 0);
    }
}

void CALLBACK Send(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    RECT host, strip;
    GetWindowRect(g_script.host, &host);
    GetWindowRect(g_script.strip, &strip);
    RECT both;
    // One picture covers both windows plus 8 pixels around. A host from x 80 to 840 and a strip
    // from 100 to 700 give 72 to 848.
    UnionRect(&both, &host, &strip);
    InflateRect(&both, 8, 8);
    const Image32 shot = CaptureScreen(both);
    const std::wstring file = g_script.screens + L"\\demo-palette.png";
    g_script.shot = SavePng(shot, WString(reinterpret_cast<const char16*>(file.c_str())));
    // The palette's send button, clicked.
    if (HWND send = GetDlgItem(g_script.page, 11099)) {
        // Posted, so the press is handled after this callback returns, with the picture taken and
        // the GiveUp timer already set.
        PostMessageW(send, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
        PostMessageW(send, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
        g_script.sent = true;
    }
    g_script.giveUp = Later(3000, GiveUp);
}

// The host's own colour chooser: a user of the demo host always picks this blue.
int VELMORA_CALL PickBlue(VmColor* colour, void*) {
    *colour = RGB(30, 110, 220);
    return 1;
}

void CALLBACK PickColour(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (HWND button = GetDlgItem(g_script.page, 11017)) {
        PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    }
    Later(400, Send);
}

void CALLBACK Type(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    g_script.strip = FindStrip();
    g_script.page = g_script.strip ? FindPage(g_script.strip) : nullptr;
    // A missing strip, page or edit all end up as a null edit, so one test covers the three.
    HWND edit = g_script.page ? GetDlgItem(g_script.page, 1003) : nullptr;
    if (!edit) {
        g_script.giveUp = Later(3000, GiveUp);
        return;
    }
    // Injected keys go to the window with the focus, so the edit must have it before any typing.
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);  // whatever the last send left there goes
    TypeText(L"Velmora");
    SendKey(VK_RETURN, 0);
    TypeText(L"Palette");
    g_script.typed = true;
    // The typed keys arrive through the message queue after this callback returns; the delay lets
    // the edit take them before the colour click.
    Later(400, PickColour);
}

}  // namespace

bool RunPalette(PFN_Qx3DString_PropertyDialog dialog, PFN_Qx3DString_GetImage image,
                PFN_Qx3DString_GetParam2 getParam, const std::wstring& screensDir, PaletteRun& run) {
    HWND host = OpenDemoHost(260);
    if (!host) {
        std::printf("  no display: the palette is not shown\n");
        return false;
    }
    g_script = Script{};
    g_script.host = host;
    g_script.screens = screensDir;
    CreateDirectoryW(screensDir.c_str(), nullptr);

    LogoRecord record{};
    record.ColorChooser = &PickBlue;
    Later(500, Type);
    run.DialogResult = dialog(&record);
    // A thread timer outlives the dialog and could otherwise fire in a later loop of this thread.
    // If GiveUp already ran, this call simply fails.
    if (g_script.giveUp) KillTimer(nullptr, g_script.giveUp);
    DestroyWindow(host);
    run.Screenshot = g_script.shot;
    // Success needs both a result of 1 and a stored block. DialogResult and Screenshot are filled
    // in either way, and a block left by a failed run is freed too.
    if (run.DialogResult != 1 || !record.Data) {
        std::printf("  the dialog ended with %d (typed %d, sent %d, closed by the demo %d)\n", run.DialogResult,
                    g_script.typed, g_script.sent, g_script.closedByHand);
        if (record.Data) GlobalFree(record.Data);
        return false;
    }
    run.StoredText = StoredText(getParam, record.Data);
    int w = 0, h = 0;
    auto* pixels = static_cast<uint8_t*>(image(&record, &w, &h));
    if (pixels) {
        run.Logo = Image32(w, h);
        // Four bytes a pixel; the cast comes first so the product is computed in size_t, not int.
        std::memcpy(run.Logo.Pixels.data(), pixels, static_cast<size_t>(w) * h * 4);
        GlobalFree(pixels);
    }
    GlobalFree(record.Data);
    return run.Screenshot && !run.Logo.Empty();
}
