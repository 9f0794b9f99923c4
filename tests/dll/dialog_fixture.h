// Opening the property dialog through the library as a host does, and finding its windows: the
// strip, its text page and the page's controls.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/velmora2.h"
#include "tests/support/strip_windows_win.h"
#include "tests/support/window_test_win.h"

// WM_NOTIFY `id` sent to the dialog as its controls send it.
void Notify(HWND dialog, UINT id);

// A host's record with a data block made through the parameter export.
struct Logo {
    LogoRecord record{};
    Logo() = default;
    Logo(const Logo&) = delete;
    Logo& operator=(const Logo&) = delete;
    ~Logo();
    void Set(const std::wstring& text, int kind = 2, const std::wstring& face = L"DejaVu Sans");
};

// The block's parameters through the UTF-16 parameter export, with its text.
ParamW Read(const void* block, std::wstring* text = nullptr);

// Opens the dialog through `open` and runs `script` on the strip once it is there.
template <class Open>
int WithStrip(Open open, std::function<void(HWND strip)> script) {
    wintest::RunInLoop([script] {
        wintest::Step("strip open");
        HWND strip = nullptr;
        wintest::PumpUntil([&] { return (strip = FindStrip()) != nullptr && IsWindowVisible(strip); }, 5000);
        if (!strip) {
            ADD_FAILURE() << "no strip";
            return;
        }
        script(strip);
    });
    return open();
}
