// One character of the solid kind through the 3D renderer, from the logo's parameters.
#pragma once
#include <cstdint>

#include "geometry/render3d.h"
#include "host/effect_param.h"

// The canvas box of everything the last character render handed to the pixel stage.
extern CharBox LastCharBox;

// The renderer's parameter record as the solid kind fills it: the texture (the fill texture
// when there is one, else the given 2 x 2 text-colour texture), depth and light from the kind's
// option values (Extra elements 1 and 2).
Tool3DStringData SolidCharParams(const EffectParam& param, const uint8_t* fillPixels, int fillWidth,
                                 int fillHeight, const uint8_t* colorTexture);

// What the driver keeps beside one renderer between its character renders.
struct CubicCharMemory {
    // The 2 x 2 text-colour texture: it lives here, so that the renderer's Texture never points
    // at a finished call's stack.
    uint8_t ColorTexture[16] = {};
    // A colour buffer the caller hands back between renders untouched: outside InkedBox (canvas
    // cells the last render wrote, as PixelBox) it is all zero, so only that box needs clearing.
    const uint8_t* KeptBuffer = nullptr;
    int KeptWidth = 0, KeptHeight = 0;
    CharBox InkedBox;
};

// Renders param's text into buffer (colour plane of ColorPlaneStride(w)-byte rows, then the
// alpha plane: ColorBufferBytes(w, h) bytes, cleared here), or into a block of its own when buffer
// is null, and sets LastCharBox to the canvas part of everything the filler handed over (the
// empty box when nothing was). The caller has pointed the renderer's source at param's font.
void RenderCubicChar(CubicRenderer& renderer, CubicCharMemory& memory, const EffectParam& param,
                     const uint8_t* fillPixels, int fillWidth, int fillHeight, uint8_t* buffer, int w, int h);
