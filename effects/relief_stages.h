// Pixel stages of the relief, emboss, rock and metal kinds, on Image32 layers and plain planes.
// The kind classes (text_relief.h, text_emboss.h, text_rock.h, text_metal.h) run them on the
// shared layers with their own parameters and text box; everything here is pure code.
//
// One file per stage: relief_lighting.cpp, relief_emboss.cpp, relief_rock.cpp, relief_metal.cpp,
// and relief_textures.cpp for the texture files; what they share is in relief_window.h.
//
// Boxes are the ink boxes the text mask leaves (IntRect): a stage that walks a box "both ends
// included" never goes past the layer's last column or row, and every neighbour a stage reads
// outside the layer counts as absent.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/text_effect_base.h"
#include "framework/image32.h"
#include "framework/wstring.h"

class GaussBlur;

// ---------------------------------------------------------------------------------------------
// Relief lighting
// ---------------------------------------------------------------------------------------------

// Light value of a strength in percent: trunc(strength * 408 / 100 + 32) in floats.
int ReliefLightValue(int strength);
// Divisor of the lighting for a depth: 255, or 255 / (depth * 0.8) beyond depth 2, times 6.
float ReliefGain(int depth);
// Step toward the light: 0 upper left, 1 upper right, 2 lower right, 3 lower left (others 0).
void ReliefDirectionStep(int direction, int* dx, int* dy);

// The text's alpha softened by a blur: one height per pixel of the box around the text grown by
// the blur radius, 0 everywhere else. Stored with a border of zeros so that the lighting reads
// neighbours without bounds checks.
struct HeightMap {
    static constexpr int kPad = 8;
    int Left = 0, Top = 0;       // grown box in layer coordinates
    int Width = 0, Height = 0;
    int Stride = 0;              // Width + 2 * kPad
    std::vector<uint8_t> Plane;  // (Height + 2 * kPad) rows of Stride bytes

    bool Empty() const { return Width <= 0 || Height <= 0; }
    // Height at layer pixel (x, y); 0 outside the grown box.
    int At(int x, int y) const {
        const int px = x - Left + kPad, py = y - Top + kPad;
        if (px < 0 || py < 0 || px >= Stride || py >= Height + 2 * kPad) return 0;
        return Plane[static_cast<size_t>(py) * Stride + px];
    }
};

// Height map of image around box, blurred with radius (no blur for a radius below 1, as the
// blur refuses it). The blur pumps and can be interrupted through blur. False (out empty) when
// the grown box holds no pixel of the image.
bool MakeReliefHeightMap(const Image32& image, const IntRect& box, int radius, GaussBlur& blur,
                         HeightMap* out);

// Brightens or darkens every inked pixel of layer by the slope of the height map toward the
// light: the relief of depth (blur radius 2 x depth) and light strength in percent. Alpha never
// changes. Pumps every 100 rows through pump and stops at a row boundary when it reports an
// interruption.
void ApplyReliefLighting(Image32& layer, const IntRect& box, int depth, int strength,
                         int direction, GaussBlur& pump);

// The relief and emboss stages go through SSE2 where their values allow it; off, every pixel
// takes the scalar loop. For tests holding one path to the other; returns the previous setting.
bool ReliefUseVectors(bool on);

// ---------------------------------------------------------------------------------------------
// Emboss
// ---------------------------------------------------------------------------------------------

// The 3 x 3 emboss kernel: the eight ring positions clockwise from the top left (top left, top,
// top right, right, bottom right, bottom, bottom left, left), then the centre.
struct EmbossWeights {
    float Weights[9] = {};
    // Ring weights 1, 1, 1, 0, -1, -1, -1, 0 turned by the 45-degree sector of angle.
    void Make(float angleDegrees);
};

// One pixel of the convolution of copy (same size as the layer) at (x, y): each neighbour with a
// non-zero weight that is outside the layer or transparent is replaced by the centre; each of
// blue, green, red = clamp(sum + 128, 0, 255). Returns the packed colour (alpha 0).
uint32_t EmbossConvolvePixel(const Image32& copy, int x, int y, const EmbossWeights& kernel);

// Convolves the inked pixels of layer inside box (both ends included, within the layer) with
// the kernel, reading a copy so written pixels never feed later ones; alpha stays. Nothing
// happens when the box is narrower or lower than 2 pixels.
void ApplyEmboss(Image32& layer, const IntRect& box, const EmbossWeights& kernel);

// ---------------------------------------------------------------------------------------------
// Rock
// ---------------------------------------------------------------------------------------------

// Replaces the colour of every inked pixel of layer inside box (both ends included, within the
// layer) by the texture tiled from the box's top-left corner, and darkens it where the texture's
// blue channel has a hollow (2 c - right - below < 0). A texture one row high has no row below:
// it colours without the bump. Nothing happens without a texture or when the box is narrower or
// lower than 2 pixels.
void ApplyRockTexture(Image32& layer, const IntRect& box, const Image32* texture);

// ---------------------------------------------------------------------------------------------
// Metal
// ---------------------------------------------------------------------------------------------

// One colour key of a metal ramp.
struct MetalKey {
    int Position;   // per mille of the luminance scale
    uint32_t Color; // COLORREF: red in the low byte
};

// The 14 keys of a metal kind (0 gold, 1 silver, 2 copper, 3 bronze, 4 stainless, 5 iron,
// 6 second iron); any other kind is gold.
void MetalColorKeys(int metalKind, MetalKey keys[14]);

// Grey of a colour as the metal kind weighs it: trunc(0.299 r + 0.587 g + 0.114 b).
int MetalGrey(int r, int g, int b);

// The ramp as a table: colour (COLORREF) of every grey level 0..255, interpolated between the
// two keys around it.
struct MetalRamp {
    uint32_t Colors[256];
    void Build(const MetalKey* keys, int count);
};

// Ramp colour (COLORREF) of a pixel's grey, or false for a transparent pixel (out unchanged).
bool MetalMapLuminance(const MetalRamp& ramp, uint32_t pixel, uint32_t* out);

// The smoothed ramp colour (COLORREF) at (x, y) of copy: the mapped colours of the pixel and its
// inked neighbours above, left, right and below (those outside the layer are absent), the
// pixel's own counted four times.
uint32_t MetalSmoothPixel(const Image32& copy, const MetalRamp& ramp, int x, int y);

// Blur radius of the luminance for a font size: trunc(6 size / 200 + 0.5), at least 2.
int MetalBlurRadius(int size);

// Replaces the colours of the box around the text (box grown by 10, within the layer) by their
// blurred grey (transparent pixels count as 128); alpha stays.
void MetalBlurLuminance(Image32& layer, const IntRect& box, int radius, GaussBlur& blur);

// Bump of a metal texture at layer pixel (x, y) for the text box's top-left corner, applied to a
// COLORREF colour: darker where the texture's blue has a hollow, lighter where it has a ridge.
// A texture one pixel wide or high (no neighbour) leaves the colour as it is.
uint32_t MetalBump(uint32_t color, const Image32* texture, int x, int y, int boxLeft, int boxTop);

// The metal colouring: every inked pixel of layer becomes the smoothed ramp colour of the
// blurred grey, with the texture's bump when a texture is given; alpha stays.
void ApplyMetalColors(Image32& layer, const IntRect& box, const MetalRamp& ramp,
                      const Image32* texture);

// MetalBlurLuminance, then (unless blur reports an interruption) ApplyMetalColors: the same
// layer, with the colours of the blurred window mapped from the blur's own plane.
void ShadeMetal(Image32& layer, const IntRect& box, int radius, const MetalRamp& ramp,
                const Image32* texture, GaussBlur& blur);

// ShadeMetal for a layer whose transparent pixels are only ever read for their alpha (a layer
// drawn over another, or cast as a shadow): its inked pixels come out the same, its transparent
// ones keep their colour and its ink extent stays, unless the blur is interrupted, which leaves
// the layer as ShadeMetal does.
void ShadeMetalInk(Image32& layer, const IntRect& box, int radius, const MetalRamp& ramp,
                   const Image32* texture, GaussBlur& blur);

// Copies the texture, tiled from the box's top-left corner, into the colour of every inked pixel
// of the box (both ends included, within the layer).
void TileTextureInto(Image32& layer, const IntRect& box, const Image32* texture);

// ---------------------------------------------------------------------------------------------
// Texture files
// ---------------------------------------------------------------------------------------------

// Reads an image file into 32-bit pixels, resized to width x height where those are above 0
// (0 keeps the image's own size in that direction). Decoding needs the platform's codecs, so the
// Win32 build installs its loader at load; while none is installed no file loads.
using TextureFileLoaderFn = bool (*)(const WString& path, int width, int height, Image32* out);
extern TextureFileLoaderFn TextureFileLoader;
// The installed loader on path; false (out untouched) when none is installed, the file does not
// load or it has no pixels.
bool LoadTextureFile(const WString& path, int width, int height, Image32* out);
// The same image without a copy: shared with the kept decoded files, so it stays valid for as
// long as it is held. Null when it does not load.
std::shared_ptr<const Image32> LoadSharedTexture(const WString& path, int width, int height);
