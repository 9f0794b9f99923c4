// The application object of a library: one static instance, started and stopped by the library's
// entry point, and the module state that tells which module's resources a call uses.
#pragma once
#include <windows.h>

class WinApp {
public:
    WinApp();
    virtual ~WinApp();
    WinApp(const WinApp&) = delete;
    WinApp& operator=(const WinApp&) = delete;

    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }

    HINSTANCE Instance() const { return instance_; }
    static WinApp* Current();

    // Called by the library entry point.
    static BOOL Attach(HINSTANCE instance);
    static void Detach();

private:
    HINSTANCE instance_ = nullptr;
};

// Which module's resources and window classes the current call uses.
struct ModuleState {
    HINSTANCE ResourceInstance = nullptr;
};
ModuleState& LibraryModuleState();
ModuleState*& CurrentModuleState();

// Switches to the library's module state for one call and back on return.
class ModuleStateScope {
public:
    ModuleStateScope();
    ~ModuleStateScope();
    ModuleStateScope(const ModuleStateScope&) = delete;
    ModuleStateScope& operator=(const ModuleStateScope&) = delete;

private:
    ModuleState* previous_;
};

// Shows the wait cursor for the lifetime of the object.
class WaitCursor {
public:
    WaitCursor() : previous_(SetCursor(Shape())) {}
    ~WaitCursor() { SetCursor(previous_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    // The system's wait cursor, a shared handle looked up once: under Wine each lookup costs
    // more than a small image takes to render.
    static HCURSOR Shape() {
        static HCURSOR shape = nullptr;
        if (!shape) shape = LoadCursorW(nullptr, IDC_WAIT);
        return shape;
    }
    HCURSOR previous_;
};

// A text of the string table of the framework's module; empty when the table has no such entry.
class WString;
WString LoadResourceString(UINT id);
// That text with its one "%s" filled in by `text`.
WString FormatResourceString(UINT id, const WString& text);

// The caption of every message box of the library: string 57344 once the main dialog loaded it.
WString& AppTitle();
// A message box of the library, captioned AppTitle (string 57344 while it is not loaded yet).
int AppMessageBox(HWND owner, const WString& text, UINT type);

// Makes every ANSI conversion of the framework use the system ANSI code page (CP_ACP).
void InstallSystemAnsiCodec();
