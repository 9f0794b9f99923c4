/*
 * Draws text as shaded metal by filling a grey mask, running a relief pass over it and colouring
 * the result through a ramp built from colour keys. Metal kinds 3 to 6 also pass an image texture
 * to the shading. Loading parameters resets the keys, and the ramp is rebuilt when next asked for.
 * The loaded texture is file-wide state that lasts for a single render.
 */
#include "effects/text_metal.h"

#include <memory>

#include "effects/effect_kinds.h"
#include "effects/shared_state.h"
#include "effects/text_relief.h"
#include "host/folders.h"

// Borrowed pointer: HeldMetalTexture owns the image, so the two are set and cleared together.
const Image32* MetalTexture = nullptr;

namespace {

// The decoded file MetalTexture points into, shared with the kept texture files.
std::shared_ptr<const Image32>& HeldMetalTexture() {
    static std::shared_ptr<const Image32> held;
    return held;
}

void FreeMetalTexture() {
    MetalTexture = nullptr;
    HeldMetalTexture().reset();
}

// MetalTexture lasts for one render, however the render ends.
struct MetalTextureScope {
    ~MetalTextureScope() { FreeMetalTexture(); }
};

}  // namespace

void TextMetal::LoadParam(const EffectParam& param) {
    TextEffectBase::LoadParam(param);
    SetupColorKeys();
}

void TextMetal::SetupColorKeys() {
    ColorKeys.clear();
    MetalKey keys[14];
    MetalColorKeys(Param.MetalKind, keys);
    for (const MetalKey& k : keys)
        ColorKeys.push_back(std::make_unique<dataOfMetal>(k.Position, static_cast<int>(k.Color)));
    // The ramp table is derived from ColorKeys, so a change to the keys must clear this flag or
    // Ramp() goes on returning the old table.
    RampReady = false;
}

const MetalRamp& TextMetal::Ramp() {
    if (!RampReady) {
        std::vector<MetalKey> keys;
        for (const auto& k : ColorKeys)
            if (k) keys.push_back(MetalKey{k->Position, static_cast<uint32_t>(k->Color)});
        RampTable.Build(keys.data(), static_cast<int>(keys.size()));
        RampReady = true;
    }
    return RampTable;
}

void TextMetal::Render() {
    MetalTextureScope texture;
    SplitLines();
    MakeRoomForShadow();
    // This range must match the kinds LoadTexture has a file for; a kind without one leaves
    // MetalTexture null.
    const bool textured = Param.MetalKind >= 3 && Param.MetalKind <= 6;
    if (textured)
        RenderTextured(TextLayer);
    else
        RenderPlain(TextLayer);
    if (IsInterrupted()) return;
    // The shadow is cast by the finished metal text.
    if (Param.ShadowType != 0) DrawShadow(TextLayer, 1, 1);
    ComposeLayers(Param.ShadowType != 0);
}

void TextMetal::RenderPlain(Image32* image) { Colorize(image, 5, false); }

void TextMetal::RenderTextured(Image32* image) { Colorize(image, 3, true); }

void TextMetal::Colorize(Image32* image, int depth, bool textured) {
    if (!image) return;
    // These overwrite Param and stay until it is next loaded. With a plain fill, the mask starts
    // at 128 in each colour channel, whatever text colour was set.
    Param.TextColor = 0x808080;
    Param.TextAlpha = 255;
    // Must come first: it sets TextBounds, which the texture loading, relief and shading steps
    // read.
    RenderTextMask(image, 0, 1);
    if (textured) LoadTexture(0);
    TextRelief::RunInnerPass(TextBounds, depth);
    // The text layer is only drawn over the output and cast as the shadow.
    ShadeMetalInk(*image, TextBounds, MetalBlurRadius(Param.Size), Ramp(), textured ? MetalTexture : nullptr, *this);
}

void TextMetal::BlurLuminance(Image32* image, int radius) {
    if (image) MetalBlurLuminance(*image, TextBounds, radius, *this);
}

// Returns the pixel's own alpha when the ramp maps it, otherwise 0: a mapped 0x80808080 gives 128.
int TextMetal::MapLuminance(uint32_t pixel, uint32_t* out) {
    return MetalMapLuminance(Ramp(), pixel, out) ? static_cast<int>(pixel >> 24) : 0;
}

uint32_t TextMetal::SmoothPixel(const Image32& copy, int x, int y) {
    return MetalSmoothPixel(copy, Ramp(), x, y);
}

void TextMetal::LoadTexture(int sizeMode) {
    // Freeing first means that each early return below leaves no texture from an earlier load.
    FreeMetalTexture();
    const char16* file = nullptr;
    switch (Param.MetalKind) {
    case 3: file = u"青銅.jpg"; break;
    case 4: file = u"ステンレス.jpg"; break;
    case 5: file = u"鉄.jpg"; break;
    case 6: file = u"鉄2.jpg"; break;
    default: return;
    }
    if (MetalFolder().IsEmpty()) return;
    // A box without ink gives 0, which requests the image's own size.
    const int boxWidth = TextBounds.HasInk() ? TextBounds.Width() : 0;
    const int boxHeight = TextBounds.HasInk() ? TextBounds.Height() : 0;
    int width = 0, height = 0;  // 0: the image's own
    switch (sizeMode) {
    case 0: break;
    case 1: width = boxWidth; break;
    case 2: height = boxHeight; break;
    default: width = boxWidth; height = boxHeight; break;
    }
    HeldMetalTexture() = LoadSharedTexture(MetalFolder() + WString(u"\\") + WString(file), width, height);
    MetalTexture = HeldMetalTexture().get();
}

void TextMetal::TileTexture(Image32* image) {
    if (image) TileTextureInto(*image, TextBounds, MetalTexture);
}

void RunTextMetal(ExecEffect2& exec) { RunEffectObject<TextMetal>(exec); }
