// The metal kind: the text drawn in grey, shaded by the relief pass, its luminance blurred and
// mapped onto the colour ramp of a metal. Gold, silver and copper are plain; bronze, stainless
// steel and the two irons also take a surface bump from a texture in the "metal" folder.
#pragma once

#include <memory>
#include <vector>

#include "effects/relief_stages.h"
#include "effects/text_effect_base.h"

// The metal surface texture of the running render (null = none); let go when the render ends
// (the decoded file stays with the kept texture files).
extern const Image32* MetalTexture;
inline int MetalTextureWidth() { return MetalTexture ? MetalTexture->Width : 0; }
inline int MetalTextureHeight() { return MetalTexture ? MetalTexture->Height : 0; }

class TextMetal : public TextEffectBase {
public:
    // One key of the ramp: its place in per mille of the luminance scale and its COLORREF.
    class dataOfMetal {
    public:
        int Position = 50;
        int Color = 0;
        dataOfMetal() = default;
        dataOfMetal(int position, int color) : Position(position), Color(color) {}
        virtual ~dataOfMetal() = default;
    };

    std::vector<std::unique_ptr<dataOfMetal>> ColorKeys;

    ~TextMetal() override = default;
    // Copies the parameters, then builds the keys of MetalKind.
    void LoadParam(const EffectParam& param) override;
    // Copies MetalTexture, tiled from the text box's top-left corner, into the colour of every
    // inked pixel of the text box.
    virtual void TileTexture(Image32* image);

    void Render();
    void RenderPlain(Image32* image);
    void RenderTextured(Image32* image);
    // The 14 keys of MetalKind; a kind outside 0..6 (damaged data) gets gold.
    void SetupColorKeys();
    void BlurLuminance(Image32* image, int radius);
    // The ramp colour (COLORREF) of a pixel's grey into out; returns the pixel's alpha (0: out
    // unchanged).
    int MapLuminance(uint32_t pixel, uint32_t* out);
    // Smoothed ramp colour (COLORREF) at (x, y) of a copy of the layer.
    uint32_t SmoothPixel(const Image32& copy, int x, int y);
    // Loads MetalTexture for MetalKind 3..6 from the metal folder: sizeMode 0 at its own size,
    // 1 as wide as the text box, 2 as high as the text box, others at the text box's size.
    void LoadTexture(int sizeMode);

private:
    void Colorize(Image32* image, int depth, bool textured);
    const MetalRamp& Ramp();
    MetalRamp RampTable;
    bool RampReady = false;
};
