#include <windows.h>

#include "effects/effects_win.h"
#include "effects/glyph_source.h"
#include "effects/shared_state.h"
#include "geometry/render3d_win.h"

void PumpThreadMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void InstallEffectsWin32Hooks() {
    SetGlyphSource(GdiGlyphSource());
    MessagePumpHook = &PumpThreadMessages;
    InstallRender3DWin32Hooks();
    InstallTextureFileLoader();
}
