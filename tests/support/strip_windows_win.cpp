#include "tests/support/strip_windows_win.h"

#include <string>

namespace {

bool IsDialogClass(HWND h) {
    wchar_t name[16] = {};
    GetClassNameW(h, name, 16);
    return std::wstring(name) == L"#32770";
}

HWND FindThreadWindow(bool (*match)(HWND)) {
    struct Search {
        bool (*match)(HWND);
        HWND found;
    } search{match, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND h, LPARAM lp) -> BOOL {
            Search& s = *reinterpret_cast<Search*>(lp);
            if (!s.match(h)) return TRUE;
            s.found = h;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

HWND FindStrip() {
    return FindThreadWindow([](HWND h) {
        wchar_t title[8] = {};
        GetWindowTextW(h, title, 8);
        return IsDialogClass(h) && std::wstring(title) == L"riro" && GetDlgItem(h, 11081) != nullptr;
    });
}

HWND FindTextPage(HWND strip) {
    for (HWND h = GetWindow(strip, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        if (IsDialogClass(h) && GetDlgItem(h, 11094)) return h;
    return nullptr;
}

HWND FindFontPopup() {
    return FindThreadWindow([](HWND h) { return IsWindowVisible(h) && IsDialogClass(h) && GetDlgItem(h, 11097) != nullptr; });
}
