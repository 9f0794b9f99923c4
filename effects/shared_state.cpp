/*
 * Defines the shared render state and recycles the result image's memory: RetireResultImage parks
 * the old image, and NewResultImage resizes it for the next result.
 */
#include "effects/shared_state.h"

#include <memory>

Image32* OutputLayer = nullptr;
Image32* TextLayer = nullptr;
Image32* ShadowLayer = nullptr;
Image32* FillTexture = nullptr;
Image32* ResultImage = nullptr;

int maxWidth = 0;
int maxHeight = 0;

int32_t EditPending = 0;
int32_t HostRender = 1;
int32_t RenderBusy = 0;

LoadTextureImageFn LoadTextureImageHook = nullptr;
MessagePumpFn MessagePumpHook = nullptr;

namespace {
std::unique_ptr<Image32> RetiredResult;
}  // namespace

void RetireResultImage() {
    // Frees an image parked earlier, so at most one is held.
    if (ResultImage) RetiredResult.reset(ResultImage);
    ResultImage = nullptr;
}

Image32* NewResultImage(int w, int h) {
    // Moving empties the slot, so the image is not handed out twice.
    std::unique_ptr<Image32> image = std::move(RetiredResult);
    if (!image) return new Image32(w, h);
    image->Width = w;
    image->Height = h;
    image->Pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    return image.release();
}
