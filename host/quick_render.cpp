#include "host/quick_render.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "effects/shared_state.h"
#include "effects/text_shadow.h"
#include "host/exec_effect.h"
#include "host/image_helpers.h"
#include "host/param_records.h"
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

// Scales the crop to (w, h) and keeps the scaled copy as the result.
void TakeScaled(const Image32& crop, int w, int h) {
    if (!QuickScaleHook || w <= 0 || h <= 0) return;
    std::unique_ptr<Image32> scaled = QuickScaleHook(crop, w, h);
    if (scaled) TakeResult(*scaled);
}

// Width-first fit of a cw x ch crop to width w, then to height h (integer arithmetic).
void FitDims(int w, int h, int cw, int ch, int& nw, int& nh) {
    nw = w;
    nh = static_cast<int>(static_cast<int64_t>(w) * ch / cw);
    if (nh > h) {
        nh = h;
        nw = static_cast<int>(static_cast<int64_t>(h) * cw / ch);
    }
}

}  // namespace

void FitQuickResult(int w, int h) {
    FreeQuickPixels();
    std::unique_ptr<Image32> crop = CropOutputToInk();
    if (!crop) return;
    int nw, nh;
    FitDims(w, h, crop->Width, crop->Height, nw, nh);
    TakeScaled(*crop, nw, nh);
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
    int nw, nh;
    FitDims(d, h, crop->Width, crop->Height, nw, nh);
    TakeScaled(*crop, nw, nh);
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
            q.AreaWidth = static_cast<int>(bw * 1.2);
            q.AreaHeight = static_cast<int>(q.AreaWidth * 1.5);
        }
    }
    const int s1 = longest > 0 ? std::min(q.AreaWidth, q.AreaHeight) / longest : 100;
    // A text without lines cannot come from a non-empty host text; guard the division anyway.
    const int s2 = q.AreaHeight / std::max(lines, 1);
    q.Size = std::min(std::min(s1, s2), 500);
    q.CanvasWidth = static_cast<int>(q.Size * longest * 1.5);
    q.CanvasHeight = q.Size * std::max(lines, 1) * (lineFeeds + 2) + q.Size;
    q.CanvasWidth = std::max(q.CanvasWidth, bw);
    q.CanvasHeight = std::max(q.CanvasHeight, 500);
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

    ReplaceLayer(OutputLayer, new Image32(q.CanvasWidth, q.CanvasHeight));
    ReplaceLayer(TextLayer, CloneBitmap(*OutputLayer).release());
    ReplaceLayer(ShadowLayer, CloneBitmap(*OutputLayer).release());
}
