#include <windows.h>

#include "effects/render_driver.h"
#include "effects/shared_state.h"
#include "host/image_helpers.h"
#include "host/settings.h"

namespace {

std::unique_ptr<Image32> DecodeWithGdiplus(const WString& path) {
    std::unique_ptr<Image32> image;
    LoadImageWithAlpha(path, image, nullptr, ImageUse::Texture);
    return image;
}

std::unique_ptr<Image32> StretchWithGdiplus(const Image32& image, int w, int h) {
    return ResizeBitmap(image, w, h);
}

// A GlobalAlloc block knows its own size; the block's count is trusted only within it. For
// memory of unknown origin the count is all there is.
size_t GlobalBlockSize(const void* block) {
    SIZE_T global = GlobalSize(const_cast<void*>(block));
    if (global >= 4) return global;
    int32_t n;
    memcpy(&n, block, 4);
    return n > 0 ? static_cast<size_t>(n) + 4 : 4;
}

HMODULE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

// A string-table text of this module (the library's resource script holds every id it asks for).
std::wstring ModuleString(UINT id) {
    const wchar_t* text = nullptr;
    int n = LoadStringW(ThisModule(), id, reinterpret_cast<LPWSTR>(&text), 0);
    return n > 0 && text ? std::wstring(text, static_cast<size_t>(n)) : std::wstring();
}

void ShowLoadFailed() {
    std::wstring text = ModuleString(5007);
    std::wstring title = ModuleString(57344);
    MessageBoxW(GetActiveWindow(), text.c_str(), title.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

void InstallRenderDriverWin32Hooks() {
    DecodeImageHook = &DecodeWithGdiplus;
    StretchImageHook = &StretchWithGdiplus;
    BlockSizeHook = &GlobalBlockSize;
    LoadFailedNoticeHook = &ShowLoadFailed;
    OpenSettingsHook = &OpenDataFolderSettings;
    LoadTextureImageHook = &LoadTextureImage;
}
