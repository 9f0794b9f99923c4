// The texture files of the rock and metal kinds, decoded by GDI+ through the image helpers.
#include "effects/effects_win.h"
#include "effects/relief_stages.h"
#include "host/image_helpers.h"

namespace {

bool LoadTextureWithGdiplus(const WString& path, int width, int height, Image32* out) {
    std::unique_ptr<Image32> image;
    if (!LoadImageWithAlpha(path, image, nullptr, ImageUse::Texture) || !image || image->Empty()) return false;
    const int w = width > 0 ? width : image->Width;
    const int h = height > 0 ? height : image->Height;
    if (w != image->Width || h != image->Height) {
        std::unique_ptr<Image32> resized = ResizeBitmap(*image, w, h);
        if (!resized) return false;
        image = std::move(resized);
    }
    *out = std::move(*image);
    return true;
}

}  // namespace

void InstallTextureFileLoader() { TextureFileLoader = &LoadTextureWithGdiplus; }
