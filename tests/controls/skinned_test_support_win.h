// Support for the skinned controls' window tests: skins whose frames are each of one flat colour,
// so a pixel read from the screen names the frame shown, written as PNG files into a fresh folder
// per program; and a dialog run with a script inside its modal loop.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/image32.h"
#include "framework/win/dialog.h"
#include "framework/wstring.h"
#include "host/image_helpers.h"
#include "tests/support/window_test_win.h"

namespace flatskins {

inline uint32_t Opaque(uint8_t r, uint8_t g, uint8_t b) { return PackBGRA(b, g, r, 255); }
// The COLORREF a screen pixel of that colour reads as.
inline COLORREF Ref(uint32_t argb) { return RGB(PixelR(argb), PixelG(argb), PixelB(argb)); }

// Frames of w x h side by side, frame i in colours[i], then `extra` columns of extraColour.
inline Image32 Strip(const std::vector<uint32_t>& colours, int w, int h, int extra = 0, uint32_t extraColour = 0) {
    Image32 img(int(colours.size()) * w + extra, h, extraColour);
    for (size_t i = 0; i < colours.size(); ++i)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) img.At(int(i) * w + x, y) = colours[i];
    return img;
}

inline WString Wide(const std::string& s) { return WString::FromUtf8(s); }

// A new empty folder under the temporary folder, without a trailing backslash.
inline std::string FreshFolder(const std::string& name) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::wstring path = std::wstring(temp) + std::wstring(name.begin(), name.end()) + L"-" +
                        std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(path.c_str(), nullptr);
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((path + L"\\*.png").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do DeleteFileW((path + L"\\" + found.cFileName).c_str());
        while (FindNextFileW(h, &found));
        FindClose(h);
    }
    return std::string(path.begin(), path.end());
}

inline bool Write(const std::string& folder, const std::string& name, const Image32& img) {
    return SavePng(img, Wide(folder + "\\" + name));
}

// Runs script inside dlg's modal loop with the dialog in front, then ends the run.
inline void RunDialog(CDialog& dlg, const std::function<void()>& script) {
    wintest::RunInLoop([&] {
        ::SetForegroundWindow(dlg.m_hWnd);
        wintest::Pump(50);
        script();
        dlg.EndDialog(IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
}

}  // namespace flatskins
