#include "host/quick_render.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "effects/shared_state.h"
#include "effects/text_shadow.h"
#include "host/exec_effect.h"
#include "host/image_helpers.h"
#include "host/param_records.h"
#include "host/settings.h"
#include "host/velmora2.h"

uint8_t* QuickPixels = nullptr;
int QuickWidth = 0;
int QuickHeight = 0;
QuickScaleFn QuickScaleHook = nullptr;

void FreeQuickPixels() {
    std::free(QuickPixels);
    QuickPixels = nullptr;
    // A render that makes no buffer reports no size either.
    QuickWidth = QuickHeight = 0;
}

namespace {

void ReplaceLayer(Image32*& layer, Image32* image) {
    delete layer;
    layer = image;
}

// The inked part of OutputLayer, or none.
std::unique_ptr<Image32> CropOutputToInk() {
    if (!OutputLayer) return nullptr;
    const Image32& out = *OutputLayer;
    CropRect box{out.Width, out.Height, -1, -1};
    for (int y = 0; y < out.Height; ++y) {
        const uint32_t* row = out.Row(y);
        for (int x = 0; x < out.Width; ++x) {
            if (!(row[x] >> 24)) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    if (box.right < 0) return nullptr;
    return CropBitmap(out, box);
}

// The result buffer from an image; false when memory runs out.
bool TakeResult(const Image32& image) {
    size_t bytes = static_cast<size_t>(image.Width) * image.Height * 4;
    auto* pixels = static_cast<uint8_t*>(std::malloc(bytes));
    if (!pixels) return false;
    BitmapToPixels(&image, pixels, image.Width, image.Height);
    QuickPixels = pixels;
    QuickWidth = image.Width;
    QuickHeight = image.Height;
    return true;
}

// Scales the crop into a w x h box as FitBitmap does and keeps the scaled copy as the result. A
// scaled image larger than any layer is refused, as a canvas of that size would be.
void TakeScaled(const Image32& crop, int w, int h) {
    int nw, nh;
    QuickFitSize(w, h, crop.Width, crop.Height, nw, nh);
    if (!QuickScaleHook || nw <= 0 || nh <= 0 || int64_t{nw} * nh > kMaxLayerPixels) return;
    std::unique_ptr<Image32> scaled = QuickScaleHook(crop, nw, nh);
    if (scaled) TakeResult(*scaled);
}

}  // namespace

void QuickFitSize(int w, int h, int cw, int ch, int& nw, int& nh) {
    nw = nh = 0;
    if (w <= 0 || h <= 0 || cw <= 0 || ch <= 0) return;
    int64_t fw = w, fh = int64_t{w} * ch / cw;
    if (fh > h) {
        fh = h;
        fw = int64_t{h} * cw / ch;  // below w, since the width-first height was above h
    }
    FitSize(cw, ch, static_cast<int>(fw), static_cast<int>(fh), 0, nw, nh);
    if (nw <= 0 || nh <= 0) nw = nh = 0;  // a sliver of a box: nothing can be drawn into it
}

void FitQuickResult(int w, int h) {
    FreeQuickPixels();
    std::unique_ptr<Image32> crop = CropOutputToInk();
    if (!crop) return;
    TakeScaled(*crop, w, h);
}

void FitQuickResultNarrow(int w, int h) {
    FreeQuickPixels();
    std::unique_ptr<Image32> crop = CropOutputToInk();
    if (!crop) return;
    const int d = static_cast<int>(w * 0.9);
    if (crop->Width <= d) {
        TakeResult(*crop);  // narrow enough: unscaled, whatever its height
        return;
    }
    TakeScaled(*crop, d, h);
}

void ReleaseQuickCanvas() {
    ReplaceLayer(OutputLayer, nullptr);
    ReplaceLayer(TextLayer, nullptr);
    ReplaceLayer(ShadowLayer, nullptr);
}

QuickLayout ComputeQuickLayout(int bw, int bh, int lines, int longest, int lineFeeds) {
    QuickLayout q;
    q.AreaWidth = bw;
    q.AreaHeight = bh;
    if (bw > 1 && bh > 1) {
        q.AreaWidth = 1000;
        q.AreaHeight = 1500;
        if (bw > 1000) {
            // Near the int limit the area is beyond it; only its smaller side and the cap of 500
            // reach the size.
            q.AreaWidth = static_cast<int64_t>(bw * 1.2);
            q.AreaHeight = static_cast<int64_t>(static_cast<double>(q.AreaWidth) * 1.5);
        }
    }
    // A text without lines cannot come from a non-empty host text; guard the division anyway.
    const int64_t n = std::max(lines, 1);
    const int64_t s1 = longest > 0 ? std::min(q.AreaWidth, q.AreaHeight) / longest : 100;
    const int64_t s2 = q.AreaHeight / n;
    // The sides are at least INT_MIN and the divisors positive, so this is an int.
    q.Size = static_cast<int>(std::min({s1, s2, int64_t{500}}));
    // Exact in doubles for every canvas that can be made, and no overflow for those that cannot.
    double cw = std::trunc(static_cast<double>(q.Size) * longest * 1.5);
    double ch = static_cast<double>(q.Size) * static_cast<double>(n) * (static_cast<double>(lineFeeds) + 2.0) + q.Size;
    cw = std::max(cw, static_cast<double>(bw));
    ch = std::max(ch, 500.0);
    if (cw >= 1.0 && cw * ch <= static_cast<double>(kMaxLayerPixels)) {
        q.CanvasWidth = static_cast<int>(cw);
        q.CanvasHeight = static_cast<int>(ch);
    }
    return q;
}

void ExecEffect2::PrepareQuickRender(QuickParam* quick, LogoRecord* record) {
    RenderEnabled = 1;
    int bw = record->BoxWidth, bh = record->BoxHeight;
    if (bw == 0 && bh == 0) {
        bw = record->BoxWidth = quick->DefaultWidth;
        bh = record->BoxHeight = quick->DefaultHeight;
    }
    Host = record;
    Quick = quick;

    int lineFeeds = 1;
    WString hostText = HostText(quick->Init.Text);
    if (quick->Init.UseText && !hostText.IsEmpty()) {
        std::u16string text;
        for (char16 c : hostText.str()) {
            if (c == u'\n') {
                text += u"\r\n";
                ++lineFeeds;
            } else {
                text += c;
            }
        }
        Param.Text = WString(std::move(text));
    }
    Param.Kind = KindEdge;
    Param.UseExtra = 1;
    Param.TextColor = quick->Init.Color;
    Param.EdgeColor = quick->UseEdgeColor ? quick->EdgeColor : 0;
    Param.EdgeWidth = quick->UseEdgeWidth ? quick->EdgeWidth : 1.0f;
    Param.FontName = HostText(quick->Init.FontName);
    Param.ShadowType = quick->ShadowType;
    Param.ShadowColor = quick->ShadowColor;
    Param.ShadowAlpha = quick->ShadowAlpha;
    Param.ShadowDistance = quick->ShadowDistance;

    TextShadow splitter;
    splitter.LoadParam(Param);
    const int lines = splitter.SplitLines();
    int longest = 0;
    for (const WString& line : splitter.Lines) longest = std::max(longest, static_cast<int>(line.Length()));

    QuickLayout q = ComputeQuickLayout(bw, bh, lines, longest, lineFeeds);
    Param.Size = q.Size;

    // A canvas that is refused or cannot be allocated leaves no layers: nothing is drawn and the
    // fit finds no ink, the quick render's own failure.
    ReplaceLayer(OutputLayer, NewImage(q.CanvasWidth, q.CanvasHeight).release());
    ReplaceLayer(TextLayer, OutputLayer ? CloneBitmap(*OutputLayer).release() : nullptr);
    ReplaceLayer(ShadowLayer, OutputLayer ? CloneBitmap(*OutputLayer).release() : nullptr);
    if (!OutputLayer || !TextLayer || !ShadowLayer) ReleaseQuickCanvas();
}
