// Runs one quick render through the DLL in a process of its own, so that a render that ends the
// process shows as a failed test rather than taking the test program down.
//   quick_probe.exe <box width> <box height> [text [fit factor default width]]
// Prints "<result> <width> <height> <pixels set>" and exits 0 when the call returned.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "host/velmora2.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    HMODULE dll = LoadLibraryW(L"Velmora2.dll");
    if (!dll) return 3;
    auto quickRender = reinterpret_cast<PFN_Qx3DString_PropertyDialog4>(
        reinterpret_cast<void*>(GetProcAddress(dll, "Qx3DString_PropertyDialog4")));
    if (!quickRender) return 4;
    LogoRecord record{};
    record.BoxWidth = static_cast<int32_t>(std::wcstol(argv[1], nullptr, 10));
    record.BoxHeight = static_cast<int32_t>(std::wcstol(argv[2], nullptr, 10));
    QuickParam quick;
    VmDefaultQuickParam(&quick);
    std::wstring text = argc > 3 ? argv[3] : L"";
    quick.Init.UseText = !text.empty();
    quick.Init.Text = text.c_str();
    quick.Init.FontName = L"DejaVu Sans";
    if (argc > 5) {
        quick.FitMode = static_cast<float>(std::wcstod(argv[4], nullptr));
        quick.DefaultWidth = static_cast<int32_t>(std::wcstol(argv[5], nullptr, 10));
    }
    quick.Width = quick.Height = -1;  // the call must write both
    const int result = quickRender(&record, &quick, 1);
    std::printf("%d %d %d %d\n", result, quick.Width, quick.Height, quick.Pixels ? 1 : 0);
    std::fflush(stdout);
    return 0;
}
