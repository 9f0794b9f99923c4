#include "framework/win/app.h"

#include "framework/win/wnd.h"
#include "framework/win/wtext.h"

ModuleState& LibraryModuleState() {
    static ModuleState state;
    return state;
}

ModuleState*& CurrentModuleState() {
    static ModuleState* current = nullptr;
    return current;
}

ModuleStateScope::ModuleStateScope() : previous_(CurrentModuleState()) {
    CurrentModuleState() = &LibraryModuleState();
}

ModuleStateScope::~ModuleStateScope() { CurrentModuleState() = previous_; }

WString LoadResourceString(UINT id) {
    const wchar_t* text = nullptr;
    // A buffer size of 0 makes LoadStringW return a pointer into the resource itself. That text
    // has no terminating null, so the length must go along.
    const int n = LoadStringW(FrameworkInstance(), id, reinterpret_cast<LPWSTR>(&text), 0);
    return n > 0 && text ? FromW(text, static_cast<size_t>(n)) : WString();
}

WString FormatResourceString(UINT id, const WString& text) {
    const WString format = LoadResourceString(id);
    wchar_t buf[1024];
    _snwprintf(buf, 1023, W(format), W(text));
    buf[1023] = 0;
    return FromW(buf);
}

WString& AppTitle() {
    static WString title;
    return title;
}

int AppMessageBox(HWND owner, const WString& text, UINT type) {
    const WString caption = AppTitle().IsEmpty() ? LoadResourceString(57344) : AppTitle();
    return MessageBoxW(owner, W(text), W(caption), type);
}
