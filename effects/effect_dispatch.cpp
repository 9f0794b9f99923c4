// The effect dispatcher and the crop of the output layer to its ink.
#include <algorithm>
#include <vector>

#include "effects/effect_kinds.h"
#include "effects/layer_ink.h"
#include "effects/render_stats.h"
#include "effects/shared_state.h"
#include "host/quick_render.h"
#include "host/velmora2.h"

namespace {
struct RegisteredRunner {
    int Kind;
    EffectRunner Run;
};
std::vector<RegisteredRunner>& Registered() {
    static std::vector<RegisteredRunner> runners;
    return runners;
}
}  // namespace

void RegisterEffectRunner(int kind, EffectRunner run) {
    for (RegisteredRunner& r : Registered())
        if (r.Kind == kind) {
            r.Run = run;
            return;
        }
    Registered().push_back({kind, run});
}

EffectRunner FindEffectRunner(int kind) {
    switch (kind) {
#define EFFECT_KIND(k, runner) \
    case k: return &runner;
#include "effects/effect_kinds.def"
#undef EFFECT_KIND
    default: break;
    }
    for (const RegisteredRunner& r : Registered())
        if (r.Kind == kind) return r.Run;
    return nullptr;
}

namespace {
// Kinds that draw only through the operations that keep the layers' ink extents (layer_ink.h).
bool KeepsLayerInk(int kind) {
    switch (kind) {
    case KindSimple:
    case KindNeon:
    case KindManySteps:
    case KindRelief:
    case KindEmboss:
    case KindRock:
    case KindStainedGlass:
    case KindMetal:
    case KindCutOut:
    case KindSolid:
    case KindEdge:
    case KindDoubleEdge:
        return true;
    default:
        return false;
    }
}

// RenderBusy is 1 exactly while a render runs, also when an exception leaves it.
struct BusyScope {
    BusyScope() { RenderBusy = 1; }
    ~BusyScope() { RenderBusy = 0; }
};
}  // namespace

void ExecEffect2::RunEffect() {
    {
        BusyScope busy;
        if (EditPending == 0 && Param.Text.Length() > 0 && RenderEnabled != 0) {
            const int kind = Param.Kind;
            // Effects draw into all three layers; without them there is nothing to draw into.
            if (OutputLayer && TextLayer && ShadowLayer) {
                // A kind that may draw anywhere gets its layers marked inked all over before it
                // runs and again after it, however it ends: a clear of its own empties the
                // extents, and what it draws after that is not recorded.
                struct MarkInked {
                    bool On;
                    explicit MarkInked(bool on) : On(on) { Mark(); }
                    ~MarkInked() { Mark(); }
                    void Mark() const {
                        if (!On) return;
                        for (Image32* layer : {OutputLayer, TextLayer, ShadowLayer})
                            if (layer) MarkLayerInked(*layer);
                    }
                } markInked(!KeepsLayerInk(kind));
                if (kind >= 100) {
                    RunExtendedKind(kind);
                } else if (EffectRunner run = FindEffectRunner(kind)) {
                    run(*this);
                }
            }
        } else if (OutputLayer) {
            // Whole: this is the dialogs' render, and whoever drew here before is not known.
            MarkLayerInked(*OutputLayer);
            ClearLayerInk(*OutputLayer);
        }
    }
    if (Quick) {
        const int w = Host ? Host->BoxWidth : 0;
        const int h = Host ? Host->BoxHeight : 0;
        if (Quick->FitMode > 0.0f)
            FitQuickResultNarrow(w, h);
        else
            FitQuickResult(w, h);
    }
}

void ExecEffect2::RunExtendedKind(int) {}

void ExecEffect2::CropToInk() {
    if (!OutputLayer) return;
    ClipFlag = 0;
    const Image32& out = *OutputLayer;
    const int width = out.Width, height = out.Height;
    int left = width + 1, top = height + 1, right = -1, bottom = -1;
    // Outside the part that may hold ink every pixel is transparent.
    const InkExtent ink = LayerInk(out);
    if (ink.Covers(out)) CountLayerPass();
    for (int y = ink.Top; y < ink.Bottom; ++y) {
        const uint32_t* row = out.Row(y);
        int first = -1, last = -1;
        for (int x = ink.Left; x < ink.Right; ++x)
            if (row[x] >> 24) {
                first = x;
                break;
            }
        if (first < 0) continue;
        for (int x = ink.Right - 1; x >= first; --x)
            if (row[x] >> 24) {
                last = x;
                break;
            }
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    RetireResultImage();
    InkWidth = InkHeight = 0;
    if (right == -1) return;
    int boxWidth = right - left + 1;
    int boxHeight = bottom - top + 1;
    InkWidth = boxWidth;
    InkHeight = boxHeight;
    if (boxHeight > maxHeight) {
        boxHeight = maxHeight;
        bottom = top + maxHeight - 1;
        ClipFlag = 2;
    }
    if (boxWidth > maxWidth) {
        boxWidth = maxWidth;
        right = left + maxWidth - 1;
        ClipFlag = 1;
    }
    if (boxWidth < 1 || boxHeight < 1 || boxWidth > width || boxHeight > height) return;
    Image32* result = NewResultImage(boxWidth, boxHeight);
    for (int y = 0; y < boxHeight; ++y) {
        const uint32_t* src = out.Row(top + y) + left;
        std::copy(src, src + boxWidth, result->Row(y));
    }
    ResultImage = result;
}
