// One character of the solid kind through the 3D renderer, from the logo's parameters.
#pragma once
#include <cstdint>

#include "geometry/render3d.h"
#include "host/effect_param.h"

// The renderer's parameter record as the solid kind fills it: the texture (the fill texture
// when there is one, else the given 2 x 2 text-colour texture), depth and light from the kind's
// option values (Extra elements 1 and 2).
Tool3DStringData SolidCharParams(const EffectParam& param, const uint8_t* fillPixels, int fillWidth,
                                 int fillHeight, const uint8_t* colorTexture);

// Renders param's text into buffer (colour plane of ColorPlaneStride(w)-byte rows, then the
// alpha plane: ColorBufferBytes(w, h) bytes, cleared here), or into a block of its own when buffer
// is null, and sets LastCharBox to the canvas part of everything the filler handed over (the
// empty box when nothing was). The caller has pointed the renderer's source at param's font.
void RenderCubicChar(CubicRenderer& renderer, const EffectParam& param, const uint8_t* fillPixels, int fillWidth,
                     int fillHeight, uint8_t* buffer, int w, int h);
