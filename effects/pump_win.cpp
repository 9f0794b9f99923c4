#include <windows.h>

#include "effects/effects_win.h"
#include "effects/glyph_source.h"
#include "effects/shared_state.h"
#include "effects/text_edge.h"
#include "framework/win/wnd.h"
#include "geometry/render3d_win.h"

void PumpThreadMessages() {
    MSG msg;
    // Keys reach the dialogs' PreTranslateMessage as they do in the dialogs' own loop.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {  // the loop that owns the thread must still see it
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        ProcessFrameworkMessage(msg);
    }
}

void InstallEffectsWin32Hooks() {
    SetGlyphSource(GdiGlyphSource());
    MessagePumpHook = &PumpThreadMessages;
    InstallRender3DWin32Hooks();
    InstallTextureFileLoader();
    RegisterEdgeKinds();
}
