// The library's application object and entry point.
#include <windows.h>

#include "effects/effects_win.h"
#include "effects/render_driver.h"
#include "effects/text_edge.h"
#include "framework/win/app.h"
#include "host/image_helpers.h"
#include "host/quick_render.h"

class CVelmora2App : public WinApp {
public:
    BOOL InitInstance() override { return WinApp::InitInstance(); }
    int ExitInstance() override {
        FreeQuickPixels();
        return WinApp::ExitInstance();
    }
};

namespace {
CVelmora2App theApp;

std::unique_ptr<Image32> ScaleQuickResult(const Image32& image, int width, int height) {
    return ResizeBitmap(image, width, height);
}

// Pure code reaches the platform through these hooks.
void InstallHooks() {
    InstallSystemAnsiCodec();
    InstallEffectsWin32Hooks();
    RegisterEdgeKinds();
    InstallRenderDriverWin32Hooks();
    QuickScaleHook = &ScaleQuickResult;
}
}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        DisableThreadLibraryCalls(instance);
        InstallHooks();
        return WinApp::Attach(instance);
    case DLL_PROCESS_DETACH:
        WinApp::Detach();
        break;
    default:
        break;
    }
    return TRUE;
}
