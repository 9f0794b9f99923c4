#include "effects/render_driver.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "effects/layer_ink.h"
#include "effects/render_stats.h"
#include "effects/shared_state.h"
#include "effects/tool_gradation.h"
#include "host/effect_param.h"
#include "host/settings.h"

DecodeImageFn DecodeImageHook = nullptr;
StretchImageFn StretchImageHook = nullptr;
BlockSizeFn BlockSizeHook = nullptr;
NoticeFn LoadFailedNoticeHook = nullptr;

namespace {

constexpr int kGradientSampleSide = 200;

int ClampToInt(int64_t v) {
    return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
}

// The decoded texture file and the fill texture last made from it.
struct TextureCache {
    WString Path;
    std::unique_ptr<Image32> Decoded;
    std::unique_ptr<Image32> Made;  // a copy of the last texture made from Decoded
};
TextureCache& Cache() {
    static TextureCache cache;
    return cache;
}

std::unique_ptr<Image32> StretchNearest(const Image32& src, int w, int h) {
    auto out = std::make_unique<Image32>(w, h);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = src.Row(static_cast<int>(int64_t{y} * src.Height / h));
        uint32_t* dst = out->Row(y);
        for (int x = 0; x < w; ++x) dst[x] = row[int64_t{x} * src.Width / w];
    }
    return out;
}

// The layers of the last render, kept for the next one: a new layer's memory costs a page fault
// per 4 KB when it is first touched (about 25 ms for three 2000 x 2000 layers under Wine), while
// clearing what the last render inked costs next to nothing. Only tracked layers are kept.
constexpr size_t kSpareLayers = 3;
std::vector<std::unique_ptr<Image32>>& SpareLayers() {
    static std::vector<std::unique_ptr<Image32>> spare;
    return spare;
}

// Never throws: the exports release their layers on the way out of a failed render too.
void ReleaseLayer(Image32*& layer) {
    bool kept = false;
    if (layer && IsTrackedLayer(*layer) && SpareLayers().size() < kSpareLayers) {
        try {
            SpareLayers().emplace_back(layer);
            kept = true;
        } catch (const std::bad_alloc&) {
        }
    }
    if (!kept) {
        ForgetLayer(layer);
        delete layer;
    }
    layer = nullptr;
}

// A transparent layer of w x h, a kept one when there is one of that size.
Image32* TakeLayer(int w, int h) {
    std::vector<std::unique_ptr<Image32>>& spare = SpareLayers();
    while (!spare.empty()) {
        std::unique_ptr<Image32> layer = std::move(spare.back());
        spare.pop_back();
        if (layer->Width == w && layer->Height == h && IsTrackedLayer(*layer)) {
            ClearLayerInk(*layer);
            return layer.release();
        }
        ForgetLayer(layer.get());
    }
    return NewTrackedLayer(w, h);
}

void DropSpareLayers() {
    for (std::unique_ptr<Image32>& layer : SpareLayers()) ForgetLayer(layer.get());
    SpareLayers().clear();
}

bool Usable(const Image32* img) {
    return img && img->Width > 0 && img->Height > 0 &&
           img->Pixels.size() >= static_cast<size_t>(img->Width) * img->Height;
}

}  // namespace

// ---- Sizes ----

void FitIntoBox(int w, int h, int boxW, int boxH, int* outW, int* outH) {
    int nw = w, nh = h;
    if (w > 0 && h > 0 && boxW > 0 && boxH > 0 && (w > boxW || h > boxH)) {
        nw = boxW;
        nh = static_cast<int>(int64_t{boxW} * h / w);
        if (nh > boxH) {
            nh = boxH;
            nw = static_cast<int>(int64_t{boxH} * w / h);
        }
        // A very wide or tall result must not shrink to nothing.
        nw = std::max(nw, 1);
        nh = std::max(nh, 1);
    }
    if (outW) *outW = nw;
    if (outH) *outH = nh;
}

int CountTextLines(const WString& text) {
    int count = 1;
    bool endsEmpty = true;
    for (char16 c : text.str()) {
        if (c == u'\r') continue;
        if (c == u'\n') {
            ++count;
            endsEmpty = true;
        } else {
            endsEmpty = false;
        }
    }
    return endsEmpty ? count - 1 : count;
}

int MeasureWidestLine(const WString& text, int iniTextSize, int* widest) {
    int64_t count = 0, width = 0, maxCount = 0, maxWidth = 0;
    const int64_t wide = iniTextSize, narrow = iniTextSize / 2;
    for (char16 c : text.str()) {
        if (c == u'\r') continue;
        if (c == u'\n') {
            maxCount = std::max(maxCount, count);
            maxWidth = std::max(maxWidth, width);
            count = width = 0;
            continue;
        }
        ++count;
        width += c >= 256 ? wide : narrow;
    }
    maxCount = std::max(maxCount, count);
    maxWidth = std::max(maxWidth, width);
    if (widest) *widest = ClampToInt(maxWidth);
    return ClampToInt(maxCount);
}

int EstimateFitSize(const EffectParam& param, int iniTextSize, int maxW) {
    const int64_t s = iniTextSize;
    // Spacings come from outside data: 64-bit products cannot overflow for 32-bit inputs.
    const int64_t letterGap = s * param.LetterSpacing / 100;
    const int64_t lineGap = s * param.LineSpacing / 100;
    int widest = 0;
    const int64_t n = MeasureWidestLine(param.Text, iniTextSize, &widest);
    int64_t w = widest;
    if (n > 1) w += (n - 1) * letterGap;
    const int64_t lines = CountTextLines(param.Text);
    int64_t h = lines * s;
    if (lineGap > 1) h += (lines - 1) * lineGap;
    const int64_t m = std::max(w, h);
    int64_t limit = static_cast<int64_t>(maxW * 0.95);
    if (limit < 1) limit = 1;
    int size = iniTextSize;
    if (m > limit) {
        const float ratio = static_cast<float>(m) / static_cast<float>(limit);
        const float fitted = static_cast<float>(iniTextSize) / ratio;
        size = fitted >= 2147483520.0f ? INT_MAX : static_cast<int>(fitted);
    }
    // Size 0 would ask the font mapper for its default height instead of a tiny text.
    return std::max(size, 1);
}

bool ExceedsLogoSize(int w, int h, int maxW, int maxH) {
    return w > maxW * 0.95 || h > maxH * 0.95;
}

int HasVisibleText(const WString& text) {
    for (char16 c : text.str())
        if (c != u' ' && c != 0x3000 && c != u'\r' && c != u'\n') return 1;
    return 0;
}

namespace {

// Whether a render at `size` would still exceed the maximum logo size, judged from the crop of a
// render at the larger size `rendered`: its share size / rendered is beyond 95 % of the maximum
// by more than pixel rounding could make up (0.5 % and 4 pixels).
bool SurelyExceeds(const InkSize& crop, int rendered, int size, int maxW, int maxH) {
    if (rendered <= 0 || size <= 0) return false;
    const double share = static_cast<double>(size) / rendered;
    auto beyond = [share](int extent, int maxSide) {
        const double limit = maxSide * 0.95;
        return extent * share > limit * 1.005 + 4;
    };
    return beyond(crop.Width, maxW) || beyond(crop.Height, maxH);
}

}  // namespace

FitOutcome RunFitLoop(int startSize, int maxW, int maxH, const std::function<const Image32*(int)>& render,
                      const std::function<InkSize()>& inkOfLast) {
    FitOutcome out;
    int size = startSize;
    for (;;) {
        const Image32* result = render(size);
        ++out.Renders;
        ++RenderStats::FitRenders;
        RenderStats::LastFitSize = size;
        out.Size = size;
        out.Result = result;
        if (!result) return out;
        if (!ExceedsLogoSize(result->Width, result->Height, maxW, maxH)) return out;
        if (size - 10 < kSmallestFitSize) return out;  // the smallest size: keep what it gave
        const int rendered = size;
        // A crop cut to the maximum size hides how far the ink went; the uncut box, where known,
        // is the larger and still a true extent.
        InkSize ink{result->Width, result->Height};
        if (inkOfLast) {
            const InkSize uncut = inkOfLast();
            ink.Width = std::max(ink.Width, uncut.Width);
            ink.Height = std::max(ink.Height, uncut.Height);
        }
        size -= 10;
        while (size - 10 >= kSmallestFitSize && SurelyExceeds(ink, rendered, size, maxW, maxH)) size -= 10;
    }
}

void TextureTargetSize(int imgW, int imgH, int fitWidth, int minHeight, int textureScale, int* outW,
                       int* outH) {
    int64_t w = 1, h = 1;
    if (imgW > 0 && imgH > 0) {
        if (fitWidth != 0) {
            w = fitWidth;
            h = int64_t{fitWidth} * imgH / imgW;
            if (h < minHeight) {
                h = minHeight;
                w = int64_t{minHeight} * imgW / imgH;
            }
        } else {
            const float scale = textureScale / 100.0f;
            const float fw = imgW * scale, fh = imgH * scale;
            w = fw >= 2147483520.0f ? INT_MAX : (fw <= -2147483520.0f ? INT_MIN : static_cast<int64_t>(fw));
            h = fh >= 2147483520.0f ? INT_MAX : (fh <= -2147483520.0f ? INT_MIN : static_cast<int64_t>(fh));
        }
    }
    // Each side alone: a capped side changes the aspect, as the fill expects. A fit to a text
    // without ink (negative sizes) or a sliver of an image still gives a usable texture.
    *outW = static_cast<int>(std::clamp<int64_t>(w, 1, kMaxTextureSide));
    *outH = static_cast<int>(std::clamp<int64_t>(h, 1, kMaxTextureSide));
}

// ---- Shared render state ----

void SettleMaxLogoSize() {
    if (maxWidth == 0) {
        std::unique_ptr<ProfileSource> settings = OpenSettings();
        maxWidth = ReadMaxLogoWidth(*settings);
        maxHeight = maxWidth;
    }
    if (maxHeight == 0) maxHeight = maxWidth;
}

void FreeRenderLayers() {
    ReleaseLayer(OutputLayer);
    ReleaseLayer(TextLayer);
    ReleaseLayer(ShadowLayer);
    RetireResultImage();
}

void MakeRenderLayers() {
    ReleaseLayer(OutputLayer);
    ReleaseLayer(TextLayer);
    ReleaseLayer(ShadowLayer);
    if (maxWidth <= 0 || maxHeight <= 0) return;
    const int w = maxWidth + kLayerMargin, h = maxHeight + kLayerMargin;
    OutputLayer = TakeLayer(w, h);
    TextLayer = TakeLayer(w, h);
    ShadowLayer = TakeLayer(w, h);
    if (!OutputLayer || !TextLayer || !ShadowLayer) {
        // Out of memory: no layers (renders then draw nothing), and nothing kept either.
        for (Image32** layer : {&OutputLayer, &TextLayer, &ShadowLayer}) {
            ForgetLayer(*layer);
            delete *layer;
            *layer = nullptr;
        }
        DropSpareLayers();
    }
}

void FreeFillTexture() {
    delete FillTexture;
    FillTexture = nullptr;
}

void LoadGradientSample(const EffectParam& param) {
    FreeFillTexture();
    if (!param.Gradation) return;
    auto sample = std::make_unique<Image32>(kGradientSampleSide, kGradientSampleSide);
    PaintGradation(param.Gradation, sample.get());
    FillTexture = sample.release();
}

int LoadTextureImage(const WString& path, const EffectParam* param, int fitWidth, int minHeight) {
    if (!param || param->FillKind != 1 || path.IsEmpty()) return 0;
    TextureCache& cache = Cache();
    if (!cache.Decoded || cache.Path != path) {
        cache.Decoded.reset();
        cache.Made.reset();
        cache.Path = path;
        if (DecodeImageHook) cache.Decoded = DecodeImageHook(path);
        if (cache.Decoded && !Usable(cache.Decoded.get())) cache.Decoded.reset();
    }
    if (!cache.Decoded) {
        FreeFillTexture();
        return 0;
    }
    const Image32& image = *cache.Decoded;
    int w = 0, h = 0;
    TextureTargetSize(image.Width, image.Height, fitWidth, minHeight, param->TextureScale, &w, &h);
    // The mask asks again before every pass; the same file at the same size is the same
    // texture, so it is resampled only when the size changes. FillTexture may have been replaced
    // meanwhile (the gradient pane writes it too): the pixels decide, not the pointer.
    if (cache.Made && cache.Made->Width == w && cache.Made->Height == h) {
        if (FillTexture && FillTexture->Width == w && FillTexture->Height == h &&
            FillTexture->Pixels == cache.Made->Pixels)
            return 1;
        FreeFillTexture();
        FillTexture = new Image32(*cache.Made);
        return 1;
    }
    FreeFillTexture();
    cache.Made.reset();
    std::unique_ptr<Image32> made;
    if (w == image.Width && h == image.Height)
        made = std::make_unique<Image32>(image);
    else if (StretchImageHook)
        made = StretchImageHook(image, w, h);
    else
        made = StretchNearest(image, w, h);
    if (!made || made->Width != w || made->Height != h || !Usable(made.get())) return 0;
    cache.Made = std::make_unique<Image32>(*made);
    FillTexture = made.release();
    return 1;
}

void ReleaseTextureCache() {
    TextureCache& cache = Cache();
    cache.Decoded.reset();
    cache.Made.reset();
    cache.Path.Empty();
}

// ---- Hooks ----

size_t LogoBlockAvailable(const void* block) {
    if (!block) return 0;
    if (BlockSizeHook) return BlockSizeHook(block);
    int32_t n;
    std::memcpy(&n, block, 4);
    return n > 0 ? static_cast<size_t>(n) + 4 : 4;
}
