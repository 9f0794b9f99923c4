#include "effects/text_cut_out.h"

#include <algorithm>
#include <cstdint>

#include "effects/effect_kinds.h"
#include "effects/layer_ink.h"
#include "effects/shadow.h"
#include "effects/shared_state.h"

namespace {

int ClampInt(int64_t v, int64_t lo, int64_t hi) { return static_cast<int>(std::min(std::max(v, lo), hi)); }

// A row range and column range of a layer; empty when either end does not follow the start.
struct PixelSpan {
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;  // ends excluded
};

// TextBounds with exclusive right and bottom ends, clipped to a layer of w x h.
PixelSpan ClipExclusive(const IntRect& b, int w, int h) {
    PixelSpan s;
    s.x0 = ClampInt(b.left, 0, w);
    s.y0 = ClampInt(b.top, 0, h);
    s.x1 = ClampInt(b.right, s.x0, w);
    s.y1 = ClampInt(b.bottom, s.y0, h);
    return s;
}

}  // namespace

int TextCutout::PlateMargin(int size) { return std::max(size / 16, 2); }

void TextCutout::LoadParam(const EffectParam& param) {
    TextEffectBase::LoadParam(param);
    Param.Extra[0] = 0;
}

void TextCutout::Render() {
    SplitLines();
    // The shadow is the plate's, which reaches the plate margin beyond the letters.
    MakeRoomForShadow(PlateMargin(Param.Size), PlateMargin(Param.Size));
    const int32_t shadowAlpha = Param.ShadowAlpha;

    // The shadow plate: the text in the shadow colour at full coverage, turned into a plate
    // whose alpha carries ShadowAlpha.
    Param.ShadowAlpha = 255;
    RenderTextMask(TextLayer, 1, 1);
    Param.ShadowAlpha = shadowAlpha;
    if (IsInterrupted()) return;
    MakePlate(TextLayer, Param.ShadowColor);
    // The blur recolours with ShadowAlpha; the plate carries it already, so it is applied once.
    if (Param.ShadowType == 2) Param.ShadowAlpha = 255;
    DrawShadow(TextLayer, 1, 0);
    Param.ShadowAlpha = shadowAlpha;

    // The plate itself: holes cut fully whatever the text alpha.
    const int32_t textAlpha = Param.TextAlpha;
    Param.TextAlpha = 255;
    RenderTextMask(TextLayer, 0, 1);
    MakePlate(TextLayer, Param.PlateColor);
    Param.TextAlpha = textAlpha;
    PumpMessages();
    if (IsInterrupted()) return;

    FillPlate(OutputLayer);
    if (OutputLayer) {
        if (ShadowLayer) DrawImageOver(*OutputLayer, *ShadowLayer, 0.0f, 0.0f);
        if (TextLayer) DrawImageOver(*OutputLayer, *TextLayer, 0.0f, 0.0f);
    }
    if (Param.Extra[0] == 0) ClearOutside();
}

void TextCutout::MakePlate(Image32* image, COLORREF32 colour) {
    // Without ink there is no text box to cover.
    if (!image || image->Empty() || !TextBounds.HasInk()) return;
    const int64_t d = PlateMargin(Param.Size);
    const int w = image->Width, h = image->Height;
    // The plate reaches d beyond the last inked column and row on every side. The box's bottom
    // is its last row, but its right end is the runs' exclusive end or a lone pixel's column.
    int64_t lastColumn = int64_t(TextBounds.right) - 1;
    if (TextBounds.right >= 0 && TextBounds.right < w)
        for (int y = std::max(TextBounds.top, 0); y <= std::min(TextBounds.bottom, h - 1); ++y)
            if (PixelA(image->At(TextBounds.right, y))) {
                lastColumn = TextBounds.right;
                break;
            }
    const int64_t left = int64_t(TextBounds.left) - d, top = int64_t(TextBounds.top) - d;
    const int64_t right = lastColumn + d, bottom = int64_t(TextBounds.bottom) + d;
    // Both ends included, inside the image.
    const int x0 = ClampInt(left, 0, w), x1 = ClampInt(right, -1, w - 1);
    const int y0 = ClampInt(top, 0, h), y1 = ClampInt(bottom, -1, h - 1);
    const uint32_t rgb = ColorRefToPixel(colour);
    const uint32_t shadowAlpha = uint32_t(ClampInt(Param.ShadowAlpha, 0, 255));
    for (int y = y0; y <= y1; ++y) {
        uint32_t* row = image->Row(y);
        if (!MaskMode) {
            // 255 - alpha is the alpha byte's complement: a loop the compiler widens.
            for (int x = x0; x <= x1; ++x) row[x] = rgb | (~row[x] & 0xFF000000u);
            continue;
        }
        for (int x = x0; x <= x1; ++x) row[x] = rgb | (((255u - PixelA(row[x])) * shadowAlpha / 255) << 24);
    }
    // The plate reaches beyond the mask's ink: the layer must know, or the blits stop at the text.
    if (x1 >= x0 && y1 >= y0) AddLayerInk(*image, x0, y0, x1 + 1, y1 + 1);
    // The grown box with exclusive right and bottom ends, as FillPlate and ClearOutside take it.
    TextBounds = IntRect(ClampInt(left, 0, w), ClampInt(top, 0, h), ClampInt(right + 1, 0, w),
                         ClampInt(bottom + 1, 0, h));
}

void TextCutout::FillPlate(Image32* image) {
    if (!image) return;
    ClearLayerInk(*image);
    const PixelSpan s = ClipExclusive(TextBounds, image->Width, image->Height);
    AddLayerInk(*image, s.x0, s.y0, s.x1, s.y1);
    FillBox(*image, s.x0, s.y0, s.x1, s.y1);
}

void TextCutout::ClearOutside() {
    if (!OutputLayer || OutputLayer->Empty()) return;
    // Everything outside the plate goes, on every side and to the layer's edges, so no part of
    // a shadow thrown beyond the plate stays behind.
    // Outside the layer's ink extent everything is transparent already.
    Image32& out = *OutputLayer;
    const PixelSpan s = ClipExclusive(TextBounds, out.Width, out.Height);
    const InkExtent ink = LayerInk(out);
    const int left = ink.Left, right = ink.Right;
    for (int y = ink.Top; y < ink.Bottom; ++y) {
        uint32_t* row = out.Row(y);
        if (y < s.y0 || y >= s.y1) {
            std::fill(row + left, row + right, 0u);
        } else {
            std::fill(row + left, row + std::max(left, std::min(s.x0, right)), 0u);
            std::fill(row + std::min(right, std::max(s.x1, left)), row + right, 0u);
        }
    }
}

void RunTextCutOut(ExecEffect2& exec) { RunEffectObject<TextCutout>(exec); }
