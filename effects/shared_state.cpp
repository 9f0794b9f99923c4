#include "effects/shared_state.h"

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
