#include "effects/text_many_steps.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "effects/effect_kinds.h"
#include "effects/layer_ink.h"
#include "effects/shadow.h"
#include "effects/shared_state.h"

namespace {

// The layer's written pixels (those not wholly zero) in the colour (a COLORREF), their alpha
// kept: what the mask drawn in that colour holds.
void Recolor(Image32& layer, COLORREF32 color) {
    const InkExtent ink = LayerInk(layer);
    if (ink.Empty()) return;
    const uint32_t rgb = ColorRefToPixel(color);
    const int x0 = std::max(ink.Left, 0), x1 = std::min(ink.Right, layer.Width);
    const int y0 = std::max(ink.Top, 0), y1 = std::min(ink.Bottom, layer.Height);
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = layer.Row(y);
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = row[x];
            row[x] = p ? (p & 0xFF000000u) | rgb : 0u;
        }
    }
}

}  // namespace

void TextManySteps::Render() {
    SplitLines();
    if (!TextLayer || !ShadowLayer) return;
    ClearLayerInk(*TextLayer);
    const ColorList& steps = Param.StepColors;
    int ux = 0, uy = 0;
    steps.GetDirectionStep(ux, uy);
    // Steps of damaged data saturate rather than overflow.
    auto step = [&steps](int unit) {
        return static_cast<int>(std::max<int64_t>(std::min<int64_t>(int64_t(unit) * steps.Value3, 1 << 24), -(1 << 24)));
    };
    const int dx = step(ux), dy = step(uy);
    const int count = steps.Colors ? steps.Count : 0;
    // The farthest copy lies count steps away; the text moves to keep it, and its shadow, in the
    // layer.
    const CopiesReach reach = ReachOfCopies(count, dx, dy);
    MakeRoomForShadow(reach.Left, reach.Top);

    // The copies are plain colours whatever the fill; the farthest is drawn first so nearer
    // copies cover it. ShadowLayer is the scratch layer of the copies. A plain colour's mask
    // takes its alpha from the coverage and the text's alpha alone, the colour only where it is
    // written: the copies' mask is drawn once and each copy gives it its own colour.
    const COLORREF32 textColor = Param.TextColor;
    const int32_t fillKind = Param.FillKind;
    for (int i = count - 1; i >= 0; --i) {
        Param.TextColor = steps.Colors[i];
        Param.FillKind = 0;
        if (i == count - 1 || EditPending)
            RenderTextMask(ShadowLayer, 0, 1);
        else if (steps.Colors[i] != steps.Colors[i + 1])
            Recolor(*ShadowLayer, steps.Colors[i]);
        DrawImageOver(*TextLayer, *ShadowLayer, static_cast<float>(i + 1) * static_cast<float>(dx),
                      static_cast<float>(i + 1) * static_cast<float>(dy));
    }
    Param.TextColor = textColor;
    Param.FillKind = fillKind;
    RenderTextMask(ShadowLayer, 0, 1);
    DrawImageOver(*TextLayer, *ShadowLayer, 0.0f, 0.0f);

    if (Param.ShadowType != 0) {
        // The shadow is the whole stack's: its blur window holds the copies too.
        const IntRect front = TextBounds;
        if (front.HasInk())
            TextBounds = IntRect(front.left - reach.Left, front.top - reach.Top, front.right + reach.Right,
                                 front.bottom + reach.Bottom);
        DrawShadow(TextLayer, 1, 1);
        TextBounds = front;
    }
    if (IsInterrupted()) return;
    ComposeLayers(Param.ShadowType != 0);
}

TextManySteps::CopiesReach TextManySteps::ReachOfCopies(int count, int dx, int dy) {
    CopiesReach r;
    if (count <= 0) return r;
    auto span = [count](int step) {
        return static_cast<int>(std::min<int64_t>(int64_t(count) * std::abs(int64_t(step)), 1 << 24));
    };
    (dx < 0 ? r.Left : r.Right) = span(dx);
    (dy < 0 ? r.Top : r.Bottom) = span(dy);
    return r;
}

void RunTextManySteps(ExecEffect2& exec) { RunEffectObject<TextManySteps>(exec); }
