// The text palette on a 144-dpi screen, from a host that declares itself DPI-aware: the strip, the
// hint and its caret, and the popup font list are all sized for that screen, from the first
// dialog of the process on. The test runs in a Wine prefix whose screen is set to 144 dpi.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "framework/image32.h"
#include "tests/dll/dialog_fixture.h"
#include "tests/dll/host_fixture.h"
#include "tests/support/window_test_win.h"

using namespace wintest;

namespace {

// Before any window or DC of the process: a DPI-aware host.
const bool g_dpiAware = SetProcessDPIAware() != FALSE;

Watchdog g_watchdog(40);

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi;
}

struct Seen {
    int stripHeight = 0;
    int hintInkHeight = 0;   // rows of the hint's text
    int caretRows = 0;       // dark rows of the caret's column
    SIZE popup{};
};

// The hint's ink below the edit's top and the caret's column, while the caret is drawn.
void MeasureHint(HWND page, Seen& seen) {
    HWND edit = GetDlgItem(page, 1003);
    RECT e;
    GetWindowRect(edit, &e);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&e), 2);
    PumpUntil([&] { return GetRValue(ClientPixel(page, POINT{e.left + 4, e.top + 2})) < 60; }, 3000);
    RECT r{e.left + 10, e.top, e.left + 400, e.top + 80};
    MapWindowPoints(page, nullptr, reinterpret_cast<POINT*>(&r), 2);
    const Image32 shot = CaptureScreenRect(r);
    int top = -1, bottom = -1;
    for (int y = 0; y < shot.Height; ++y)
        for (int x = 0; x < shot.Width; ++x)
            if (std::min({PixelR(shot.At(x, y)), PixelG(shot.At(x, y)), PixelB(shot.At(x, y))}) < 230) {
                if (top < 0) top = y;
                bottom = y;
            }
    seen.hintInkHeight = top < 0 ? 0 : bottom - top + 1;
    for (int y = e.top; y < e.top + 60; ++y)
        if (GetRValue(ClientPixel(page, POINT{e.left + 4, y})) < 60) ++seen.caretRows;
}

TEST(HighDpiPalette, EveryStripFromTheFirstAndItsHintCaretAndFontListFollowTheScreen) {
    ASSERT_TRUE(g_dpiAware);
    ASSERT_EQ(ScreenDpi(), 144) << "the test prefix sets LogPixels to 144";
    HostWindow host(RECT{60, 40, 900, 300});
    Seen seen[2];
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first dialog" : "second dialog");
        Logo logo;
        logo.Set(L"");
        Seen& s = seen[run];
        const int result = WithStrip([&] { return VelmoraDll::Get().PropertyDialog(&logo.record); }, [&, run](HWND strip) {
            RECT r;
            GetWindowRect(strip, &r);
            s.stripHeight = r.bottom - r.top;
            HWND page = FindTextPage(strip);
            if (!page) {
                PostMessageW(strip, WM_COMMAND, IDCANCEL, 0);
                return;
            }
            Pump(100);
            MeasureHint(page, s);
            if (run == 0) {
                RECT shot = r;
                InflateRect(&shot, 6, 6);
                CaptureScreenRectPng(shot, "palette-144dpi.png");
            }
            RECT sel;
            GetWindowRect(GetDlgItem(page, 11094), &sel);
            RealClick(POINT{sel.left + 40, (sel.top + sel.bottom) / 2});
            RunInLoop([&, strip, run] {
                Step("popup");
                if (HWND popup = FindFontPopup()) {
                    RECT p;
                    GetWindowRect(popup, &p);
                    s.popup = SIZE{p.right - p.left, p.bottom - p.top};
                    if (run == 0) {
                        RECT both;
                        GetWindowRect(strip, &both);
                        UnionRect(&both, &both, &p);
                        InflateRect(&both, 6, 6);
                        CaptureScreenRectPng(both, "font-popup-144dpi.png");
                    }
                    PostKey(popup, VK_ESCAPE, false, false);
                }
                RunInLoop([strip] { PostMessageW(strip, WM_COMMAND, IDCANCEL, 0); }, 200);
            }, 400);
        });
        EXPECT_EQ(result, 0);
        RealMouseMove(POINT{2, 2});
        Pump(300);
    }
    for (const Seen& s : seen) {
        EXPECT_EQ(s.stripHeight, 240);  // 160 at 96 dpi
        // A 30-pixel font: its Japanese glyphs are more than 22 rows high (about 17 at 96 dpi).
        EXPECT_GT(s.hintInkHeight, 22);
        EXPECT_LT(s.hintInkHeight, 40);
        EXPECT_GE(s.caretRows, 29);
        EXPECT_EQ(s.popup.cx, 390);
        EXPECT_EQ(s.popup.cy, 450);
    }
}

}  // namespace
