// The library's application object and entry point.
#include <windows.h>

#include "framework/win/app.h"
#include "host/library_hooks.h"
#include "host/quick_render.h"

class CVelmora2App : public WinApp {
public:
    BOOL InitInstance() override { return WinApp::InitInstance(); }
    int ExitInstance() override {
        // The quick-render pixels are released first, ahead of the base class's own shutdown.
        FreeQuickPixels();
        return WinApp::ExitInstance();
    }
};

namespace {
CVelmora2App theApp;
}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        DisableThreadLibraryCalls(instance);
        // The hooks go in before Attach, so code run by Attach already finds them in place.
        InstallLibraryHooks();
        // A FALSE from Attach makes the library load fail.
        return WinApp::Attach(instance);
    case DLL_PROCESS_DETACH:
        WinApp::Detach();
        break;
    default:
        break;
    }
    return TRUE;
}
