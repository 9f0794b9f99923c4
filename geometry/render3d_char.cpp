/*
 * Renders one solid character: it prepares a zeroed colour buffer where the canvas allows one,
 * turns the effect parameters into a renderer request, runs the renderer and reads back which
 * canvas cells it reached. CubicCharMemory carries the colour texture and the last inked box from
 * one call to the next. The parameters must be imported and the view offsets set before Render,
 * which works from both.
 */
#include "geometry/render3d_char.h"

#include <algorithm>
#include <cstring>
#include <vector>

CharBox LastCharBox;

Tool3DStringData SolidCharParams(const EffectParam& param, const uint8_t* fillPixels, int fillWidth,
                                 int fillHeight, const uint8_t* colorTexture) {
    Tool3DStringData t;
    // Null pixels or a size of zero fall back to the 2 x 2 texture, so the size fields match the
    // pointer stored.
    if (fillPixels && fillWidth > 0 && fillHeight > 0) {
        t.TexturePixels = fillPixels;
        t.TextureWidth = fillWidth;
        t.TextureHeight = fillHeight;
    } else {
        t.TexturePixels = colorTexture;
        t.TextureWidth = 2;
        t.TextureHeight = 2;
    }
    t.Text = param.Text;
    t.Font = param.FontName;
    t.Italic = param.Italic;
    t.SizePercent = 80;
    t.RotX = 0;
    t.RotY = 0;
    t.Spare1 = 1;
    t.Spare2 = 1;
    t.FlatColor = 0;
    t.Perspective = 0;
    t.Depth = DepthFromSlider(param.Extra[1]);
    // Choice 3 means 90 degrees and is stored as -90; a choice outside 0 to 7 yields -45 and is
    // stored as 45.
    t.LightAzimuth = -LightDirectionAngle(param.Extra[2]);
    return t;
}

void RenderCubicChar(CubicRenderer& r, CubicCharMemory& m, const EffectParam& param, const uint8_t* fillPixels,
                     int fillWidth, int fillHeight, uint8_t* buffer, int w, int h) {
    RenderRequest request;
    request.Type = 0;
    request.FrameIndex = 0;
    request.FrameCount = 0;
    request.Width = w;
    request.Height = h;

    // The colour buffer; a canvas whose depth buffer will be refused gets none of its own.
    std::vector<uint8_t> own;
    int64_t n = (w > 0 && h > 0) ? ColorBufferBytes(w, h) : 0;
    if (!buffer && n > 0 && DepthBufferFits(w, h)) {
        own.assign(static_cast<size_t>(n), 0);
        buffer = own.data();
    } else if (buffer && n > 0) {
        // Pointer and both sizes must match, because the row stride and the start of the alpha
        // plane follow from them.
        if (m.KeptBuffer == buffer && m.KeptWidth == w && m.KeptHeight == h) {
            // Only the last render's cells are non-zero.
            const CharBox& b = m.InkedBox;
            if (!b.IsEmpty()) {
                const size_t stride = static_cast<size_t>(ColorPlaneStride(w));
                uint8_t* alpha = buffer + stride * static_cast<size_t>(h);
                // Right and Bottom are inclusive: Left 3 and Right 5 clear three cells, so nine
                // colour bytes and three alpha bytes per row.
                const size_t cols = static_cast<size_t>(b.Right - b.Left + 1);
                for (int row = b.Top; row <= b.Bottom; ++row) {
                    std::memset(buffer + stride * row + static_cast<size_t>(b.Left) * 3, 0, cols * 3);
                    std::memset(alpha + static_cast<size_t>(row) * w + b.Left, 0, cols);
                }
            }
        } else {
            std::memset(buffer, 0, static_cast<size_t>(n));
        }
    }
    r.AlphaPlaneClear = buffer && n > 0;
    request.ColorBuffer = buffer;
    request.SecondBuffer = nullptr;
    request.OutputBuffer = nullptr;

    MakeColorTexture(param.TextColor, m.ColorTexture);
    request.Params = SolidCharParams(param, fillPixels, fillWidth, fillHeight, m.ColorTexture);
    r.ImportParams(request);

    ViewOffsets v = ViewOffsetsFor(param.Size, param.Extra[0]);
    r.ViewOffsetX = v.X;
    r.ViewOffsetY = v.Y;
    r.ViewOffsetZ = v.Z;

    r.Render(1, 0, 1, 0, 0);
    // The promise holds for this render only, so it is withdrawn at once.
    r.AlphaPlaneClear = false;
    if (m.KeptBuffer == buffer && buffer) {
        // PixelBox holds every cell written, all on the canvas.
        CharBox k = r.PixelBox;
        if (!k.IsEmpty()) {
            k.Left = std::max(k.Left, 0);
            k.Top = std::max(k.Top, 0);
            k.Right = std::min(k.Right, w - 1);
            k.Bottom = std::min(k.Bottom, h - 1);
            // Clamping a box wholly beyond the canvas crosses its edges: with w = 100, Left 120
            // and Right 130 become 120 and 99.
            if (k.IsEmpty()) k = CharBox();
        }
        m.InkedBox = k;
    }

    // The filler reports positions beyond the canvas too; only the canvas part can be copied.
    CharBox b = r.SpanBox;
    if (!b.IsEmpty()) {
        b.Left = std::max(b.Left, 0);
        b.Top = std::max(b.Top, 0);
        b.Right = std::min(b.Right, w - 1);
        b.Bottom = std::min(b.Bottom, h - 1);
        if (b.IsEmpty()) b = CharBox();
    }
    LastCharBox = b;
}
