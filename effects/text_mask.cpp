// The text mask: every character's outline filled into a layer with the fill colour.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "effects/glyph_source.h"
#include "effects/layer_ink.h"
#include "effects/shared_state.h"
#include "effects/text_effect_base.h"
#include "geometry/filler.h"

namespace {

// 64-bit arithmetic: the products of a large texture scale and a wide box overflow int.
using i64 = long long;

// Truncation toward zero, saturated to the int range (damaged sizes can put glyphs anywhere).
int TruncToInt(float v) {
    if (!(v > -2147483520.0f)) return std::numeric_limits<int>::min();
    if (v >= 2147483520.0f) return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

int ClampByte(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

void ColorRefInto(uint32_t colorRef, int alpha, FillColor* out) {
    out->R = static_cast<int>(colorRef & 0xFF);
    out->G = static_cast<int>((colorRef >> 8) & 0xFF);
    out->B = static_cast<int>((colorRef >> 16) & 0xFF);
    out->A = ClampByte(alpha);
}

bool TextureUsable() {
    return FillTexture && FillTexture->Width > 0 && FillTexture->Height > 0 &&
           FillTexture->Pixels.size() >= static_cast<size_t>(FillTexture->Width) * FillTexture->Height;
}

}  // namespace

void TextEffectBase::RenderTextMask(Image32* image, int maskMode, int clear) {
    if (!image || EditPending) return;
    MaskMode = maskMode;
    if (clear) ClearLayerInk(*image);
    // The pixel writers grow TextBounds over everything they write (runs to their exclusive end);
    // the layer's ink extent takes it on every way out.
    struct KeepInk {
        const TextEffectBase& effect;
        const Image32& layer;
        ~KeepInk() {
            const IntRect& b = effect.TextBounds;
            if (b.HasInk()) AddLayerInk(layer, b.left, b.top, b.right + 1, b.bottom + 1);
        }
    } keep{*this, *image};
    RenderChars(image->Pixels.empty() ? nullptr : image->Pixels.data(), image->Width, image->Height);
}

void TextEffectBase::LoadMaskTexture() {
    if (!LoadTextureImageHook) return;
    switch (Param.Kind) {
    case KindRock:
        LoadTextureImageHook(Param.TexturePath, &Param, 0, 0);
        break;
    case KindSolid:
    case KindMetal:
        break;
    default:
        // A text without ink has no size to fit a texture to, and nothing to fill with it.
        if (LayoutBounds.HasInk()) LoadTextureImageHook(Param.TexturePath, &Param, TextWidth, TextHeight);
        break;
    }
}

void TextEffectBase::RenderChars(uint32_t* pixels, int width, int height) {
    LayerWidth = std::max(width, 0);
    LayerHeight = std::max(height, 0);
    LayerPixels = pixels;
    if (IsInterrupted()) return;
    ResetTextBounds();
    bool drawn = false;
    if (KeepLayout && KeptLayoutFits()) {
        TakeKeptLayout();
    } else {
        LayoutChars();
        // A fill that is the same everywhere needs nothing of the measurements: the text is
        // measured while it is drawn. A texture or gradient is fitted to the measured box first.
        drawn = LayerPixels && (MaskMode != 0 || Param.FillKind == 0);
        MeasureText(drawn);
        // Stopped part way, the text has no measured box to fit a texture to, nor one to keep
        // for a later render.
        if (drawn && IsInterrupted()) return;
        if (KeepLayout) KeepLayoutFacts();
    }
    LoadMaskTexture();
    if (drawn) return;
    // TextBounds goes on from the last line box of the measuring pass.
    const bool kept = Kept.Outlines.size() == Chars.size() && Kept.Curves.size() == Chars.size();
    size_t next = 0;
    for (size_t l = 0; l < Lines.size(); ++l) {
        for (size_t i = 0; i < Lines[l].Length() && next < Chars.size(); ++i, ++next) {
            const dataOfChar2& c = Chars[next];
            if (kept) {
                Outline = Kept.Outlines[next];
                Curves = Kept.Curves[next];
            } else {
                GetCharOutline(c.Text);
            }
            SetCharOrigin(c, l);
            FillOutline();
            if (IsInterrupted()) return;
        }
    }
}

bool TextEffectBase::KeptLayoutFits() const {
    const KeptLayout& k = Kept;
    return k.Valid && k.Source == CurrentGlyphSource() && k.LayerWidth == LayerWidth &&
           k.LayerHeight == LayerHeight && k.MarginX == MarginX && k.MarginY == MarginY &&
           k.Size == Param.Size && k.CharSet == Param.CharSet &&
           k.Italic == Param.Italic && k.Bold == Param.Bold && k.LetterSpacing == Param.LetterSpacing &&
           k.LineSpacing == Param.LineSpacing && k.Alignment == Param.Alignment &&
           k.FontName == Param.FontName && k.Lines == Lines;
}

void TextEffectBase::KeepLayoutFacts() {
    KeptLayout& k = Kept;
    k.Lines = Lines;
    k.FontName = Param.FontName;
    k.Size = Param.Size;
    k.CharSet = Param.CharSet;
    k.Italic = Param.Italic;
    k.Bold = Param.Bold;
    k.LetterSpacing = Param.LetterSpacing;
    k.LineSpacing = Param.LineSpacing;
    k.Alignment = Param.Alignment;
    k.LayerWidth = LayerWidth;
    k.LayerHeight = LayerHeight;
    k.MarginX = MarginX;
    k.MarginY = MarginY;
    k.Source = CurrentGlyphSource();
    k.LineOffsets = LineOffsets;
    k.Chars = Chars;
    k.CharRects = CharRects;
    k.LayoutBounds = LayoutBounds;
    k.TextBounds = TextBounds;
    k.TextWidth = TextWidth;
    k.TextHeight = TextHeight;
    // The outlines were kept by MeasureText.
    k.Valid = k.Outlines.size() == Chars.size();
}

void TextEffectBase::TakeKeptLayout() {
    const KeptLayout& k = Kept;
    LineOffsets = k.LineOffsets;
    Chars = k.Chars;
    CharRects = k.CharRects;
    LayoutBounds = k.LayoutBounds;
    TextBounds = k.TextBounds;
    // A gradient fill may have changed these since they were measured.
    TextWidth = k.TextWidth;
    TextHeight = k.TextHeight;
}

void TextEffectBase::OnPixel(void* user, int x, int y, int coverage) {
    if (coverage != 0) static_cast<TextEffectBase*>(user)->PutSinglePixel(x, y, coverage);
}

void TextEffectBase::OnRun(void* user, int x0, int x1, int y, int coverage) {
    if (coverage != 0) static_cast<TextEffectBase*>(user)->PutRun(x0, x1, y, coverage);
}

void TextEffectBase::PutSinglePixel(int x, int y, int coverage) {
    const int px = TruncToInt(static_cast<float>(x) + OriginX);
    const int py = TruncToInt(static_cast<float>(y) + OriginY);
    if (px < 0 || px >= LayerWidth || py < 0 || py >= LayerHeight) return;
    PutPixel(px, py, coverage);
    TextBounds.left = std::min(TextBounds.left, px);
    TextBounds.top = std::min(TextBounds.top, py);
    TextBounds.right = std::max(TextBounds.right, px);
    TextBounds.bottom = std::max(TextBounds.bottom, py);
}

void TextEffectBase::PutRun(int x0, int x1, int y, int coverage) {
    int px0 = TruncToInt(static_cast<float>(x0) + OriginX);
    int px1 = TruncToInt(static_cast<float>(x1) + OriginX);
    const int py = TruncToInt(static_cast<float>(y) + OriginY);
    if (px0 >= LayerWidth || px1 < 0 || py < 0 || py >= LayerHeight) return;
    px0 = std::max(px0, 0);
    px1 = std::min(px1, LayerWidth);
    // A run that ends where the layer starts draws nothing and inks nothing.
    if (px1 <= px0) return;
    if (LayerPixels && FillIsUniform()) {
        // Colour and mask fills are the same at every pixel: work the colour out once.
        FillColor c;
        FillColorAt(px0, py, &c);
        const int a = (coverage >> 8) * c.A / 255;
        uint32_t* row = LayerPixels + static_cast<size_t>(py) * LayerWidth;
        for (int x = px0; x < px1; ++x)
            row[x] = PackBGRA(static_cast<uint8_t>(c.B), static_cast<uint8_t>(c.G), static_cast<uint8_t>(c.R),
                              static_cast<uint8_t>(Over(PixelA(row[x]), a)));
    } else {
        for (int x = px0; x < px1; ++x) PutPixel(x, py, coverage);
    }
    // Runs grow the box to their exclusive end.
    TextBounds.left = std::min(TextBounds.left, px0);
    TextBounds.right = std::max(TextBounds.right, px1);
    TextBounds.top = std::min(TextBounds.top, py);
    TextBounds.bottom = std::max(TextBounds.bottom, py);
    PumpMessages();
}

void TextEffectBase::OnCoverageRow(void* user, int y, const CoverageRun* runs, int n) {
    static_cast<TextEffectBase*>(user)->MeasureRow(y, runs, n);
}

void TextEffectBase::MeasureRow(int y, const CoverageRun* runs, int n) {
    const int py = TruncToInt(static_cast<float>(y) + OriginY);
    if (py < 0 || py >= LayerHeight) return;
    // Grows the box by one run where it lands on the layer; false where it does not.
    auto measure = [&](const CoverageRun& r) {
        int px0 = TruncToInt(static_cast<float>(r.X0) + OriginX);
        if (r.X1 - r.X0 == 1) {
            if (px0 < 0 || px0 >= LayerWidth) return false;
            TextBounds.left = std::min(TextBounds.left, px0);
            TextBounds.right = std::max(TextBounds.right, px0);
        } else {
            int px1 = TruncToInt(static_cast<float>(r.X1) + OriginX);
            if (px0 >= LayerWidth || px1 < 0) return false;
            px0 = std::max(px0, 0);
            px1 = std::min(px1, LayerWidth);
            if (px1 <= px0) return false;
            // Runs grow the box to their exclusive end.
            TextBounds.left = std::min(TextBounds.left, px0);
            TextBounds.right = std::max(TextBounds.right, px1);
            PumpMessages();
        }
        TextBounds.top = std::min(TextBounds.top, py);
        TextBounds.bottom = std::max(TextBounds.bottom, py);
        return true;
    };
    if (!HostRender) {
        // Every wide run lets the messages through.
        for (int i = 0; i < n; ++i) measure(runs[i]);
        return;
    }
    // The runs come left to right, apart, and their columns on the layer keep that order: the
    // first run that lands sets the box's left, the last its right, and those between add nothing.
    if (runs[0].X0 >= LandLo && runs[n - 1].X1 <= LandHi) {
        // All of them land, none clipped: the first's start and the last's end give the box.
        const CoverageRun& last = runs[n - 1];
        const int px0 = TruncToInt(static_cast<float>(runs[0].X0) + OriginX);
        const int px1 = TruncToInt(static_cast<float>(last.X1 - last.X0 == 1 ? last.X0 : last.X1) + OriginX);
        TextBounds.left = std::min(TextBounds.left, px0);
        TextBounds.right = std::max(TextBounds.right, px1);
        TextBounds.top = std::min(TextBounds.top, py);
        TextBounds.bottom = std::max(TextBounds.bottom, py);
        return;
    }
    int first = 0;
    while (first < n && !measure(runs[first])) ++first;
    for (int i = n - 1; i > first; --i)
        if (measure(runs[i])) break;
}

bool TextEffectBase::LandingColumns(int* lo, int* hi) const {
    // Column x lands at TruncToInt(x + OriginX), which never falls as x grows. Where that sum is
    // at least 0 and below both the width and 2^20, two columns apart never land on one pixel,
    // so that a wide run there always inks.
    const float limit = float(1 << 20);
    if (LayerWidth <= 0 || !(std::fabs(OriginX) < limit)) return false;
    const float w = std::min(static_cast<float>(LayerWidth), limit);
    auto at = [this](int x) { return static_cast<float>(x) + OriginX; };
    int a = static_cast<int>(std::floor(-OriginX));
    while (!(at(a) >= 0.0f)) ++a;
    while (at(a - 1) >= 0.0f) --a;
    int b = static_cast<int>(std::floor(w - OriginX));
    while (!(at(b) < w)) --b;
    while (at(b + 1) < w) ++b;
    *lo = a, *hi = b;
    return a <= b;
}

void TextEffectBase::PutPixel(int x, int y, int coverage) {
    if (!LayerPixels || x < 0 || x >= LayerWidth || y < 0 || y >= LayerHeight) return;
    FillColor c;
    FillColorAt(x, y, &c);
    const int a = (coverage >> 8) * c.A / 255;
    uint32_t& p = LayerPixels[static_cast<size_t>(y) * LayerWidth + x];
    p = PackBGRA(static_cast<uint8_t>(c.B), static_cast<uint8_t>(c.G), static_cast<uint8_t>(c.R),
                 static_cast<uint8_t>(Over(PixelA(p), a)));
}

bool TextEffectBase::FillIsUniform() const {
    return MaskMode != 0 || Param.FillKind == 0 || !TextureUsable();
}

void TextEffectBase::FillColorAt(int x, int y, FillColor* out) {
    if (MaskMode != 0) {
        ColorRefInto(Param.ShadowColor, Param.ShadowAlpha, out);
        return;
    }
    if (Param.FillKind == 0 || !TextureUsable()) {
        ColorRefInto(Param.TextColor, Param.TextAlpha, out);
        return;
    }
    const i64 v = FillTexel(y, false), u = FillTexel(x, true);
    const uint32_t texel = FillTexture->Pixels[static_cast<size_t>(v * FillTexture->Width + u)];
    out->B = PixelB(texel);
    out->G = PixelG(texel);
    out->R = PixelR(texel);
    out->A = ClampByte(Param.TextAlpha);
}

void TextEffectBase::FillBox(Image32& image, int x0, int y0, int x1, int y1) {
    if (x1 <= x0 || y1 <= y0) return;
    FillColor c;
    if (FillIsUniform()) {
        FillColorAt(x0, y0, &c);
        const uint32_t colour = PackBGRA(uint8_t(c.B), uint8_t(c.G), uint8_t(c.R), uint8_t(c.A));
        for (int y = y0; y < y1; ++y) std::fill(image.Row(y) + x0, image.Row(y) + x1, colour);
        return;
    }
    // A texel's column follows x alone and its row y alone: FillColorAt's pixels, with the
    // columns worked out once for every row.
    std::vector<uint32_t> columns(static_cast<size_t>(x1 - x0));
    for (int x = x0; x < x1; ++x) columns[size_t(x - x0)] = static_cast<uint32_t>(FillTexel(x, true));
    const uint32_t alpha = uint32_t(ClampByte(Param.TextAlpha)) << 24;
    for (int y = y0; y < y1; ++y) {
        const i64 v = FillTexel(y, false);
        const uint32_t* texels = FillTexture->Pixels.data() + static_cast<size_t>(v * FillTexture->Width);
        uint32_t* row = image.Row(y) + x0;
        for (size_t i = 0; i < columns.size(); ++i) row[i] = (texels[columns[i]] & 0xFFFFFFu) | alpha;
    }
}

namespace {

// Cover-fit: one copy of the texture scaled to cover the ink box (bw x bh), aspect kept, centred
// and repeated TextureScale / 100 times across it. Degenerate boxes (a one-pixel ink box has
// width and height 0) keep the copy's size at least 1.
void CoverSize(i64 bw, i64 bh, i64 tw, i64 th, i64* sw, i64* sh) {
    *sw = bw;
    *sh = bw * th / tw;
    if (*sh < bh) {
        *sh = bh;
        *sw = bh * tw / th;
    }
    *sw = std::max<i64>(*sw, 1);
    *sh = std::max<i64>(*sh, 1);
}

// One axis of the cover fit: d pixels into a box of extent box, a copy of extent copy, a texture
// of size t along the axis.
i64 CoverTexel(i64 d, i64 box, i64 copy, i64 t, int scale) {
    i64 m = t - 1;
    if (scale != 100) m = m * scale / 100;
    const i64 c = m * (d + (copy - box) / 2) / copy - (m - t) / 2;
    // Same texel as adding the size while negative, without looping.
    return ((c % t) + t) % t;
}

// One axis of a gradient sample stretched over the text box.
i64 StretchTexel(i64 d, i64 t, int extent) { return std::min(std::max<i64>(t * d / extent, 0), t - 1); }

}  // namespace

long long TextEffectBase::FillTexel(int at, bool column) {
    const i64 tw = FillTexture->Width, th = FillTexture->Height;
    const i64 d = std::llabs(static_cast<i64>(at) - (column ? LayoutBounds.left : LayoutBounds.top));
    const i64 t = column ? tw : th;
    if (Param.FillKind != 1) {
        FitGradientBox();
        return StretchTexel(d, t, column ? TextWidth : TextHeight);
    }
    const i64 bw = static_cast<i64>(LayoutBounds.right) - LayoutBounds.left;
    const i64 bh = static_cast<i64>(LayoutBounds.bottom) - LayoutBounds.top;
    i64 sw, sh;
    CoverSize(bw, bh, tw, th, &sw, &sh);
    return CoverTexel(d, column ? bw : bh, column ? sw : sh, t, Param.TextureScale);
}

void TextEffectBase::FitGradientBox() {
    if (TextWidth == 0) TextWidth = TextHeight;
    if (TextHeight == 0) TextHeight = TextWidth;
    TextWidth = std::max(TextWidth, 1);
    TextHeight = std::max(TextHeight, 1);
}
