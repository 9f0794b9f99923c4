// A host of the library: builds logos through the parameter exports, reads them back and renders
// a gallery. Usage: velmora_demo [output folder]
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/velmora2.h"

namespace {

struct Api {
    HMODULE Module = nullptr;
    PFN_Qx3DString_GetParam2 GetParam2 = nullptr;
    PFN_Qx3DString_SetParam2 SetParam2 = nullptr;
    PFN_Qx3DString_GetErrorCode GetErrorCode = nullptr;
    PFN_Qx3DString_GetImage GetImage = nullptr;

    bool Load() {
        Module = LoadLibraryW(L"Velmora2.dll");
        if (!Module) return false;
        GetParam2 = reinterpret_cast<PFN_Qx3DString_GetParam2>(
            reinterpret_cast<void*>(GetProcAddress(Module, "Qx3DString_GetParam2")));
        SetParam2 = reinterpret_cast<PFN_Qx3DString_SetParam2>(
            reinterpret_cast<void*>(GetProcAddress(Module, "Qx3DString_SetParam2")));
        GetErrorCode = reinterpret_cast<PFN_Qx3DString_GetErrorCode>(
            reinterpret_cast<void*>(GetProcAddress(Module, "Qx3DString_GetErrorCode")));
        GetImage = reinterpret_cast<PFN_Qx3DString_GetImage>(
            reinterpret_cast<void*>(GetProcAddress(Module, "Qx3DString_GetImage")));
        return GetParam2 && SetParam2 && GetErrorCode && GetImage;
    }
};

std::string Utf8(const wchar_t* w) {
    int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, w, -1, &s[0], n, nullptr, nullptr);
    return s;
}

int RoundTrip(Api& api) {
    ParamW in{};
    in.Flags = VM_PARAM_KIND | VM_PARAM_TEXT | VM_PARAM_FONT | VM_PARAM_SIZE | VM_PARAM_TEXTCOLOR |
               VM_PARAM_COLOR2 | VM_PARAM_BOLD;
    in.Kind = 10;
    std::wstring text = L"ロゴ Logo";
    in.Text = &text[0];
    wcscpy(in.FontName, L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF");
    in.Size = 180;
    in.TextColor = 0x30A0FF;
    in.Color2 = 0x202020;
    in.Bold = 1;
    void* block = api.SetParam2(nullptr, &in);
    if (!block) {
        std::printf("SetParam2 failed, error code %d\n", api.GetErrorCode());
        return 1;
    }
    ParamW out{};
    api.GetParam2(block, &out);
    std::vector<wchar_t> buf(out.TextLength > 0 ? out.TextLength : 1);
    out.Text = buf.data();
    int ok = api.GetParam2(block, &out);
    std::printf("logo block: %u bytes\n", static_cast<unsigned>(GlobalSize(block)));
    std::printf("GetParam2: %d, error code %d\n", ok, api.GetErrorCode());
    std::printf("  Kind      %d\n  Text      %s\n  FontName  %s\n  Size      %d\n", out.Kind,
                Utf8(buf.data()).c_str(), Utf8(out.FontName).c_str(), out.Size);
    std::printf("  TextColor 0x%06X\n  Color2    0x%06X\n  FillKind  %d\n  Italic    %d\n  Bold      %d\n",
                out.TextColor, out.Color2, out.FillKind, out.Italic, out.Bold);
    GlobalFree(block);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Api api;
    if (!api.Load()) {
        std::printf("Velmora2.dll could not be loaded\n");
        return 1;
    }
    return RoundTrip(api);
}
