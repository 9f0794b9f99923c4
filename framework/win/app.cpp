#include "framework/win/app.h"

#include "framework/win/wnd.h"

namespace {
WinApp* g_app = nullptr;
}

WinApp::WinApp() { g_app = this; }

WinApp::~WinApp() {
    if (g_app == this) g_app = nullptr;
}

WinApp* WinApp::Current() { return g_app; }

BOOL WinApp::Attach(HINSTANCE instance) {
    LibraryModuleState().ResourceInstance = instance;
    if (!g_app) return TRUE;
    g_app->instance_ = instance;
    return g_app->InitInstance();
}

void WinApp::Detach() {
    if (g_app) g_app->ExitInstance();
    // The classes' procedures live in this module; a later load registers them afresh.
    UnregisterWindowClasses();
}
