// Texture files for the rock and metal kinds: decoded by the installed loader and kept, the last
// few, until their file changes.
#include "effects/relief_stages.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "effects/relief_window.h"
#include "framework/file.h"

using relief::Usable;

TextureFileLoaderFn TextureFileLoader = nullptr;

namespace {

// The last texture files decoded, with the size and write time of the file they came from: the
// kinds load their texture for every image, and decoding a JPEG costs several times the rest of
// the image. A file that changed since is decoded again.
struct DecodedTexture {
    TextureFileLoaderFn Loader = nullptr;
    WString Path;
    int Width = 0, Height = 0;
    FileStamp Stamp;
    std::shared_ptr<const Image32> Image;
};
constexpr size_t kDecodedTextures = 4;
std::vector<DecodedTexture>& DecodedTextures() {
    static std::vector<DecodedTexture> kept;
    return kept;
}

}  // namespace

std::shared_ptr<const Image32> LoadSharedTexture(const WString& path, int width, int height) {
    if (!TextureFileLoader || path.IsEmpty()) return nullptr;
    try {
        std::vector<DecodedTexture>& kept = DecodedTextures();
        FileStamp stamp;
        const bool found = GetFileStamp(path, &stamp);
        for (size_t i = 0; found && i < kept.size(); ++i) {
            const DecodedTexture& d = kept[i];
            if (d.Loader != TextureFileLoader || d.Width != width || d.Height != height || !(d.Path == path) ||
                !(d.Stamp == stamp))
                continue;
            // The most recent first, so the oldest is the one that goes.
            std::rotate(kept.begin(), kept.begin() + static_cast<ptrdiff_t>(i),
                        kept.begin() + static_cast<ptrdiff_t>(i) + 1);
            return kept.front().Image;
        }
        auto img = std::make_shared<Image32>();
        if (!TextureFileLoader(path, width, height, img.get()) || !Usable(*img)) return nullptr;
        if (found) {
            DecodedTexture d;
            d.Loader = TextureFileLoader;
            d.Path = path;
            d.Width = width;
            d.Height = height;
            d.Stamp = stamp;
            d.Image = img;
            if (kept.size() >= kDecodedTextures) kept.pop_back();
            kept.insert(kept.begin(), std::move(d));
        }
        return img;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool LoadTextureFile(const WString& path, int width, int height, Image32* out) {
    if (!out) return false;
    std::shared_ptr<const Image32> img = LoadSharedTexture(path, width, height);
    if (!img) return false;
    try {
        *out = *img;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
